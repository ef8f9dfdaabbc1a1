// Learner data through crashes: a writer process killed at random moments while it logs events,
// saves results or adds learners. After every kill the files open, everything the writer had
// committed is there, and nothing else is: at most the one commit under way when it died. Then
// twenty programs add learners to one shared folder at the same time.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <random>

#include "platform/registry/Registry.h"
#include "coursedata/files/FileUtils.h"
#include "platform/base/IniFile.h"
#include "tests/tracking/recorder/SuiviFixture.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/file/Statistiques.h"
#include "tracking/names/ListeEleves.h"

namespace {

using suivitest::Disque;
using suivitest::Dossier;
using suivitest::Evenements;
namespace fs = std::filesystem;

constexpr const char* kCours = "ANG10001";

// A learner's name whose code stem is its own (letters from the number), so that runs never
// exhaust the 99 codes of one stem.
std::string NomEleve(int i) {
  std::string nom = "N";
  do {
    nom += char('a' + i % 26);
    i /= 26;
  } while (i);
  return nom;
}

// Runs `ecrivain` in a child that reports each committed step by writing its number on a pipe,
// kills it after `delaiUs`, and answers the last number reported (-1 for none). With `apresPremier`
// the delay counts from the first report, so that a slow start on a loaded machine still leaves
// kills in the middle of the work.
int TuerAuHasard(const std::function<void(const std::function<void(int)>&)>& ecrivain, int delaiUs,
                 bool apresPremier = false) {
  int tube[2];
  if (::pipe(tube) != 0) return -2;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    ecrivain([&](int n) {
      if (::write(tube[1], &n, sizeof n) != sizeof n) ::_exit(3);
    });
    for (;;) ::pause();  // done before the kill: wait for it
  }
  ::close(tube[1]);
  int dernier = -1, n = 0;
  if (apresPremier) {
    pollfd p{tube[0], POLLIN, 0};
    if (::poll(&p, 1, 120000) == 1 && ::read(tube[0], &n, sizeof n) == sizeof n) dernier = n;
    EXPECT_GE(dernier, 0) << "the writer never reported";
  }
  ::usleep(useconds_t(delaiUs));
  ::kill(pid, SIGKILL);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  // A writer that ended by itself failed: the kill must find it working.
  EXPECT_TRUE(WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL) << "writer ended with " << etat;
  while (::read(tube[0], &n, sizeof n) == sizeof n) dernier = n;
  ::close(tube[0]);
  return dernier;
}

struct Recorder {
  CSuiviDialogue dialogue;
  CSuiviPrononciation prononciation;
  SuiviVideo video;
  suivitest::ListeFactice liste;
  CSuiviEleve suivi{dialogue, prononciation, video, liste};
  explicit Recorder(const std::string& base) {
    suivi.SetDossierBase(base);
    suivi.SetIdentification([](const std::string& dossier, std::string& nom, std::string& code, std::string& eleve) {
      nom = "Kim";
      code = "KIM00\\";
      eleve = dossier + code;
      return true;
    });
  }
};

// A writer: the learner's course opened at `niveau`, then activities 1, 2... each reported once its
// end event has committed it.
[[noreturn]] void Activites(const std::string& base, int niveau, const std::function<void(int)>& confirmer,
                            const std::function<void(CSuiviEleve&, int)>& activite) {
  Recorder r(base);
  if (!r.suivi.Ouvrir(niveau, "Tracking", false)) ::_exit(4);
  r.suivi.OuvrirCours(kCours, "Title");
  for (int i = 1;; ++i) {
    activite(r.suivi, i);
    confirmer(i);
  }
}

class Tuer : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VLS_USER_REGISTRY", (d / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    ::setenv("VLS_MACHINE_REGISTRY", (d / "machine.reg").c_str(), 1);
  }
  void TearDown() override {
    registry::Registry::ResetDefault();
    ::unsetenv("VLS_USER_REGISTRY");
    ::unsetenv("VLS_MACHINE_REGISTRY");
  }
  std::string Fichier() const { return d / "Tracking/KIM00/course.fup"; }
  Dossier d;
  std::mt19937 hasard{20261215};
};

TEST_F(Tuer, WhileLoggingEvents) {
  int tues = 0, enCours = 0;
  size_t avant = 0;  // events on disk before the run
  for (int essai = 0; essai < 40; ++essai) {
    // Each run goes on from what the last one left.
    const int dernier = TuerAuHasard(
        [&](const std::function<void(int)>& confirmer) {
          Activites(d.Chemin(), 2, confirmer, [](CSuiviEleve& s, int i) {
            Evt::DebutDialogue debut;
            s.EnregistrerEvenement(debut);
            Evt::QuestionDialogue q;
            q.question.Set(uint16_t(i));
            s.EnregistrerEvenement(q);
            Evt::FinDialogue fin;  // commits
            s.EnregistrerEvenement(fin);
          });
        },
        int(hasard() % 300000), essai % 2 == 1);
    ++tues;
    // What the disk holds: the runs before, then this run's course start and whole activities.
    Disque disque(Fichier());
    if (!fs::exists(Fichier())) {
      EXPECT_EQ(dernier, -1);
      continue;
    }
    ASSERT_TRUE(disque.Ouvert());
    const auto noms = Evenements(disque.Flux(std::string(kCours) + "/Suivi/" + Suivi::NomJour(COleDateTime::Now()) +
                                             "/Suivi"));
    ASSERT_FALSE(std::count(noms.begin(), noms.end(), "<cut>"));
    ASSERT_GE(noms.size(), avant);
    const size_t nouveaux = noms.size() - avant;
    avant = noms.size();
    int activites = 0;
    if (nouveaux > 0) {
      EXPECT_EQ(noms[noms.size() - nouveaux], "DebutCours");
      EXPECT_EQ((nouveaux - 1) % 3, 0u);
      activites = int((nouveaux - 1) / 3);
    }
    const int confirmes = dernier < 0 ? 0 : dernier;
    EXPECT_GE(activites, confirmes);
    EXPECT_LE(activites, confirmes + 1);
    enCours += activites;
    // The file opens for writing again: the dead writer's lock went with it.
    CStorage r;
    EXPECT_GE(Suivi::OuvrirOuCreer(r, Fichier()), 1);
  }
  EXPECT_EQ(tues, 40);
  EXPECT_GT(enCours, 0);
}

TEST_F(Tuer, WhileSavingResults) {
  for (int essai = 0; essai < 35; ++essai) {
    int avant = 0;  // items the disk held before this run
    if (fs::exists(Fichier())) {
      const auto p = Disque(Fichier()).Flux(std::string(kCours) + "/Prononciation");
      if (p) {
        archive::MemoryStream m(reinterpret_cast<const uint8_t*>(p->data()), p->size());
        Suivi::SetsPrononciation sets;
        Suivi::LirePrononciation(m, sets);
        avant = int(sets[0].entrees.size());
      }
    }
    const int dernier = TuerAuHasard(
        [&](const std::function<void(int)>& confirmer) {
          Activites(d.Chemin(), 1, confirmer, [&](CSuiviEleve& s, int i) {
            Evt::DebutPrononcMots debut;
            s.EnregistrerEvenement(debut);
            Evt::Prononc p;
            p.element.Set(uint16_t(avant + i));
            p.score.Set(uint8_t(1 + i % 7));
            s.EnregistrerEvenement(p);
            Evt::FinPrononcMots fin;
            s.EnregistrerEvenement(fin);
          });
        },
        int(hasard() % 300000));
    if (!fs::exists(Fichier())) continue;
    Disque disque(Fichier());
    ASSERT_TRUE(disque.Ouvert());
    const auto p = disque.Flux(std::string(kCours) + "/Prononciation");
    int apres = avant;
    if (p) {
      archive::MemoryStream m(reinterpret_cast<const uint8_t*>(p->data()), p->size());
      Suivi::SetsPrononciation sets;
      ASSERT_NO_THROW(Suivi::LirePrononciation(m, sets));
      apres = int(sets[0].entrees.size());
      // Items 1..apres, each with its score: a whole result set, never a part of one.
      int k = 1;
      for (const auto& [n, b] : sets[0].entrees) EXPECT_EQ(n, k++);
    }
    const int confirmes = dernier < 0 ? 0 : dernier;
    EXPECT_GE(apres - avant, confirmes);
    EXPECT_LE(apres - avant, confirmes + 1);
  }
}

TEST_F(Tuer, WhileAddingLearners) {
  int suivant = 0, confirme = -1;
  std::set<std::string> essayes;  // every name a writer may have added
  for (int essai = 0; essai < 35; ++essai) {
    const int depart = suivant;
    for (int i = depart; i < depart + 500; ++i) essayes.insert(NomEleve(i));
    const int dernier = TuerAuHasard(
        [&](const std::function<void(int)>& confirmer) {
          Eleves::ListeEleves liste(d.Chemin());
          for (int i = depart;; ++i)
            if (!liste.AjouterEleve(NomEleve(i)).empty()) confirmer(i);
        },
        int(hasard() % 300000));
    confirme = std::max(confirme, dernier);
    // Both lists read whole; every learner confirmed so far is in both; nothing but learners the
    // writers added is in either.
    std::map<std::string, std::string> serie;
    if (fs::exists(d / "SUIVI.SER")) {
      ASSERT_NO_THROW(serie = Eleves::LireSerie(suivitest::Lire(d / "SUIVI.SER"), "SUIVI.SER"));
    }
    const base::IniFile texte = base::IniFile::Load(d / "LISTE.TXT");
    std::set<std::string> noms;
    for (const auto& [code, nom] : serie) {
      EXPECT_TRUE(essayes.count(nom)) << nom;
      EXPECT_TRUE(Eleves::CodeValable(code)) << code;
      noms.insert(nom);
    }
    for (int i = 0; i <= confirme; ++i) {
      const std::string nom = NomEleve(i);
      EXPECT_TRUE(noms.count(nom)) << nom;
      EXPECT_FALSE(texte.GetString("Eleve", nom).empty()) << nom;
    }
    for (const auto& cle : texte.Keys("Eleve")) EXPECT_TRUE(noms.count(cle)) << cle;
    suivant = std::max(suivant, int(noms.size()));
  }
  EXPECT_GT(confirme, 0);
}

// Runs `programme(i)` in `n` processes started at the same moment; each must answer 0.
void EnMemeTemps(int n, const std::function<int(int)>& programme) {
  int depart[2];
  ASSERT_EQ(::pipe(depart), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(depart[1]);
      char c;
      if (::read(depart[0], &c, 1) != 0) ::_exit(5);  // all start when the pipe closes
      ::_exit(programme(i));
    }
    pids.push_back(pid);
  }
  ::close(depart[0]);
  ::close(depart[1]);
  for (pid_t pid : pids) {
    int etat = 0;
    ::waitpid(pid, &etat, 0);
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << etat;
  }
}

TEST(ClasseQuiPartage, TwentyProgramsAddingLearnersAtOnceGiveTwentyLearners) {
  Dossier d;
  constexpr int kProgrammes = 20;
  EnMemeTemps(kProgrammes, [&](int i) {
    Eleves::ListeEleves liste(d.Chemin());
    // One stem for all: "Sam 3" and "Sam 13" both give SAM___, so the codes are handed out in turn.
    const std::string nom = "Sam " + std::to_string(i);
    std::string code = liste.ChercherEleve(nom);
    if (code.empty()) code = liste.AjouterEleve(nom);
    if (code.empty()) return 1;
    return CreerDossiers(liste.DossierEleve(code)) ? 0 : 2;
  });
  const auto serie = Eleves::LireSerie(suivitest::Lire(d / "SUIVI.SER"), "SUIVI.SER");
  const base::IniFile texte = base::IniFile::Load(d / "LISTE.TXT");
  EXPECT_EQ(serie.size(), size_t(kProgrammes));
  EXPECT_EQ(texte.Keys("Eleve").size(), size_t(kProgrammes));
  std::set<std::string> codes;
  for (int i = 0; i < kProgrammes; ++i) {
    const std::string nom = "Sam " + std::to_string(i);
    const std::string code = texte.GetString("Eleve", nom);
    EXPECT_TRUE(serie.count(code) && serie.at(code) == nom) << nom;
    EXPECT_TRUE(fs::is_directory(d / code)) << code;
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), size_t(kProgrammes));
}

TEST(ClasseQuiPartage, ProgramsCreatingOneTrackingFileAtOnceKeepEveryonesRecords) {
  // Each program makes the file when it finds none, writes a stream of its own and commits; a
  // creation after a separate check would let a late one replace the file of an earlier one.
  Dossier d;
  const std::string chemin = d / "course.fup";
  constexpr int kProgrammes = 12;
  EnMemeTemps(kProgrammes, [&](int i) {
    for (int essai = 0; essai < 2000; ++essai) {
      try {
        CStorage r;
        Suivi::OuvrirOuCreer(r, chemin);
        CStorage c;
        c.CreerSousStockage(r, "P" + std::to_string(i), true);
        c.Fermer();
        Suivi::Valider(r);
        return 0;
      } catch (const base::FileException&) {
        ::usleep(2000);  // another one holds it
      }
    }
    return 1;
  });
  const auto stockages = Disque(chemin).Stockages("");
  EXPECT_EQ(stockages.size(), size_t(kProgrammes));
  EXPECT_EQ(Disque(chemin).Flux("Version"), std::string("\x01\0\0\0", 4));
}

}  // namespace
