/*
 * Drives a tooltip on a 200 x 100 display through a tool window that relays its mouse messages and
 * answers the request for text. The fixture joins the two both ways: the window holds a pointer
 * for relaying, and the tooltip knows the window as a tool to ask. The tests either move the mouse
 * and let time pass, or place the tip directly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "screens/widgets/ToolTip.h"
#include "tests/support/BureauTest.h"

namespace {
// A tool that relays its mouse messages to the tooltip, as a screen does.
class Outil : public ui::Window {
 public:
  ToolTip* tip = nullptr;
  std::string reponse = "Bonjour";
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // w carries the address of the string that receives the text.
    if (msg == WM_TOOLTIPTEXT) {
      *reinterpret_cast<std::string*>(w) = reponse;
      return 1;
    }
    // tip is still null while SetUp creates this window, so messages arriving then are not
    // relayed.
    if (tip && ui::IsMouseMessage(msg)) tip->RelayEvent(ui::MSG{GetSafeHwnd(), msg, w, l, 0});
    return Window::WindowProc(msg, w, l);
  }
};

class TipTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    SetPoliceFactory(FacesAAvanceFixe());
    Ouvrir({200, 100});
    ASSERT_TRUE(outil.Create(nullptr, {0, 0, 200, 100}));
    tip = std::make_unique<ToolTip>(14, 0);
    ASSERT_TRUE(tip->Create(&outil));
    outil.tip = tip.get();
    tip->AddToolAsk(&outil);
  }
  void TearDown() override {
    tip.reset();
    outil.DestroyWindow();
    Fermer();
    SetPoliceFactory(nullptr);
  }
  Outil outil;
  std::unique_ptr<ToolTip> tip;
};
}  // namespace

TEST_F(TipTest, ShownAfterRestAndHiddenByClick) {
  Bouger({20, 20});
  // The delay lies between the two checks: still hidden after 250, shown after 250 + 60 = 310.
  Attendre(250);
  EXPECT_FALSE(tip->IsWindowVisible());
  Attendre(60);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->GetWindowText(), "Bonjour");
  EXPECT_EQ(tip->GetRectInParent().TopLeft(), (gfx::Point{20, 20 + 21}));
  head->Click({20, 20});
  desk->ProcessPending();
  EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(TipTest, EmptyAnswerNeverShows) {
  outil.reponse = "   ";
  Bouger({20, 20});
  Attendre(400);
  EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(TipTest, PlacedInsideTheDisplayAtItsEdges) {
  struct Cas {
    gfx::Point p;
    bool gauche, dessus;
  };
  const Cas cas[] = {{{10, 10}, false, false}, {{195, 10}, true, false}, {{10, 95}, false, true}, {{195, 95}, true, true}};
  // At {195, 95} both flips apply: the tip's right edge lies at 195 and its bottom at 95.
  for (const Cas& c : cas) {
    tip->ShowTip(outil.GetSafeHwnd(), c.p);
    gfx::Rect r = tip->GetRectInParent();
    EXPECT_EQ(r.left, c.gauche ? c.p.x - r.Width() : c.p.x);
    EXPECT_EQ(r.top, c.dessus ? c.p.y - r.Height() : c.p.y + 21);
    EXPECT_LE(r.right, 200);
    EXPECT_LE(r.bottom, 100);
  }
}
