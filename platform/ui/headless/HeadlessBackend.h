#pragma once
// The headless display: no window, scripted input, virtual time, frames kept in memory.
//
// Script steps (mouse, keys, text, input-method compositions, waits) are queued by the test and
// taken by the loop in order. The clipboard is a string of this backend.
// With a `base::ManualClock`, idle time passes at once: when the loop has nothing left to do, the
// clock jumps to the next timer (or by the next scripted wait), so timers fire in virtual time and
// tests run instantly and deterministically. When nothing at all is left (no script, no timer, no
// post from another thread within `idleLimitMs` of real time) `Wait` throws `HeadlessIdle`, so a
// test that would hang fails instead.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "platform/base/Clock.h"
#include "platform/ui/Backend.h"

namespace ui {

class HeadlessIdle : public std::runtime_error {
 public:
  HeadlessIdle() : std::runtime_error("headless display: the loop waits with nothing left to do") {}
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(base::ManualClock* clock = nullptr, int idleLimitMs = 5000);

  // Script.
  void MouseMove(gfx::Point p);
  void MouseDown(gfx::Point p, int button = 1);
  void MouseUp(gfx::Point p, int button = 1);
  void Click(gfx::Point p, int button = 1);  // down and up
  void KeyDown(int vk);
  void KeyUp(int vk);
  void Key(int vk);  // down and up
  // Down and up with MK_SHIFT | MK_CONTROL reported as held.
  void Key(int vk, unsigned modifiers);
  void Text(const std::string& utf8);
  // An input method's composition (what SDL reports as text editing): `utf8` shown at the caret,
  // empty when it ends; the committed text follows with `Text`.
  void Compose(const std::string& utf8, int cursor = -1, int length = 0);
  void Pause(int64_t ms);  // `ms` of time passing in the script
  void Quit();
  // The program's window gains (true) or loses the desktop's focus; the screen's mode changes.
  void Activate(bool active);
  void DisplayChange();
  bool ScriptDone() const;

  // What the kit showed.
  const Cursor* CurrentCursor() const { return cursor_; }
  int PresentCount() const { return presents_; }
  const std::vector<uint8_t>& LastFrame() const { return frame_; }
  const gfx::Rect& TextInputRect() const { return textInputRect_; }
  bool DisplayShown() const { return displayShown_; }
  int RaiseCount() const { return raises_; }

  bool Open(gfx::Size logical) override;
  std::optional<InputEvent> PollInput() override;
  void Wait(int64_t deadlineMs) override;
  void Wake() override;
  void Present(const std::vector<uint8_t>& rgb, gfx::Size size, const gfx::Rect& dirty) override;
  void ShowCursor(const Cursor* c) override { cursor_ = c; }
  gfx::Point MousePosition() const override { return mouse_; }
  void WarpMouse(gfx::Point p) override { mouse_ = p; }
  void SetClipboardText(const std::string& utf8) override { clipboard_ = utf8; }
  std::string GetClipboardText() override { return clipboard_; }
  void SetTextInputRect(const gfx::Rect& r) override { textInputRect_ = r; }
  void ShowDisplay(bool show) override { displayShown_ = show; }
  void RaiseDisplay() override { ++raises_; }
  const char* Name() const override { return "headless"; }

 private:
  struct Step {
    bool isWait = false;
    int64_t ms = 0;
    InputEvent event;
  };
  void Push(Step s);
  void PushEvent(InputEvent::Kind kind, gfx::Point p, int button, int vk);

  base::ManualClock* clock_;
  int idleLimitMs_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Step> script_;
  bool woken_ = false;
  const Cursor* cursor_ = nullptr;
  int presents_ = 0;
  std::vector<uint8_t> frame_;
  gfx::Point mouse_;
  std::string clipboard_;
  gfx::Rect textInputRect_;
  std::atomic<bool> displayShown_{true};
  std::atomic<int> raises_{0};
};

}  // namespace ui
