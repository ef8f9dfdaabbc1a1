#pragma once
// The local copy of a course: when a class runs its courses from a network folder, the course
// being opened is copied with the shared material it needs (the medium's configuration, the main
// video folder, the grammar pages, the fonts) into one local folder, which holds one course at a
// time. Only what this station shows is taken: the pictures of its display set, the grammar pages
// of its resolution and the videos in its preferred format.
//
// Every step that writes a folder that is not there yet writes it under a temporary name beside
// it and gives it its real name only once the step is complete, so a failure (a full disk, a
// folder that vanished) never leaves a half-made folder under the name that the program opens. A
// step that completes a folder already present copies file by file; each file is written whole
// or not at all, and a failed step deletes that folder as a whole.
//
// The application object owns one and calls `CourseLocalCopy` while it opens a course.
#include <cstdint>
#include <functional>
#include <string>

class BaseConfig;
class CPreferences;

class CCopieLocale {
 public:
  static constexpr uint32_t kEspaceMinimumKo = 100000;
  static constexpr unsigned kTexteFichierIntrouvable = 4718;
  static constexpr unsigned kTexteEspaceInsuffisant = 11198;
  static constexpr int kAideFichierIntrouvable = 269;
  static constexpr int kAideEspaceInsuffisant = 1;
  // Prefix of the temporary folders of unfinished steps, inside the local folder.
  static constexpr const char* kPrefixeEtape = ".vlscopie-";

  // What the copy needs of the program around it; tests replace them.
  struct Hooks {
    // Free space in KB on the drive of a folder; GetEspaceLibre when empty.
    std::function<uint32_t(const std::string& dossier)> espaceLibre;
    // The fonts were copied into this folder: the font installer is pointed at it and the
    // interface fonts are set again. When empty, the process-wide installer and font table.
    std::function<void(const std::string& dossierPolices)> policesCopiees;
    // Shows a message of the copy (the call given); when empty it is called at once. A copy on a
    // worker thread hands it to the interface thread.
    std::function<void(const std::function<void()>& montrer)> message;
  };

  CCopieLocale(CPreferences& preferences, BaseConfig& config, Hooks hooks = {});

  // Copies course `nom` of the network root `racine` into the local folder and answers that
  // folder (with a trailing separator) in every case; the caller opens `nom` there.
  std::string CourseLocalCopy(const std::string& racine, const std::string& nom);

  // The steps, each true on success and false at the first failure. Folders may be given with
  // or without a trailing separator.
  bool CopierDossierCours(const std::string& source, const std::string& cible);
  bool CopierExercices(const std::string& source, const std::string& cible);
  bool CopierVideos(const std::string& source, const std::string& cible);
  bool IsVideoACopier(const std::string& chemin);
  bool CopierImagesCours(const std::string& source, const std::string& cible);
  bool CopierImagesEcran(const std::string& source, const std::string& cible, const std::string& motif);
  bool CopierGrammaire(const std::string& source, const std::string& cible, const std::string& motif);

  // The local folder: PRO/LocalPath when set, else "Course" in the user's data folder; with a
  // trailing separator.
  std::string GetDossierLocal();
  // "10" when the screen is wider than 640 pixels, else "06"; 'E' above 8 bits per pixel, else 'L';
  // the display set is the letter followed by the code.
  std::string GetResolution();
  char GetCouleur();
  std::string GetJeuEcran();

 private:
  uint32_t EspaceLibre(const std::string& dossier);
  void Montrer(const std::function<void()>& montrer);
  bool PlaceSuffisante(const std::string& local);
  // Runs `copier` on `cible` itself when `enPlace`, else on a fresh temporary folder beside it
  // that replaces `cible` once `copier` succeeded.
  bool CopierParEtape(const std::string& cible, bool enPlace, const std::function<bool(const std::string&)>& copier);

  CPreferences& m_prefs;
  BaseConfig& m_config;
  Hooks m_hooks;
};
