/*
 * Checks how a screen view gathers the rectangles to repaint and draws them, and how a
 * depth-ordered sprite list marks what a move uncovers. The fixture puts one view over a 64 by 48
 * desktop at 16 bits, with its own off-screen buffer and a manual clock. A rectangle goes from
 * Invalider into the zone list, and a WM_RAFRAICHIR message then leads to DessinerZone. Geler
 * keeps the zones in the list until Degeler draws them, so tests freeze the view before they read
 * what is pending.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "screens/vue/BufferView.h"
#include "screens/vue/Sprite.h"

namespace {
// Counts the repaint requests it receives and the zones it draws.
class Ecran : public CBufferView {
 public:
  int demandes = 0;
  std::vector<gfx::Rect> dessinees;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // Counted before the message is passed on, so a request is recorded even when the frozen view
    // draws nothing for it.
    if (msg == WM_RAFRAICHIR) ++demandes;
    return CBufferView::WindowProc(msg, w, l);
  }
  void DessinerZone(const gfx::Rect* r) override {
    dessinees.push_back(r ? *r : GetClientRect());
    CBufferView::DessinerZone(r);
  }
};

class VueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    desk = std::make_unique<ui::Desktop>(gfx::Size{64, 48}, 16, std::move(b));
    dib.Creer(64, 48, 16);
    ASSERT_TRUE(ecran.Create(&desk->Root(), {0, 0, 64, 48}));
    ecran.Placer(&dib, 0, 0, 64, 48, 0, 0);
  }
  // The view is a child of the desktop's root and goes before it. The backend inside the desktop
  // was given the clock's address, so the clock is taken out last.
  void TearDown() override {
    ecran.DestroyWindow();
    desk.reset();
    base::SetClock(nullptr);
  }
  base::ManualClock clock{1000};
  std::unique_ptr<ui::Desktop> desk;
  CDibDC dib;
  // Declared after dib, so it is destroyed first, while the buffer it was given still exists.
  Ecran ecran;
};
}  // namespace

struct CasInvalider {
  std::vector<gfx::Rect> rects;
  std::vector<gfx::Rect> attendus;  // newest first
};

TEST_F(VueTest, InvaliderMergesOnlyWithTheNewest) {
  // A rectangle is compared with the newest zone alone. In the last case {5,5,8,8} lies inside
  // {0,0,10,10}, but the newest zone is {30,30,40,40}, so it becomes a third zone.
  const CasInvalider cas[] = {
      {{{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
      {{{0, 0, 10, 10}, {30, 30, 40, 40}}, {{30, 30, 40, 40}, {0, 0, 10, 10}}},
      {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{10, 0, 20, 10}, {0, 0, 10, 10}}},  // touching only
      {{{0, 0, 10, 10}, {30, 30, 40, 40}, {5, 5, 8, 8}}, {{5, 5, 8, 8}, {30, 30, 40, 40}, {0, 0, 10, 10}}},
  };
  for (const auto& c : cas) {
    ecran.Geler();  // keep the zones to look at them
    ecran.demandes = 0;
    for (auto& r : c.rects) ecran.Invalider(r);
    std::vector<gfx::Rect> z(ecran.GetZones().begin(), ecran.GetZones().end());
    EXPECT_EQ(z, c.attendus);
    desk->ProcessPending();
    // A merged rectangle asks for no message of its own: the first case calls Invalider twice and
    // yields one request.
    EXPECT_EQ(ecran.demandes, int(c.attendus.size()));
    EXPECT_EQ(ecran.GetZones().size(), c.attendus.size()) << "frozen: kept";
    ecran.dessinees.clear();
    ecran.Degeler();
    EXPECT_TRUE(ecran.GetZones().empty());
    EXPECT_EQ(ecran.dessinees.size(), c.attendus.size());
  }
}

TEST_F(VueTest, HiddenScreenKeepsItsZones) {
  ecran.ShowWindow(ui::SW_HIDE);
  ecran.Invalider({1, 1, 5, 5});
  desk->ProcessPending();
  EXPECT_EQ(ecran.GetZones().size(), 1u);
  ecran.ShowWindow(ui::SW_SHOW);
  ecran.Rafraichir();
  EXPECT_TRUE(ecran.GetZones().empty());
}

TEST_F(VueTest, BackgroundIsComposedAndCopied) {
  auto* fond = new gfx::Img(64, 48, 24);
  gfx::Canvas c(*fond);
  c.FillSolidRect({0, 0, 64, 48}, gfx::RGB(0, 0, 255));
  c.FillSolidRect({10, 10, 20, 20}, gfx::RGB(255, 0, 0));
  ecran.SetFond(fond);
  ecran.InvaliderTout();
  desk->ProcessPending();
  desk->UpdateWindows();
  gfx::Img snap = desk->Snapshot();
  EXPECT_EQ(snap.GetColor(15, 15), gfx::RGB(255, 0, 0));
  EXPECT_EQ(snap.GetColor(40, 40), gfx::RGB(0, 0, 255));
}

namespace {
class Element : public CInterfaceControle {
 public:
  int vues = 0;
  void SetVue(CBufferView* v) override {
    ++vues;
    CInterfaceControle::SetVue(v);
  }
};
}  // namespace

// A second attachment of the same element is ignored, without another SetVue. The element dies at
// the end of the test, before the fixture's view, so Desactiver has to clear the link between
// them.
TEST_F(VueTest, ElementAttachedOnce) {
  Element e;
  ecran.AjouterControle(&e);
  ecran.AjouterControle(&e);
  EXPECT_EQ(ecran.GetControles().size(), 1u);
  EXPECT_EQ(e.vues, 1);
  ecran.Desactiver();
  EXPECT_EQ(e.GetVue(), nullptr);
}

TEST(VueBase, TranslationFlagAndRuntimeClass) {
  CVueBase v;
  v.SetTraductionVisible(2);
  EXPECT_TRUE(v.GetEtatTraduction());
  EXPECT_EQ(v.GetEtatTraduction(), v.IsTraductionVisible());
  std::unique_ptr<CVueBase> b(CVueBase::CreerDepuisClasse("CBufferView"));
  ASSERT_TRUE(b);
  EXPECT_NE(dynamic_cast<CBufferView*>(b.get()), nullptr);
  EXPECT_EQ(CVueBase::CreerDepuisClasse("CContexte"), nullptr);
  EXPECT_TRUE(v.IsCommandEnabled(5));  // no application: neutral
}

namespace {
CSprite* Carre(int numero, int x, int y, int cote) {
  auto* s = new CSprite(numero);
  auto* img = new gfx::Img(cote, cote, 24);
  gfx::Canvas(*img).FillSolidRect({0, 0, cote, cote}, gfx::RGB(200, 100, 0));
  // With false the top-left colour would be left out, which for a plain square is the whole
  // picture.
  s->SetImage(img, true);
  s->SetPositionXY(x, y, false);
  return s;
}
}  // namespace

TEST_F(VueTest, SpriteDepthOrderAndNotifications) {
  CListeSprite liste;
  liste.GetNotification().SetVue(&ecran);
  CSprite* a = Carre(1, 0, 0, 10);
  CSprite* b = Carre(2, 0, 0, 10);
  CSprite* c = Carre(3, 0, 0, 10);
  // A smaller depth is nearer: at 10 this sprite comes before the two left at their default depth.
  c->SetProfondeur(10);
  ASSERT_TRUE(liste.Ajouter(a));
  ASSERT_TRUE(liste.Ajouter(b));
  ASSERT_TRUE(liste.Ajouter(c));
  EXPECT_FALSE(liste.Ajouter(a));
  std::vector<int> ordre;
  for (CSprite* s : liste.GetSprites()) ordre.push_back(s->GetNumero());
  EXPECT_EQ(ordre, (std::vector<int>{3, 2, 1}));  // same depth: the newer in front
  EXPECT_EQ(liste.SpriteAuPoint(5, 5), c);
  // A hidden sprite in front does not hide the one behind it from the mouse.
  c->SetVisible(false);
  EXPECT_EQ(liste.SpriteAuPoint(5, 5), c);
  EXPECT_EQ(liste.SpriteAuPoint(5, 5, true), b);
  c->SetVisible(true);

  // A move outside any list marks nothing; inside, the old and the new rectangle.
  CSprite libre(9);
  libre.SetPositionXY(30, 30);
  ecran.Geler();
  b->SetPositionXY(40, 30);
  std::vector<gfx::Rect> z(ecran.GetZones().begin(), ecran.GetZones().end());
  EXPECT_EQ(z, (std::vector<gfx::Rect>{{40, 30, 50, 40}, {0, 0, 10, 10}}));
  a->SetProfondeur(5);
  EXPECT_EQ(liste.GetSprites().front(), a);
  // The list stands at 1, 3, 2 here; turning it until 2 leads gives 2, 1, 3.
  liste.AuPremierPlan(b);
  ordre.clear();
  for (CSprite* s : liste.GetSprites()) ordre.push_back(s->GetNumero());
  EXPECT_EQ(ordre, (std::vector<int>{2, 1, 3}));  // rotated as a ring
  ecran.Degeler();
}

TEST_F(VueTest, TransparentPixelIsNotHit) {
  auto* s = new CSprite(1);
  auto* img = new gfx::Img(4, 4, 24);
  // Row 0 and column 0 keep the initial colour, so (0,0) is a left-out pixel. A third argument of
  // true to Contient tests the rectangle instead, whose right edge is exclusive: x = 4 is outside
  // a picture 4 wide.
  gfx::Canvas(*img).FillSolidRect({1, 1, 4, 4}, gfx::RGB(255, 255, 255));
  s->SetImage(img, false);  // the top-left colour is left out
  std::unique_ptr<CSprite> garde(s);
  EXPECT_FALSE(s->Contient(0, 0));
  EXPECT_TRUE(s->Contient(0, 0, true));
  EXPECT_TRUE(s->Contient(2, 2));
  EXPECT_FALSE(s->Contient(4, 2, true));
}
