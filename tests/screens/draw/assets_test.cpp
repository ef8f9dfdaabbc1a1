// The program's own pictures, as mkassets made them into the program folder.
#include <cstdlib>

#include "platform/gfx/Picture.h"
#include "platform/ui/Frame.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Textures.h"
#include "tests/screens/draw/DrawFixture.h"

namespace {
// The added slash lets callers append a file name directly. An unset variable gives an empty
// string, which the palette test rejects first.
std::string BinDir() {
  const char* d = std::getenv("VLS_BIN_DIR");
  return d ? std::string(d) + "/" : std::string();
}
}  // namespace

class AssetsTest : public DrawTest {};

TEST_P(AssetsTest, FivePalettePicturesGiveFiveAgreeingTables) {
  ASSERT_FALSE(BinDir().empty());
  std::vector<gfx::Img> pics(5);
  const char* names[] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
  for (int i = 0; i < 5; ++i) gfx::AnyDecoder::Read(pics[size_t(i)], BinDir() + names[i]);
  ASSERT_TRUE(CreerPalette(pics.data(), 5));
  auto& tp = TablePalettes::Instance();
  // Tables 1 to 4 must match table 0 in entries 0 to 9 and 150 to 255. Entries 10 to 149 may
  // differ, as entry 80 does between tables 1 and 2.
  for (int k = 1; k < 5; ++k)
    for (int i = 0; i < 256; ++i)
      if (i < 10 || i >= 150) {
        EXPECT_EQ(tp.tables[size_t(k)][size_t(i)], tp.tables[0][size_t(i)]) << k << " " << i;
      }
  // The pictures carry the display's static colours, so reading back changes nothing there.
  EXPECT_EQ(tp.tables[0][255].ToColor(), gfx::RGB(255, 255, 255));
  EXPECT_EQ(tp.tables[0][7].ToColor(), gfx::RGB(192, 192, 192));
  EXPECT_NE(tp.tables[1][80], tp.tables[2][80]);
}

TEST_P(AssetsTest, DialogTextureAndCursorsLoad) {
  ChargerTextures(BinDir());
  Texture* t = GetTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->m_imgBase.IsEmpty());
  EXPECT_FALSE(t->m_imgClair.IsEmpty());
  EXPECT_FALSE(t->m_imgSombre.IsEmpty());
  // The texture keeps 8 bits on an 8-bit desktop and has 24 on the 16-bit one.
  EXPECT_EQ(t->m_imgBase.GetBitsPerPixel(), GetParam() == 8 ? 8 : 24);
  if (GetParam() == 8) {  // only shared entries: palette switching leaves the texture alone
    for (int y = 0; y < t->m_imgBase.GetHeight(); ++y)
      for (int x = 0; x < t->m_imgBase.GetWidth(); ++x) {
        uint32_t v = t->m_imgBase.GetValue(x, y);
        EXPECT_TRUE(v < 10 || v >= 150) << v;
      }
  }
  // t comes from GetTexture and is not used after this release.
  LibererTextures();
  ui::Application app;
  CDovraneCursor c;
  c.Charger(BinDir());
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(c.Handle(i), nullptr);
    // A size different from the arrow's shows that the handle is not simply the standard arrow.
    EXPECT_NE(c.Handle(i)->Image().GetSize(), ui::Cursor::Arrow().Image().GetSize()) << i;
  }
  EXPECT_EQ(c.Handle(3)->Hotspot(), gfx::Point(5, 0));
}

// The parameter sets the desktop's depth in DrawTest::SetUp and also turns on the palette index
// check at 8.
INSTANTIATE_TEST_SUITE_P(Depths, AssetsTest, ::testing::Values(8, 16));
