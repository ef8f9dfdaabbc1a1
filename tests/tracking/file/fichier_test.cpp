// The tracking file: opening and creating, the version, commits that never leave the learner's
// file half written, a damaged or busy file, and the tidying of the follow-up storage.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <gtest/gtest.h>

#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/file/FichierSuivi.h"

namespace {

using suivitest::Dossier;
namespace fs = std::filesystem;

// Writes a course storage with a title and one locution record, as the recorder does.
void EcrireCours(CStorage& racine, const std::string& cours, const std::string& titre, uint16_t locution) {
  CStorage c, s;
  c.OuvrirOuCreerSousStockage(racine, cours, true, true);
  s.OuvrirOuCreerSousStockage(c, Suivi::kSuivi, true, true);
  CStream flux;
  flux.OuvrirOuCreer(s, Suivi::kLocutions, true);
  Suivi::LireTous<Suivi::Element>(flux);  // to the end
  Suivi::Ajouter(flux, Suivi::Element{locution, "Good morning"});
  flux.Close();
  Suivi::EcrireTitre(c, titre);
}

// A tracking file on disk with that course, committed and closed.
void Committer(const std::string& chemin, const std::string& titre, uint16_t locution) {
  CStorage r;
  Suivi::OuvrirOuCreer(r, chemin);
  EcrireCours(r, "ANG10001", titre, locution);
  Suivi::Valider(r);
}

// What a file on disk holds, read afresh: the title of a course and its locution numbers.
struct Relu {
  int version = -1;
  std::string titre;
  std::vector<uint16_t> locutions;
};

Relu Relire(const std::string& chemin, const std::string& cours) {
  Relu r;
  CStorage racine;
  if (!racine.OuvrirFichier(chemin, false)) return r;
  r.version = Suivi::LireVersion(racine);
  CStorage c, s;
  if (!c.OuvrirSousStockage(racine, cours)) return r;
  r.titre = Suivi::LireTitre(c);
  if (!s.OuvrirSousStockage(c, Suivi::kSuivi)) return r;
  CStream flux;
  flux.Ouvrir(s, Suivi::kLocutions);
  for (auto& e : Suivi::LireTous<Suivi::Element>(flux)) r.locutions.push_back(e.numero);
  return r;
}

TEST(FichierSuivi, NamesOfTheTree) {
  EXPECT_EQ(Suivi::NomFluxExercice(1), "Exercice01");
  EXPECT_EQ(Suivi::NomFluxExercice(11), "Exercice11");
  EXPECT_EQ(Suivi::NomJour(COleDateTime(2026, 3, 7, 23, 59, 59)), "20260307");
  EXPECT_EQ(Suivi::NomJour(COleDateTime(0.0, COleDateTime::invalid)), "");
  EXPECT_EQ(Suivi::FluxDuSuivi().size(), 15u);
  EXPECT_EQ(Suivi::CheminFichier("/a/b"), "/a/b\\course.fup");
  EXPECT_EQ(Suivi::CheminFichier("/a/b/"), "/a/b/course.fup");
}

TEST(FichierSuivi, NewFileHasVersionOneOnDiskAtOnce) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  {
    CStorage racine;
    EXPECT_EQ(Suivi::OuvrirOuCreer(racine, chemin), 1);
    // Read from disk while the writer still holds it: the version is there already.
    CStorage lecteur;
    ASSERT_TRUE(lecteur.OuvrirFichier(chemin, false));
    EXPECT_EQ(lecteur.GetStorage(), racine.GetStorage());  // one opening per file in the process
  }
  EXPECT_EQ(Relire(chemin, "ANG10001").version, 1);
  std::set<std::string> stockages, flux;
  CStorage racine;
  ASSERT_TRUE(racine.OuvrirFichier(chemin, false));
  ASSERT_TRUE(racine.ListerElements(stockages, flux));
  EXPECT_TRUE(stockages.empty());
  EXPECT_EQ(flux, std::set<std::string>{"Version"});
  EXPECT_EQ(suivitest::Contenu(d.racine), std::vector<std::string>{"course.fup"});
}

TEST(FichierSuivi, ExistingFileIsOpenedWithItsVersion) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  struct Cas {
    const char* quoi;
    std::optional<int32_t> version;
    int attendue;
  } cas[] = {{"version 1", 1, 1}, {"no Version stream", std::nullopt, 0}, {"version 7", 7, 7}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    {
      CStorage r;
      ASSERT_TRUE(r.CreerFichier(chemin, true, true));
      if (c.version) Suivi::EcrireVersion(r, *c.version);
      EcrireCours(r, "ANG10001", "Title", 3);
      Suivi::Valider(r);
    }
    CStorage racine;
    EXPECT_EQ(Suivi::OuvrirOuCreer(racine, chemin), c.attendue);
    // Opened, not replaced: the course is still there.
    CStorage cours;
    EXPECT_TRUE(cours.OuvrirSousStockage(racine, "ANG10001"));
  }
}

TEST(FichierSuivi, FileNamedInAnotherCaseOrWithBackslashesIsTheSameFile) {
  // A learner folder copied from Windows: the file's name in capitals, the path with '\\'.
  Dossier d;
  Committer(d / "COURSE.FUP", "Copied", 4);
  CStorage racine;
  EXPECT_EQ(Suivi::OuvrirOuCreer(racine, Suivi::CheminFichier(d.racine.string())), 1);
  CStorage cours;
  EXPECT_TRUE(cours.OuvrirSousStockage(racine, "ANG10001"));
  EXPECT_EQ(Suivi::LireTitre(cours), "Copied");
  EXPECT_EQ(suivitest::Contenu(d.racine), std::vector<std::string>{"COURSE.FUP"});
}

TEST(FichierSuivi, VersionThatIsThereButUnreadableIsTheCurrentFormAndSaidSo) {
  // Only a file of the first form has no `Version`; one that has it was written in form 1 or later.
  struct Cas {
    const char* quoi;
    std::optional<std::string> octets;
    int version;
    bool illisible;
  } cas[] = {
      {"missing", std::nullopt, 0, false},
      {"cut short", std::string("\x01\x00", 2), 1, true},
      {"empty", std::string(), 1, true},
      {"zeroed", std::string(4, '\0'), 1, true},
      {"one", std::string("\x01\0\0\0", 4), 1, false},
      {"negative", std::string("\xFF\xFF\xFF\xFF", 4), 1, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    Dossier d;
    CStorage r;
    ASSERT_TRUE(r.CreerFichier(d / "course.fup", true, true));
    if (c.octets) Suivi::RemplacerFlux(r, Suivi::kVersion, [&](CStream& f) { f.Write(c.octets->data(), c.octets->size()); });
    bool illisible = !c.illisible;
    EXPECT_EQ(Suivi::LireVersion(r, &illisible), c.version);
    EXPECT_EQ(illisible, c.illisible);
  }
}

TEST(FichierSuivi, DamagedFileFailsNamingItAndStaysUntouched) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  Committer(chemin, "Title", 3);
  const std::string bon = suivitest::Lire(chemin);
  ASSERT_GT(bon.size(), 1024u);
  struct Cas {
    const char* quoi;
    std::string octets;
  } cas[] = {
      {"cut after the header", bon.substr(0, 512)},
      {"header scrambled", std::string(8, 'x') + bon.substr(8)},
      {"empty file", ""},
      {"text file", "this is not a compound file\r\n"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    suivitest::Ecrire(chemin, c.octets);
    CStorage racine;
    try {
      Suivi::OuvrirOuCreer(racine, chemin);
      ADD_FAILURE() << "opened a damaged file";
    } catch (const base::FileException& e) {
      EXPECT_EQ(e.m_strFileName, chemin);
    }
    EXPECT_FALSE(racine.IsOpen());
    EXPECT_EQ(suivitest::Lire(chemin), c.octets);
    EXPECT_EQ(suivitest::Contenu(d.racine), std::vector<std::string>{"course.fup"});
  }
}

TEST(FichierSuivi, FolderOfTheFileNameIsNotReplaced) {
  Dossier d;
  fs::create_directories(d.racine / "course.fup" / "inside");
  CStorage racine;
  EXPECT_THROW(Suivi::OuvrirOuCreer(racine, d / "course.fup"), base::FileException);
  EXPECT_TRUE(fs::is_directory(d.racine / "course.fup" / "inside"));
}

TEST(FichierSuivi, FileInUseElsewhereIsASharingViolation) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  {
    CStorage r;
    Suivi::OuvrirOuCreer(r, chemin);
  }
  const std::string avant = suivitest::Lire(chemin);
  // Another program holds the file: its lock is on another open file description.
  const int fd = ::open(chemin.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  CStorage racine;
  try {
    Suivi::OuvrirOuCreer(racine, chemin);
    ADD_FAILURE() << "opened a file another holds";
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::sharingViolation);
    EXPECT_EQ(e.m_strFileName, chemin);
  }
  ::close(fd);
  EXPECT_EQ(suivitest::Lire(chemin), avant);
  EXPECT_EQ(Suivi::OuvrirOuCreer(racine, chemin), 1);
}

TEST(FichierSuivi, NothingReachesTheDiskBeforeTheCommit) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  CStorage racine;
  Suivi::OuvrirOuCreer(racine, chemin);
  EcrireCours(racine, "ANG10001", "First", 1);
  Suivi::Valider(racine);
  EcrireCours(racine, "ANG10001", "Second", 2);
  // A reader of the disk sees the committed state; the writer's changes wait for its commit.
  const std::string disque = suivitest::Lire(chemin);
  racine.Fermer();  // the program ends without committing
  EXPECT_EQ(suivitest::Lire(chemin), disque);
  Relu r = Relire(chemin, "ANG10001");
  EXPECT_EQ(r.titre, "First");
  EXPECT_EQ(r.locutions, std::vector<uint16_t>{1});
}

TEST(FichierSuivi, ProcessEndingBeforeTheCommitLeavesTheLastCommit) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  Committer(chemin, "First", 1);
  const std::string avant = suivitest::Lire(chemin);
  const int code = suivitest::DansUnEnfant(d.racine, [&] {
    CStorage r;
    Suivi::OuvrirOuCreer(r, chemin);
    EcrireCours(r, "ANG10001", "Second", 2);
    ::raise(SIGKILL);  // dies holding uncommitted changes
    return 0;
  });
  EXPECT_EQ(code, 100 + SIGKILL);
  EXPECT_EQ(suivitest::Lire(chemin), avant);
  EXPECT_EQ(Relire(chemin, "ANG10001").titre, "First");
  // The lock died with the process: the file opens for writing again.
  CStorage r;
  EXPECT_EQ(Suivi::OuvrirOuCreer(r, chemin), 1);
}

// A commit that cannot be written: the exception names the file, the file stays as it was at
// the last commit, no temporary file is left, and the changes are still there for a later commit.
enum class Panne { dossierLectureSeule, disquePlein };

int CommitEnPanne(const std::string& dossier, const std::string& chemin, Panne panne) {
  CStorage r;
  Suivi::OuvrirOuCreer(r, chemin);
  EcrireCours(r, "ANG10001", "Second", 2);
  // Large enough that the new file is well past the limit below.
  CStorage c;
  c.OuvrirSousStockage(r, "ANG10001", true, true);
  Suivi::RemplacerFlux(c, "Exercices", [](CStream& f) {
    const std::string bloc(200000, 'e');
    f.Write(bloc.data(), bloc.size());
  });
  if (panne == Panne::dossierLectureSeule) {
    if (::chmod(dossier.c_str(), 0555) != 0) return 10;
  } else {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{100000, 100000};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 11;
  }
  try {
    Suivi::Valider(r);
    return 12;
  } catch (const base::FileException& e) {
    if (e.m_strFileName != chemin) return 13;
  }
  // Once there is room again the same changes commit.
  ::chmod(dossier.c_str(), 0755);
  rlimit sans{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &sans);
  return 0;
}

TEST(FichierSuivi, CommitThatCannotBeWrittenKeepsTheLastCommit) {
  for (Panne panne : {Panne::dossierLectureSeule, Panne::disquePlein}) {
    SCOPED_TRACE(panne == Panne::disquePlein ? "full disk" : "read-only folder");
    Dossier d;
    const std::string chemin = d / "course.fup";
    Committer(chemin, "First", 1);
    const std::string avant = suivitest::Lire(chemin);
    EXPECT_EQ(suivitest::DansUnEnfant(d.racine, [&] { return CommitEnPanne(d.racine.string(), chemin, panne); }), 0);
    EXPECT_EQ(suivitest::Lire(chemin), avant);
    EXPECT_EQ(suivitest::Contenu(d.racine), std::vector<std::string>{"course.fup"});
    EXPECT_EQ(Relire(chemin, "ANG10001").titre, "First");
  }
}

TEST(FichierSuivi, ChangesOfAFailedCommitCommitLater) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  const int code = suivitest::DansUnEnfant(d.racine, [&] {
    CStorage r;
    Suivi::OuvrirOuCreer(r, chemin);
    EcrireCours(r, "ANG10001", "First", 1);
    ::chmod(d.racine.c_str(), 0555);
    try {
      Suivi::Valider(r);
      return 1;
    } catch (const base::FileException&) {
    }
    ::chmod(d.racine.c_str(), 0755);
    Suivi::Valider(r);
    return 0;
  });
  EXPECT_EQ(code, 0);
  Relu r = Relire(chemin, "ANG10001");
  EXPECT_EQ(r.titre, "First");
  EXPECT_EQ(r.locutions, std::vector<uint16_t>{1});
}

TEST(FichierSuivi, NewFileInAReadOnlyFolderFailsAndLeavesNothing) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  const int code = suivitest::DansUnEnfant(d.racine, [&] {
    ::chmod(d.racine.c_str(), 0555);
    CStorage r;
    try {
      Suivi::OuvrirOuCreer(r, chemin);
      return 1;
    } catch (const base::FileException& e) {
      return e.m_strFileName == chemin && !r.IsOpen() ? 0 : 2;
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(suivitest::Contenu(d.racine).empty());
}

TEST(FichierSuivi, NewFileWhoseVersionCannotBeCommittedIsRemoved) {
  // The file exists from its creation on; left behind, empty or cut short, it would fail every
  // later start as damaged, or read as version 0. An empty compound file takes 1536 bytes, one
  // with its version 2560.
  for (rlim_t limite : {rlim_t(1024), rlim_t(2000)}) {
    SCOPED_TRACE(limite);
    Dossier d;
    const std::string chemin = d / "course.fup";
    const int code = suivitest::DansUnEnfant(d.racine, [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{limite, limite};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      CStorage r;
      try {
        Suivi::OuvrirOuCreer(r, chemin);
        return 1;
      } catch (const base::FileException& e) {
        return e.m_strFileName == chemin ? 0 : 2;
      }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(suivitest::Contenu(d.racine).empty());
    // The next start makes a good file.
    CStorage r;
    EXPECT_EQ(Suivi::OuvrirOuCreer(r, chemin), 1);
  }
}

TEST(FichierSuivi, StaleTemporaryFileOfAnInterruptedWriteIsHarmless) {
  Dossier d;
  const std::string chemin = d / "course.fup";
  Committer(chemin, "First", 1);
  // What a write cut by a crash leaves: half of a new file beside the old one.
  const std::string bon = suivitest::Lire(chemin);
  suivitest::Ecrire(chemin + ".tmp-ABC123", bon.substr(0, bon.size() / 2));
  CStorage r;
  EXPECT_EQ(Suivi::OuvrirOuCreer(r, chemin), 1);
  EcrireCours(r, "ANG10001", "Second", 2);
  Suivi::Valider(r);
  r.Fermer();
  Relu relu = Relire(chemin, "ANG10001");
  EXPECT_EQ(relu.titre, "Second");
  EXPECT_EQ(relu.locutions, (std::vector<uint16_t>{1, 2}));
}

TEST(FichierSuivi, TotalStreamsAreReplacedWhole) {
  Dossier d;
  CStorage racine;
  Suivi::OuvrirOuCreer(racine, d / "course.fup");
  Suivi::EcrireTitre(racine, "A rather long course title");
  Suivi::EcrireTitre(racine, "Short");
  EXPECT_EQ(Suivi::LireTitre(racine), "Short");
  CStream f;
  f.Ouvrir(racine, Suivi::kTitre);
  EXPECT_EQ(f.GetLength(), 6u);
  f.Close();
  EXPECT_EQ(Suivi::LireTitre(CStorage()), "");
}

// The follow-up storage of a course with the given days and streams, tidied on `jour`.
std::pair<std::set<std::string>, std::set<std::string>> Range(const std::vector<std::string>& jours,
                                                              const std::vector<std::string>& flux,
                                                              const std::string& jour, int garder) {
  Dossier d;
  CStorage racine;
  racine.CreerFichier(d / "course.fup", true, true);
  CStorage suivi;
  suivi.OuvrirOuCreerSousStockage(racine, Suivi::kSuivi, true, true);
  for (const auto& j : jours) {
    CStorage s;
    s.CreerSousStockage(suivi, j, true);
  }
  for (const auto& n : flux) {
    CStream f;
    f.Creer(suivi, n);
  }
  Suivi::Ranger(suivi, jour, garder);
  std::pair<std::set<std::string>, std::set<std::string>> reste;
  suivi.ListerElements(reste.first, reste.second);
  return reste;
}

TEST(FichierSuivi, TidyingKeepsTheNewestDaysAndTheKnownStreams) {
  const std::string jour = "20261215";
  const std::vector<std::string> sept = {"20261201", "20261205", "20261208", "20261209",
                                         "20261210", "20261211", "20261214"};
  std::vector<std::string> avecJour = sept;
  avecJour.push_back(jour);
  struct Cas {
    const char* quoi;
    std::vector<std::string> jours;
    int garder;
    std::set<std::string> restent;
  } cas[] = {
      {"TrackingTime 5, seven earlier days", avecJour, 5,
       {"20261210", "20261211", "20261214", "20261215", "20261209"}},
      {"TrackingTime absent (0) keeps today only", avecJour, 0, {jour}},
      {"TrackingTime 50 is held at 30", avecJour, 50, {avecJour.begin(), avecJour.end()}},
      {"days after today stay (clock set back)", {"20261214", jour, "20261216", "20270101"}, 30,
       {"20261214", jour, "20261216", "20270101"}},
      {"days after today do not count against the kept ones", {"20261213", "20261214", jour, "20270101"}, 2,
       {"20261214", jour, "20270101"}},
      {"fewer days than kept", {jour}, 5, {jour}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    auto [stockages, flux] = Range(c.jours, {"Locutions", "Exercice11"}, jour, c.garder);
    EXPECT_EQ(stockages, c.restent);
    EXPECT_EQ(flux, (std::set<std::string>{"Exercice11", "Locutions"}));
  }
  // Thirty kept from forty.
  std::vector<std::string> quarante;
  for (int i = 1; i <= 40; ++i) quarante.push_back("2026" + std::string(i <= 31 ? "11" : "12") +
                                                   (i <= 31 ? (i < 10 ? "0" : "") + std::to_string(i)
                                                            : "0" + std::to_string(i - 31)));
  auto [s40, f40] = Range(quarante, {}, "20261209", 50);
  EXPECT_EQ(s40.size(), 30u);
  EXPECT_EQ(*s40.begin(), "20261111");
}

TEST(FichierSuivi, TidyingDestroysForeignStreams) {
  auto [stockages, flux] = Range({}, {"Locutions", "Glossaire", "Questions", "Video", "Exercice01",
                                       "Exercice12", "Exercice00", "Notes", "locutions2"},
                                 "20261215", 1);
  EXPECT_EQ(flux, (std::set<std::string>{"Exercice01", "Glossaire", "Locutions", "Questions", "Video"}));
}

TEST(FichierSuivi, TidyingAClosedStorageDoesNothing) {
  CStorage rien;
  Suivi::Ranger(rien, "20261215", 5);
  EXPECT_FALSE(rien.IsOpen());
}

}  // namespace
