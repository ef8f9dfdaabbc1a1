/*
 * Trims, changes case, compares, splits and parses byte strings without touching the input:
 * results are new strings or plain values. The case changers handle the letters A to Z alone, so
 * bytes of other alphabets pass through as they are. The prefix test is built on the equality test
 * and shares its idea of case.
 */
#include "platform/base/Text.h"

#include <cctype>
#include <climits>

namespace base {

std::string TrimLeft(std::string_view s, std::string_view blanks) {
  size_t b = s.find_first_not_of(blanks);
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string TrimRight(std::string_view s, std::string_view blanks) {
  size_t e = s.find_last_not_of(blanks);
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s, std::string_view blanks) { return TrimRight(TrimLeft(s, blanks), blanks); }

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

bool IEqualsAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for a negative char, which bytes from 0x80 up can
  // be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsWithI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && IEqualsAscii(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    // Empty pieces are kept: "a,,b" gives "a", "", "b", and an empty input gives one empty piece.
    out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

// Digits are gathered as a positive number and the sign is applied last; parsing stops at the
// first other character, so " -12x" gives -12.
long AtoL(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    const int chiffre = s[i++] - '0';
    // Checked before it is made: where long is 64 bits the product itself would overflow.
    if (v > ((long long)LONG_MAX - chiffre) / 10) return neg ? LONG_MIN : LONG_MAX;
    v = v * 10 + chiffre;
  }
  return long(neg ? -v : v);
}

}  // namespace base
