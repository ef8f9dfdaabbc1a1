// The comprehension dialogue's percentages of a right answer, heard and clicked.
#include <gtest/gtest.h>

#include "content/compre/DialogueCompre.h"

namespace {

TEST(Compre, Percentages) {
  const int reco[] = {125, 150, 175, 200, 225};
  const int clic[] = {35, 42, 50, 57, 64};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(compre::PourcentageReco(7, n), reco[n - 1]) << n;
    EXPECT_EQ(compre::PourcentageClic(n), clic[n - 1]) << n;
  }
  EXPECT_EQ(compre::PourcentageReco(0, 4), 0);
  EXPECT_EQ(compre::PourcentageReco(3, 1), 53);
  EXPECT_EQ(compre::PourcentageReco(12, 1), 125);
}

}  // namespace
