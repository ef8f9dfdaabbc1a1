#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Texte.h"

namespace {

// Fixed-advance faces: a 12-point font at 640 pixels is 16 pixels high and every character 8 wide.
class TexteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPoliceFactory(FacesAAvanceFixe());
    SetLargeurEcranPolices(640);
  }
  void TearDown() override { SetPoliceFactory(nullptr); }

  CPolice Police(uint8_t charset = 0, int points = 12) {
    CPolice p;
    p.Creer(false, FaceEntry{"Arial", 1.0f, charset}, points, false, false, false);
    return p;
  }
  // Lays out `s` in a box whose usable width is `usable` pixels (margins of 2 on each side).
  gfx::Size Composer(CTexte& t, const std::string& s, int usable, bool ajuster = false, int alignement = 0,
                     bool plusieurs = true, uint8_t charset = 0, bool parCaractere = false, int hauteur = 400) {
    t.SetMiseEnPage(usable + 4, hauteur, parCaractere, alignement, false, plusieurs);
    CPolice p = Police(charset);
    return t.Composer(s, &p, 0, ajuster);
  }
  static std::vector<std::string> Ligne(const CTexte& t, size_t i) {
    std::vector<std::string> r;
    for (auto& m : t.GetLignes().at(i).mots) r.push_back(m.texte);
    return r;
  }
};

using V = std::vector<std::string>;

TEST_F(TexteTest, FontOfTheFixture) {
  CPolice p = Police();
  EXPECT_EQ(p.GetHauteur(), 16);
  EXPECT_EQ(p.Largeur("abc"), 24);
}

TEST_F(TexteTest, WordsAndNumbers) {
  CTexte t;
  Composer(t, "Hello, world 42!", 400);
  ASSERT_EQ(t.GetLignes().size(), 1u);
  const auto& m = t.GetLignes()[0].mots;
  std::vector<std::pair<std::string, int>> got;
  for (auto& w : m) got.push_back({w.texte, w.numero});
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"Hello", 0}, {",", -1}, {" ", -1}, {"world", 1}, {" ", -1}, {"42!", -1}}));
}

TEST_F(TexteTest, WesternNoStartAndNoEndCharacters) {
  CTexte t;
  // "aaaa" would fit at the end of the first line, but never without its "!".
  Composer(t, "xx aaaa !", 56);
  ASSERT_EQ(t.GetLignes().size(), 2u);
  EXPECT_EQ(Ligne(t, 0), (V{"xx"}));
  EXPECT_EQ(Ligne(t, 1), (V{"aaaa", " ", "!"}));
  // An opening parenthesis followed by a blank never ends a line.
  CTexte u;
  Composer(u, "xx ( bb", 40);
  ASSERT_EQ(u.GetLignes().size(), 2u);
  EXPECT_EQ(Ligne(u, 0), (V{"xx"}));
  EXPECT_EQ(Ligne(u, 1), (V{"(", " ", "bb"}));
}

TEST_F(TexteTest, LongWordIsCutOrTheFontShrinks) {
  CTexte t;
  Composer(t, "abcdefghij", 40);
  ASSERT_EQ(t.GetLignes().size(), 2u);
  EXPECT_EQ(Ligne(t, 0), (V{"abcde"}));
  EXPECT_EQ(Ligne(t, 1), (V{"fghij"}));
  EXPECT_EQ(t.GetLignes()[1].mots[0].numero, 0);  // the rest keeps the word's number

  CTexte f;
  Composer(f, "abcdefghij", 40, true);
  ASSERT_EQ(f.GetLignes().size(), 1u);
  EXPECT_LE(f.GetLignes()[0].mots[0].largeur, 40);
  EXPECT_EQ(f.GetHauteurPolice(), 9);  // the largest height whose advance (h / 2) gives 10 x 4 <= 40
}

TEST_F(TexteTest, OneLineOnlyShrinksASentenceUntilItFits) {
  CTexte t;
  Composer(t, "one two three four", 80, true, 0, false);
  ASSERT_EQ(t.GetLignes().size(), 1u);
  int total = 0;
  for (auto& m : t.GetLignes()[0].mots) total += m.largeur;
  EXPECT_LE(total, 80);
}

TEST_F(TexteTest, FittingStopsAtTheSmallestHeight) {
  CTexte t;
  Composer(t, "abcdefghijklmnopqrstuvwxyz", 6, true, 0, false, 0, false, 2);
  EXPECT_EQ(t.GetHauteurPolice(), CTexte::kHauteurMinimale);
}

TEST_F(TexteTest, WordsAfterAnUncuttableCharacterAreStillMeasured) {
  CTexte t;
  Composer(t, "W abc", 4);  // one character is wider than the box
  for (auto& l : t.GetLignes())
    for (auto& m : l.mots) EXPECT_GT(m.largeur, 0) << m.texte;
}

TEST_F(TexteTest, JustifyShares7PixelsOver3BlanksAs3_2_2) {
  CTexte t;
  Composer(t, "a b c d eeeeeee", 63, false, 3);
  ASSERT_EQ(t.GetLignes().size(), 2u);
  std::vector<int> blancs;
  for (auto& m : t.GetLignes()[0].mots)
    if (m.texte == " ") blancs.push_back(m.largeur);
  EXPECT_EQ(blancs, (std::vector<int>{11, 10, 10}));
  // The last line is left-aligned.
  EXPECT_EQ(t.GetLignes()[1].mots[0].x, 2);
}

TEST_F(TexteTest, AlignmentTable) {
  struct Case { int alignement; int x; } cases[] = {{0, 2}, {1, 2 + 16}, {2, 2 + 32}};
  for (auto& c : cases) {
    CTexte t;
    Composer(t, "abcd", 64, false, c.alignement);
    EXPECT_EQ(t.GetLignes()[0].mots[0].x, c.x) << c.alignement;
  }
}

TEST_F(TexteTest, LineFeedsAndCarriageReturns) {
  CTexte a, b;
  Composer(a, "ab\n\ncd", 200);
  Composer(b, "ab\r\n\r\ncd", 200);
  ASSERT_EQ(a.GetLignes().size(), 3u);
  EXPECT_EQ(Ligne(a, 1), (V{"\n"}));
  EXPECT_EQ(Ligne(a, 2), (V{"cd"}));
  ASSERT_EQ(b.GetLignes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Ligne(a, i), Ligne(b, i));
  EXPECT_EQ(a.GetLignes()[1].haut, a.GetLignes()[0].haut + 16);
}

TEST_F(TexteTest, JapanesePerCharacterBreaking) {
  // a i u, small a, closing bracket, opening bracket, ka (Shift-JIS)
  const std::string s = base::FromUtf8(932, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x81\xE3\x80\x8D\xEF\xBC\x88\xE3\x81\x8B");
  CTexte t;
  Composer(t, s, 200, false, 0, true, 128, true);
  std::vector<std::string> mots;
  for (auto& m : t.GetLignes().at(0).mots) {
    mots.push_back(base::ToUtf8(932, m.texte));
    EXPECT_EQ(m.numero, -1);
  }
  EXPECT_EQ(mots, (V{"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86\xE3\x81\x81\xE3\x80\x8D", "\xEF\xBC\x88\xE3\x81\x8B"}));
}

TEST_F(TexteTest, GapsBecomeHiddenRunsWithRectangles) {
  CTexte t;
  t.SetMiseEnPage(404, 400, false, 0, false, true);
  CPolice p = Police();
  std::vector<std::string> liste{"go", "walked"};
  t.Composer("I ___ to ___ school", &p, 7, false, &liste);
  EXPECT_TRUE(t.IsModeTrous());
  gfx::Rect r0, r1, r2;
  EXPECT_EQ(t.GetRectMot(0, r0), 1);
  t.GetRectMot(1, r1);
  t.GetRectMot(2, r2);
  EXPECT_EQ(r0.Width(), 8 * 8);
  EXPECT_EQ(r0.left, 2 + 8 + 8);
  EXPECT_EQ(r1.left, r0.right + 8 + 16 + 8);
  EXPECT_EQ(r0.Height(), 16);
  EXPECT_TRUE(r2.IsEmpty());
  // Gap words are not drawn.
  gfx::Img img;
  img.Create(404, 40, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), gfx::RGB(255, 255, 255));
  t.Dessiner(dc, 0, 0);
  EXPECT_EQ(img.GetColor(r0.left + 4, 8), gfx::RGB(255, 255, 255));
  EXPECT_EQ(img.GetColor(3, 8), gfx::RGB(0, 0, 0));  // the "I"
}

TEST_F(TexteTest, HitTestBands) {
  CTexte t;
  Composer(t, "ab cd\nef", 200);
  ASSERT_EQ(t.GetLignes().size(), 2u);
  const int top1 = t.GetLignes()[1].haut;
  struct Case { int x, y, mot, ligne; } cases[] = {
      {2, 0, 0, 0}, {18, 5, 0, 0},     // right edge is inclusive
      {20, 5, -1, -1},                 // the blank has no number
      {28, 10, 2, 0}, {3, top1 + 2, 0, 1}, {3, top1 + 30, -1, -1}, {300, 5, -1, -1}};
  for (auto& c : cases) EXPECT_EQ(t.MotSousPoint(c.x, c.y), std::make_pair(c.mot, c.ligne)) << c.x << "," << c.y;
}

// The selected word: dark text on the look's sun; light text (on the ink band) stays inverted.
TEST_F(TexteTest, SelectedWordIsDrawnOnTheSun) {
  CTexte t;
  Composer(t, "ab cd", 200);
  EXPECT_EQ(t.GetMot(2, 0), "cd");
  EXPECT_EQ(t.GetSelection(), std::make_pair(2, 0));
  EXPECT_EQ(t.GetMot(9, 0), "");
  EXPECT_EQ(t.GetSelection(), std::make_pair(-1, -1));
  t.GetMot(2, 0);
  gfx::Img img;
  img.Create(204, 20, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), gfx::RGB(255, 255, 255));
  t.Dessiner(dc, 0, 0);
  const gfx::Rect r = t.GetPositionMot(2, 0);
  EXPECT_EQ(img.GetColor(r.left + 7, 2), teinte::kSoleil);    // opaque sun cell
  EXPECT_EQ(img.GetColor(r.left + 2, 4), gfx::RGB(0, 0, 0));  // the text's colour on it
  t.SetCouleurs(gfx::RGB(255, 255, 255), teinte::kEncre, gfx::RGB(0, 0, 0));
  t.Dessiner(dc, 0, 0);
  EXPECT_EQ(img.GetColor(r.left + 7, 2), gfx::RGB(255, 255, 255));  // opaque text-colour cell
  EXPECT_EQ(img.GetColor(r.left + 2, 4), teinte::kEncre);           // the background's colour
}

TEST_F(TexteTest, RightToLeftLinesRunFromTheRight) {
  CTexte t;
  Composer(t, "\xF9\xEC \xE0\xE1", 200, false, 0, true, 177);
  const auto& m = t.GetLignes()[0].mots;
  ASSERT_EQ(m.size(), 3u);
  EXPECT_GT(m[0].x, m[2].x);
  EXPECT_EQ(m[2].x, 2);
}

TEST_F(TexteTest, ThaiIsCutOnlyBetweenClusters) {
  // ko kai + sara i, three times: no cut may fall before a sara i (0xD4).
  const std::string s = "\xA1\xD4\xA1\xD4\xA1\xD4";
  CTexte t;
  t.SetMiseEnPage(24 + 4, 400, false, 0, false, true);
  CPolice p = Police(222);
  t.Composer(s, &p, 0, false);
  for (auto& l : t.GetLignes())
    for (auto& w : l.mots) EXPECT_NE(uint8_t(w.texte[0]), 0xD4);
}

TEST_F(TexteTest, EmptyTextGivesNothing) {
  CTexte t;
  EXPECT_EQ(Composer(t, "", 100).cx, 0);
  EXPECT_TRUE(t.GetLignes().empty());
}

}  // namespace
