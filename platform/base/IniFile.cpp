/*
 * Parses INI text into a list of sections, each with its key and value pairs in file order, and
 * answers lookups by scanning that list. Sections of the same name are merged while parsing,
 * whereas repeated keys are all stored and the lookups settle on the first. Nothing is written
 * back.
 */
#include "platform/base/IniFile.h"

#include "platform/base/File.h"
#include "platform/base/Text.h"

namespace base {

IniFile IniFile::Parse(const std::string& text) {
  IniFile ini;
  Section* cur = nullptr;
  for (std::string line : Split(text, '\n')) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      auto close = line.find(']');
      // For "[ab]" the bracket is at 3, giving 2 characters from offset 1. Without a closing
      // bracket the rest of the line is the name.
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      cur = nullptr;
      for (auto& s : ini.sections_)
        if (IEqualsAscii(s.name, name)) cur = &s;
      if (!cur) {
        // Adding a section may move the others in memory, so `cur` is taken anew right after it.
        ini.sections_.push_back({name, {}});
        cur = &ini.sections_.back();
      }
      continue;
    }
    // Entries ahead of the first section header belong nowhere and are dropped.
    if (!cur) continue;
    // Only the first '=' divides the line: "a=b=c" gives key "a" and value "b=c".
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    // Quotes go after the trimming, so blanks inside them survive. The size test keeps a lone
    // quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    cur->entries.emplace_back(key, value);
  }
  return ini;
}

// An unreadable file yields an empty IniFile, so lookups then give their defaults; only `ok` tells
// it from an empty file.
IniFile IniFile::Load(const std::string& path, bool* ok) {
  try {
    IniFile ini = Parse(ReadFileText(path));
    if (ok) *ok = true;
    return ini;
  } catch (const FileException&) {
    if (ok) *ok = false;
    return {};
  }
}

const IniFile::Section* IniFile::Find(const std::string& section) const {
  for (auto& s : sections_)
    if (IEqualsAscii(s.name, section)) return &s;
  return nullptr;
}

bool IniFile::HasSection(const std::string& section) const { return Find(section) != nullptr; }

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
  if (auto* s = Find(section))
    for (auto& [k, v] : s->entries)
      if (IEqualsAscii(k, key)) return true;
  return false;
}

std::string IniFile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  if (auto* s = Find(section))
    for (auto& [k, v] : s->entries)
      if (IEqualsAscii(k, key)) return v;
  return def;
}

int IniFile::GetInt(const std::string& section, const std::string& key, int def) const {
  if (!HasKey(section, key)) return def;
  // A key that is there but holds no number reads as 0, as GetPrivateProfileInt does.
  return int(AtoL(GetString(section, key)));
}

// A repeated key is listed once, in the spelling of its first occurrence.
std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> out;
  if (auto* s = Find(section))
    for (auto& [k, v] : s->entries) {
      bool seen = false;
      for (auto& o : out) seen = seen || IEqualsAscii(o, k);
      if (!seen) out.push_back(k);
    }
  return out;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (auto& s : sections_) out.push_back(s.name);
  return out;
}

}  // namespace base
