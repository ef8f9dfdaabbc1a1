// A screen font in a text field: the field measures and draws with it, so a page can put a mark
// on a character exactly where its own texts would have it.
#include <gtest/gtest.h>

#include "screens/fonts/PoliceChamp.h"
#include "tests/support/BureauTest.h"

namespace {

class PoliceChampTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override { Ouvrir({200, 100}); }
  void TearDown() override {
    champ.DestroyWindow();
    Fermer();
    SetPoliceFactory(nullptr);
  }
  CPolice Police() {
    CPolice p;
    p.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 12, false, false, false);
    return p;
  }
  ui::TextField champ;
};

TEST_F(PoliceChampTest, FixedAdvanceFacesPlaceEveryCharacter) {
  SetPoliceFactory(FacesAAvanceFixe());
  CPolice police = Police();
  ASSERT_TRUE(police.IsValide());
  const int w = police.GetFace()->GetMetrics().aveCharWidth, h = police.GetHauteur();
  ASSERT_TRUE(champ.Create(nullptr, {0, 0, 200, 100}, 1400));
  champ.SetMargins(0, 0, 0);
  champ.SetFieldFont(PoliceDeChamp(police));
  champ.SetText("abcd\r\nef");
  EXPECT_EQ(champ.LineHeight(), h);
  EXPECT_EQ(champ.CharRect(2), gfx::Rect(2 * w, 0, 3 * w, h));
  EXPECT_EQ(champ.CharRect(7), gfx::Rect(w, h, 2 * w, 2 * h));
  EXPECT_EQ(champ.TextWidth("abc"), police.Largeur("abc"));
  // Drawn as the face draws: a box per character.
  desk->ProcessPending();
  EXPECT_EQ(desk->Framebuffer().GetColor(2 * w + 1, h / 2), gfx::RGB(0, 0, 0));
  EXPECT_EQ(desk->Framebuffer().GetColor(5 * w + 1, h / 2), gfx::RGB(255, 255, 255));
}

TEST_F(PoliceChampTest, RealFacesAreShapedByTheTextLibrary) {
  CPolice police = Police();
  ASSERT_TRUE(police.IsValide());
  ASSERT_TRUE(police.GetFace()->GetFontTexte());
  ASSERT_TRUE(champ.Create(nullptr, {0, 0, 200, 100}, 1400));
  champ.SetFieldFont(PoliceDeChamp(police));
  champ.SetText("Wave");
  EXPECT_EQ(champ.TextWidth("Wave"), police.Largeur("Wave"));
  EXPECT_EQ(champ.LineHeight(), police.GetFace()->GetMetrics().height);
  EXPECT_FALSE(PoliceDeChamp(CPolice()));
}

}  // namespace
