/*
 * Converts phonetic-face bytes to Unicode and back through one table, indexed directly in the
 * first direction and searched in the other. The UTF-8 functions go through UTF-16, so the mapping
 * itself is written once.
 */
#include "speech/phonetic/CodePhonetique.h"

#include "platform/base/CodePage.h"

namespace {
// Bytes 0x80 to 0xE3, in order.
constexpr char16_t kSymboles[] =
    u"\u0251\u0250\u0252\u00E6\u0253\u0299\u03B2\u0254\u0255\u00E7\u0257\u0256\u00F0\u02A4\u0259\u0258"  // 80
    u"\u025A\u025B\u025C\u025D\u025E\u025F\u0284\u0261\u0260\u0262\u029B\u0266\u0267\u0127\u0265\u029C"  // 90
    u"\u0268\u026A\u029D\u026D\u026C\u026B\u026E\u029F\u0271\u026F\u0270\u014B\u0273\u0272\u0274\u00F8"  // A0
    u"\u0275\u0278\u03B8\u0153\u0276\u0298\u0279\u027A\u027E\u027B\u0280\u0281\u027D\u0282\u0283\u0288"  // B0
    u"\u02A7\u0289\u028A\u028B\u2C71\u028C\u0263\u0264\u028D\u03C7\u028E\u028F\u0291\u0290\u0292\u0294"  // C0
    u"\u02A1\u0295\u02A2\u01C0\u01C1\u01C2\u01C3\u02C8\u02CC\u02D0\u02D1\u0303\u02A3\u02A6\u02B0\u02B2"  // D0
    u"\u02B7\u0329\u032F\u02DE";                                                                          // E0
constexpr unsigned kPremier = 0x80;
// The 1 taken off is the literal's terminating null, which is no symbol.
constexpr unsigned kNombre = sizeof(kSymboles) / sizeof(kSymboles[0]) - 1;
static_assert(kNombre == 0xE4 - kPremier, "one symbol per byte from 0x80 to 0xE3");

char16_t Unicode(unsigned char c) {
  if (c >= kPremier && c < kPremier + kNombre) return kSymboles[c - kPremier];
  return char16_t(c);  // ASCII, and Latin-1 above the symbols
}
}  // namespace

std::u16string PhonetiqueVersUnicode(const std::string& octets) {
  std::u16string u;
  u.reserve(octets.size());
  for (char c : octets) u.push_back(Unicode(static_cast<unsigned char>(c)));
  return u;
}

std::string Utf8VersPhonetique(const std::string& utf8, bool* complet) {
  const std::u16string u = base::Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(u.size());
  for (char16_t ch : u) {
    int octet = -1;
    if (ch < kPremier) {
      octet = int(ch);
    } else {
      // The table is searched before the Latin-1 fallback because some symbols are also Latin-1
      // letters: U+00E6 stands at index 3 and becomes 0x83, not 0xE6. Byte 0xE6 therefore does not
      // survive a round trip unchanged.
      for (unsigned i = 0; i < kNombre && octet < 0; ++i)
        if (kSymboles[i] == ch) octet = int(kPremier + i);
      if (octet < 0 && ch >= kPremier + kNombre && ch <= 0xFF) octet = int(ch);
    }
    if (octet < 0) {
      octet = '?';
      // Only ever set to false, so the caller must start it at true.
      if (complet) *complet = false;
    }
    out.push_back(static_cast<char>(octet));
  }
  return out;
}

std::string PhonetiqueVersUtf8(const std::string& octets) { return base::Utf16ToUtf8(PhonetiqueVersUnicode(octets)); }
