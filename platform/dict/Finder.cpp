/*
 * Turns a pair of the program's language codes into a dictionary name, and a name into an opened
 * dictionary. FindDictionary goes through the folders in order for an index with its data, and
 * OpenDictionary hands the folder and file name found to DictdDictionary::Open. Both check the
 * name with IsBareName before it becomes part of a path.
 */
#include "platform/dict/Finder.h"

#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/dict/Dictd.h"

namespace dict {

namespace {

// Our language codes and the ISO 639-3 codes FreeDict names its dictionaries by.
constexpr struct {
  // Compared without regard to case. Each code stands here once, but several may share an ISO
  // code.
  const char* code;
  const char* iso;
} kLangues[] = {
    {"ALB", "sqi"}, {"ARA", "ara"}, {"BAH", "ind"}, {"BRA", "por"}, {"BUL", "bul"}, {"CAS", "spa"},
    {"CAT", "cat"}, {"CHI", "zho"}, {"CRO", "hrv"}, {"CZE", "ces"}, {"DAN", "dan"}, {"DUT", "nld"},
    {"ANG", "eng"}, {"AME", "eng"}, {"FIN", "fin"}, {"FRA", "fra"}, {"ALL", "deu"}, {"GRE", "ell"},
    {"HEB", "heb"}, {"HUN", "hun"}, {"ICE", "isl"}, {"ITA", "ita"}, {"JPN", "jpn"}, {"KOR", "kor"},
    {"NOR", "nor"}, {"POL", "pol"}, {"POR", "por"}, {"ROM", "ron"}, {"RUS", "rus"}, {"SLO", "slk"},
    {"ESP", "spa"}, {"SWE", "swe"}, {"THA", "tha"}, {"TUR", "tur"}, {"URD", "urd"}, {"VIE", "vie"},
    {"CHS", "zho"}, {"CHT", "zho"},
};

constexpr const char* kDossierSysteme = "/usr/share/dictd";

}  // namespace

std::string IsoCode(const std::string& code) {
  for (const auto& l : kLangues)
    if (base::IEqualsAscii(code, l.code)) return l.iso;
  return {};
}

std::string FreeDictName(const std::string& fromCode, const std::string& intoCode) {
  const std::string a = IsoCode(fromCode), b = IsoCode(intoCode);
  // Equal codes make no pair: "ANG" and "AME" are both "eng", so they give "" and not "eng-eng".
  if (a.empty() || b.empty() || a == b) return {};
  return a + "-" + b;
}

// With '/' and '.' refused, a name joined to a folder cannot lead out of it.
bool IsBareName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

std::vector<std::string> DictionaryFolders(const std::string& programFolder) {
  std::vector<std::string> r;
  // An empty folder would turn into paths starting at the root, "/" + name.
  if (!programFolder.empty()) r.push_back(programFolder);
  r.push_back(kDossierSysteme);
  return r;
}

namespace {
bool Present(const std::string& base) {
  return base::FileExists(base + ".index") && (base::FileExists(base + ".dict.dz") || base::FileExists(base + ".dict"));
}
}  // namespace

// The folder order outranks the file name: both spellings are tried in one folder before the next.
// `fileBase` is written only on success.
std::string FindDictionary(const std::vector<std::string>& folders, const std::string& name, std::string* fileBase) {
  if (!IsBareName(name)) return {};
  for (const std::string& f : folders) {
    // Debian's packages name their files "freedict-<name>"; our own are "<name>".
    for (const std::string& b : {"freedict-" + name, name}) {
      if (!Present(f + "/" + b)) continue;
      if (fileBase) *fileBase = b;
      return f;
    }
  }
  return {};
}

std::unique_ptr<Provider> OpenDictionary(const std::vector<std::string>& folders, const std::string& name,
                                         std::string* error) {
  if (!IsBareName(name)) {
    if (error) *error = "'" + name + "' is no dictionary name";
    return nullptr;
  }
  std::string fichier;
  const std::string folder = FindDictionary(folders, name, &fichier);
  if (folder.empty()) {
    if (error) *error = "no dictionary " + name;
    return nullptr;
  }
  // Only the first match is tried; if it is damaged the result is null, even when a later folder
  // has a good copy.
  auto d = DictdDictionary::Open(folder, fichier, error);
  // The file name may carry the "freedict-" prefix; callers see the name they asked for.
  if (d) d->SetName(name);
  return d;
}

}  // namespace dict
