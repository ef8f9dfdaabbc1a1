/*
 * Reads numbered text lists from exercise data, passes integer and text arrays through an archive
 * in either direction, and checks label orders, so that both word-label pages load and restore
 * their parts in the same way.
 */
#include "exercises/wordlabels/Common.h"

#include <set>

#include "coursedata/enf/ENFReader.h"

namespace etiquettes {

std::vector<std::string> LireNumerotees(CENFReader& r, const std::string& prefixe, int max) {
  std::vector<std::string> v;
  for (int n = 1; n <= max; ++n) {
    std::string s = r.LireValeur(prefixe + std::to_string(n), true);
    if (s.empty()) break;
    v.push_back(std::move(s));
  }
  return v;
}

void EchangerEntiers(archive::Archive& ar, std::vector<int32_t>& v) {
  if (ar.IsStoring()) {
    ar.WriteCount(v.size());
    for (int32_t i : v) ar << i;
    return;
  }
  const uint64_t n = ar.ReadCount(4);
  std::vector<int32_t> lu(static_cast<size_t>(n));
  for (int32_t& i : lu) ar >> i;
  // The array is replaced only after the last value is read, so an exception midway leaves it as
  // it was.
  v = std::move(lu);
}

void EchangerTextes(archive::Archive& ar, std::vector<std::string>& v) {
  if (ar.IsStoring()) {
    ar.WriteCount(v.size());
    for (const std::string& s : v) ar << s;
    return;
  }
  const uint64_t n = ar.ReadCount(1);
  std::vector<std::string> lu(static_cast<size_t>(n));
  for (std::string& s : lu) ar >> s;
  v = std::move(lu);
}

bool EstPermutation(const std::vector<int32_t>& ordre, size_t n) {
  // With n entries, all in range and none repeated, no index can be missing: for n = 3, {2, 0, 1}
  // passes and {2, 2, 1} stops at the second 2.
  if (ordre.size() != n) return false;
  std::set<int32_t> vus;
  for (int32_t i : ordre)
    if (i < 0 || size_t(i) >= n || !vus.insert(i).second) return false;
  return true;
}

std::string SansBlancsFinaux(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace etiquettes
