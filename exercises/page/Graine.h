#pragma once
// The seed of a page's shuffle or crossword: the time of the page's making, or, when the
// environment names one (VLS_SEED, for scripted runs that must lay the same page out every time),
// that number.
#include <cstdint>
#include <cstdlib>

#include "platform/base/Clock.h"

inline uint32_t GraineExercice() {
  if (const char* s = std::getenv("VLS_SEED"))
    if (*s) return uint32_t(std::strtoul(s, nullptr, 10));
  return uint32_t(base::clock().WallTime());
}
