#include "platform/base/Collation.h"

#include "platform/base/CodePage.h"

namespace base {

namespace {

// The base letters of U+00C0..U+00FF and U+0100..U+017F ('*' where two letters stand for one,
// ' ' where the character is no letter with a base of its own).
constexpr char kBasesLatin1[] = "aaaaaa*ceeeeiiiidnooooo ouuuuy *aaaaaa*ceeeeiiiidnooooo ouuuuy y";
constexpr char kBasesEtendu[] =
    "aaaaaaccccccccdd" "ddeeeeeeeeeegggg" "gggghhhhiiiiiiii" "ii**jjkkklllllll"
    "lllnnnnnnnnnoooo" "oo**rrrrrrssssss" "ssttttttuuuuuuuu" "uuuuwwyyyzzzzzzs";

// The primary form of one character: the lower-case base letters it sorts as.
void AjouterBase(char16_t c, std::u16string& out) {
  if (c >= u'A' && c <= u'Z') return out.push_back(char16_t(c + 32));
  if (c < 0xC0) return out.push_back(c);
  if (c <= 0xFF || (c >= 0x100 && c <= 0x17F)) {
    const char b = c <= 0xFF ? kBasesLatin1[c - 0xC0] : kBasesEtendu[c - 0x100];
    if (b == '*') {
      const bool oe = c == 0x152 || c == 0x153, ij = c == 0x132 || c == 0x133;
      out += oe ? u"oe" : ij ? u"ij" : (c == 0xDF ? u"ss" : u"ae");
    } else if (b == ' ') {
      out.push_back(c == 0xDE ? u'\xFE' : c);
    } else {
      out.push_back(char16_t(b));
    }
    return;
  }
  // Greek and Cyrillic capitals sort with their small letters.
  if (c >= 0x391 && c <= 0x3A9) return out.push_back(char16_t(c + 0x20));
  if (c >= 0x410 && c <= 0x42F) return out.push_back(char16_t(c + 0x20));
  if (c >= 0x400 && c <= 0x40F) return out.push_back(char16_t(c + 0x50));
  out.push_back(c);
}

// The secondary form: the same letters with their accents, still without regard to case.
char16_t Minuscule(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs capitals and small letters; from U+0139 to U+0148 and U+0179 on the
    // capitals are the odd code points.
    const bool impairs = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if (impairs ? (c & 1) : !(c & 1)) return char16_t(c + 1);
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9) return char16_t(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  return c;
}

}  // namespace

int CompareForList(unsigned cp, const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const std::u16string ua = ToUtf16(cp, a), ub = ToUtf16(cp, b);
  std::u16string pa, pb;
  for (char16_t c : ua) AjouterBase(c, pa);
  for (char16_t c : ub) AjouterBase(c, pb);
  if (const int r = pa.compare(pb)) return r;
  std::u16string sa(ua), sb(ub);
  for (char16_t& c : sa) c = Minuscule(c);
  for (char16_t& c : sb) c = Minuscule(c);
  if (const int r = sa.compare(sb)) return r;
  // Same letters and accents: small letters first, as the list box puts "eclair" before "Eclair".
  return ua.compare(ub) > 0 ? -1 : 1;
}

}  // namespace base
