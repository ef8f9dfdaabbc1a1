/*
 * Encodes small pictures as BMP, PNG and PCX, reads them back through AnyDecoder and compares the
 * colours, then feeds the decoder cut, oversized and hand-made data. Sample supplies the picture
 * for a depth and ExpectSameColours the comparison, so the round trips differ only in the encoder
 * and in what they ask of depth and index. The tests on bad input patch header bytes at fixed
 * offsets of a freshly encoded file and expect an ImgException that carries the file name passed
 * in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/Picture.h"

using namespace gfx;

namespace {
Img Sample(int bpp) {
  Img img(5, 3, bpp);
  if (bpp <= 8) {
    std::vector<RgbQuad> t(size_t(1) << bpp);
    // The second byte, 255 - i, differs for each entry, so a wrong index also shows up as a wrong
    // colour.
    for (size_t i = 0; i < t.size(); ++i) t[i] = {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7), 0};
    img.SetPalette(t);
  }
  // Zero marks true colour. Otherwise this is the palette size, and the modulo below keeps each
  // index inside it.
  uint32_t n = bpp <= 8 ? (1u << bpp) : 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      if (n) {
        img.SetValue(x, y, uint32_t(x * 3 + y) % n);
      } else {
        img.SetValue(x, y, img.ValueOf(RGB(x * 50, y * 80, 255 - x * 40)));
      }
    }
  return img;
}

void ExpectSameColours(const Img& a, const Img& b) {
  // Sizes come first, as the loop reads both pictures with the bounds of a. The depths may differ,
  // because only colours are compared.
  ASSERT_EQ(a.GetSize(), b.GetSize());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) EXPECT_EQ(a.GetColor(x, y), b.GetColor(x, y)) << x << "," << y;
}

std::filesystem::path TempDir() {
  // The process id keeps test programs running at the same time out of each other's folder.
  auto d = std::filesystem::temp_directory_path() / ("vls-gfx-" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}
}  // namespace

class Formats : public ::testing::TestWithParam<int> {};

TEST_P(Formats, BmpRoundTripKeepsDepthAndPixels) {
  Img img = Sample(GetParam());
  auto bytes = EncodeBmp(img);
  Img back;
  AnyDecoder::Read(back, bytes.data(), bytes.size(), "x.bmp");
  EXPECT_EQ(back.GetBitsPerPixel(), GetParam());
  ExpectSameColours(img, back);
  if (GetParam() <= 8) {
    EXPECT_EQ(back.GetValue(4, 2), img.GetValue(4, 2));
  }
}

TEST_P(Formats, PngRoundTripKeepsColours) {
  Img img = Sample(GetParam());
  auto bytes = EncodePng(img);
  Img back;
  AnyDecoder::Read(back, bytes.data(), bytes.size(), "x.png");
  ExpectSameColours(img, back);
  if (GetParam() <= 8) {
    // Pictures of 1 and 4 bits come back with 8 bits per pixel, but their indices stay the same.
    EXPECT_EQ(back.GetBitsPerPixel(), 8);
    EXPECT_EQ(back.GetValue(3, 1), img.GetValue(3, 1));
  }
}

TEST_P(Formats, PcxRoundTripKeepsColours) {
  Img img = Sample(GetParam());
  auto bytes = EncodePcx(img);
  Img back;
  AnyDecoder::Read(back, bytes.data(), bytes.size(), "x.pcx");
  ExpectSameColours(img, back);
}

INSTANTIATE_TEST_SUITE_P(Depths, Formats, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Picture, SniffsFilesWithoutExtension) {
  auto dir = TempDir();
  Img img = Sample(8);
  auto bytes = EncodePcx(img);
  std::ofstream((dir / "FonDlgL").string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto png = EncodePng(Sample(24));
  std::ofstream((dir / "Pic.PNG").string(), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  Img back;
  // The name differs from the file on disk in case and has no extension, so the lookup ignores
  // case and the content tells the format.
  AnyDecoder::Read(back, (dir / "fondlgl").string());
  ExpectSameColours(img, back);
  // A name given without its extension is completed to the file found, in the spelling on disk;
  // nothing found gives an empty string.
  EXPECT_EQ(AnyDecoder::LookForFile((dir / "pic").string()), (dir / "Pic.PNG").string());
  EXPECT_EQ(AnyDecoder::LookForFile((dir / "none").string()), "");
  EXPECT_THROW(AnyDecoder::Read(back, (dir / "none").string()), ImgException);
  std::filesystem::remove_all(dir);
}

TEST(Picture, DamagedFilesThrowWithTheName) {
  std::vector<std::vector<uint8_t>> inputs = {EncodeBmp(Sample(8)), EncodePcx(Sample(8)), EncodePng(Sample(24)),
                                              EncodeBmp(Sample(24))};
  for (auto& full : inputs) {
    // Cuts at 10 and 30 bytes end inside the header of all three formats.
    for (size_t cut : {size_t(10), size_t(30), full.size() / 2}) {
      std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
      Img out;
      try {
        AnyDecoder::Read(out, part.data(), part.size(), "cut.pic");
        ADD_FAILURE() << "no error for a file cut at " << cut;
      } catch (const ImgException& e) {
        EXPECT_EQ(e.File(), "cut.pic");
      }
    }
  }
  std::vector<uint8_t> junk = {'x', 'y', 'z'};
  Img out;
  EXPECT_THROW(AnyDecoder::Read(out, junk.data(), junk.size(), "junk"), ImgException);
}

TEST(Picture, HugeDeclaredSizeIsRefused) {
  auto bmp = EncodeBmp(Sample(8));
  bmp[18] = 0xFF; bmp[19] = 0xFF; bmp[20] = 0xFF; bmp[21] = 0x7F;  // width 2^31 - 1
  Img out;
  EXPECT_THROW(AnyDecoder::Read(out, bmp.data(), bmp.size(), "big.bmp"), ImgException);
  auto pcx = EncodePcx(Sample(8));
  // Bytes 8 and 9 hold xmax, low byte first, so the right edge is declared as 65535.
  pcx[8] = 0xFF; pcx[9] = 0xFF;
  EXPECT_THROW(AnyDecoder::Read(out, pcx.data(), pcx.size(), "big.pcx"), ImgException);
}

TEST(Picture, PcxLinesBeyondWhatTheDataHoldsAreRefused) {
  // A 24-bit picture of one colour packs to runs of 63 on 630-byte lines: the tightest real file.
  Img flat(630, 200, 24);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 630; ++x) flat.SetValue(x, y, flat.ValueOf(RGB(10, 20, 30)));
  // Each 630-byte line is exactly ten runs of 63, two bytes apiece. A check on claimed size
  // against data length must still let this file through.
  auto good = EncodePcx(flat);
  Img out;
  AnyDecoder::Read(out, good.data(), good.size(), "flat.pcx");
  ExpectSameColours(flat, out);
  // Lines of 65535 bytes on 1024 rows: 64 MB claimed by about a kilobyte.
  auto pcx = EncodePcx(Sample(8));
  pcx[10] = 0xFF; pcx[11] = 0x03;  // ymax 1023
  pcx[66] = 0xFF; pcx[67] = 0xFF;  // bytes per line
  // Two bytes of data yield at most 63 pixels' worth of bytes, so a kilobyte can fill about 32 KB
  // and never the size claimed.
  try {
    AnyDecoder::Read(out, pcx.data(), pcx.size(), "long.pcx");
    ADD_FAILURE() << "no error";
  } catch (const ImgException& e) {
    EXPECT_EQ(e.File(), "long.pcx");
    // The message is checked too, so that a refusal for some other reason does not pass.
    EXPECT_NE(std::string(e.what()).find("pixel data cut short"), std::string::npos) << e.what();
  }
}

TEST(Picture, BmpRle8Decodes) {
  // 4x2, 8 bits, RLE: bottom row = 3 x index 5 then 1 x index 6; top row = absolute 1,2,3,4.
  std::vector<uint8_t> px = {3, 5, 1, 6, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
  Img pal(4, 2, 8);
  auto bmp = EncodeBmp(pal);
  // Bytes 10 and up give the start of the pixel data. Cutting there keeps header and palette, and
  // the packed rows take the place of the plain ones.
  uint32_t off = bmp[10] | (bmp[11] << 8);
  bmp.resize(off);
  bmp.insert(bmp.end(), px.begin(), px.end());
  bmp[30] = 1;  // BI_RLE8
  Img out;
  AnyDecoder::Read(out, bmp.data(), bmp.size(), "rle.bmp");
  // BMP rows run from the bottom up, so the first packed row is y=1.
  EXPECT_EQ(out.GetValue(0, 1), 5u);
  EXPECT_EQ(out.GetValue(3, 1), 6u);
  EXPECT_EQ(out.GetValue(0, 0), 1u);
  EXPECT_EQ(out.GetValue(3, 0), 4u);
}
