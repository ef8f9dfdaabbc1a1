// The tool bar: buttons of the display set's "Barre" skin and of its language sub-storage, reading
// only when the display set changes, help hit test, tooltip text, command routing, the on look of
// the last button and the refused files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStream.h"
#include "coursedata/storage/StorageMap.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/toolbar/BarreDesTaches.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/screens/buttons/FenetreCommandes.h"

namespace fs = std::filesystem;

namespace {

const gfx::Color kNormal = gfx::RGB(255, 0, 0), kPresse = gfx::RGB(0, 255, 0), kSurvol = gfx::RGB(0, 0, 255),
                 kAllume = gfx::RGB(255, 0, 255);

// The skin files lie in a folder of their own that the test may change.
class ConfigTest : public BaseConfig {
 public:
  explicit ConfigTest(std::string dossier) : BaseConfig(DisplayMetrics{640, 480, 8}), m_dossier(std::move(dossier)) {}
  std::string GetDossierDonnees() override { return m_dossier; }

 private:
  std::string m_dossier;
};

class BarreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* nom : {"L06Barre.ECE", "L10Barre.ECE"})
      fs::copy_file(fs::path(BARRE_DIR) / nom, dir.path() / nom);
    config = std::make_unique<ConfigTest>(dir.path().string() + "/");
    SetConfigEcran(config.get());
    SetPoliceFactory(FacesAAvanceFixe());
    InitialiserTextes(kLangueAnglaisUK,
                      LanguageLibrary::FromBytes(LanguageLibrary::Build(
                          {{101, u"Back"}, {102, u"Next"}, {121, u"Translation"}, {131, u"Quit"}})));
    base::SetClock(&clock);
    Ouvrir(16);
    CurseurGlobal().FinTemporaire();
  }
  // A display of that depth with the frame and the bar (made anew).
  void Ouvrir(int profondeur) {
    barre.reset();
    cadre.DestroyWindow();
    desk.reset();
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, profondeur, std::move(b));
    ASSERT_TRUE(cadre.Create(nullptr, {0, 0, 640, 480}));
    barre = std::make_unique<CBarreDesTaches>();
    ASSERT_TRUE(barre->Create(&cadre));
  }
  void TearDown() override {
    barre.reset();
    cadre.DestroyWindow();
    desk.reset();
    base::SetClock(nullptr);
    InitialiserTextes(kLangueAnglaisUK, nullptr);
    SetPoliceFactory(nullptr);
    SetConfigEcran(nullptr);
    CurseurGlobal().FinTemporaire();
  }
  gfx::Rect Placer() { return barre->Placer(nullptr, 0, 0, 640, 480, 0, 0); }
  void Montrer() {
    Placer();
    barre->ShowWindow(ui::SW_SHOW);
    desk->ProcessPending();
  }
  void Bouger(gfx::Point p) {
    head->MouseMove(p);
    desk->ProcessPending();
  }
  void Attendre(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock.Advance(10);
      desk->ProcessPending();
    }
  }
  gfx::Color Affiche(gfx::Point p) {
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(p.x, p.y);
  }
  int Aide(gfx::Point p) { return int(barre->SendMessage(WM_HELPHITTEST, 0, ui::MAKELPARAM(p.x, p.y))); }

  cfbtest::ScratchDir dir;
  std::unique_ptr<ConfigTest> config;
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  FenetreCommandes cadre;  // the frame
  std::unique_ptr<CBarreDesTaches> barre;
};

}  // namespace

TEST_F(BarreTest, CommonButtonsUpToTheFirstGapThenTheLanguageOnes) {
  EXPECT_EQ(Placer(), gfx::Rect(0, 0, 640, 456));
  ASSERT_EQ(barre->GetNombreBoutons(), 3u);
  const struct {
    ui::UINT id;
    gfx::Rect place;
    bool deuxJeux;
  } attendus[] = {{11, {0, 0, 40, 24}, false}, {12, {40, 0, 80, 24}, false}, {21, {600, 0, 640, 24}, true}};
  for (size_t i = 0; i < 3; ++i) {
    CBouton256* b = barre->GetBouton(i);
    EXPECT_EQ(b->GetDlgCtrlID(), attendus[i].id) << i;
    EXPECT_EQ(b->GetParent(), barre.get()) << i;
    EXPECT_EQ(b->GetRectInParent(), attendus[i].place) << i;
    EXPECT_EQ(bool(b->GetFlags() & CBouton256::kDeuxJeux), attendus[i].deuxJeux) << i;
  }
  EXPECT_EQ(barre->GetBouton(2)->GetImageJeu(1, 0).GetColor(1, 1), kAllume);
  EXPECT_EQ(barre->GetTaille(), gfx::Size(640, 24));
  EXPECT_EQ(barre->GetRectInParent(), gfx::Rect(0, 456, 640, 480));
  EXPECT_EQ(barre->GetCheminSkin(), dir / "L06Barre.ECE");
  EXPECT_FALSE(barre->IsWindowVisible());  // the frame shows it
  barre->ShowWindow(ui::SW_SHOW);
  EXPECT_EQ(Affiche({5, 460}), kNormal);
  EXPECT_EQ(Affiche({45, 460}), kPresse);  // button 2's normal picture is the green one
}

TEST_F(BarreTest, SameDisplaySetDoesNotReadTheFileAgain) {
  Placer();
  ASSERT_EQ(barre->GetNombreLectures(), 1);
  const CBouton256* premier = barre->GetBouton(0);
  // The file is not held open between placings, and a second placing does not look at it.
  EXPECT_EQ(TheStorageMap().NombreStockages(), 0u);
  fs::remove(dir.path() / "L06Barre.ECE");
  EXPECT_EQ(barre->Placer(nullptr, 0, 0, 640, 400, 0, 0), gfx::Rect(0, 0, 640, 376));
  EXPECT_EQ(barre->GetNombreLectures(), 1);
  EXPECT_EQ(barre->GetBouton(0), premier);
  EXPECT_EQ(barre->GetNombreBoutons(), 3u);
  EXPECT_EQ(barre->GetRectInParent(), gfx::Rect(0, 376, 640, 400));

  // Another display set reads its own file.
  config->SetTailleEcran(1024, 768);
  EXPECT_EQ(barre->Placer(nullptr, 0, 0, 1024, 768, 0, 0), gfx::Rect(0, 0, 1024, 744));
  EXPECT_EQ(barre->GetNombreLectures(), 2);
  ASSERT_EQ(barre->GetNombreBoutons(), 1u);
  EXPECT_EQ(barre->GetBouton(0)->GetDlgCtrlID(), 31u);
  EXPECT_EQ(barre->GetTaille(), gfx::Size(1024, 24));

  // Back to the first set, whose file is gone now: the file exception names it.
  config->SetTailleEcran(640, 480);
  try {
    Placer();
    FAIL() << "no exception";
  } catch (const base::FileException& e) {
    EXPECT_NE(e.m_strFileName.find("L06Barre.ECE"), std::string::npos) << e.m_strFileName;
  }
  EXPECT_EQ(barre->GetNombreLectures(), 2);
}

TEST_F(BarreTest, HelpHitTest) {
  Montrer();
  const struct {
    gfx::Point p;
    int aide;
  } cas[] = {
      {{5, 5}, 511},    // button 11: the second of its two pairs
      {{45, 5}, 502},   // button 12
      {{210, 5}, 503},  // only in the first area
      {{260, 5}, 503},  // in both: the first in file order
      {{350, 5}, 504},  // only in the second
      {{150, 5}, 500},  // nowhere: the help of control 0
      {{610, 5}, 500},  // a button without a help pair, in no area
  };
  for (const auto& c : cas) EXPECT_EQ(Aide(c.p), c.aide) << c.p.x;
  EXPECT_EQ(barre->GetAideControles().size(), 3u);
  ASSERT_EQ(barre->GetRectsAide().size(), 2u);
  EXPECT_EQ(barre->GetRectsAide()[1].aide, 504);
  // A skin without help data: 0 everywhere.
  config->SetTailleEcran(1024, 768);
  barre->Placer(nullptr, 0, 0, 1024, 768, 0, 0);
  EXPECT_EQ(Aide({15, 5}), 0);
  EXPECT_EQ(Aide({500, 5}), 0);
}

TEST_F(BarreTest, DamagedHelpDataLeavesNoHelp) {
  const struct {
    const char* cas;
    const char* flux;
    std::vector<uint8_t> octets;
  } cas[] = {
      {"100 records in 4 bytes", "VRECT", {100, 0, 0, 0, 1, 2, 3, 4}},
      {"negative count", "MCTRL", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0}},
      {"second pair cut short", "MCTRL", {2, 0, 0, 0, 11, 0, 0, 0, 7, 0, 0, 0, 12, 0}},
      {"no count", "VRECT", {}},
  };
  for (const auto& c : cas) {
    const std::string chemin = dir / "L06Barre.ECE";
    fs::copy_file(fs::path(BARRE_DIR) / "L06Barre.ECE", chemin, fs::copy_options::overwrite_existing);
    {
      CStorage f, mapid;
      ASSERT_TRUE(f.OuvrirFichier(chemin, true, true));
      ASSERT_TRUE(mapid.OuvrirSousStockage(f, "MAPID", true, true));
      CStream flux;
      flux.Creer(mapid, c.flux);
      flux.Write(c.octets.data(), c.octets.size());
      flux.Close();
      ASSERT_TRUE(f.Commit(true));
    }
    barre = std::make_unique<CBarreDesTaches>();
    ASSERT_TRUE(barre->Create(&cadre));
    Montrer();
    EXPECT_EQ(barre->GetNombreBoutons(), 3u) << c.cas;
    EXPECT_TRUE(barre->GetAideControles().empty()) << c.cas;
    EXPECT_TRUE(barre->GetRectsAide().empty()) << c.cas;
    EXPECT_EQ(Aide({5, 5}), 0) << c.cas;
    EXPECT_EQ(Aide({150, 5}), 0) << c.cas;
  }
}

TEST_F(BarreTest, TooltipTextOfTheButtonUnderTheCursor) {
  Montrer();
  std::string texte = "old";
  Bouger({45, 460});
  EXPECT_EQ(barre->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM(barre->GetSafeHwnd())), 1);
  EXPECT_EQ(texte, "Next");
  Bouger({300, 460});
  EXPECT_EQ(barre->SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM(barre->GetSafeHwnd())), 0);
  EXPECT_EQ(texte, "");
}

TEST_F(BarreTest, TooltipShownAfterRestOnAButton) {
  Montrer();
  ToolTip& tip = barre->GetToolTip();
  EXPECT_TRUE(tip.IsActif());
  Bouger({610, 465});
  Attendre(250);
  EXPECT_FALSE(tip.IsWindowVisible());
  Attendre(100);
  ASSERT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.GetWindowText(), "Translation");
  // A click hides it at once.
  head->Click({610, 465});
  desk->ProcessPending();
  EXPECT_FALSE(tip.IsWindowVisible());
  Attendre(350);
  EXPECT_FALSE(tip.IsWindowVisible());  // the bar stays the current tool, its text unchanged
  // Onto another button the bar's text changes: the tip shows it at once.
  Bouger({45, 465});
  ASSERT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(tip.GetWindowText(), "Next");
  // Onto empty bar: the tip goes.
  Bouger({300, 465});
  Attendre(400);
  EXPECT_FALSE(tip.IsWindowVisible());
  // Hiding the bar switches the tooltip off, showing it on again.
  barre->ShowWindow(ui::SW_HIDE);
  EXPECT_FALSE(tip.IsActif());
  barre->ShowWindow(ui::SW_SHOW);
  EXPECT_TRUE(tip.IsActif());
}

TEST_F(BarreTest, ButtonCommandsReachTheFrame) {
  Montrer();
  Bouger({50, 465});
  head->Click({50, 465});
  for (int i = 0; i < 10; ++i) desk->ProcessPending();
  EXPECT_EQ(cadre.commandes, std::vector<int>{12});
}

TEST_F(BarreTest, LastButtonOnLook) {
  Montrer();
  barre->AllumerDernierBouton();
  barre->GetBouton(2)->Invalidate(false);
  EXPECT_EQ(Affiche({610, 465}), kAllume);
  barre->EteindreDernierBouton();
  barre->GetBouton(2)->Invalidate(false);
  EXPECT_EQ(Affiche({610, 465}), kNormal);
  // With one image set the normal and pressed pictures change places.
  config->SetTailleEcran(1024, 768);
  barre->Placer(nullptr, 0, 0, 640, 480, 0, 0);
  CBouton256& b = *barre->GetBouton(0);
  barre->AllumerDernierBouton();
  EXPECT_EQ(b.GetImage(0), &b.GetImageJeu(0, 1));
  EXPECT_EQ(b.GetImage(1), &b.GetImageJeu(0, 0));
  EXPECT_EQ(b.GetImage(2), &b.GetImageJeu(0, 2));
  EXPECT_EQ(b.GetImage(3), &b.GetImageJeu(0, 3));
  b.Invalidate(false);
  EXPECT_EQ(Affiche({15, 465}), kPresse);
  barre->EteindreDernierBouton();
  for (int e = 0; e < 4; ++e) EXPECT_EQ(b.GetImage(e), &b.GetImageJeu(0, e));
  // Without buttons nothing happens.
  CBarreDesTaches vide;
  vide.AllumerDernierBouton();
  vide.EteindreDernierBouton();
  EXPECT_EQ(vide.GetNombreBoutons(), 0u);
}

TEST_F(BarreTest, RefusedFilesNameTheFileAndLeaveNoButtons) {
  Placer();
  ASSERT_EQ(barre->GetNombreBoutons(), 3u);
  const std::string chemin = dir / "L10Barre.ECE";
  // A file that cannot be opened leaves the bar as it was; one that fails while its buttons are
  // read leaves it empty and without a path.
  auto refuse = [&](const char* cas, bool ouvert) {
    config->SetTailleEcran(1024, 768);
    try {
      barre->Placer(nullptr, 0, 0, 1024, 768, 0, 0);
      ADD_FAILURE() << cas << ": no exception";
    } catch (const base::FileException& e) {
      EXPECT_NE(e.m_strFileName.find("L10Barre.ECE"), std::string::npos) << cas << ": " << e.m_strFileName;
    }
    EXPECT_EQ(barre->GetNombreBoutons(), ouvert ? 0u : 3u) << cas;
    EXPECT_EQ(barre->GetCheminSkin(), ouvert ? "" : dir / "L06Barre.ECE") << cas;
    // Back to the good file: read again in full when the bar was emptied.
    const int lectures = barre->GetNombreLectures();
    config->SetTailleEcran(640, 480);
    Placer();
    EXPECT_EQ(barre->GetNombreBoutons(), 3u) << cas;
    EXPECT_EQ(barre->GetNombreLectures(), lectures + (ouvert ? 1 : 0)) << cas;
  };
  // Not a compound file.
  base::WriteFileAtomic(chemin, base::Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'k', 'i', 'n'});
  refuse("garbage", false);
  // A skin file holding one empty sub-storage.
  auto ecrire = [&](const char* sousStockage) {
    CStorage f, b;
    ASSERT_TRUE(f.CreerFichier(chemin, true));
    ASSERT_TRUE(b.CreerSousStockage(f, sousStockage, true));
    b.Fermer();
    ASSERT_TRUE(f.Commit(true));
  };
  ecrire("Bouton-1");  // a description without its "Info"
  refuse("no Info", true);
  ecrire("MAPID");  // no button at all
  refuse("no button", true);
}

TEST_F(BarreTest, ReadingASkinBlackensTheAnimatedEntriesOnce) {
  Ouvrir(8);
  gfx::Img image(4, 4, 8);
  image.SetPalette(std::vector<gfx::RgbQuad>(256, gfx::RgbQuad::From(gfx::RGB(40, 80, 120))));
  ASSERT_TRUE(CreerPalette(&image, 1));
  auto entree = [&](int i) { return desk->SystemPalette().Entries()[size_t(i)].ToColor(); };
  ASSERT_EQ(entree(60), gfx::RGB(40, 80, 120));
  Placer();
  EXPECT_EQ(entree(10), gfx::RGB(0, 0, 0));
  EXPECT_EQ(entree(149), gfx::RGB(0, 0, 0));
  EXPECT_NE(entree(150), gfx::RGB(0, 0, 0));
  // Restored by the screens; a second placing leaves them alone.
  std::vector<gfx::PaletteEntry> couleurs(kNombreEntreesAnimees, gfx::PaletteEntry::From(image.GetPalette()[0]));
  Restaurer(couleurs.data());
  Placer();
  EXPECT_EQ(entree(60), gfx::RGB(40, 80, 120));
  barre.reset();
  cadre.DestroyWindow();
  TablePalettes::Instance().SupprimerGlobale();
}
