/*
 * Supplies real time from the system's steady clock and virtual time from a mutex-guarded counter,
 * and holds the pointer through which the process picks one. In ManualClock, sleepers and
 * WaitForSleepers share one condition variable, which is why notify_all is used and each waiter
 * rechecks its own condition.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <thread>

namespace base {

int64_t SystemClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::time_t SystemClock::WallTime() const { return std::time(nullptr); }

void SystemClock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(int64_t startMs, std::time_t wall) : now_(startMs), wallStart_(wall), startMs_(startMs) {}

int64_t ManualClock::NowMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

std::time_t ManualClock::WallTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Whole seconds only: 2500 ms after the start adds 2.
  return wallStart_ + static_cast<std::time_t>((now_ - startMs_) / 1000);
}

void ManualClock::SleepMs(int64_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Fixed on entry, so several short advances add up to it.
  const int64_t deadline = now_ + ms;
  ++sleepers_;
  // Wakes WaitForSleepers, which waits for sleepers_ to rise.
  moved_.notify_all();
  moved_.wait(lock, [&] { return now_ >= deadline; });
  --sleepers_;
}

void ManualClock::Advance(int64_t ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms;
  }
  moved_.notify_all();
}

void ManualClock::WaitForSleepers(int n) {
  std::unique_lock<std::mutex> lock(mutex_);
  moved_.wait(lock, [&] { return sleepers_ >= n; });
}

namespace {
SystemClock g_system;
std::atomic<Clock*> g_clock{&g_system};
}  // namespace

Clock& clock() { return *g_clock.load(std::memory_order_acquire); }

void SetClock(Clock* c) { g_clock.store(c ? c : &g_system, std::memory_order_release); }

}  // namespace base
