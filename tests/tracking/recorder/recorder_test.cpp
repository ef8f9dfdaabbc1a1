// The tracking recorder: the learner's file opened at start-up, courses opened and closed, events
// handed to their keepers and logged, items stored once, commits that keep the learner's work on
// disk through crashes, the failure path, and two programs of one learner.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>

#include "platform/registry/Registry.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/base/File.h"
#include "tests/support/Dossiers.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"
#include "platform/base/Clock.h"
#include "tests/tracking/recorder/SuiviFixture.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/file/Statistiques.h"

namespace {

using suivitest::Boites;
using suivitest::Disque;
using suivitest::Dossier;
using suivitest::Evenements;
using suivitest::ListeFactice;
using Noms = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kCours = "ANG10001";

// The four keepers (dialogue, prononciation, video, liste) belong to the fixture and not to the
// recorder. A test can therefore destroy a recorder and still look at what it left in them, empty
// them, or give them to a second recorder. The recorders are locals of the test body, so they are
// gone before TearDown and before these members.
class Enregistreur : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VLS_USER_REGISTRY", (reglages / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    ::setenv("VLS_MACHINE_REGISTRY", (reglages / "machine.reg").c_str(), 1);
    // From here time moves on request alone. The day names and the commit delay both follow this
    // clock, so a test crosses midnight or lets a delay run out by calling Advance, without
    // sleeping.
    base::SetClock(&horloge);
    ThePreferences().SetInt("PRO", "TrackingTime", 0);
    // With 2 the learner's dialogue folder comes out under Dialog. A test that wants another place
    // must change the setting before it calls Ouvrir.
    ThePreferences().SetInt("PRO", "SaveDialogInTracking", 2);
  }
  void TearDown() override {
    // The global clock points at a member of this fixture, so it has to be put back before the
    // member is destroyed. Otherwise the next test would start with a dangling pointer.
    base::SetClock(nullptr);
    registry::Registry::ResetDefault();
    ::unsetenv("VLS_USER_REGISTRY");
    ::unsetenv("VLS_MACHINE_REGISTRY");
  }
  // Makes a recorder on the fixture's keepers with an identification that answers by itself. For
  // "Anne" it gives the code "Anne00\" and the folder "<list folder>Anne00\"; with `accepter`
  // false it behaves like a learner who cancels. The recorder is not opened yet, so a test may
  // still replace the identification or change settings.
  std::unique_ptr<CSuiviEleve> Nouveau(const std::string& nomEleve = "Anne", bool accepter = true) {
    auto s = std::make_unique<CSuiviEleve>(dialogue, prononciation, video, liste, sources);
    s->SetDossierBase(d.Chemin());
    // The callback runs later, inside Ouvrir, when the parameters of Nouveau no longer exist: they
    // are captured by value. The fixture is captured by pointer so that the counter and the
    // requested folder are visible to the test.
    s->SetIdentification([=, this](const std::string& dossierListe, std::string& nom, std::string& code,
                                   std::string& dossierEleve) {
      ++identifications;
      dossierDemande = dossierListe;
      // A refusal is still counted as a request, and it leaves the three output strings untouched.
      if (!accepter) return false;
      nom = nomEleve;
      // The code carries its own trailing backslash, so that adding it to the list folder gives a
      // complete folder name.
      code = nomEleve + "00\\";
      dossierEleve = dossierListe + code;
      return true;
    });
    return s;
  }
  // The recorder reports its folders with backslashes, and the disk is looked at with slashes:
  // "Tracking\Anne00\" there is "Tracking/Anne00" here. Comparisons with GetDossierSuivi need the
  // first form, file access the second.
  std::string Fichier(const std::string& code = "Anne00") const { return d / ("Tracking/" + code + "/course.fup"); }
  std::string Jour() const { return Suivi::NomJour(COleDateTime::Now()); }
  // The day part is worked out at each call. After the clock has advanced by a day this names
  // another log, so a path needed later must be kept before the advance.
  std::string Journal() const { return std::string(kCours) + "/Suivi/" + Jour() + "/Suivi"; }
  // The event type has to be given explicitly, as in Envoyer<Evt::Seuil>, because it cannot be
  // deduced from a lambda passed as a std::function. The event starts with its default values, `f`
  // changes what the test cares about, and the recorder receives the named object.
  template <class E>
  static void Envoyer(CSuiviEleve& s, std::function<void(E&)> f = nullptr) {
    E e;
    if (f) f(e);
    s.EnregistrerEvenement(e);
  }

  Dossier d;
  Dossier reglages{"vls-suivi-reglages"};  // the hives, apart from the data folder the tests look into
  base::ManualClock horloge{0, 1765800000};
  CSuiviDialogue dialogue;
  CSuiviPrononciation prononciation;
  SuiviVideo video;
  ListeFactice liste;
  SourcesCours sources;
  int identifications = 0;
  std::string dossierDemande;
};

TEST_F(Enregistreur, InstallsItselfAndLeavesNoDanglingSlot) {
  {
    auto s = Nouveau();
    EXPECT_EQ(GetEnregistreurSuivi(), s.get());
    EXPECT_EQ(GetPartenairesSuivi(), s.get());
  }
  // The check stands outside the block because it is the recorder's destructor that empties both
  // global slots.
  EXPECT_EQ(GetEnregistreurSuivi(), nullptr);
  EXPECT_EQ(GetPartenairesSuivi(), nullptr);
}

TEST_F(Enregistreur, LevelZeroWithoutIdentificationUsesTheDefaultFolderAndLogsNothing) {
  Boites b;
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(0, "", false));
  EXPECT_EQ(identifications, 0);
  EXPECT_EQ(s->GetDossierSuivi(), d.Chemin() + "Tracking\\Default\\");
  EXPECT_EQ(s->GetDossierDialogue(), d.Chemin() + "Dialog\\Default\\");
  EXPECT_TRUE(fs::is_directory(d / "Dialog/Default"));
  const std::string chemin = d / "Tracking/Default/course.fup";
  EXPECT_EQ(Disque(chemin).Flux("Version"), std::string("\x01\0\0\0", 4));
  // The mark 77 is 0x4D. It comes back below as the four bytes 4D 00 00 00, the lowest byte first,
  // once the course is closed.
  liste.marque[0] = 77;
  s->OuvrirCours(kCours, "First course");
  Envoyer<Evt::DebutPrononcMots>(*s);
  Envoyer<Evt::Prononc>(*s, [](auto& e) {
    e.element.Set(3);
    e.score.Set(5);
  });
  s->FermerCours();
  Disque disque(chemin);
  // An empty string and a missing stream are different answers: the first means that the stream
  // exists without bytes, the second is an empty optional. This comparison therefore proves that
  // the log was created, and that no event went into it at level 0.
  EXPECT_EQ(disque.Flux(Journal()), std::string());  // the day storage and its empty log
  EXPECT_EQ(disque.Flux(std::string(kCours) + "/Exercices"), std::string("\x4D\0\0\0", 4));
  EXPECT_FALSE(disque.Flux(Jour() + "/Exercices"));
  EXPECT_TRUE(disque.Flux(std::string(kCours) + "/Prononciation"));
  EXPECT_TRUE(b.vus.empty());
}

TEST_F(Enregistreur, IdentifiedLearnerAtLevelTwoLogsEveryEventInOrder) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  EXPECT_EQ(dossierDemande, d.Chemin() + "Tracking\\");
  EXPECT_EQ(s->GetNomEleve(), "Anne");
  EXPECT_EQ(s->GetDossierDialogue(), d.Chemin() + "Dialog\\Anne00\\");
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::Seuil>(*s, [](auto& e) { e.niveau.Set(4); });
  Envoyer<Evt::DebutDialogue>(*s);
  Envoyer<Evt::QuestionDialogue>(*s, [](auto& e) { e.question.Set(2); });
  Envoyer<Evt::ReponseDialogue>(*s, [](auto& e) { e.pourcent.Set(80); });
  Envoyer<Evt::FinDialogue>(*s);
  s->FermerCours();
  // Five events were sent and seven are in the log: opening the course writes the first one and
  // closing it writes the last.
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())),
            (Noms{"DebutCours", "Seuil", "DebutDialogue", "QuestionDialogue", "ReponseDialogue", "FinDialogue",
                  "FinCours"}));
  // The title is stored behind its length, here 5 for "Title". The hexadecimal escape in the
  // literal ends at the T, which is not a hexadecimal digit.
  EXPECT_EQ(Disque(Fichier()).Flux(std::string(kCours) + "/Titre"), std::string("\x05Title"));
  // The day's totals at level 2.
  EXPECT_TRUE(Disque(Fichier()).Flux(std::string(kCours) + "/Suivi/" + Jour() + "/Dialogue"));
}

TEST_F(Enregistreur, CancelledIdentificationGivesLevelZeroAndTheDefaultFolder) {
  auto s = Nouveau("Anne", false);
  // Ouvrir still answers true after a refusal: the run continues, but the requested level 2 has
  // become 0 and no learner name is kept.
  ASSERT_TRUE(s->Ouvrir(2, "", false));
  EXPECT_EQ(s->GetNiveau(), 0);
  EXPECT_EQ(s->GetNomEleve(), "");
  EXPECT_EQ(s->GetDossierSuivi(), d.Chemin() + "Tracking\\Default\\");
  EXPECT_TRUE(fs::exists(d / "Tracking/Default/course.fup"));
}

TEST_F(Enregistreur, DialogueFolderInTheTrackingFolderAndABadSettingPutBack) {
  // Each case gives the setting before the opening, the setting expected afterwards and the
  // resulting folder. The value 7 is outside the accepted ones: it is treated as 0 and also
  // written back as 0.
  struct Cas {
    int reglage, relu;
    std::string dossier;
  } cas[] = {{1, 1, "Tracking\\Anne00\\"}, {0, 0, "Dialog\\Anne00\\"}, {7, 0, "Dialog\\Anne00\\"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reglage);
    ThePreferences().SetInt("PRO", "SaveDialogInTracking", c.reglage);
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(1, "Tracking", false));
    EXPECT_EQ(s->GetDossierDialogue(), d.Chemin() + c.dossier);
    // The default of 2 matches none of the expected values, so a setting that had disappeared
    // would be noticed here instead of passing for a correct one.
    EXPECT_EQ(ThePreferences().GetInt("PRO", "SaveDialogInTracking", 2), c.relu);
  }
}

TEST_F(Enregistreur, ItemsAreStoredOncePerCourseAlsoOnALaterDay) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutDialogue>(*s);
  // The same question goes in twice, and locution 5 appears twice inside each event. The streams
  // must still end up with question 3 once and locutions 4 and 5 once each.
  for (int i = 0; i < 2; ++i)
    Envoyer<Evt::QuestionDialogue>(*s, [](auto& e) {
      e.question.Set(3);
      e.locutions.Set({{4, 5}, {5}});
    });
  Envoyer<Evt::QuestionVideo>(*s, [](auto& e) { e.question.Set(2); });
  Envoyer<Evt::DebutExo4>(*s, [](auto& e) { e.numero.Set(6); });
  s->FermerCours();
  // The recorder stays open while the day changes. What was stored on the first day must be
  // recognised on the second, so the next question 3 adds locution 9 alone and exercise 6 adds no
  // record.
  horloge.Advance(24 * 3600 * 1000LL);  // the next day
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutDialogue>(*s);
  Envoyer<Evt::QuestionDialogue>(*s, [](auto& e) {
    e.question.Set(3);
    e.locutions.Set({{4, 9}});
  });
  Envoyer<Evt::DebutExo4>(*s, [](auto& e) { e.numero.Set(6); });
  Envoyer<Evt::DebutExo4>(*s, [](auto& e) { e.numero.Set(7); });
  s->FermerCours();
  Disque disque(Fichier());
  // Reads the numbers of all records in one stream of the course, in stored order, so that a
  // duplicate shows up as a repeated number. The streams have three different forms, and the name
  // decides which one is used: a wrong choice would lose the place of every later record.
  auto lire = [&](const char* nom) {
    const auto octets = disque.Flux(std::string(kCours) + "/Suivi/" + nom);
    archive::MemoryStream m(reinterpret_cast<const uint8_t*>(octets->data()), octets->size());
    CArchive ar(m, CArchive::load);
    std::vector<int> numeros;
    while (ar.Remaining() > 0) {
      if (std::string(nom) == "Video") {
        Suivi::QuestionVideo q;
        q.Lire(ar);
        numeros.push_back(q.numero);
        EXPECT_EQ(q.reponses, (std::vector<std::string>{"Yes", "No"}));
      } else if (std::string(nom) == "Exercice04") {
        // The exercise number is a byte in front of the record and not part of it, so it has to be
        // taken off before SuiviExo4 reads its own fields.
        uint8_t n;
        ar >> n;
        SuiviExo4 r;
        r.Lire(ar, 1);
        EXPECT_EQ(r.titre, "Title");
        numeros.push_back(n);
      } else {
        Suivi::Element e;
        e.Lire(ar);
        numeros.push_back(e.numero);
      }
    }
    ar.Abort();
    return numeros;
  };
  EXPECT_EQ(lire("Questions"), std::vector<int>{3});
  EXPECT_EQ(lire("Locutions"), (std::vector<int>{4, 5, 9}));
  EXPECT_EQ(lire("Video"), std::vector<int>{2});
  EXPECT_EQ(lire("Exercice04"), (std::vector<int>{6, 7}));
  // Two starts of exercise 6 and one of exercise 7 give three timings but two records: leaving out
  // a duplicate record does not leave out its timing.
  EXPECT_EQ(liste.temps, 3);  // every exercise start went to the list's timing
}

TEST_F(Enregistreur, TotalsAreReadBackWhenTheCourseOpensAgain) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  liste.marque[0] = 11;
  liste.marque[1] = 22;
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutPrononcPhrases>(*s);
  Envoyer<Evt::Prononc>(*s, [](auto& e) {
    e.element.Set(8);
    e.score.Set(6);
  });
  s->FermerCours();
  // The first recorder must be gone before the second opens the same file, and the keepers are
  // emptied after it. The values checked below can then have come from nowhere but the disk.
  s.reset();
  dialogue.Vider();
  prononciation.Vider();
  auto t = Nouveau();
  ASSERT_TRUE(t->Ouvrir(2, "Tracking", false));
  t->OuvrirCours(kCours, "Title");
  EXPECT_EQ(liste.lu[0], 11);
  EXPECT_EQ(liste.lu[1], 22);
  // Index 1 holds the sentences and index 0 the words; the activity started above was the sentence
  // one. The score 6 has to be back in both the course totals and the day totals.
  EXPECT_EQ(prononciation.GetCours()[1].entrees.at(8), 6);
  EXPECT_EQ(prononciation.GetJour()[1].entrees.at(8), 6);
}

TEST_F(Enregistreur, EndOfEveryActivityIsCommittedAtOnce) {
  struct Cas {
    const char* quoi;
    std::function<void(CSuiviEleve&)> debut, fin;
  } cas[] = {
      {"dialogue", [](CSuiviEleve& s) { Envoyer<Evt::DebutDialogue>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinDialogue>(s); }},
      {"comprehension", [](CSuiviEleve& s) { Envoyer<Evt::DebutDialogueComprehension>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinDialogueComprehension>(s); }},
      {"words", [](CSuiviEleve& s) { Envoyer<Evt::DebutPrononcMots>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinPrononcMots>(s); }},
      {"sentences", [](CSuiviEleve& s) { Envoyer<Evt::DebutPrononcPhrases>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinPrononcPhrases>(s); }},
      {"exercise", [](CSuiviEleve& s) { Envoyer<Evt::DebutExo2>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinExo2>(s); }},
      {"video exercise", [](CSuiviEleve& s) { Envoyer<Evt::DebutVideoEx>(s); },
       [](CSuiviEleve& s) { Envoyer<Evt::FinVideoEx>(s); }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Each case has a learner of its own ("Dan", "Lco", "Lwo", "Lse", "Lex", "Lvi"), hence a file
    // of its own. The log of a case therefore starts empty, and the counts below do not depend on
    // the order of the table.
    auto s = Nouveau(c.quoi[0] == 'd' ? "Dan" : std::string("L") + c.quoi[0] + c.quoi[1]);
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    const std::string chemin = Suivi::CheminFichier(s->GetDossierSuivi());
    s->OuvrirCours(kCours, "Title");
    c.debut(*s);
    const auto avant = Evenements(Disque(chemin).Flux(Journal()));
    // The course start and the activity start are known to the recorder but not yet on disk. This
    // shows that the events found after the end event were brought there by its commit.
    EXPECT_TRUE(avant.empty());
    c.fin(*s);
    EXPECT_FALSE(s->AModifications());
    const auto apres = Evenements(Disque(chemin).Flux(Journal()));
    // The three are the course start, the activity start and the activity end. The course is still
    // open, so there is no course end yet.
    ASSERT_EQ(apres.size(), 3u);
    EXPECT_TRUE(Disque(chemin).Flux(std::string(kCours) + "/Dialogue"));
    // The process dies now: the disk keeps the activity.
  }
}

TEST_F(Enregistreur, ChangesWaitingSinceAFewMinutesAreCommitted) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutDialogue>(*s);
  // One millisecond short of the delay nothing may be written; the single millisecond added below
  // makes the same call commit. The limit itself already counts as reached.
  horloge.Advance(CSuiviEleve::kDelaiValidationMs - 1);
  s->Echeance();
  EXPECT_TRUE(Evenements(Disque(Fichier()).Flux(Journal())).empty());
  horloge.Advance(1);
  s->Echeance();
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())), (Noms{"DebutCours", "DebutDialogue"}));
  // An event after the delay commits by itself, without the timer.
  horloge.Advance(CSuiviEleve::kDelaiValidationMs);
  // This event has not waited at all: the delay had run out since the previous commit, so its
  // arrival is enough to bring it to the disk as the third record.
  Envoyer<Evt::QuestionDialogue>(*s);
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())).size(), 3u);
  // Nothing waiting: the timer writes nothing.
  const std::string avant = suivitest::Lire(Fichier());
  horloge.Advance(CSuiviEleve::kDelaiValidationMs);
  s->Echeance();
  // The whole file is compared byte for byte, so a commit that changed anything in it would show
  // even if the log kept its three events.
  EXPECT_EQ(suivitest::Lire(Fichier()), avant);
}

TEST_F(Enregistreur, ValiderBeforeATutorialCommitsTheTotals) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(1, "Tracking", false));
  liste.marque[0] = 5;
  s->OuvrirCours(kCours, "Title");
  // Opening a course does not put the list's totals on disk. Valider collects them from the
  // keepers, 5 becoming 05 00 00 00, and commits while the course stays open.
  EXPECT_FALSE(Disque(Fichier()).Flux(std::string(kCours) + "/Exercices"));
  EXPECT_TRUE(s->Valider());
  EXPECT_EQ(Disque(Fichier()).Flux(std::string(kCours) + "/Exercices"), std::string("\x05\0\0\0", 4));
}

TEST_F(Enregistreur, DestructorClosesTheCourseAndCommits) {
  {
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    s->OuvrirCours(kCours, "Title");
    Envoyer<Evt::DebutDialogue>(*s);
  }
  // The test does not close the course, so the last event can only come from the destructor, which
  // must close the course before its final commit.
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())), (Noms{"DebutCours", "DebutDialogue", "FinCours"}));
}

TEST_F(Enregistreur, FutureDaysSurviveAClockSetBackAndOldDaysAreTidied) {
  ThePreferences().SetInt("PRO", "TrackingTime", 2);
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  std::vector<std::string> jours;
  // Opens the course on four successive days. At the last opening the days at index 2 and 3 are
  // the two that are kept, and those at 0 and 1 are removed.
  for (int i = 0; i < 4; ++i) {
    s->OuvrirCours(kCours, "Title");
    jours.push_back(Jour());
    s->FermerCours();
    horloge.Advance(24 * 3600 * 1000LL);
  }
  // Days 2 and 3 are kept (TrackingTime 2).
  EXPECT_EQ(Disque(Fichier()).Stockages(std::string(kCours) + "/Suivi"), (Noms{jours[2], jours[3]}));
  // The clock goes back three days: the later days are history, not garbage.
  base::ManualClock avant{0, 1765800000};
  base::SetClock(&avant);
  s->OuvrirCours(kCours, "Title");
  s->FermerCours();
  // The first day had been removed and is created anew by this opening. Three days now stand
  // although the setting is 2: the two that lie after the current date are neither removed nor do
  // they push out the current one.
  EXPECT_EQ(Disque(Fichier()).Stockages(std::string(kCours) + "/Suivi"), (Noms{jours[0], jours[2], jours[3]}));
  // `avant` was declared after the recorder and is therefore destroyed before it. The recorder's
  // destructor may still ask for the time, so the longer-lived clock has to be in place by then.
  base::SetClock(&horloge);
}

TEST_F(Enregistreur, DialogueReplyBeforeAnyQuestionIsIgnored) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutDialogue>(*s);
  Envoyer<Evt::ReponseDialogue>(*s, [](auto& e) { e.pourcent.Set(90); });
  // No question has been asked yet, so there is no number under which the 90 could be kept.
  // Neither the course nor the day may get an entry.
  EXPECT_TRUE(dialogue.GetCours()[1].entrees.empty());
  EXPECT_TRUE(dialogue.GetJour()[1].entrees.empty());
  Envoyer<Evt::QuestionDialogue>(*s, [](auto& e) { e.question.Set(1); });
  Envoyer<Evt::ReponseDialogue>(*s, [](auto& e) { e.pourcent.Set(90); });
  // The entries are keyed by question number. The same reply now has question 1 to go to and
  // becomes its best result.
  EXPECT_EQ(dialogue.GetCours()[1].entrees.at(1).meilleur, 90);
  s->FermerCours();
  // The reply is still in the log: it happened.
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())),
            (Noms{"DebutCours", "DebutDialogue", "ReponseDialogue", "QuestionDialogue", "ReponseDialogue", "FinCours"}));
}

TEST_F(Enregistreur, ResetWritesTheEmptiedTotalsAndCommitsAtOnce) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(1, "Tracking", false));
  liste.marque[0] = 9;
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutPrononcMots>(*s);
  Envoyer<Evt::Prononc>(*s, [](auto& e) {
    e.element.Set(1);
    e.score.Set(7);
  });
  Envoyer<Evt::FinPrononcMots>(*s);
  // Kept for its size alone: after the reset the stream must still exist but be shorter, since it
  // has lost the entry of word 1.
  const auto plein = Disque(Fichier()).Flux(std::string(kCours) + "/Prononciation");
  liste.marque[0] = 0;  // the caller reset the exercise list first
  s->ReinitialiserResultats();
  EXPECT_TRUE(prononciation.GetCours()[0].entrees.empty());
  const auto vide = Disque(Fichier()).Flux(std::string(kCours) + "/Prononciation");
  ASSERT_TRUE(vide && plein);
  EXPECT_LT(vide->size(), plein->size());
  // The reset writes whatever the list holds when it is called. Had the list still held 9, these
  // bytes would be 09 00 00 00, so a caller must empty the list before calling
  // ReinitialiserResultats.
  EXPECT_EQ(Disque(Fichier()).Flux(std::string(kCours) + "/Exercices"), std::string(4, '\0'));
}

TEST_F(Enregistreur, TotalScoreIsTheSumOfItsTermsAndZeroWithoutCounts) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(0, "", false));
  s->OuvrirCours(kCours, "Title");
  Envoyer<Evt::DebutPrononcMots>(*s);
  Envoyer<Evt::Prononc>(*s, [](auto& e) {
    e.element.Set(1);
    e.score.Set(7);
  });
  liste.score = 30;
  // No course file, no glossary: the counts are 0 and so are the scores that divide by them.
  EXPECT_EQ(s->GetNbQuestions(), 0);
  EXPECT_EQ(s->GetScoreTotal(), 30);
  // This recorder is never opened. It finds the word's score of 7 in the keepers it shares with
  // the first one, and it differs from it only by a glossary of two words.
  CSuiviEleve avecGlossaire(dialogue, prononciation, video, liste, SourcesCours{nullptr, [] { return 2; }, nullptr});
  EXPECT_EQ(avecGlossaire.GetNbMotsGlossaire(), 2);
  // In whole numbers 7 * 144 is 1008, divided by 14 gives 72, and the total is 102. The
  // multiplication has to come first: 144 / 14 would be cut to 10 and the term would be 70.
  EXPECT_EQ(avecGlossaire.GetScoreTotal(), 30 + 7 * 144 / 14);
}

TEST_F(Enregistreur, CountsAndTextsComeFromTheCourseFileAndTheGlossary) {
  // The demo course, made by the course writer from its description.
  const std::string description =
      base::ReadFileText(testsupport::DossierSources() + "/assets/democourse/course.txt");
  const base::Bytes octets = mkcourse::Encode(mkcourse::LireDescription(description, "course.txt"));
  CourseIndex cours;
  // The loader answers how many bytes it used. Equality with the size shows that the encoded
  // course was read to its end and not just in part.
  ASSERT_EQ(cours.ChargerDonnees(octets.data(), octets.size()), octets.size());
  ASSERT_GT(cours.GetNbQuestions(), 0);
  // Nouveau would pass the fixture's empty sources, so the recorder is built by hand here. It
  // calls the course source when it needs it, which is why `cours` is declared first and outlives
  // it. No identification is set, as opening at level 0 without it does not ask.
  auto s = std::make_unique<CSuiviEleve>(
      dialogue, prononciation, video, liste,
      SourcesCours{[&] { return &cours; }, [] { return 3; }, [](int mot) { return "word " + std::to_string(mot); }});
  s->SetDossierBase(d.Chemin());
  EXPECT_EQ(s->GetNbQuestions(), cours.GetNbQuestions());
  EXPECT_EQ(s->GetNbLocutions(), cours.GetNbLocutionsTotal());
  EXPECT_EQ(s->GetNbMotsGlossaire(), 3);
  ASSERT_TRUE(s->Ouvrir(0, "", false));
  s->OuvrirCours(kCours, "Demo");
  Envoyer<Evt::DebutDialogue>(*s);
  Envoyer<Evt::QuestionDialogue>(*s, [](auto& e) {
    e.question.Set(1);
    e.locutions.Set({{1}});
  });
  Envoyer<Evt::DebutPrononcMots>(*s);
  Envoyer<Evt::Prononc>(*s, [](auto& e) { e.element.Set(2); });
  s->FermerCours();
  Disque disque(d / "Tracking/Default/course.fup");
  // Reads just the first record of a stream, which is enough because the session above puts one
  // question, one locution and one word into a new file.
  auto element = [&](const char* flux) {
    const auto o = disque.Flux(std::string(kCours) + "/Suivi/" + flux);
    archive::MemoryStream m(reinterpret_cast<const uint8_t*>(o->data()), o->size());
    CArchive ar(m, CArchive::load);
    Suivi::Element e;
    e.Lire(ar);
    ar.Abort();
    return e;
  };
  EXPECT_EQ(element("Questions"), (Suivi::Element{1, cours.GetTexteQuestion(1)}));
  EXPECT_EQ(element("Locutions"), (Suivi::Element{1, cours.GetTexteLocution(1)}));
  EXPECT_EQ(element("Glossaire"), (Suivi::Element{2, "word 2"}));
  EXPECT_FALSE(cours.GetTexteQuestion(1).empty());
  // The head counts of the totals are the course's.
  const auto dialogueFlux = disque.Flux(std::string(kCours) + "/Dialogue");
  int32_t n = 0;
  // The count stands in the first four bytes of the stream. They are copied out because the
  // character data has no guaranteed alignment for an integer.
  std::memcpy(&n, dialogueFlux->data(), 4);
  EXPECT_EQ(n, cours.GetNbQuestions());
}

TEST_F(Enregistreur, VersionZeroFileGetsVersionZeroRecords) {
  fs::create_directories(d / "Tracking/Anne00");
  {
    CStorage r;
    Suivi::OuvrirOuCreer(r, Fichier());
    // A file without its version stream counts as version 0. The block ends right after the commit
    // so that the file is released before the recorder opens it.
    CStorage(r).SupprimerElement(Suivi::kVersion);
    Suivi::Valider(r);
  }
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  EXPECT_EQ(s->GetVersion(), 0);
  s->OuvrirCours(kCours, "Title");
  s->FermerCours();
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal()), 0), (Noms{"DebutCours", "FinCours"}));
  EXPECT_EQ(Disque(Fichier()).Flux(Journal())->size(), 2u * 13);  // code and time, no size
}

TEST_F(Enregistreur, LogWhoseTailWasCutIsKeptAsItIsAndSaidOnce) {
  {
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    s->OuvrirCours(kCours, "Title");
    Envoyer<Evt::Seuil>(*s, [](auto& e) { e.niveau.Set(3); });
    s->FermerCours();
  }
  // A crash elsewhere left half a record at the end of the log.
  {
    // The path is opened from the outside in: file, course, tracking storage, day, and then the
    // log stream. Each level needs its parent open for writing.
    CStorage r, c, su, j;
    Suivi::OuvrirOuCreer(r, Fichier());
    c.OuvrirSousStockage(r, kCours, true, true);
    su.OuvrirSousStockage(c, Suivi::kSuivi, true, true);
    j.OuvrirSousStockage(su, Jour(), true, true);
    CStream f;
    f.Ouvrir(j, Suivi::kSuivi, true);
    f.SeekToEnd();
    // Seven bytes cannot make a record: even the shortest form, a code and a time, takes 13. A
    // reader gets through the good records and then runs out of bytes.
    const char moitie[] = {20, 17, 0, 0, 0, 0, 0};
    f.Write(moitie, sizeof moitie);
    f.Close();
    Suivi::Valider(r);
  }
  const auto coupe = Disque(Fichier()).Flux(Journal());
  EXPECT_EQ(Evenements(coupe).back(), "<cut>");
  Boites b;
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  s->OuvrirCours(kCours, "Title");
  s->FermerCours();
  // The second opening meets the same damaged log again. It is there to show that the message
  // comes once for the recorder and not once for each course.
  s->OuvrirCours(kCours, "Title");
  s->FermerCours();
  EXPECT_EQ(Disque(Fichier()).Flux(Journal()), coupe);  // nothing appended after bytes that make no record
  EXPECT_EQ(b.vus, std::vector<unsigned>{CSuiviEleve::kTexteFichierAbime});
  EXPECT_TRUE(s->IsOuvert());  // tracking goes on
}

TEST_F(Enregistreur, SecondProgramOfOneLearnerGoesToLevelZeroWithTheDefaultFile) {
  // The first program is another process, which holds the file until told to end.
  int versParent[2], versEnfant[2];
  ASSERT_EQ(::pipe(versParent), 0);
  ASSERT_EQ(::pipe(versEnfant), 0);
  // The child works on its own copy of the fixture, so its identification is not counted in the
  // parent. That is why the counter below stands at 1 after the second program alone has asked.
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto premier = Nouveau();
    if (!premier->Ouvrir(2, "Tracking", false)) ::_exit(1);
    premier->OuvrirCours(kCours, "Title");
    Envoyer<Evt::DebutDialogue>(*premier);
    Envoyer<Evt::FinDialogue>(*premier);
    char c = 0;
    // The byte tells the parent that the work is committed and the file is held. The read then
    // blocks, and keeps the file held, until the parent has finished its part.
    if (::write(versParent[1], &c, 1) != 1 || ::read(versEnfant[0], &c, 1) != 1) ::_exit(2);
    // _exit runs no destructors, so the recorder is destroyed explicitly. Without this line the
    // course end expected at the bottom of the test would not be written.
    premier.reset();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(versParent[0], &c, 1), 1);
  // Taken while the first program holds the file. The comparison further down shows that the
  // second one did not change a byte of it, neither on its failed opening nor through its later
  // work.
  const std::string avant = suivitest::Lire(Fichier());
  {
    Boites b;
    auto second = Nouveau();
    EXPECT_TRUE(second->Ouvrir(2, "Tracking", false));
    EXPECT_TRUE(second->IsOuvert());
    EXPECT_EQ(second->GetNiveau(), 0);
    EXPECT_EQ(second->GetNomEleve(), "");
    EXPECT_EQ(second->GetDossierSuivi(), d.Chemin() + "Tracking\\Default\\");
    EXPECT_EQ(identifications, 1);  // identification is off: not asked again
    second->OuvrirCours(kCours, "Title");
    Envoyer<Evt::DebutExo4>(*second, [](auto& e) { e.numero.Set(5); });
    Envoyer<Evt::DebutDialogue>(*second);
    Envoyer<Evt::FinDialogue>(*second);
    EXPECT_EQ(b.vus, (std::vector<unsigned>{4746, 4746, 4800}));  // error codes 6 and 5, then 4800
  }
  EXPECT_EQ(suivitest::Lire(Fichier()), avant);
  // The second program's work is in the default file, as the inspection tools read it.
  const std::string defaut = d / "Tracking/Default/course.fup";
  const std::string exos = d / "exercice";
  int code = -1;
  suivitest::Lancer(suivitest::Outil("cfbtool") + " cat " + defaut + " " + kCours + "/Suivi/Exercice04 > " + exos, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(suivitest::Lancer(suivitest::Outil("evtdump") + " --exercices 4 " + exos, &code),
            "0 exercise 5 titre=\"Title\" texte=\"Some text\"\n");
  EXPECT_TRUE(Disque(defaut).Flux(std::string(kCours) + "/Dialogue"));
  // Lets the first program go on to close its course. It has to come after all checks that depend
  // on the file being held.
  ASSERT_EQ(::write(versEnfant[1], &c, 1), 1);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
  for (int f : {versParent[0], versParent[1], versEnfant[0], versEnfant[1]}) ::close(f);
  EXPECT_EQ(Evenements(Disque(Fichier()).Flux(Journal())),
            (Noms{"DebutCours", "DebutDialogue", "FinDialogue", "FinCours"}));
}

TEST_F(Enregistreur, HeldFileWithIdentificationAsksTheLearnerAgainAtLevelZero) {
  {
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(1, "Tracking", true));
  }
  // Another program holds Anne's file.
  const int fd = ::open(Fichier().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // flock belongs to the open file description and not to the process. The recorder opens the file
  // separately, so it is refused here just as if another program held the lock.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> noms = {"Anne", "Bob"};
  auto s = Nouveau();
  // Answers one name per request: first Anne, whose file is held, then Bob. The vector is captured
  // by reference, so it shows how many names were used and can be refilled for the second part.
  s->SetIdentification([&](const std::string& dossierListe, std::string& nom, std::string& code, std::string& dossierEleve) {
    nom = noms.front();
    noms.erase(noms.begin());
    code = nom + "00\\";
    dossierEleve = dossierListe + code;
    return true;
  });
  Boites b;
  EXPECT_TRUE(s->Ouvrir(1, "Tracking", true));
  EXPECT_TRUE(noms.empty());  // asked twice
  EXPECT_EQ(b.vus, (std::vector<unsigned>{4746, 4746, 4800}));
  EXPECT_EQ(s->GetNiveau(), 0);
  EXPECT_EQ(s->GetNomEleve(), "Bob");
  EXPECT_TRUE(fs::exists(Fichier("Bob00")));
  // The same learner again: the file is still held, and at level 0 there is no further try.
  noms = {"Anne"};
  b.vus.clear();
  EXPECT_FALSE(s->Ouvrir(0, "Tracking", true));
  EXPECT_EQ(b.vus, (std::vector<unsigned>{4746, 4746}));
  // No folder of the held learner is left to this run: its clean-up would take the other
  // program's takes.
  EXPECT_EQ(s->GetDossierSuivi(), "");
  EXPECT_EQ(s->GetDossierDialogue(), "");
  ::close(fd);
}

// A first start where the data folder refuses writes: one message naming the folder as the system
// writes it, no learner asked, no folder made, and the run goes on untracked.
TEST_F(Enregistreur, AReadOnlyDataFolderOnAFirstStartIsSaidOnceAndLeavesTrackingOff) {
  // The checks run in a child process, where a failed expectation would not reach this test. Each
  // step therefore answers a number of its own, and 0 means that all of them held.
  const int r = suivitest::DansUnEnfant(d.racine, [&] {
    std::vector<MessageMontre> vus;
    SetRepondeurMessages([&](const MessageMontre& m) {
      vus.push_back(m);
      return msgbox::IDOK;
    });
    if (::chmod(d.racine.c_str(), 0555) != 0) return 1;
    auto s = Nouveau();
    // Both levels are tried on the same recorder, with identification on. Each opening has to fail
    // and leave it closed at level 0 without folders, and the message count further down covers
    // the two together.
    for (int niveau : {2, 0}) {
      if (s->Ouvrir(niveau, "Tracking", true)) return 2;
      if (s->IsOuvert() || s->GetNiveau() != 0 || !s->GetDossierSuivi().empty() || !s->GetDossierDialogue().empty())
        return 3;
    }
    if (identifications != 0) return 4;
    s->OuvrirCours(kCours, "Title");  // untracked
    s->FermerCours();
    s.reset();
    if (vus.size() != 1 || vus[0].numero != CSuiviEleve::kTexteDossierLectureSeule) return 5;
    // The text must end with a space and the full path, in the form the system uses; the next
    // check refuses any backslash left from the recorder's own notation.
    if (!vus[0].texte.ends_with(" " + (d / "Tracking"))) return 6;
    if (vus[0].texte.find('\\') != std::string::npos) return 7;
    return 0;
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(suivitest::Contenu(d.racine), Noms{});
}

// --- learner files damaged at one stream

// One session of every kind of work; `n` makes its items differ from another session's.
void Seance(CSuiviEleve& s, int n, const std::function<void()>& ouvert = nullptr) {
  s.OuvrirCours(kCours, "Title");
  // Called with the course open and before the first event, so the caller sees the totals exactly
  // as they were read from the file. One event later they would be mixed with new work.
  if (ouvert) ouvert();
  // Accepts temporaries as well as named events: inside the lambda the parameter has a name, so it
  // can be passed on to a function that takes a modifiable reference.
  auto envoyer = [&](auto&& e) { s.EnregistrerEvenement(e); };
  envoyer(Evt::DebutDialogue());
  Evt::QuestionDialogue q;
  q.question.Set(uint16_t(n));
  // With n = 1 a session holds question 1, locution 11 and a reply of 61 percent; with n = 2 it
  // holds question 2, locution 12 and 62 percent. A second session thus adds new records and is
  // not dropped as a duplicate.
  q.locutions.Set({{uint16_t(10 + n)}});
  envoyer(q);
  Evt::ReponseDialogue r;
  r.pourcent.Set(uint8_t(60 + n));
  envoyer(r);
  envoyer(Evt::FinDialogue());
  envoyer(Evt::DebutPrononcMots());
  Evt::Prononc p;
  p.element.Set(uint16_t(n));
  p.score.Set(5);
  envoyer(p);
  envoyer(Evt::FinPrononcMots());
  envoyer(Evt::DebutVideoEx());
  Evt::QuestionVideo v;
  v.question.Set(uint8_t(n));
  envoyer(v);
  envoyer(Evt::FinVideoEx());
  Evt::DebutExo4 e;
  e.numero.Set(uint8_t(n));
  envoyer(e);
  envoyer(Evt::FinExo4());
  s.FermerCours();
}

// The item and exercise record streams and the day logs, which are only ever appended to.
bool FluxEnregistrements(const std::string& chemin) {
  const std::string nom = chemin.substr(chemin.rfind('/') + 1);
  // The tracking storage and the day log have the same name, so the depth decides:
  // "ANG10001/Suivi/<day>/Suivi" has three slashes.
  return Suivi::FluxDuSuivi().count(nom) || (nom == Suivi::kSuivi && std::count(chemin.begin(), chemin.end(), '/') == 3);
}

// Whether the program can read the bytes of stream `chemin` whole, in the form of `version`.
bool Lisible(const std::string& chemin, const std::string& octets, int version) {
  const std::string nom = chemin.substr(chemin.rfind('/') + 1);
  if (nom == Suivi::kVersion) {
    int32_t v = -1;
    if (octets.size() >= 4) std::memcpy(&v, octets.data(), 4);
    // Fewer than four bytes leave v at -1, and a zeroed stream gives 0. Both count as unreadable.
    return v >= 1;  // only programs of form 1 or later write it
  }
  archive::MemoryStream m(reinterpret_cast<const uint8_t*>(octets.data()), octets.size());
  // A stream without bytes holds no records, which is a valid state.
  if (octets.empty()) return true;
  try {
    if (nom == Suivi::kDialogue) {
      Suivi::SetsDialogue sets;
      Suivi::LireDialogue(m, sets);
      return true;
    }
    if (nom == Suivi::kPrononciation) {
      Suivi::SetsPrononciation sets;
      Suivi::LirePrononciation(m, sets);
      return true;
    }
    // Cut from four bytes to three it cannot be read; zeroed it is still a valid mark of 0.
    if (nom == Suivi::kExercices) return octets.size() >= 4;  // the stand-in list's one int32
    if (!FluxEnregistrements(chemin)) return true;  // the title, which is not read
    CArchive ar(m, CArchive::load);
    const bool journal = nom == Suivi::kSuivi;
    while (ar.Remaining() > 0) {
      if (journal) {
        // An unknown event code can be stepped over from version 1 on, where a record carries its
        // size. In version 0 there is no size, so the start of the next record cannot be found and
        // the log counts as unreadable.
        if (!Evt::LireEvenement(ar, version) && version < 1) return false;
      } else if (nom == Suivi::kVideo) {
        Suivi::QuestionVideo().Lire(ar);
      } else if (nom.rfind("Exercice", 0) == 0) {
        uint8_t numero;
        ar >> numero;
        // The kind of exercise comes from the stream's name: "Exercice04" without its first eight
        // letters is "04", which gives 4.
        auto r = CreerSuiviExo(std::stoi(nom.substr(8)));
        if (!r) return true;
        r->Lire(ar, version);
      } else {
        Suivi::Element().Lire(ar);
      }
    }
    ar.Abort();
    return true;
  } catch (const base::FileException&) {
    // A record that reaches past the end of the bytes ends up here, which is how a stream cut by a
    // single byte is recognised.
    return false;
  }
}

TEST_F(Enregistreur, StreamsThatCannotBeReadAreKeptByteForByte) {
  const std::string jour = std::string(kCours) + "/Suivi/" + Jour() + "/";
  {
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    Seance(*s, 1);
  }
  const std::string original = suivitest::Lire(Fichier());
  const auto fluxOriginaux = Disque(Fichier()).TousLesFlux();
  const std::string suivi = std::string(kCours) + "/Suivi/";
  const std::vector<std::string> abimes = {
      "Version", std::string(kCours) + "/Exercices", std::string(kCours) + "/Dialogue",
      std::string(kCours) + "/Prononciation", std::string(kCours) + "/Titre", suivi + "Locutions",
      suivi + "Glossaire", suivi + "Questions", suivi + "Video", suivi + "Exercice04", jour + "Suivi",
      jour + "Exercices", jour + "Dialogue", jour + "Prononciation"};
  enum Dommage { coupe, zeros };
  for (const std::string& flux : abimes) {
    for (Dommage dommage : {coupe, zeros}) {
      SCOPED_TRACE(flux + (dommage == coupe ? " cut" : " zeroed"));
      ASSERT_TRUE(fluxOriginaux.count(flux));
      const std::string& avant = fluxOriginaux.at(flux);
      ASSERT_FALSE(avant.empty());
      // The damaged file.
      suivitest::Ecrire(Fichier(), original);
      {
        CStorage r;
        ASSERT_TRUE(r.OuvrirFichier(Fichier(), true, false, true));
        CStorage s(r);
        // The part up to and including the last slash, which the loop then walks name by name:
        // "ANG10001/Suivi/Video" goes down into ANG10001 and then Suivi. For "Version" there is no
        // slash, the part is empty and the storage stays at the root.
        const std::string dossier = flux.substr(0, flux.rfind('/') + 1);
        for (size_t debut = 0, barre; (barre = dossier.find('/', debut)) != std::string::npos; debut = barre + 1)
          ASSERT_TRUE(s.Descendre(dossier.substr(debut, barre - debut), true));
        // Cutting takes off the last byte, which leaves the final value or record incomplete.
        // Zeroing keeps the length, and some streams remain readable that way, so the checks below
        // ask Lisible instead of assuming damage.
        const std::string octets = dommage == coupe ? avant.substr(0, avant.size() - 1) : std::string(avant.size(), '\0');
        Suivi::RemplacerFlux(s, flux.substr(dossier.size()), [&](CStream& f) { f.Write(octets.data(), octets.size()); });
        s.Fermer();
        Suivi::Valider(r);
      }
      const auto abime = Disque(Fichier()).TousLesFlux();
      int version = 0;
      {
        CStorage r;
        ASSERT_TRUE(r.OuvrirFichier(Fichier()));
        // Read from the damaged file and not assumed to be 1: when the version stream itself is
        // the target, the form in which the logs are to be read may change with it.
        version = Suivi::LireVersion(r);
      }
      // A session with new work, and its commits.
      Boites b;
      // Whether the damaged set was empty once the course was open: [course, day].
      bool dialogueVide[2] = {}, prononciationVide[2] = {};
      {
        auto s = Nouveau();
        ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
        // The session uses number 2, whereas the file was made with number 1. Every kind of item
        // is therefore new, and the recorder has a reason to write to each stream.
        Seance(*s, 2, [&] {
          dialogueVide[0] = dialogue.GetCours()[1].entrees.empty();
          dialogueVide[1] = dialogue.GetJour()[1].entrees.empty();
          prononciationVide[0] = prononciation.GetCours()[0].entrees.empty();
          prononciationVide[1] = prononciation.GetJour()[0].entrees.empty();
        });
        EXPECT_TRUE(s->IsOuvert());
        EXPECT_EQ(s->GetNiveau(), 2);
      }
      const auto apres = Disque(Fichier()).TousLesFlux();
      bool illisible = false;
      // Goes through the streams that existed before the session, so one that disappeared is
      // noticed. Totals that can be read are only required to exist, because a session rewrites
      // them.
      for (const auto& [chemin, octets] : abime) {
        SCOPED_TRACE(chemin);
        ASSERT_TRUE(apres.count(chemin));
        const std::string& nouveau = apres.at(chemin);
        const bool lisible = Lisible(chemin, octets, version);
        illisible = illisible || !lisible;
        if (chemin == Suivi::kVersion || !lisible) {
          EXPECT_EQ(nouveau, octets);  // byte for byte
        } else if (FluxEnregistrements(chemin)) {
          EXPECT_EQ(nouveau.substr(0, octets.size()), octets);  // only ever appended to
        }
      }
      // The title is not read, and written anew from the course; every other cut stream stays.
      if (dommage == coupe && !flux.ends_with("/Titre")) {
        EXPECT_EQ(apres.at(flux), abime.at(flux));
        EXPECT_TRUE(illisible);
      }
      // Said once, naming the file; the damaged totals are left out of what is shown.
      EXPECT_EQ(b.Compter(CSuiviEleve::kTexteFichierAbime), illisible ? 1u : 0u);
      EXPECT_EQ(b.vus.size(), b.Compter(CSuiviEleve::kTexteFichierAbime));
      // The keepers hold the course in the first place and the day in the second. The path of the
      // damaged stream tells which of the two must have been left empty.
      const int set = flux.starts_with(jour) ? 1 : 0;
      if (dommage == coupe && flux.ends_with("/Dialogue")) {
        EXPECT_TRUE(dialogueVide[set]);
      }
      if (dommage == coupe && flux.ends_with("/Prononciation")) {
        EXPECT_TRUE(prononciationVide[set]);
      }
      // What could be read took the new work.
      if (dommage == coupe && flux != Suivi::kVersion && flux != suivi + "Questions") {
        // Question 2 is new, so its stream must have grown although another one was damaged. The
        // case where this stream is itself the cut one is left out, as is a cut version.
        EXPECT_GT(apres.at(suivi + "Questions").size(), abime.at(suivi + "Questions").size());
      }
    }
  }
}

TEST_F(Enregistreur, DamagedFileAtLevelsOneAndTwoGivesTheMessagesThenTheDefaultFile) {
  for (int niveau : {1, 2}) {
    SCOPED_TRACE(niveau);
    fs::create_directories(d / "Tracking/Anne00");
    suivitest::Ecrire(Fichier(), "not a compound file");
    Boites b;
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(niveau, "Tracking", false));
    EXPECT_EQ(b.vus, (std::vector<unsigned>{4746, 4800}));  // error code 5, then 4800
    EXPECT_EQ(s->GetNiveau(), 0);
    EXPECT_EQ(s->GetDossierSuivi(), d.Chemin() + "Tracking\\Default\\");
    Seance(*s, 1);
    s.reset();
    // The recorder has been destroyed by now, so neither the failed opening, the session nor the
    // final close touched the damaged file.
    EXPECT_EQ(suivitest::Lire(Fichier()), "not a compound file");
    EXPECT_TRUE(Disque(d / "Tracking/Default/course.fup").Flux(std::string(kCours) + "/Suivi/Questions"));
    // Removes the default file too; otherwise the second turn would find the questions stored by
    // the first and could pass without storing anything.
    fs::remove_all(d / "Tracking");
  }
}

// A record write that fails: the failure path, and what was committed before stays.
TEST_F(Enregistreur, RecordWriteThatFailsEndsTrackingAndKeepsTheCommittedWork) {
  bool panne = false;
  // Set before any recorder is made, since Nouveau hands the sources over at construction. The
  // lambda refers to `panne`, so the failure can still be switched on in the middle of a session.
  sources.texteMotGlossaire = [&](int) -> std::string {
    if (panne) throw base::FileException(base::FileException::diskFull);
    return "word";
  };
  struct Cas {
    const char* quoi;
    std::function<void(CSuiviEleve&)> ecrire;
  } cas[] = {
      {"item", [](CSuiviEleve& s) { s.AjouterMotGlossaire(4); }},
      {"exercise", [](CSuiviEleve& s) { Envoyer<Evt::DebutExo4>(s, [](auto& e) { e.numero.Set(9); }); }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    fs::remove_all(d / "Tracking");
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    Seance(*s, 1);
    s->OuvrirCours(kCours, "Title");
    const std::string avant = suivitest::Lire(Fichier());
    Boites b;
    // Both failures are switched on around this one write, whichever kind it is. The session
    // before it and the one after it run with working sources.
    panne = liste.echecResume = true;
    c.ecrire(*s);
    panne = liste.echecResume = false;
    EXPECT_FALSE(s->IsOuvert());
    EXPECT_EQ(s->GetNiveau(), 0);
    EXPECT_EQ(b.vus, (std::vector<unsigned>{4746, 4800}));  // error code 5, then 4800
    Seance(*s, 2);  // untracked from now on
    s.reset();
    // Neither the start of the reopened course nor the session after the failure may be in the
    // file: it stays at the last commit.
    EXPECT_EQ(suivitest::Lire(Fichier()), avant);
  }
}

TEST_F(Enregistreur, ReadOnlyFolderIsSaidOnceAndShowsWhatTheFileHolds) {
  {
    auto s = Nouveau();
    ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
    Seance(*s, 1);  // word 1 pronounced with a score of 5
  }
  const std::string chemin = Fichier();
  const std::string avant = suivitest::Lire(chemin);
  const int r = suivitest::DansUnEnfant(d.racine, [&] {
    std::vector<MessageMontre> vus;
    SetRepondeurMessages([&](const MessageMontre& m) {
      vus.push_back(m);
      return msgbox::IDOK;
    });
    // Mode 0555 lets the folder be listed and its file be read, but nothing be created, renamed or
    // deleted in it. An opening can thus succeed and show results, while a commit has no way to
    // write.
    if (::chmod((d / "Tracking/Anne00").c_str(), 0555) != 0) return 1;
    auto s = Nouveau();
    if (!s->Ouvrir(2, "Tracking", false) || !s->IsLectureSeule() || s->GetNiveau() != 2) return 2;
    s->OuvrirCours(kCours, "Title");
    int bas = 0, milieu = 0, total = 0;
    prononciation.GetStatistiques(CSuiviPrononciation::mots, bas, milieu, total);
    if (bas != 1 || milieu != 1) return 3;  // the file's success, shown
    s->FermerCours();
    Seance(*s, 2);  // work and commits, a course changed: nothing more is said
    if (!s->Ouvrir(2, "Tracking", false)) return 4;
    Seance(*s, 3);
    if (!s->IsOuvert() || s->GetNiveau() != 2) return 5;
    s.reset();
    // One message has to cover two openings, three courses and all the commits attempted in them.
    if (vus.size() != 1 || vus[0].numero != CSuiviEleve::kTexteDossierLectureSeule) return 6;
    if (!vus[0].texte.ends_with(" " + d / "Tracking/Anne00")) return 7;  // which folder
    return 0;
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(suivitest::Lire(chemin), avant);
  EXPECT_EQ(suivitest::Contenu(d / "Tracking/Anne00"), Noms{"course.fup"});
}

// A folder that refuses the commit: read-only, or a disk that is full.
enum class Panne { lectureSeule, disquePlein };

TEST_F(Enregistreur, CommitThatCannotBeWrittenShowsTheMessagesAndKeepsTheEarlierData) {
  for (Panne panne : {Panne::lectureSeule, Panne::disquePlein}) {
    SCOPED_TRACE(int(panne));
    // Each kind of failure has its own learner, so the second turn does not start from the file of
    // the first.
    const std::string code = panne == Panne::lectureSeule ? "Ro00" : "Full00";
    {
      auto s = Nouveau(panne == Panne::lectureSeule ? "Ro" : "Full");
      ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
      s->OuvrirCours(kCours, "Title");
      s->FermerCours();
    }
    const std::string chemin = Fichier(code);
    const std::string avant = suivitest::Lire(chemin);
    const int r = suivitest::DansUnEnfant(d.racine, [&] {
      std::vector<unsigned> vus;
      SetRepondeurMessages([&](const MessageMontre& m) {
        vus.push_back(m.numero);
        return msgbox::IDOK;
      });
      auto s = Nouveau(panne == Panne::lectureSeule ? "Ro" : "Full");
      if (!s->Ouvrir(2, "Tracking", false)) return 1;
      s->OuvrirCours(kCours, "Title");
      Evt::DebutDialogue debut;
      // This event is recorded while the folder still accepts writes. Opening has therefore
      // succeeded with work waiting, and the failure arranged below can only hit the commit.
      s->EnregistrerEvenement(debut);
      if (panne == Panne::lectureSeule) {
        ::chmod((d / ("Tracking/" + code)).c_str(), 0555);
      } else {
        // By default the system ends a process that goes beyond its file size limit. With the
        // signal ignored, the write returns an error instead, which the recorder can handle like a
        // full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Files may not grow past 1000 bytes. The hard limit is lowered as well and might not be
        // raised again, which does no harm as it ends with the child process.
        rlimit lim{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
      }
      Evt::FinDialogue fin;
      s->EnregistrerEvenement(fin);
      if (s->IsOuvert() || s->GetNiveau() != 0) return 2;
      if (vus != std::vector<unsigned>{4746, 4800}) return 3;
      s.reset();  // the destructor has nothing left to write and throws nothing
      return 0;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(suivitest::Lire(chemin), avant);
    // Also shows that the failed commit left no temporary file beside the learner's own.
    EXPECT_EQ(suivitest::Contenu(d / ("Tracking/" + code)), Noms{"course.fup"});
  }
}

TEST_F(Enregistreur, SigtermSetsTheFlagAndWakesThePipe) {
  // The flag and the pipe are shared by the whole process, so a request left by earlier code is
  // cleared before the signal is raised.
  CSuiviEleve::OublierArret();
  CSuiviEleve::InstallerSignalArret();
  EXPECT_FALSE(CSuiviEleve::ArretDemande());
  ::raise(SIGTERM);
  EXPECT_TRUE(CSuiviEleve::ArretDemande());
  pollfd p{CSuiviEleve::DescripteurArret(), POLLIN, 0};
  // The timeout is 0, so the byte must already be in the pipe when raise returns. After
  // OublierArret the same call finds nothing, which shows that the pipe is emptied along with the
  // flag.
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  CSuiviEleve::OublierArret();
  EXPECT_FALSE(CSuiviEleve::ArretDemande());
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  // Gives the signal back its normal effect, so that the test program can be ended by it again.
  std::signal(SIGTERM, SIG_DFL);
}

TEST_F(Enregistreur, EndingACourseWhenNoneIsOpenDoesNothing) {
  auto s = Nouveau();
  ASSERT_TRUE(s->Ouvrir(2, "Tracking", false));
  const std::string avant = suivitest::Lire(Fichier());
  s->FermerCours();
  EXPECT_EQ(suivitest::Lire(Fichier()), avant);
  // Closed recorder: events still reach the keepers, nothing is written.
  CSuiviEleve ferme(dialogue, prononciation, video, liste);
  Envoyer<Evt::DebutDialogue>(ferme);
  EXPECT_EQ(dialogue.GetMode(), CSuiviDialogue::dialogue);
  ferme.OuvrirCours(kCours, "T");
  // A course needs an opened recorder. Without Ouvrir the call is accepted and leaves no course
  // open.
  EXPECT_FALSE(ferme.IsCoursOuvert());
}

}  // namespace
