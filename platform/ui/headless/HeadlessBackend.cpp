/*
 * Plays a scripted queue of input steps to the message loop and stands in for the display, keeping
 * the last frame in memory. The script methods append steps through Push; PollInput hands out
 * input steps in order, while pauses are used up by Wait. One mutex guards the queue and the wake
 * flag, so steps and wakes may come from other threads. Time moves through the manual clock when
 * there is one, otherwise by really waiting.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>

namespace ui {

HeadlessBackend::HeadlessBackend(base::ManualClock* clock, int idleLimitMs) : clock_(clock), idleLimitMs_(idleLimitMs) {}

void HeadlessBackend::Push(Step s) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(s));
  }
  // Called after the lock is released, because Wake takes the same non-recursive mutex.
  Wake();
}

void HeadlessBackend::PushEvent(InputEvent::Kind kind, gfx::Point p, int button, int vk) {
  Step s;
  s.event.kind = kind;
  s.event.pos = p;
  s.event.button = button;
  s.event.vk = vk;
  Push(s);
}

void HeadlessBackend::MouseMove(gfx::Point p) { PushEvent(InputEvent::mouseMove, p, 1, 0); }
void HeadlessBackend::MouseDown(gfx::Point p, int button) { PushEvent(InputEvent::mouseDown, p, button, 0); }
void HeadlessBackend::MouseUp(gfx::Point p, int button) { PushEvent(InputEvent::mouseUp, p, button, 0); }
void HeadlessBackend::Click(gfx::Point p, int button) {
  MouseMove(p);
  MouseDown(p, button);
  MouseUp(p, button);
}
void HeadlessBackend::KeyDown(int vk) { PushEvent(InputEvent::keyDown, {}, 1, vk); }
void HeadlessBackend::KeyUp(int vk) { PushEvent(InputEvent::keyUp, {}, 1, vk); }
void HeadlessBackend::Key(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}
void HeadlessBackend::Key(int vk, unsigned modifiers) {
  for (auto kind : {InputEvent::keyDown, InputEvent::keyUp}) {
    Step s;
    s.event.kind = kind;
    s.event.vk = vk;
    s.event.modifiers = modifiers;
    Push(s);
  }
}
void HeadlessBackend::Compose(const std::string& utf8, int cursor, int length) {
  Step s;
  s.event.kind = InputEvent::composition;
  s.event.utf8 = utf8;
  s.event.compCursor = cursor;
  s.event.compLength = length;
  Push(s);
}
void HeadlessBackend::Text(const std::string& utf8) {
  Step s;
  s.event.kind = InputEvent::text;
  s.event.utf8 = utf8;
  Push(s);
}
void HeadlessBackend::Pause(int64_t ms) {
  Step s;
  s.isWait = true;
  s.ms = ms;
  Push(s);
}
void HeadlessBackend::Quit() {
  Step s;
  s.event.kind = InputEvent::quit;
  Push(s);
}

void HeadlessBackend::Activate(bool active) {
  Step s;
  s.event.kind = InputEvent::activate;
  s.event.active = active;
  Push(s);
}

void HeadlessBackend::DisplayChange() {
  Step s;
  s.event.kind = InputEvent::displayChange;
  Push(s);
}

bool HeadlessBackend::ScriptDone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty queue means the last step was taken, not that the loop has finished handling it.
  return script_.empty();
}

bool HeadlessBackend::Open(gfx::Size) { return true; }

std::optional<InputEvent> HeadlessBackend::PollInput() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A pause at the front holds back all later input until Wait has used it up.
  if (script_.empty() || script_.front().isWait) return std::nullopt;
  InputEvent e = script_.front().event;
  script_.pop_front();
  // Key and text steps carry no position of their own, so they must not move the remembered mouse.
  if (e.kind != InputEvent::text && e.kind != InputEvent::composition && e.kind != InputEvent::keyDown &&
      e.kind != InputEvent::keyUp)
    mouse_ = e.pos;
  return e;
}

void HeadlessBackend::Wait(int64_t deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The flag keeps a wake that came before this call, so it is not lost.
  if (woken_) {
    woken_ = false;
    return;
  }
  if (!script_.empty() && !script_.front().isWait) return;
  int64_t now = base::clock().NowMs();
  if (!script_.empty()) {
    // A scripted pause: time passes up to the next timer or the end of the pause.
    Step& s = script_.front();
    int64_t step = s.ms;
    // With 100 ms of pause left and a timer due in 30, the step is 30 and 70 stay queued for the
    // next call. An overdue timer gives a step of 0.
    if (deadline >= 0) step = std::min(step, std::max<int64_t>(0, deadline - now));
    s.ms -= step;
    if (s.ms <= 0) script_.pop_front();
    // Others can queue steps while time passes; from here only the copied step is used, as s may
    // have been popped.
    lock.unlock();
    if (clock_) clock_->Advance(step);
    else std::this_thread::sleep_for(std::chrono::milliseconds(step));
    return;
  }
  if (deadline >= 0 && clock_) {
    lock.unlock();
    clock_->Advance(std::max<int64_t>(0, deadline - now));
    return;
  }
  auto limit = std::chrono::milliseconds(deadline >= 0 ? std::max<int64_t>(0, deadline - now) : idleLimitMs_);
  if (!cv_.wait_for(lock, limit, [&] { return woken_ || !script_.empty(); })) {
    // A negative deadline means no timer is set, so nothing is left to end the wait. With a
    // deadline, running out of time is the normal way back.
    if (deadline < 0) throw HeadlessIdle();
    return;
  }
  woken_ = false;
}

void HeadlessBackend::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a waiter cannot miss it between testing its condition and going
    // to sleep.
    woken_ = true;
  }
  cv_.notify_all();
}

void HeadlessBackend::Present(const std::vector<uint8_t>& rgb, gfx::Size, const gfx::Rect&) {
  // Keeps the whole frame, whatever part was reported as changed.
  frame_ = rgb;
  ++presents_;
}

}  // namespace ui
