// Rich-text layout with the fixed-advance test faces: every control word of the subset drawn at
// known pixels (a character is a filled box one pixel short of its advance, from the cell's second
// row down to the baseline), and the read-only box that scrolls it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Img.h"
#include "screens/richtext/FenRtf.h"
#include "screens/richtext/TexteRiche.h"
#include "tests/support/BureauTest.h"

namespace {

constexpr gfx::Color kFond = gfx::RGB(255, 255, 255);
constexpr gfx::Color kEncre = gfx::RGB(0, 0, 0);

class RichTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPoliceFactory(FacesAAvanceFixe());
    SetLargeurEcranPolices(640);
    img = std::make_unique<gfx::Img>(400, 200, 24);
    gfx::Canvas dc(*img);
    dc.FillSolidRect(img->GetRect(), kFond);
  }
  void TearDown() override { SetPoliceFactory(nullptr); }

  // Lays out a document body (the fonts and colours tables given) at `largeur` and draws it at (0, 0).
  void Dessiner(const std::string& corps, int largeur = 400) {
    text::RtfDocument d;
    std::string erreur;
    ASSERT_TRUE(text::ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
                                  corps + "}",
                              d, &erreur))
        << erreur;
    t.Composer(d, largeur);
    gfx::Canvas dc(*img);
    t.Dessiner(dc, 0, 0, img->GetRect());
  }
  gfx::Color P(int x, int y) const { return img->GetColor(x, y); }
  // The advance and the cell of the test face at `points`.
  static int Avance(int points) {
    CPolice p;
    p.Creer(false, FaceEntry{"Arial", 1.0f, 0}, points, false, false, false);
    return p.GetHauteur() / 2;
  }
  static int Ascent(int points) {
    CPolice p;
    p.Creer(false, FaceEntry{"Arial", 1.0f, 0}, points, false, false, false);
    return p.GetAscent();
  }

  std::unique_ptr<gfx::Img> img;
  CTexteRiche t;
};

TEST_F(RichTest, PlainCharactersAreBoxesAtTheirAdvance) {
  Dessiner("ab");
  const int w = Avance(12), a = Ascent(12);
  EXPECT_EQ(P(0, 1), kEncre);
  EXPECT_EQ(P(w - 2, a - 1), kEncre);
  EXPECT_EQ(P(w - 1, 2), kFond);  // the gap between two boxes
  EXPECT_EQ(P(w, 2), kEncre);
  EXPECT_EQ(P(0, 0), kFond);
  EXPECT_EQ(P(2 * w, 2), kFond);
}

TEST_F(RichTest, ColourSizeAndBaseline) {
  Dessiner("a\\cf1 b\\cf2\\fs40 c");
  const int w = Avance(12), a = Ascent(12), W = Avance(20), A = Ascent(20);
  ASSERT_EQ(t.GetLignes().size(), 1u);
  EXPECT_EQ(t.GetLignes()[0].ascent, A);
  // The small characters sit on the big one's baseline.
  EXPECT_EQ(P(1, A - a), kFond);
  EXPECT_EQ(P(1, A - a + 1), kEncre);
  EXPECT_EQ(P(w + 1, A - 1), gfx::RGB(255, 0, 0));
  EXPECT_EQ(P(2 * w + W - 2, 2), gfx::RGB(0, 0, 255));
  EXPECT_EQ(P(2 * w + W - 2, A - 1), gfx::RGB(0, 0, 255));
}

TEST_F(RichTest, UnderlineIsALineUnderTheBaseline) {
  Dessiner("a\\ul bc\\ul0 d");
  const int w = Avance(12), a = Ascent(12);
  EXPECT_EQ(P(w - 1, a + 1), kFond);
  for (int x = w; x < 3 * w; ++x) EXPECT_EQ(P(x, a + 1), kEncre) << x;
  EXPECT_EQ(P(3 * w, a + 1), kFond);
}

TEST_F(RichTest, IndentsAndTabs) {
  struct Cas {
    const char* corps;
    int x;  // left edge of the box of "b"
    int ligne;
  } cas[] = {
      {"\\li720 b", 48, 0},              // 720 twips = half an inch = 48 pixels at 96 per inch
      {"\\li720\\fi-360 b", 24, 0},
      {"\\li720\\fi-360 a\\line b", 48, 1},
      {"a\\tab b", 48, 0},               // default stops every half inch
      {"\\tx1440 a\\tab b", 96, 0},
      {"\\tx100\\tx1440 \\tab a\\tab b", 96, 0},  // the stop behind the pen is passed over
      {"\\tx100 a\\tab b", 48, 0},                 // after the last stop, the default ones
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps);
    SetUp();
    Dessiner(c.corps);
    ASSERT_GT(t.GetLignes().size(), size_t(c.ligne));
    const auto& m = t.GetLignes()[size_t(c.ligne)].morceaux.back();
    EXPECT_EQ(m.texte, u"b");
    EXPECT_EQ(m.x, c.x);
    const int y = t.GetLignes()[size_t(c.ligne)].haut + 2;
    EXPECT_EQ(P(c.x, y), kEncre);
    EXPECT_EQ(P(c.x - 1, y), kFond);
  }
}

TEST_F(RichTest, AlignmentAndWrapping) {
  const int w = Avance(12);
  Dessiner("\\qr ab", 100);
  EXPECT_EQ(t.GetLignes()[0].morceaux[0].x, 100 - 2 * w);
  SetUp();
  Dessiner("\\qc ab", 100);
  EXPECT_EQ(t.GetLignes()[0].morceaux[0].x, (100 - 2 * w) / 2);
  // Words wrap at blanks; a word wider than the line is cut.
  SetUp();
  Dessiner("aaa bbb ccccccccccccccc", 8 * w);
  ASSERT_EQ(t.GetLignes().size(), 3u);
  EXPECT_EQ(t.GetLignes()[1].morceaux[0].texte, u"cccccccc");
  EXPECT_EQ(t.GetLignes()[2].morceaux[0].texte, u"ccccccc");
  EXPECT_EQ(t.GetLignes()[1].haut, t.GetLignes()[0].hauteur);
}

TEST_F(RichTest, BoldItalicAndFontPickTheFaces) {
  Dessiner("a\\b b\\b0\\i c\\i0\\f1 d");
  const auto& m = t.GetLignes().at(0).morceaux;
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].police->GetLogFont().lfWeight, 400);
  EXPECT_EQ(m[1].police->GetLogFont().lfWeight, 700);
  EXPECT_TRUE(m[2].police->GetLogFont().lfItalic);
  EXPECT_FALSE(m[1].police->GetLogFont().lfItalic);
  EXPECT_EQ(m[3].police->GetLogFont().lfFaceName, "Courier New");
  EXPECT_EQ(m[0].police->GetLogFont().lfFaceName, "Arial");
  // Each drawn where the one before ends.
  const int w = Avance(12);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(P(i * w + 1, 3), kEncre) << i;
}

// The other control words of the subset, each by the box of one character: where it starts (a
// pixel of it, the pixel before it empty), its colour and whether a line runs under it.
TEST_F(RichTest, ResetsRightIndentAndSpecialCharactersAtTheirPixels) {
  const int w = Avance(12);
  constexpr gfx::Color kRouge = gfx::RGB(255, 0, 0), kBleu = gfx::RGB(0, 0, 255);
  struct Cas {
    const char* corps;
    size_t ligne;
    int x, avances;  // the box starts at x + avances * w
    gfx::Color couleur;
    bool souligne;
  } cas[] = {
      {"\\qr\\ri1500 ab", 0, 300, -1, kEncre, false},              // 1500 twips = 100 pixels from the right
      {"\\li720\\qr\\cf1 a\\par\\pard b", 1, 0, 0, kRouge, false},  // \pard: no indent, no alignment
      {"\\li720\\qr a\\par\\pard b", 0, 400, -1, kEncre, false},    // the paragraph before keeps them
      {"\\b\\cf1\\ul a\\plain b", 0, 0, 1, kEncre, false},          // \plain: back to the plain format
      {"\\b\\cf1\\ul a\\plain b", 0, 0, 0, kRouge, true},
      {"\\ul a\\ulnone b", 0, 0, 1, kEncre, false},
      {"\\ul a\\ulnone b", 0, 0, 0, kEncre, true},
      {"\\ul a\\ul0 b", 0, 0, 1, kEncre, false},
      {"\\cf2\\'41\\u66?\\{", 0, 0, 2, kBleu, false},  // hexadecimal, Unicode and escaped characters
      {"a\\bullet b", 0, 0, 2, kEncre, false},            // a named character is one character
      {"\\qr\\ql ab", 0, 0, 1, kEncre, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps);
    SetUp();
    Dessiner(c.corps);
    ASSERT_GT(t.GetLignes().size(), c.ligne);
    const int x = c.x + c.avances * w, y = t.GetLignes()[c.ligne].haut;
    const int base = y + t.GetLignes()[c.ligne].ascent;
    EXPECT_EQ(P(x + 1, y + 2), c.couleur);
    EXPECT_EQ(P(x + w - 2, base - 1), c.couleur);
    if (x > 0) {
      EXPECT_EQ(P(x - 1, y + 2), kFond);
    }
    EXPECT_EQ(P(x + 1, base + 1), c.souligne ? c.couleur : kFond);
  }
}

TEST_F(RichTest, EmptyParagraphsKeepTheirHeight) {
  Dessiner("a\\par\\par b");
  ASSERT_EQ(t.GetLignes().size(), 3u);
  const int h = t.GetLignes()[0].hauteur;
  EXPECT_EQ(t.GetLignes()[2].haut, 2 * h);
  EXPECT_EQ(t.GetHauteur(), 3 * h);
}

// ---- the box

class BoiteTest : public RichTest {
 protected:
  void SetUp() override {
    RichTest::SetUp();
    bureau.Ouvrir({320, 240}, 24);
    ASSERT_TRUE(boite.Creer({10, 10, 110, 60}, &bureau.desk->Root(), 7));
  }
  void TearDown() override {
    boite.DestroyWindow();
    bureau.Fermer();
    RichTest::TearDown();
  }
  BureauTest bureau;
  CFenRtf boite;
};

TEST_F(BoiteTest, DamagedTextEmptiesTheBox) {
  std::string erreur;
  EXPECT_TRUE(boite.SetRtf("{\\rtf1 a\\par b}"));
  EXPECT_EQ(boite.GetTexte().GetLignes().size(), 2u);
  EXPECT_FALSE(boite.SetRtf("{\\rtf1 a\\par b", &erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_TRUE(boite.GetTexte().GetLignes().empty());
  EXPECT_FALSE(boite.ChargerFichier("/nonexistent/x.rtf", &erreur));
  EXPECT_NE(erreur.find("x.rtf"), std::string::npos);
}

TEST_F(BoiteTest, ScrollsWithinTheText) {
  std::string corps;
  for (int i = 0; i < 20; ++i) corps += "line\\par ";
  ASSERT_TRUE(boite.SetRtf("{\\rtf1 " + corps + "}"));
  const int h = boite.GetTexte().GetLignes().at(0).hauteur;
  // 20 lines in a box 50 high with margins of 2.
  EXPECT_EQ(boite.GetDefilementMax(), 20 * h - 46);
  EXPECT_TRUE(boite.Defiler(h));
  EXPECT_EQ(boite.GetDefilement(), h);
  EXPECT_TRUE(boite.Defiler(-5 * h));
  EXPECT_EQ(boite.GetDefilement(), 0);
  EXPECT_FALSE(boite.Defiler(-1));
  EXPECT_TRUE(boite.Defiler(1 << 20));
  EXPECT_EQ(boite.GetDefilement(), boite.GetDefilementMax());
  // The wheel moves by three lines.
  boite.Defiler(-(1 << 20));
  boite.SendMessage(ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(boite.GetDefilement(), 3 * h);
}

}  // namespace
