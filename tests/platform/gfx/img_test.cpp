/*
 * Pins down how Img stores pixels, how it turns colours into pixel values, and how its copies,
 * fills and scaling treat edges and differing depths. The layout tests look at the raw bytes
 * through Bits and Row, while the copy tests use GetColor, ValueOf and GetValue as a slow
 * reference that the block copies must match pixel by pixel. Quantize is checked against ConvertTo
 * with the same table, and ZData by packing and unpacking a buffer whose exact size the caller has
 * to know.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Img.h"
#include "platform/gfx/Quantize.h"
#include "platform/gfx/ZData.h"

using namespace gfx;

TEST(Img, StrideIsPaddedToFourBytes) {
  // A row takes its bits rounded up to whole 32-bit units: 33 pixels at 1 bit need two units, so 8
  // bytes, and 3 pixels at 24 bits are 72 bits, so three units or 12 bytes.
  struct Case { int w, bpp, stride; } cases[] = {
      {1, 1, 4}, {33, 1, 8}, {7, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {3, 24, 12}, {1, 24, 4}, {3, 32, 12}};
  for (auto c : cases) {
    Img img(c.w, 2, c.bpp);
    EXPECT_EQ(img.GetBytesPerLine(), c.stride) << c.w << "x" << c.bpp;
    EXPECT_EQ(img.BitsSize(), size_t(c.stride) * 2);
  }
}

TEST(Img, RowsAreStoredBottomUp) {
  Img img(2, 3, 8);
  img.SetValue(1, 0, 7);  // top row
  img.SetValue(0, 2, 9);  // bottom row
  // Row y starts at (height - 1 - y) * stride, so the top row of three begins at twice the stride
  // and the bottom row at byte 0.
  EXPECT_EQ(img.Bits()[2 * img.GetBytesPerLine() + 1], 7);
  EXPECT_EQ(img.Bits()[0], 9);
}

TEST(Img, SixteenBitsAre565LittleEndian) {
  Img img(1, 1, 16);
  img.SetValue(0, 0, img.ValueOf(RGB(255, 0, 0)));
  EXPECT_EQ(img.Bits()[0], 0x00);
  EXPECT_EQ(img.Bits()[1], 0xF8);
  img.SetValue(0, 0, img.ValueOf(RGB(0, 255, 0)));
  EXPECT_EQ(int(img.Bits()[0] | (img.Bits()[1] << 8)), 0x07E0);
  EXPECT_EQ(img.GetColor(0, 0), RGB(0, 255, 0));
  img.SetValue(0, 0, img.ValueOf(RGB(0x80, 0x80, 0x80)));
  // Widening repeats the top bits in the low ones. 0x80 is 16 in five bits and reads back as 16 *
  // 8 + 4 = 0x84; in the six bits of green it is 32 and gives 32 * 4 + 2 = 0x82.
  EXPECT_EQ(img.GetColor(0, 0), RGB(0x84, 0x82, 0x84));
}

TEST(Img, SubBytePixelsLeftmostInHighBits) {
  Img one(9, 1, 1);
  one.SetValue(0, 0, 1);
  // The ninth pixel opens the second byte, again in its highest bit.
  one.SetValue(8, 0, 1);
  EXPECT_EQ(one.Row(0)[0], 0x80);
  EXPECT_EQ(one.Row(0)[1], 0x80);
  Img four(3, 1, 4);
  four.SetValue(0, 0, 0xA);
  four.SetValue(1, 0, 0x3);
  EXPECT_EQ(four.Row(0)[0], 0xA3);
  EXPECT_EQ(four.GetValue(1, 0), 3u);
}

TEST(Img, ColoursMapToNearestPaletteEntry) {
  Img img(1, 1, 8);
  std::vector<RgbQuad> t(256);
  t[10] = RgbQuad::From(RGB(255, 0, 0));
  t[11] = RgbQuad::From(RGB(250, 0, 0));
  t[20] = RgbQuad::From(RGB(0, 0, 255));
  img.SetPalette(t);
  EXPECT_EQ(img.ValueOf(PALETTERGB(255, 0, 0)), 10u);
  // The squared distance to entry 11 is 1 + 1 = 2, against 16 + 1 = 17 to entry 10.
  EXPECT_EQ(img.ValueOf(RGB(251, 1, 0)), 11u);
  // PALETTEINDEX names the entry directly, with no search by colour.
  EXPECT_EQ(img.ValueOf(PALETTEINDEX(20)), 20u);
  EXPECT_EQ(img.ValueOf(RGB(0, 0, 0)), 0u);  // entry 0 (black) wins over later blacks
}

TEST(Img, BadSizesAndDepthsThrow) {
  Img img;
  EXPECT_THROW(img.Create(10, 10, 7), ImgException);
  EXPECT_THROW(img.Create(-1, 10, 8), ImgException);
  // The limit holds for a single side, even when the other side is 1.
  EXPECT_THROW(img.Create(Img::kMaxSide + 1, 1, 8), ImgException);
}

TEST(Img, CopyBitsLeavesOutTransparentAndClips) {
  Img dst(4, 4, 16), src(3, 3, 16);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.SetValue(x, y, src.ValueOf((x + y) % 2 ? RGB(255, 0, 255) : RGB(0, 0, 255)));
  src.SetTransparent(RGB(255, 0, 255));
  dst.CopyBits(2, 2, src);  // only a 2x2 corner lands inside
  EXPECT_EQ(dst.GetColor(2, 2), RGB(0, 0, 255));
  // Target (3, 2) takes source (1, 0), where x + y is odd and the pixel therefore has the
  // transparent colour.
  EXPECT_EQ(dst.GetColor(3, 2), RGB(0, 0, 0));  // magenta left out
  EXPECT_EQ(dst.GetColor(3, 3), RGB(0, 0, 255));
  EXPECT_EQ(dst.GetColor(1, 1), RGB(0, 0, 0));
}

TEST(Img, CopiesAcrossDepthsMatchThePixelsOneByOne) {
  const int depths[] = {8, 16, 24, 32};
  for (int sb : depths)
    for (int db : depths) {
      SCOPED_TRACE(std::to_string(sb) + " to " + std::to_string(db));
      Img src(5, 3, sb), dst(6, 4, db);
      const Color colours[] = {RGB(255, 0, 255), RGB(0, 0, 255), RGB(200, 100, 50), RGB(255, 255, 255)};
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) src.SetValue(x, y, src.ValueOf(colours[(x + 2 * y) % 4]));
      src.SetTransparent(RGB(255, 0, 255));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) dst.SetValue(x, y, dst.ValueOf(RGB(10 * x, 20 * y, 30)));
      // Pixels outside the copied area and those under transparent source pixels must keep their
      // old values, so the target is saved first.
      const Img before = dst;
      dst.CopyBits(2, 1, src, Rect(1, 0, 5, 3));  // clipped on the right
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
          // Source column 1 lands on target column 2 and source row 0 on row 1, hence the shift
          // back to source coordinates.
          const int sx = x - 2 + 1, sy = y - 1;
          const bool inside = x >= 2 && sy >= 0 && sy < 3 && sx < 5;
          uint32_t want = before.GetValue(x, y);
          // Transparency is decided by colour. Equal depths, and 24 with 32 bits, hand over the
          // pixel value itself; other pairs read the colour and look up the target's value for it,
          // which for 8 bits means a palette search.
          if (inside && src.GetColor(sx, sy) != RGB(255, 0, 255))
            want = sb == db || (sb >= 24 && db >= 24) ? src.GetValue(sx, sy) : dst.ValueOf(src.GetColor(sx, sy));
          EXPECT_EQ(dst.GetValue(x, y), want) << x << "," << y;
        }
    }
}

// Every 16-bit value into true colour and back, and a sweep of true colours into 16 bits, against
// the colour rule the pixel-by-pixel copy follows.
TEST(Img, RepackingBetween16BitsAndTrueColourFollowsTheColourRule) {
  // 256 x 256 pixels are exactly the 65536 values of 16 bits, with the value y * 256 + x at (x,
  // y).
  Img all16(256, 256, 16);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) all16.SetValue(x, y, uint32_t(y * 256 + x));
  for (int db : {24, 32}) {
    SCOPED_TRACE(db);
    Img wide(256, 256, db);
    wide.CopyBits(0, 0, all16, all16.GetRect());
    Img back(256, 256, 16);
    back.CopyBits(0, 0, wide, wide.GetRect());
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // ASSERT stops at the first wrong pixel; EXPECT could print tens of thousands of messages
        // here.
        ASSERT_EQ(wide.GetValue(x, y), wide.ValueOf(all16.GetColor(x, y))) << x << "," << y;
        // The way back must lose nothing: each 16-bit value widens to a colour that narrows to the
        // same value again.
        ASSERT_EQ(back.GetValue(x, y), all16.GetValue(x, y)) << x << "," << y;
      }
  }
  for (int sb : {24, 32}) {
    SCOPED_TRACE(sb);
    Img sweep(64, 64, sb);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) sweep.SetValue(x, y, sweep.ValueOf(RGB(x * 4 + 3, y * 4 + 1, (x * 7 + y * 13) & 0xFF)));
    Img narrow(64, 64, 16);
    narrow.CopyBits(0, 0, sweep, sweep.GetRect());
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(narrow.GetValue(x, y), narrow.ValueOf(sweep.GetColor(x, y))) << x << "," << y;
  }
}

TEST(Img, SolidFillsAtEveryDepthStayInTheirRectangle) {
  for (int bpp : {8, 16, 24, 32}) {
    SCOPED_TRACE(bpp);
    Img img(7, 5, bpp);
    Canvas c(img);
    // Starting at column 1 puts the first 24-bit pixel at byte 3 of its row, away from any word
    // boundary. Columns 0 and 6 and rows 0, 3 and 4 must stay 0.
    c.FillSolidRect({1, 1, 6, 3}, RGB(255, 255, 255));
    const uint32_t white = img.ValueOf(RGB(255, 255, 255));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(img.GetValue(x, y), x >= 1 && x < 6 && y >= 1 && y < 3 ? white : 0u) << x << "," << y;
  }
}

TEST(Img, LogicalCopyBitsXorTwiceRestores) {
  Img dst(2, 1, 8), src(2, 1, 8);
  dst.SetValue(0, 0, 0x5A);
  src.SetValue(0, 0, 0xFF);
  // The raster operation works on the stored indices, not on colours: 0x5A ^ 0xFF = 0xA5, and the
  // same step again gives 0x5A.
  dst.LogicalCopyBits(0, 0, src, src.GetRect(), SRCINVERT);
  EXPECT_EQ(dst.GetValue(0, 0), 0xA5u);
  dst.LogicalCopyBits(0, 0, src, src.GetRect(), SRCINVERT);
  EXPECT_EQ(dst.GetValue(0, 0), 0x5Au);
  dst.LogicalCopyBits(0, 0, src, src.GetRect(), SRCAND);
  EXPECT_EQ(dst.GetValue(0, 0), 0x5Au);
  EXPECT_EQ(dst.GetValue(1, 0), 0u);
}

TEST(Img, ScaleNearestDoubles) {
  Img src(2, 1, 24), dst(4, 2, 24);
  src.SetValue(0, 0, src.ValueOf(RGB(1, 2, 3)));
  src.SetValue(1, 0, src.ValueOf(RGB(4, 5, 6)));
  // Target column x reads source column x * 2 / 4, so columns 0 and 1 show the first pixel and 2
  // and 3 the second.
  dst.Scale(dst.GetRect(), src, src.GetRect());
  EXPECT_EQ(dst.GetColor(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(dst.GetColor(2, 0), RGB(4, 5, 6));
}

TEST(Img, ConvertTo8BitsRemapsThroughTheTable) {
  Img src(2, 1, 24);
  src.SetValue(0, 0, src.ValueOf(RGB(200, 10, 10)));
  src.SetValue(1, 0, src.ValueOf(RGB(10, 10, 200)));
  std::vector<RgbQuad> t = {RgbQuad::From(RGB(0, 0, 0)), RgbQuad::From(RGB(0, 0, 255)), RgbQuad::From(RGB(255, 0, 0))};
  Img out = src.ConvertTo(8, t);
  // The result is a position in the given table. (200, 10, 10) is 3225 from red in squared
  // distance and 40200 from black, so it becomes entry 2.
  EXPECT_EQ(out.GetValue(0, 0), 2u);
  EXPECT_EQ(out.GetValue(1, 0), 1u);
  Quantize q;
  q.Init(t);
  Img out2 = q.Apply(src);
  EXPECT_EQ(out2.GetValue(0, 0), 2u);
  EXPECT_EQ(out2.GetValue(1, 0), 1u);
}

TEST(ZData, RoundTripAndExactSize) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 13);
  std::vector<uint8_t> z, back;
  ASSERT_EQ(ZData::Compress(data.data(), data.size(), z, -1), ZData::ok);
  EXPECT_LT(z.size(), data.size());
  ASSERT_EQ(ZData::Decompress(z.data(), z.size(), back, data.size()), ZData::ok);
  EXPECT_EQ(back, data);
  // The expected size has to match exactly. One byte too many or too few is badSize, and a failed
  // call leaves the output empty instead of half filled.
  EXPECT_EQ(ZData::Decompress(z.data(), z.size(), back, data.size() + 1), ZData::badSize);
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(ZData::Decompress(z.data(), z.size(), back, data.size() - 1), ZData::badSize);
  // Cut or altered input must fail, but the test leaves open which error it reports.
  EXPECT_NE(ZData::Decompress(z.data(), z.size() / 2, back, data.size()), ZData::ok);
  z[3] ^= 0xFF;
  EXPECT_NE(ZData::Decompress(z.data(), z.size(), back, data.size()), ZData::ok);
  EXPECT_EQ(ZData::Compress(data.data(), data.size(), z, 12), ZData::badLevel);
}

// A source rectangle reaching one row and one column past the picture (as a background copied
// over "width + 1, height + 1") copies only what the picture holds.
TEST(Img, CopyBitsNeverReadsPastTheSource) {
  Img bg(3, 2, 8), dst(5, 5, 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) bg.SetValue(x, y, 7);
  dst.CopyBits(0, 0, bg, Rect(0, 0, bg.GetWidth() + 1, bg.GetHeight() + 1));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.GetValue(x, y), (x < 3 && y < 2) ? 7u : 0u) << x << "," << y;
  // The source corner (-1, -1) goes to target (-1, -1), so clipping has to move both sides by the
  // same amount for source (0, 0) to land on (0, 0).
  dst.CopyBits(-1, -1, bg, Rect(-1, -1, 4, 3));
  EXPECT_EQ(dst.GetValue(0, 0), 7u);
}
