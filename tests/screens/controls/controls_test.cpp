/*
 * Drives the page controls by direct calls, with no message loop. Tests build a control over a
 * fake sprite button, feed it mouse positions or numbered events, then check the control's own
 * state, the look and image set it gave the sprite, and the WM_CHAR messages the page received.
 * Control and sprite number their states differently, so the two are compared separately. CtrlTest
 * places buttons 7 and 8 on the page before a control looks them up by id.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/controls/Controls.h"

namespace {

// A sprite button as the page's skin gives it: a picture size at a place, a state and an image set.
class Bouton : public IBoutonCtrl {
 public:
  Bouton(gfx::Point p, gfx::Size s) : pos(p), taille(s) {}
  // Sprite state 3 is the disabled look. Enabling turns 3 into 0 but keeps another look, such as
  // hovered, as it is.
  void SetActif(bool actif) override { etat = actif ? (etat == 3 ? 0 : etat) : 3; }
  int GetEtat() const override { return etat; }
  int GetJeu() const override { return jeu; }
  void SetEtat(int e, int j) override {
    etat = e;
    jeu = j;
  }
  bool IsVisible() const override { return visible; }
  gfx::Rect GetRect() const override { return {pos, taille}; }
  void SetPosition(gfx::Point p) override { pos = p; }
  gfx::Point pos;
  gfx::Size taille;
  int etat = 0, jeu = 1;
  bool visible = true;
};

class Page : public ui::Window, public IPageCtrl {
 public:
  ui::Window* GetFenetre() override { return this; }
  IBoutonCtrl* GetBouton(int id) override {
    auto it = boutons.find(id);
    return it == boutons.end() ? nullptr : it->second.get();
  }
  std::map<int, std::unique_ptr<Bouton>> boutons;
  std::vector<std::pair<int, int>> chars;  // (control id, lParam)
  // Controls report to their page by WM_CHAR, with the control id in w and a value in l. Recording
  // it here and returning 0 keeps it from the base window; other messages go on as usual.
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_CHAR) {
      chars.emplace_back(static_cast<int>(w), static_cast<int>(l));
      return 0;
    }
    return Window::WindowProc(msg, w, l);
  }
};

class CtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 16, std::make_unique<ui::HeadlessBackend>(&clock, 2000));
    ASSERT_TRUE(page.Create(nullptr, {0, 0, 640, 480}));
    page.boutons[7] = std::make_unique<Bouton>(gfx::Point{100, 100}, gfx::Size{40, 20});
    page.boutons[8] = std::make_unique<Bouton>(gfx::Point{100, 200}, gfx::Size{20, 20});
  }
  // The window goes before its desktop, and the global clock is reset last, before the fixture's
  // own ManualClock is destroyed.
  void TearDown() override {
    page.DestroyWindow();
    desk.reset();
    base::SetClock(nullptr);
  }
  // The id must be 7 or 8: for another one, operator[] would insert an empty pointer and this
  // would dereference it.
  Bouton& B(int id) { return *page.boutons[id]; }
  base::ManualClock clock{1000};
  std::unique_ptr<ui::Desktop> desk;
  Page page;
};

// kDedans lies in button 7, which covers (100, 100) to (140, 120); kDehors lies outside both
// buttons.
constexpr gfx::Point kDedans{110, 105}, kDehors{10, 10};

}  // namespace

TEST_F(CtrlTest, PushButtonTakesItsSpriteButtonsPlaceAndNormalLook) {
  // Unlike a check box, a push button built over a disabled sprite enables it.
  B(7).etat = 3;
  CPushButton b(&page, 7);
  EXPECT_EQ(b.GetRect(), gfx::Rect(100, 100, 140, 120));
  EXPECT_EQ(b.GetEtat(), CPushButton::kNormal);
  EXPECT_EQ(B(7).etat, 0);  // enabled, look 0
}

// Every (state, event) of the push-button table, with the state reached and the sprite state.
struct PousseCas {
  int etat, evenement, attendu, lookAttendu;
};
class PushTable : public CtrlTest, public ::testing::WithParamInterface<PousseCas> {};
TEST_P(PushTable, NextState) {
  CPushButton b(&page, 7);
  b.SetEtat(GetParam().etat);
  b.TraiterEvenement(GetParam().evenement);
  EXPECT_EQ(b.GetEtat(), GetParam().attendu);
  EXPECT_EQ(B(7).etat, GetParam().lookAttendu);
}
// State and look go in fixed pairs: 0 with look 3, 1 with 0, 2 with 2 and 3 with 1. In {1, 6, 3,
// 1}, event 6 takes state 1 to state 3, shown as look 1.
INSTANTIATE_TEST_SUITE_P(
    Cas, PushTable,
    ::testing::Values(PousseCas{1, 0, 2, 2}, PousseCas{1, 1, 1, 0}, PousseCas{1, 2, 1, 0}, PousseCas{1, 6, 3, 1},
                      PousseCas{1, 7, 1, 0}, PousseCas{2, 0, 2, 2}, PousseCas{2, 1, 1, 0}, PousseCas{2, 3, 1, 0},
                      PousseCas{2, 6, 3, 1}, PousseCas{2, 7, 1, 0}, PousseCas{3, 0, 3, 1}, PousseCas{3, 2, 3, 1},
                      PousseCas{3, 3, 1, 0}, PousseCas{3, 4, 2, 2}, PousseCas{3, 5, 1, 0}, PousseCas{3, 6, 3, 1},
                      PousseCas{0, 0, 0, 3}, PousseCas{0, 6, 0, 3}, PousseCas{2, 10, 0, 3}, PousseCas{0, 9, 1, 0}));

TEST_F(CtrlTest, PressAndReleaseInsideSendsTheControlId) {
  CPushButton b(&page, 7);
  EXPECT_TRUE(b.OnMouseMove(kDedans.x, kDedans.y, false));
  EXPECT_TRUE(b.OnLButtonDown(kDedans.x, kDedans.y));
  EXPECT_EQ(b.GetEtat(), CPushButton::kPresse);
  EXPECT_TRUE(page.chars.empty());
  EXPECT_TRUE(b.OnLButtonUp(kDedans.x, kDedans.y));
  // The id is sent at the release, not at the press. Nothing pumps messages here, so it has to
  // reach the page during the call.
  ASSERT_EQ(page.chars.size(), 1u);
  EXPECT_EQ(page.chars[0], std::make_pair(7, 0));
  EXPECT_EQ(b.GetEtat(), CPushButton::kSurvole);
}

TEST_F(CtrlTest, PressMoveOutBackAndReleaseSendsNothing) {
  CPushButton b(&page, 7);
  b.OnMouseMove(kDedans.x, kDedans.y, false);
  b.OnLButtonDown(kDedans.x, kDedans.y);
  EXPECT_FALSE(b.OnMouseMove(kDehors.x, kDehors.y, true));
  EXPECT_EQ(b.GetEtat(), CPushButton::kNormal);
  // Leaving has already dropped the press; coming back with the button still held does not arm it
  // again.
  b.OnMouseMove(kDedans.x, kDedans.y, true);
  b.OnLButtonUp(kDedans.x, kDedans.y);
  EXPECT_TRUE(page.chars.empty());
}

TEST_F(CtrlTest, DisabledPushButtonIgnoresTheMouseUntilEnabled) {
  CPushButton b(&page, 7);
  b.SetActif(false);
  EXPECT_EQ(b.GetEtat(), CPushButton::kInactif);
  EXPECT_EQ(B(7).etat, 3);
  // The range has to stop before 9, the event that takes state 0 to 1 in the table above.
  for (int ev = 0; ev <= 7; ++ev) b.TraiterEvenement(ev);
  b.OnLButtonDown(kDedans.x, kDedans.y);
  b.OnLButtonUp(kDedans.x, kDedans.y);
  EXPECT_EQ(b.GetEtat(), CPushButton::kInactif);
  EXPECT_TRUE(page.chars.empty());
  b.SetActif(true);
  EXPECT_EQ(b.GetEtat(), CPushButton::kNormal);
  EXPECT_EQ(B(7).etat, 0);
  EXPECT_TRUE(b.IsActif());
}

TEST_F(CtrlTest, HiddenButtonGetsNoLook) {
  CPushButton b(&page, 7);
  B(7).visible = false;
  b.OnMouseMove(kDedans.x, kDedans.y, false);
  // The control's state still advances while the sprite is hidden; only the look is held back.
  EXPECT_EQ(b.GetEtat(), CPushButton::kSurvole);
  EXPECT_EQ(B(7).etat, 0);
}

struct CaseCas {
  int etat, evenement, attendu;
};
class CheckTable : public CtrlTest, public ::testing::WithParamInterface<CaseCas> {};
TEST_P(CheckTable, NextState) {
  CCheckButton c(&page, 7);
  // Reach the starting state through the machine itself.
  const int e = GetParam().etat;
  // Even states are checked and odd ones unchecked: 2 and 3 at rest, 4 and 5 hovered. A new box
  // starts at 3; SetCoche picks 2 or 3 and event 0 then adds the hover, 2 to 4 or 3 to 5. States 0
  // and 1, the disabled pair, cannot be reached this way.
  c.SetCoche(e == 2 || e == 4);
  if (e >= 4) c.TraiterEvenement(0);
  ASSERT_EQ(c.GetEtat(), e);
  c.TraiterEvenement(GetParam().evenement);
  EXPECT_EQ(c.GetEtat(), GetParam().attendu);
  EXPECT_EQ(B(7).jeu, c.IsCoche() ? 2 : 1);
}
INSTANTIATE_TEST_SUITE_P(Cas, CheckTable,
                         ::testing::Values(CaseCas{2, 0, 4}, CaseCas{2, 6, 2}, CaseCas{3, 0, 5}, CaseCas{3, 1, 3},
                                           CaseCas{4, 1, 2}, CaseCas{4, 3, 2}, CaseCas{4, 6, 5}, CaseCas{4, 4, 4},
                                           CaseCas{5, 1, 3}, CaseCas{5, 3, 3}, CaseCas{5, 6, 4}, CaseCas{5, 7, 5}));

TEST_F(CtrlTest, CheckBoxNeedsAMoveInsideBeforeAClickChecksIt) {
  CCheckButton c(&page, 7);
  EXPECT_EQ(c.GetEtat(), 3);
  EXPECT_FALSE(c.IsCoche());
  c.OnLButtonDown(kDedans.x, kDedans.y);  // no hover yet
  EXPECT_EQ(c.GetEtat(), 3);
  EXPECT_TRUE(page.chars.empty());
  c.OnMouseMove(kDedans.x, kDedans.y, false);
  EXPECT_EQ(c.GetEtat(), 5);
  EXPECT_EQ(B(7).etat, 2);  // hovered look
  c.OnLButtonDown(kDedans.x, kDedans.y);
  EXPECT_TRUE(c.IsCoche());
  EXPECT_EQ(B(7).jeu, 2);
  // A check box reports at the press, with 1 for checked and 0 for unchecked as the value.
  ASSERT_EQ(page.chars.size(), 1u);
  EXPECT_EQ(page.chars[0], std::make_pair(7, 1));
  c.OnLButtonDown(kDedans.x, kDedans.y);
  EXPECT_FALSE(c.IsCoche());
  EXPECT_EQ(page.chars.back(), std::make_pair(7, 0));
}

TEST_F(CtrlTest, CheckBoxOfADisabledButtonStartsDisabledAndKeepsItsCheck) {
  B(7).etat = 3;
  CCheckButton c(&page, 7);
  EXPECT_EQ(c.GetEtat(), 1);
  c.SetCoche(true);
  EXPECT_EQ(c.GetEtat(), 0);
  EXPECT_TRUE(c.IsCoche());
  c.OnMouseMove(kDedans.x, kDedans.y, false);
  EXPECT_EQ(c.GetEtat(), 0);
  c.SetActif(true);
  // Enabling moves 0 to 2 and disabling moves it back, so the check survives both.
  EXPECT_EQ(c.GetEtat(), 2);
  EXPECT_EQ(B(7).etat, 0);
  c.SetActif(false);
  EXPECT_EQ(c.GetEtat(), 0);
  EXPECT_EQ(B(7).etat, 3);
}

TEST_F(CtrlTest, SliderReads50InTheMiddleOfA200PixelTrack) {
  CSlideButton s(&page, 8, 100, 200, 300, 220);
  s.SetPlage(0, 100);
  B(8).pos = {190, 200};  // centre 200 = middle of the track
  s.SetRect(190, 200, 210, 220);
  // The value comes from the knob's centre: (200 - 100) / 200 = 0.5 of the range 0 to 100, so 50.
  EXPECT_EQ(s.GetValeur(), 50);
  s.SetValeur(25);
  EXPECT_EQ(B(8).pos.x, 140);  // 100 + 0.25 * 200 - 10
  EXPECT_EQ(s.GetValeur(), 25);
}

TEST_F(CtrlTest, SliderValueAboveTheMaximumGoesToTheRightEnd) {
  CSlideButton s(&page, 8, 100, 200, 300, 220);
  s.SetPlage(10, 20);
  s.SetValeur(99);
  // The knob is 20 pixels wide, so its centre reaches the track's end at 300 when its left edge is
  // at 290.
  EXPECT_EQ(B(8).pos.x, 290);
  EXPECT_EQ(s.GetValeur(), 20);
  s.SetValeur(-5);
  EXPECT_EQ(s.GetValeur(), 10);
}

TEST_F(CtrlTest, SliderWithAnEmptyRangeOrTrackDoesNotDivideByZero) {
  CSlideButton vide(&page, 8, 100, 200, 100, 220);  // no width
  EXPECT_EQ(vide.GetPosition(), 0.0f);
  EXPECT_EQ(vide.GetValeur(), 0);
  vide.OnLButtonDown(100, 210);
  vide.SetValeur(70);
  // Without a width the position stays 0, so neither the click nor SetValeur moves the value off
  // the minimum.
  EXPECT_EQ(vide.GetValeur(), 0);
  CSlideButton plat(&page, 8, 100, 200, 300, 220);
  plat.SetPlage(5, 5);
  plat.SetValeur(9);
  EXPECT_EQ(plat.GetValeur(), 5);
  EXPECT_EQ(B(8).pos.x, 90);  // knob centred on the track's start
}

TEST_F(CtrlTest, ClickInTheTrackJumpsThenDragFollowsThePointer) {
  CSlideButton s(&page, 8, 100, 200, 300, 220);
  s.SetValeur(0);
  s.OnMouseMove(B(8).pos.x + 5, 205, false);
  // The range is left at its default, 0 to 100: (250 - 100) / 200 gives 75. The knob then spans x
  // 240 to 260, under the pointer, so the same press also grabs it.
  s.OnLButtonDown(250, 210);  // 75 under the point
  EXPECT_EQ(s.GetValeur(), 75);
  EXPECT_EQ(s.GetEtat(), CPushButton::kPresse);  // the jump put the knob under the point
  s.OnMouseMove(400, 210, true);  // clamped to the track
  // The page holds the capture because the slider is no window of its own. Unlike a push button, a
  // dragged knob stays pressed when the pointer leaves it.
  EXPECT_EQ(ui::Window::GetCapture(), &page);
  EXPECT_EQ(s.GetValeur(), 100);
  EXPECT_EQ(s.GetEtat(), CPushButton::kPresse);
  s.OnLButtonUp(s.GetRect().left + 2, 210);
  ASSERT_EQ(page.chars.size(), 1u);
  EXPECT_EQ(page.chars[0].first, 8);
  s.OnMouseMove(s.GetRect().left + 2, 210, false);
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
}

TEST_F(CtrlTest, SliderWithoutFreeDragJumpsToWholeValues) {
  CSlideButton s(&page, 8, 100, 200, 300, 220);
  s.SetPlage(0, 4);
  s.SetGlisseLibre(false);
  s.SetValeur(0);
  s.OnMouseMove(B(8).pos.x + 5, 205, false);
  s.OnLButtonDown(B(8).pos.x + 5, 205);
  s.OnMouseMove(213, 205, true);  // 2.26 -> 2
  EXPECT_EQ(s.GetValeur(), 2);
  // Four steps over 200 pixels make 50 pixels a value, so 2 puts the centre at 200 and the left
  // edge at 190.
  EXPECT_EQ(B(8).pos.x, 190);
}

TEST_F(CtrlTest, ListPassesEveryEventToAllAndFindsById) {
  ControlList l;
  auto* a = new CPushButton(&page, 7);
  auto* c = new CCheckButton(&page, 8);
  l.Ajouter(a);
  l.Ajouter(c);
  EXPECT_EQ(l.Chercher(8), c);
  EXPECT_EQ(l.Chercher(9), nullptr);
  l.OnMouseMove(kDedans, false);
  // This point is in button 8 only. Button 7 must get the move too, or it would stay hovered from
  // the first one.
  l.OnMouseMove({105, 205}, false);
  EXPECT_EQ(a->GetEtat(), CPushButton::kNormal);  // the second move left it
  EXPECT_EQ(c->GetEtat(), 5);
  // The test does not delete a and c itself, and uses neither pointer after this call.
  l.Vider();
  EXPECT_EQ(l.GetCount(), 0u);
  EXPECT_EQ(l.Chercher(7), nullptr);
}
