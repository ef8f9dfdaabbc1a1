// The rich-text reader: what each control word of the subset makes of the document, and damaged
// or oversized input refused whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Rtf.h"

namespace {

using text::ReadRtf;
using text::RtfDocument;

// Wraps the body in a minimal document. Without tables a blank ends the control word \ansi, so
// that the body's first letters do not join it; with tables their opening brace does that.
RtfDocument Lire(const std::string& corps, const std::string& tables = "") {
  RtfDocument d;
  std::string erreur;
  EXPECT_TRUE(ReadRtf("{\\rtf1\\ansi" + (tables.empty() ? " " : tables) + corps + "}", d, &erreur)) << erreur;
  return d;
}

// Flattens a document for comparison: runs are joined, and a | follows each paragraph, the last
// included, so empty paragraphs show.
std::u16string Texte(const RtfDocument& d) {
  std::u16string r;
  for (const auto& p : d.paragraphs) {
    for (const auto& run : p.runs) r += run.text;
    r += u'|';
  }
  return r;
}

TEST(Rtf, ParagraphsLinesAndTabs) {
  // \par ends a paragraph: the two at the end close the one with four and an empty one, and no
  // further paragraph follows. The blank after a control word belongs to the word.
  const RtfDocument d = Lire("one\\par two\\line three\\tab four\\par\\par");
  EXPECT_EQ(Texte(d), u"one|two\nthree\tfour||");
}

TEST(Rtf, CharacterFormatsFollowGroups) {
  // A closing brace brings back the format from before its group, so c's italic does not reach d.
  // \b0 changes nothing after \plain, hence f and g form one run.
  const RtfDocument d = Lire("a{\\b b{\\i c}\\ul d\\ul0 e}\\plain\\fs40 f\\b0 g");
  ASSERT_EQ(d.paragraphs.size(), 1u);
  const auto& runs = d.paragraphs[0].runs;
  struct Cas {
    std::u16string texte;
    bool gras, italique, souligne;
    // In half-points: 24, the default, is 12 points.
    int taille;
  };
  const Cas attendus[] = {{u"a", false, false, false, 24}, {u"b", true, false, false, 24}, {u"c", true, true, false, 24},
                          {u"d", true, false, true, 24},   {u"e", true, false, false, 24}, {u"fg", false, false, false, 40}};
  ASSERT_EQ(runs.size(), std::size(attendus));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].text, attendus[i].texte);
    EXPECT_EQ(runs[i].format.bold, attendus[i].gras);
    EXPECT_EQ(runs[i].format.italic, attendus[i].italique);
    EXPECT_EQ(runs[i].format.underline, attendus[i].souligne);
    EXPECT_EQ(runs[i].format.halfPoints, attendus[i].taille);
  }
}

TEST(Rtf, FontAndColourTables) {
  // The bare ; after \colortbl makes entry 0, the automatic colour, so \cf2 is the third entry.
  // \f7 and \cf9 name nothing in the tables.
  const RtfDocument d = Lire("\\f1\\cf2 x\\f7\\cf9 y",
                             "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset238 Times New Roman;}}"
                             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}");
  ASSERT_EQ(d.fonts.size(), 2u);
  EXPECT_EQ(d.fonts[1].name, "Times New Roman");
  EXPECT_EQ(d.fonts[1].charset, 238);
  ASSERT_EQ(d.colors.size(), 3u);
  EXPECT_EQ(d.colors[2], gfx::RGB(0, 128, 255));
  const auto& runs = d.paragraphs.at(0).runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(d.Font(runs[0].format.font)->name, "Times New Roman");
  EXPECT_EQ(d.Color(runs[0].format.color, 0), gfx::RGB(0, 128, 255));
  // Unknown numbers: the first font, the automatic colour.
  EXPECT_EQ(d.Font(runs[1].format.font)->name, "Arial");
  EXPECT_EQ(d.Color(runs[1].format.color, gfx::RGB(1, 2, 3)), gfx::RGB(1, 2, 3));
}

TEST(Rtf, ParagraphProperties) {
  const RtfDocument d = Lire("\\li720\\fi-360\\ri144\\tx2880\\tx1440\\qc a\\par b\\par\\pard\\qr c\\par\\qj d");
  ASSERT_EQ(d.paragraphs.size(), 4u);
  const auto& p = d.paragraphs[0];
  EXPECT_EQ(p.leftIndent, 720);
  EXPECT_EQ(p.firstIndent, -360);
  EXPECT_EQ(p.rightIndent, 144);
  // Sorted, though the text gives 2880 first.
  EXPECT_EQ(p.tabs, (std::vector<int>{1440, 2880}));
  EXPECT_EQ(p.align, text::RtfAlign::Centre);
  // Properties stay until \pard.
  EXPECT_EQ(d.paragraphs[1].leftIndent, 720);
  EXPECT_EQ(d.paragraphs[2].leftIndent, 0);
  EXPECT_EQ(d.paragraphs[2].align, text::RtfAlign::Right);
  // \qj replaces \qr without a \pard in between.
  EXPECT_EQ(d.paragraphs[3].align, text::RtfAlign::Justify);
}

TEST(Rtf, EscapedAndUnicodeCharacters) {
  struct Cas {
    const char* corps;
    std::u16string texte;
  } cas[] = {
      {"\\{\\}\\\\", u"{}\\"},
      {"caf\\'e9", u"caf\u00e9"},
      {"\\u8364?", u"\u20ac"},
      {"\\uc2\\u8212ab c", u"\u2014 c"},
      {"\\uc1\\u-3913?", u"\uf0b7"},
      {"\\u8212\\'97x", u"\u2014x"},
      {"a\\~b\\-c\\_d", u"a\u00a0bc\u2011d"},
      {"\\lquote x\\rquote\\emdash\\ldblquote", u"\u2018x\u2019\u2014\u201c"},
      {"{\\*\\generator Writer;}x{\\stylesheet{\\s0 Normal;}}y{\\info{\\title t}}", u"xy"},
      {"\\ansicpg1251 \\'e0", u"\u0430"},
      {"\\unknownword1 z", u"z"},
      {"a{\\*\\pict\\bin4 }{}}}b", u"ab"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps);
    RtfDocument d = Lire(c.corps);
    std::u16string t = Texte(d);
    // Drops the | that Texte puts after the last paragraph.
    if (!t.empty()) t.pop_back();
    EXPECT_EQ(t, c.texte);
  }
}

TEST(Rtf, DamagedInputIsRefusedWhole) {
  struct Cas {
    std::string entree;
    const char* raison;  // part of the message
  } cas[] = {
      {"", "header"},
      {"hello", "header"},
      {"{\\rtf1 abc", "not closed"},
      {"{\\rtf1 {\\b abc}", "not closed"},
      {"{\\rtf1 abc\\", "control word"},
      {"{\\rtf1 \\'4", "cut short"},
      {"{\\rtf1 \\'zz}", "hexadecimal"},
      {"{\\rtf1 \\" + std::string(40, 'a') + "}", "32 letters"},
      {"{\\rtf1 \\fs12345678901}", "10 digits"},
      {"{\\rtf1 \\bin99 ab}", "past the end"},
      {"{\\rtf1 " + std::string(100, '{') + std::string(100, '}') + "}", "deeper"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entree.substr(0, 30));
    RtfDocument d;
    // Filled beforehand, so that the empty list below proves a refusal clears the document rather
    // than leaving old or half-read content.
    d.paragraphs.resize(3);
    std::string erreur;
    EXPECT_FALSE(ReadRtf(c.entree, d, &erreur));
    EXPECT_NE(erreur.find(c.raison), std::string::npos) << erreur;
    EXPECT_TRUE(d.paragraphs.empty());
  }
  // Text after the document's closing brace is not read.
  RtfDocument d;
  EXPECT_TRUE(ReadRtf("{\\rtf1 a}}}junk", d));
}

TEST(Rtf, LimitsBoundWhatIsRead) {
  // Small bounds keep the inputs short: 10 characters pass and 11 fail, 3 paragraphs pass and 4
  // fail.
  text::RtfLimits l;
  l.maxText = 10;
  l.maxParagraphs = 3;
  // Holds for colours, fonts and tab stops alike. The empty first colour is an entry too: with
  // \red1 it makes 2, with \red2 it makes 3.
  l.maxTableEntries = 2;
  l.maxInput = 200;
  // The document's own brace counts: {{x}} inside it reaches depth 3, {{{{x}}}} depth 5.
  l.maxDepth = 4;
  struct Cas {
    std::string entree;
    bool accepte;
  } cas[] = {
      {"{\\rtf1 0123456789}", true},
      {"{\\rtf1 0123456789a}", false},
      {"{\\rtf1 a\\par b\\par c}", true},
      {"{\\rtf1 a\\par b\\par c\\par d}", false},
      {"{\\rtf1{\\colortbl;\\red1;}x}", true},
      {"{\\rtf1{\\colortbl;\\red1;\\red2;}x}", false},
      {"{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}{\\f2 C;}}x}", false},
      {"{\\rtf1\\tx1\\tx2\\tx3 x}", false},
      {"{\\rtf1{{x}}}", true},
      {"{\\rtf1{{{{x}}}}}", false},
      {"{\\rtf1 " + std::string(300, ' ') + "}", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entree.substr(0, 40));
    RtfDocument d;
    EXPECT_EQ(ReadRtf(c.entree, d, nullptr, l), c.accepte);
  }
}

}  // namespace
