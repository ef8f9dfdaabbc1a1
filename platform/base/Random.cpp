/*
 * Draws pseudo-random numbers from one 32-bit state behind a mutex; a seed fixes every draw that
 * follows it.
 */
#include "platform/base/Random.h"

#include <cstdlib>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/Seed.h"

namespace base {

namespace {
std::mutex g_mutex;
uint32_t g_state = 1;
}  // namespace

int Rand() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = g_state * 214013u + 2531011u;
  // Bits 16 to 30 are returned: from state 1 the next is 2745024, giving 41.
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void Srand(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = seed;
}

uint32_t SeedNow() {
  if (const char* s = std::getenv("VLS_SEED"); s && *s) return uint32_t(std::strtoul(s, nullptr, 10));
  return uint32_t(clock().WallTime());
}

}  // namespace base
