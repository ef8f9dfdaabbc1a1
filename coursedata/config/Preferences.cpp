/*
 * Keeps the user's settings in a registry profile and merges the configurations of the course
 * roots into one set of texts, limits and navigation flags. Initialiser prepares the object: it
 * normalises stored values, takes the program's configuration key, filters the roots by that key
 * and then runs the merge. The merge loads root after root into the shared CConfiguration, so that
 * object's entries change along the way. Navigation lives in two forms, the strings in
 * m_navigations and the state matrix; SetNavigation changes the matrix, and SauverNavigations
 * carries it back to the strings and the profile.
 */
#include "coursedata/config/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "coursedata/config/Configuration.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

namespace {

// Needs mini <= maxi. A missing setting read as 0 comes up to the lower limit: Borner(0, 2, 20)
// gives 2.
int Borner(int v, int mini, int maxi) { return v < mini ? mini : v > maxi ? maxi : v; }

// The lowest acceptance level a school allows: 1 to 7, as the score runs 0 to 7 (0 and below
// give 1).
int BornerNiveauMini(int v) { return v > 7 ? 7 : v <= 0 ? 1 : v; }

// A number of the machine hive held by the rules that start-up applies to the user's own.
int NormaliserMachine(const std::string& section, const std::string& cle, int v) {
  if (base::IEqualsAscii(section, "PRO") && base::IEqualsAscii(cle, "AcceptLevelMini")) return BornerNiveauMini(v);
  return v;
}

bool EstSeparateur(char c) { return c == '\\' || c == '/'; }

std::string SansSeparateurFinal(std::string s) {
  while (!s.empty() && EstSeparateur(s.back())) s.pop_back();
  return s;
}

// Two folder names for one folder, whatever their case and separators.
bool MemeDossier(const std::string& a, const std::string& b) {
  if (base::IEqualsAscii(a, b)) return true;
  // Closing separators are removed first, so /a/b/ equals /a/b. Unlike the test above, this
  // comparison is exact in case, and a path left empty does not match.
  std::string ra = SansSeparateurFinal(base::ResolvePath(a)), rb = SansSeparateurFinal(base::ResolvePath(b));
  return !ra.empty() && ra == rb;
}

// Creation time of a folder where the file system keeps one, else its last change.
long long DateCreation(const std::string& dossier) {
  std::string reel = base::ResolvePath(dossier);
  struct statx sx;
  if (::statx(AT_FDCWD, reel.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // The mask tells which times the file system really delivered; testing it avoids reading a
    // creation time that was not filled in.
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    return (long long)t.tv_sec * 1000000000ll + t.tv_nsec;
  }
  return 0;
}

}  // namespace

CPreferences::CPreferences(CConfiguration* config, registry::Profile* profile)
    : m_pConfig(config), m_pProfil(profile) {}

// Resolved at each use rather than in the constructor: TheConfiguration asks for the settings
// during its own initialisation, and calling it from there would re-enter that.
CConfiguration& CPreferences::Config() { return m_pConfig ? *m_pConfig : TheConfiguration(); }
registry::Profile& CPreferences::Profil() { return m_pProfil ? *m_pProfil : registry::AppProfile(); }

// Names the sections in which a value of the machine hive takes precedence; see GetInt and
// GetString.
bool CPreferences::IsSectionAdministrateur(const std::string& section) {
  return base::IEqualsAscii(section, "PRO") || base::IEqualsAscii(section, "NAVIGATIONS");
}

// ---- Typed access ----

int CPreferences::GetInt(const std::string& section, const std::string& cle, int defaut) {
  if (IsSectionAdministrateur(section)) {
    // The machine's value wins over the profile's and the default, so a value written with SetInt
    // may not be the one read back. For AcceptLevelMini a machine value of 9 is read as 7.
    if (auto v = Profil().FindProfileInt(Section(section), cle, registry::Root::localMachine))
      return NormaliserMachine(section, cle, *v);
  }
  return Profil().GetProfileInt(Section(section), cle, defaut);
}

std::string CPreferences::GetString(const std::string& section, const std::string& cle, const std::string& defaut) {
  if (IsSectionAdministrateur(section)) {
    if (auto v = Profil().FindProfileString(Section(section), cle, registry::Root::localMachine)) return *v;
  }
  return Profil().GetProfileString(Section(section), cle, defaut);
}

bool CPreferences::GetBool(const std::string& section, const std::string& cle, bool defaut) {
  // Just the number 1 counts as true; a stored 2 gives false, even when the default is true.
  return GetInt(section, cle, defaut ? 1 : 0) == 1;
}

void CPreferences::SetInt(const std::string& section, const std::string& cle, int valeur) {
  Profil().WriteProfileInt(Section(section), cle, valeur);
}

void CPreferences::SetString(const std::string& section, const std::string& cle, const std::string& valeur) {
  Profil().WriteProfileString(Section(section), cle, valeur);
}

void CPreferences::SetBool(const std::string& section, const std::string& cle, bool valeur) {
  SetInt(section, cle, valeur ? 1 : 0);
}

// ---- Getters and setters with their limits ----

int CPreferences::GetVoiceSpeed() {
  int v = GetInt("MAIN", "VoiceSpeed", 0);
  // Values on either side of the range give 7, not the nearer limit: -1 and 9 both read as 7.
  return (v < 0 || v > 7) ? 7 : v;
}

bool CPreferences::GetHangman() { return GetBool("MAIN", "Hangman", true); }
bool CPreferences::GetRecoEnable() { return GetBool("MAIN", "RecoEnable", false); }
bool CPreferences::GetTimingEnable() { return GetBool("MAIN", "TimingEnable", false); }
int CPreferences::GetTiming() { return Borner(GetInt("MAIN", "Timing", 0), 2, 20); }
int CPreferences::GetVolume() { return Borner(GetInt("MAIN", "Volume", 0), 0, 10); }

int CPreferences::GetSeuilAcceptation() {
  // The school's minimum wins over a lower personal level: minimum 5 and level 3 give 5.
  return std::max(GetInt("PRO", "AcceptLevelMini", 0), Borner(GetInt("MAIN", "AcceptLevel", 0), 1, 7));
}

int CPreferences::GetNoise() { return GetInt("MAIN", "Noise", 0); }
void CPreferences::SetNoise(int niveau) { SetInt("MAIN", "Noise", niveau); }
bool CPreferences::GetAdaptMixer() { return GetInt("MAIN", "AdaptMixer", 1) == 1; }
std::string CPreferences::GetMainString(const std::string& cle) { return GetString("MAIN", cle, ""); }
std::string CPreferences::GetDefault() { return GetMainString("Default"); }
std::string CPreferences::GetStudentLang() { return GetMainString("StudentLang"); }
std::string CPreferences::GetLocalPath() { return GetString("PRO", "LocalPath", ""); }

std::string CPreferences::GetDossierDictionnaires() {
  std::string p = GetMainString("Path");
  if (!p.empty() && base::FolderExists(p)) return base::WithTrailingSeparator(p);
  return Config().GetDossierProgramme();
}

std::string CPreferences::GetVideoDriver() { return GetString("PRO", "VideoDriver", ""); }
void CPreferences::SetVideoDriver(const std::string& pilote) { SetString("PRO", "VideoDriver", pilote); }
void CPreferences::SetRecoEnable(bool v) { SetBool("MAIN", "RecoEnable", v); }
void CPreferences::SetToneEnable(bool v) { SetBool("MAIN", "ToneEnable", v); }
void CPreferences::SetTimingEnable(bool v) { SetBool("MAIN", "TimingEnable", v); }
void CPreferences::SetIntroEnable(bool v) { SetBool("MAIN", "IntroEnable", v); }
void CPreferences::SetTiming(int v) { SetInt("MAIN", "Timing", Borner(v, 2, 20)); }
void CPreferences::SetCrossWordDim(int v) { SetInt("EXERCISES", "CrossWordDim", v); }
void CPreferences::SetDialogMode(bool v) { SetBool("EXERCISES", "DialogMode", v); }
void CPreferences::SetDialogQCMEnable(bool v) { SetBool("EXERCISES", "DialogQCMEnable", v); }
void CPreferences::SetDialogNbFalse(int v) { SetInt("EXERCISES", "DialogNbFalse", Borner(v, 1, 4)); }

bool CPreferences::IsCopieLocaleActive() { return GetInt("PRO", "LocalCopyEnable", 0) == 1; }

// ---- Start-up ----

void CPreferences::Initialiser(const std::string& profil, bool test, bool testReco, bool waitIn, bool waitOut) {
  CConfiguration& config = Config();
  // The texts of the file loaded now, not those of an earlier merge.
  m_bFusionnee = false;
  m_strIntroText = config.GetString("IntroText", "");
  m_strIntroPicture = config.GetIntroPicture();
  m_strFormatTitle = config.GetFormatTitle();
  m_strPostVersion = config.GetPostVersion();
  m_strId = config.GetId();
  m_strFormatName = config.GetNomApplication();

  m_bTest = test;
  m_bTestReco = testReco;
  m_bWaitIn = waitIn;
  m_bWaitOut = waitOut;
  m_strProfil = profil;
  m_strPrefixe = profil + "\\";

  {
    // The normalised values go back in one write.
    registry::Batch batch(Profil().Reg().HiveOf(registry::Root::currentUser));

    // The minimum is settled before AcceptLevel because the level is raised to it: a stored
    // minimum of 5 and level of 2 become 5 and 5.
    const int mini = BornerNiveauMini(GetInt("PRO", "AcceptLevelMini", 0));
    SetInt("PRO", "AcceptLevelMini", mini);

    int niveau = Borner(GetInt("MAIN", "AcceptLevel", 0), 1, 7);
    if (niveau < mini) niveau = mini;
    SetInt("MAIN", "AcceptLevel", niveau);

    int volume = Borner(GetInt("MAIN", "Volume", 0), 0, 10);
    // With AdaptMixer other than 1 the stored volume stays untouched.
    if (GetAdaptMixer()) SetInt("MAIN", "Volume", volume);

    SetInt("MAIN", "Noise", GetInt("MAIN", "Noise", 0));

    int vitesse = GetInt("MAIN", "VoiceSpeed", 0);
    if (vitesse < 0 || vitesse > 7) vitesse = 7;
    SetInt("MAIN", "VoiceSpeed", vitesse);

    SetInt("MAIN", "RecoEnable", GetInt("MAIN", "RecoEnable", 0) == 1 ? 1 : 0);
    SetInt("MAIN", "ToneEnable", GetInt("MAIN", "ToneEnable", 0) == 1 ? 1 : 0);
    SetInt("MAIN", "Timing", Borner(GetInt("MAIN", "Timing", 0), 2, 20));
    SetBool("MAIN", "VideoType", GetBool("MAIN", "VideoType", false));
    SetString("PRO", "VideoDriver", GetString("PRO", "VideoDriver", ""));
  }

  // The program's own configuration, whatever folder the process runs in.
  config.Charger(config.GetDossierProgramme());
  // The key must be taken now, before GetCheminCours loads the course roots into the same
  // configuration object and compares their keys with it.
  m_strConfigKey = config.GetConfigKey();
  m_configKeyTokens.clear();
  std::string jeton;
  // The added blank closes the last token, which would otherwise be lost: "AB;CD, EF" gives AB, CD
  // and EF.
  for (char c : m_strConfigKey + " ") {
    if (c == ' ' || c == ';' || c == ',' || c == '\r' || c == '\t' || c == '\n') {
      if (!jeton.empty()) m_configKeyTokens.push_back(jeton);
      jeton.clear();
    } else {
      jeton += c;
    }
  }

  m_racines.clear();
  m_navigations.clear();
  // Called for its effect: it fills m_racines with the roots whose key is accepted.
  GetCheminCours(-1);

  m_nNbModules = 0;
  m_nTSCount = GetInt("ASR", "TSCount", 0);
  for (int j = 0; j < kNbModules; ++j) m_navigations.push_back(NavigationProfil(j));
  m_nNbModules = kNbModules;
  // 13 modules by 11 targets make 143 cells in rows of 11; the cell of module j and target k is j
  // * 11 + k.
  m_matrice.assign(size_t(m_nNbModules) * kNbCibles, 1);
  m_nNbQFusionne = 0;

  m_nNiveauSuivi = Borner(GetInt("PRO", "TrackingMode", 0), 0, 2);
  m_bSuiviNonDemande = true;
  FusionnerConfigurations();
}

// ---- Course roots ----

void CPreferences::DecouperCheminsCours(const std::string& texte) {
  m_racines.clear();
  std::string morceau;
  auto finir = [&] {
    // The piece is cleared before the folder test, so a rejected folder does not run into the next
    // one. The closing separator is added because ChercherDossier appends relative paths directly.
    std::string r = base::Trim(morceau, " ");
    morceau.clear();
    if (r.empty() || !base::FolderExists(r)) return;
    m_racines.push_back(base::WithTrailingSeparator(r));
  };
  for (char c : texte) {
    if (c == ',' || c == ';') finir();
    else morceau += c;
  }
  finir();
}

// With the key "AB;CD" a root may give "ab", "CD" or the whole "AB;CD"; the tokens ignore case,
// the whole string does not. Without tokens no root is accepted, and an empty root key matches
// nothing, as empty tokens are not stored.
bool CPreferences::IsConfigKeyAcceptee(const std::string& cle) const {
  if (m_configKeyTokens.empty()) return false;
  for (const std::string& t : m_configKeyTokens)
    if (base::IEqualsAscii(t, cle)) return true;
  return cle == m_strConfigKey;
}

// Rebuilds m_racines from the CoursePath setting at each call and leaves the configuration holding
// the last root that loaded, so a caller that needs a certain file must load it again. An index
// outside the list, such as -1, gives the setting's raw text.
std::string CPreferences::GetCheminCours(int index) {
  CConfiguration& config = Config();
  std::string cheminsCours = GetString("MAIN", "CoursePath", "");
  DecouperCheminsCours(cheminsCours);
  for (auto it = m_racines.begin(); it != m_racines.end();) {
    std::string cle = config.Charger(*it) ? config.GetConfigKey() : std::string();
    if (IsConfigKeyAcceptee(cle)) ++it;
    else it = m_racines.erase(it);
  }
  bool copieLocale = IsCopieLocaleActive();
  std::string local = GetLocalPath();
  if (!m_racines.empty()) {
    m_bCoursDisponibles = true;
    if (index < 0 || size_t(index) >= m_racines.size()) return cheminsCours;
    if (copieLocale && !local.empty() && base::FolderExists(local)) return local;
    return m_racines[size_t(index)];
  }
  if (copieLocale) {
    // The local path is returned even when its folder is missing; m_bCoursDisponibles tells the
    // two cases apart.
    m_bCoursDisponibles = !local.empty() && base::FolderExists(local);
    return local;
  }
  m_bCoursDisponibles = false;
  return cheminsCours;
}

void CPreferences::FusionnerConfigurations() {
  CConfiguration& config = Config();
  // While the flag is down, the configuration's getters answer from the file just loaded; left up,
  // they would return merged values and a root would be compared with the merge itself.
  m_bFusionnee = false;
  std::fill(m_matrice.begin(), m_matrice.end(), uint8_t(1));
  const std::string baseFormatName = m_strFormatName, baseId = m_strId, basePostVersion = m_strPostVersion,
                    baseFormatTitle = m_strFormatTitle, baseIntroPicture = m_strIntroPicture,
                    baseIntroText = m_strIntroText;

  std::string programme = base::WithTrailingSeparator(config.GetDossierProgramme());
  bool copieLocale = IsCopieLocaleActive();
  std::string local = GetLocalPath();
  if (copieLocale && !local.empty()) m_racines.push_back(base::WithTrailingSeparator(local));
  // The program folder goes last, so a different folder at the front after the loop shows that a
  // course root or the local copy was accepted.
  m_racines.push_back(programme);

  auto fusionnerTexte = [](std::string& fusionne, const std::string& valeur, const std::string& reference) {
    // A value counts when it is not empty and differs from the reference, and the last such value
    // wins. With reference "A", roots giving "B", "A" and "C" lead to "C".
    if (!valeur.empty() && valeur != reference && valeur != fusionne) fusionne = valeur;
  };

  for (auto it = m_racines.begin(); it != m_racines.end();) {
    bool lu = config.Charger(*it);
    if (!IsConfigKeyAcceptee(lu ? config.GetConfigKey() : std::string())) {
      it = m_racines.erase(it);
      continue;
    }
    fusionnerTexte(m_strFormatName, config.GetNomApplication(), baseFormatName);
    fusionnerTexte(m_strFormatTitle, config.GetFormatTitle(), baseFormatTitle);
    fusionnerTexte(m_strId, config.GetId(), baseId);
    fusionnerTexte(m_strPostVersion, config.GetPostVersion(), basePostVersion);
    fusionnerTexte(m_strIntroPicture, config.GetIntroPicture(), baseIntroPicture);
    fusionnerTexte(m_strIntroText, config.GetString("IntroText", ""), baseIntroText);

    int nbq = config.GetInt("NbQ", 0);
    // The smallest count other than 0 wins: 0, 40 and 25 give 25.
    if (nbq != 0 && (m_nNbQFusionne == 0 || m_nNbQFusionne > nbq)) m_nNbQFusionne = nbq;
    // A single root that asks for tracking is enough; the others cannot withdraw it.
    if (config.GetInt("StudentTracking", -1) >= 1) m_bSuiviNonDemande = false;

    // A course configuration can lock a target ('2') but not switch it off.
    for (int j = 0; j < m_nNbModules && size_t(j) < m_navigations.size(); ++j) {
      std::string racine = config.GetString(ModuleNames[j], kNavigationParDefaut);
      std::string profil = NavigationProfil(j);
      std::string& fusionne = m_navigations[size_t(j)];
      // Brought to 21 characters first, because the write to fusionne[2 * k] below needs that
      // position to exist.
      fusionne = NormaliserNavigation(fusionne);
      for (int k = 0; k < kNbCibles; ++k) {
        uint8_t& octet = m_matrice[size_t(j) * kNbCibles + size_t(k)];
        // The lock is tested first, and a cell at 0 is not changed again in this loop, so one '2'
        // outlasts a '0': with '2' in the root and '0' in the profile the cell is 0.
        if (FlagNavigation(racine, k) == '2' || FlagNavigation(profil, k) == '2') {
          fusionne[size_t(2 * k)] = '2';
          octet = 0;
        } else if (octet != 0 && FlagNavigation(profil, k) == '0') {
          octet = 2;
        }
      }
    }
    ++it;
  }

  if (!m_racines.empty()) {
    if (!MemeDossier(m_racines.front(), programme)) {
      if (config.Charger(programme)) m_bFusionnee = true;
    } else if (copieLocale && !local.empty() && base::FolderExists(local) && config.Charger(local)) {
      m_bFusionnee = true;
    }
  } else {
    MatriceDepuisNavigations();
  }

  // The program folder took part in the merge but must not stay in the list that ChercherDossier
  // searches for courses. The break is needed because erase makes `it` invalid.
  for (auto it = m_racines.begin(); it != m_racines.end(); ++it) {
    if (MemeDossier(*it, programme)) {
      m_racines.erase(it);
      break;
    }
  }
  if (m_racines.empty()) m_nNbQFusionne = 0;
}

void CPreferences::MatriceDepuisNavigations() {
  for (int j = 0; j < m_nNbModules && size_t(j) < m_navigations.size(); ++j) {
    for (int k = 0; k < kNbCibles; ++k) {
      char f = FlagNavigation(m_navigations[size_t(j)], k);
      // Characters and states are numbered differently: '2' becomes 0 (locked), '0' becomes 2
      // (off), and other characters become 1 (on).
      m_matrice[size_t(j) * kNbCibles + size_t(k)] = f == '2' ? 0 : f == '0' ? 2 : 1;
    }
  }
}

// Turns a relative folder into a full one with a closing separator, and leaves `chemin` unchanged
// when it returns false. An active local copy has priority; among the roots the folder with the
// latest date wins.
bool CPreferences::ChercherDossier(std::string& chemin) {
  std::string relatif = chemin;
  if (!relatif.empty() && EstSeparateur(relatif.back())) relatif.pop_back();
  std::string local = GetLocalPath();
  if (IsCopieLocaleActive() && !local.empty()) {
    std::string essai = base::WithTrailingSeparator(local) + relatif;
    if (base::FolderExists(essai)) {
      chemin = base::WithTrailingSeparator(essai);
      return true;
    }
  }
  std::string meilleur;
  long long date = 0;
  for (const std::string& racine : m_racines) {
    std::string essai = racine + relatif;
    if (!base::FolderExists(essai)) continue;
    long long d = DateCreation(essai);
    // The first folder found is taken even with date 0; on equal dates the earlier root stays.
    if (meilleur.empty() || d > date) {
      meilleur = essai;
      date = d;
    }
  }
  if (meilleur.empty()) return false;
  chemin = base::WithTrailingSeparator(meilleur);
  return true;
}

// ---- Navigation ----

std::string CPreferences::NavigationProfil(int module) {
  return GetString("NAVIGATIONS", ModuleNames[module], kNavigationParDefaut);
}

std::string CPreferences::GetNavigation(const std::string& module) {
  if (m_bFusionnee) return GetNavigationFusionnee(module);
  return GetString("NAVIGATIONS", module, kNavigationParDefaut);
}

std::string CPreferences::GetNavigationFusionnee(const std::string& module) {
  // "Credi" has no row of its own in the table and shares that of AIDE.
  int j = IndexModule(base::IEqualsAscii(module, "Credi") ? std::string("AIDE") : module);
  if (j < 0 || size_t(j) >= m_navigations.size()) return GetString("NAVIGATIONS", module, kNavigationParDefaut);
  return m_navigations[size_t(j)];
}

void CPreferences::SetNavigation(const std::string& module, int cible, uint8_t etat) {
  int j = IndexModule(module);
  if (j < 0 || j >= m_nNbModules || cible < 0 || cible >= kNbCibles) return;
  size_t i = size_t(j) * kNbCibles + size_t(cible);
  // Changes the matrix alone; the strings and the profile follow when SauverNavigations runs.
  if (i < m_matrice.size()) m_matrice[i] = etat;
}

uint8_t CPreferences::GetEtatNavigation(const std::string& module, int cible) const {
  int j = IndexModule(module);
  if (j < 0 || cible < 0 || cible >= kNbCibles) return 1;
  size_t i = size_t(j) * kNbCibles + size_t(cible);
  return i < m_matrice.size() ? m_matrice[i] : 1;
}

void CPreferences::SauverNavigations() {
  if (!m_bSuiviNonDemande) SetInt("PRO", "TrackingMode", m_nNiveauSuivi);
  bool fusionnee = m_bFusionnee;
  m_bFusionnee = false;
  registry::Batch batch(Profil().Reg().HiveOf(registry::Root::currentUser));
  for (int j = 0; j < m_nNbModules && size_t(j) < m_navigations.size(); ++j) {
    // p goes to the profile, m stays in memory as the merged string. They part at a lock: state 0
    // puts '2' in m and leaves p as it was, so a lock set by a course is not written into the
    // profile.
    std::string p = NormaliserNavigation(NavigationProfil(j));
    std::string m = NormaliserNavigation(m_navigations[size_t(j)]);
    for (int k = 0; k < kNbCibles; ++k) {
      size_t pos = size_t(2 * k);
      switch (m_matrice[size_t(j) * kNbCibles + size_t(k)]) {
        case 2: p[pos] = m[pos] = '0'; break;
        case 1: p[pos] = m[pos] = '1'; break;
        default: m[pos] = '2'; break;  // a lock stays a lock
      }
    }
    // When neither of the first two targets is on, the stored string still gets target 0 switched
    // on: states 2 and 0 give p[0] = '1', while m[0] stays '0'.
    if (m_matrice[size_t(j) * kNbCibles] != 1 && m_matrice[size_t(j) * kNbCibles + 1] != 1) p[0] = '1';
    SetString("NAVIGATIONS", ModuleNames[j], p);
    m_navigations[size_t(j)] = m;
  }
  // Saving does not by itself make a merged configuration.
  m_bFusionnee = fusionnee;
}

// ---- Factory settings ----

void CPreferences::RetablirReglagesPro() {
  {
    registry::Batch batch(Profil().Reg().HiveOf(registry::Root::currentUser));
    SetInt("PRO", "AcceptLevelMini", 1);
    SetInt("PRO", "TrackingTime", 5);
    SetInt("PRO", "LocutionEnable", 1);
    SetInt("PRO", "QuestionMOEnable", 1);
    SetInt("PRO", "TranslationEnable", 1);
    SetInt("PRO", "VideoTranslation", 0);
    SetInt("PRO", "GramTranslation", 1);
    SetInt("MAIN", "Bad", 1);
    SetInt("MAIN", "Good", 1);
    SetInt("MAIN", "Hangman", 1);
    SetInt("PRO", "LocalCopyEnable", 0);
    SetInt("MAIN", "Noise", 4000);
    if (!m_bSuiviNonDemande) SetInt("PRO", "TrackingMode", 2);
  }
  m_racines.clear();
  // Emptied because the loop below appends 13 strings; otherwise the old ones would keep the first
  // rows.
  m_navigations.clear();
  GetCheminCours(-1);
  {
    registry::Batch batch(Profil().Reg().HiveOf(registry::Root::currentUser));
    for (int j = 0; j < kNbModules; ++j) SetString("NAVIGATIONS", ModuleNames[j], NavigationsUsine[j]);
  }
  // Read back through GetString instead of copied from the table, so a value in the machine hive
  // still takes precedence.
  for (int j = 0; j < kNbModules; ++j) m_navigations.push_back(NavigationProfil(j));
  m_nNbModules = kNbModules;
  if (m_matrice.size() != size_t(kNbModules) * kNbCibles) m_matrice.assign(size_t(kNbModules) * kNbCibles, 1);
  // Reset before the merge, which clears it again if a root asks for tracking.
  m_bSuiviNonDemande = true;
  FusionnerConfigurations();
}

void CPreferences::RetablirReglages() {
  registry::Batch batch(Profil().Reg().HiveOf(registry::Root::currentUser));
  // Level 4, or the school's minimum when that is higher: a minimum of 6 gives 6, one of 0 gives
  // 4.
  SetInt("MAIN", "AcceptLevel", std::max(GetInt("PRO", "AcceptLevelMini", 0), 4));
  if (GetAdaptMixer()) SetInt("MAIN", "Volume", 8);
  SetInt("MAIN", "VoiceSpeed", 7);
  SetInt("MAIN", "VideoType", 0);
  SetString("PRO", "VideoDriver", "AVIVIDEO");
  SetInt("EXERCISES", "SubTitleEnable", 1);
  SetInt("EXERCISES", "ImageWordMode", 1);
  SetInt("EXERCISES", "ImageWordNbActif", 3);
  SetInt("EXERCISES", "DictationMode", 0);
  SetInt("EXERCISES", "CrossWordMode", 0);
  SetInt("EXERCISES", "CrossWordDim", 10);
  SetInt("EXERCISES", "DialogMode", 0);
  SetInt("EXERCISES", "DialogQCMEnable", 0);
  SetInt("EXERCISES", "DialogNbFalse", 1);
  SetInt("MAIN", "TimingEnable", 0);
  SetInt("MAIN", "IntroEnable", 1);
  SetInt("MAIN", "ToneEnable", 1);
  SetInt("MAIN", "RecoEnable", 1);
  SetInt("MAIN", "Timing", 20);
}

CPreferences& ThePreferences() {
  static CPreferences prefs;
  return prefs;
}
