/*
 * Passes work from other threads to the one that pumps. Tasks and notifications share one queue
 * under one mutex; both pumping methods run tasks, but only WaitNotification consumes a
 * notification.
 */
#include "platform/asr/AsrHostQueue.h"

#include <chrono>

namespace asr {

void AsrHostQueue::PostNotification(int message, uint32_t code) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_items.push_back(Item{true, message, code, {}});
  m_cv.notify_all();
}

void AsrHostQueue::RunOnUiThread(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_items.push_back(Item{false, 0, 0, std::move(task)});
  m_cv.notify_all();
}

bool AsrHostQueue::WaitNotification(int timeoutMs, uint32_t* code, int* message) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    // The deadline is fixed once, so running tasks does not extend it; items already queued are
    // still taken after it.
    if (!m_cv.wait_until(lock, deadline, [this] { return !m_items.empty(); })) return false;
    Item item = std::move(m_items.front());
    m_items.pop_front();
    if (item.notification) {
      if (code) *code = item.code;
      if (message) *message = item.message;
      return true;
    }
    // Unlocked while the task runs, because a task may post to this queue and the mutex is not
    // recursive.
    lock.unlock();
    item.task();
    lock.lock();
  }
}

void AsrHostQueue::RunPending() {
  std::unique_lock<std::mutex> lock(m_mutex);
  std::deque<Item> keep;
  while (!m_items.empty()) {
    Item item = std::move(m_items.front());
    m_items.pop_front();
    if (item.notification) {
      keep.push_back(std::move(item));
      continue;
    }
    lock.unlock();
    item.task();
    lock.lock();
  }
  // The queue is empty and locked here, so the set-aside notifications keep their order.
  for (auto& k : keep) m_items.push_back(std::move(k));
}

}  // namespace asr
