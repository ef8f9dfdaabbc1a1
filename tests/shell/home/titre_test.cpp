// The course title control on the program's "Titre" skin of the four display sets, drawn into a
// screen of the program's "CREDI" skin (a title band of ink): which window shows which title, where
// the text lands, and the language banner.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens/vue/Sprite.h"
#include "shell/home/KestumelView.h"
#include "shell/home/TitreVue.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/TempDir.h"

using namespace accueiltest;
namespace fs = std::filesystem;

namespace {

// A screen with a title band whose own title the test chooses.
class EcranTitre : public CVueSprite {
 public:
  std::string titre;
  std::string GetTitre() override { return titre; }
  gfx::Rect Placer(CDibDC* dc, int g, int h, int d, int b, int ox, int oy) override {
    const gfx::Rect r = CBufferView::Placer(dc, g, h, d, b, ox, oy);
    Charger(ConfigEcran()->GetFichierEcran("CREDI"));
    return r;
  }
};

class TitreTest : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override {
    Demarrer(GetParam());
    app->titreCours = "At the cafe";
  }
  void TearDown() override {
    ecran.reset();
    accueil.reset();
    Arreter();
  }
  // A new screen with the control, placed as the main window does.
  void Montrer(const std::string& titreEcran) {
    ecran = std::make_unique<EcranTitre>();
    ecran->titre = titreEcran;
    ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur}));
    ecran->AjouterControle(&titre);
    ASSERT_TRUE(ecran->Activer());
    ecran->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur, 0, 0);
    desk->ProcessPending();
  }
  // White pixels of the title band between x1 and x2 (1024 places).
  int Blancs(const gfx::Img& img, int x1, int x2) {
    int n = 0;
    for (int y = jeu_.Echelle(8); y < jeu_.Echelle(64); ++y)
      for (int x = jeu_.Echelle(x1); x < jeu_.Echelle(x2); ++x) n += img.GetColor(x, y) == gfx::RGB(255, 255, 255);
    return n;
  }
  std::string Texte(ui::UINT id) {
    CFenTexte* f = titre.GetFenetre(id);
    return f ? f->GetTexteComplet() : "(none)";
  }

  CTitreVue titre;
  std::unique_ptr<EcranTitre> ecran;
  std::unique_ptr<CKestumelView> accueil;
};

TEST_P(TitreTest, ACourseTitleAloneIsCentredInTheBand) {
  Montrer("");
  EXPECT_EQ(Texte(CTitreVue::kCoursSeul), "At the cafe");
  EXPECT_EQ(Texte(CTitreVue::kCours), "");
  EXPECT_EQ(Texte(CTitreVue::kEcran), "");
  const gfx::Rect r = titre.GetFenetre(CTitreVue::kCoursSeul)->GetRectInParent();
  EXPECT_EQ(r, gfx::Rect(jeu_.Echelle(104), jeu_.Echelle(8), jeu_.Echelle(920), jeu_.Echelle(64)));
  const gfx::Img img = Ecran();
  EXPECT_GT(Blancs(img, 440, 584), 0) << "the text stands around the middle";
  EXPECT_EQ(Blancs(img, 104, 300), 0);
  EXPECT_EQ(Blancs(img, 724, 920), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_P(TitreTest, AScreenTitleMovesTheCourseTitleLeftAndStandsRight) {
  Montrer("");
  titre.SetBanniere("ANG");
  Montrer("Statistics");
  EXPECT_EQ(Texte(CTitreVue::kCours), "At the cafe");
  EXPECT_EQ(Texte(CTitreVue::kEcran), "Statistics");
  EXPECT_EQ(Texte(CTitreVue::kCoursSeul), "");
  EXPECT_EQ(titre.GetTitreEcranAffiche(), "Statistics");
  const gfx::Img img = Ecran();
  EXPECT_GT(Blancs(img, 104, 300), 0) << "the course title from the left, after the banner";
  EXPECT_GT(Blancs(img, 800, 1000), 0) << "the screen title at the right";
  EXPECT_EQ(Blancs(img, 400, 640), 0);
  // The program's faces keep the same places.
  VraiesPolices();
  Montrer("Statistics");
  const gfx::Img vrai = Ecran();
  Garder(vrai, "titre");
  EXPECT_GT(Blancs(vrai, 104, 300), 0);
  EXPECT_EQ(Blancs(vrai, 400, 640), 0);
}

// A tab change gives the screen another title and redraws only the page and the tabs: the new
// title is drawn all the same.
TEST_P(TitreTest, ANewScreenTitleIsDrawnWhenOnlyThePageIsRedrawn) {
  Montrer("Dictation");
  const gfx::Img avant = Ecran();
  ASSERT_GT(Blancs(avant, 800, 1000), 0);
  ecran->titre = "Missing word";
  ecran->Invalider({0, jeu_.Echelle(200), jeu_.largeur, jeu_.Echelle(400)});
  desk->ProcessPending();
  EXPECT_EQ(Texte(CTitreVue::kEcran), "Missing word");
  const gfx::Img apres = Ecran();
  EXPECT_GT(Blancs(apres, 800, 1000), 0) << "the title band lost the screen title";
  EXPECT_GT(Blancs(apres, 104, 300), 0) << "the course title stays";
}

// A redraw that reaches only part of a title (a window of the screen hidden under the band, the
// main window's refresh of the texts at (0, 0, 2, 2)) leaves its letters as they were: drawn
// again over themselves, their antialiased edges grew bolder where the background was not redrawn.
TEST_P(TitreTest, ARedrawOfPartOfTheBandLeavesTheTitlesAsTheyWere) {
  VraiesPolices();
  Montrer("Statistics");
  // The back buffer: the window is given only the zone redrawn, the rest shows at the next full copy.
  const gfx::Img avant = dib.GetImage();
  ASSERT_GT(Blancs(avant, 104, 300), 0);
  auto pareils = [&](const gfx::Img& img, int x1, int x2) {
    for (int y = 0; y < jeu_.Echelle(72); ++y)
      for (int x = jeu_.Echelle(x1); x < jeu_.Echelle(x2); ++x)
        if (img.GetColor(x, y) != avant.GetColor(x, y)) return false;
    return true;
  };
  struct Cas {
    const char* quoi;
    gfx::Rect zone;  // 1024 places
    const char* titreEcran;
  };
  for (const Cas& c : {Cas{"the left of the course title", {0, 0, 150, 72}, "Statistics"},
                       Cas{"the middle of the screen title", {880, 0, 940, 72}, "Statistics"},
                       Cas{"a corner, with a new screen title", {0, 0, 2, 2}, "Options"}}) {
    SCOPED_TRACE(c.quoi);
    ecran->titre = c.titreEcran;
    const gfx::Rect& z = c.zone;
    ecran->Invalider({jeu_.Echelle(z.left), jeu_.Echelle(z.top), jeu_.Echelle(z.right), jeu_.Echelle(z.bottom)});
    desk->ProcessPending();
    const gfx::Img apres = dib.GetImage();
    EXPECT_TRUE(pareils(apres, 0, 560)) << "the course title changed";
    if (c.titreEcran == std::string("Statistics")) EXPECT_TRUE(pareils(apres, 560, 1024)) << "the screen title changed";
    else EXPECT_GT(Blancs(apres, 800, 1000), 0) << "the new screen title is drawn";
  }
}

TEST_P(TitreTest, TheBannerOfTheCourseLanguageStandsAtTheLeftOfTheBand) {
  Montrer("");
  const gfx::Color sans = Ecran().GetColor(jeu_.Echelle(24) + 1, jeu_.Echelle(36));
  titre.SetBanniere("ANG");
  Montrer("");
  ASSERT_NE(titre.GetSpriteBanniere(), nullptr);
  EXPECT_EQ(titre.GetSpriteBanniere()->GetX(), jeu_.Echelle(24));
  EXPECT_NE(Ecran().GetColor(jeu_.Echelle(24) + 1, jeu_.Echelle(36)), sans) << "the banner's sun frame";
  // No course: the banner loaded before stays.
  titre.SetBanniere("");
  Montrer("");
  EXPECT_NE(titre.GetSpriteBanniere(), nullptr);
  // A language the skin has no banner for: none, and no message.
  titre.SetBanniere("XYZ");
  Montrer("");
  EXPECT_EQ(titre.GetSpriteBanniere(), nullptr);
  EXPECT_EQ(Ecran().GetColor(jeu_.Echelle(24) + 1, jeu_.Echelle(36)), sans);
  EXPECT_TRUE(messages.empty());
}

TEST_P(TitreTest, TheHomeScreenShowsNoTitleAndNoBanner) {
  titre.SetBanniere("ANG");
  accueil = std::make_unique<CKestumelView>();
  ASSERT_TRUE(accueil->Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur}));
  const gfx::Img vide = [&] {
    accueil->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur, 0, 0);
    return Ecran();
  }();
  accueil->AjouterControle(&titre);
  accueil->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur, 0, 0);
  accueil->InvaliderTout();
  const gfx::Img avec = Ecran();
  EXPECT_EQ(Texte(CTitreVue::kCoursSeul), "");
  EXPECT_EQ(Texte(CTitreVue::kCours), "");
  for (int y = 0; y < jeu_.Echelle(72); y += 3)
    for (int x = 0; x < jeu_.largeur; x += 3) ASSERT_EQ(avec.GetColor(x, y), vide.GetColor(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Jeux, TitreTest, ::testing::ValuesIn(kJeux),
                         [](const auto& i) { return std::string(i.param.nom); });

class TitreSansSkinTest : public ::testing::Test, public Base {
 protected:
  void SetUp() override {
    fs::copy_file(DossierProgramme() + "E10CREDI.ECE", dossier / "E10CREDI.ECE");
    Demarrer(kJeux[0], dossier.Dir(""));
  }
  void TearDown() override { Arreter(); }
  testsupport::TempDir dossier;
};

TEST_F(TitreSansSkinTest, WithoutItsSkinTheControlDetachesUntilTheNextPlacing) {
  app->titreCours = "At the cafe";
  CTitreVue titre;
  titre.SetBanniere("ANG");
  EcranTitre ecran;
  ASSERT_TRUE(ecran.Create(&desk->Root(), {0, 0, 1024, 768}));
  ecran.AjouterControle(&titre);
  ecran.Placer(&dib, 0, 0, 1024, 768, 0, 0);
  EXPECT_EQ(titre.GetVue(), nullptr);
  EXPECT_EQ(titre.GetDC(), nullptr);
  EXPECT_EQ(titre.GetFenetre(CTitreVue::kCoursSeul), nullptr);
  titre.Dessiner({0, 0, 1024, 768});  // detached: nothing to draw into
  EXPECT_TRUE(messages.empty()) << "reported in test mode only";
  ecran.DestroyWindow();
}

}  // namespace
