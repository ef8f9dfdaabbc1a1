#pragma once
// Small byte-string helpers shared by the readers.
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string TrimLeft(std::string_view s, std::string_view blanks = " \t\r\n");
std::string TrimRight(std::string_view s, std::string_view blanks = " \t\r\n");
std::string Trim(std::string_view s, std::string_view blanks = " \t\r\n");
// ASCII-only case changes (the C run time's in the default locale).
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool IEqualsAscii(std::string_view a, std::string_view b);
std::vector<std::string> Split(std::string_view s, char sep);
// atoi semantics: leading blanks, sign, digits; 0 when none; saturates instead of overflowing.
long AtoL(std::string_view s);
bool StartsWithI(std::string_view s, std::string_view prefix);

}  // namespace base
