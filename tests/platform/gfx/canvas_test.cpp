/*
 * Draws lines, fills, arcs and blits through a Canvas onto an Img of a few pixels and compares the
 * picture that results. The CanvasDepth tests take the bit depth as their parameter, so one body
 * runs at 8, 16 and 24 bits. The order is to make the Img, wrap it in a Canvas, select pen, brush
 * or colours, draw, and then read the pixels back from the Img. The expectations count on a new
 * Img reading black.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Canvas.h"

using namespace gfx;

namespace {
// The picture as rows of '#' (not black) and '.' (black), to compare with drawn expectations.
std::string Ascii(const Img& img) {
  std::string s;
  for (int y = 0; y < img.GetHeight(); ++y) {
    for (int x = 0; x < img.GetWidth(); ++x) s += img.GetColor(x, y) == RGB(0, 0, 0) ? '.' : '#';
    s += '\n';
  }
  return s;
}
}  // namespace

class CanvasDepth : public ::testing::TestWithParam<int> {};

TEST_P(CanvasDepth, LineLeavesOutItsEndPoint) {
  Img img(5, 3, GetParam());
  Canvas c(img);
  c.SelectPen({PS_SOLID, 1, RGB(255, 255, 255)});
  c.MoveTo(0, 1);
  c.LineTo(4, 1);
  EXPECT_EQ(Ascii(img), ".....\n####.\n.....\n");
  // The position moves to the end point although that pixel stays black, so a following LineTo
  // would start there.
  EXPECT_EQ(c.GetCurrentPosition(), Point(4, 1));
}

TEST_P(CanvasDepth, OriginAndClipApply) {
  Img img(6, 4, GetParam());
  Canvas c(img);
  c.SetOrigin({2, 1});
  c.IntersectClip({0, 0, 3, 2});  // logical -> device (2,1)-(5,3)
  // In device terms this asks for (0,0)-(12,11); only the clip keeps it to columns 2-4 and rows
  // 1-2.
  c.FillSolidRect({-2, -1, 10, 10}, RGB(255, 255, 255));
  EXPECT_EQ(Ascii(img), "......\n..###.\n..###.\n......\n");
  EXPECT_EQ(c.GetClipBox(), Rect(0, 0, 3, 2));
  // Logical (-1, 0) is device (1, 1): inside the picture but outside the clip, and that alone
  // makes it invalid.
  EXPECT_EQ(c.GetPixel(-1, 0), CLR_INVALID);
  EXPECT_EQ(c.GetPixel(0, 0), RGB(255, 255, 255));
}

TEST_P(CanvasDepth, FrameRectIsOnePixelInside) {
  Img img(5, 4, GetParam());
  Canvas c(img);
  c.FrameRect({0, 0, 4, 4}, Brush::Solid(RGB(255, 255, 255)));
  EXPECT_EQ(Ascii(img), "####.\n#..#.\n#..#.\n####.\n");
}

TEST_P(CanvasDepth, XorPenTwiceRestores) {
  Img img(4, 4, GetParam());
  Canvas c(img);
  c.FillSolidRect({0, 0, 2, 4}, RGB(255, 255, 255));
  Img before = img;
  c.SetROP2(R2_XORPEN);
  c.SelectPen({PS_SOLID, 2, RGB(255, 255, 255)});
  c.MoveTo(0, 1);
  // The stamps of a pen two pixels wide overlap along the path. Each pixel must still be inverted
  // once per line, since a second XOR within the same line would undo the first.
  c.LineTo(3, 1);
  EXPECT_NE(img, before);
  EXPECT_EQ(img.GetColor(2, 1), RGB(255, 255, 255));
  EXPECT_EQ(img.GetColor(0, 1), RGB(0, 0, 0));
  c.MoveTo(0, 1);
  c.LineTo(3, 1);
  EXPECT_EQ(img, before);
}

TEST_P(CanvasDepth, PatternAndKeepsEveryOtherPixel) {
  Img img(4, 2, GetParam());
  Canvas c(img);
  c.FillSolidRect(img.GetRect(), RGB(255, 255, 255));
  c.SelectBrush(Brush::Checker());
  // The checker's 0 bits take the text colour and its 1 bits the background. ANDing with white
  // keeps a pixel and with black clears it, so row 0 (0xAA, starting with a 1 bit) becomes ".#.#".
  c.SetTextColor(RGB(255, 255, 255));
  c.SetBkColor(RGB(0, 0, 0));
  c.PatBlt(img.GetRect(), PATAND);
  EXPECT_EQ(Ascii(img), ".#.#\n#.#.\n");
}

TEST_P(CanvasDepth, DashedPenSkipsRuns) {
  Img img(10, 1, GetParam());
  Canvas c(img);
  c.SelectPen({PS_DASH, 1, RGB(255, 255, 255)});
  c.MoveTo(0, 0);
  c.LineTo(10, 0);
  // The dash covers six pixels and the gap two, then the pattern starts again at x=8.
  EXPECT_EQ(Ascii(img), "######..##\n");
}

TEST_P(CanvasDepth, TiledFromOrigin) {
  Img tile(2, 2, 24);
  tile.SetValue(0, 0, tile.ValueOf(RGB(255, 255, 255)));
  Img img(5, 3, GetParam());
  Canvas c(img);
  // The offset of 1 puts tile column 1 at x=0 and the white column 0 at x=1 and x=3. Row 1 shows
  // the tile's black second row.
  c.DrawTiled(tile, {0, 0, 5, 3}, {1, 0});
  EXPECT_EQ(Ascii(img), ".#.#.\n.....\n.#.#.\n");
}

TEST_P(CanvasDepth, TransparentBltLeavesOutTheKey) {
  Img src(2, 1, 24);
  src.SetValue(0, 0, src.ValueOf(RGB(255, 255, 255)));
  Img img(2, 1, GetParam());
  Canvas c(img);
  c.FillSolidRect(img.GetRect(), RGB(255, 255, 255));
  // With white as the key, only the black source pixel is written; with black as the key below,
  // only the white one.
  c.TransparentBlt({0, 0, 2, 1}, src, src.GetRect(), RGB(255, 255, 255));
  EXPECT_EQ(Ascii(img), "#.\n");
  c.TransparentBlt({0, 0, 2, 1}, src, src.GetRect(), RGB(0, 0, 0));
  EXPECT_EQ(Ascii(img), "#.\n");
  c.BitBlt(0, 0, 2, 1, src, 0, 0);
  EXPECT_EQ(Ascii(img), "#.\n");
}

TEST_P(CanvasDepth, StretchBltDoubles) {
  Img src(2, 1, 24);
  src.SetValue(1, 0, src.ValueOf(RGB(255, 255, 255)));
  Img img(4, 1, GetParam());
  Canvas c(img);
  c.StretchBlt({0, 0, 4, 1}, src, src.GetRect());
  EXPECT_EQ(Ascii(img), "..##\n");
}

TEST_P(CanvasDepth, FullArcIsSymmetricAndHollow) {
  Img img(12, 12, GetParam());
  Canvas c(img);
  c.SelectPen({PS_SOLID, 1, RGB(255, 255, 255)});
  // Equal start and end points mean the whole ellipse, not an empty arc. The box leaves out its
  // right and bottom edges, so the circle covers pixels 1 to 10 and x mirrors to 11 - x.
  c.Arc({1, 1, 11, 11}, {11, 6}, {11, 6});
  auto on = [&](int x, int y) { return img.GetColor(x, y) != RGB(0, 0, 0); };
  // The extremes of the circle, nothing outside the box or near the centre, mirror symmetry.
  EXPECT_TRUE(on(1, 5) && on(10, 5) && on(5, 1) && on(5, 10));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      if (x == 0 || y == 0 || x == 11 || y == 11 || (x > 3 && x < 8 && y > 3 && y < 8)) {
        EXPECT_FALSE(on(x, y)) << x << "," << y;
      }
      if (x >= 1 && y >= 1 && x <= 10 && y <= 10) {
        EXPECT_EQ(on(x, y), on(11 - x, y)) << x << "," << y;
        EXPECT_EQ(on(x, y), on(x, 11 - y)) << x << "," << y;
      }
    }
  int count = 0;
  for (int x = 0; x < 12; ++x) count += on(x, 5);
  EXPECT_EQ(count, 2);  // one pixel thick across the middle row
}

TEST_P(CanvasDepth, QuarterArcRunsCounterClockwise) {
  Img img(12, 12, GetParam());
  Canvas c(img);
  c.SelectPen({PS_SOLID, 1, RGB(255, 255, 255)});
  // From the right (3 o'clock) to the top (12 o'clock): the upper-right quarter only.
  c.Arc({1, 1, 11, 11}, {11, 5}, {6, 0});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (img.GetColor(x, y) != RGB(0, 0, 0)) {
        // The centre (6, 6) lies on the border between pixels 5 and 6, so the limits leave one
        // pixel of slack on either side.
        EXPECT_GE(x, 5) << x << "," << y;
        EXPECT_LE(y, 6) << x << "," << y;
      }
  EXPECT_NE(img.GetColor(10, 4), RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, CanvasDepth, ::testing::Values(8, 16, 24));

TEST(Canvas, PatternBrushUsesTextForZeroBits) {
  Img img(2, 1, 16);
  Canvas c(img);
  c.SetTextColor(RGB(255, 0, 0));
  c.SetBkColor(RGB(0, 0, 255));
  c.FillRect(img.GetRect(), Brush::Checker());  // row 0xAA: x=0 bit 1 -> background
  EXPECT_EQ(img.GetColor(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(img.GetColor(1, 0), RGB(255, 0, 0));
}

TEST(Canvas, EightBitBlitKeepsIndices) {
  Img src(1, 1, 8), dst(1, 1, 8);
  std::vector<RgbQuad> a(256), b(256);
  a[42] = RgbQuad::From(RGB(1, 2, 3));
  b[42] = RgbQuad::From(RGB(200, 100, 50));
  src.SetPalette(a);
  dst.SetPalette(b);
  src.SetValue(0, 0, 42);
  Canvas c(dst);
  c.DrawImg(src, {0, 0});
  // Equal depths copy the raw index. Matching by colour would have given 0, as black is far closer
  // to (1, 2, 3) than entry 42 of the target's table.
  EXPECT_EQ(dst.GetValue(0, 0), 42u);
}

TEST(Canvas, WidePenIsCentredOnThePath) {
  Img img(6, 5, 8);
  Canvas c(img);
  c.SelectPen({PS_SOLID, 3, RGB(255, 255, 255)});
  // The stamp is centred on row 2, so it fills rows 1 to 3, and starting at x=1 it also reaches
  // column 0.
  c.MoveTo(1, 2);
  c.LineTo(5, 2);
  // The round stamp of the last drawn point reaches one pixel past the end point.
  EXPECT_EQ(Ascii(img), "......\n######\n######\n######\n......\n");
}
