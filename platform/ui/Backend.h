#pragma once
// What a display backend gives the window kit: input events, a wait that other threads can
// interrupt, and a way to show a finished RGB frame. Two exist: `sdl/` (a real window) and
// `headless/` (scripted input, virtual time, frames kept in memory). The kit composes the frame
// itself, so both show exactly the same pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Img.h"

namespace ui {

class Cursor;

struct InputEvent {
  // activate: the program's window gained (`active`) or lost the desktop's focus, or was minimised;
  // displayChange: the screen's mode or the set of screens changed.
  enum Kind { mouseMove, mouseDown, mouseUp, wheel, keyDown, keyUp, text, composition, quit, activate, displayChange };
  Kind kind = mouseMove;
  gfx::Point pos;    // logical display coordinates (mouse kinds)
  int button = 1;    // 1 left, 2 right, 3 middle
  int wheelDelta = 0;
  int vk = 0;        // virtual key (key kinds)
  unsigned modifiers = 0;  // MK_SHIFT | MK_CONTROL
  std::string utf8;  // text and composition kinds
  int compCursor = -1;  // composition kind: the input method's caret and highlighted length
  int compLength = 0;   // (characters of utf8)
  bool active = true;   // activate kind
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Called once by the desktop with the logical size.
  virtual bool Open(gfx::Size logical) = 0;
  // Next input event, if one is there now.
  virtual std::optional<InputEvent> PollInput() = 0;
  // Waits until input may be there, `Wake` is called, or `deadlineMs` (base::clock() time; -1 for
  // none) is reached. May return early.
  virtual void Wait(int64_t deadlineMs) = 0;
  // Any thread: ends a Wait.
  virtual void Wake() = 0;
  // Shows a frame: `rgb` is width * height * 3 bytes, top row first; `dirty` the changed part.
  virtual void Present(const std::vector<uint8_t>& rgb, gfx::Size size, const gfx::Rect& dirty) = 0;
  virtual void ShowCursor(const Cursor* c) = 0;
  virtual gfx::Point MousePosition() const = 0;
  // The desktop's clipboard, as UTF-8 text with line feeds.
  virtual void SetClipboardText(const std::string& utf8) = 0;
  virtual std::string GetClipboardText() = 0;
  // Where text is being typed (logical display coordinates), so an input method shows its
  // candidates next to it.
  virtual void SetTextInputRect(const gfx::Rect& r) { (void)r; }
  // Shows or hides the program's window on the real desktop (while another program has it).
  virtual void ShowDisplay(bool show) { (void)show; }
  // Brings the program's window in front of the desktop's others and gives it the focus.
  virtual void RaiseDisplay() {}
  // Moves the pointer to a point of the logical display (the program's own moves).
  virtual void WarpMouse(gfx::Point p) { (void)p; }
  virtual const char* Name() const = 0;
  // The pixels the real screen shows, at its own size, as a PNG; false when the backend has no
  // screen of its own (the headless one: its frame is the desktop's snapshot).
  virtual bool SaveScreen(const std::string& pngPath) { (void)pngPath; return false; }
};

}  // namespace ui
