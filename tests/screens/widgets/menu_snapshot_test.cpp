// A context menu shown by the headless display: its PNG snapshot, checked at known pixels
// (background picture tiled from the menu's corner, icons with their left-out pixels, texts in
// both fonts, the selected item, the separator).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/buttons/DibButton.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/widgets/BaseMenu.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/screens/widgets/PolicesMenu.h"

namespace {

constexpr gfx::Color kA = gfx::RGB(255, 255, 0), kB = gfx::RGB(0, 255, 255);
const gfx::Color kIcones[3] = {gfx::RGB(255, 0, 0), gfx::RGB(0, 255, 0), gfx::RGB(0, 0, 255)};
constexpr gfx::Point kMenu{50, 40};
constexpr int kLargeur = 38 + 50, kHauteur = 22;  // largest item + 50; 12 + 10

// The background picture: a checker of 4 x 4 squares.
gfx::Color Damier(int x, int y) { return ((x / 4 + y / 4) % 2 == 0) ? kA : kB; }
// What the tiled background shows at a display point of the menu.
gfx::Color Fond(int x, int y) { return Damier((x - kMenu.x) % 8, (y - kMenu.y) % 8); }

bool Proche(gfx::Color a, gfx::Color b) {
  auto d = [](int u, int v) { return std::abs(u - v) <= 8; };
  return d(gfx::GetRValue(a), gfx::GetRValue(b)) && d(gfx::GetGValue(a), gfx::GetGValue(b)) &&
         d(gfx::GetBValue(a), gfx::GetBValue(b));
}

class MenuImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallerPolicesMenu();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{320, 240}, 16, std::move(b));
    ASSERT_TRUE(proprietaire.Create(nullptr, {0, 0, 320, 240}));
    EcrireRessources();
  }
  void TearDown() override {
    proprietaire.DestroyWindow();
    desk.reset();
    base::SetClock(nullptr);
    SetDossierRessources("");
    BaseMenu::ChargerRessources(dir / "absent/");
    SetPoliceFactory(nullptr);
    CurseurGlobal().FinTemporaire();
    CurseurGlobal().SetType(0);
  }
  // The background picture and the icon strip (three icons, their five left columns left out).
  void EcrireRessources() {
    gfx::Img fond(8, 8, 24);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) fond.SetValue(x, y, fond.ValueOf(Damier(x, y)));
    gfx::WritePng(fond, dir / "FONMENUE");
    gfx::Img icones(60, 20, 24), masque(60, 20, 24);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 60; ++x) {
        icones.SetValue(x, y, icones.ValueOf(kIcones[x / 20]));
        masque.SetValue(x, y, masque.ValueOf(x % 20 < 5 ? gfx::RGB(255, 255, 255) : gfx::RGB(0, 0, 0)));
      }
    base::WriteFileAtomic(dir / "ICONSMENU.bmp", gfx::EncodeBmp(icones));
    base::WriteFileAtomic(dir / "ICONSMENUMASK.bmp", gfx::EncodeBmp(masque));
    SetDossierRessources(dir.path().string() + "/");
    BaseMenu::ChargerRessources(dir.path().string() + "/");
  }

  cfbtest::ScratchDir dir;
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  ui::Window proprietaire;
};

}  // namespace

TEST_F(MenuImageTest, PopupSnapshotAtKnownPixels) {
  BaseMenu menu;
  ASSERT_FALSE(BaseMenu::GetFond().IsEmpty());
  ASSERT_FALSE(BaseMenu::GetIcones().IsEmpty());
  menu.AjouterItem("Open", 1, 100);
  menu.AjouterItem("Play %s", 2, 101, "abc");
  menu.AjouterItem("", 0, 0);  // separator
  menu.AjouterItem("Quit", 0, 102);

  // Item 1 is selected; the next mouse event, outside the menu, finds the frame drawn.
  const std::string png = dir / "menu.png";
  int id = desk->SetMouseHook([&](const ui::MouseHookEvent& e) {
    if (e.message == ui::WM_MOUSEMOVE && e.screen == gfx::Point{300, 230}) desk->SaveSnapshot(png);
    return false;
  });
  head->MouseMove({kMenu.x + 60, kMenu.y + kHauteur + 11});
  head->MouseMove({300, 230});
  head->Key(ui::VK_ESCAPE);
  CurseurGlobal().SetType(3);
  CurseurGlobal().SetTemporaire(1);
  EXPECT_EQ(menu.TrackPopupMenu(ui::TPM_RETURNCMD, kMenu.x, kMenu.y, &proprietaire), 0);
  desk->RemoveMouseHook(id);
  // Drawing an item brings the cursor set back to kind 0.
  EXPECT_EQ(CurseurGlobal().GetType(), 0);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());

  gfx::Img img;
  gfx::AnyDecoder::Read(img, png);
  if (const char* b = std::getenv("VLS_BUILD_DIR"))
    std::filesystem::copy_file(png, std::string(b) + "/tests/screens/widgets/menu.png",
                               std::filesystem::copy_options::overwrite_existing);
  auto at = [&](int x, int y) { return img.GetColor(x, y); };
  const int l = kMenu.x, t = kMenu.y;
  struct Point {
    const char* quoi;
    int x, y;
    gfx::Color attendu;
  };
  const Point points[] = {
      // item 0: background, text in font 0 (rows 8 to 12 of the item), icon 1 from x = 60
      {"background", l + 2, t + 2, Fond(l + 2, t + 2)},
      {"background", l + 5, t + 2, Fond(l + 5, t + 2)},
      {"background right", l + kLargeur - 1, t + 20, Fond(l + kLargeur - 1, t + 20)},
      {"font 0 text", l + 41, t + 10, gfx::RGB(0, 0, 0)},
      {"between letters", l + 43, t + 10, Fond(l + 43, t + 10)},
      {"above the text", l + 41, t + 3, Fond(l + 41, t + 3)},
      {"icon 1", l + 20, t + 11, kIcones[1]},
      {"icon 1 right edge", l + 29, t + 1, kIcones[1]},
      {"left-out icon pixels", l + 12, t + 11, Fond(l + 12, t + 11)},
      {"first kept icon column", l + 15, t + 11, kIcones[1]},
      {"right of the icon", l + 30, t + 11, Fond(l + 30, t + 11)},
      {"above the icon", l + 20, t + 0, Fond(l + 20, t + 0)},
      {"left of the icon", l + 9, t + 11, Fond(l + 9, t + 11)},
      // item 1, selected: the sun, body-text texts; the insert in font 9 starts after "Play "
      {"highlight", l + 2, t + 24, teinte::kSoleil},
      {"highlight right", l + kLargeur - 1, t + 43, teinte::kSoleil},
      {"selected text", l + 41, t + 32, teinte::kTexte},
      {"insert text", l + 61, t + 30, teinte::kTexte},
      {"insert, font 9 row", l + 61, t + 22 + 13, teinte::kTexte},
      {"below font 0 rows", l + 41, t + 22 + 13, teinte::kSoleil},
      {"icon 2", l + 20, t + 33, kIcones[2]},
      // item 2, separator: a mist line at mid - 1, white at mid
      {"separator mist", l + 30, t + 54, teinte::kBrume},
      {"separator white", l + 30, t + 55, gfx::RGB(255, 255, 255)},
      {"separator background", l + 30, t + 48, Fond(l + 30, t + 48)},
      // item 3: no icon
      {"no icon", l + 20, t + 77, Fond(l + 20, t + 77)},
      {"font 0 text", l + 41, t + 66 + 10, gfx::RGB(0, 0, 0)},
  };
  for (const Point& p : points) EXPECT_TRUE(Proche(at(p.x, p.y), p.attendu)) << p.quoi << " at " << p.x << ", " << p.y;
  // Past the menu's last item the owner shows.
  EXPECT_FALSE(Proche(at(l + 2, t + 4 * kHauteur + 2), Fond(l + 2, t + 4 * kHauteur + 2)));
}

TEST_F(MenuImageTest, WithoutPicturesTheFaceColourAndNoIcons) {
  BaseMenu::ChargerRessources(dir / "absent/");
  SetDossierRessources(dir / "absent/");
  BaseMenu::ChargerRessources(dir / "absent/");
  EXPECT_TRUE(BaseMenu::GetFond().IsEmpty());
  EXPECT_TRUE(BaseMenu::GetIcones().IsEmpty());
  BaseMenu menu;
  menu.AjouterItem("Open", 1, 100);
  gfx::Img img(100, 30, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect({0, 0, 100, 30}, gfx::RGB(1, 2, 3));
  ui::DRAWITEMSTRUCT d;
  d.CtlType = ui::ODT_MENU;
  d.hDC = &dc;
  d.rcItem = {0, 0, 100, 22};
  d.itemData = 0;
  menu.DrawItem(&d);
  EXPECT_EQ(img.GetColor(2, 2), gfx::RGB(192, 192, 192));
  EXPECT_EQ(img.GetColor(20, 11), gfx::RGB(192, 192, 192));  // where the icon would be
  EXPECT_EQ(img.GetColor(41, 10), gfx::RGB(0, 0, 0));
  EXPECT_EQ(img.GetColor(2, 25), gfx::RGB(1, 2, 3));  // outside the item
}

TEST_F(MenuImageTest, IconOutsideTheStripIsLeftOut) {
  BaseMenu menu;
  menu.AjouterItem("Open", 7, 100);  // the strip holds three icons
  gfx::Img img(100, 22, 24);
  gfx::Canvas dc(img);
  ui::DRAWITEMSTRUCT d;
  d.CtlType = ui::ODT_MENU;
  d.hDC = &dc;
  d.rcItem = {0, 0, 100, 22};
  menu.DrawItem(&d);
  EXPECT_EQ(img.GetColor(20, 11), Damier(20 % 8, 11 % 8));
}
