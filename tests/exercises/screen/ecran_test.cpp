// The exercise screen: the first exercise chosen by the list (the demo course's among them),
// tabs only for the types that have a page, another exercise, tab switches, a damaged exercise
// file, and leaving and coming back through the view history.
#include <filesystem>

#include "tests/exercises/screen/EcranFixture.h"
#include "tests/support/Dossiers.h"

VLS_IMPLEMENT_SERIAL(CTypeEssai7, CTypeEssai, 1)

namespace ecrantest {
namespace {

using EcranTest = EcranFixture;

TEST_F(EcranTest, TheDemoCourseShowsItsFirstExercise) {
  const std::string ini = testsupport::DossierBuild() + "/demo/ANG10001/EXERCICE/EXERCICE.INI";
  ASSERT_TRUE(std::filesystem::exists(ini)) << ini;
  ASSERT_TRUE(liste.Charger(ini));
  // The test page takes the first part of a sentence-ordering exercise as its answer.
  g_essai.cle = "PART1";
  Ouvrir();
  CTypeEssai* p = Page();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ecran->GetOngletCourant(), 1) << "type 2 comes first";
  EXPECT_GE(p->GetNumber(), 1);
  EXPECT_LE(p->GetNumber(), 2);
  EXPECT_EQ(p->GetState(), esMontre);
  EXPECT_EQ(p->m_attendu, p->GetNumber() == 1 ? "A coffee" : "No,");
  EXPECT_TRUE(ecran->IsAutreVoulu());
  // Only the type with a page has a tab, and it is the selected one.
  for (int t = 1; t <= 11; ++t) {
    CBoutonDeSprite* b = ecran->GetBouton(CExercice::kPremierOnglet + t - 1);
    ASSERT_NE(b, nullptr) << t;
    EXPECT_EQ(b->IsVisible(), t == 2) << t;
    EXPECT_EQ(b->IsDesactive(), t != 2) << t;
  }
  EXPECT_EQ(ecran->GetBouton(CExercice::kPremierOnglet + 1)->GetJeuImages(), 2);
  EXPECT_FALSE(ecran->GetBouton(CExercice::kCmdAutre)->IsDesactive());
  EXPECT_FALSE(ecran->GetBouton(CExercice::kCmdMicro)->IsVisible()) << "not answered by voice";
  // The page has the common elements of its type in the skin.
  for (int id : {CTypeBase::kCmdVerifier, CTypeBase::kCmdSolution}) EXPECT_NE(p->GetBouton(id), nullptr) << id;
  EXPECT_NE(p->GetFenTexte(CTypeBase::kTexteMessage), nullptr);
  EXPECT_EQ(Progres(p), "0/2");
  // The exercise counts as shown, and the right answer is praised and counted.
  EXPECT_EQ(liste.GetResult(0, 2, p->GetNumber())->parties[0].etat, esMontre);
  p->Repondre(p->m_attendu);
  Commande(CTypeBase::kCmdVerifier);
  EXPECT_EQ(Joue(), "GOOD1.WAV");
  EXPECT_EQ(Progres(p), "1/2");
  // Another exercise follows.
  const int avant = p->GetNumber();
  Commande(CExercice::kCmdAutre);
  ASSERT_NE(Page(), nullptr);
  EXPECT_NE(Page()->GetNumber(), avant);
  EXPECT_EQ(Page()->GetState(), esMontre);
}

TEST_F(EcranTest, OpenedFromADialogueQuestionItsExerciseComesFirst) {
  index.clear();
  Exercices(2, {"a1", "a2", "a3"});
  Charger("Q3=3\n");
  // Type 2 was the last made current, at exercise 1: without the question the search from there
  // would give exercise 2.
  CContexteExercice derniere;
  ASSERT_EQ(liste.SetCourant(2, 0, derniere), 2);
  CContexte question(3);
  question.SetType(CContexte::typeQuestion);
  ASSERT_TRUE(question.IsQuestion());
  Ouvrir(&question);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetNumber(), 3);
  // The page's own place is its exercise, not the question.
  std::unique_ptr<CContexte> place(ecran->GetContexte());
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->IsExercice());
}

TEST_F(EcranTest, ATypeWithoutPageIsNeverChosen) {
  index.clear();
  Exercices(2, {"a1"});
  Exercices(7, {"b1", "b2"});
  Charger();
  CExercice::SetClassePage(2, nullptr);
  CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CTypeEssai7));
  Ouvrir();
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetType(), 7);
  EXPECT_EQ(ecran->GetOngletCourant(), 6);
  EXPECT_FALSE(ecran->GetBouton(CExercice::kPremierOnglet + 1)->IsVisible());
  // Its tab command does nothing.
  Commande(CExercice::kPremierOnglet + 1);
  EXPECT_EQ(ecran->GetOngletCourant(), 6);
  EXPECT_EQ(ecran->GetPage(2), nullptr);
  // Only exercise pages can be registered.
  CExercice::SetClassePage(3, VLS_RUNTIME_CLASS(CVueSprite));
  EXPECT_EQ(CExercice::GetClassePageType(3), nullptr);
  CExercice::SetClassePage(12, VLS_RUNTIME_CLASS(CTypeEssai));
  EXPECT_EQ(CExercice::GetClassePageType(12), nullptr);
}

TEST_F(EcranTest, TabsOfTypesWithoutPartsOrGlossaryAreDisabled) {
  index.clear();
  Exercices(2, {"a1"});
  Charger("[Type7]\nNb=0\n");
  CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CTypeEssai7));
  CExercice::SetClassePage(11, VLS_RUNTIME_CLASS(CTypeEssai));
  Ouvrir();
  struct Cas {
    int type;
    bool visible, actif;
  };
  for (const Cas& c : {Cas{2, true, true}, Cas{7, true, false}, Cas{11, true, false}, Cas{5, false, false}}) {
    CBoutonDeSprite* b = ecran->GetBouton(CExercice::kPremierOnglet + c.type - 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->IsVisible(), c.visible) << c.type;
    EXPECT_EQ(!b->IsDesactive(), c.actif) << c.type;
  }
}

TEST_F(EcranTest, SwitchingTabsRunsEachPagesClock) {
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  ThePreferences().SetInt("MAIN", "Timing", 2);
  index.clear();
  Exercices(2, {"a1"});
  Exercices(7, {"b1"});
  Charger();
  CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CTypeEssai7));
  Ouvrir();
  CTypeEssai* deux = Page();
  ASSERT_NE(deux, nullptr);
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), &deux->GetEvenementFin());
  Commande(CExercice::kPremierOnglet + 6);
  ASSERT_EQ(ecran->GetOngletCourant(), 6);
  CTypeEssai* sept = Page();
  ASSERT_NE(sept, nullptr);
  EXPECT_EQ(sept->GetType(), 7);
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), &sept->GetEvenementFin());
  Commande(CExercice::kPremierOnglet + 1);
  EXPECT_EQ(Page(), deux) << "the page of a tab is kept";
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), &deux->GetEvenementFin());
}

TEST_F(EcranTest, AnotherExerciseOnlyOnceTheBegunOneIsFinished) {
  CTypeEssai* p = Premiere({"a1", "a2", "a3"});
  ASSERT_NE(p, nullptr);
  const int premier = p->GetNumber();
  p->Repondre("x");
  EXPECT_FALSE(ecran->IsAutreVoulu());
  EXPECT_TRUE(ecran->GetBouton(CExercice::kCmdAutre)->IsDesactive());
  for (int cmd : {CExercice::kCmdAutre, CExercice::kCmdPageSuivante}) {
    Commande(cmd);
    EXPECT_EQ(Page(), p) << cmd;
  }
  Commande(CTypeBase::kCmdSolution);
  EXPECT_TRUE(ecran->IsAutreVoulu());
  Commande(CExercice::kCmdPageSuivante);
  ASSERT_NE(Page(), nullptr);
  EXPECT_NE(Page()->GetNumber(), premier);
  EXPECT_EQ(Resultat(0, premier).parties[0].etat, esSolution) << "the old page stored its result";
  EXPECT_FALSE(ecran->GetBouton(CExercice::kCmdAutre)->IsDesactive());
  // A page only shown may be replaced as it is.
  const int second = Page()->GetNumber();
  Commande(CExercice::kCmdAutre);
  ASSERT_NE(Page(), nullptr);
  EXPECT_NE(Page()->GetNumber(), second);
}

TEST_F(EcranTest, ADamagedExerciseFileGivesItsMessageAndTheWayBack) {
  Cours({"a1"});
  std::filesystem::remove(dir / "course/EXERCICE/Type2.enf");
  Ouvrir();
  EXPECT_EQ(Page(), nullptr);
  EXPECT_EQ(ecran->GetOngletCourant(), -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].numero, 4748u);
  bureau.desk->ProcessPending();
  EXPECT_NE(std::find(cadre.commandes.begin(), cadre.commandes.end(), CExercice::kCmdRetour), cadre.commandes.end());
  // The screen still answers its commands without a page.
  Commande(CExercice::kCmdAutre);
  Commande(CTypeBase::kCmdVerifier);
  Commande(CExercice::kCmdMicro);
  ecran->OnControle(&ecran->GetChrono(), 0);
}

// An exercise that cannot be read is told (its file named) and passed over: the next exercise
// shows, of the same type where one is left, else of another type.
TEST_F(EcranTest, AnExerciseThatCannotBeReadGivesWayToTheNextOne) {
  struct Cas {
    const char* quoi;
    std::vector<std::string> deux;  // type 2's answers ("-": the block is cut from the file)
    bool fichierDeux;               // type 2's file is there
    std::vector<std::string> sept;  // type 7's answers, none: no type 7
    int type, numero;               // the page shown
    size_t messages;                // messages naming the file
  };
  const Cas cas[] = {
      {"a block cut from the file", {"a1", "-", "a3"}, true, {}, 2, 3, 1},
      {"two blocks cut", {"a1", "-", "-"}, true, {}, 2, 1, 2},
      {"no file of the type: one message, the next type", {"a1", "a2", "a3"}, false, {"b1"}, 7, 1, 1},
      {"every block of the type cut", {"-", "-"}, true, {"b1", "b2"}, 7, 2, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    index.clear();
    std::vector<std::string> deux = c.deux;
    for (auto& r : deux)
      if (r == "-") r = "x";
    Exercices(2, deux);
    if (!c.sept.empty()) Exercices(7, c.sept);
    // The cut blocks leave the file; the index still announces them.
    std::string enf;
    for (size_t i = 0; i < c.deux.size(); ++i) {
      if (c.deux[i] == "-") continue;
      char s[16];
      std::snprintf(s, sizeof s, "{%03d}\n", int(i + 1));
      enf += std::string(s) + "[Type2]\nRECO=0\nANSWER=" + c.deux[i] + "\n";
    }
    const std::string fichier = dir / "course/EXERCICE/Type2.enf";
    testsupport::Write(fichier, enf);
    if (!c.fichierDeux) std::filesystem::remove(fichier);
    Charger();
    // From exercise 1 on, the search starts at exercise 2.
    CContexteExercice depart;
    ASSERT_EQ(liste.SetCourant(2, 0, depart), 2);
    if (!c.sept.empty()) {
      CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CTypeEssai7));
      ASSERT_EQ(liste.SetCourant(7, 0, depart), 7);
    }
    messages.clear();
    cadre.commandes.clear();
    Ouvrir();
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->GetType(), c.type);
    EXPECT_EQ(Page()->GetNumber(), c.numero);
    EXPECT_EQ(ecran->GetOngletCourant(), c.type - 1);
    EXPECT_EQ(messages.size(), c.messages);
    // The file's message (its text names the file; this test has no language library).
    for (const MessageMontre& m : messages) EXPECT_EQ(m.numero, 4748u);
    bureau.desk->ProcessPending();
    EXPECT_EQ(std::count(cadre.commandes.begin(), cadre.commandes.end(), CExercice::kCmdRetour), 0);
    Quitter();
    ecran.reset();
    CExercice::SetClassePage(7, nullptr);
  }
}

TEST_F(EcranTest, AnotherExercisePassesOverOneThatCannotBeRead) {
  index.clear();
  Exercices(2, {"a1", "a2", "a3"});
  testsupport::Write(dir / "course/EXERCICE/Type2.enf",
                     "{001}\n[Type2]\nRECO=0\nANSWER=a1\n{003}\n[Type2]\nRECO=0\nANSWER=a3\n");
  Charger();
  CContexteExercice depart;
  ASSERT_EQ(liste.SetCourant(2, 2, depart), 2);
  Ouvrir();
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetNumber(), 1) << "on from exercise 3, wrapping";
  EXPECT_TRUE(messages.empty());
  Commande(CExercice::kCmdAutre);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetNumber(), 3) << "exercise 2 passed over";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(liste.EstIllisible(2, 2));
  // The list keeps passing over it: a second time gives no message.
  Commande(CExercice::kCmdAutre);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetNumber(), 1);
  EXPECT_EQ(messages.size(), 1u);
  bureau.desk->ProcessPending();
  EXPECT_EQ(std::count(cadre.commandes.begin(), cadre.commandes.end(), CExercice::kCmdRetour), 0);
}

TEST_F(EcranTest, ABlockWithoutItsDataIsNotShownAndTheTabIsKept) {
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  index.clear();
  Exercices(2, {"a1"});
  Exercices(7, {""});
  Charger();
  CExercice::SetClassePage(7, VLS_RUNTIME_CLASS(CTypeEssai7));
  Ouvrir();
  CTypeEssai* p = Page();
  ASSERT_NE(p, nullptr);
  Commande(CExercice::kPremierOnglet + 6);
  EXPECT_EQ(ecran->GetOngletCourant(), 1);
  EXPECT_EQ(Page(), p);
  EXPECT_EQ(ecran->GetPage(7), nullptr);
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), &p->GetEvenementFin()) << "the kept page's clock runs again";
}

TEST_F(EcranTest, LeavingAndComingBackKeepsTheResults) {
  CTypeEssai* p = Premiere({"a1", "a2"});
  ASSERT_NE(p, nullptr);
  const int n = p->GetNumber();
  p->Repondre("a" + std::to_string(n));
  Commande(CTypeBase::kCmdVerifier);
  Quitter();
  const base::Bytes octets = Ecrire(*ecran);
  ecran.reset();
  EXPECT_EQ(Resultat(0, n).parties[0].etat, esReussi);

  ecran = Lire(octets);
  ASSERT_NE(ecran, nullptr);
  ASSERT_TRUE(ecran->Create(&cadre, {0, 0, 1024, 768}));
  cadre.SetActiveView(ecran.get());
  ecran->Activer();
  ecran->Placer(&dib, 0, 0, 1024, 768, 0, 0);
  ecran->Demarrer();
  bureau.desk->ProcessPending();
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->GetNumber(), n);
  EXPECT_EQ(Page()->GetState(), esReussi);
  EXPECT_TRUE(Page()->GetBouton(CTypeBase::kCmdVerifier)->IsDesactive());
  EXPECT_EQ(Resultat(0, n).parties[0].etat, esReussi);
  EXPECT_EQ(Resultat(1, n).parties[0].meilleur, esReussi);
}

// The screen as the learner sees it on a display set; VLS_SNAPSHOT_DIR keeps the picture.
class VueTest : public EcranFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    config.jeu = GetParam();
    if (config.jeu[2] == '6') largeur = 640, hauteur = 480;
    if (config.jeu[0] == 'L') bpp = 8;
    EcranFixture::SetUp();
    // The program's five palette pictures make the tables and, at 8 bits, the global palette, as
    // the start-up does.
    std::vector<gfx::Img> images(5);
    const char* noms[] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
    for (size_t i = 0; i < 5; ++i)
      gfx::AnyDecoder::Read(images[i], testsupport::DossierBin() + "/" + noms[i]);
    ASSERT_TRUE(CreerPalette(images.data(), 5));
  }
  void TearDown() override {
    TablePalettes::Instance().SupprimerGlobale();
    EcranFixture::TearDown();
  }
  // Whether some pixel of a rectangle (places at 1024 x 768) is near a colour.
  bool Contient(const gfx::Img& shot, gfx::Rect r, gfx::Color c) const {
    for (int y = r.top * hauteur / 768; y < r.bottom * hauteur / 768; ++y)
      for (int x = r.left * largeur / 1024; x < r.right * largeur / 1024; ++x)
        if (Proche(shot.GetColor(x, y), c)) return true;
    return false;
  }
  bool Proche(gfx::Color a, gfx::Color b) const {
    // The 8-bit sets show the nearest entry of the colour cube.
    const int tol = bpp == 8 ? 48 : 8;
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(gfx::GetRValue(a), gfx::GetRValue(b)) <= tol && d(gfx::GetGValue(a), gfx::GetGValue(b)) <= tol &&
           d(gfx::GetBValue(a), gfx::GetBValue(b)) <= tol;
  }
};

TEST_P(VueTest, TheScreenDrawsItsSkin) {
  Cours({"a1"});
  Ouvrir();
  ASSERT_NE(Page(), nullptr);
  bureau.desk->UpdateWindows();
  const gfx::Img shot = bureau.desk->Snapshot();
  if (const char* d = std::getenv("VLS_SNAPSHOT_DIR")) gfx::WritePng(shot, std::string(d) + "/exo-" + GetParam() + ".png");
  // Places at 1024 x 768, scaled to the set.
  auto at = [&](int x, int y) { return shot.GetColor(x * largeur / 1024, y * hauteur / 768); };
  auto proche = [&](gfx::Color a, gfx::Color b) { return Proche(a, b); };
  EXPECT_TRUE(proche(at(500, 30), gfx::RGB(0x1b, 0x49, 0x65))) << "the title band";
  EXPECT_TRUE(proche(at(500, 400), gfx::RGB(0xff, 0xff, 0xff))) << "the page on its panel";
  EXPECT_TRUE(proche(at(10, 400), gfx::RGB(0xf1, 0xf7, 0xfb))) << "paper";
  EXPECT_TRUE(proche(at(112 + 15, 80 + 40), gfx::RGB(0xff, 0xd1, 0x66))) << "the selected tab";
  EXPECT_TRUE(proche(at(24 + 400 + 15, 128 + 476 + 28), gfx::RGB(0xff, 0xff, 0xff))) << "the panel left of the buttons";
  EXPECT_TRUE(Contient(shot, {24 + 800, 128 + 476, 24 + 856, 128 + 532}, gfx::RGB(0x1b, 0x49, 0x65))) << "the check button";
  EXPECT_FALSE(Contient(shot, {24 + 400, 128 + 476, 24 + 456, 128 + 532}, gfx::RGB(0x1b, 0x49, 0x65))) << "no button";
  EXPECT_FALSE(Contient(shot, {744, 84, 880, 124}, gfx::RGB(0x1b, 0x49, 0x65))) << "no clock without a time limit";
}

TEST_P(VueTest, ASucceededPageShowsItsPictureAndTheClockItsPlate) {
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  ThePreferences().SetInt("MAIN", "Timing", 4);
  Cours({"a1"});
  Ouvrir();
  ASSERT_NE(Page(), nullptr);
  const gfx::Color ink = gfx::RGB(0x1b, 0x49, 0x65), right = gfx::RGB(0x2a, 0x9d, 0x8f);
  bureau.desk->UpdateWindows();
  EXPECT_TRUE(Contient(bureau.desk->Snapshot(), {744, 84, 880, 124}, ink)) << "the clock's plate";
  EXPECT_FALSE(Contient(bureau.desk->Snapshot(), {24 + 408, 128 + 180, 24 + 568, 128 + 340}, right));
  Page()->Repondre("a1");
  Commande(CTypeBase::kCmdVerifier);
  bureau.desk->UpdateWindows();
  const gfx::Img shot = bureau.desk->Snapshot();
  if (const char* d = std::getenv("VLS_SNAPSHOT_DIR"))
    gfx::WritePng(shot, std::string(d) + "/exo-reussi-" + GetParam() + ".png");
  EXPECT_TRUE(Contient(shot, {24 + 408, 128 + 180, 24 + 568, 128 + 340}, right)) << "the succeeded picture";
}

INSTANTIATE_TEST_SUITE_P(Jeux, VueTest, ::testing::Values("E10", "L06", "E06", "L10"));

}  // namespace
}  // namespace ecrantest
