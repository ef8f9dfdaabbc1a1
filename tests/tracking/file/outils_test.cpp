// A day of tracking written by the project's writers, read back by the inspection tools: the
// tree with cfbtool, the day's event log, an exercise stream and the video questions with evtdump. Another process
// holding the file (cfbtool hold) makes the opening a sharing violation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Clock.h"
#include "platform/base/FileException.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/events/Evenements.h"
#include "tracking/file/Enregistrements.h"
#include "tracking/file/FichierSuivi.h"

namespace {

using suivitest::Dossier;

using suivitest::Lancer;
using suivitest::Outil;

// Event times and the day's storage name come from the clock, so the fixture puts a manual one in
// place. The clock is a pointer to a member and must be unset before the fixture is destroyed.
class Outils : public ::testing::Test {
 protected:
  void SetUp() override { base::SetClock(&horloge); }
  void TearDown() override { base::SetClock(nullptr); }
  // 2025-12-15 at noon UTC.
  base::ManualClock horloge{0, 1765800000};
  Dossier d;
};

TEST_F(Outils, DayOfTrackingReadsWithTheTools) {
  const std::string chemin = d / "course.fup";
  // Taken from the manual clock, so the day is the one the events below are stamped with.
  const std::string jour = Suivi::NomJour(COleDateTime::Now());
  ASSERT_EQ(jour.size(), 8u);
  {
    // The block closes every handle before the tools open the file. Declared from the root down,
    // the storages are destroyed child first.
    CStorage racine, cours, suivi, journee;
    ASSERT_EQ(Suivi::OuvrirOuCreer(racine, chemin), 1);
    cours.OuvrirOuCreerSousStockage(racine, "ANG10001", true, true);
    suivi.OuvrirOuCreerSousStockage(cours, Suivi::kSuivi, true, true);
    journee.OuvrirOuCreerSousStockage(suivi, jour, true, true);
    CStream log, exo, video;
    log.OuvrirOuCreer(journee, Suivi::kSuivi);
    log.SeekToEnd();
    Evt::DebutCours debut;
    Evt::Seuil seuil;
    seuil.niveau.Set(4);
    Evt::Prononc p;
    p.element.Set(12);
    p.score.Set(6);
    // The order here is the order of the lines expected from evtdump; the values set above (4, 12,
    // 6) come back there as niveau, element and score.
    for (const Evt::Base* e : std::initializer_list<const Evt::Base*>{&debut, &seuil, &p})
      Suivi::AjouterEnregistrement(log, [&](CArchive& ar) { e->Store(ar, 1); });
    exo.OuvrirOuCreer(suivi, Suivi::NomFluxExercice(4));
    SuiviExo4 s4;
    s4.titre = "Dictation";
    s4.texte = "The cat.";
    // The 2 is the exercise's number inside the stream and comes back as "exercise 2"; the 4 in
    // the stream's name is what evtdump gets as --exercices 4.
    Suivi::AjouterExercice(exo, 2, s4, 1);
    video.OuvrirOuCreer(suivi, Suivi::kVideo);
    Suivi::Ajouter(video, Suivi::QuestionVideo{3, "Where are they?", 2, {"In a caf\xE9", "In town", "On a train"}});
    log.Close();
    exo.Close();
    video.Close();
    Suivi::EcrireTitre(cours, "First steps");
    // Without this commit the changes would be dropped when the storages close, and cfbtool would
    // list only the version.
    Suivi::Valider(racine);
  }
  int code = -1;
  const std::string liste = Lancer(Outil("cfbtool") + " list " + chemin, &code);
  EXPECT_EQ(code, 0) << liste;
  // "First steps" has 11 characters and its stream takes 12, as "Short" takes 6. Entries ending in
  // a space leave the size open but still require the full name.
  const std::vector<std::string> lignes = {"stream Version 4", "storage ANG10001", "stream ANG10001/Titre 12",
                                           "stream ANG10001/Suivi/Exercice04 ", "storage ANG10001/Suivi/" + jour,
                                           "stream ANG10001/Suivi/" + jour + "/Suivi "};
  for (const std::string& ligne : lignes)
    EXPECT_NE(liste.find(ligne), std::string::npos) << ligne << "\n" << liste;

  const std::string flux = d / "journal";
  // The redirect leaves the stream's raw bytes in a file of their own, since evtdump reads a file
  // and not a compound file's stream.
  Lancer(Outil("cfbtool") + " cat " + chemin + " ANG10001/Suivi/" + jour + "/Suivi > " + flux, &code);
  EXPECT_EQ(code, 0);
  const std::string journal = Lancer(Outil("evtdump") + " " + flux, &code);
  EXPECT_EQ(code, 0) << journal;
  // The date is written out, but the time is read from the same clock, so no hour is assumed for
  // noon UTC.
  const std::string quand = "2025-12-15 " + [] {
    int y, mo, dd, h, mi, s;
    COleDateTime::Now().GetParts(y, mo, dd, h, mi, s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    return std::string(buf);
  }();
  EXPECT_EQ(journal, "0 30 DebutCours " + quand + "\n17 20 Seuil " + quand + " niveau=4\n35 14 Prononc " + quand +
                         " element=12 score=6\n");

  const std::string exos = d / "exercice";
  Lancer(Outil("cfbtool") + " cat " + chemin + " ANG10001/Suivi/Exercice04 > " + exos, &code);
  EXPECT_EQ(Lancer(Outil("evtdump") + " --exercices 4 " + exos, &code),
            "0 exercise 2 titre=\"Dictation\" texte=\"The cat.\"\n");

  const std::string questions = d / "video";
  Lancer(Outil("cfbtool") + " cat " + chemin + " ANG10001/Suivi/" + Suivi::kVideo + " > " + questions, &code);
  EXPECT_EQ(code, 0);
  const std::string dump = Lancer(Outil("evtdump") + " --video " + questions, &code);
  EXPECT_EQ(code, 0) << dump;
  // Decrire supplies the expected form of the answer with the byte E9; the plain answers are
  // simply quoted.
  EXPECT_EQ(dump, "0 question 3 justes=2 texte=\"Where are they?\" reponses=[" +
                      Evt::String("In a caf\xE9").Decrire() + " \"In town\" \"On a train\"]\n");
  // A record cut short is a malformed stream, not a crash.
  std::filesystem::resize_file(questions, 10);
  // Ten bytes end inside the only record: its question text alone has 15 characters.
  Lancer(Outil("evtdump") + " --video " + questions, &code);
  EXPECT_EQ(code, 1);
}

TEST_F(Outils, FileHeldByAnotherProcessIsASharingViolation) {
  const std::string chemin = d / "course.fup";
  {
    CStorage r;
    Suivi::OuvrirOuCreer(r, chemin);
  }
  const std::string avant = suivitest::Lire(chemin);
  // The holder writes "held" on its output once it has the file.
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  // Built before the fork, so the child only has to redirect its output and exec.
  const std::string outil = Outil("cfbtool");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(tube[1], 1);
    ::close(tube[0]);
    ::execl(outil.c_str(), "cfbtool", "hold", chemin.c_str(), "300", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(tube[1]);
  FILE* sortie = ::fdopen(tube[0], "r");
  char ligne[64] = {};
  // Waits until the holder has the file; opening earlier could win the race. The parent's write
  // end is closed, so a holder that fails to start gives end of file here instead of a wait
  // without end.
  ASSERT_NE(fgets(ligne, sizeof ligne, sortie), nullptr);
  EXPECT_STREQ(ligne, "held\n");
  CStorage racine;
  try {
    Suivi::OuvrirOuCreer(racine, chemin);
    ADD_FAILURE() << "opened a file another process holds";
  } catch (const base::FileException& e) {
    EXPECT_EQ(e.m_cause, base::FileException::sharingViolation);
    EXPECT_EQ(e.m_strFileName, chemin);
  }
  EXPECT_EQ(suivitest::Lire(chemin), avant);
  // Ending the holder ends its lock.
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  fclose(sortie);
  // The holder has been waited for, so its lock is gone by now. The same storage object opens
  // normally after its failed attempt.
  EXPECT_EQ(Suivi::OuvrirOuCreer(racine, chemin), 1);
}

}  // namespace
