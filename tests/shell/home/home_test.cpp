// The home screen on the program's own skins of the four display sets, and on small skins that
// skinc builds from the manifests of this folder: loading, the commands its buttons post, the
// buttons it disables, a skin that lacks buttons, and a skin that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include "screens/vue/BoutonDeSprite.h"
#include "shell/home/KestumelDoc.h"
#include "shell/home/KestumelView.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/TempDir.h"

using namespace accueiltest;
namespace fs = std::filesystem;

namespace {

// Every button of the home skin: its command and the centre of its icon, in 1024 x 768 places.
struct BoutonAccueil {
  // The command doubles as the key for GetBouton, so one row ties a place on the screen to the
  // button expected there.
  int commande;
  int x, y;
};
// Each place is written as the corner plus the offset to the centre: the first card's is 72 + 136
// = 208 across and 168 + 76 = 244 down. The table must list the skin's buttons in full, since its
// size is compared with the number the screen loaded.
constexpr BoutonAccueil kBoutons[] = {
    {3787, 72 + 136, 168 + 76}, {3790, 376 + 136, 168 + 76}, {3791, 680 + 136, 168 + 76},
    {3792, 72 + 136, 392 + 76}, {3789, 376 + 136, 392 + 76}, {3786, 680 + 136, 392 + 76},
    {3794, 72 + 28, 624 + 28},  {3795, 252 + 28, 624 + 28},  {5010, 432 + 28, 624 + 28},
    {3797, 612 + 28, 624 + 28}, {5026, 792 + 28, 624 + 28},  {57665, 952 + 24, 12 + 24},
};

class AccueilTest : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override { Demarrer(GetParam()); }
  // The screen is a child of the desk's root window and is placed on dib, so it is released before
  // Arreter runs.
  void TearDown() override {
    vue.reset();
    Arreter();
  }
  // Makes and places the home screen as the main window does.
  CKestumelView& Ouvrir() {
    // On a second call the new screen is built before the assignment destroys the old one. A
    // reference returned by an earlier call is dead from then on.
    vue = std::make_unique<CKestumelView>();
    // EXPECT and not ASSERT here: a fatal assertion returns without a value, which a function
    // returning a reference does not allow.
    EXPECT_TRUE(vue->Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur}));
    EXPECT_TRUE(vue->Activer());
    vue->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur, 0, 0);
    EXPECT_TRUE(vue->Demarrer());
    desk->ProcessPending();
    return *vue;
  }
  std::unique_ptr<CKestumelView> vue;
};

TEST_P(AccueilTest, LoadsItsSkinWithEveryButtonInItsPlace) {
  CKestumelView& v = Ouvrir();
  ASSERT_TRUE(v.IsCharge()) << v.GetErreur();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(std::string(v.GetNomEcran()), "Acc");
  EXPECT_FALSE(v.HasBarreDesTaches());
  EXPECT_EQ(v.GetTitreCours(), "");
  EXPECT_EQ(v.GetTitre(), "");
  ASSERT_EQ(v.GetBoutons().size(), std::size(kBoutons));
  for (const BoutonAccueil& b : kBoutons) {
    // Turns the 1024 x 768 place into the pixels of the set under test: 208 across becomes 130 on
    // a screen 640 wide.
    const gfx::Point p = jeu_.Point(b.x, b.y);
    // The hit test and the lookup by command must give the same object, so a button that is
    // present but stands elsewhere fails.
    EXPECT_EQ(v.GetBoutonAuPoint(p.x, p.y), v.GetBouton(b.commande)) << b.commande;
    EXPECT_EQ(v.GetBouton(b.commande)->GetEtat(), 0) << b.commande;
  }
  // The background fills the screen.
  ASSERT_NE(v.GetFond(), nullptr);
  EXPECT_EQ(v.GetFond()->GetWidth(), jeu_.largeur);
  EXPECT_EQ(v.GetFond()->GetHeight(), jeu_.hauteur);
}

TEST_P(AccueilTest, EachButtonPostsItsCommandToTheMainWindow) {
  Ouvrir();
  for (const BoutonAccueil& b : kBoutons) {
    // Emptied before each click, so that the comparison with a one-element list also catches a
    // command posted twice or left over from the button before.
    principale.commandes.clear();
    Cliquer(jeu_.Point(b.x, b.y));
    EXPECT_EQ(principale.commandes, std::vector<int>{b.commande}) << b.commande;
  }
}

TEST_P(AccueilTest, ButtonsThatCannotServeAreDisabledAndPostNothing) {
  struct Cas {
    const char* quoi;
    void (*regler)(AppTest&);
    int commande;
  };
  // Each case changes one setting and names the one button it must disable. Lambdas without
  // captures convert to the plain function pointer of Cas.
  const Cas cas[] = {
      {"one course", [](AppTest& a) { a.nombreCours = 1; }, 3786},
      {"no course", [](AppTest& a) { a.nombreCours = 0; }, 3786},
      {"no help file", [](AppTest& a) { a.aide = false; }, 5010},
      {"no tutorial", [](AppTest& a) { a.tutoriel = false; }, 3797},
      {"no exercises", [](AppTest& a) { a.exercices = false; }, 3791},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // A fresh application for each case, or the setting changed by the case before would still
    // disable its button. The new object needs its main window set again.
    app = std::make_unique<AppTest>();
    app->m_pMainWnd = &principale;
    c.regler(*app);
    CKestumelView& v = Ouvrir();
    // All the buttons are checked, not just the one concerned: without a help file 5010 must be in
    // state 3 and the others in state 0.
    for (const BoutonAccueil& b : kBoutons)
      EXPECT_EQ(v.GetBouton(b.commande)->GetEtat(), b.commande == c.commande ? 3 : 0) << b.commande;
    principale.commandes.clear();
    // The command of each case stands in kBoutons, so the search below sets b before it is used.
    const BoutonAccueil* b = nullptr;
    for (const BoutonAccueil& x : kBoutons)
      if (x.commande == c.commande) b = &x;
    Cliquer(jeu_.Point(b->x, b->y));
    EXPECT_TRUE(principale.commandes.empty());
  }
}

TEST_P(AccueilTest, TheTutorialButtonShowsItsOwnTooltipOnlyWhenItCanStart) {
  EXPECT_EQ(Ouvrir().GetBouton(3797)->GetIdTexte(), 5025);
  // The setting is changed between two openings, and the tooltip is read from the newly made
  // screen, not from the first one.
  app->tutoriel = false;
  EXPECT_EQ(Ouvrir().GetBouton(3797)->GetIdTexte(), 0);
  // The other buttons keep the text of their skin, which is also their caption.
  EXPECT_EQ(vue->GetBouton(3787)->GetIdTexte(), 5704);
  ASSERT_NE(vue->GetBouton(3787)->GetPeintre(), nullptr);
  EXPECT_EQ(vue->GetBouton(3787)->GetPeintre()->GetTexte(), "Dialogue");
  EXPECT_EQ(vue->GetBouton(3797)->GetPeintre()->GetTexte(), "Tutorial");
  EXPECT_EQ(vue->GetBouton(57665)->GetPeintre(), nullptr) << "the quit button has no caption";
}

TEST_P(AccueilTest, CaptionsArePaintedInsideTheCards) {
  VraiesPolices();
  Ouvrir();
  const gfx::Img ecran = Ecran();
  Garder(ecran, "accueil");
  // The caption band of the dialogue card (8..264 x 132..184 inside it) holds dark text pixels
  // on the card's white.
  int sombres = 0;
  // In 1024 places the band runs from 80 to 336 across and from 300 to 352 down; Echelle brings
  // each bound to the set's pixels.
  for (int y = jeu_.Echelle(168 + 132); y < jeu_.Echelle(168 + 184); ++y)
    for (int x = jeu_.Echelle(72 + 8); x < jeu_.Echelle(72 + 264); ++x) {
      const gfx::Color c = ecran.GetColor(x, y);
      // The comparison adds 0 or 1 per pixel. Blue may go up to 79 where red and green stop at 59,
      // so a dark bluish ink counts too.
      sombres += gfx::GetRValue(c) < 60 && gfx::GetGValue(c) < 60 && gfx::GetBValue(c) < 80;
    }
  EXPECT_GT(sombres, 20);
}

// The French "Statistiques" and "Générique" ran over their pills' edges in every display set.
TEST_P(AccueilTest, EveryCaptionFitsItsPlaceInEveryInterfaceLanguage) {
  VraiesPolices();
  for (const char* langue : {"ANG", "FRA"}) {
    // The texts are replaced before the screen is opened, so that its captions are made in the
    // language of this pass.
    InitialiserTextesCode(langue, LanguageLibrary::Load(DossierProgramme() + langue + "45.LAN"));
    CKestumelView& v = Ouvrir();
    int legendes = 0;
    for (const BoutonAccueil& b : kBoutons) {
      CBoutonDeSprite* bouton = v.GetBouton(b.commande);
      ASSERT_NE(bouton, nullptr) << b.commande;
      const CTextePourBt* t = bouton->GetPeintre();
      // The quit button has no painter and is passed over here; the count after the loop keeps
      // other buttons from being skipped unnoticed.
      if (!t || !t->GetPolice()) continue;
      ++legendes;
      // A copy, so that taking the bold off for the measurement leaves the button's own font
      // alone.
      CPolice police = *t->GetPolice();
      police.SetGras(false);
      EXPECT_LE(police.Largeur(t->GetTexte()), t->GetRect().Width()) << langue << " " << t->GetTexte();
    }
    // Twelve buttons less the quit button.
    EXPECT_EQ(legendes, 11) << langue;
    // The screen made with this language goes before the next pass replaces the texts.
    vue.reset();
  }
}

TEST_P(AccueilTest, StoppingTheScreenStopsTheIntroSound) {
  CKestumelView& v = Ouvrir();
  EXPECT_TRUE(v.Arreter());
  EXPECT_EQ(app->arrets, 1);
}

// Runs every TEST_P of the fixture once per display set. The set's name ends the test's name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Jeux, AccueilTest, ::testing::ValuesIn(kJeux),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---- skins made for the test

class AccueilSkinTest : public ::testing::Test, public Base {
 public:
  void SetUp() override {
    // Plain pictures for the buttons of the small skins.
    gfx::Img fond(200, 150, 24);
    gfx::Canvas(fond).FillSolidRect(fond.GetRect(), gfx::RGB(0, 0, 160));
    gfx::WritePng(fond, dossier / "fond.png");
    const char* noms[4] = {"n.png", "p.png", "h.png", "d.png"};
    for (int i = 0; i < 4; ++i) {
      // A frame of the left-out colour (the top-left pixel's) around a plain fill.
      gfx::Img img(40, 40, 24);
      gfx::Canvas c(img);
      c.FillSolidRect(img.GetRect(), gfx::RGB(255, 255, 255));
      // Red is 0, 40, 80 and 120 in turn, which keeps the four pictures distinct.
      c.FillSolidRect({2, 2, 38, 38}, gfx::RGB(40 * i, 200, 0));
      gfx::WritePng(img, dossier / noms[i]);
    }
    // The program folder is the temporary "bin", so the home skin is whatever a test puts there as
    // E10Acc.ECE.
    Demarrer(kJeux[0], dossier.Dir("bin"));
  }
  void TearDown() override {
    vue.reset();
    Arreter();
  }
  // Compiles manifest `nom` of this folder as the home skin of the set.
  void Compiler(const std::string& nom) {
    // The manifest is copied beside the pictures written by SetUp.
    fs::copy_file(DossierSources() + "tests/shell/home/" + nom, dossier / nom, fs::copy_options::overwrite_existing);
    ASSERT_EQ(cfbtest::RunCommand(cfbtest::Quote(cfbtest::Bin("skinc")) + " " + cfbtest::Quote(dossier / nom) + " " +
                                  cfbtest::Quote(dossier / "bin/E10Acc.ECE")),
              0);
  }
  CKestumelView& Ouvrir() {
    vue = std::make_unique<CKestumelView>();
    EXPECT_TRUE(vue->Create(&desk->Root(), {0, 0, 1024, 768}));
    EXPECT_TRUE(vue->Activer());
    vue->Placer(&dib, 0, 0, 1024, 768, 0, 0);
    desk->ProcessPending();
    return *vue;
  }
  // Public, as the cases of a test reach it and Compiler through a reference to AccueilSkinTest,
  // which protected access would refuse from the derived test class.
  testsupport::TempDir dossier;
  std::unique_ptr<CKestumelView> vue;
};

TEST_F(AccueilSkinTest, ButtonsTheSkinLacksAreSkipped) {
  Compiler("partiel.txt");
  // These three settings concern 3786, 5010 and 3791, none of which this skin has: disabling them
  // must pass over the missing buttons without a message.
  app->nombreCours = 1;
  app->aide = false;
  app->exercices = false;
  CKestumelView& v = Ouvrir();
  ASSERT_TRUE(v.IsCharge()) << v.GetErreur();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(v.GetBoutons().size(), 2u);
  EXPECT_EQ(v.GetBouton(3787)->GetEtat(), 0);
  EXPECT_EQ(v.GetBouton(3797)->GetIdTexte(), 5025);
  EXPECT_EQ(v.GetBouton(3786), nullptr);
  Cliquer({30, 30});
  EXPECT_EQ(principale.commandes, std::vector<int>{3787});
}

TEST_F(AccueilSkinTest, ASkinThatCannotBeReadLeavesAnEmptyScreenAndSaysWhichFile) {
  struct Cas {
    const char* quoi;
    std::function<void(AccueilSkinTest&)> faire;
  };
  const Cas cas[] = {
      {"missing", [](AccueilSkinTest&) {}},
      {"not a compound file",
       [](AccueilSkinTest& t) { testsupport::Write(t.dossier / "bin/E10Acc.ECE", std::string(3000, 'x')); }},
      {"cut short",
       [](AccueilSkinTest& t) {
         // Unlike the file of x's, this one begins as a real skin does and fails only further on.
         fs::copy_file(DossierProgramme() + "E10Acc.ECE", t.dossier / "bin/E10Acc.ECE", fs::copy_options::overwrite_existing);
         fs::resize_file(t.dossier / "bin/E10Acc.ECE", 1536);
       }},
      {"without a background", [](AccueilSkinTest& t) { t.Compiler("sansfond.txt"); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::error_code ec;
    // Each case starts with no skin, which is all that "missing" needs. With ec a failure to
    // remove does not throw.
    fs::remove(dossier / "bin/E10Acc.ECE", ec);
    c.faire(*this);
    // Cleared once the case is prepared, so the single message expected below comes from this
    // opening.
    messages.clear();
    CKestumelView& v = Ouvrir();
    EXPECT_FALSE(v.IsCharge());
    EXPECT_FALSE(v.GetErreur().empty());
    EXPECT_TRUE(v.GetBoutons().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].texte.find("E10Acc.ECE"), std::string::npos) << messages[0].texte;
    // Nothing is left to click.
    Cliquer({30, 30});
    EXPECT_TRUE(principale.commandes.empty());
  }
}

TEST_F(AccueilSkinTest, ACourseWhoseFolderIsGoneIsDroppedOnCreation) {
  const std::string racine = dossier.Dir("cours");
  // Only the first course gets its folder; the second, numbered 2, has none.
  fs::create_directories(racine + "ANG10001");
  CResumeCours present(racine, "ANG", 1, 1, "Here", "Here");
  CResumeCours parti(racine, "ANG", 1, 2, "Gone", "Gone");
  struct Cas {
    const char* quoi;
    CResumeCours* cours;
    bool reconstruit;
  };
  for (const Cas& c : {Cas{"folder there", &present, false}, Cas{"folder gone", &parti, true}, Cas{"no course", nullptr, true}}) {
    SCOPED_TRACE(c.quoi);
    app->cours = c.cours;
    app->constructions = app->changements = 0;
    // Constructing the view is enough: the course is checked before any window is created or
    // placed.
    CKestumelView v;
    EXPECT_EQ(app->constructions, c.reconstruit ? 1 : 0);
    EXPECT_EQ(app->changements, c.reconstruit ? 1 : 0);
    // A kept course must be the same object. The last case leaves a null pointer, so the
    // application does not keep the address of a local course.
    EXPECT_EQ(app->cours, c.reconstruit ? nullptr : c.cours);
  }
}

TEST(KestumelDoc, KeepsOnlyTheModifiedFlag) {
  std::unique_ptr<CObject> o(VLS_RUNTIME_CLASS(CKestumelDoc)->CreateObject());
  auto* doc = dynamic_cast<CKestumelDoc*>(o.get());
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->OnNewDocument());
  EXPECT_FALSE(doc->IsModified());
  doc->SetModifiedFlag();
  EXPECT_TRUE(doc->IsModified());
  // The second call comes on a modified document, and shows that OnNewDocument itself clears the
  // flag.
  EXPECT_TRUE(doc->OnNewDocument());
  EXPECT_FALSE(doc->IsModified());
}

TEST(KestumelView, IsMadeFromItsRuntimeClassName) {
  // The class is found by its name as text, so renaming it in the code alone would break this
  // lookup.
  std::unique_ptr<CVueBase> v(CVueBase::CreerDepuisClasse("CKestumelView"));
  ASSERT_NE(v, nullptr);
  EXPECT_NE(dynamic_cast<CKestumelView*>(v.get()), nullptr);
}

}  // namespace
