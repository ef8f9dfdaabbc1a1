// The comparison of a typed sentence with its answers: normalisation, the strict and the word
// modes, code pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercises/dictation/UneDictee.h"
#include "platform/archive/Archive.h"

namespace {

struct CasNormalise {
  std::string entree, sortie;
  int32_t retire;
};

TEST(NormaliseText, TrimsBothEndsAndJoinsLines) {
  const std::vector<CasNormalise> cas = {
      {"", "", 0},
      {"   ", "", 3},
      {" \t\r\n\v\fabc \t\r\n\v\f", "abc", 6},
      {"abc", "abc", 0},
      {"  un\r\ndeux", "un deux", 2},
      {"un\r\n\r\ndeux\r\n", "un  deux", 0},
      {"un\ndeux", "un\ndeux", 0},             // a lone line feed stays
      {"un\r\ndeux\nfin", "un deux\nfin", 0},  // pairs joined once any line feed is inside
      {"un\rdeux", "un\rdeux", 0},             // no line feed: the carriage return stays
      {"a  b", "a  b", 0},                     // inner blanks are kept
  };
  for (const auto& c : cas) {
    std::string s = c.entree;
    EXPECT_EQ(NormaliseText(s), c.retire) << c.entree;
    EXPECT_EQ(s, c.sortie) << c.entree;
  }
}

struct CasComparaison {
  std::string tape, reponse;
  int32_t attendu;  // -1: match
};

TEST(CompareWords, LenientCases) {
  const std::vector<CasComparaison> cas = {
      {"Il a dit : non !", "il a dit non", -1},
      {"l'homme", "l homme", -1},
      {"lhomme", "l homme", 1},
      {"\xE9l\xE8ve", "eleve", 0},  // accents count
      {"bonjour, Marie !", "Bonjour Marie", -1},
      {"Bonjour Mari", "Bonjour Marie", 12},
      {"Bonjour Marie toi", "Bonjour Marie", 14},
      {"Bonjour Mariette", "Bonjour Marie", 13},
      {"BONJOUR", "bonjour", -1},
      {"\xC9L\xC8VE", "\xE9l\xE8ve", -1},  // accented capitals lower-cased by Windows-1252
      {"\xBFQu\xE9 tal?", "qu\xE9 tal", -1},  // inverted marks separate
      {"\xA1Hola!", "hola", -1},
      {"  ,, un--deux;;trois:quatre. ", "un deux trois quatre", -1},
      {"un\tdeux", "un deux", -1},
      {"", "", -1},
      {"!!", "", -1},
      {"un", "", 0},
      {"", "un", 0},
      {"un deux", "un trois", 3},
      {"deux", "un", 0},
      {"un deu", "un deux", 6},
      {"un  x", "un", 4},
  };
  for (const auto& c : cas) EXPECT_EQ(CompareWords(c.reponse, c.tape), c.attendu) << c.tape << " / " << c.reponse;
}

TEST(CompareStrict, ExactBytes) {
  const std::vector<CasComparaison> cas = {
      {"Bonjour Marie", "Bonjour Marie", -1},
      {"bonjour Marie", "Bonjour Marie", 0},
      {"Bonjour  Marie", "Bonjour Marie", 8},
      {"Bonjour Mari", "Bonjour Marie", 12},    // typed prefix: its own length
      {"Bonjour Marie!", "Bonjour Marie", 13},  // answer prefix: the answer's length
      {"\xE9l\xE8ve", "eleve", 0},
      {"", "", -1},
      {"", "x", 0},
      {std::string("a\0b", 3), std::string("a\0c", 3), 2},
  };
  for (const auto& c : cas) EXPECT_EQ(CompareStrict(c.reponse, c.tape), c.attendu) << c.tape;
}

TEST(CompareWords, OtherSingleBytePagesLowerCaseThroughUnicode) {
  // Windows-1251: "ПРИВЕТ" typed against "привет".
  const std::string majuscules = "\xCF\xD0\xC8\xC2\xC5\xD2";
  const std::string minuscules = "\xEF\xF0\xE8\xE2\xE5\xF2";
  EXPECT_EQ(CompareWords(minuscules, majuscules, 1251), -1);
  EXPECT_EQ(MinusculesPage(majuscules, 1251), minuscules);
  // The same bytes read as Windows-1252 are other letters: Ï against ï matches, Ð against ð too,
  // but the lower-casing is the page's.
  EXPECT_EQ(MinusculesPage("\xD0", 1252), "\xF0");
  // Greek (1253): capital alpha 0xC1, small 0xE1.
  EXPECT_EQ(CompareWords("\xE1", "\xC1", 1253), -1);
}

TEST(CompareWords, DoubleBytePagesKeepTheirCharactersWhole) {
  // Shift-JIS: 0x83 0x41 is katakana A (its trail byte looks like 'A'); 0x83 0xBF is Greek alpha
  // (its trail byte looks like the inverted question mark).
  const std::string ka = "\x83\x41";
  const std::string alpha = "\x83\xBF";
  EXPECT_EQ(MinusculesPage(ka + "AB", 932), ka + "ab");
  EXPECT_EQ(CompareWords(ka + " " + alpha, ka + " " + alpha, 932), -1);
  // One word of two characters is not cut at the trail byte 0xBF.
  EXPECT_EQ(CompareWords(alpha + ka, alpha + " " + ka, 932), 2);
  EXPECT_EQ(CompareWords("\x83\x61", ka, 932), 1) << "a trail 'A' is never lower-cased";
  // Read as Windows-1252 the same bytes split at 0xBF.
  EXPECT_EQ(CompareWords("\x83 \x41", "\x83\xBF\x41", 1252), -1);
}

TEST(CUneDictee, CheckWithoutAnswersAcceptsAnyText) {
  CUneDictee d;
  EXPECT_EQ(d.Check("n'importe quoi", false, true), -1);
  EXPECT_EQ(d.m_nReussi, 1);
  EXPECT_EQ(d.m_nEchecs, 0);
  EXPECT_EQ(d.GetTyped(), "n'importe quoi");
  EXPECT_EQ(d.GetAnswer(), "");
}

TEST(CUneDictee, FailureCountStoredAtItsTopStaysThere) {
  // A stored state, as a damaged page history may hold it: one answer, the count at its top.
  archive::MemoryStream m;
  {
    archive::Archive ar(m, archive::Archive::store);
    ar.WriteCount(1);
    ar << std::string("The cat.") << int32_t(0) << std::string() << int32_t(INT32_MAX) << int32_t(0) << std::string();
    ar.Close();
  }
  m.Seek(0, archive::Stream::begin);
  CUneDictee d;
  archive::Archive ar(m, archive::Archive::load);
  d.Serialize(ar);
  EXPECT_NE(d.Check("A dog.", false, true), -1);
  EXPECT_EQ(d.m_nEchecs, INT32_MAX);
}

}  // namespace
