#pragma once
// The one seedable generator of the program. It reproduces the range and sequence of the C run
// time the courses were made with (0 to 32767), so that seeded draws are repeatable in tests.
#include <cstdint>

namespace base {

constexpr int kRandMax = 32767;

// Next value in 0..32767. Thread-safe.
int Rand();
void Srand(uint32_t seed);

}  // namespace base
