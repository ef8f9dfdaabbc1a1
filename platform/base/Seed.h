#pragma once
// The seed of a draw made now: the clock's wall time, or the number VLS_SEED names (scripted runs
// that must draw the same every time).
#include <cstdint>

namespace base {

uint32_t SeedNow();

}  // namespace base
