// The exercise list as the recorder and the statistics screen reach it: the counts of the bars,
// the reset, and the course results written into the tracking file and read back at the next start.
#include <gtest/gtest.h>

#include "content/data/SessionDialogue.h"
#include "coursedata/course/CourseIndex.h"
#include "exercises/suivi/SuiviProgramme.h"
#include "platform/base/File.h"
#include "tests/exercises/list/CoursFixture.h"
#include "tests/support/Dossiers.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"

namespace {

class Adaptateur : public CoursFixture {
 protected:
  void SetUp() override {
    CoursFixture::SetUp();
    Charger({{"EXERCICE.INI", "[Type2]\nNb=2\n[Type7]\nNb=1\n"}, {"Type2.enf", Enf(2, 2, {}, 3)},
             {"Type7.enf", Enf(7, 1, {}, 2)}});
  }
  void Etats() {
    auto& e = Set0(2).exercices;  // one part each until an exercise is read
    ASSERT_EQ(e.size(), 2u);
    e[0].parties[0].meilleur = esReussi;
    e[1].parties[0].meilleur = esSolution;
  }
};

TEST_F(Adaptateur, CountsOfTheBarsComeFromTheBestStates) {
  Etats();
  CListeExercicesSuivi a(liste_);
  EXPECT_EQ(a.CompterResultats(6, 2), 1);
  EXPECT_EQ(a.CompterResultats(5, 2), 1);
  EXPECT_EQ(a.CompterResultats(0, 2), 2);
  EXPECT_EQ(a.CompterResultats(0, 7), 1);
  // The statistics rows over a recorder with this list: type 2 is the first bar.
  CSuiviDialogue d;
  CSuiviPrononciation p;
  SuiviVideo v;
  CSuiviEleve s(d, p, v, a);
  int bas, milieu, total;
  CDialogueStatistiques::TableBarres(&s)[0].valeurs(bas, milieu, total);
  EXPECT_EQ(std::tuple(bas, milieu, total), std::tuple(1, 2, 2));
  a.Reinitialiser();
  EXPECT_EQ(a.CompterResultats(6, 2), 0);
  // Without pages that make them, nothing is summarised.
  EXPECT_EQ(a.MakeSuiviExo(nullptr), nullptr);
  Suivi::QuestionVideo q;
  EXPECT_FALSE(a.GetQuestionVideo(nullptr, 1, q));
}

// Opens course ANG10001 for the default learner with `liste` behind the recorder, runs `f`, and
// ends the course.
void Suivre(CListeExercice& liste, const std::filesystem::path& base, const std::function<void()>& f) {
  CListeExercicesSuivi a(liste);
  CSuiviDialogue d;
  CSuiviPrononciation p;
  SuiviVideo v;
  CSuiviEleve s(d, p, v, a);
  s.SetDossierBase(base.string());
  ASSERT_TRUE(s.Ouvrir(0, "", false));
  s.OuvrirCours("ANG10001", "Title");
  f();
  s.FermerCours();
}

TEST_F(Adaptateur, CourseResultsGoThroughTheTrackingFile) {
  const auto base = dir_ / "donnees";
  Etats();
  Suivre(liste_, base, [] {});
  CListeExercice autre;
  ASSERT_TRUE(autre.Charger(Ini()));
  EXPECT_EQ(autre.CompterResultats(6, 2, nullptr, false, 1), 0);
  Suivre(autre, base, [&] {
    EXPECT_EQ(autre.CompterResultats(6, 2, nullptr, false, 1), 1);
    EXPECT_EQ(autre.CompterResultats(5, 2, nullptr, false, 1), 1);
  });
}

}  // namespace

namespace {

// The program's tracking as the application makes it, over the demo course.
class Programme : public CoursFixture {
 protected:
  void SetUp() override {
    CoursFixture::SetUp();
    const std::string description =
        base::ReadFileText(testsupport::DossierSources() + "/assets/democourse/course.txt");
    const base::Bytes octets = mkcourse::Encode(mkcourse::LireDescription(description, "course.txt"));
    ASSERT_EQ(cours.ChargerDonnees(octets.data(), octets.size()), octets.size());
  }
  CourseIndex cours;
};

TEST_F(Programme, InstallsTheRecorderAndTheSessionAndRemovesThem) {
  {
    CSuiviProgramme p(liste_, [this] { return &cours; }, [] { return nullptr; });
    EXPECT_EQ(GetEnregistreurSuivi(), &p.suivi);
    EXPECT_EQ(GetPartenairesSuivi(), &p.suivi);
    EXPECT_EQ(GetSuiviEleve(), &p.suivi);
    EXPECT_EQ(GetSessionDialogue(), &p.session);
    EXPECT_EQ(p.suivi.GetNbQuestions(), cours.GetNbQuestions());
    EXPECT_EQ(p.suivi.GetNbMotsGlossaire(), 0);
  }
  EXPECT_EQ(GetEnregistreurSuivi(), nullptr);
  EXPECT_EQ(GetSessionDialogue(), nullptr);
}

TEST_F(Programme, SavedSessionOfTheCurrentCourseIsFoundAndDeleted) {
  CSuiviProgramme p(liste_, [this] { return &cours; }, [] { return nullptr; });
  p.suivi.SetDossierBase((dir_ / "donnees").string());
  ASSERT_TRUE(p.suivi.Ouvrir(0, "", false));
  ASSERT_FALSE(cours.GetIdentifiant().empty());
  EXPECT_FALSE(p.session.Existe());
  const std::string dossier = p.suivi.GetDossierDialogue();
  SessionDialogue(dossier, (dir_ / "donnees" / "Dialog").string()).SauverSession(cours.GetIdentifiant(), 0, {{1, 1}});
  EXPECT_TRUE(p.session.Existe());
  p.session.Supprimer();
  EXPECT_FALSE(p.session.Existe());
}

}  // namespace
