#include "screens/draw/FenFille.h"
#include "tests/screens/draw/DrawFixture.h"

namespace {
// A back-buffered screen stand-in: records what its children ask to repaint.
class Ecran : public ui::Window, public CInvalidable {
 public:
  std::vector<gfx::Rect> invalid;
  void Invalider(const gfx::Rect& r) override { invalid.push_back(r); }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // Noted before the default handling, with the coordinates as they arrive, which must already
    // be the parent's own.
    if (msg == ui::WM_LBUTTONDBLCLK) dbl.push_back({ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)});
    return Window::WindowProc(msg, w, l);
  }
  std::vector<gfx::Point> dbl;
};
}  // namespace

class FenFilleTest : public DrawTest {};

TEST_P(FenFilleTest, ClipThatMissesDrawsNothing) {
  Ecran e;
  ASSERT_TRUE(e.Create(nullptr, {0, 0, 60, 40}));
  CFenFille f;
  ASSERT_TRUE(f.Creer({4, 3, 8, 6}, &e, 5));
  EXPECT_EQ(f.GetWindowText(), "FenFille");
  f.SetBordure(true);
  gfx::Img before = dib->GetImage();
  // The window at (4, 3)-(8, 6) grows to (2, 1)-(9, 7) with its border. The clip starts exactly at
  // (9, 7), and since right and bottom are excluded the two only touch.
  gfx::Rect miss{9, 7, 12, 10};  // outside r grown by 2 left/top and 1 right/bottom
  EXPECT_FALSE(f.Dessiner(dib.get(), 0, 0, &miss, nullptr));
  EXPECT_EQ(dib->GetImage(), before);
  gfx::Rect inside{5, 4, 7, 5};  // strictly inside: no frame
  EXPECT_TRUE(f.Dessiner(dib.get(), 0, 0, &inside, nullptr));
  EXPECT_EQ(dib->GetImage(), before);
  EXPECT_TRUE(f.Dessiner(dib.get(), 0, 0, nullptr, nullptr));
  EXPECT_NE(dib->GetImage(), before);  // no clip: the frame is drawn
  gfx::Canvas plain(dib->GetImage());
  EXPECT_TRUE(f.Dessiner(&plain, 0, 0, &miss, nullptr));  // not a buffer: nothing, true
}

TEST_P(FenFilleTest, RestoresTheBackgroundUnderItWithinTheClip) {
  Ecran e;
  ASSERT_TRUE(e.Create(nullptr, {0, 0, 60, 40}));
  CFenFille f;
  ASSERT_TRUE(f.Creer({2, 2, 6, 5}, &e, 5));
  gfx::Img fond(6, 5, dib->GetImage().GetBitsPerPixel());  // smaller than the window's reach
  // An 8-bit image needs its colour table before ValueOf can look up the index for white.
  if (fond.GetBitsPerPixel() <= 8) fond.SetPalette(dib->GetImage().GetPalette());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) fond.SetValue(x, y, fond.ValueOf(gfx::RGB(255, 255, 255)));
  // The clip is in the window's coordinates, before the shift by (1, 1). Cut with the window it
  // leaves (3, 2)-(6, 5), which lands at (4, 3)-(7, 6) in the buffer: the 3 x 3 white block below.
  gfx::Rect clip{3, 2, 20, 20};
  EXPECT_TRUE(f.Dessiner(dib.get(), 1, 1, &clip, &fond));
  EXPECT_EQ(Rows(dib->GetImage()),
            "............\n"
            "............\n"
            "............\n"
            "....www.....\n"
            "....www.....\n"
            "....www.....\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
}

TEST_P(FenFilleTest, MovingInvalidatesOldAndNewPlaces) {
  Ecran e;
  ASSERT_TRUE(e.Create(nullptr, {0, 0, 200, 100}));
  CFenFille f;
  ASSERT_TRUE(f.Creer({1, 1, 5, 5}, &e, 5));
  f.Deplacer(10, 20, 100, 50);
  EXPECT_EQ(f.GetRectInParent(), gfx::Rect(10, 20, 110, 70));
  // The old place comes first, so that what lay under the window is repainted, then the new one.
  // Position (10, 20) and size 100 x 50 give right 110 and bottom 70.
  EXPECT_EQ(e.invalid, (std::vector<gfx::Rect>{{1, 1, 5, 5}, {10, 20, 110, 70}}));
  f.SetBordure(true);
  e.invalid.clear();
  f.Invalider();
  // With a border the repainted area grows by two pixels on each side, or the frame would be left
  // behind.
  EXPECT_EQ(e.invalid, (std::vector<gfx::Rect>{{8, 18, 112, 72}}));
}

TEST_P(FenFilleTest, DoubleClickGoesToTheParentInItsCoordinates) {
  Ecran e;
  ASSERT_TRUE(e.Create(nullptr, {0, 0, 60, 40}));
  CFenFille f;
  ASSERT_TRUE(f.Creer({10, 5, 30, 20}, &e, 5));
  // Two clicks at the same spot make the double click. The child sits at (10, 5), so it receives
  // (2, 2) and has to add its own position to give the parent (12, 7).
  head->Click({12, 7});
  head->Click({12, 7});
  desk->ProcessPending();
  EXPECT_EQ(e.dbl, std::vector<gfx::Point>{gfx::Point(12, 7)});
}

TEST_P(FenFilleTest, AttachTakesTheControlsPlace) {
  Ecran dlg;
  ASSERT_TRUE(dlg.Create(nullptr, {0, 0, 60, 40}));
  ui::Window control;
  ASSERT_TRUE(control.Create(&dlg, {3, 4, 13, 14}, 1450, "text"));
  CFenFille f;
  // An unknown control number fails and leaves the window free for the next attempt.
  EXPECT_FALSE(f.AttacherControle(999, &dlg));
  ASSERT_TRUE(f.AttacherControle(1450, &dlg));
  // The control is destroyed, and the new window takes over its number and its rectangle. A lookup
  // by number in the dialog now finds the new window.
  EXPECT_FALSE(control.IsCreated());
  EXPECT_EQ(dlg.GetDlgItem(1450), &f);
  EXPECT_EQ(f.GetRectInParent(), gfx::Rect(3, 4, 13, 14));
  EXPECT_EQ(f.GetParentEcran(), &dlg);
}

TEST_P(FenFilleTest, CircleOnlyOnceCentred) {
  ui::Window parent;
  // A black parent makes each red pixel of the circle stand out.
  parent.SetBackgroundColor(gfx::RGB(0, 0, 0));
  ASSERT_TRUE(parent.Create(nullptr, {0, 0, 64, 48}));
  CCercle c;
  ASSERT_TRUE(c.Creer(7, &parent));
  EXPECT_EQ(c.GetWindowText(), "Cercle");
  c.Invalidate();
  desk->UpdateWindows();
  gfx::Img s = desk->Snapshot();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(s.GetColor(x, y), gfx::RGB(0, 0, 0));
  c.CentrerSur(30, 24);
  // The square is 40 pixels wide, so its sides lie 20 pixels from the centre: 30 - 20 = 10 and 30
  // + 20 = 50.
  EXPECT_EQ(c.GetRectInParent(), gfx::Rect(10, 4, 50, 44));
  EXPECT_EQ(c.GetCarre(), gfx::Rect(10, 4, 50, 44));
  c.Invalidate();
  desk->UpdateWindows();
  s = desk->Snapshot();
  // Red is exact on the 8-bit display, while at 16 bits it takes the 5-6-5 round trip before the
  // comparison.
  gfx::Color red = GetParam() == 8 ? gfx::RGB(255, 0, 0) : gfx::Unpack565(gfx::Pack565(255, 0, 0));
  // The 2-pixel circle of the box (2, 2)-(38, 38): left and right extremes at the middle row, the
  // top and bottom extremes at the middle column; the centre and the corners stay clear.
  int cx = 10 + 20, cy = 4 + 20;
  EXPECT_EQ(s.GetColor(10 + 2, cy), red);
  EXPECT_EQ(s.GetColor(10 + 37, cy), red);
  EXPECT_EQ(s.GetColor(cx, 4 + 2), red);
  EXPECT_EQ(s.GetColor(cx, 4 + 37), red);
  EXPECT_EQ(s.GetColor(10 + 1, cy), red);  // the pen is centred: 2 pixels, one outside the box
  EXPECT_EQ(s.GetColor(10 + 0, cy), gfx::RGB(0, 0, 0));
  EXPECT_EQ(s.GetColor(cx, cy), gfx::RGB(0, 0, 0));
  EXPECT_EQ(s.GetColor(10 + 3, 4 + 3), gfx::RGB(0, 0, 0));
  // Counts red along the left half of the middle row, where only columns 11 and 12 belong to the
  // circle.
  int thickness = 0;
  for (int x = 10; x < 30; ++x) thickness += s.GetColor(x, cy) == red;
  EXPECT_EQ(thickness, 2);
}

INSTANTIATE_TEST_SUITE_P(Depths, FenFilleTest, ::testing::Values(8, 16));
