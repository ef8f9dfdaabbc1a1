#pragma once
// INI files read by the Windows rules: section and key names compare without case, values are
// trimmed of blanks, the first matching section and key win, lines without '=' are ignored, a
// value's surrounding double quotes are removed. Texts stay bytes in their code page.
#include <string>
#include <utility>
#include <vector>

namespace base {

class IniFile {
 public:
  IniFile() = default;
  // Parses text; never fails.
  static IniFile Parse(const std::string& text);
  // Reads and parses a file; `ok` (when given) tells whether the file could be read.
  static IniFile Load(const std::string& path, bool* ok = nullptr);

  bool HasSection(const std::string& section) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  // GetPrivateProfileString: the value, else `def`.
  std::string GetString(const std::string& section, const std::string& key, const std::string& def = {}) const;
  // GetPrivateProfileInt: the leading decimal number of the value (with sign), else `def`.
  int GetInt(const std::string& section, const std::string& key, int def = 0) const;
  // Keys of a section in file order (first occurrences).
  std::vector<std::string> Keys(const std::string& section) const;
  std::vector<std::string> Sections() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const Section* Find(const std::string& section) const;
  std::vector<Section> sections_;
};

}  // namespace base
