#include <gtest/gtest.h>

#include <set>
#include <string>

#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Text.h"
#include "tests/coursedata/lang/Fixture.h"

TEST(LanguageTable, IndexByCodeIgnoresCaseAndTail) {
  struct Case {
    const char* code;
    int index;
  } cases[] = {
      {"ANG", 14}, {"ang", 14}, {"aNg", 14}, {"ANGlais", 14}, {"JPN", 24}, {"jpn.fcg", 24}, {"CHT", 40},
      {"ALB", 1},  {"XXX", 0},  {"xxx", 0},  {"AN", 0},       {"", 0},     {"ZZZ", 0},     {"AME", 15},
  };
  // The first three letters decide, in either case: "jpn.fcg" finds row 24, while "AN" is too
  // short and gives 0.
  for (const Case& c : cases) EXPECT_EQ(GetIndexLangue(c.code), c.index) << c.code;
}

TEST(LanguageTable, OutOfRangeIndexGivesRowZero) {
  // Row 40 is the last, so 41 is the first index past the end; a negative index takes the same
  // fallback.
  for (int i : {41, 200, 255, -1, 100000}) {
    EXPECT_STREQ(GetCodeLangue(i), "XXX") << i;
    EXPECT_STREQ(GetNomLangue(i), "Undefined") << i;
    EXPECT_EQ(GetCodePageLangue(i), 1252) << i;
    EXPECT_EQ(GetNumeroLangue(i), 0) << i;
    EXPECT_EQ(GetCharsetLangue(i), 0) << i;
    EXPECT_TRUE(IsLangueGaucheADroite(i)) << i;
  }
}

TEST(LanguageTable, RowsKeepTheirUnevenValues) {
  struct Row {
    int index;
    const char* nom;
    const char* code;
    int numero, charset;
    bool ltr;
    int cp;
  } rows[] = {
      {2, "Arabic", "ARA", 1, 178, false, 1256},    {15, "EnglishUS", "AME", 1, 0, true, 1252},
      {6, "Bulgarian", "BUL", 2, 204, true, 1250},  {9, "Chinese", "CHI", 4, 136, true, 936},
      {20, "Hebrew", "HEB", 13, 177, false, 1255},  {24, "Japanese", "JPN", 17, 128, true, 932},
      {35, "Thai", "THA", 30, 222, true, 874},      {38, "Vietnamese", "VIE", 37, 163, true, 1252},
      {40, "ChineseTrad", "CHT", 39, 136, true, 950}, {18, "German", "ALL", 7, 0, true, 1252},
  };
  // The number is a column of its own and cannot be worked out from the index: German is row 18
  // with number 7, and rows 2 and 15 share number 1.
  for (const Row& r : rows) {
    EXPECT_STREQ(GetNomLangue(r.index), r.nom);
    EXPECT_STREQ(GetCodeLangue(r.index), r.code);
    EXPECT_EQ(GetNumeroLangue(r.index), r.numero) << r.code;
    EXPECT_EQ(GetCharsetLangue(r.index), r.charset) << r.code;
    EXPECT_EQ(IsLangueGaucheADroite(r.index), r.ltr) << r.code;
    EXPECT_EQ(GetCodePageLangue(r.index), r.cp) << r.code;
  }
}

TEST(LanguageTable, EveryCodeFindsItsOwnRow) {
  std::set<std::string> codes;
  for (int i = 1; i < kNbLangues; ++i) {
    EXPECT_EQ(std::string(GetCodeLangue(i)).size(), 3u);
    // insert().second is false for a code already seen; two rows with one code would leave one of
    // them out of reach of GetIndexLangue.
    EXPECT_TRUE(codes.insert(GetCodeLangue(i)).second) << GetCodeLangue(i);
    EXPECT_EQ(GetIndexLangue(GetCodeLangue(i)), i);
    EXPECT_LE(std::string(GetNomLangue(i)).size(), 16u);
  }
}

TEST(LanguageTextTable, TextNumbersAndCodes) {
  struct Case {
    const char* code;
    unsigned texte;
  } cases[] = {{"FRA", 4001}, {"ANG", 4002}, {"ALL", 4003}, {"ESP", 4004}, {"ITA", 4005}, {"AME", 4006},
               {"ame", 4006}, {"DUT", 4007}, {"DAN", 4008}, {"JPN", 4009}, {"ARA", 4010}, {"HEB", 4011},
               {"HUN", 4012}, {"KOR", 4013}, {"ALB", 0},    {"AMEX", 0},   {"AM", 0},     {"", 0}};
  // Here the whole code must match: "AMEX" gives 0, although GetIndexLangue accepts "ANGlais". ALB
  // has a language row but no text number.
  for (const Case& c : cases) {
    EXPECT_EQ(GetIdTexteLangue(c.code), c.texte) << c.code;
    if (c.texte) {
      // The comparison ignores case because "AME" and "ame" share 4006, and the way back can
      // return just one spelling.
      EXPECT_TRUE(base::IEqualsAscii(GetCodeLangueTexte(c.texte), c.code));
    }
  }
  EXPECT_STREQ(GetCodeLangueTexte(4014), "???");
  EXPECT_STREQ(GetCodeLangueTexte(0), "???");
}

TEST(LanguageTextTable, LocalizedNameComesFromTheLibrary) {
  TheResourceStrings().InitialiserTextesCode("ANG", FixtureLibrary());
  EXPECT_EQ(GetTexteLangue("AME"), "English (US)");
  EXPECT_EQ(GetTexteLangue("fra"), "French");
  EXPECT_EQ(GetTexteLangue("ALB"), "?");
  // 4002 is not in the fixture: the loader's "?".
  EXPECT_EQ(GetTexteLangue("ANG"), "?");
  // Without a library the same call falls back to "?", and later tests start without the fixture.
  TheResourceStrings().InitialiserTextesCode("ANG", nullptr);
  EXPECT_EQ(GetTexteLangue("AME"), "?");
}
