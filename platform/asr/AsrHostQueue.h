#pragma once
// A container for programs without a window loop (tools, tests): tasks and notifications wait in a
// queue until the owning thread pumps them.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/asr/AsrEngine.h"

namespace asr {

class AsrHostQueue : public IAsrHost {
 public:
  void PostNotification(int message, uint32_t code) override;
  void RunOnUiThread(std::function<void()> task) override;
  // Runs queued tasks on the calling thread until a notification arrives (true, its code in *code)
  // or `timeoutMs` passes (false).
  bool WaitNotification(int timeoutMs, uint32_t* code, int* message = nullptr);
  // Runs the tasks queued so far.
  void RunPending();

 private:
  struct Item {
    bool notification = false;
    int message = 0;
    uint32_t code = 0;
    std::function<void()> task;
  };
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<Item> m_items;
};

}  // namespace asr
