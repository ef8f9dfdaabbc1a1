#pragma once
// The settings of the program: one object over the registry profile
// HKEY_CURRENT_USER\Software\Dovrane\Velisandro\<profile>\<section> (sections MAIN, PRO,
// EXERCISES, NAVIGATIONS, ASR), with the defaults and limits of every key, the command-line flags,
// the course roots of the installation filtered by configuration key, the merge of a classroom's
// course configurations and the navigation permissions.
//
// The administrator's settings (section PRO and the navigation flags) can be fixed for every
// learner of the machine: when the machine hive (HKEY_LOCAL_MACHINE, same path) holds a value of
// those sections, it wins over the learner's own. Writes always go to the learner's hive.
//
// Booleans are stored as 0 and 1 and read as true only when exactly 1. A write the store refuses
// is ignored, as the profile functions do.
#include <cstdint>
#include <string>
#include <vector>

#include "coursedata/config/Navigation.h"
#include "platform/registry/Registry.h"

class CConfiguration;

class CPreferences {
 public:
  // `config` is the configuration the roots' files are loaded into; `profile` the registry
  // profile (maker and product). Null: the process-wide ones.
  explicit CPreferences(CConfiguration* config = nullptr, registry::Profile* profile = nullptr);
  CPreferences(const CPreferences&) = delete;
  CPreferences& operator=(const CPreferences&) = delete;

  // ---- Typed access by section and key ----
  bool GetBool(const std::string& section, const std::string& cle, bool defaut);
  int GetInt(const std::string& section, const std::string& cle, int defaut);
  std::string GetString(const std::string& section, const std::string& cle, const std::string& defaut);
  void SetBool(const std::string& section, const std::string& cle, bool valeur);
  void SetInt(const std::string& section, const std::string& cle, int valeur);
  void SetString(const std::string& section, const std::string& cle, const std::string& valeur);

  // ---- Getters and setters with their limits ----
  int GetVoiceSpeed();  // 0..7; any other value 7
  bool GetHangman();
  bool GetRecoEnable();
  bool GetTimingEnable();
  int GetTiming();  // 2..20
  int GetVolume();  // 0..10
  int GetSeuilAcceptation();  // max(PRO/AcceptLevelMini, MAIN/AcceptLevel held to 1..7)
  int GetNoise();
  void SetNoise(int niveau);
  bool GetAdaptMixer();
  std::string GetMainString(const std::string& cle);
  std::string GetDefault();
  std::string GetStudentLang();
  std::string GetLocalPath();
  // MAIN/Path with a trailing separator when that folder exists, else the program folder.
  std::string GetDossierDictionnaires();
  std::string GetVideoDriver();
  void SetVideoDriver(const std::string& pilote);
  void SetRecoEnable(bool v);
  void SetToneEnable(bool v);
  void SetTimingEnable(bool v);
  void SetIntroEnable(bool v);
  void SetTiming(int v);
  void SetCrossWordDim(int v);
  void SetDialogMode(bool v);
  void SetDialogQCMEnable(bool v);
  void SetDialogNbFalse(int v);  // 1..4

  // ---- Start-up ----
  void Initialiser(const std::string& profil, bool test, bool testReco, bool waitIn, bool waitOut);

  // ---- Course roots and the merge ----
  std::string GetCheminCours(int index);
  void DecouperCheminsCours(const std::string& texte);
  bool IsConfigKeyAcceptee(const std::string& cle) const;
  void FusionnerConfigurations();
  bool ChercherDossier(std::string& chemin);
  const std::vector<std::string>& GetRacinesCours() const { return m_racines; }
  bool IsCoursDisponibles() const { return m_bCoursDisponibles; }

  // Merged values, read by the configuration.
  const std::string& GetFormatName() const { return m_strFormatName; }
  const std::string& GetId() const { return m_strId; }
  const std::string& GetFormatTitle() const { return m_strFormatTitle; }
  const std::string& GetIntroPicture() const { return m_strIntroPicture; }
  const std::string& GetPostVersion() const { return m_strPostVersion; }
  const std::string& GetIntroText() const { return m_strIntroText; }
  int GetNbQFusionne() const { return m_nNbQFusionne; }
  int GetNiveauSuivi() const { return m_nNiveauSuivi; }
  bool IsSuiviNonDemande() const { return m_bSuiviNonDemande; }
  bool IsConfigurationFusionnee() const { return m_bFusionnee; }

  // Command line.
  bool IsModeTest() const { return m_bTest; }
  bool IsModeTestReco() const { return m_bTestReco; }
  bool IsWaitIn() const { return m_bWaitIn; }
  bool IsWaitOut() const { return m_bWaitOut; }
  const std::string& GetProfil() const { return m_strProfil; }
  int GetTSCount() const { return m_nTSCount; }
  int GetNbModules() const { return m_nNbModules; }

  // ---- Navigation ----
  std::string GetNavigation(const std::string& module);
  std::string GetNavigationFusionnee(const std::string& module);
  void SetNavigation(const std::string& module, int cible, uint8_t etat);
  // The matrix byte of (module, target); 1 when there is none.
  uint8_t GetEtatNavigation(const std::string& module, int cible) const;
  void SauverNavigations();

  // ---- Factory settings ----
  void RetablirReglagesPro();
  void RetablirReglages();

 private:
  std::string Section(const std::string& section) const { return m_strPrefixe + section + "\\"; }
  static bool IsSectionAdministrateur(const std::string& section);
  CConfiguration& Config();
  registry::Profile& Profil();
  std::string NavigationProfil(int module);
  void MatriceDepuisNavigations();
  bool IsCopieLocaleActive();

  CConfiguration* m_pConfig;
  registry::Profile* m_pProfil;

  bool m_bCoursDisponibles = false;
  int m_nNbQFusionne = 0;
  int m_nNbModules = 0;
  bool m_bFusionnee = false;
  int m_nNiveauSuivi = 0;
  std::string m_strProfil;
  std::string m_strFormatName, m_strId, m_strPostVersion, m_strFormatTitle, m_strIntroPicture, m_strIntroText;
  std::string m_strConfigKey;
  std::vector<std::string> m_configKeyTokens;
  std::string m_strPrefixe;
  bool m_bTest = false, m_bTestReco = false;
  std::vector<std::string> m_navigations;
  bool m_bWaitIn = false, m_bWaitOut = false;
  int m_nTSCount = 0;
  std::vector<std::string> m_racines;
  std::vector<uint8_t> m_matrice;  // m_nNbModules x kNbCibles
  bool m_bSuiviNonDemande = true;
};

// The process-wide settings, wired to TheConfiguration() and registry::AppProfile().
CPreferences& ThePreferences();
