/*
 * Turns the text of one CONFIGUR.CFG into a map of keys and answers typed questions from it,
 * falling back to a default for a missing key. Charger finds and reads the file, ChargerTexte
 * replaces the whole map, and the getters look values up at each call, so a new load changes their
 * answers at once. Titles and version texts also pass through Developper, which fills in the %
 * macros. Once the attached settings report a merged configuration, several getters ask those
 * settings instead, while GetString and GetInt still read the map.
 */
#include "coursedata/config/Configuration.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "coursedata/config/Navigation.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/Latin1.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

#ifndef VLS_VERSION_MAJOR
#error "the build passes the project's version (VLS_VERSION_MAJOR, _MINOR, _PATCH)"
#endif

namespace {

// A configuration file is a few kilobytes; a huge file is not one and is not read.
constexpr uint64_t kTailleMax = 4u << 20;

// Built-in about lines 2 to 5 and the default splash text.
const char kCopyrightEditeur[] = "Velisandro, copyright Dovrane. All rights reserved.";
const char kCopyrightMusique[] = "Music: copyright of its supplier. All rights reserved.";
const char kCopyrightImages[] = "Pictures: copyright of their supplier. All rights reserved.";
const char kCopyrightLogiciel[] =
    "All of this software, the speech-recognition software included, is protected by copyright.";

// The maker's copyright line in the interface language (text 5717), the built-in English line
// while no library gives it.
std::string CopyrightEditeur() {
  std::string t;
  if (TheResourceStrings().Charger(5717, t) && !t.empty()) return t;
  return kCopyrightEditeur;
}

bool IsSeparateur(char c) { return c == '\\' || c == '/'; }

void RemplacerEchappements(std::string& s) {
  // The replacement is as long as what it replaces, so p += 2 steps just past it and the text
  // keeps its length.
  for (size_t p = 0; (p = s.find("\\n", p)) != std::string::npos; p += 2) s.replace(p, 2, " \n");
}

}  // namespace

VersionProduit VersionDuProgramme() {
  // Version 1.2.3 gives ms = 1 and ls = (2 << 16) | 3 = 131075. The patch number is cut to 16 bits
  // so that it cannot spill into the minor number.
  return {uint32_t(VLS_VERSION_MAJOR), (uint32_t(VLS_VERSION_MINOR) << 16) | (uint32_t(VLS_VERSION_PATCH) & 0xFFFF)};
}

std::string FormaterVersion(const VersionProduit& v, bool court) {
  char buf[64];
  // For 1.2.3 the short form is "1.2" and the long one "1.02.03 ", closing blank included.
  if (court)
    std::snprintf(buf, sizeof buf, "%lu.%u", (unsigned long)v.ms, unsigned(v.ls >> 16));
  else
    std::snprintf(buf, sizeof buf, "%lu.%02u.%02u ", (unsigned long)v.ms, unsigned(v.ls >> 16), unsigned(v.ls & 0xFFFF));
  return buf;
}

std::map<std::string, std::string> AnalyserConfigur(std::string_view brut) {
  // A carriage return before a line feed is not part of the text.
  std::string texte;
  texte.reserve(brut.size());
  for (size_t i = 0; i < brut.size(); ++i)
    if (!(brut[i] == '\r' && i + 1 < brut.size() && brut[i + 1] == '\n')) texte += brut[i];

  std::map<std::string, std::string> m;
  size_t pos = 0;
  while (pos < texte.size()) {
    // The search for '=' crosses line ends: the lines "Name=A", "foo" and "NbQ=5" give NAME = "A"
    // and one key made of FOO, a line feed and NBQ, with the value "5". An empty line likewise
    // puts a line feed at the front of the next key.
    size_t egal = texte.find('=', pos);
    std::string cle, valeur;
    if (egal == std::string::npos) {
      cle = texte.substr(pos);
      pos = texte.size();
    } else {
      cle = texte.substr(pos, egal - pos);
      size_t fin = texte.find('\n', egal + 1);
      if (fin == std::string::npos) fin = texte.size();
      valeur = texte.substr(egal + 1, fin - egal - 1);
      pos = fin + 1;
    }
    RemplacerEchappements(cle);
    RemplacerEchappements(valeur);
    cle = base::UpperAscii(cle);
    m[std::move(cle)] = std::move(valeur);
  }
  return m;
}

CConfiguration::CConfiguration() : m_version(VersionDuProgramme()) {}
CConfiguration::CConfiguration(const DisplayMetrics& metrics) : BaseConfig(metrics), m_version(VersionDuProgramme()) {}
CConfiguration::~CConfiguration() = default;

std::string CConfiguration::GetRacineLecteur(const std::string& dossier) {
  // A Windows drive ("D:\...") is the root of our file system, as paths are resolved.
  if (dossier.size() >= 2 && dossier[1] == ':') return dossier.substr(0, 2) + "\\";
  // Otherwise the mount point of the file system that holds the folder (its nearest existing part).
  std::error_code ec;
  // The path is made absolute so that climbing from parent to parent ends at "/"; a relative path
  // would end at an empty one.
  std::filesystem::path p = std::filesystem::absolute(base::ResolvePath(dossier), ec);
  if (ec) return {};
  struct stat st;
  while (::stat(p.c_str(), &st) != 0) {
    if (!p.has_relative_path()) return {};
    p = p.parent_path();
  }
  dev_t dev = st.st_dev;
  // The climb stops where the device number changes: with a disc mounted at /mnt/cd, the folder
  // /mnt/cd/a/b leads to "/mnt/cd/".
  while (p.has_relative_path()) {
    std::filesystem::path parent = p.parent_path();
    struct stat ps;
    if (::stat(parent.c_str(), &ps) != 0 || ps.st_dev != dev) break;
    p = parent;
  }
  std::string r = p.string();
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

bool CConfiguration::Charger(const std::string& dossier) {
  if (dossier.empty()) return false;
  std::string chemin = dossier;
  if (!IsSeparateur(chemin.back())) chemin += '\\';
  chemin += "CONFIGUR.CFG";
  if (!base::FileExists(chemin)) {
    std::string racine = GetRacineLecteur(dossier);
    if (racine.empty()) return false;
    chemin = racine + "CONFIGUR.CFG";
    if (!base::FileExists(chemin)) return false;
  }
  // Cleared before the read, so that entries of the previous medium cannot answer for one whose
  // file could not be read.
  m_mapCles.clear();
  std::string texte;
  try {
    base::File f(base::ResolvePath(chemin), base::File::modeRead);
    uint64_t taille = f.GetLength();
    if (taille > kTailleMax) return false;
    texte.resize(size_t(taille));
    // The second resize cuts the text to the bytes actually read, which may be fewer than the
    // file's length.
    texte.resize(f.Read(texte.data(), texte.size()));
  } catch (const base::FileException&) {
    return false;
  }
  ChargerTexte(texte);
  return true;
}

void CConfiguration::ChargerTexte(std::string_view texte) { m_mapCles = AnalyserConfigur(texte); }

std::string CConfiguration::GetString(const std::string& cle, const std::string& defaut) {
  // AnalyserConfigur stores the keys upper-cased, so the lookup has to upper-case as well.
  auto it = m_mapCles.find(base::UpperAscii(cle));
  // A key that is present with an empty value gives "", not the default.
  return it == m_mapCles.end() ? defaut : it->second;
}

int CConfiguration::GetInt(const std::string& cle, int defaut) {
  auto it = m_mapCles.find(base::UpperAscii(cle));
  if (it == m_mapCles.end()) return defaut;
  // A long can be wider than an int, so larger values are held at the limits instead of being cut:
  // 3000000000 gives 2147483647.
  long v = base::AtoL(it->second);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}

bool CConfiguration::IsFusionnee() const { return m_pPreferences && m_pPreferences->IsConfigurationFusionnee(); }

std::string CConfiguration::GetId() { return IsFusionnee() ? m_pPreferences->GetId() : GetString("Id", ""); }

std::string CConfiguration::GetPrefixeId() {
  std::string id = GetId();
  return id.empty() ? std::string() : id + "_";
}

std::string CConfiguration::GetLanFile() { return GetString("LAN_File", ""); }

std::string CConfiguration::GetIntroPicture() {
  return IsFusionnee() ? m_pPreferences->GetIntroPicture() : GetString("IntroPicture", "INTRO1");
}

std::string CConfiguration::GetPostVersion() {
  return IsFusionnee() ? m_pPreferences->GetPostVersion() : GetString("PostVersion", "");
}

std::string CConfiguration::GetIntroText() {
  // Without a text of the medium's own, the copyright line in the language shown now.
  // (The merged configuration keeps the media's own texts, empty when none gives one.)
  const std::string t = IsFusionnee() ? m_pPreferences->GetIntroText() : GetString("IntroText", "");
  return t.empty() ? CopyrightEditeur() : t;
}

std::string CConfiguration::GetConfigKey() { return GetString("ConfigKey", ""); }

std::string CConfiguration::NomApplicationFichier() { return Developper(GetString("FormatName", "%n"), true); }

std::string CConfiguration::GetNomApplication() {
  return IsFusionnee() ? m_pPreferences->GetFormatName() : NomApplicationFichier();
}

// The two version texts differ only when FormatVersion is missing; an entry in the file serves for
// both.
std::string CConfiguration::GetTexteVersion() { return RemplacerMacros(GetString("FormatVersion", "%w %v")); }
std::string CConfiguration::GetTexteVersionCourte() { return RemplacerMacros(GetString("FormatVersion", "%w %s")); }

std::string CConfiguration::GetFormatTitle() {
  return IsFusionnee() ? m_pPreferences->GetFormatTitle() : RemplacerMacros(GetString("FormatTitle", "%a - %c"));
}

int CConfiguration::GetNbQ() { return IsFusionnee() ? m_pPreferences->GetNbQFusionne() : GetInt("NbQ", 0); }

// Outside a merge, -1 means that the file says nothing. In a merge the answer is 0 when the
// settings report that tracking was not asked for, otherwise the stored mode, with values other
// than 1 and 2 read as 1.
int CConfiguration::GetStudentTracking() {
  if (!IsFusionnee()) return GetInt("StudentTracking", -1);
  if (m_pPreferences->IsSuiviNonDemande()) return 0;
  int v = m_pPreferences->GetInt("PRO", "TrackingMode", m_pPreferences->GetNiveauSuivi());
  return (v < 1 || v > 2) ? 1 : v;
}

int CConfiguration::GetScoringType() { return GetInt("ScoringType", 0); }
int CConfiguration::GetSizeIntroText() { return GetInt("SizeIntroText", 11); }
int CConfiguration::GetSizeVersionIntro() { return GetInt("SizeVersionIntro", 15); }

// The keys come in the order x, y, height, width, and so do the defaults; the result holds edges,
// not sizes.
RectConfig CConfiguration::LireRect(const char* x, const char* y, const char* h, const char* w, int dx, int dy, int dh,
                                    int dw) {
  int l = GetInt(x, dx), t = GetInt(y, dy);
  // Wrapping sums of hostile values would be undefined; a rectangle that large is nonsense anyway.
  long long r = (long long)l + GetInt(w, dw), b = (long long)t + GetInt(h, dh);
  auto borne = [](long long v) { return int(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
  return {l, t, borne(r), borne(b)};
}

RectConfig CConfiguration::GetRectVersionIntro() {
  // With the defaults the rectangle is left 256, top 171, right 256 + 187 = 443, bottom 171 + 27 =
  // 198.
  return LireRect("PosXVersionIntro", "PosYVersionIntro", "PosHVersionIntro", "PosWVersionIntro", 256, 171, 27, 187);
}

RectConfig CConfiguration::GetRectIntroText() {
  return LireRect("PosXIntroText", "PosYIntroText", "PosHIntroText", "PosWIntroText", 232, 215, 24, 233);
}

RectConfig CConfiguration::GetRectIntroMsg() {
  return LireRect("PosXIntroMsg", "PosYIntroMsg", "PosHIntroMsg", "PosWIntroMsg", 232, 247, 18, 233);
}

void CConfiguration::GetAboutText(std::vector<std::string>& lignes) {
  for (int n = 1; n <= 10; ++n) {
    std::string v = GetString("AboutText" + std::to_string(n), "ABSENT");
    if (v != "ABSENT") {
      if (!v.empty()) lignes.push_back(v);
      continue;
    }
    switch (n) {
      case 1: lignes.push_back(GetNomApplication() + " " + GetTexteVersion()); break;
      case 2: lignes.push_back(CopyrightEditeur()); break;
      case 3: lignes.push_back(kCopyrightMusique); break;
      case 4: lignes.push_back(kCopyrightImages); break;
      case 5: lignes.push_back(kCopyrightLogiciel); break;
      default: break;
    }
  }
}

bool CConfiguration::IsModeTest() { return IsFusionnee() && m_pPreferences->IsModeTest(); }

std::string CConfiguration::GetVersionProgramme(bool court) {
  if (!m_version) return ChargerChaine(4696);
  return FormaterVersion(*m_version, court);
}

std::string CConfiguration::RemplacerMacros(const std::string& texte) { return Developper(texte, false); }

// Replaces the % macros in one pass. Inserted text is not scanned again, so a course title
// containing "%n" stays as it is. With Name missing and version 1.2.3, "%N %s" gives "VELISANDRO
// 1.2".
std::string CConfiguration::Developper(const std::string& texte, bool dansNomApplication) {
  std::string out;
  out.reserve(texte.size());
  for (size_t i = 0; i < texte.size();) {
    char c = texte[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= texte.size()) break;  // a '%' at the very end is dropped
    char m = texte[i + 1];
    // The index moves past both characters here, before the switch, because some cases go straight
    // on to the next round.
    i += 2;
    bool capitales = m >= 'A' && m <= 'Z';
    std::string r;
    switch (capitales ? char(m - 'A' + 'a') : m) {
      case '%':
        out += "%%";
        continue;
      case 'a':
        // %a asks for the application name, which this method itself builds from FormatName.
        // Inside that name %a gives nothing, otherwise the two calls would repeat without end.
        if (!dansNomApplication) r = GetNomApplication();
        break;
      case 'c':
        if (m_pCours && m_pCours->IsOuvert()) r = m_pCours->GetTitre();
        break;
      case 'l':
        if (m_pCours && m_pCours->IsOuvert()) r = GetTexteLangue(m_pCours->GetCodeLangue());
        break;
      case 'n': r = GetString("Name", "Velisandro"); break;
      case 's': r = GetVersionProgramme(true); break;
      case 'v': r = GetVersionProgramme(false); break;
      case 'w': r = ChargerChaine(4039); break;
      default: continue;  // an unknown macro vanishes
    }
    if (capitales) r = MajusculesTexte(r, TheResourceStrings().GetCodePage());
    out += r;
  }
  return out;
}

std::string CConfiguration::FormaterArobase(std::string_view format, const ArgArobase& argument) {
  // The leading :: picks the free function; without it the call would find this member and
  // recurse.
  return ::FormaterArobase(format, argument);
}

std::string CConfiguration::FormaterMessage(unsigned idTexte, const ArgArobase& argument) {
  return ::FormaterArobase(ChargerChaine(idTexte), argument);
}

std::string CConfiguration::GetNavigation(const std::string& module) {
  if (IsFusionnee()) return m_pPreferences->GetNavigation(module);
  return GetString(module, kNavigationParDefaut);
}

CConfiguration& TheConfiguration() {
  // The settings are attached inside the initialiser, which C++ runs once even with several
  // threads, so no caller gets the object before it is wired. The constructor of CPreferences
  // stores two pointers and does not call back here, which would re-enter this initialisation.
  static CConfiguration* config = [] {
    static CConfiguration c;
    c.SetPreferences(&ThePreferences());
    return &c;
  }();
  return *config;
}
