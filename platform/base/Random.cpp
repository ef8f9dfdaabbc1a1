#include "platform/base/Random.h"

#include <mutex>

namespace base {

namespace {
std::mutex g_mutex;
uint32_t g_state = 1;
}  // namespace

int Rand() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void Srand(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_state = seed;
}

}  // namespace base
