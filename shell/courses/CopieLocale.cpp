/*
 * Brings a course from a network or other medium into a local folder that holds one recorded
 * course at a time. CourseLocalCopy takes the medium's configuration, makes room, then fills the
 * main video, the grammar, the fonts and last the course folder, stopping at the first failure.
 * New folders pass through CopierParEtape, which builds them beside their final place and renames
 * them; folders already there are completed directly, so the copy routines must cope with both
 * cases. Pictures and grammar are filtered by the width and colour depth of the screen, and the
 * preferences remember which course and medium the local folder came from.
 */
#include "shell/courses/CopieLocale.h"

#include <stdio.h>

#include <cctype>
#include <map>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/files/Listing.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "screens/fonts/InstallFont.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"

namespace {

constexpr int kLangueSecondePolices = 17;
constexpr size_t kLongueurNomVideo = 260;

std::string Dossier(const std::string& p) { return base::WithTrailingSeparator(p); }
std::string Sous(const std::string& dossier, const std::string& nom) { return Dossier(dossier) + nom; }

// The entries of a folder matching the pattern, without following links; empty when it cannot
// be listed.
std::vector<files::Entry> Entrees(const std::string& dossier, const std::string& motif) {
  std::vector<files::Entry> entrees;
  std::string reel = files::Real(dossier);
  if (!reel.empty()) files::List(reel, motif.empty() ? "*.*" : motif, entrees);
  return entrees;
}

// Compares the last three characters without regard to case and without asking for a dot, so `fin`
// must be exactly three letters long.
bool FinitPar(const std::string& nom, const char* fin) {
  return nom.size() >= 3 && base::IEqualsAscii(nom.substr(nom.size() - 3), fin);
}

// The main video of a course: key Video of section Main in its Video.ini. Only a plain folder
// name is taken, so a damaged file can never send the copy outside the roots.
std::string VideoPrincipale(const std::string& dossierCours, size_t longueurMax = std::string::npos) {
  std::string video = base::IniFile::Load(Sous(dossierCours, "Video.ini")).GetString("Main", "Video", "");
  // The default limit, npos, never shortens the name. The plain-name test comes after the cut, so
  // it judges the name that is really used.
  if (video.size() > longueurMax) video.resize(longueurMax);
  return base::IsPlainFileName(video) ? video : std::string();
}

// The folder holding `chemin` and the last name of `chemin`.
void Decouper(const std::string& chemin, std::string& parent, std::string& nom) {
  // Trailing separators go first, otherwise the last name would be empty: "/data/FRA45/" gives
  // parent "/data/" and name "FRA45". A name without separator gets "." as its parent.
  std::string p = chemin;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  size_t pos = p.find_last_of("/\\");
  parent = pos == std::string::npos ? std::string(".") : p.substr(0, pos + 1);
  nom = pos == std::string::npos ? p : p.substr(pos + 1);
}

// Takes the place of the policesCopiees hook when none is set. The font folder is set first; if
// that throws, the interface fonts are not initialised again.
void PolicesParDefaut(const std::string& dossier) {
  try {
    TheInstallFont().SetDossier(dossier);
  } catch (const InstallFont::Exception&) {
    return;  // the folder went away again: the fonts stay as they were
  }
  TheTablePolices().InitialiserInterface(TheResourceStrings().GetLangue(), kLangueSecondePolices);
}

}  // namespace

CCopieLocale::CCopieLocale(CPreferences& preferences, BaseConfig& config, Hooks hooks)
    : m_prefs(preferences), m_config(config), m_hooks(std::move(hooks)) {}

std::string CCopieLocale::GetResolution() { return m_config.GetLargeurEcran() > 640 ? "10" : "06"; }
char CCopieLocale::GetCouleur() { return m_config.GetProfondeurCouleur() > 8 ? 'E' : 'L'; }
// A screen 1024 wide with 16 bits per pixel gives "E10"; one 640 wide with 8 bits gives "L06".
// Picture file names start with this tag.
std::string CCopieLocale::GetJeuEcran() { return GetCouleur() + GetResolution(); }

// The result ends with a separator on both paths, and callers rely on it when they append names
// directly.
std::string CCopieLocale::GetDossierLocal() {
  std::string local = m_prefs.GetLocalPath();
  if (local.empty()) local = base::DataDir() + "Course";
  return Dossier(local);
}

uint32_t CCopieLocale::EspaceLibre(const std::string& dossier) {
  return m_hooks.espaceLibre ? m_hooks.espaceLibre(dossier) : GetEspaceLibre(dossier);
}

// The callables passed here capture locals of their caller by reference, so a message hook must
// have run them before it returns.
void CCopieLocale::Montrer(const std::function<void()>& montrer) {
  if (m_hooks.message) m_hooks.message(montrer);
  else montrer();
}

bool CCopieLocale::PlaceSuffisante(const std::string& local) {
  if (EspaceLibre(local) > kEspaceMinimumKo) return true;
  // The message names the drive of the folder, or the folder itself where paths have no drive.
  std::string lecteur;
  // "C:\Course\" gives "C:\", while "/opt/vls/" is named whole. A path of three characters or
  // fewer leaves the name empty.
  if (local.size() > 3)
    lecteur = std::isalpha(static_cast<unsigned char>(local[0])) && local[1] == ':' ? local.substr(0, 3) : local;
  Montrer([&] { MessageInfoTexte(FormaterTexte(kTexteEspaceInsuffisant, lecteur), msgbox::MB_OK, 0, kAideEspaceInsuffisant); });
  return false;
}

// With `enPlace` the copy goes straight into the existing folder, and a failure leaves what was
// written for the caller to deal with. Otherwise a half-made copy never bears the final name:
// `copier` fills a staging folder, which is renamed once complete.
bool CCopieLocale::CopierParEtape(const std::string& cible, bool enPlace,
                                  const std::function<bool(const std::string&)>& copier) {
  if (enPlace) return copier(Dossier(cible));
  std::string parent, nom;
  Decouper(cible, parent, nom);
  if (!CreerDossiers(parent)) return false;
  std::string etape = Sous(parent, kPrefixeEtape + nom);
  // Leftovers must go first: the copy routines do less work when their target exists, and would
  // take an old staging folder for a finished one.
  SupprimerDossier(etape, "*.*");
  bool ok = copier(Dossier(etape));
  if (ok) {
    // The former folder stays until the new copy is complete. It has to be emptied before the
    // rename, which cannot replace a directory that still has content.
    if (base::PathExists(cible)) SupprimerDossier(cible, "*.*");
    std::string reelParent = files::Real(parent);
    // Staging folder and target share one parent, so this is a rename within a folder and moves no
    // file contents.
    ok = !reelParent.empty() && ::rename(files::Real(etape).c_str(), files::Join(reelParent, nom).c_str()) == 0;
  }
  if (!ok) SupprimerDossier(etape, "*.*");
  return ok;
}

// Returns the local folder on every path, also after a failure, so the result does not tell
// whether the course was copied.
std::string CCopieLocale::CourseLocalCopy(const std::string& racineReseau, const std::string& nom) {
  // 1. Folders.
  const std::string R = Dossier(racineReseau);
  const std::string L = GetDossierLocal();
  const std::string source = Dossier(R + nom);
  // The course recorded by the last complete copy. When it equals `nom`, step 3 neither deletes
  // anything nor checks the room, and the later steps just complete what is there.
  const std::string K = m_prefs.GetString("PRO", "LocalLesson", "");
  // A course is a course folder's name; anything else could reach outside the local folder or,
  // as a pattern, delete more than the course.
  if (!IsNomCours(nom) || !CreerDossiers(L)) return L;
  SupprimerDossier(L, std::string(kPrefixeEtape) + "*");  // left by a copy that was cut off

  // 2. Configuration of the medium.
  const std::string configuration = R + "Configur.cfg";
  if (!FichierExiste(configuration)) {
    Montrer([&] { MessageInfoComplement(kTexteFichierIntrouvable, configuration, msgbox::MB_OK, kAideFichierIntrouvable); });
    return L;
  }
  if (!CopierFichier(configuration, L + "Configur.cfg", true)) return L;

  // 3. Room, and the course held before.
  if (K.empty()) {
    if (!PlaceSuffisante(L)) return L;
  } else if (K != nom) {
    // Grammar and fonts are shared by the courses of one medium. When the medium changes they are
    // removed, so that steps 5 and 6 make new copies instead of completing the old ones.
    if (!base::IEqualsAscii(m_prefs.GetString("PRO", "LastNetWorkDir", ""), R)) {
      SupprimerDossier(L + "grammar", "*.*");
      SupprimerDossier(L + "Fonts", "*.*");
    }
    // Only a name the program wrote is a folder of L; a damaged value deletes nothing.
    bool ancienValide = IsNomCours(K);
    // Read before the old course folder is deleted below, since its Video.ini goes with it.
    std::string ancienneVideo = ancienValide ? VideoPrincipale(L + K) : std::string();
    std::string nouvelleVideo = VideoPrincipale(source, kLongueurNomVideo);
    // The main video lies beside the courses, not inside them, so two courses naming the same one
    // keep it. Another name clears the entries matching the pattern.
    if (!nouvelleVideo.empty() && !base::IEqualsAscii(nouvelleVideo, ancienneVideo)) SupprimerDossier(L, "*_V*.*");
    if (ancienValide) SupprimerDossier(L + K, "*.*");
    // Checked after the deletions so that the space they freed counts.
    if (!PlaceSuffisante(L)) return L;
  }

  // 4. Main video.
  const std::string video = VideoPrincipale(source);
  if (!video.empty()) {
    const std::string cible = L + video;
    bool ok = CopierParEtape(cible, DossierExiste(cible), [&](const std::string& t) { return CopierVideos(R + video, t); });
    if (!ok) {
      // Removes the folder even if it existed before this call, so the next attempt starts from a
      // full copy.
      SupprimerDossier(cible, "*.*");
      return L;
    }
  }

  // 5. Grammar.
  if (DossierExiste(R + "grammar")) {
    const std::string cible = L + "grammar";
    bool ok = CopierParEtape(cible, DossierExiste(cible),
                             [&](const std::string& t) { return CopierGrammaire(R + "grammar", t, "*.*"); });
    if (!ok) {
      SupprimerDossier(cible, "*.*");
      return L;
    }
    // Recorded as soon as the grammar is in place; step 3 of a later call compares its medium with
    // this value.
    m_prefs.SetString("PRO", "LastNetWorkDir", R);
  }

  // 6. Fonts.
  if (DossierExiste(R + "Fonts")) {
    const std::string cible = L + "Fonts";
    bool ok = CopierParEtape(cible, DossierExiste(cible), [&](const std::string& t) { return CopierDossier(R + "Fonts", t); });
    if (!ok) {
      SupprimerDossier(cible, "*.*");
      return L;
    }
    // Called after the rename, with the final path: the staging folder no longer exists by then.
    if (m_hooks.policesCopiees) m_hooks.policesCopiees(Dossier(cible));
    else PolicesParDefaut(Dossier(cible));
  }

  // 7. The course.
  const std::string cible = L + nom;
  // A folder without cours.zq does not count as present and is rebuilt through staging.
  bool present = DossierExiste(cible) && FichierExiste(Sous(cible, "cours.zq"));
  if (CopierParEtape(cible, present, [&](const std::string& t) { return CopierDossierCours(source, t); })) {
    // Written last, so a new name is recorded only once its folder is complete.
    m_prefs.SetString("PRO", "LocalLesson", nom);
    m_prefs.SetString("PRO", "LocalPath", L);
  } else {
    // `nom` serves as a deletion pattern here, which is why it had to pass IsNomCours at the
    // start.
    SupprimerDossier(L, nom);
  }
  return L;
}

bool CCopieLocale::CopierDossierCours(const std::string& source, const std::string& cible) {
  const std::string S = Dossier(source), T = Dossier(cible);
  const bool present = DossierExiste(T) && FichierExiste(T + "cours.zq");
  // The plain files come before the subfolders because CopierImagesCours reads cours.zq from the
  // target. A course already present keeps its files, and only the three folders named below are
  // completed.
  if (!present && !CopierFichiersDossier(S, T, "*.*")) return false;
  for (const files::Entry& e : Entrees(S, "*.*")) {
    if (e.kind != files::Kind::folder) continue;
    const std::string s = S + e.name, t = T + e.name;
    bool ok = true;
    if (base::IEqualsAscii(e.name, "EXERCICE")) ok = CopierExercices(s, t);
    else if (base::IEqualsAscii(e.name, "VIDEO")) ok = CopierVideos(s, t);
    else if (base::IEqualsAscii(e.name, "IMAGE")) ok = CopierImagesCours(s, t);
    else if (!present) ok = CopierDossier(s, t);
    if (!ok) return false;
  }
  return true;
}

bool CCopieLocale::CopierExercices(const std::string& source, const std::string& cible) {
  const std::string S = Dossier(source), T = Dossier(cible);
  // An exercise folder already there gets just the pictures for the current screen, which may
  // differ from the screen of the first copy. A source without IMAGE folder is no failure.
  if (DossierExiste(T)) {
    for (const files::Entry& e : Entrees(S, "*.*"))
      if (e.kind == files::Kind::folder && base::IEqualsAscii(e.name, "IMAGE"))
        return CopierImagesEcran(S + e.name, T + e.name, "*.pcx");
    return true;
  }
  if (!CreerDossiers(T)) return false;
  for (const files::Entry& e : Entrees(S, "*.*")) {
    bool ok = true;
    if (e.kind == files::Kind::file) ok = CopierFichier(S + e.name, T + e.name, true);
    else if (e.kind == files::Kind::folder && base::IEqualsAscii(e.name, "IMAGE"))
      ok = CopierImagesEcran(S + e.name, T + e.name, "*.*");
    else if (e.kind == files::Kind::folder) ok = CopierDossier(S + e.name, T + e.name);
    if (!ok) return false;
  }
  return true;
}

// Copies, for each picture name, the version of the current display set or else the nearest
// substitute, under the file's own name. Having no version at all is not an error.
bool CCopieLocale::CopierImagesEcran(const std::string& source, const std::string& cible, const std::string& motif) {
  const std::string S = Dossier(source), T = Dossier(cible);
  if (!DossierExiste(S) || !CreerDossiers(T)) return false;
  // Every file of the folder by its name without case, to find the other display sets' files.
  std::map<std::string, std::string> fichiers;
  for (const files::Entry& e : Entrees(S, "*.*"))
    if (e.kind == files::Kind::file) fichiers.emplace(base::UpperAscii(e.name), e.name);
  auto trouver = [&](const std::string& nom) -> const std::string* {
    auto it = fichiers.find(base::UpperAscii(nom));
    return it == fichiers.end() ? nullptr : &it->second;
  };

  const std::string jeu = GetJeuEcran(), resolution = GetResolution();
  const char couleur = GetCouleur();
  for (const files::Entry& e : Entrees(S, motif)) {
    if (e.kind != files::Kind::file) continue;
    if (e.name.size() >= 3 && base::IEqualsAscii(e.name.substr(0, 3), jeu)) {
      if (!CopierFichier(S + e.name, T + e.name, false)) return false;
      continue;
    }
    // What follows the three-character tag identifies the picture across the sets: "E06Home.bmp"
    // and "L10Home.bmp" both leave "Home.bmp".
    const std::string reste = e.name.size() > 3 ? e.name.substr(3) : std::string();
    if (trouver(jeu + reste)) continue;  // copied at its own entry
    // Substitutes in order of preference. E10 tries L10, E06, then L06; E06 and L10 try L06; L06
    // has none. With only E06Home.bmp and L06Home.bmp present, an E10 screen gets E06Home.bmp.
    std::vector<std::string> repli;
    if (couleur == 'E') repli.push_back(std::string("L") + resolution + reste);
    if (resolution == "10" && couleur == 'E') repli.push_back("E06" + reste);
    if (resolution == "10") repli.push_back("L06" + reste);
    for (const std::string& r : repli) {
      if (const std::string* reel = trouver(r)) {
        if (!CopierFichier(S + *reel, T + *reel, false)) return false;
        break;
      }
    }
  }
  return true;
}

// Copies the question pictures named by the course index, then the display-set bitmaps. The index
// is read from the target's parent folder, so cours.zq must already have been copied there.
bool CCopieLocale::CopierImagesCours(const std::string& source, const std::string& cible) {
  const std::string S = Dossier(source), T = Dossier(cible);
  if (!CreerDossiers(T)) return false;
  std::string dossierCours, nomImage;
  Decouper(T, dossierCours, nomImage);
  CourseIndex cours;
  cours.SetChemin(Dossier(dossierCours) + "cours.zq");
  if (cours.Charger() == 0 || cours.GetNbQuestionsEntete() == 0) return false;
  // Falls back to the count in the header when the index gives no other; a header count of zero
  // was refused above.
  const int nbQuestions = cours.GetNbQuestions() != 0 ? cours.GetNbQuestions() : cours.GetNbQuestionsEntete();
  const int classe = m_config.GetLargeurEcran() <= 640 ? 1 : 3;
  for (int q = 1; q <= nbQuestions; ++q) {
    std::string image = cours.GetFichierImage(q, classe);
    if (image.empty()) continue;
    std::string src = S + base::FileNameOf(image);
    // A picture the course names but the network folder lacks is not there to copy.
    if (!FichierExiste(src)) continue;
    // The copy takes its name from the resolved path rather than from the spelling in the index.
    std::string nom = base::FileNameOf(base::ResolvePath(src));
    if (!CopierFichier(src, T + nom, false)) return false;
  }
  return CopierImagesEcran(S, T, "*.bmp");
}

// A missing target receives everything, both video formats included. An existing one receives only
// the MPG and AVI files it lacks, and of these the ones IsVideoACopier accepts.
bool CCopieLocale::CopierVideos(const std::string& source, const std::string& cible) {
  const std::string S = Dossier(source), T = Dossier(cible);
  if (!DossierExiste(S)) return false;
  if (!DossierExiste(T)) {
    if (!CreerDossiers(T)) return false;
    for (const files::Entry& e : Entrees(S, "*.*")) {
      bool ok = true;
      if (e.kind == files::Kind::folder) ok = CopierDossier(S + e.name, T + e.name);
      else if (e.kind == files::Kind::file) ok = CopierFichier(S + e.name, T + e.name, false);
      if (!ok) return false;
    }
    return true;
  }
  for (const files::Entry& e : Entrees(S, "*.*")) {
    if (e.kind != files::Kind::file || !(FinitPar(e.name, "MPG") || FinitPar(e.name, "AVI"))) continue;
    if (FichierExiste(T + e.name) || !IsVideoACopier(S + e.name)) continue;
    if (!CopierFichier(S + e.name, T + e.name, false)) return false;
  }
  return true;
}

// Chooses between two formats of one video lying side by side in the source. With VideoType false,
// 01.AVI is taken and 01.MPG skipped; with true it is the reverse. A video present in one format
// is taken whatever the preference.
bool CCopieLocale::IsVideoACopier(const std::string& chemin) {
  const bool mpeg = m_prefs.GetBool("MAIN", "VideoType", false);
  if (FinitPar(chemin, "MPG")) return mpeg || !FichierExiste(chemin.substr(0, chemin.size() - 3) + "AVI");
  if (FinitPar(chemin, "AVI")) return !mpeg || !FichierExiste(chemin.substr(0, chemin.size() - 3) + "MPG");
  return true;
}

// Goes down into subfolders with the same pattern, which therefore has to match their names too.
bool CCopieLocale::CopierGrammaire(const std::string& source, const std::string& cible, const std::string& motif) {
  const std::string S = Dossier(source), T = Dossier(cible);
  if (!DossierExiste(S) || !CreerDossiers(T)) return false;
  const std::string resolution = GetResolution();
  for (const files::Entry& e : Entrees(S, motif)) {
    bool ok = true;
    if (e.kind == files::Kind::folder) {
      ok = CopierGrammaire(S + e.name, T + e.name, motif);
    } else if (e.kind == files::Kind::file) {
      // Sounds and INI files suit any screen; other files must start with the resolution, so a
      // width of 1024 keeps names beginning with "10" and passes over those with "06" without
      // failing.
      bool garder = FinitPar(e.name, "WAV") || FinitPar(e.name, "INI") ||
                    (e.name.size() >= 2 && base::IEqualsAscii(e.name.substr(0, 2), resolution));
      if (garder) ok = CopierFichier(S + e.name, T + e.name, false);
    }
    if (!ok) return false;
  }
  return true;
}
