/*
 * Measures menu items and checks their insert text with fixed-advance faces, so that an expected
 * size is plain arithmetic on character counts.
 */
#include <gtest/gtest.h>

#include "screens/fonts/Police.h"
#include "screens/widgets/BaseMenu.h"
#include "tests/screens/widgets/PolicesMenu.h"

namespace {
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallerPolicesMenu(); }
  void TearDown() override { SetPoliceFactory(nullptr); }
};
}  // namespace

TEST_F(MenuTest, InsertTextInTheCourseFont) {
  BaseMenu m;
  m.AjouterItem("ab%scd", 0, 100, "xyz");
  // Fixed faces: 4 pixels a character in font 0 (height 8), 6 in font 9 (height 12).
  gfx::Size s = m.Composer(nullptr, {0, 0, 500, 30}, 0);
  // "ab" and "cd" use font 0 and "xyz" font 9, giving 8 + 18 + 8 = 34; the taller font sets the
  // height.
  EXPECT_EQ(s.cx, 2 * 4 + 3 * 6 + 2 * 4);
  EXPECT_EQ(s.cy, 12);
  EXPECT_EQ(m.Composer(nullptr, {0, 0, 500, 30}, 5), (gfx::Size{0, 0}));
}

TEST_F(MenuTest, MeasuredOnceAtTheLargestItemWithAMinimumHeight) {
  BaseMenu m;
  m.AjouterItem("abc", 1, 100);
  m.AjouterItem("abcdef", 0, 101);
  ui::MEASUREITEMSTRUCT ms;
  m.MeasureItem(&ms);
  // The longest item sets the width, not the first: 24 + 50 = 74.
  EXPECT_EQ(ms.itemWidth, 6u * 4 + 50);
  EXPECT_EQ(ms.itemHeight, 21u);  // 8 + 10 is below the minimum
}

TEST_F(MenuTest, RightQuoteBecomesApostropheInAnAnsiFont) {
  BaseMenu m;
  m.AjouterItem("%s", 0, 100, "it\x92s");
  EXPECT_EQ(m.GetInsert(0), "it's");
}
