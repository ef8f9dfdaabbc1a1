#pragma once
// Small helpers of the word-label pages.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"

class CENFReader;

namespace etiquettes {

// The values of "<prefixe>1", "<prefixe>2", ... of the reader's subsection, up to the first empty
// one (at most `max`).
std::vector<std::string> LireNumerotees(CENFReader& r, const std::string& prefixe, int max = 1 << 16);

// Framework arrays of the view-history form: a count, then the raw values.
void EchangerEntiers(archive::Archive& ar, std::vector<int32_t>& v);
void EchangerTextes(archive::Archive& ar, std::vector<std::string>& v);
// Whether `ordre` holds each of 0 .. n - 1 exactly once.
bool EstPermutation(const std::vector<int32_t>& ordre, size_t n);
// The text's trailing blanks removed.
std::string SansBlancsFinaux(std::string s);

}  // namespace etiquettes
