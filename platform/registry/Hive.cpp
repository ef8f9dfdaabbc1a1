/*
 * Turns REGEDIT4 text into a tree of keys and back. Parse goes through the text once, remembers
 * the key named by the last header and stores or removes values there; SerializeKey walks the tree
 * depth first and writes the same line forms. Calls that take a path walk down from the top key
 * one part at a time, and Key keeps the order of sub-keys and the matching of names. Lookups
 * return pointers into the tree, which dangle once that key or value is removed.
 */
#include "platform/registry/Hive.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/Text.h"

namespace registry {

namespace {

// Folds ASCII letters only, whatever the locale; bytes of other code pages pass unchanged.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-insensitive ordering of key names.
bool NameLess(std::string_view a, std::string_view b) {
  // The unsigned casts make bytes from 0x80 up sort after ASCII even where char is signed. The
  // order must stay the same for insertion and lookup, as both search the sub-keys by halves.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return (unsigned char)Fold(x) < (unsigned char)Fold(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view StripBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The inverse of ReadQuoted: an escape added here needs its case there, or a written text reads
// back changed.
void AppendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Reads a quoted text at the start of `s` (which begins with '"'); `s` is left after the closing
// quote. False when the quote is not closed.
bool ReadQuoted(std::string_view& s, std::string& out) {
  out.clear();
  // Starts at 1 to step over the opening quote. On failure `s` is left as it was, while `out`
  // holds what was read so far.
  size_t i = 1;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      switch (n) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        // An unknown escape keeps its backslash, so \q stays two characters. A backslash that ends
        // the line is copied as plain text, and the quote then counts as unclosed.
        default: out += c; out += n;
      }
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return false;
}

bool ParseHex32(std::string_view s, uint32_t* out) {
  // Eight digits fill 32 bits exactly, so the shift below cannot lose any: "1f" gives 1, then 1 <<
  // 4 | 15 = 31.
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = (v << 4) | uint32_t(d);
  }
  *out = v;
  return true;
}

// Writes a key before its sub-keys. `path` is the full path for the header, empty only for the
// nameless top key, and `writeHeader` false skips the key's own header and values but still
// descends.
void SerializeKey(const Key& k, const std::string& path, bool writeHeader, std::string& out) {
  if (writeHeader) {
    out += '[';
    out += path;
    out += "]\n";
    for (const Value& v : k.Values()) {
      if (v.name.empty()) {
        out += '@';
      } else {
        out += '"';
        AppendEscaped(out, v.name);
        out += '"';
      }
      out += '=';
      switch (v.type) {
        case Value::string:
          out += '"';
          AppendEscaped(out, v.text);
          out += '"';
          break;
        case Value::dword: {
          char buf[16];
          std::snprintf(buf, sizeof buf, "dword:%08x", v.number);
          out += buf;
          break;
        }
        case Value::raw: out += v.text; break;
      }
      out += '\n';
    }
    out += '\n';
  }
  for (const auto& c : k.Children()) {
    // A bare root is not written as a key of its own, as the registry editor does.
    bool root = path.empty();
    // Leaving out a root without values loses nothing while it has sub-keys, since their headers
    // carry the full path and recreate it on reading. A root with neither leaves no trace in the
    // text.
    SerializeKey(*c, root ? c->Name() : path + "\\" + c->Name(), !root || !c->Values().empty(), out);
  }
}

}  // namespace

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      // A moved-from string has an unspecified value, so it is cleared before the next part is
      // collected.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// ---- Key ----

Key* Key::Child(std::string_view name) { return const_cast<Key*>(std::as_const(*this).Child(name)); }

const Key* Key::Child(std::string_view name) const {
  // The search needs the sub-keys sorted by NameLess. It yields the first name not less than the
  // wanted one, which may be a different name, hence the equality test after it.
  auto it = std::lower_bound(children_.begin(), children_.end(), name,
                             [](const std::unique_ptr<Key>& k, std::string_view n) { return NameLess(k->Name(), n); });
  if (it != children_.end() && base::IEqualsAscii((*it)->Name(), name)) return it->get();
  return nullptr;
}

Key& Key::CreateChild(std::string_view name) {
  auto it = std::lower_bound(children_.begin(), children_.end(), name,
                             [](const std::unique_ptr<Key>& k, std::string_view n) { return NameLess(k->Name(), n); });
  if (it != children_.end() && base::IEqualsAscii((*it)->Name(), name)) return **it;
  // Inserting at the position found keeps the order that Child relies on. Each key is a separate
  // heap object, so references to siblings stay valid when the vector grows.
  return **children_.insert(it, std::make_unique<Key>(std::string(name)));
}

bool Key::RemoveChild(std::string_view name) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (base::IEqualsAscii((*it)->Name(), name)) {
      // Destroys the whole subtree, so pointers to this key or to anything below it dangle
      // afterwards.
      children_.erase(it);
      return true;
    }
  }
  return false;
}

// The result points into the value vector: adding or removing a value of this key may invalidate
// it.
const Value* Key::Find(std::string_view name) const {
  for (const Value& v : values_)
    if (base::IEqualsAscii(v.name, name)) return &v;
  return nullptr;
}

void Key::Set(Value v) {
  // A registry text ends at its first zero byte.
  if (v.type == Value::string) {
    if (auto z = v.text.find('\0'); z != std::string::npos) v.text.resize(z);
  }
  for (Value& old : values_) {
    if (base::IEqualsAscii(old.name, v.name)) {
      v.name = old.name;  // the first spelling stays
      // Replacing in place keeps the value's position, and so its line order in the written file.
      old = std::move(v);
      return;
    }
  }
  values_.push_back(std::move(v));
}

bool Key::Remove(std::string_view name) {
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (base::IEqualsAscii(it->name, name)) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

// ---- Hive ----

const Key* Hive::FindKey(std::string_view path) const {
  const Key* k = &top_;
  for (const std::string& part : SplitKeyPath(path)) {
    k = k->Child(part);
    if (!k) return nullptr;
  }
  return k;
}

Key* Hive::FindKey(std::string_view path) { return const_cast<Key*>(std::as_const(*this).FindKey(path)); }

Key& Hive::CreateKey(std::string_view path) {
  Key* k = &top_;
  // Missing keys are created on the way down. An empty path gives the top key itself.
  for (const std::string& part : SplitKeyPath(path)) k = &k->CreateChild(part);
  return *k;
}

bool Hive::DeleteKey(std::string_view path, bool recursive) {
  auto parts = SplitKeyPath(path);
  // An empty path names the top key, which cannot be deleted.
  if (parts.empty()) return false;
  std::string last = parts.back();
  parts.pop_back();
  Key* parent = &top_;
  for (const std::string& part : parts) {
    parent = parent->Child(part);
    if (!parent) return false;
  }
  Key* k = parent->Child(last);
  // Checked before anything is removed, so a refused call leaves the tree as it was.
  if (!k || (!recursive && !k->Children().empty())) return false;
  return parent->RemoveChild(last);
}

std::optional<Value> Hive::Get(std::string_view keyPath, std::string_view name) const {
  const Key* k = FindKey(keyPath);
  if (!k) return std::nullopt;
  const Value* v = k->Find(name);
  if (!v) return std::nullopt;
  // Returns a copy, which later changes to the hive do not touch.
  return *v;
}

void Hive::Set(std::string_view keyPath, Value v) { CreateKey(keyPath).Set(std::move(v)); }

bool Hive::DeleteValue(std::string_view keyPath, std::string_view name) {
  Key* k = FindKey(keyPath);
  return k && k->Remove(name);
}

std::string Hive::Serialize() const {
  std::string out = "REGEDIT4\n\n";
  SerializeKey(top_, "", false, out);
  return out;
}

std::string Hive::Serialize(std::string_view keyPath) const {
  std::string out = "REGEDIT4\n\n";
  auto parts = SplitKeyPath(keyPath);
  const Key* k = FindKey(keyPath);
  // An empty path gives the whole hive; a key that does not exist gives the header line alone.
  if (!k || parts.empty()) return k ? Serialize() : out;
  // The stored spelling of the path.
  std::string path;
  const Key* walk = &top_;
  for (const std::string& p : parts) {
    // Cannot be null here: FindKey has already followed the same parts.
    walk = walk->Child(p);
    if (!path.empty()) path += '\\';
    path += walk->Name();
  }
  SerializeKey(*k, path, true, out);
  return out;
}

Hive Hive::Parse(std::string_view text, ParseReport* report) {
  Hive h;
  ParseReport rep;
  // The key that value lines apply to. It is null before the first header and after a deleted or
  // bad one, so value lines there count as bad instead of landing in the previous key.
  Key* current = nullptr;
  size_t lineNo = 0;
  bool first = true;
  auto bad = [&]() {
    if (rep.badLines++ == 0) rep.firstBadLine = lineNo;
  };
  size_t pos = 0;
  // Also called for continuation lines, so lineNo counts physical lines. A last line without a
  // line break is still returned.
  auto nextLine = [&](std::string& line) -> bool {
    if (pos >= text.size()) return false;
    size_t nl = text.find('\n', pos);
    std::string_view l = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line.assign(l);
    ++lineNo;
    return true;
  };
  std::string line;
  while (nextLine(line)) {
    std::string_view l = StripBlanks(line);
    if (first) {
      // A UTF-8 byte-order mark some editors add.
      if (l.substr(0, 3) == "\xEF\xBB\xBF") l.remove_prefix(3);
      if (l.empty()) continue;
      // Only the first line with content can be the header. Any other text there goes on to be
      // read as a normal line, and `header` stays false.
      first = false;
      if (l == "REGEDIT4") {
        rep.header = true;
        continue;
      }
    }
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      // The last bracket closes the path, so a key name may contain one: [A\b]c] names A\b]c.
      size_t close = l.rfind(']');
      if (close == std::string_view::npos || close < 1) {
        bad();
        current = nullptr;
        continue;
      }
      std::string_view path = l.substr(1, close - 1);
      if (!path.empty() && path.front() == '-') {
        h.DeleteKey(path.substr(1), true);
        // The deleted subtree may have held the current key, so the old pointer must not survive.
        // Deleting a key that does not exist is not counted as a bad line.
        current = nullptr;
      } else if (auto parts = SplitKeyPath(path); parts.empty() || parts.front().front() == '-') {
        // A root whose name begins with '-' could not be written back as a key.
        bad();
        current = nullptr;
      } else {
        current = &h.CreateKey(path);
      }
      continue;
    }
    // A value line.
    std::string name;
    std::string_view rest = l;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (rest.front() == '"') {
      if (!ReadQuoted(rest, name)) {
        bad();
        continue;
      }
    } else {
      bad();
      continue;
    }
    rest = StripBlanks(rest);
    if (rest.empty() || rest.front() != '=' || !current) {
      bad();
      continue;
    }
    rest = StripBlanks(rest.substr(1));
    if (rest == "-") {
      current->Remove(name);
    } else if (!rest.empty() && rest.front() == '"') {
      std::string data;
      // Anything but blanks after the closing quote makes the line bad, and the old value stays.
      if (!ReadQuoted(rest, data) || !StripBlanks(rest).empty()) {
        bad();
        continue;
      }
      current->Set(Value::String(std::move(name), std::move(data)));
    } else if (base::StartsWithI(rest, "dword:")) {
      uint32_t v;
      if (!ParseHex32(StripBlanks(rest.substr(6)), &v)) {
        bad();
        continue;
      }
      current->Set(Value::Dword(std::move(name), v));
    } else if (base::StartsWithI(rest, "hex")) {
      // Binary and other typed data: kept as written, continuation lines joined.
      std::string data(rest);
      // Each round drops the mark and appends the next line without its outer blanks: "hex:01,\"
      // followed by "  02" becomes "hex:01,02". If the text ends after a mark, what was gathered
      // is kept.
      while (!data.empty() && data.back() == '\\') {
        data.pop_back();
        std::string more;
        if (!nextLine(more)) break;
        data += StripBlanks(more);
      }
      // What is kept must read back the same: no trailing blank or continuation mark.
      while (!data.empty() && (IsBlank(data.back()) || data.back() == '\\')) data.pop_back();
      Value v;
      v.name = std::move(name);
      v.type = Value::raw;
      v.text = std::move(data);
      current->Set(std::move(v));
    } else {
      bad();
    }
  }
  if (report) *report = rep;
  return h;
}

}  // namespace registry
