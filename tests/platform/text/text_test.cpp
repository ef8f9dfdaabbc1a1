#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/text/Font.h"

using namespace text;

namespace {
std::shared_ptr<Font> Make(const std::string& face, int height, uint8_t charset = 0, int weight = 400) {
  FontSpec s;
  s.face = face;
  s.height = height;
  s.charset = charset;
  s.weight = weight;
  auto f = Font::Create(s);
  EXPECT_TRUE(f) << face;
  return f;
}
}  // namespace

TEST(Font, WindowsFacesMapToMetricCompatibleOnes) {
  struct Case { const char* face; const char* family; } cases[] = {
      {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (auto& c : cases) EXPECT_EQ(Make(c.face, -16)->FamilyName(), c.family);
}

TEST(Font, MetricsFollowTheRequestedHeight) {
  // Negative heights ask for the em size, positive ones for the cell (ascent + descent).
  auto em = Make("Arial", -20);
  const Metrics& m = em->GetMetrics();
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_EQ(m.height - m.internalLeading, 20);
  EXPECT_GT(m.aveCharWidth, 5);
  EXPECT_GE(m.maxCharWidth, m.aveCharWidth);
  auto cell = Make("Arial", 30);
  EXPECT_NEAR(cell->GetMetrics().height, 30, 1);
  // Arial's cell is about 1.15 em, so the same em size gives a taller cell than the em.
  EXPECT_GT(m.height, 20);
}

TEST(Font, WidthGrowsWithLetterSpacingPerCharacter) {
  auto f = Make("Arial", -16);
  const int w = f->MeasureWidth(u"Hello");
  EXPECT_GT(w, 20);
  EXPECT_EQ(f->MeasureWidth(u"Hello", 2), w + 10);
  EXPECT_EQ(f->MeasureWidth(u""), 0);
}

TEST(Font, CharacterSetPicksAFaceThatShowsTheScript) {
  auto jp = Make("Arial", -16, 128);
  EXPECT_TRUE(jp->Covers(u"\u3042\u65e5\u672c"));
  auto plain = Make("Arial", -16, 0);
  EXPECT_FALSE(plain->Covers(u"\u3042"));
}

TEST(Font, ArabicLettersAreJoined) {
  auto f = Make("Arial", -24, 178);
  ASSERT_TRUE(f->Covers(u"\u0633\u0644\u0627\u0645"));
  const std::u16string word = u"\u0633\u0644\u0645";  // seen-lam-meem
  int isolated = 0;
  for (char16_t c : word) isolated += f->MeasureWidth(std::u16string(1, c));
  EXPECT_NE(f->MeasureWidth(word), isolated);
  EXPECT_TRUE(f->Shape(word).rightToLeft);
}

TEST(Font, HebrewRunsRightToLeft) {
  auto f = Make("Arial", -20, 177);
  const std::u16string word = base::ToUtf16(1255, "\xF9\xEC\xE5\xED");  // shalom
  ShapedRun r = f->Shape(word);
  ASSERT_EQ(r.glyphs.size(), 4u);
  EXPECT_TRUE(r.rightToLeft);
  // Visual order: the first logical letter is drawn rightmost.
  for (size_t i = 1; i < r.glyphs.size(); ++i) {
    EXPECT_LT(r.glyphs[i].cluster, r.glyphs[i - 1].cluster);
    EXPECT_GT(r.glyphs[i].x, r.glyphs[i - 1].x);
  }
}

TEST(Font, MixedDirectionKeepsLatinRunsLeftToRight) {
  auto f = Make("Arial", -20, 177);
  ShapedRun r = f->Shape(u"ab \u05e9\u05dc cd");
  EXPECT_FALSE(r.rightToLeft);
  std::vector<uint32_t> clusters;
  for (auto& g : r.glyphs) clusters.push_back(g.cluster);
  // "ab " then the Hebrew pair reversed, then " cd".
  EXPECT_EQ(clusters, (std::vector<uint32_t>{0, 1, 2, 4, 3, 5, 6, 7}));
}

TEST(Font, RenderStaysInTheCellAndRotates) {
  auto f = Make("Arial", -20);
  const Metrics& m = f->GetMetrics();
  const int w = f->MeasureWidth(u"Wg");
  int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, n = 0;
  f->Render(u"Wg", 10, 50, 0, RenderMode::Mono, [&](int x, int y, uint8_t c) {
    EXPECT_EQ(c, 255);
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    ++n;
  });
  EXPECT_GT(n, 50);
  EXPECT_GE(minX, 9);
  EXPECT_LE(maxX, 10 + w + 1);
  EXPECT_GE(minY, 50);
  EXPECT_LE(maxY, 50 + m.height);

  // At 90 degrees the text runs upwards: it is taller than wide.
  FontSpec s;
  s.face = "Arial";
  s.height = -20;
  s.escapement = 900;
  auto up = Font::Create(s);
  int ux0 = 1 << 20, ux1 = -1, uy0 = 1 << 20, uy1 = -1;
  up->Render(u"HHHH", 100, 100, 0, RenderMode::Gray, [&](int x, int y, uint8_t) {
    ux0 = std::min(ux0, x), ux1 = std::max(ux1, x), uy0 = std::min(uy0, y), uy1 = std::max(uy1, y);
  });
  EXPECT_GT(uy1 - uy0, 2 * (ux1 - ux0));
  EXPECT_LE(uy1, 101);  // drawn above the starting corner
}

TEST(Font, ApplicationFontsMustBeFonts) {
  char name[] = "/tmp/vls-notafont-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ::write(fd, "not a font", 10);
  ::close(fd);
  EXPECT_FALSE(RegisterApplicationFont(name));
  std::remove(name);
  auto faces = FindFaces("Arial", 0);
  ASSERT_FALSE(faces.empty());
  EXPECT_TRUE(RegisterApplicationFont(faces.front().file));
  bool bold = false;
  for (auto& f : faces) bold = bold || f.weight >= 700;
  EXPECT_TRUE(bold);
}

// The pixels a text covers when drawn without smoothing at (0, 0).
std::set<std::pair<int, int>> Ink(const Font& f, const std::u16string& s) {
  std::set<std::pair<int, int>> ink;
  f.Render(s, 0, 0, 0, RenderMode::Mono, [&](int x, int y, uint8_t) { ink.insert({x, y}); });
  return ink;
}

// A character the interface faces lack ("李" typed as a learner's name) is drawn with an
// installed face that has it, at the same em size, on the same baseline and with that face's
// width, where it was the face's missing-glyph box; the Latin letters around it keep their own
// face. Skipped when no installed face shows it.
TEST(Font, CharactersTheFaceLacksAreDrawnWithAFaceThatHasThem) {
  bool installed = false;
  for (uint8_t charset : {134, 136, 128, 129}) installed = installed || Make("Arial", -20, charset)->Covers(u"\u674e");
  if (!installed) GTEST_SKIP() << "no installed face shows U+674E";
  for (const char* face : {"Arial", "DejaVu Sans"})
    for (int weight : {400, 700}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(weight));
      auto f = Make(face, -20, 0, weight);
      ASSERT_FALSE(f->Covers(u"\u674e"));
      EXPECT_TRUE(f->Shows(u"\u674e"));
      EXPECT_TRUE(f->Shows(u"Ada \u674e"));
      EXPECT_FALSE(f->Shows(u"\U0010FFFD")) << "a private character no face has";
      const std::string standIn = f->FamilyFor(U'\u674e');
      EXPECT_NE(standIn, f->FamilyName());
      EXPECT_EQ(f->FamilyFor(U'a'), f->FamilyName());

      const ShapedRun r = f->Shape(u"a\u674eb");
      ASSERT_EQ(r.glyphs.size(), 3u);
      EXPECT_EQ(r.glyphs[0].face, 0);
      EXPECT_NE(r.glyphs[1].face, 0);
      EXPECT_NE(r.glyphs[1].index, 0u) << "not the missing-glyph box";
      EXPECT_EQ(r.glyphs[2].face, 0);
      // The stand-in's own width at the same em size; the letters around it are measured as before.
      auto alone = Make(standIn, -20, 0, weight);
      const int width = alone->MeasureWidth(u"\u674e");
      EXPECT_EQ(f->MeasureWidth(u"\u674e"), width);
      EXPECT_EQ(f->CharWidth(u'\u674e'), width);
      EXPECT_NEAR(f->MeasureWidth(u"a\u674eb"), f->MeasureWidth(u"a") + width + f->MeasureWidth(u"b"), 1);

      // Drawn as the stand-in draws it, not as the box, inside the font's cell.
      const auto ink = Ink(*f, u"\u674e");
      EXPECT_NE(ink, Ink(*f, u"\U0010FFFD"));
      EXPECT_GT(ink.size(), 30u);
      const Metrics& m = f->GetMetrics();
      for (const auto& [x, y] : ink) {
        EXPECT_GE(y, 0);
        EXPECT_LT(y, m.height);
        EXPECT_GE(x, -1);
        EXPECT_LE(x, width + 1);
      }
    }
}

// Right to left, a stand-in's piece keeps its place in the visual order: an Arabic word the
// Latin face lacks, between Latin words.
TEST(Font, StandInPiecesKeepTheVisualOrder) {
  auto f = Make("Liberation Mono", -20);
  if (f->Covers(u"\u0633") || !f->Shows(u"\u0633\u0644\u0645")) GTEST_SKIP() << "no stand-in for Arabic";
  ShapedRun r = f->Shape(u"ab \u0633\u0644\u0645 cd");
  std::vector<uint32_t> clusters;
  for (auto& g : r.glyphs) clusters.push_back(g.cluster);
  ASSERT_EQ(clusters.size(), 9u);
  EXPECT_EQ(std::vector<uint32_t>(clusters.begin(), clusters.begin() + 3), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<uint32_t>(clusters.begin() + 3, clusters.begin() + 6), (std::vector<uint32_t>{5, 4, 3}));
  for (size_t i = 1; i < r.glyphs.size(); ++i) EXPECT_GE(r.glyphs[i].x, r.glyphs[i - 1].x) << i;
}
