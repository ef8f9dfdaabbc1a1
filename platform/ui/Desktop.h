#pragma once
// The display: the one top-level window, its framebuffer, its palette, and the message loop.
//
// Model (the kit's counterpart of a backend interface such as ScummVM's OSystem):
// - One `Desktop` exists while the program shows anything. It has a logical size (the display
//   set's 640 x 480 or 1024 x 768) and a colour depth (8 or 16 bits, emulated whatever the real
//   screen is; `DepthFromEnvironment` reads VLS_DEPTH). Its root window covers the display; every
//   window of the program is under it.
// - The framebuffer is an `Img` of that size and depth. Windows draw into it (PaintDC,
//   ClientDC); `Present` converts the changed part to RGB and hands it to the backend. At 8 bits
//   the framebuffer holds palette indices and the system palette turns them into colours: entries
//   0-9 and 246-255 are the fixed static colours, the others come from the realised palette, and
//   `AnimatePalette` changes entries at once on screen, without any redrawing.
// - The loop belongs to the user-interface thread (the one that made the desktop). `Post` and
//   `Send` may be called from any thread: a post is queued (first in, first out) and wakes the
//   loop; a send from the user-interface thread calls the window at once, from another thread it
//   waits until the loop has handled it. The loop takes, in order: messages sent from other
//   threads, posted messages, then paints every window that needs it (and presents), then input,
//   then the timers that are due; with nothing to do it waits for the next timer or a wake-up.
//   Painting before input means the user always acts on a drawn screen.
// - Timers run on base::clock(), so tests drive them with base::ManualClock. The headless backend
//   lets idle time pass at once on such a clock.
// - Input: mouse messages go to the capture window, else to the topmost enabled visible window
//   under the point (a disabled one swallows them); WM_SETCURSOR comes first. Keys go to the focus
//   window, else to the topmost top-level window. The mouse hook sees every mouse message first.
//   Typed text comes as WM_CHAR (one per character, whatever the keyboard or input method made
//   it from); an input method's unfinished composition as WM_IME_COMPOSITION, to the same window.
//   `KeyModifiers` tells whether Shift and Control are held.
// - The clipboard is the desktop's (SDL's in a real window, an in-memory one headless), holding
//   UTF-8 text; use it from the user-interface thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/gfx/Color.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Window.h"

namespace ui {

// The colour depth to emulate: VLS_DEPTH (8, 16, 24 or 32) when set and valid, else `fallback`.
int DepthFromEnvironment(int fallback);
// The 20 static colours of an 8-bit display: entries 0-9 then 246-255.
const std::vector<gfx::PaletteEntry>& StaticColors();
// Default palette of a new 8-bit desktop: static colours and a colour cube between.
gfx::Palette DefaultSystemPalette();

struct MouseHookEvent {
  UINT message;    // WM_MOUSEMOVE, WM_LBUTTONDOWN, ...
  Point screen;    // display coordinates
  Window* target;  // the window that would receive it (may be null)
};
// Returns true to swallow the message.
using MouseHook = std::function<bool(const MouseHookEvent&)>;

class Desktop {
 public:
  Desktop(Size logical, int depth, std::unique_ptr<Backend> backend);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  // The desktop of the process, or null.
  static Desktop* Current();

  Size LogicalSize() const { return size_; }
  int Depth() const { return depth_; }
  bool IsPaletteDisplay() const { return depth_ <= 8; }
  Window& Root() { return *root_; }
  gfx::Img& Framebuffer() { return fb_; }
  Backend& GetBackend() { return *backend_; }
  bool IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

  // --- palette (meaningful at 8 bits; harmless otherwise)
  const gfx::Palette& SystemPalette() const { return system_; }
  // Makes `p` the realised palette: its entries outside the static ones enter the system palette.
  // Returns how many system entries changed. The palette object must outlive its realisation
  // (or call `ForgetPalette`).
  int RealizePalette(const gfx::Palette& p);
  const gfx::Palette* RealizedPalette() const { return realized_; }
  void ForgetPalette(const gfx::Palette& p);
  // AnimatePalette: changes the reserved entries of `p` and, when `p` is realised, the system
  // palette at once. Returns the number of entries changed.
  int AnimatePalette(gfx::Palette& p, int first, int count, const gfx::PaletteEntry* entries);
  // Back to the default system palette (the static colours stay).
  void ResetSystemPalette();

  // --- frames
  void MarkDirty(const Rect& screen);
  // Converts what changed and gives it to the backend.
  void Present();
  // The composed frame as a 24-bit picture (what the backend was last given, after a Present).
  gfx::Img Snapshot();
  void SaveSnapshot(const std::string& pngPath);

  // --- messages and loop
  bool Post(Hwnd h, UINT msg, WPARAM w = 0, LPARAM l = 0);
  LRESULT Send(Hwnd h, UINT msg, WPARAM w = 0, LPARAM l = 0);
  void PostQuit(int code);
  int Run();  // until WM_QUIT; returns its code
  // One message (waiting for it); false when WM_QUIT was taken.
  bool PumpMessage();
  // Handles everything that is due now, paints and presents, without waiting.
  void ProcessPending();
  // Paints every window that needs it, then presents.
  void UpdateWindows();
  // For waits that pump by hand: serves sent messages, paints and handles input on the way, and
  // gives back the next posted or due timer message (painting and input give WM_NULL for no
  // window). False when nothing waits or a quit is pending (the quit stays for the loop).
  bool TakeMessage(MSG& m);
  // Hands a message that TakeMessage gave to its window, as the loop does.
  void DispatchMessage(MSG& m) { DispatchMsg(m); }
  // A nested loop for `w` (used by Window::RunModalLoop and menus).
  int RunModalFor(Window* w);
  // How many modal loops run now (dialogs, menus).
  int ModalDepth() const { return modalDepth_; }
  // Called by every loop (modal ones too) when it is idle: nothing sent or posted, nothing to
  // paint, no input (timers that are due come after it). The hook answers 0 when it did something (the loop looks
  // again), a base::clock() time to wait until at most, or -1 to wait as usual.
  using IdleHook = std::function<int64_t()>;
  void SetIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
  // What the backend's quit (the window manager's close, an interrupt in the terminal) does; with
  // none set it ends the loops at once.
  void SetQuitHook(std::function<void()> hook) { quitHook_ = std::move(hook); }
  // Input handled as if the backend had given it, before the backend's own (script drivers).
  void InjectInput(const InputEvent& e);

  // --- input state
  Window* GetCapture() const { return Window::FromHandle(capture_); }
  Window* GetFocus() const { return Window::FromHandle(focus_); }
  void SetCaptureWindow(Window* w);
  void SetFocusWindow(Window* w);
  Point GetCursorPos() const { return mouse_; }
  // Moves the pointer to a display point; the windows hear of it with the next mouse input.
  void SetCursorPos(Point screen);
  // MK_SHIFT | MK_CONTROL as they are now (held keys and the last input event's state).
  unsigned KeyModifiers() const { return eventMods_ | heldMods_; }
  void SetClipboardText(const std::string& utf8) { backend_->SetClipboardText(utf8); }
  std::string GetClipboardText() { return backend_->GetClipboardText(); }
  // Display rectangle of the caret where text is typed, for the input method's candidate window.
  void SetTextInputRect(const Rect& screen) { backend_->SetTextInputRect(screen); }
  // The program's window on the real desktop: hidden while another program runs in its place,
  // shown again in front.
  void ShowDisplay(bool show) { backend_->ShowDisplay(show); }
  // The program's window comes in front of the desktop's other windows, with the focus.
  void RaiseDisplay() { backend_->RaiseDisplay(); }
  // Whether the program's window has the desktop's focus (as WM_ACTIVATEAPP last said).
  bool IsAppActive() const { return appActive_; }
  const Cursor* SetCursor(const Cursor* c);
  const Cursor* GetCursor() const { return cursor_; }
  int SetMouseHook(MouseHook hook);  // returns an id for RemoveMouseHook
  void RemoveMouseHook(int id);
  // The window under a display point (topmost visible), or the root.
  Window* WindowFromPoint(Point screen) const;

 private:
  friend class Window;
  struct Timer {
    UINT period;
    int64_t due;
  };
  struct Sent {
    MSG msg;
    std::promise<LRESULT> result;
  };

  Hwnd Register(Window* w);
  void Unregister(Window* w);
  void DispatchMsg(MSG& m);
  void HandleInput(const InputEvent& e);
  // Sends `msg` to every top-level window (a window may go while the others hear it).
  void SendToTopLevel(UINT msg, WPARAM w, LPARAM l);
  void DeliverMouse(UINT msg, Point screen, WPARAM flags, int wheel = 0);
  bool PaintPass();
  void PaintTree(Window* w);
  bool TakeDueTimer(MSG& m);
  int64_t NextTimerDue() const;
  void SyncFramebufferPalette();
  bool ServeSent();

  Size size_;
  int depth_;
  std::unique_ptr<Backend> backend_;
  std::thread::id uiThread_;
  gfx::Img fb_;
  std::unique_ptr<Window> root_;
  gfx::Palette system_;
  const gfx::Palette* realized_ = nullptr;
  Rect dirty_;
  std::vector<uint8_t> frame_;  // last presented RGB frame
  bool everPresented_ = false;

  std::unordered_map<Hwnd, Window*> windows_;
  Hwnd nextHwnd_ = 0x100;

  std::mutex mutex_;  // guards posted_ and sent_
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<Sent>> sent_;
  bool quit_ = false;
  int quitCode_ = 0;
  bool appActive_ = true;

  std::map<std::pair<Hwnd, UINT>, Timer> timers_;
  Hwnd capture_ = 0, focus_ = 0;
  Point mouse_;
  unsigned buttons_ = 0;
  unsigned eventMods_ = 0, heldMods_ = 0;
  int64_t lastDownTime_ = -1000000;
  Point lastDownPos_;
  Hwnd lastDownHwnd_ = 0;
  const Cursor* cursor_ = nullptr;
  std::map<int, MouseHook> hooks_;
  int nextHook_ = 1;
  std::function<void()> quitHook_;
  IdleHook idleHook_;
  int modalDepth_ = 0;
  std::deque<InputEvent> injected_;
  std::optional<InputEvent> NextInput();
};

}  // namespace ui
