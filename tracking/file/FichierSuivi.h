#pragma once
// The learner's tracking file "course.fup": one compound file per learner, opened for writing,
// exclusive and transacted, for the program's whole run. Its tree:
//   Version                       file version (int32; 1 here, a file without it counts as 0)
//   <course>/                     one storage per course ever tracked (course folder name)
//     Exercices Dialogue Prononciation Titre    course totals, rewritten at each end of course
//     Suivi/                      follow-up: item and exercise record streams, appended only
//       Locutions Glossaire Questions Video Exercice01..Exercice11
//       <yyyymmdd>/               one storage per day: event log `Suivi`, day totals
//
// The learner's data must survive anything: nothing reaches the disk before a commit, and a
// commit writes a whole new file beside the old one and renames it over (the storage layer), so a
// crash or a full disk leaves the last committed file. A file that exists is only ever opened:
// when it cannot be read (damaged, in use) the opening fails with the file exception naming it,
// and the file is left alone. A new file is committed at once with its `Version`, so that it
// never exists on disk without one.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/archive/DateTime.h"

namespace Suivi {

inline constexpr const char* kFichier = "course.fup";
inline constexpr const char* kVersion = "Version";
inline constexpr const char* kTitre = "Titre";
inline constexpr const char* kExercices = "Exercices";
inline constexpr const char* kDialogue = "Dialogue";
inline constexpr const char* kPrononciation = "Prononciation";
inline constexpr const char* kSuivi = "Suivi";  // the follow-up storage and the day's log stream
inline constexpr const char* kLocutions = "Locutions";
inline constexpr const char* kGlossaire = "Glossaire";
inline constexpr const char* kQuestions = "Questions";
inline constexpr const char* kVideo = "Video";
inline constexpr int kVersionCourante = 1;
inline constexpr int kNbTypesExercice = 11;
// Bounds of `TrackingTime`, the number of day storages kept.
inline constexpr int kJoursMin = 1;
inline constexpr int kJoursMax = 30;

// "Exercice%02d" of exercise type 1..11.
std::string NomFluxExercice(int type);
// The day storage's name: the local date as "%Y%m%d"; empty for a date that is not valid.
std::string NomJour(const COleDateTime& t);
// The fifteen stream names a follow-up storage may hold.
const std::set<std::string>& FluxDuSuivi();

// The tracking file of a folder (a trailing separator or not).
std::string CheminFichier(const std::string& dossier);

// Opens the tracking file at `chemin` for writing (exclusive, transacted) when a file of that name
// exists, and answers its version (`LireVersion`). Otherwise creates it, writes `Version` = 1,
// commits and answers 1. Raises base::FileException naming the file on any failure; an existing
// file is never replaced.
int OuvrirOuCreer(CStorage& racine, const std::string& chemin, bool* versionIllisible = nullptr);
// True when the folder of the tracking file `chemin` exists and refuses new files (read-only):
// the file there can be read but a commit could never replace it.
bool DossierRefuseEcriture(const std::string& chemin);
// The tracking file `chemin` as `OuvrirOuCreer` opens it, but held in memory only: it is read (an
// empty file with `Version` = 1 when there is none) and never written. Raises base::FileException.
int OuvrirCopie(CStorage& racine, const std::string& chemin, bool* versionIllisible = nullptr);
// The value of stream `Version`; 0 when the stream is missing. A `Version` that is there but cannot
// be read (too short, or negative) was written by a program of version 1 or later, whose records
// have form 1: the answer is 1 and `illisible`, when given, is set. The stream is left alone.
int LireVersion(const CStorage& racine, bool* illisible = nullptr);
// Replaces stream `Version` by `valeur`; raises base::FileException.
void EcrireVersion(const CStorage& racine, int32_t valeur);
// Commits the root; raises base::FileException naming the file when it cannot be written (the
// file on disk then stays as it was at the last commit).
void Valider(CStorage& racine);

// Destroys stream `nom` of `stockage`, creates it anew and hands it to `ecrire`; raises
// base::FileException (the storage layer's) when it cannot be made.
void RemplacerFlux(const CStorage& stockage, const std::string& nom, const std::function<void(CStream&)>& ecrire);
// `Titre`: one string. Reading answers empty when the stream is missing or unreadable.
void EcrireTitre(const CStorage& cours, const std::string& titre);
std::string LireTitre(const CStorage& cours);

// Tidies a follow-up storage at the start of a course: streams other than `FluxDuSuivi` are
// destroyed, and of the day storages up to `jour` only the newest `joursGardes` (held between 1
// and 30) remain. Days named after `jour` (a clock set back) are kept. Never reports a failure.
void Ranger(CStorage& suivi, const std::string& jour, int joursGardes);
// `TrackingTime` of section `PRO` (default 0), as the settings hold it.
int LireJoursGardes();

}  // namespace Suivi
