#pragma once
// The seed of a page's shuffle or crossword: the time of the page's making, or, when the
// environment names one (VLS_SEED, for scripted runs that must lay the same page out every time),
// that number. Every shuffle draws from the program's one generator (base::Rand).
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/Random.h"
#include "platform/base/Seed.h"

inline uint32_t GraineExercice() { return base::SeedNow(); }

// The choice pages' shuffle: each entry after the first exchanged with one drawn before it, then
// the first with any.
template <class T>
void MelangerListe(std::vector<T>& v) {
  const int nb = int(v.size());
  if (nb == 0) return;
  for (int d = 1; d < nb; ++d) std::swap(v[size_t(d)], v[size_t(base::Rand() % d)]);
  std::swap(v.front(), v[size_t(base::Rand() % nb)]);
}
