#pragma once
// The order of texts in sorted lists.
#include <string>

namespace base {

// Orders two texts of a code page as a sorted list box does: letters without regard to case and
// accents first (so "Eclair" sits beside "eclair" and "\xC9clair"), then accents, then case; < 0
// when `a` comes first, 0 when they are the same text.
int CompareForList(unsigned codePage, const std::string& a, const std::string& b);

}  // namespace base
