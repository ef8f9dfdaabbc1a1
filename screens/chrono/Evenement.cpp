/*
 * Keeps a flag under one mutex, with waits that end when it is set, a condition holds or time runs
 * out.
 */
#include "screens/chrono/Evenement.h"

#include <chrono>

void CEvenement::Signaler() {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_bSignale = true;
  }
  m_cv.notify_all();
}

void CEvenement::Reinitialiser() {
  std::lock_guard<std::mutex> l(m_mutex);
  m_bSignale = false;
}

bool CEvenement::IsSignale() const {
  std::lock_guard<std::mutex> l(m_mutex);
  return m_bSignale;
}

bool CEvenement::Attendre(int ms, const std::function<bool()>& fin) {
  std::unique_lock<std::mutex> l(m_mutex);
  m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_bSignale || (fin && fin()); });
  return m_bSignale;
}

// Taking the lock first keeps the notification from falling between a waiter's failed check and
// its sleep.
void CEvenement::Reveiller() {
  { std::lock_guard<std::mutex> l(m_mutex); }
  m_cv.notify_all();
}
