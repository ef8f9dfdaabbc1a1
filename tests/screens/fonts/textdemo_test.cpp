/*
 * Runs the textdemo program from VLS_BIN_DIR, then reads back the picture it wrote and looks for
 * ink line by line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/Picture.h"

// Every sample line of the demo carries ink where its word is drawn.
TEST(TextDemo, DrawsEveryScript) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  ASSERT_TRUE(bin);
  const std::string out = std::string(::testing::TempDir()) + "/textdemo.png";
  ASSERT_EQ(std::system((std::string(bin) + "/textdemo --out " + out + " >/dev/null").c_str()), 0);
  gfx::Img img;
  gfx::AnyDecoder::Read(img, out);
  for (int line = 0; line < 8; ++line) {
    int ink = 0;
    for (int y = 4 + line * 40; y < 4 + line * 40 + 36; ++y)
      for (int x = 120; x < img.GetWidth(); ++x) ink += img.GetColor(x, y) != gfx::RGB(255, 255, 255);
    EXPECT_GT(ink, 40) << "line " << line;
  }
}
