#pragma once
// One injectable clock drives every timer and wait of the program.
//
// Model: `Clock` gives a monotonic time in milliseconds and the local wall-clock time. The process
// has one current clock (`base::clock()`), the system clock unless a test installs another with
// `SetClock`. `ManualClock` is the virtual clock of the tests: time moves only when `Advance` is
// called, and sleepers on it wake when time has reached their deadline. Any thread may read the
// clock; `SetClock` is for start-up and tests, before other threads run.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace base {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; never goes back.
  virtual int64_t NowMs() const = 0;
  // Seconds since the Unix epoch (wall clock), for dates in learner files.
  virtual std::time_t WallTime() const = 0;
  // Blocks the calling thread for `ms` milliseconds of this clock's time.
  virtual void SleepMs(int64_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t NowMs() const override;
  std::time_t WallTime() const override;
  void SleepMs(int64_t ms) override;
};

// Virtual time for tests. Starts at `start` ms and at the given wall time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t startMs = 0, std::time_t wall = 1700000000);
  int64_t NowMs() const override;
  std::time_t WallTime() const override;
  // Sleeps until another thread advances the clock past the deadline.
  void SleepMs(int64_t ms) override;
  void Advance(int64_t ms);
  // Blocks until at least `n` threads sleep on this clock (tests use it to avoid races).
  void WaitForSleepers(int n);

 private:
  int sleepers_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable moved_;
  int64_t now_;
  std::time_t wallStart_;
  int64_t startMs_;
};

Clock& clock();
// Installs `c` as the process clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(Clock* c);

}  // namespace base
