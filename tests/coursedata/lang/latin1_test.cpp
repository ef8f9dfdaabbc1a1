/*
 * Checks the byte-wise case and accent maps, the string conversions and the comparison that go
 * with them, and MajusculesTexte, which works by code page. The single-character maps take and
 * return an int that stands for one byte. The tables give the expected value for each map side by
 * side, because the maps treat some bytes differently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coursedata/lang/Latin1.h"

TEST(Latin1, CaseMaps) {
  struct Case {
    int in, majuscule, minuscule;
  } cases[] = {
      {'a', 'A', 'a'},   {'z', 'Z', 'z'},   {'A', 'A', 'a'},   {'1', '1', '1'},   {0xE9, 0xC9, 0xE9},
      {0xC9, 0xC9, 0xE9}, {0xF7, 0xD7, 0xF7}, {0xD7, 0xD7, 0xF7}, {0xFF, 0x9F, 0xFF}, {0x9F, 0x9F, 0xFF},
      {0x9C, 0x8C, 0x9C}, {0x8C, 0x8C, 0x9C}, {0xDF, 0xDF, 0xDF}, {0xFE, 0xDE, 0xFE}, {0xDE, 0xDE, 0xFE},
      {0xE0, 0xC0, 0xE0}, {0xC0, 0xC0, 0xE0}, {0x9A, 0x9A, 0x9A}, {0xBF, 0xBF, 0xBF},
  };
  // These maps pair 0xFF with 0x9F and also treat 0xF7 and 0xD7 as a pair, while 0x9A, 0xBF and
  // 0xDF stay as they are.
  for (const Case& c : cases) {
    EXPECT_EQ(MajusculeLatin1(c.in), c.majuscule) << std::hex << c.in;
    EXPECT_EQ(MinusculeLatin1(c.in), c.minuscule) << std::hex << c.in;
  }
  // A signed char passed on stands for its byte.
  EXPECT_EQ(MajusculeLatin1(static_cast<signed char>(0xE9)), 0xC9);
  // As a signed char 0xC9 is -55, and it must still give the result of byte 0xC9.
  EXPECT_EQ(MinusculeLatin1(static_cast<signed char>(0xC9)), 0xE9);
  EXPECT_EQ(MinusculeLatin1(MajusculeLatin1(0xF7)), 0xF7);
}

TEST(Latin1, AccentMaps) {
  struct Case {
    int in, sans, majSans, minSans;
  } cases[] = {
      {0xC0, 'A', 'A', 'a'}, {0xC5, 'A', 'A', 'a'}, {0xE5, 'a', 'A', 'a'}, {0xC7, 'C', 'C', 'c'},
      {0xE7, 'c', 'C', 'c'}, {0xCB, 'E', 'E', 'e'}, {0xE8, 'e', 'E', 'e'}, {0xCF, 'I', 'I', 'i'},
      {0xEC, 'i', 'I', 'i'}, {0xD1, 'N', 'N', 'n'}, {0xF1, 'n', 'N', 'n'}, {0xD6, 'O', 'O', 'o'},
      {0xD8, 'O', 'O', 'o'}, {0xF8, 'o', 'O', 'o'}, {0xF6, 'o', 'O', 'o'}, {0xDC, 'U', 'U', 'u'},
      {0xF9, 'u', 'U', 'u'}, {0x9F, 'Y', 'Y', 'y'}, {0xDD, 'Y', 'Y', 'y'}, {0xFD, 'y', 'Y', 'y'},
      {0xFF, 'y', 'Y', 'y'}, {0xC6, 0xC6, 0xC6, 0xE6}, {0xE6, 0xE6, 0xC6, 0xE6}, {0xD0, 0xD0, 0xD0, 0xF0},
      {0xF0, 0xF0, 0xD0, 0xF0}, {0xDE, 0xDE, 0xDE, 0xFE}, {0xFE, 0xFE, 0xDE, 0xFE}, {0x8C, 0x8C, 0x8C, 0x9C},
      {0x9C, 0x9C, 0x8C, 0x9C}, {0xD7, 0xD7, 0xD7, 0xD7}, {0xF7, 0xF7, 0xF7, 0xF7}, {0xDF, 0xDF, 0xDF, 0xDF},
      {'q', 'q', 'Q', 'q'},  {'Q', 'Q', 'Q', 'q'},  {'5', '5', '5', '5'},
  };
  // Bytes such as 0xC6, 0xD0 and 0xDE have no plain letter here and change case alone. 0xD7 and
  // 0xF7 stay fixed in all three maps, unlike in the plain case maps above.
  for (const Case& c : cases) {
    EXPECT_EQ(SansAccent(c.in), c.sans) << std::hex << c.in;
    EXPECT_EQ(MajusculeSansAccent(c.in), c.majSans) << std::hex << c.in;
    EXPECT_EQ(MinusculeSansAccent(c.in), c.minSans) << std::hex << c.in;
  }
}

TEST(Latin1, ConvertirCasse) {
  struct Case {
    const char* in;
    int mode;
    bool garder;
    const char* out;
  } cases[] = {
      {"\xC9LAN \xC9T\xC9", 1, false, "Elan ete"},
      {"\xC9LAN", 1, true, "\xC9lan"},
      {"\xC9lan", 3, false, "ELAN"},
      {"\xE9lan", 3, true, "\xC9LAN"},
      {"\xC9LAN", 0, true, "\xE9lan"},
      {"\xC9LAN", 2, false, "elan"},
      {"\xC9LaN", 7, false, "ELaN"},
      {"", 1, false, ""},
  };
  // Mode 1 puts a capital at the start of the string and small letters after it, 3 gives capitals,
  // 0 and 2 small letters, and 7 leaves the case alone. When garder is false the accents go as
  // well, so 0xC9 becomes "E".
  for (const Case& c : cases) {
    std::string s = c.in;
    ConvertirCasse(s, c.mode, c.garder);
    EXPECT_EQ(s, c.out) << c.in << " mode " << c.mode;
  }
}

TEST(Latin1, ConvertirCasseTexteKeepsEveryWordStart) {
  char buf[] = "\xC9LAN \xC9T\xC9  bLEU";
  // In mode 1 the first letter of each word keeps its own case: "bLEU" becomes "bleu", not "Bleu".
  // The buffer is changed in place although the result is false, so the result does not tell
  // whether anything was done.
  EXPECT_FALSE(ConvertirCasseTexte(buf, 1, false));
  EXPECT_STREQ(buf, "Elan Ete  bleu");
  char buf2[] = "abc def";
  ConvertirCasseTexte(buf2, 3, true);
  EXPECT_STREQ(buf2, "ABC DEF");
  EXPECT_FALSE(ConvertirCasseTexte(nullptr, 1, false));
}

TEST(Latin1, ComparerSansAccent) {
  struct Case {
    const char* a;
    const char* b;
    bool exact;
    int result;
  } cases[] = {
      {"abc", "abc", false, 0},
      {"abc", "ABC", false, 0},
      {"a", "A", true, 1},
      {"A", "a", true, -1},
      {"abc", "abd", false, -1},
      {"abd", "ABC", false, 1},
      {"ab", "abc", false, -1},
      {"abc", "ab", true, 1},
      {"", "", false, 0},
      // The accent only decides when everything else is equal; 0xE9 is negative as a char.
      {"\xE9t\xE9", "ete", false, -1},
      {"ete", "\xE9t\xE9", false, 1},
      {"\xE9t\xE9", "\xC9T\xC9", false, 0},
      {"\xE9t\xE9", "\xC9T\xC9", true, 1},
      {"\xE9tz", "eta", false, 1},  // first level wins over the accent
  };
  // Letters are compared first without case or accent, then by accent, and by case when exact is
  // set. With exact set, 0xE9 against 0xC9 is -23 against -55 as signed chars, which gives 1.
  for (const Case& c : cases) EXPECT_EQ(ComparerSansAccent(c.a, c.b, c.exact), c.result) << c.a << " / " << c.b;
}

// Unlike MajusculeLatin1, this turns 0x9A into 0x8A and leaves 0xF7 alone. In the last case 0x61
// is the second byte of a double-byte character, so it must not be taken for the letter "a". The
// first literal is split after \xDF because the escape would otherwise swallow the "e".
TEST(Latin1, MajusculesTexte) {
  EXPECT_EQ(MajusculesTexte("stra\xDF" "e \xE9\xFF\x9A\xF7 x"), "STRA\xDF" "E \xC9\x9F\x8A\xF7 X");
  EXPECT_EQ(MajusculesTexte("\xef\xf0\xe8\xe2\xe5\xf2", 1251), "\xcf\xd0\xc8\xc2\xc5\xd2");
  // Double-byte characters are left alone; single bytes around them change.
  EXPECT_EQ(MajusculesTexte("a\x93\x61z", 932), "A\x93\x61Z");
}
