/*
 * Checks the path of a text from the bytes of a language library, through its blocks of sixteen
 * entries, to a string in the code page of the chosen language. ResourceStrings needs a language
 * and a library before it finds texts; until then, and for a text it cannot find, it gives "?".
 * Pointers from ChargerTexte lie in a ring of eight slots kept for each thread, so they last for a
 * limited number of loads. The final tests damage or overfill a library to see where it is
 * refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Bytes.h"
#include "platform/base/FileException.h"
#include "tests/coursedata/lang/Fixture.h"

namespace {

// The UTF-16 text of entry `entry` of a block, walking the entries as the string table lays them.
std::u16string Entry(const LanguageLibrary::Block& b, unsigned entry) {
  // An entry is a length word followed by that many UTF-16 units, so an entry is reached by
  // stepping over those before it. Nothing is checked against the block's end; the entry must
  // exist.
  size_t pos = 0;
  for (unsigned e = 0; e < entry; ++e) pos += 1 + b.data[pos];
  return std::u16string(b.data + pos + 1, b.data + pos + 1 + b.data[pos]);
}

}  // namespace

TEST(ResourceStrings, WithoutModuleEveryTextIsQuestionMark) {
  ResourceStrings s;
  // 14 is the row of ANG, which a new loader starts with.
  EXPECT_EQ(s.GetLangue(), 14);
  std::string t = "x";
  EXPECT_FALSE(s.Charger(4055, t));
  EXPECT_EQ(t, "?");
  EXPECT_STREQ(s.ChargerTexte(4055), "?");
  EXPECT_EQ(s.ChargerChaine(1), "?");
}

TEST(ResourceStrings, TextsLieInBlockNumberOverSixteenPlusOne) {
  LanguageModule lib = FixtureLibrary();
  LanguageLibrary::Block b;
  // 4055 is 253 * 16 + 7, which puts it in block 253 + 1 = 254 at entry 7. 4039 is sixteen lower
  // and so has the same entry in block 253.
  ASSERT_TRUE(lib->FindBlock(254, b));
  EXPECT_EQ(Entry(b, 7), u"Text four thousand fifty-five");
  ASSERT_TRUE(lib->FindBlock(253, b));
  EXPECT_EQ(Entry(b, 7), u"Text four thousand thirty-nine");
  EXPECT_FALSE(lib->FindBlock(255, b));

  ResourceStrings s;
  s.InitialiserTextesCode("ANG", lib);
  EXPECT_EQ(s.ChargerChaine(4055), "Text four thousand fifty-five");
  EXPECT_EQ(s.ChargerChaine(4039), "Text four thousand thirty-nine");
  EXPECT_EQ(s.ChargerChaine(4100), "Line one\nLine two");
}

TEST(ResourceStrings, MissingAndEmptyTexts) {
  ResourceStrings s;
  s.InitialiserTextesCode("ANG", FixtureLibrary());
  std::string t;
  // 4056 and 4057 are entries 8 and 9 of block 254. The result is what tells an empty text from an
  // absent one: true with "" against false with "?".
  EXPECT_TRUE(s.Charger(4056, t));  // given empty
  EXPECT_EQ(t, "");
  EXPECT_FALSE(s.Charger(4057, t));  // same block, never given
  EXPECT_EQ(t, "?");
  EXPECT_FALSE(s.Charger(12, t));  // no such block
  EXPECT_EQ(t, "?");
  EXPECT_FALSE(s.Charger(70000, t));  // beyond any block
  EXPECT_EQ(t, "?");
}

TEST(ResourceStrings, RingOfEightSlots) {
  ResourceStrings s;
  s.InitialiserTextesCode("ANG", FixtureLibrary());
  const char* first = s.ChargerTexte(4055);
  EXPECT_STREQ(first, "Text four thousand fifty-five");
  const char* p[7];
  // With the first load these seven fill all eight slots.
  for (int i = 0; i < 7; ++i) p[i] = s.ChargerTexte(4001);
  EXPECT_STREQ(first, "Text four thousand fifty-five");  // still valid after seven more
  // The ninth load comes back to the first slot, so the old pointer now shows the new text while
  // the other seven keep theirs.
  const char* ninth = s.ChargerTexte(4039);
  EXPECT_EQ(ninth, first);
  EXPECT_STREQ(first, "Text four thousand thirty-nine");
  for (const char* q : p) EXPECT_STREQ(q, "French");
}

TEST(ResourceStrings, CodePageOfTheLanguage) {
  ResourceStrings s;
  struct Case {
    const char* code;
    unsigned numero;
    std::string bytes;
    unsigned cp;
    bool dbcs, ltr;
  } cases[] = {
      {"JPN", 4200, "\x93\xfa\x96\x7b\x8c\xea", 932, true, true},
      {"HEB", 4201, "\xf9\xec\xe5\xed", 1255, false, false},
      {"RUS", 4202, "\xcf\xf0\xe8\xe2\xe5\xf2", 1251, false, true},
      {"GRE", 4203, "\xc5\xeb\xeb\xe7\xed\xe9\xea\xdc", 1253, false, true},
      // What the code page cannot hold becomes '?'.
      {"ANG", 4204, "Snow ? and caf\xe9", 1252, false, true},
      {"KOR", 4001, "French", 949, true, true},
  };
  for (const Case& c : cases) {
    // One loader is set up again for each code, so each row also shows that nothing of the
    // previous language remains.
    s.InitialiserTextesCode(c.code, FixtureLibrary());
    EXPECT_EQ(s.ChargerChaine(c.numero), c.bytes) << c.code;
    EXPECT_EQ(s.GetCodePage(), c.cp) << c.code;
    EXPECT_EQ(s.IsDoubleOctet(), c.dbcs) << c.code;
    EXPECT_EQ(s.IsGaucheADroite(), c.ltr) << c.code;
  }
  // An unknown code gives row 0.
  s.InitialiserTextesCode("QQQ", FixtureLibrary());
  EXPECT_EQ(s.GetLangue(), 0);
  EXPECT_EQ(s.GetCodePage(), 1252);
  s.InitialiserTextes(24, FixtureLibrary());
  EXPECT_EQ(s.GetCodePage(), 932);
  EXPECT_EQ(s.GetCharset(), 128);
}

TEST(ResourceStrings, ConvertirTexte) {
  ResourceStrings s;
  // The language and its code page are set even without a library, which is all ConvertirTexte
  // needs.
  s.InitialiserTextesCode("JPN", nullptr);
  std::string out = "x";
  std::u16string u = u"日本";
  EXPECT_TRUE(s.ConvertirTexte(u.data(), u.size(), out));
  EXPECT_EQ(out, "\x93\xfa\x96\x7b");
  // Zero length is a success that clears the old contents of out.
  EXPECT_TRUE(s.ConvertirTexte(u.data(), 0, out));
  EXPECT_EQ(out, "");
}

TEST(ResourceStrings, ProcessWideLoaderAndShorthands) {
  InitialiserTextesCode("ang", FixtureLibrary());
  EXPECT_EQ(ChargerChaine(4001), "French");
  EXPECT_STREQ(ChargerTexte(4006), "English (US)");
  // A null library takes the texts away from the process-wide loader that the shorthands share.
  InitialiserTextes(14, nullptr);
  EXPECT_EQ(ChargerChaine(4001), "?");
}

// Each thread's ring is its own: a pointer stays good for eight loads of its own thread, whatever
// the others load meanwhile.
TEST(ResourceStrings, RingsOfSeveralThreadsDoNotMix) {
  ResourceStrings s;
  s.InitialiserTextesCode("ANG", FixtureLibrary());
  std::atomic<int> bad{0};
  // The threads just count mismatches in an atomic; the check itself waits until they have been
  // joined.
  auto work = [&](unsigned numero, const char* expected) {
    for (int i = 0; i < 2000; ++i) {
      const char* p = s.ChargerTexte(numero);
      // Six more loads bring the thread to seven of its eight slots, so p must still be intact. In
      // a ring shared by four threads it would soon be overwritten.
      for (int k = 0; k < 6; ++k) s.ChargerTexte(numero == 4001 ? 4006 : 4001);
      if (std::string(p) != expected) ++bad;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(work, t % 2 ? 4055u : 4039u,
                         t % 2 ? "Text four thousand fifty-five" : "Text four thousand thirty-nine");
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(LanguageLibrary, RefusesDamagedFiles) {
  std::vector<uint8_t> good = LanguageLibrary::Build({{4055, u"abc"}, {20, u"x"}});
  // The undamaged bytes must load, or the refusals below would prove nothing.
  ASSERT_NO_THROW(LanguageLibrary::FromBytes(good));
  // The bytes are taken by value. ADD_FAILURE does not end the test, so the remaining kinds of
  // damage are still tried.
  auto expectBad = [](std::vector<uint8_t> b, const char* why) {
    try {
      LanguageLibrary::FromBytes(b, "bad.LAN");
      ADD_FAILURE() << why;
    } catch (const base::FileException& e) {
      EXPECT_EQ(e.m_cause, base::FileException::invalidFile) << why;
      EXPECT_EQ(e.m_strFileName, "bad.LAN");
    }
  };
  expectBad({}, "empty");
  expectBad(std::vector<uint8_t>(good.begin(), good.begin() + 10), "cut in the header");
  expectBad(std::vector<uint8_t>(good.begin(), good.end() - 2), "cut in the data");
  auto b = good;
  b[0] = 'X';
  expectBad(b, "magic");
  b = good;
  // The block count follows the eight magic bytes; from byte 12 on come rows of 16 bytes, with the
  // id at 0, the offset at 4 and the size at 8.
  base::PutU32(&b[8], 5000);
  expectBad(b, "block count");
  b = good;
  base::PutU32(&b[12 + 16], 1);  // second id not above the first
  expectBad(b, "unsorted ids");
  b = good;
  // Adding a size of 16 or more to this offset in 32 bits would wrap round to a small number, so a
  // plain 32-bit sum could not catch it.
  base::PutU32(&b[12 + 4], 0xFFFFFFF0u);  // offset far beyond the end
  expectBad(b, "offset");
  b = good;
  // A block consists of 16-bit units, so its size must be even.
  base::PutU32(&b[12 + 8], 3);  // odd size
  expectBad(b, "odd size");
}

TEST(LanguageLibrary, EntryLongerThanItsBlockGivesQuestionMark) {
  // One block (id 1) whose entry 0 claims 100 characters but holds 1.
  base::ByteWriter w;
  w.Raw(LanguageLibrary::kMagic, 8);
  w.U32(1);
  w.U32(1);
  // 8 bytes of magic, 4 of count and one 16-byte row put the data at 28.
  w.U32(28);
  w.U32(4);
  w.U16(0xFFFF);
  w.U16(0);
  w.U16(100);
  w.U16('a');
  ResourceStrings s;
  // Loading succeeds because the row itself is sound; the bad length shows up when an entry is
  // read.
  s.InitialiserTextesCode("ANG", LanguageLibrary::FromBytes(w.Data()));
  std::string t;
  EXPECT_FALSE(s.Charger(0, t));
  EXPECT_EQ(t, "?");
  // Entry 5 lies behind entry 0, and stepping over 1 + 100 units leaves the block of two.
  EXPECT_FALSE(s.Charger(5, t));
}

TEST(LanguageLibrary, BuildRefusesWhatTheLayoutCannotHold) {
  EXPECT_THROW(LanguageLibrary::Build({{70000, u"x"}}), std::invalid_argument);
  // An entry's length is one 16-bit word, which cannot hold 70000.
  EXPECT_THROW(LanguageLibrary::Build({{1, std::u16string(70000, u'x')}}), std::invalid_argument);
}
