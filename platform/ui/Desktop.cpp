/*
 * Runs the window kit: owns the framebuffer, the handle table, the message queues and the system
 * palette, and turns backend input into window messages. A pump step tries sends from other
 * threads, posted messages, quit, painting, input, the idle hook and timers in that order, and
 * waits when none has work. Windows draw into the framebuffer and mark areas dirty; Present
 * converts the dirty part to RGB for the backend. The mutex guards the queues and the quit flag;
 * windows, timers and focus are handled on the UI thread. Handlers may destroy windows, so handles
 * are often looked up again after a call.
 */
#include "platform/ui/Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/base/Clock.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Guard.h"

namespace ui {

namespace {
Desktop* g_current = nullptr;
constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

// Decodes one UTF-8 sequence; invalid bytes give U+FFFD.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  auto b = uint8_t(s[i++]);
  if (b < 0x80) return b;
  // The number of continuation bytes to come; -1 for a stray continuation byte (0x80 to 0xBF).
  int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (n < 0) return 0xFFFD;
  // Keeps the payload bits of the lead byte. E2 82 AC: n = 2 keeps 2, then the steps give 0x82 and
  // 0x20AC.
  uint32_t cp = b & (0x3F >> n);
  for (int k = 0; k < n; ++k) {
    // The byte that breaks the sequence is not consumed, so the next call starts with it: E2 41
    // gives U+FFFD, then 'A'.
    if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
  }
  return cp;
}
}  // namespace

int DepthFromEnvironment(int fallback) {
  const char* v = std::getenv("VLS_DEPTH");
  if (!v) return fallback;
  int d = std::atoi(v);
  // Text that atoi cannot read gives 0, which ends in the fallback like an unlisted depth such as
  // 15.
  return (d == 8 || d == 16 || d == 24 || d == 32) ? d : fallback;
}

const std::vector<gfx::PaletteEntry>& StaticColors() {
  static const std::vector<gfx::PaletteEntry> colors = [] {
    const gfx::Color c[20] = {
        gfx::RGB(0, 0, 0),       gfx::RGB(128, 0, 0),     gfx::RGB(0, 128, 0),     gfx::RGB(128, 128, 0),
        gfx::RGB(0, 0, 128),     gfx::RGB(128, 0, 128),   gfx::RGB(0, 128, 128),   gfx::RGB(192, 192, 192),
        gfx::RGB(192, 220, 192), gfx::RGB(166, 202, 240), gfx::RGB(255, 251, 240), gfx::RGB(160, 160, 164),
        gfx::RGB(128, 128, 128), gfx::RGB(255, 0, 0),     gfx::RGB(0, 255, 0),     gfx::RGB(255, 255, 0),
        gfx::RGB(0, 0, 255),     gfx::RGB(255, 0, 255),   gfx::RGB(0, 255, 255),   gfx::RGB(255, 255, 255)};
    std::vector<gfx::PaletteEntry> v;
    for (auto x : c) v.push_back(gfx::PaletteEntry::From(x));
    return v;
  }();
  return colors;
}

gfx::Palette DefaultSystemPalette() {
  std::vector<gfx::PaletteEntry> e(256);
  const auto& s = StaticColors();
  // The static colours sit at both ends, 0 to 9 and 246 to 255, outside the range that
  // RealizePalette and AnimatePalette write.
  for (int i = 0; i < 10; ++i) e[i] = s[i];
  for (int i = 0; i < 10; ++i) e[246 + i] = s[10 + i];
  // 6 x 6 x 6 colour cube, then greys, in 10 .. 245.
  int k = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) e[k++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0};
  // The cube's 216 entries end at 225, which leaves 20 greys, from 8 up to 8 + 19 * 12 = 236.
  for (int i = 0; k < 246; ++i, ++k) {
    auto v = uint8_t(8 + i * 12);
    e[k] = {v, v, v, 0};
  }
  return gfx::Palette(e);
}

Desktop::Desktop(Size logical, int depth, std::unique_ptr<Backend> backend)
    : size_(logical), depth_(depth), backend_(std::move(backend)), uiThread_(std::this_thread::get_id()) {
  if (g_current) throw std::logic_error("a desktop exists already");
  fb_.Create(size_.cx, size_.cy, depth_);
  system_ = DefaultSystemPalette();
  // On a palette display this marks the frame dirty and so calls Wake on a backend that is not
  // open yet; a backend must accept that.
  SyncFramebufferPalette();
  if (!backend_ || !backend_->Open(size_)) throw std::runtime_error("the display cannot be opened");
  // Set only after Open has succeeded, so a constructor that throws leaves no current desktop
  // behind.
  g_current = this;
  root_ = std::make_unique<Window>();
  root_->rect_ = Rect(0, 0, size_.cx, size_.cy);
  root_->visible_ = true;
  root_->background_ = gfx::RGB(0, 0, 0);
  root_->classCursor_ = &Cursor::Arrow();
  root_->hasClassCursor_ = true;
  root_->hwnd_ = Register(root_.get());
  root_->Invalidate(true);
  SetCursor(&Cursor::Arrow());
}

Desktop::~Desktop() {
  // The windows go while Current() still answers. Sends still queued afterwards are answered with
  // 0, which releases the threads blocked on them.
  root_->DestroyWindow();
  root_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : sent_) s->result.set_value(0);
    sent_.clear();
  }
  g_current = nullptr;
}

Desktop* Desktop::Current() { return g_current; }

Hwnd Desktop::Register(Window* w) {
  // Numbers count upward and are not given back by Unregister, so a stale handle finds no window
  // instead of a newer one.
  Hwnd h = nextHwnd_++;
  windows_[h] = w;
  return h;
}

void Desktop::Unregister(Window* w) {
  Hwnd h = w->hwnd_;
  windows_.erase(h);
  // Timers are keyed by handle and id. Capture and focus are dropped below without
  // WM_CAPTURECHANGED or WM_KILLFOCUS; messages still queued for the handle are discarded when
  // DispatchMsg finds no window.
  for (auto it = timers_.begin(); it != timers_.end();) it = it->first.first == h ? timers_.erase(it) : std::next(it);
  if (capture_ == h) capture_ = 0;
  if (focus_ == h) focus_ = 0;
  if (lastDownHwnd_ == h) lastDownHwnd_ = 0;
}

// ------------------------------------------------------------------ palette

void Desktop::SyncFramebufferPalette() {
  if (depth_ > 8) return;
  std::vector<gfx::RgbQuad> q;
  for (auto& e : system_.Entries()) q.push_back(e.ToQuad());
  fb_.SetPalette(q);
  // New palette entries change the look of pixels nobody redrew, so the whole frame has to be
  // converted again.
  MarkDirty(fb_.GetRect());
}

int Desktop::RealizePalette(const gfx::Palette& p) {
  if (!IsPaletteDisplay()) return 0;
  // Remembered by address, so AnimatePalette can tell whether a palette is the one on screen;
  // ForgetPalette must be called before that palette goes away.
  realized_ = &p;
  int changed = 0;
  auto& sys = system_.Entries();
  // Entry i goes to system slot i, without colour matching. The result counts the slots whose
  // colour differs from before.
  for (int i = 10; i < 246 && i < p.Size(); ++i) {
    gfx::PaletteEntry e = p.Entries()[i];
    if (sys[i].red != e.red || sys[i].green != e.green || sys[i].blue != e.blue) ++changed;
    sys[i] = e;
  }
  if (changed) SyncFramebufferPalette();
  return changed;
}

void Desktop::ForgetPalette(const gfx::Palette& p) {
  if (realized_ == &p) realized_ = nullptr;
}

int Desktop::AnimatePalette(gfx::Palette& p, int first, int count, const gfx::PaletteEntry* entries) {
  int n = p.Animate(first, count, entries);
  if (IsPaletteDisplay() && realized_ == &p && n) {
    auto& sys = system_.Entries();
    // The screen follows for reserved entries outside the static colours: first = 0 and count = 20
    // can reach slots 10 to 19 only.
    for (int i = std::max(first, 10); i < first + count && i < 246 && i < p.Size(); ++i)
      if (p.Entries()[i].flags & gfx::PC_RESERVED) sys[i] = p.Entries()[i];
    SyncFramebufferPalette();
  }
  return n;
}

void Desktop::ResetSystemPalette() {
  system_ = DefaultSystemPalette();
  realized_ = nullptr;
  SyncFramebufferPalette();
}

// ------------------------------------------------------------------ frames

void Desktop::MarkDirty(const Rect& r) {
  // One bounding rectangle is kept, so two small changes in opposite corners make almost the whole
  // frame dirty. The Wake ends a wait, so that the loop gets to present the change.
  dirty_ = dirty_.Union(r.Intersect(fb_.GetRect()));
  if (!r.IsEmpty() && backend_) backend_->Wake();
}

void Desktop::Present() {
  if (dirty_.IsEmpty() && everPresented_) return;
  // The first frame is sent whole, whatever was marked. Later ones rewrite only the dirty part of
  // frame_, which keeps the rest from before.
  Rect d = everPresented_ ? dirty_ : fb_.GetRect();
  frame_.resize(size_t(size_.cx) * size_.cy * 3);
  if (depth_ <= 8) {
    uint8_t lut[256][3];
    const auto& pal = fb_.GetPalette();
    for (int i = 0; i < 256; ++i) {
      // Slots past the end of a short palette show black, so the table can be indexed with any
      // byte.
      gfx::RgbQuad q = i < int(pal.size()) ? pal[i] : gfx::RgbQuad{};
      lut[i][0] = q.red; lut[i][1] = q.green; lut[i][2] = q.blue;
    }
    for (int y = d.top; y < d.bottom; ++y) {
      const uint8_t* src = fb_.Row(y);
      uint8_t* out = frame_.data() + (size_t(y) * size_.cx + d.left) * 3;
      for (int x = d.left; x < d.right; ++x, out += 3) std::memcpy(out, lut[depth_ == 8 ? src[x] : fb_.GetValue(x, y)], 3);
    }
  } else if (depth_ == 16) {
    // All 65536 values of a 16-bit pixel are unpacked once, three bytes each; a pixel then costs
    // one lookup, its low byte being stored first.
    static const std::vector<uint8_t> lut = [] {
      std::vector<uint8_t> t(65536 * 3);
      for (uint32_t v = 0; v < 65536; ++v) {
        gfx::Color c = gfx::Unpack565(v);
        t[v * 3] = gfx::GetRValue(c); t[v * 3 + 1] = gfx::GetGValue(c); t[v * 3 + 2] = gfx::GetBValue(c);
      }
      return t;
    }();
    for (int y = d.top; y < d.bottom; ++y) {
      const uint8_t* src = fb_.Row(y);
      uint8_t* out = frame_.data() + (size_t(y) * size_.cx + d.left) * 3;
      for (int x = d.left; x < d.right; ++x, out += 3) std::memcpy(out, &lut[size_t(src[2 * x] | (src[2 * x + 1] << 8)) * 3], 3);
    }
  } else {
    int bytes = depth_ / 8;
    for (int y = d.top; y < d.bottom; ++y) {
      const uint8_t* src = fb_.Row(y);
      uint8_t* out = frame_.data() + (size_t(y) * size_.cx + d.left) * 3;
      for (int x = d.left; x < d.right; ++x, out += 3) {
        const uint8_t* p = src + x * bytes;
        // Pixels are stored blue first, the frame is red first. 24 and 32 bits differ only in the
        // step.
        out[0] = p[2]; out[1] = p[1]; out[2] = p[0];
      }
    }
  }
  everPresented_ = true;
  dirty_ = {};
  backend_->Present(frame_, size_, d);
}

gfx::Img Desktop::Snapshot() {
  // Brings frame_ up to date with the framebuffer, but sends no WM_PAINT: windows still waiting to
  // be painted appear as they were last drawn. UpdateWindows first gives the current picture.
  Present();
  gfx::Img img(size_.cx, size_.cy, 24);
  for (int y = 0; y < size_.cy; ++y) {
    const uint8_t* in = frame_.data() + size_t(y) * size_.cx * 3;
    uint8_t* out = img.Row(y);
    for (int x = 0; x < size_.cx; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return img;
}

void Desktop::SaveSnapshot(const std::string& pngPath) { gfx::WritePng(Snapshot(), pngPath); }

// ------------------------------------------------------------------ messages

bool Desktop::Post(Hwnd h, UINT msg, WPARAM w, LPARAM l) {
  // True means queued, not delivered: a window destroyed before its turn never sees the message.
  if (!h) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(MSG{h, msg, w, l, base::clock().NowMs()});
  }
  backend_->Wake();
  return true;
}

LRESULT Desktop::Send(Hwnd h, UINT msg, WPARAM w, LPARAM l) {
  // On the UI thread this is a plain call that overtakes everything posted. Another thread blocks
  // in f.get() until the UI thread reaches ServeSent, so it must hold no lock that thread may
  // need.
  if (IsUiThread()) {
    Window* win = Window::FromHandle(h);
    return win ? win->WindowProc(msg, w, l) : 0;
  }
  auto s = std::make_shared<Sent>();
  s->msg = MSG{h, msg, w, l, base::clock().NowMs()};
  std::future<LRESULT> f = s->result.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back(s);
  }
  backend_->Wake();
  return f.get();
}

bool Desktop::ServeSent() {
  std::shared_ptr<Sent> s;
  {
    // The lock is dropped before the window procedure runs, as the procedure may post messages
    // itself, which takes the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (sent_.empty()) return false;
    s = sent_.front();
    sent_.pop_front();
  }
  Window* win = Window::FromHandle(s->msg.hwnd);
  // Stays 0 when the window is gone, or when its handler threw and the guard hook took the
  // exception.
  LRESULT r = 0;
  try {
    Guarded(s->msg.hwnd, false, [&] { r = win ? win->WindowProc(s->msg.message, s->msg.wParam, s->msg.lParam) : 0; });
  } catch (...) {
    // Without a guard the sender learns nothing more than a 0; the exception goes on here.
    s->result.set_value(0);
    throw;
  }
  s->result.set_value(r);
  return true;
}

void Desktop::PostQuit(int code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A flag and not a queue entry: the pump looks at it only when no posted message is left, so
    // messages posted after this call are still delivered before the quit.
    quit_ = true;
    quitCode_ = code;
  }
  backend_->Wake();
}

void Desktop::DispatchMsg(MSG& m) {
  Window* w = Window::FromHandle(m.hwnd);
  if (!w) return;
  // The target is asked first, then its parents outward; the first that returns true consumes the
  // message and the window procedure is not called.
  for (Window* x = w; x; x = x->parent_)
    if (x->PreTranslateMessage(&m)) return;
  // PreTranslateMessage may have destroyed it.
  if (Window::FromHandle(m.hwnd) == w) Guarded(m.hwnd, false, [&] { w->WindowProc(m.message, m.wParam, m.lParam); });
}

namespace {
GuardHook& Hook() {
  static GuardHook hook;
  return hook;
}
}  // namespace

void SetGuardHook(GuardHook hook) { Hook() = std::move(hook); }

void Guarded(Hwnd h, bool painting, const std::function<void()>& f) {
  // Without a hook an exception goes on to the caller. With one it ends here, unless the hook
  // throws in turn, and the loop carries on.
  if (!Hook()) {
    f();
    return;
  }
  try {
    f();
  } catch (...) {
    // The hook may show a box whose own loop replaces it meanwhile: a copy answers.
    GuardHook hook = Hook();
    hook(h, painting, std::current_exception());
  }
}

int64_t Desktop::NextTimerDue() const {
  // -1 without timers, which Backend::Wait takes as no deadline.
  int64_t due = -1;
  for (auto& [k, t] : timers_)
    if (due < 0 || t.due < due) due = t.due;
  return due;
}

bool Desktop::TakeDueTimer(MSG& m) {
  int64_t now = base::clock().NowMs();
  // The timer overdue the longest goes first; between equal times the first in map order wins.
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->second.due <= now && (best == timers_.end() || it->second.due < best->second.due)) best = it;
  if (best == timers_.end()) return false;
  // Counted from now: a 100 ms timer due at 1000 but taken at 1350 ticks once and is next due at
  // 1450.
  best->second.due = now + best->second.period;  // no burst of missed ticks
  m = MSG{best->first.first, WM_TIMER, best->first.second, 0, now};
  return true;
}

void Desktop::PaintTree(Window* w) {
  // A hidden window hides its whole subtree. Parents paint before their children, and later
  // children over earlier ones.
  if (!w->visible_ || !w->hwnd_) return;
  if (!w->update_.IsEmpty()) {
    Hwnd h = w->hwnd_;
    bool failed = false;
    Guarded(h, true, [&] {
      try {
        w->WindowProc(WM_PAINT, 0, 0);
      } catch (...) {
        failed = true;
        throw;
      }
    });
    // The handler may have destroyed the window, so nothing of it is read before this lookup.
    if (!Window::FromHandle(h)) return;
    // A painting that failed is not tried again at once, or the loop would try for ever.
    if (failed && !w->update_.IsEmpty()) {
      MarkDirty(w->update_);
      w->update_ = {};
    }
    if (!w->update_.IsEmpty()) {  // painted without a PaintDC
      MarkDirty(w->update_);
      w->update_ = {};
    }
  }
  std::vector<Window*> kids = w->children_;
  for (Window* c : kids)
    if (Window::FromHandle(c->hwnd_) == c) PaintTree(c);
}

// Looks for one window in need of painting, then walks the tree from the root. Hidden subtrees are
// left out of the search because PaintTree skips them too: their update areas would never empty,
// and the pump would find painting to do for ever.
bool Desktop::PaintPass() {
  bool any = false;
  std::vector<Window*> stack{root_.get()};
  while (!stack.empty() && !any) {
    Window* w = stack.back();
    stack.pop_back();
    if (!w->visible_) continue;
    if (!w->update_.IsEmpty()) any = true;
    for (Window* c : w->children_) stack.push_back(c);
  }
  if (any) PaintTree(root_.get());
  return any;
}

void Desktop::UpdateWindows() {
  PaintPass();
  // Needed even if no window painted: drawing straight into the framebuffer also leaves dirty
  // areas.
  Present();
}

bool Desktop::PumpMessage() {
  // Returns after one piece of work with true, and false only for a quit. Sends come first since
  // another thread stands still until it is answered.
  for (;;) {
    if (ServeSent()) return true;
    MSG m;
    bool have = false, quit = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!posted_.empty()) {
        m = posted_.front();
        posted_.pop_front();
        have = true;
      } else if (quit_) {
        quit = true;
        // The flag is used up by the loop that sees it; a nested loop has to post the quit again,
        // as RunModalFor does.
        quit_ = false;
      }
    }
    if (quit) return false;
    if (have) {
      DispatchMsg(m);
      return true;
    }
    // Painting before the next input: what the user acts on has been drawn.
    if (PaintPass()) {
      Present();
      return true;
    }
    Present();
    if (auto e = NextInput()) {
      Guarded(0, false, [&] { HandleInput(*e); });
      return true;
    }
    // Idle before timers, as timer messages come only when nothing else waits: a screen whose
    // timers are always due (an animation on a slow machine) still lets the hook run.
    int64_t until = -1;
    if (idleHook_) {
      // 0 means start again from the top, with timers waiting meanwhile; a positive value is a
      // clock time by which to wake; a negative one asks for nothing.
      until = idleHook_();
      if (until == 0) continue;
    }
    if (TakeDueTimer(m)) {
      DispatchMsg(m);
      return true;
    }
    int64_t due = NextTimerDue();
    // The earlier time wins: a timer due at 900 and a hook answer of 700 wait until 700.
    if (until > 0 && (due < 0 || until < due)) due = until;
    backend_->Wait(due);
  }
}

void Desktop::ProcessPending() {
  // Drains everything that is ready without waiting. The bound ends the loop when handlers keep
  // making new work, such as a message that posts itself again. The idle hook is not called, and a
  // pending quit is left for PumpMessage.
  for (int guard = 0; guard < 100000; ++guard) {
    if (ServeSent()) continue;
    MSG m;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!posted_.empty()) {
        m = posted_.front();
        posted_.pop_front();
        have = true;
      }
    }
    if (have) {
      DispatchMsg(m);
      continue;
    }
    if (PaintPass()) continue;
    if (auto e = NextInput()) {
      Guarded(0, false, [&] { HandleInput(*e); });
      continue;
    }
    if (TakeDueTimer(m)) {
      DispatchMsg(m);
      continue;
    }
    break;
  }
  Present();
}

bool Desktop::TakeMessage(MSG& m) {
  // Posted messages and timers are handed to the caller undispatched. Sends, painting and input
  // are dealt with here and reported as a WM_NULL without a window, so the caller sees that
  // something happened.
  if (ServeSent()) {
    m = MSG{0, WM_NULL, 0, 0, base::clock().NowMs()};
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!posted_.empty()) {
      m = posted_.front();
      posted_.pop_front();
      return true;
    }
    // Left set for PumpMessage to report. False therefore means either a pending quit or nothing
    // to do.
    if (quit_) return false;
  }
  m = MSG{0, WM_NULL, 0, 0, base::clock().NowMs()};
  if (PaintPass()) {
    Present();
    return true;
  }
  if (auto e = NextInput()) {
    HandleInput(*e);
    return true;
  }
  return TakeDueTimer(m);
}

void Desktop::InjectInput(const InputEvent& e) { injected_.push_back(e); }

std::optional<InputEvent> Desktop::NextInput() {
  // Injected events go ahead of the backend's own, in the order they were added.
  if (!injected_.empty()) {
    InputEvent e = injected_.front();
    injected_.pop_front();
    return e;
  }
  return backend_->PollInput();
}

int Desktop::Run() {
  while (PumpMessage()) {
  }
  return quitCode_;
}

int Desktop::RunModalFor(Window* w) {
  Hwnd h = w->hwnd_;
  ++modalDepth_;
  ++w->modalDepth_;
  w->modalEnded_ = false;
  // The result when a quit ends the loop instead of the window.
  int result = -1;
  bool quit = false;
  // Each step is a full pump, so other windows keep getting their messages meanwhile. The loop
  // ends when the window loses its handle, is marked as ended, or a quit arrives.
  while (Window::FromHandle(h) == w && !w->modalEnded_) {
    if (!PumpMessage()) {
      quit = true;
      break;
    }
  }
  if (!quit) result = w->modalResult_;
  --w->modalDepth_;
  --modalDepth_;
  w->modalEnded_ = false;
  if (quit) PostQuit(quitCode_);  // the outer loop must see it too
  return result;
}

// ------------------------------------------------------------------ input

Window* Desktop::WindowFromPoint(Point screen) const {
  // Children are searched from last to first because the last is painted on top. A point outside
  // all of them gives the root, and disabled windows are found as well; DeliverMouse deals with
  // those.
  Window* w = root_.get();
  for (;;) {
    Window* next = nullptr;
    for (auto it = w->children_.rbegin(); it != w->children_.rend(); ++it)
      if ((*it)->visible_ && (*it)->GetWindowRect().Contains(screen)) {
        next = *it;
        break;
      }
    if (!next) return w;
    w = next;
  }
}

void Desktop::SetCaptureWindow(Window* w) {
  Hwnd nh = w ? w->hwnd_ : 0;
  if (nh == capture_) return;
  Window* old = GetCapture();
  // Changed before the old owner is told, so its handler already finds the new state.
  capture_ = nh;
  if (old) old->SendMessage(WM_CAPTURECHANGED, 0, LPARAM(nh));
}

namespace {
// The top-level window that holds `w` (a child of the root), or none.
Hwnd CadreDe(Window* w, const Window* root) {
  while (w && w->GetParent() && w->GetParent() != root) w = w->GetParent();
  // The root itself and a null window give 0: no frame to activate.
  return w && w->GetParent() == root ? w->GetSafeHwnd() : 0;
}
}  // namespace

void Desktop::SetFocusWindow(Window* w) {
  Hwnd nh = w ? w->hwnd_ : 0;
  if (nh == focus_) return;
  Window* old = GetFocus();
  Hwnd oh = focus_;
  const Hwnd ancienCadre = CadreDe(old, root_.get()), nouveauCadre = CadreDe(w, root_.get());
  // Set before any message goes out, so a handler that asks for the focus gets the new window.
  // Moving between two controls of one frame sends no WM_NCACTIVATE.
  focus_ = nh;
  // The frames learn first, so a window that is left paints itself inactive before the other.
  if (ancienCadre != nouveauCadre) {
    if (Window* a = Window::FromHandle(ancienCadre)) a->SendMessage(WM_NCACTIVATE, 0);
    if (Window* n = Window::FromHandle(nouveauCadre)) n->SendMessage(WM_NCACTIVATE, 1);
  }
  // The frame handlers above may have destroyed either window, hence the lookups before each
  // message.
  if (old && Window::FromHandle(oh) == old) old->SendMessage(WM_KILLFOCUS, nh);
  if (w && Window::FromHandle(nh) == w) w->SendMessage(WM_SETFOCUS, oh);
}

const Cursor* Desktop::SetCursor(const Cursor* c) {
  const Cursor* prev = cursor_;
  if (c != cursor_) {
    // Kept by address and compared by address: the cursor must live as long as it is shown.
    cursor_ = c;
    backend_->ShowCursor(c);
  }
  return prev;
}

int Desktop::SetMouseHook(MouseHook hook) {
  int id = nextHook_++;
  hooks_[id] = std::move(hook);
  return id;
}

void Desktop::RemoveMouseHook(int id) { hooks_.erase(id); }

void Desktop::SetCursorPos(Point screen) {
  // Updated at once, so the position is right before the backend reports any move.
  mouse_ = screen;
  backend_->WarpMouse(screen);
}

void Desktop::DeliverMouse(UINT msg, Point screen, WPARAM flags, int wheel) {
  // The capture owner gets everything, even while disabled and wherever the pointer is, and no
  // WM_SETCURSOR. Otherwise the window under the point is the target, and one disabled ancestor is
  // enough to drop the event.
  Window* target = GetCapture();
  bool captured = target != nullptr;
  if (!target) target = WindowFromPoint(screen);
  if (!hooks_.empty()) {
    // A copy is walked because a hook may remove itself or install another while it runs. The
    // first that returns true swallows the event.
    auto hooks = hooks_;
    for (auto& [id, h] : hooks)
      if (h(MouseHookEvent{msg, screen, target})) return;
  }
  if (!target || !Window::FromHandle(target->hwnd_)) return;
  if (!captured) {
    for (Window* x = target; x; x = x->parent_)
      if (!x->enabled_) return;  // a disabled window swallows the mouse
    Hwnd h = target->hwnd_;
    target->SendMessage(WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, int(msg)));
    if (Window::FromHandle(h) != target) return;
  }
  MSG m;
  m.hwnd = target->hwnd_;
  m.message = msg;
  m.time = base::clock().NowMs();
  if (msg == WM_MOUSEWHEEL) {
    // The wheel message carries screen coordinates, the others client coordinates, as in Windows.
    // During a capture the client ones can be negative or lie beyond the window.
    m.wParam = MAKEWPARAM(int(flags), wheel);
    m.lParam = MAKELPARAM(screen.x, screen.y);
  } else {
    Point c = target->ScreenToClient(screen);
    m.wParam = flags;
    m.lParam = MAKELPARAM(c.x, c.y);
  }
  DispatchMsg(m);
}

void Desktop::SendToTopLevel(UINT msg, WPARAM w, LPARAM l) {
  std::vector<Hwnd> cadres;
  // Handles are collected first, as a handler may create or destroy top-level windows; those gone
  // by their turn are passed over.
  for (Window* c : root_->children_) cadres.push_back(c->hwnd_);
  for (Hwnd h : cadres)
    if (Window* c = Window::FromHandle(h)) c->SendMessage(msg, w, l);
}

void Desktop::HandleInput(const InputEvent& e) {
  if (e.kind == InputEvent::keyDown || e.kind == InputEvent::keyUp) {
    const unsigned bit = e.vk == VK_SHIFT ? unsigned(MK_SHIFT) : e.vk == VK_CONTROL ? unsigned(MK_CONTROL) : 0u;
    if (e.kind == InputEvent::keyDown) heldMods_ |= bit;
    else heldMods_ &= ~bit;
  }
  // Text and composition events may carry just the default 0, so they leave the last known
  // modifiers alone.
  if (e.kind != InputEvent::text && e.kind != InputEvent::composition) eventMods_ = e.modifiers & (MK_SHIFT | MK_CONTROL);
  unsigned mods = KeyModifiers();
  auto buttonBit = [](int b) -> unsigned { return b == 1 ? MK_LBUTTON : b == 2 ? MK_RBUTTON : MK_MBUTTON; };
  switch (e.kind) {
    case InputEvent::quit:
      if (quitHook_) quitHook_();
      else PostQuit(0);
      break;
    case InputEvent::activate:
      // Focus and minimise events come in pairs and repeats: each change is told once.
      if (e.active == appActive_) break;
      appActive_ = e.active;
      SendToTopLevel(WM_ACTIVATEAPP, e.active ? 1 : 0, 0);
      break;
    case InputEvent::displayChange:
      // Reports the desktop's own depth and logical size, which a change of the real screen leaves
      // as they are.
      SendToTopLevel(WM_DISPLAYCHANGE, WPARAM(depth_), MAKELPARAM(size_.cx, size_.cy));
      break;
    case InputEvent::mouseMove:
      mouse_ = e.pos;
      DeliverMouse(WM_MOUSEMOVE, e.pos, buttons_ | mods);
      break;
    case InputEvent::mouseDown: {
      mouse_ = e.pos;
      // The bit is set before delivery and cleared before a release is delivered: WM_LBUTTONDOWN
      // includes MK_LBUTTON, WM_LBUTTONUP does not.
      buttons_ |= buttonBit(e.button);
      UINT msg = e.button == 1 ? WM_LBUTTONDOWN : e.button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
      int64_t now = base::clock().NowMs();
      Window* target = GetCapture() ? GetCapture() : WindowFromPoint(e.pos);
      Hwnd th = target ? target->hwnd_ : 0;
      if (e.button == 1) {
        // The second press must come within 500 ms, at most 4 pixels away on each axis and in the
        // same window: presses at 1000 and 1400 on one spot make a double click.
        bool dbl = now - lastDownTime_ <= kDoubleClickMs && std::abs(e.pos.x - lastDownPos_.x) <= kDoubleClickSlop &&
                   std::abs(e.pos.y - lastDownPos_.y) <= kDoubleClickSlop && th == lastDownHwnd_;
        if (dbl) {
          msg = WM_LBUTTONDBLCLK;
          // Moves the last press far into the past, so a quick third press counts as a single one
          // and not as another double click.
          lastDownTime_ = -1000000;
        } else {
          lastDownTime_ = now;
          lastDownPos_ = e.pos;
          lastDownHwnd_ = th;
        }
      }
      DeliverMouse(msg, e.pos, buttons_ | mods);
      break;
    }
    case InputEvent::mouseUp: {
      mouse_ = e.pos;
      buttons_ &= ~buttonBit(e.button);
      UINT msg = e.button == 1 ? WM_LBUTTONUP : e.button == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
      DeliverMouse(msg, e.pos, buttons_ | mods);
      break;
    }
    case InputEvent::wheel: DeliverMouse(WM_MOUSEWHEEL, mouse_, buttons_ | mods, e.wheelDelta); break;
    case InputEvent::keyDown:
    case InputEvent::keyUp:
    case InputEvent::text:
    case InputEvent::composition: {
      Window* target = GetFocus();
      if (!target) {
        // Without a focus, keys go to the topmost visible top-level window, and to the root if
        // there is none.
        for (auto it = root_->children_.rbegin(); it != root_->children_.rend() && !target; ++it)
          if ((*it)->visible_) target = *it;
      }
      if (!target) target = root_.get();
      for (Window* x = target; x; x = x->parent_)
        if (!x->enabled_) return;
      if (e.kind == InputEvent::composition) {
        // The message carries the address of this local, valid only until DispatchMsg returns. It
        // is therefore dispatched here and not posted, and a handler must copy what it wants to
        // keep.
        Composition c{e.utf8, e.compCursor, e.compLength};
        MSG m{target->hwnd_, WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&c), base::clock().NowMs()};
        DispatchMsg(m);
      } else if (e.kind == InputEvent::text) {
        for (size_t i = 0; i < e.utf8.size();) {
          // One message per code point, not per UTF-16 unit: a character above U+FFFF arrives
          // whole in wParam.
          MSG m{target->hwnd_, WM_CHAR, WPARAM(NextCodePoint(e.utf8, i)), 1, base::clock().NowMs()};
          DispatchMsg(m);
        }
      } else {
        MSG m{target->hwnd_, e.kind == InputEvent::keyDown ? WM_KEYDOWN : WM_KEYUP, WPARAM(e.vk), 1,
              base::clock().NowMs()};
        DispatchMsg(m);
      }
      break;
    }
  }
}

}  // namespace ui
