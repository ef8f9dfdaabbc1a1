#pragma once
// The settings store in place of the Windows registry.
//
// Model: a hive is a tree of keys. Each key has a name, sub-keys and named values. Key names and
// value names compare without regard to ASCII case ("Main" and "MAIN" are one key) and keep the
// spelling they were first created with. A value is a 32-bit DWORD, a text (bytes in the code page
// of whoever wrote it) or, for types we do not interpret, its raw REGEDIT4 data kept as it was read
// so that a rewrite loses nothing. Sub-keys are kept sorted without regard to case (the order the
// registry enumerates them in); values keep their order of creation. The empty value name is the
// key's default value ("@" in the file).
//
// On disk a hive is a REGEDIT4 text file:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Dovrane]
//   "Count"=dword:00000003
//   "Path"="C:\\Courses"
//
// Texts escape '\' and '"' with a backslash; we also write line breaks as \n and \r so that a text
// cannot break the line structure. `[-KEY]` and `"name"=-` lines delete, as in an import file.
// Parsing never fails: lines that cannot be read are skipped and counted.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

struct Value {
  enum Type { string, dword, raw };
  std::string name;
  Type type = string;
  std::string text;     // string: the text; raw: the data after '=' as it stood in the file
  uint32_t number = 0;  // dword

  static Value String(std::string name, std::string text) { return {std::move(name), string, std::move(text), 0}; }
  static Value Dword(std::string name, uint32_t v) { return {std::move(name), dword, {}, v}; }
};

// Splits a key path at '\' and '/' and drops empty parts, so "A\\B\" and "A\B" name one key.
std::vector<std::string> SplitKeyPath(std::string_view path);

class Key {
 public:
  explicit Key(std::string name = {}) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  Key* Child(std::string_view name);
  const Key* Child(std::string_view name) const;
  Key& CreateChild(std::string_view name);
  bool RemoveChild(std::string_view name);
  const std::vector<std::unique_ptr<Key>>& Children() const { return children_; }

  const Value* Find(std::string_view name) const;
  void Set(Value v);
  bool Remove(std::string_view name);
  const std::vector<Value>& Values() const { return values_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<Key>> children_;
  std::vector<Value> values_;
};

// An in-memory hive: its top-level keys are the roots ("HKEY_CURRENT_USER"...).
class Hive {
 public:
  struct ParseReport {
    bool header = false;           // the text began with "REGEDIT4"
    size_t badLines = 0;           // lines that could not be read and were skipped
    size_t firstBadLine = 0;       // 1-based; 0 when none
    bool Clean() const { return header && badLines == 0; }
  };

  static Hive Parse(std::string_view text, ParseReport* report = nullptr);
  std::string Serialize() const;
  // The REGEDIT4 text of one key and everything below it (header included).
  std::string Serialize(std::string_view keyPath) const;

  const Key* FindKey(std::string_view path) const;
  Key* FindKey(std::string_view path);
  Key& CreateKey(std::string_view path);
  // Removes a key; with `recursive` false a key that has sub-keys stays (RegDeleteKey's rule).
  bool DeleteKey(std::string_view path, bool recursive);

  std::optional<Value> Get(std::string_view keyPath, std::string_view name) const;
  void Set(std::string_view keyPath, Value v);
  bool DeleteValue(std::string_view keyPath, std::string_view name);
  bool Empty() const { return top_.Children().empty(); }

 private:
  Key top_;
};

}  // namespace registry
