/*
 * Steps through text in Windows code pages and converts it to and from UTF-8 and UTF-16 with
 * iconv. The public conversions all run through Convert, which works on raw bytes, so UTF-16 text
 * is packed into little-endian byte pairs before it and unpacked after it. Characters that cannot
 * be converted yield question marks rather than an error, and the result is empty when no
 * converter can be opened. Each conversion opens and closes its own iconv descriptor, so none is
 * shared between calls.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

namespace base {

bool IsDoubleByteCodePage(unsigned cp) {
  return cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 1361;
}

// Tells whether b starts a two-byte character: in code page 932, 0x82 does, while 0xB1 stands
// alone.
bool IsLeadByte(unsigned cp, uint8_t b) {
  switch (cp) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
  }
}

size_t NextCharPos(unsigned cp, const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  if (cp == 65001) {
    // UTF-8 (the name field's): a lead byte and the continuation bytes after it are one character,
    // so a caret or a deletion never splits one.
    size_t n = pos + 1;
    if (static_cast<uint8_t>(s[pos]) >= 0xC0)
      while (n < s.size() && n < pos + 4 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) ++n;
    return n;
  }
  // A lead byte at the end of the string or before a zero byte counts as one character. In code
  // page 932 the bytes 0x41 0x82 0xA0 have characters at 0 and 1 and end at 3.
  if (IsLeadByte(cp, static_cast<uint8_t>(s[pos])) && pos + 1 < s.size() && s[pos + 1] != '\0') return pos + 2;
  return pos + 1;
}

size_t CharCount(unsigned cp, const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i = NextCharPos(cp, s, i)) ++n;
  return n;
}

std::string IconvName(unsigned cp) {
  switch (cp) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 874: return "CP874";
    case 1361: return "JOHAB";
    case 65001: return "UTF-8";
    default: return "CP" + std::to_string(cp);
  }
}

namespace {

// Converts with iconv; characters that cannot be converted become `replacement` (encoded in `to`),
// undecodable input bytes are skipped one at a time.
std::string Convert(const std::string& from, const std::string& to, const char* in, size_t inLen,
                    const std::string& replacement) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // A source code page iconv does not know is read as CP1252; if the target is the unknown one,
    // this fails too and the result is empty.
    cd = iconv_open(to.c_str(), "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  }
  std::string out;
  std::vector<char> buf(4 * inLen + 16);
  char* inp = const_cast<char*>(in);
  size_t inLeft = inLen;
  while (inLeft > 0) {
    char* outp = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    out.append(buf.data(), size_t(outp - buf.data()));
    if (r == size_t(-1)) {
      // iconv has already moved inp and inLeft past what it converted, and the output so far is
      // saved, so the next round goes on with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip the bad unit and put the replacement.
      size_t unit = (from == "UTF-16LE") ? 2 : 1;
      if (from == "UTF-16LE" && inLeft >= 4) {
        uint16_t u = uint16_t(uint8_t(inp[0]) | (uint8_t(inp[1]) << 8));
        // A high surrogate is skipped together with the unit after it, so a pair the target cannot
        // hold gives one replacement, not two.
        if (u >= 0xD800 && u <= 0xDBFF) unit = 4;
      }
      unit = std::min(unit, inLeft);
      inp += unit;
      inLeft -= unit;
      out += replacement;
    }
  }
  char* outp = buf.data();
  size_t outLeft = buf.size();
  // A call without input writes any closing shift sequence that a stateful target encoding needs.
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  out.append(buf.data(), size_t(outp - buf.data()));
  iconv_close(cd);
  return out;
}

std::u16string BytesToU16(const std::string& b) {
  std::u16string s(b.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(uint8_t(b[2 * i]) | (uint8_t(b[2 * i + 1]) << 8));
  return s;
}

std::string U16ToBytes(const std::u16string& s) {
  std::string b(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    b[2 * i] = char(s[i] & 0xFF);
    b[2 * i + 1] = char(s[i] >> 8);
  }
  return b;
}

}  // namespace

std::u16string ToUtf16(unsigned cp, const std::string& bytes) {
  // The length is given because the literal holds a zero byte: the replacement must be a whole
  // two-byte unit, or the units after it would be read one byte off.
  static const std::string q("?\0", 2);
  return BytesToU16(Convert(IconvName(cp), "UTF-16LE", bytes.data(), bytes.size(), q));
}

std::string FromUtf16(unsigned cp, const std::u16string& text) {
  std::string raw = U16ToBytes(text);
  return Convert("UTF-16LE", IconvName(cp), raw.data(), raw.size(), "?");
}

std::string ToUtf8(unsigned cp, const std::string& bytes) {
  return Convert(IconvName(cp), "UTF-8", bytes.data(), bytes.size(), "?");
}

std::string FromUtf8(unsigned cp, const std::string& utf8) {
  return Convert("UTF-8", IconvName(cp), utf8.data(), utf8.size(), "?");
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string raw = U16ToBytes(s);
  return Convert("UTF-16LE", "UTF-8", raw.data(), raw.size(), "?");
}

std::u16string Utf8ToUtf16(const std::string& s) {
  static const std::string q("?\0", 2);
  return BytesToU16(Convert("UTF-8", "UTF-16LE", s.data(), s.size(), q));
}

}  // namespace base
