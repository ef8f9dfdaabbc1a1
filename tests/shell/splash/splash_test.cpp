// The splash screen on the headless display: pictures written here into a scratch program
// folder, fixed-advance fonts, texts from a language library built in memory.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "coursedata/config/Configuration.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "shell/splash/SplashThread.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Dossiers.h"

namespace {

using cfbtest::ScratchDir;

constexpr int kLargeur = 300, kHauteur = 200;
constexpr gfx::Color kFond = gfx::RGB(0, 128, 255);
constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);
constexpr unsigned kTexteStatut = 11181;
// Where the centred splash lies on the 640 x 480 display.
constexpr int kX = (640 - kLargeur) / 2, kY = (480 - kHauteur) / 2;

// The configuration of a course medium whose program folder is the scratch folder.
class ConfigEssai : public CConfiguration {
 public:
  explicit ConfigEssai(std::string dossier) : CConfiguration(DisplayMetrics{640, 480, 16}), dossier_(std::move(dossier)) {}
  std::string GetDossierProgramme() override { return dossier_; }

 private:
  std::string dossier_;
};

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    SetPoliceFactory(FacesAAvanceFixe());
    TheTablePolices().InitialiserInterface(14, 17);
    InitialiserTextesCode("ANG", LanguageLibrary::FromBytes(LanguageLibrary::Build({{kTexteStatut, u"Loading"}})));
    config.ChargerTexte(
        "IntroText=Hello\nSizeIntroText=11\n"
        "PosXIntroText=20\nPosYIntroText=100\nPosWIntroText=260\nPosHIntroText=30\n"
        "PosXIntroMsg=20\nPosYIntroMsg=150\nPosWIntroMsg=260\nPosHIntroMsg=20\n");
  }
  void TearDown() override {
    desk.reset();
    TablePalettes::Instance().globale.reset();
    InitialiserTextesCode("ANG", nullptr);
    SetPoliceFactory(nullptr);
    base::SetClock(nullptr);
  }
  void Ouvrir(int profondeur) {
    desk.reset();
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, profondeur, std::move(b));
  }
  // The intro picture as the medium holds it: a file without extension.
  void EcrireImage(const gfx::Img& img, const std::string& nom = "INTRO1") {
    const std::vector<uint8_t> png = gfx::EncodePng(img);
    std::ofstream(dossier / nom, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  void EcrireImageUnie() {
    gfx::Img img(kLargeur, kHauteur, 24);
    gfx::Canvas(img).FillSolidRect(img.GetRect(), kFond);
    EcrireImage(img);
  }
  gfx::Color Ecran(int x, int y) { return desk->Snapshot().GetColor(kX + x, kY + y); }
  // The splash on a plain picture, its intro line `texte` at 11 points in a place of
  // `largeur` x 30 at (x, 100).
  std::unique_ptr<SplashThread> DemarrerAvecIntro(const std::string& texte, int x, int largeur) {
    Ouvrir(16);
    EcrireImageUnie();
    config.ChargerTexte("IntroText=" + texte + "\nSizeIntroText=11\nPosXIntroText=" + std::to_string(x) +
                        "\nPosYIntroText=100\nPosWIntroText=" + std::to_string(largeur) + "\nPosHIntroText=30\n");
    return SplashThread::Demarrer(&config);
  }
  static gfx::Color En16(gfx::Color c) {
    return gfx::Unpack565(gfx::Pack565(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)));
  }

  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  ScratchDir dossier;
  ConfigEssai config{dossier / ""};
};

TEST_F(SplashTest, ImageTexteEtStatutAuxPointsConnus) {
  Ouvrir(16);
  EcrireImageUnie();
  auto splash = SplashThread::Demarrer(&config);
  ASSERT_NE(splash, nullptr);
  SplashWnd* w = splash->GetMainWnd();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetWindowRect(), gfx::Rect(kX, kY, kX + kLargeur, kY + kHauteur));
  EXPECT_TRUE(w->GetEvenementCreation().IsSignale());
  EXPECT_EQ(w->GetTexteIntro(), "Hello");
  EXPECT_EQ(w->GetRectIntro(), gfx::Rect(20, 100, 280, 130));
  EXPECT_EQ(w->GetRectStatut(), gfx::Rect(20, 150, 280, 170));
  EXPECT_EQ(w->GetTexteStatut(), "");
  gfx::WritePng(desk->Snapshot(), ::testing::TempDir() + "splash.png");

  // 11 points unscaled: cells 15 high, 7 wide. "Hello" is 35 wide, at x 20 + (260 - 35) / 2 = 132
  // and y 100 + (30 - 15) / 2 = 107; each character a box from y + 1 to the ascent (12).
  EXPECT_EQ(w->GetPoliceIntro()->GetHauteur(), 15);
  EXPECT_EQ(Ecran(132, 108), kNoir);
  EXPECT_EQ(Ecran(132 + 4 * 7 + 5, 118), kNoir);  // last box, lower right
  EXPECT_EQ(Ecran(131, 112), En16(kFond));
  EXPECT_EQ(Ecran(132 + 35, 112), En16(kFond));
  EXPECT_EQ(Ecran(132, 107), En16(kFond));
  // No status yet.
  EXPECT_EQ(Ecran(150, 160), En16(kFond));

  // 7 points: cells 9 high, 4 wide; "Loading" is 28 wide at x 20 + 116 = 136, y 150 + 5 = 155.
  splash->SetStatut(kTexteStatut);
  EXPECT_EQ(w->GetTexteStatut(), "Loading");
  EXPECT_EQ(w->GetPoliceStatut()->GetHauteur(), 9);
  EXPECT_EQ(Ecran(136, 156), kNoir);
  EXPECT_EQ(Ecran(135, 156), En16(kFond));
  EXPECT_EQ(Ecran(136 + 6 * 4 + 2, 161), kNoir);
  EXPECT_EQ(Ecran(136 + 28, 156), En16(kFond));
  EXPECT_EQ(Ecran(132, 108), kNoir);  // the intro text is still there

  // Text 0 clears the line.
  splash->SetStatut(0);
  EXPECT_EQ(w->GetTexteStatut(), "");
  EXPECT_EQ(Ecran(136, 156), En16(kFond));
  EXPECT_EQ(Ecran(132, 108), kNoir);
}

TEST_F(SplashTest, UnTexteTropLargeResteDansSonRectangle) {
  auto splash = DemarrerAvecIntro("An introduction text far wider than its place", 100, 50);
  ASSERT_NE(splash->GetMainWnd(), nullptr);
  bool encre = false;
  for (int x = 100; x < 150; ++x) encre = encre || Ecran(x, 112) == kNoir;
  EXPECT_TRUE(encre);
  EXPECT_EQ(Ecran(99, 112), En16(kFond));
  EXPECT_EQ(Ecran(150, 112), En16(kFond));
}

// A line a little wider than its place at its size is drawn smaller, whole: its ink starts and
// ends inside the place instead of running into both edges.
TEST_F(SplashTest, UnTexteUnPeuTropLargeRapetissePourTenir) {
  auto splash = DemarrerAvecIntro("Velisandro, copyright Dovrane. All rights reserved.", 20, 230);
  ASSERT_NE(splash->GetMainWnd(), nullptr);
  const gfx::Img ecran = desk->Snapshot();
  int premier = -1, dernier = -1;
  for (int x = 20; x < 250; ++x)
    for (int y = 100; y < 130; ++y)
      if (ecran.GetColor(kX + x, kY + y) == kNoir) {
        if (premier < 0) premier = x;
        dernier = x;
      }
  ASSERT_GE(premier, 0);
  EXPECT_GT(premier, 20);
  EXPECT_LT(dernier, 249);
}

TEST_F(SplashTest, NiClicNiFermetureDeLExterieur) {
  Ouvrir(16);
  EcrireImageUnie();
  auto splash = SplashThread::Demarrer(&config);
  SplashWnd* w = splash->GetMainWnd();
  ASSERT_NE(w, nullptr);
  head->Click({kX + 10, kY + 10});
  head->Key(ui::VK_ESCAPE);
  desk->ProcessPending();
  desk->ProcessPending();
  w->SendMessage(ui::WM_CLOSE);  // Alt+F4
  EXPECT_TRUE(w->IsCreated());
  EXPECT_EQ(splash->GetMainWnd(), w);
  splash->Fermer();
  EXPECT_FALSE(w->IsCreated());
  EXPECT_EQ(splash->GetMainWnd(), nullptr);
  splash->SetStatut(kTexteStatut);  // nothing to write to
  splash->Fermer();                 // twice is harmless
  EXPECT_TRUE(w->GetProprietaire().IsCreated());
  splash.reset();
}

TEST_F(SplashTest, SansImagePasDeFenetreEtFermerNAttendPas) {
  Ouvrir(16);
  const std::pair<const char*, std::string> cas[] = {{"missing", ""}, {"damaged", "\x89PNG\r\n\x1a\n broken"}};
  for (const auto& [quoi, contenu] : cas) {
    SCOPED_TRACE(quoi);
    std::remove((dossier / "INTRO1").c_str());
    if (!contenu.empty()) std::ofstream(dossier / "INTRO1", std::ios::binary) << contenu;
    auto splash = SplashThread::Demarrer(&config);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetMainWnd(), nullptr);
    EXPECT_TRUE(splash->IsCreationEchouee());
    splash->SetStatut(kTexteStatut);
    splash->Fermer();  // returns: the creation it would wait for never comes
  }
}

TEST_F(SplashTest, NomDImageDeLaConfiguration) {
  Ouvrir(16);
  gfx::Img img(120, 80, 24);
  gfx::Canvas(img).FillSolidRect(img.GetRect(), gfx::RGB(255, 0, 0));
  EcrireImage(img, "Autre.png");
  config.ChargerTexte("IntroPicture=autre.PNG\n");  // found without regard to case
  auto splash = SplashThread::Demarrer(&config);
  ASSERT_NE(splash->GetMainWnd(), nullptr);
  EXPECT_EQ(splash->GetMainWnd()->GetWindowRect(), gfx::Rect(260, 200, 380, 280));
  EXPECT_EQ(desk->Snapshot().GetColor(261, 201), gfx::RGB(255, 0, 0));
}

// An 8-bit picture whose colour table is its own.
gfx::Img ImageIndexee() {
  gfx::Img img(kLargeur, kHauteur, 8);
  std::vector<gfx::RgbQuad> table(256);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = gfx::RgbQuad::From(gfx::RGB(i, 255 - i, 40));
  img.SetPalette(table);
  for (int y = 0; y < kHauteur; ++y)
    for (int x = 0; x < kLargeur; ++x) img.SetValue(x, y, 77);
  return img;
}

TEST_F(SplashTest, SansPaletteGlobaleLaPaletteVientDeLImage) {
  // Above 8 bits there is never a global palette; at 8 bits before the palettes are made neither.
  for (int profondeur : {16, 8}) {
    SCOPED_TRACE(profondeur);
    Ouvrir(profondeur);
    EcrireImage(ImageIndexee());
    auto splash = SplashThread::Demarrer(&config);
    SplashWnd* w = splash->GetMainWnd();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsPalettePropre());
    const gfx::Palette* p = w->GetPalette();
    ASSERT_EQ(p->Size(), 256);
    EXPECT_EQ(p->Entries()[77].ToColor(), gfx::RGB(77, 178, 40));
    EXPECT_EQ(Ecran(5, 5), profondeur == 8 ? gfx::RGB(77, 178, 40) : En16(gfx::RGB(77, 178, 40)));
    if (profondeur == 8) {
      EXPECT_EQ(desk->RealizedPalette(), p);
    }
    splash->Fermer();
    EXPECT_TRUE(w->IsPalettePropre());  // kept until the splash ends
    splash.reset();
    // The palette went with the splash, and the display no longer refers to it.
    EXPECT_EQ(desk->RealizedPalette(), nullptr);
  }
}

TEST_F(SplashTest, EnHuitBitsLaPaletteGlobale) {
  Ouvrir(8);
  std::vector<gfx::PaletteEntry> e = ui::DefaultSystemPalette().Entries();
  for (int i = 10; i < 150; ++i) e[size_t(i)] = gfx::PaletteEntry::From(gfx::RGB(i, 255 - i, 40), gfx::PC_RESERVED);
  TablePalettes::Instance().globale = std::make_unique<gfx::Palette>(e);
  EcrireImage(ImageIndexee());
  auto splash = SplashThread::Demarrer(&config);
  SplashWnd* w = splash->GetMainWnd();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->IsPalettePropre());
  EXPECT_EQ(w->GetPalette(), TablePalettes::Instance().globale.get());
  EXPECT_EQ(desk->RealizedPalette(), TablePalettes::Instance().globale.get());
  // Indices are shared: entry 77 of the realised palette shows.
  EXPECT_EQ(Ecran(5, 5), gfx::RGB(77, 178, 40));
  EXPECT_EQ(Ecran(132, 108), kNoir);
  splash.reset();
  EXPECT_EQ(desk->RealizedPalette(), TablePalettes::Instance().globale.get());
}

TEST_F(SplashTest, FermerEtStatutDepuisUnAutreThread) {
  Ouvrir(16);
  EcrireImageUnie();
  auto splash = SplashThread::Demarrer(&config);
  SplashWnd* w = splash->GetMainWnd();
  ASSERT_NE(w, nullptr);
  // Each call waits until the user-interface thread has handled it.
  auto depuisUnAutreThread = [&](const std::function<void()>& f) {
    std::atomic<bool> fini{false};
    std::thread autre([&] {
      f();
      fini = true;
      desk->Post(desk->Root().GetSafeHwnd(), ui::WM_NULL);  // wakes the loop to see it
    });
    while (!fini) desk->PumpMessage();
    autre.join();
  };
  depuisUnAutreThread([&] { splash->SetStatut(kTexteStatut); });
  EXPECT_EQ(w->GetTexteStatut(), "Loading");
  EXPECT_TRUE(w->IsCreated());
  depuisUnAutreThread([&] { splash->Fermer(); });
  EXPECT_FALSE(w->IsCreated());
}

TEST_F(SplashTest, HorsDuThreadDeLInterfaceRienNeDemarre) {
  Ouvrir(16);
  EcrireImageUnie();
  std::unique_ptr<SplashThread> s;
  std::thread([&] { s = SplashThread::Demarrer(&config); }).join();
  EXPECT_EQ(s, nullptr);
  desk.reset();
  EXPECT_EQ(SplashThread::Demarrer(&config), nullptr);
}

TEST_F(SplashTest, LImageDuProgramme) {
  // The program's own intro picture, built from assets/ into the program folder: it reads, and
  // the default places of the texts lie inside it.
  Ouvrir(16);
  ConfigEssai programme(testsupport::DossierBin() + "/");
  auto splash = SplashThread::Demarrer(&programme);
  SplashWnd* w = splash->GetMainWnd();
  ASSERT_NE(w, nullptr);
  const gfx::Rect image = w->GetImage().GetRect();
  EXPECT_EQ(image.Intersect(w->GetRectIntro()), w->GetRectIntro());
  EXPECT_EQ(image.Intersect(w->GetRectStatut()), w->GetRectStatut());
  EXPECT_LE(w->GetWindowRect().Width(), 640);
  EXPECT_LE(w->GetWindowRect().Height(), 480);
}

}  // namespace
