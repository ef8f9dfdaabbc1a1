// The program's tool bar "Barre" of the four display sets on the real bar, and the context menus'
// icon strip: what the look's guide promises of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "screens/buttons/DibButton.h"
#include "screens/toolbar/BarreDesTaches.h"
#include "screens/widgets/BaseMenu.h"
#include "tests/shell/home/AccueilFixture.h"

using namespace accueiltest;

namespace {

// The commands of the bar from the left; the translation toggle last, from the language's storage.
constexpr int kCommandes[] = {3784, 3785, 3787, 3790, 3791, 3789, 3792, 3794, 3795, 3796, 3793};

class BarreTest : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override { Demarrer(GetParam()); }
  void TearDown() override {
    barre.reset();
    Arreter();
  }
  std::unique_ptr<CBarreDesTaches> barre;
};

TEST_P(BarreTest, TheCellsTileTheWholeBarWithTheTranslationToggleLast) {
  barre = std::make_unique<CBarreDesTaches>();
  ASSERT_TRUE(barre->Create(&desk->Root()));
  const gfx::Rect reste = barre->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur, 0, 0);
  const int hauteur = jeu_.Echelle(64);
  EXPECT_EQ(reste, gfx::Rect(0, 0, jeu_.largeur, jeu_.hauteur - hauteur));
  ASSERT_EQ(barre->GetNombreBoutons(), std::size(kCommandes));
  // Left to right without a gap or an overlap: the bar paints nothing between its buttons.
  int x = 0;
  for (size_t i = 0; i < std::size(kCommandes); ++i) {
    CBouton256* b = barre->GetBouton(i);
    EXPECT_EQ(int(b->GetDlgCtrlID()), kCommandes[i]);
    const gfx::Rect r = b->GetRectInParent();
    EXPECT_EQ(r.left, x) << kCommandes[i];
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.Height(), hauteur);
    x = r.right;
    EXPECT_NE(b->GetTexteBulle(), "") << kCommandes[i];
  }
  EXPECT_EQ(x, jeu_.largeur);
  EXPECT_TRUE(barre->GetBouton(10)->GetFlags() & CBouton256::kDeuxJeux);
  EXPECT_FALSE(barre->GetBouton(0)->GetFlags() & CBouton256::kDeuxJeux);
  barre->ShowWindow(ui::SW_SHOW);
  Garder(Ecran(), "barre");
}

INSTANTIATE_TEST_SUITE_P(Jeux, BarreTest, ::testing::ValuesIn(kJeux),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(IconesMenu, TheStripHoldsTwentyThreeIconsWithTheirMask) {
  // The strip is a program resource, the background a file of the program folder.
  SetDossierRessources(DossierProgramme());
  BaseMenu::ChargerRessources(DossierProgramme());
  SetDossierRessources("");
  const gfx::Img& icones = BaseMenu::GetIcones();
  ASSERT_EQ(icones.GetWidth(), 23 * 20);
  EXPECT_EQ(icones.GetHeight(), 20);
  // Icon 0 is none: all of it left out; every other one has drawn pixels.
  for (int i = 0; i < 23; ++i) {
    int encre = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = i * 20; x < i * 20 + 20; ++x) encre += icones.GetColor(x, y) != gfx::RGB(255, 0, 255);
    if (i == 0) {
      EXPECT_EQ(encre, 0);
    } else {
      EXPECT_GT(encre, 15) << "icon " << i;
    }
  }
  EXPECT_FALSE(BaseMenu::GetFond().IsEmpty());
}

}  // namespace
