#pragma once
// A manual-reset event: the object an exercise hands to the clock so that it can stop the ticking
// at once. Waiters may also be woken without setting it (the clock does so when a run ends).
#include <condition_variable>
#include <functional>
#include <mutex>

class CEvenement {
 public:
  void Signaler();
  void Reinitialiser();
  bool IsSignale() const;
  // Waits at most `ms` milliseconds of real time. True when the event is set; false on time-out or
  // when `fin` (checked under the event's lock) becomes true after a `Reveiller`.
  bool Attendre(int ms, const std::function<bool()>& fin = {});
  // Wakes the waiters so that they check their `fin` again.
  void Reveiller();

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bSignale = false;
};
