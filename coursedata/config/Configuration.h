#pragma once
// The course-medium configuration: one `CONFIGUR.CFG` at a time (of the program folder or of a
// course root) read into memory, answered through typed getters with their defaults.
//
// The file is a list of "key=value" entries read by its own old rules, kept because installed
// media rely on them: the key runs from the start of an entry to the first '=' (ASCII letters
// upper-cased, nothing trimmed, so a line without '=' becomes the front of the next key); the
// value runs to the end of the line and is not trimmed; the two characters "\n" become a blank and
// a line break; a later entry replaces an earlier one.
//
// While the settings have merged the configurations of a classroom's course roots (Preferences.h),
// the title, identifier, splash texts, question count, tracking and navigation come from the
// merged values instead of the file. The current course (for the %c and %l macros) is asked
// through `CoursCourant`, which the shell installs; without it those macros give nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"

class CPreferences;

// What the macros need of the open course.
class CoursCourant {
 public:
  virtual ~CoursCourant() = default;
  virtual bool IsOuvert() = 0;
  virtual std::string GetTitre() = 0;
  virtual std::string GetCodeLangue() = 0;  // three letters
};

// A product version as a version block holds it: the most and the least significant halves.
struct VersionProduit {
  uint32_t ms = 0;
  uint32_t ls = 0;
};
// The version this build was made with (the project's version).
VersionProduit VersionDuProgramme();
// "%ld.%02d.%02d " long, "%ld.%d" short.
std::string FormaterVersion(const VersionProduit& v, bool court);

struct RectConfig {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RectConfig&) const = default;
};

// The entries of a CONFIGUR.CFG text, by upper-cased key.
std::map<std::string, std::string> AnalyserConfigur(std::string_view texte);

class CConfiguration : public BaseConfig {
 public:
  CConfiguration();
  explicit CConfiguration(const DisplayMetrics& metrics);
  ~CConfiguration() override;

  // Reads `dossier`'s CONFIGUR.CFG, else the one at the root of its drive. False when the folder
  // is empty or no file exists (nothing changes), or when reading fails (the map is left empty).
  bool Charger(const std::string& dossier);
  // Replaces the entries by those of a text (what Charger does after reading).
  void ChargerTexte(std::string_view texte);
  const std::map<std::string, std::string>& GetEntrees() const { return m_mapCles; }

  std::string GetString(const std::string& cle, const std::string& defaut);
  int GetInt(const std::string& cle, int defaut);

  std::string GetId();
  std::string GetPrefixeId();  // Id + "_", or "" when there is no Id
  std::string GetLanFile();
  std::string GetIntroPicture();
  std::string GetPostVersion();
  std::string GetIntroText();
  std::string GetConfigKey();
  std::string GetNomApplication() override;
  std::string GetTexteVersion();
  std::string GetTexteVersionCourte();
  std::string GetFormatTitle();

  int GetNbQ();
  int GetStudentTracking();
  int GetScoringType();
  int GetSizeIntroText();
  int GetSizeVersionIntro();
  RectConfig GetRectVersionIntro();
  RectConfig GetRectIntroText();
  RectConfig GetRectIntroMsg();

  void GetAboutText(std::vector<std::string>& lignes);
  bool IsModeTest() override;

  // The program's version text; language text 4696 when none is known.
  std::string GetVersionProgramme(bool court);
  // Which version the version macros give (Setup gives its own file's); none: text 4696.
  void SetVersionProgramme(std::optional<VersionProduit> v) { m_version = v; }

  std::string RemplacerMacros(const std::string& texte);

  // The '@' convention of the interface texts (see ResourceStrings.h).
  static std::string FormaterArobase(std::string_view format, const ArgArobase& argument);
  static std::string FormaterMessage(unsigned idTexte, const ArgArobase& argument);

  // The module's navigation flags ("1,1,1,1,1,1,1,1,1,1,1" when absent).
  std::string GetNavigation(const std::string& module);

  // Wiring: the settings whose merged values answer, and the open course. Neither is owned.
  void SetPreferences(CPreferences* prefs) { m_pPreferences = prefs; }
  CPreferences* GetPreferences() const { return m_pPreferences; }
  void SetCoursCourant(CoursCourant* cours) { m_pCours = cours; }

 protected:
  // The root of the drive (or, on this system, of the mounted file system) that holds `dossier`,
  // ending in a separator; "" when there is none.
  virtual std::string GetRacineLecteur(const std::string& dossier);

 private:
  bool IsFusionnee() const;
  std::string Developper(const std::string& texte, bool dansNomApplication);
  std::string NomApplicationFichier();
  RectConfig LireRect(const char* x, const char* y, const char* h, const char* w, int dx, int dy, int dh, int dw);

  std::map<std::string, std::string> m_mapCles;
  CPreferences* m_pPreferences = nullptr;
  CoursCourant* m_pCours = nullptr;
  std::optional<VersionProduit> m_version;
};

// The process-wide configuration, wired to ThePreferences().
CConfiguration& TheConfiguration();
