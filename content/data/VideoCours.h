#pragma once
// The course video: found through the course's "video.ini" (section MAIN, key VIDEO: the video's
// base path, without "001" and extension), its exercise folder (the base followed by "Exercice")
// and the number of questions of the video exercise ("type8.enf" there, sections 1, 2, ...).
#include <functional>
#include <string>

// Turns a course-relative folder path into the folder to use (in and out); false when none exists.
using ChercheurDossier = std::function<bool(std::string&)>;

// The course folder of the current configuration, resolved; throws FileException (bad path).
std::string DossierCoursVideo(const ChercheurDossier& chercher);
// The video base path of a course folder, resolved; throws FileException (file not found when
// "video.ini" is missing, bad path when the base cannot be resolved).
std::string TrouverVideoCours(const std::string& dossierCours, const ChercheurDossier& chercher);
// The questions of the video exercise of a course folder; `dossierExercice` receives the exercise
// folder (or the raw value when it cannot be resolved). 0 without video, value or readable file.
int CompterQuestionsVideo(const std::string& dossierCours, std::string* dossierExercice, const ChercheurDossier& chercher);

// Both over the program's settings. When the course folder cannot be found, the count is 1 and
// `coursIntrouvable` is set (counting itself has no side effects: the caller decides what to show).
std::string TrouverVideoCours();
int CountVideoQuestions(std::string* dossierExercice, bool* coursIntrouvable = nullptr);
