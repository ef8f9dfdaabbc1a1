// The reference book drawn as the learner sees it: the 8-bit small screen with the program's
// palettes and the machine's real faces on E10 and L06, saved as screenshots under the build folder
// (screenshots/GraDi-*.png) after their checks.
#include "tests/content/reference/LivreFixture.h"

namespace livretest {
namespace {

class LivreL06Test : public LivreTest {
 protected:
  void SetUp() override { Preparer("L06", {640, 480}, 8); }
};

TEST_F(LivreL06Test, EightBitSmallScreen) {
  Ouvrir();
  ASSERT_NE(Page<CVueGrammaire>(2), nullptr);
  Capturer("GraDi-L06-grammar");
  Commande(2100);
  ASSERT_NE(Page<CVueGlossaire>(1), nullptr);
  EXPECT_EQ(Page<CVueGlossaire>(1)->GetHauteurEntete(), 25);
  Capturer("GraDi-L06-glossary");
  Commande(2102);
  Capturer("GraDi-L06-dictionary");
}

// The book with the machine's real faces: the labels are written downwards inside their tabs.
class LivreVraiesPolicesTest : public LivreTest {
 protected:
  void SetUp() override {
    Preparer();
    SetPoliceFactory(nullptr);
    TheTablePolices().InitialiserInterface(14, 14);
    TheTablePolices().InitialiserCours(14);
  }
};

TEST_F(LivreVraiesPolicesTest, LabelsInkTheirTabs) {
  Ouvrir();
  const gfx::Img img = Image();
  for (int id : {2100, 2101, 2102}) {
    SCOPED_TRACE(id);
    CBoutonDeSprite* b = Bouton(id);
    ASSERT_NE(b, nullptr);
    const gfx::Rect r = b->GetPeintre()->GetRect().Offset(b->GetSprite()->GetX(), b->GetSprite()->GetY());
    int encre = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (gfx::GetRValue(img.GetColor(x, y)) < 90 && gfx::GetGValue(img.GetColor(x, y)) < 90) ++encre;
    EXPECT_GT(encre, 40);
  }
  Capturer("GraDi-E10-real-grammar");
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  gr->OuvrirItem(1);
  Capturer("GraDi-E10-real-item");
  Commande(2100);
  Capturer("GraDi-E10-real-glossary");
  Commande(2102);
  Capturer("GraDi-E10-real-dictionary");
}

class LivreL06VraiesPolicesTest : public LivreTest {
 protected:
  void SetUp() override {
    Preparer("L06", {640, 480}, 8);
    SetPoliceFactory(nullptr);
    TheTablePolices().InitialiserInterface(14, 14);
    TheTablePolices().InitialiserCours(14);
  }
};

TEST_F(LivreL06VraiesPolicesTest, EightBitScreenshots) {
  Ouvrir();
  auto* gr = Page<CVueGrammaire>(2);
  ASSERT_NE(gr, nullptr);
  Capturer("GraDi-L06-real-grammar");
  gr->OuvrirItem(1);
  EXPECT_EQ(gr->GetBoiteTexte().GetClientRect().Width(), CVueGrammaire::TailleTexteGrammaire().cx);
  Capturer("GraDi-L06-real-item");
  Commande(2100);
  Capturer("GraDi-L06-real-glossary");
  Commande(2102);
  Capturer("GraDi-L06-real-dictionary");
}

}  // namespace
}  // namespace livretest
