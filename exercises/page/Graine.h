#pragma once
// The seed of a page's shuffle or crossword: the time of the page's making, or, when the
// environment names one (VLS_SEED, for scripted runs that must lay the same page out every time),
// that number.
#include <cstdint>

#include "platform/base/Seed.h"

inline uint32_t GraineExercice() { return base::SeedNow(); }
