/*
 * Finds the course video by a chain of lookups: the settings name the course folder, its
 * "video.ini" names the video's base path, and that path with a suffix gives the exercise folder
 * whose sections are counted. The folder resolver is passed in, and the two short forms at the end
 * plug in the one from the preferences. Looking for the video throws on failure, while counting
 * answers a number.
 */
#include "content/data/VideoCours.h"

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/enf/ENFReader.h"
#include "platform/base/FileException.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"

namespace {

ChercheurDossier Reglages() {
  return [](std::string& chemin) { return ThePreferences().ChercherDossier(chemin); };
}

// An unreadable file and an absent key both give an empty string, so callers have one case to
// test.
std::string ValeurVideo(const std::string& dossierCours) {
  bool ok = false;
  base::IniFile ini = base::IniFile::Load(base::ResolvePath(base::WithTrailingSeparator(dossierCours) + "video.ini"), &ok);
  if (!ok) return "";
  std::string v = ini.GetString("MAIN", "VIDEO", "");
  if (v.size() > 260) v.resize(260);
  return v;
}

}  // namespace

std::string DossierCoursVideo(const ChercheurDossier& chercher) {
  std::string cours = ThePreferences().GetMainString(TheConfiguration().GetPrefixeId() + "Course");
  if (cours.empty() || !chercher(cours)) base::FileException::Throw(base::FileException::badPath, cours);
  return cours;
}

std::string TrouverVideoCours(const std::string& dossierCours, const ChercheurDossier& chercher) {
  std::string ini = base::WithTrailingSeparator(dossierCours) + "video.ini";
  if (!base::FileExists(ini)) base::FileException::Throw(base::FileException::fileNotFound, ini);
  std::string video = ValeurVideo(dossierCours);
  if (video.empty() || !chercher(video)) base::FileException::Throw(base::FileException::badPath, video);
  return video;
}

int CompterQuestionsVideo(const std::string& dossierCours, std::string* dossierExercice, const ChercheurDossier& chercher) {
  std::string video = ValeurVideo(dossierCours);
  // Stored before the resolver runs, since the resolver may rewrite `video` or refuse it.
  if (dossierExercice) *dossierExercice = video;
  if (video.empty() || !chercher(video)) return 0;
  video += "Exercice";
  if (dossierExercice) *dossierExercice = video;
  try {
    CENFReader lecteur(base::ResolvePath(video + "\\type8.enf"));
    // Stops at the first number not found: with 1, 2 and 4 found but not 3, the answer is 2.
    int n = 0;
    while (lecteur.ChercherSectionNumero(n + 1, true)) ++n;
    return n;
  } catch (const std::exception&) {
    return 0;
  }
}

std::string TrouverVideoCours() { return TrouverVideoCours(DossierCoursVideo(Reglages()), Reglages()); }

int CountVideoQuestions(std::string* dossierExercice, bool* coursIntrouvable) {
  if (coursIntrouvable) *coursIntrouvable = false;
  std::string cours;
  try {
    cours = DossierCoursVideo(Reglages());
  } catch (const base::FileException&) {
    if (coursIntrouvable) *coursIntrouvable = true;
    return 1;
  }
  return CompterQuestionsVideo(cours, dossierExercice, Reglages());
}
