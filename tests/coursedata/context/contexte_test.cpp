/*
 * Checks how a place in a course is packed into one 32-bit word, with the kind in the top three
 * bits and that kind's fields below, next to a glossary index, a flag and a text. Some tests call
 * setters and compare the raw word; others feed a raw word through CContexte::Packed and read the
 * getters, IsValid or DecrireContexte. The same state is then followed through archive, copy and
 * comparison. Each test makes its own contexts, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "coursedata/context/Contexte.h"

namespace {

using archive::Archive;
using archive::MemoryStream;

// The cast comes before the shift so that kinds 4 to 7 reach bit 31 in unsigned arithmetic: kind 5
// gives 0xA0000000. The rest must stay below 1 << 29, or it mixes with the kind.
uint32_t Word(int kind, uint32_t rest) { return (uint32_t(kind) << 29) | rest; }

TEST(CContexte, SetElementMovesColumnAndWord) {
  struct Case {
    int column, word, item;
    int wantColumn, wantWord, wantItemBits;
  } cases[] = {
      {1, 7, 3, 1, 1, 2},  // column 1: the word becomes 1
      {4, 7, 3, 1, 1, 2},  // another column moves to 1 first
      {2, 7, 3, 2, 7, 2},  // column 2 keeps its word
      {0, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    CContexte x;
    x.SetExercice(10, 5);
    x.SetColonne(c.column);
    x.SetMot(c.word);
    x.SetElement(c.item);
    EXPECT_EQ(x.GetColonne(), c.wantColumn);
    EXPECT_EQ(x.GetMot(), c.wantWord);
    // Bits 8 to 10 hold the item less one: item 3 is stored as 2, while GetElement gives 3 back.
    EXPECT_EQ((x.GetMot32() >> 8) & 7, uint32_t(c.wantItemBits));
    EXPECT_EQ(x.GetElement(), c.item);
    EXPECT_EQ(x.GetTypeExercice(), 10);
    EXPECT_EQ(x.GetNumeroExercice(), 5);
  }
}

TEST(CContexte, PronunciationExercisePlace) {
  CContexte x;
  x.SetExercice(10, 5);
  x.SetPartie(2);
  x.SetElement(1);
  // Column 2 is in the word although SetColonne was not called. Item 1 is stored as 0 and adds
  // nothing, so the sum is 0xB40A9000.
  EXPECT_EQ(x.GetMot32(), Word(5, (10u << 25) | (5u << 17) | (2u << 14) | (2u << 11)));
  EXPECT_TRUE(x.IsExercicePrononciation());
  EXPECT_TRUE(x.IsValid());
  CContextePronon p;
  p = x;
  EXPECT_TRUE(p.IsValid());
  // Column 2 without a part is not a pronunciation item.
  CContexte y;
  y.SetExercice(10, 5);
  y.SetColonne(2);
  EXPECT_FALSE(y.IsExercicePrononciation());
  p = y;
  EXPECT_FALSE(p.IsValid());
}

TEST(CContexte, ShapesAndValidity) {
  struct Case {
    const char* what;
    uint32_t word;
    int glossary;
    int type;
    bool valid;
  } cases[] = {
      {"question", Word(2, 5u << 8), -1, 2, true},
      {"question with a word", Word(2, (5u << 8) | 3), -1, 2, true},
      {"question without number", Word(2, 0), -1, 2, false},
      {"question without number, glossary 0", Word(2, 0), 0, 2, true},
      {"question with stray bits", Word(2, (5u << 8) | (1u << 20)), -1, 2, false},
      {"general question", 5u << 8, -1, 10, true},
      {"general question with a word", (5u << 8) | 1, -1, 10, false},
      {"short title", 1u << 14, -1, 8, true},
      {"long title", 1u << 15, -1, 9, true},
      {"both titles", (1u << 14) | (1u << 15), -1, 8, false},
      {"locution", Word(3, (2u << 8) | (4u << 14)), -1, 3, true},
      {"locution without number", Word(3, 2u << 8), -1, 3, false},
      {"message", Word(1, (2u << 8) | (3u << 14)), -1, 1, true},
      {"message with bit 18", Word(1, (2u << 8) | (3u << 14) | (1u << 18)), -1, 1, false},
      {"video", Word(4, 9u << 14), -1, 4, true},
      {"video with a question", Word(4, (9u << 14) | (1u << 8)), -1, 4, false},
      {"exercise", Word(5, 0), -1, 5, true},
      {"kind 6", Word(6, 0), -1, 6, false},
      {"kind 7", Word(7, 1u << 8), -1, 7, false},
  };
  for (const Case& c : cases) {
    CContexte x(CContexte::Packed{c.word});
    // An index of -1 means no glossary entry, while 0 is a real one: the word 0x40000000 lacks a
    // question number, so it is valid with index 0 but not with -1.
    x.SetIndexGlossaire(c.glossary);
    // Kind 0 covers three types: bit 14 gives 8, bit 15 gives 9, neither gives 10. With both bits
    // set the type is still 8, and it is IsValid that turns the word down.
    EXPECT_EQ(x.GetType(), c.type) << c.what;
    EXPECT_EQ(x.IsValid(), c.valid) << c.what;
  }
}

TEST(CContexte, SettersChangeOnlyTheirBits) {
  CContexte x(CContexte::Packed{0xFFFFFFFFu});
  x.SetQuestion(65);  // modulo 64
  EXPECT_EQ(x.GetQuestion(), 1);
  // The question number fills bits 8 to 13. Starting from all ones reveals a setter that clears a
  // bit outside its own field.
  EXPECT_EQ(x.GetMot32(), 0xFFFFC1FFu);
  x.SetType(CContexte::typeQuestionGenerale);
  EXPECT_EQ(x.GetMot32() >> 29, 0u);
  x.SetType(CContexte::typeLocution);
  EXPECT_EQ(x.GetMot32(), 0x7FFFC1FFu);
  x.SetLocution(0);
  EXPECT_EQ(x.GetMot32(), 0x7FF801FFu);
  CContexte v;
  v.SetTexte("t");
  v.SetVideo(200);
  EXPECT_TRUE(v.IsVideo());
  EXPECT_EQ(v.GetParagraphe(), 200);
  EXPECT_EQ(v.GetTexte(), "");
  CContexte e;
  e.SetExercice(3, 255);
  // Column 7, sentence 63 and number 255 fill their fields of 3, 6 and 8 bits, so a wrong shift or
  // mask would spill into a neighbour.
  e.SetColonnePhrase(7, 63);
  EXPECT_EQ(e.GetColonne(), 7);
  EXPECT_EQ(e.GetPhrase(), 63);
  EXPECT_EQ(e.GetNumeroExercice(), 255);
  EXPECT_EQ(e.GetTypeExercice(), 3);
  CContexte t;
  t.SetType(CContexte::typeTitreLong);
  EXPECT_TRUE(t.IsTitreLong());
  EXPECT_EQ(t.GetType(), CContexte::typeTitreLong);
}

TEST(CContexte, ArchiveFormAndFlag) {
  CContextePronon p(CContexte::Packed{Word(3, (2u << 8) | (4u << 14))});
  p.SetIndexGlossaire(-1);
  p.SetFlag(true);
  p.SetTexte("abc");
  p.SetMode(0);
  p.SetValeur(-3);
  MemoryStream m;
  {
    Archive ar(m, Archive::store);
    p.Serialize(ar);
  }
  // Little-endian, in this order: the word 0x60010200, glossary index -1, the flag as four bytes,
  // then a length byte and the text. The derived class appends its mode 0 and value -3 after
  // these, so the base part must be read first.
  base::Bytes want = {0x00, 0x02, 0x01, 0x60, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 3, 'a', 'b', 'c',
                      0,    0,    0,    0,    0xFD, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(m.Data(), want);

  m.Seek(0, archive::Stream::begin);
  CContextePronon back;
  {
    Archive ar(m, Archive::load);
    back.Serialize(ar);
  }
  EXPECT_TRUE(back == p);

  // Only the stored value 1 counts as set.
  base::Bytes two = {0, 2, 0, 0x40, 0, 0, 0, 0, 2, 0, 0, 0, 0};
  MemoryStream m2(two);
  Archive ar(m2, Archive::load);
  CContexte c;
  c.SetFlag(true);
  c.Serialize(ar);
  EXPECT_FALSE(c.GetFlag());
  EXPECT_EQ(c.GetIndexGlossaire(), 0);
  EXPECT_EQ(ar.Remaining(), 0u);
}

TEST(CContexte, TruncatedArchiveRaisesEndOfFile) {
  // The length byte promises five characters but only one follows, so the load must throw instead
  // of returning a shortened text.
  base::Bytes cut = {0, 2, 0, 0x40, 0, 0, 0, 0, 1, 0, 0, 0, 5, 'a'};
  MemoryStream m(cut);
  Archive ar(m, Archive::load);
  CContexte c;
  EXPECT_THROW(c.Serialize(ar), base::FileException);
}

TEST(CContexte, CopyAssignCompareClone) {
  CContexteExercice e(4);
  e.SetTexte("mot");
  e.SetTexteExercice("ANGType2.enf");
  std::unique_ptr<CContexte> c(e.Clone());
  ASSERT_TRUE(c->IsKindOf(VLS_RUNTIME_CLASS(CContexteExercice)));
  EXPECT_EQ(static_cast<CContexteExercice*>(c.get())->GetTexteExercice(), "ANGType2.enf");
  EXPECT_TRUE(*c == e);
  c->SetFlag(true);
  EXPECT_FALSE(*c == e);

  CContextePronon a, b;
  b.SetMode(0);
  EXPECT_FALSE(a == b);
  // Copy construction carries mode 0 over. Assignment puts the mode back to 1, even though both
  // sides held 0 before it.
  CContextePronon d(b);
  EXPECT_EQ(d.GetMode(), 0);
  d = b;  // assignment takes the place only
  EXPECT_EQ(d.GetMode(), 1);
  CContexte v(9);
  v.SetIndexGlossaire(3);
  v.Vider();
  EXPECT_EQ(v.GetMot32(), 0u);
  EXPECT_EQ(v.GetIndexGlossaire(), -1);
}

TEST(DecrireContexte, Lines) {
  struct Case {
    uint32_t word;
    int glossary;
    const char* text;
  } cases[] = {
      {0, -1, "context nul"},
      {0, 4, "0: Index de mot du glossaire : 4"},
      {5u << 8, -1, "500: general question\nNumber: 5"},
      {(5u << 8) | 2, -1, "502: general question\nNumber: 5\nWord: 2\nNot Valid"},
      {1u << 14, -1, "4000: Short title"},
      {1u << 15, -1, "8000: Long title"},
      {Word(1, (2u << 8) | (3u << 14)), -1, "2000C200: Computer message\nQuestion: 2, StudentAnswer:3"},
      {Word(2, 7u << 8), -1, "40000700: Question\nNumber: 7"},
      {Word(3, (2u << 8) | (4u << 14)), -1, "60010200: Locution\n Question: 2, Number: 4"},
      {Word(4, 9u << 14), -1, "80024000: Video\n Paragraphe: 9"},
      {Word(5, (2u << 25) | (3u << 17) | (1u << 14) | (4u << 8)), -1,
       "A4064400: Exercice 2\nNumber: 3,\nColumn: 1, Sentence: 4"},
      {Word(6, 0), -1, "C0000000: Not supported\nNot Valid"},
  };
  for (const Case& c : cases) {
    CContexte x(CContexte::Packed{c.word});
    // The index matters to the text too: word 0 is "context nul" with -1, but is described as a
    // glossary entry with 4. "Not Valid" is added exactly where IsValid would fail.
    x.SetIndexGlossaire(c.glossary);
    EXPECT_EQ(DecrireContexte(&x), c.text);
  }
  EXPECT_EQ(DecrireContexte(nullptr), "No context");
}

TEST(AjouterBackslash, OnlyWhenMissing) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"C:\\VLS", "C:\\VLS\\"}, {"C:\\VLS\\", "C:\\VLS\\"}};
  for (const Case& c : cases) {
    std::string s = c.in;
    // The string is changed in place. An empty path stays empty, since a lone backslash would name
    // the root of the drive.
    AjouterBackslash(s);
    EXPECT_EQ(s, c.out);
  }
}

}  // namespace
