/*
 * Checks how FormaterArobase replaces each @ conversion in a text with its single argument, and
 * how FormaterTexte does the same to a text loaded by number. Tables of format, argument and
 * expected result go through Check, which prints the format when a row fails. The last test works
 * on the process-wide loader, so it installs the fixture library first and takes it away
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "coursedata/lang/ResourceStrings.h"
#include "tests/coursedata/lang/Fixture.h"

namespace {

struct Case {
  const char* format;
  ArgArobase arg;
  std::string expected;
};

void Check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(FormaterArobase(c.format, c.arg), c.expected) << c.format;
}

}  // namespace

// The one argument serves each placeholder in the text, so "@x @X @o" with 255 gives "ff FF 377".
TEST(FormaterArobase, WellFormedTexts) {
  Check({
      {"Page @d of @d", 3, "Page 3 of 3"},
      {"File @s is missing", "a.wav", "File a.wav is missing"},
      {"@s and again @s", "x", "x and again x"},
      {"No placeholder", 5, "No placeholder"},
      {"[@04d]", 7, "[0007]"},
      {"[@5d]", 42, "[   42]"},
      {"[@-5d]", 42, "[42   ]"},
      {"[@+d]", 42, "[+42]"},
      {"@x @X @o", 255, "ff FF 377"},
      {"@#x", 255, "0xff"},
      {"@u", -1, "4294967295"},
      {"@d", -7, "-7"},
      {"@ld", 123456, "123456"},
      {"@lld", 1LL << 40, "1099511627776"},
      {"@hd", 65537, "1"},
      {"@c", 65, "A"},
      {"@.2f", 3.14159, "3.14"},
      {"@g", 0.5, "0.5"},
      {"[@-6s]", "ab", "[ab    ]"},
      {"[@6s]", "ab", "[    ab]"},
      {"[@.2s]", "abcdef", "[ab]"},
      {"@i%", 50, "50%"},
  });
}

// Nothing in the text or the argument is ever read as a printf format.
TEST(FormaterArobase, HostileTextsAndArguments) {
  // The result is not scanned again, so an "@s" inside the argument stays as it is. Unknown
  // conversions are copied out whole, and an argument of the wrong kind falls back to its own
  // text: "abc" under @x gives "abc".
  Check({
      {"100% @s %n %s %x %%", "x", "100% x %n %s %x %%"},
      {"@s", "%s%n%x@s@d@@", "%s%n%x@s@d@@"},
      {"@s @s", "@s", "@s @s"},
      {"@@", 1, "@"},
      {"a@@s", "x", "a@s"},
      {"mail@", 1, "mail@"},
      {"@", 1, "@"},
      {"@q and @ z", 1, "@q and @ z"},
      {"@ is", 1, " 1s"},  // "@ i" is a conversion with the blank flag, as in C
      {"@*d", 5, "@*d"},
      {"@.*s", "x", "@.*s"},
      {"@n", 1, "@n"},
      {"@p", 1, "@p"},
      {"@s", 42, "42"},
      {"@5s|", 42, "   42|"},
      {"@d", "not a number", "not a number"},
      {"@x", "abc", "abc"},
      {"@f", "abc", "abc"},
      {"@c", "abc", "abc"},
      {"@#s", "x", "x"},
      {"@0s", "x", "x"},
      {"@#d", 5, "5"},
      {"@lllld", 5, "@lllld"},
      {"@s", static_cast<const char*>(nullptr), ""},
  });
}

TEST(FormaterArobase, HugeWidthsAreHeld) {
  // Width and precision are both capped at 256.
  EXPECT_EQ(FormaterArobase("@999999999999999999999d", 1).size(), 256u);
  EXPECT_EQ(FormaterArobase("@.99999999f", 1.0).size(), 258u);  // "1." and 256 digits
  EXPECT_EQ(FormaterArobase("@300s", "x").size(), 256u);
  std::string many(10000, '@');
  EXPECT_EQ(FormaterArobase(many, 1), std::string(5000, '@'));
}

TEST(FormaterArobase, ArgumentBytesPassUnchanged) {
  std::string dbcs = "\x93\xfa\x96\x7b";  // CP932 text
  EXPECT_EQ(FormaterArobase("[@s]", dbcs), "[" + dbcs + "]");
  std::string withNul("a\0b", 3);
  // A text argument ends at its first NUL, so the three bytes a, NUL, b give "a".
  EXPECT_EQ(FormaterArobase("@s", withNul), "a");
}

TEST(FormaterTexte, FormatsALanguageText) {
  InitialiserTextesCode("ANG", FixtureLibrary());
  EXPECT_EQ(FormaterTexte(4802, "C:\\A\\%s"), "Cannot create C:\\A\\%s");
  EXPECT_EQ(FormaterTexte(4900, 3), "3 of 3");
  // Text 1 is not in the library, so the loader's "?" is what gets formatted.
  EXPECT_EQ(FormaterTexte(1, 3), "?");
  // The loader outlives this test, so the library is removed again.
  InitialiserTextesCode("ANG", nullptr);
}
