/*
 * Checks picture buttons that take over an existing control or are created directly, driven by
 * scripted mouse input and a virtual clock. Input queued on `head` does nothing until Run passes
 * it through the desktop, and timers move only when Run advances the clock. The results are the
 * commands recorded by the parent and the button's state number: 0 normal, 1 pressed, 2 hovered, 3
 * disabled.
 */
#include <string>
#include <vector>

#include "screens/buttons/DibButton.h"
#include "tests/screens/msgbox/BoiteFixture.h"

namespace {

// A parent window that writes down the commands it gets.
class Parent : public ui::Window {
 public:
  std::vector<int> commandes;

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM) override {
    commandes.push_back(ui::LOWORD(w));
    return true;
  }
};

class BoutonTest : public BoiteTest {
 protected:
  void SetUp() override {
    BoiteTest::SetUp();
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 200, 100}));
    // This plain control is what RemplacerControle looks up by its id 1; its place and caption
    // pass to the new button.
    ASSERT_TRUE(controle.Create(&parent, {20, 20, 60, 60}, 1, "OK"));
  }
  // Takes the scripted input, then lets `ms` of virtual time pass in small steps.
  void Run(int ms = 0) {
    for (int i = 0; i < 20 && !head->ScriptDone(); ++i) desk->ProcessPending();
    // Time advances 10 ms at a time with the messages handled after each step, so timers fire
    // close to when they are due and in order. With 0 only the input is handled.
    for (int t = 0; t < ms; t += 10) {
      clock.Advance(10);
      desk->ProcessPending();
    }
    desk->ProcessPending();
  }
  Parent parent;
  ui::Window controle;
};

TEST_F(BoutonTest, RemplaceLeControleALaMemePlace) {
  DibButton b;
  ASSERT_TRUE(b.RemplacerControle(1, &parent));
  // The top left corner is the control's, but the size is not: the button is 31x32 where the
  // control was 40x40.
  EXPECT_EQ(b.GetRectInParent(), gfx::Rect(20, 20, 51, 52));
  EXPECT_EQ(b.GetWindowText(), "OK");
  EXPECT_FALSE(controle.IsWindowVisible());
  DibButton absent;
  EXPECT_FALSE(absent.RemplacerControle(99, &parent));
  EXPECT_FALSE(absent.IsCreated());
}

TEST_F(BoutonTest, RelacheDehorsNEnvoieRien) {
  DibButton b;
  ASSERT_TRUE(b.RemplacerControle(1, &parent));
  head->MouseDown({30, 30});
  head->MouseMove({150, 80});
  head->MouseUp({150, 80});
  Run();
  EXPECT_TRUE(parent.commandes.empty());
  EXPECT_EQ(b.GetEtat(), 0);
  head->Click({30, 30});
  Run();
  EXPECT_EQ(parent.commandes, std::vector<int>{1});
  EXPECT_EQ(b.GetEtat(), 2);  // hovered after the release inside
}

TEST_F(BoutonTest, SurvolFiniQuandLaSourisPart) {
  DibButton b;
  ASSERT_TRUE(b.RemplacerControle(1, &parent));
  head->MouseMove({30, 30});
  Run();
  EXPECT_EQ(b.GetEtat(), 2);
  EXPECT_TRUE(b.TimerActif(DibButton::kTimerSurvol));
  head->MouseMove({150, 80});
  // The hover ends while time passes with the mouse outside, and its timer must stop with it.
  Run(150);
  EXPECT_EQ(b.GetEtat(), 0);
  EXPECT_FALSE(b.TimerActif(DibButton::kTimerSurvol));
}

TEST_F(BoutonTest, ToucheEnvoieALAppui) {
  CBoutonLettre k("a", &parent, {100, 10, 130, 40}, 7);
  ASSERT_TRUE(k.IsCreated());
  EXPECT_TRUE(k.GetFlags() & DibButton::kEnvoiAppui);
  head->MouseDown({105, 15});
  Run();
  EXPECT_EQ(parent.commandes, std::vector<int>{7});
  head->MouseUp({105, 15});
  Run();
  // The command went out on the press, so the release must not add a second one.
  EXPECT_EQ(parent.commandes, std::vector<int>{7});
}

TEST_F(BoutonTest, ToucheDesactiveeIgnoreLaSouris) {
  CBoutonLettre k("a", &parent, {100, 10, 130, 40}, 7);
  k.Desactiver();
  head->MouseMove({105, 15});
  head->Click({105, 15});
  Run();
  EXPECT_TRUE(parent.commandes.empty());
  EXPECT_EQ(k.GetEtat(), 0);
}

TEST_F(BoutonTest, AppuiMontrePendant250ms) {
  DibButton b;
  ASSERT_TRUE(b.RemplacerControle(1, &parent));
  int64_t debut = clock.NowMs();
  b.MontrerAppui();
  EXPECT_EQ(b.GetEtat(), 1);
  Run(200);
  EXPECT_EQ(b.GetEtat(), 1);
  // The pressed look lasts 250 ms: still there after 200, gone by 300.
  Run(100);
  EXPECT_EQ(b.GetEtat(), 0);
  EXPECT_GE(clock.NowMs() - debut, 250);
  EXPECT_FALSE(b.TimerActif(DibButton::kTimerAppui));
  b.CommencerSurvol();
  EXPECT_EQ(b.GetEtat(), 2);
  // The mouse was never over the button, so a hover started by hand ends by itself.
  Run(300);
  EXPECT_EQ(b.GetEtat(), 0);
}

TEST_F(BoutonTest, DesactiverDonneLEtat3) {
  DibButton b;
  ASSERT_TRUE(b.RemplacerControle(1, &parent));
  b.EnableWindow(false);
  EXPECT_EQ(b.GetEtat(), 3);
  EXPECT_FALSE(b.IsActif());
  b.EnableWindow(true);
  EXPECT_EQ(b.GetEtat(), 0);
}

TEST_F(BoutonTest, BoutonTexteEtTailleDesTouches) {
  CBoutonTexte t("Go", &parent, {10, 60}, 9, 1);
  EXPECT_EQ(t.GetTailleEtat(), gfx::Size(62, 32));
  EXPECT_EQ(t.GetRectInParent(), gfx::Rect(10, 60, 72, 92));
  // The caption is drawn in black in the normal cell and grey in the disabled one.
  const gfx::Img& img = t.GetImage();
  int noirs = 0, gris = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 62; ++x) {
      // The state pictures lie side by side in cells 62 pixels wide, so the disabled one, state 3,
      // starts at 3 * 62 = 186. The limits on x and y leave out the cell's edges, so a border is
      // not counted as caption.
      noirs += img.GetColor(x + 3, y) == gfx::RGB(0, 0, 0) && x > 3 && x < 58 && y > 3 && y < 28;
      gris += img.GetColor(186 + x, y) == gfx::RGB(128, 128, 128) && x > 3 && x < 58 && y > 3 && y < 28;
    }
  EXPECT_GT(noirs, 10);
  EXPECT_GT(gris, 10);
  gfx::Size s;
  GetTailleToucheClavier(s);  // no configuration: the display's 640-pixel width, 16 bits
  EXPECT_EQ(NomToucheClavier(), "TOUCHE_CLAVIER");
  EXPECT_EQ(s, gfx::Size(24, 20));
}

TEST_F(BoutonTest, TouchesDUnEcranLarge) {
  // Reopens the display at 1024 pixels wide; the key picture's name and size follow the width,
  // 41x32 here against 24x20 at 640.
  Ouvrir(8, {1024, 768});
  EXPECT_EQ(NomToucheClavier(), "TOUCHE_CLAVIER10_L");
  gfx::Size s;
  GetTailleToucheClavier(s);
  EXPECT_EQ(s, gfx::Size(41, 32));
}

}  // namespace
