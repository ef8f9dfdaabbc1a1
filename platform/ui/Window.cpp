/*
 * Keeps the tree of windows that share the desktop's one framebuffer: it creates and destroys
 * nodes, turns messages into hook calls and tracks what needs painting. Invalidation clips a
 * rectangle to what a window may show, stores it in screen coordinates in that window, its
 * descendants and the siblings above, and wakes the backend. A later WM_PAINT lets PaintDC draw
 * inside that area and clear it. The order of children_ is the z-order, back to front. Handles,
 * timers, capture and focus live in the current Desktop, so calls that need them first check that
 * one exists.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"

namespace ui {

namespace {
Desktop* Desk() { return Desktop::Current(); }
// Gives a canvas something to bind to when there is no desktop; static, because the returned
// reference must outlive the call.
gfx::Img& NoPixels() {
  static gfx::Img none;
  return none;
}
gfx::Img& Surface() { return Desk() ? Desk()->Framebuffer() : NoPixels(); }

// The part of the display where `w` may draw: its rectangle cut by every ancestor's.
Rect VisibleScreenRect(const Window* w) {
  // Only rectangles count here, not visible flags or covering siblings; overlap is settled by
  // painting higher windows later.
  Rect r = w->GetWindowRect();
  for (const Window* p = w->GetParent(); p; p = p->GetParent()) r = r.Intersect(p->GetWindowRect());
  return r;
}
}  // namespace

Window::Window() = default;

// The derived part of the object is already gone here, so WM_DESTROY reaches Window's own
// OnDestroy and not an override; a subclass that needs its hook has to destroy the window earlier.
Window::~Window() { DestroyWindow(); }

Window* Window::FromHandle(Hwnd h) {
  Desktop* d = Desk();
  if (!d || !h) return nullptr;
  auto it = d->windows_.find(h);
  return it == d->windows_.end() ? nullptr : it->second;
}

bool Window::Create(Window* parent, const Rect& rect, UINT id, const std::string& text, bool visible) {
  Desktop* d = Desk();
  if (!d || hwnd_) return false;
  parent_ = parent ? parent : &d->Root();
  if (!parent_->IsCreated()) return false;
  rect_ = rect;
  id_ = id;
  text_ = text;
  visible_ = visible;
  enabled_ = true;
  modalEnded_ = false;
  // An explicitly chosen class cursor, even nullptr, survives creating the window again.
  if (!hasClassCursor_) classCursor_ = &Cursor::Arrow();
  hwnd_ = d->Register(this);
  parent_->children_.push_back(this);
  // Sent once the window has a handle and a place in its parent, so OnCreate can already make
  // children and timers. A refusal goes through the normal teardown, so OnDestroy runs as well.
  if (SendMessage(WM_CREATE) == -1) {
    DestroyWindow();
    return false;
  }
  if (visible_) Invalidate(true);
  return true;
}

bool Window::DestroyWindow() {
  if (!hwnd_) return false;
  if (parent_ && visible_) {
    // The place it covered must be drawn again by what lies beneath.
    Rect r = parent_->ScreenToClient(VisibleScreenRect(this));
    // DestroyTree clears parent_, so the parent and the uncovered rectangle are taken beforehand.
    // A WM_DESTROY handler may have ended the parent window too, hence the IsCreated test.
    Window* p = parent_;
    DestroyTree();
    if (p->IsCreated()) p->InvalidateRect(&r, true);
    return true;
  }
  DestroyTree();
  return true;
}

void Window::DestroyTree() {
  // A window hears WM_DESTROY before its children do, while its handle, parent and children are
  // still in place.
  SendMessage(WM_DESTROY);
  // A copy, because each child erases itself from children_ as it goes.
  std::vector<Window*> kids = children_;
  for (Window* c : kids) c->DestroyTree();
  Desktop* d = Desk();
  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  if (d) d->Unregister(this);
  children_.clear();
  parent_ = nullptr;
  hwnd_ = 0;
  update_ = {};
  // Makes ContinueModal false for a loop running on this window, which no longer exists.
  if (modalDepth_ > 0) modalEnded_ = true;
}

Window* Window::GetDlgItem(UINT id) const {
  // Back to front, so with duplicate ids the lowest window in the z-order wins.
  for (Window* c : children_)
    if (c->id_ == id) return c;
  return nullptr;
}

void Window::SetWindowText(const std::string& t) {
  text_ = t;
  if (hwnd_) Invalidate(true);
}

Rect Window::GetWindowRect() const {
  Rect r = rect_;
  // Each rectangle is relative to its parent, so the ancestors' corners add up: (10,10,30,30) in a
  // parent at (100,50) under a root at the origin gives (110,60,130,80).
  for (const Window* p = parent_; p; p = p->parent_) r = r.Offset(p->rect_.left, p->rect_.top);
  return r;
}

Point Window::ClientToScreen(Point p) const { Rect r = GetWindowRect(); return {p.x + r.left, p.y + r.top}; }
Point Window::ScreenToClient(Point p) const { Rect r = GetWindowRect(); return {p.x - r.left, p.y - r.top}; }
Rect Window::ClientToScreen(const Rect& c) const { Rect r = GetWindowRect(); return c.Offset(r.left, r.top); }
Rect Window::ScreenToClient(const Rect& c) const { Rect r = GetWindowRect(); return c.Offset(-r.left, -r.top); }

void Window::MoveWindow(int x, int y, int w, int h, bool repaint) {
  Rect old = rect_;
  bool sized = old.Width() != w || old.Height() != h;
  // rect_ is already in the parent's client coordinates, so the old place needs no conversion. It
  // must be invalidated before rect_ changes.
  if (repaint && hwnd_ && visible_ && parent_) parent_->InvalidateRect(&old, true);
  rect_ = Rect(x, y, x + w, y + h);
  if (repaint && hwnd_ && visible_) Invalidate(true);
  // Sent even without repaint, but not for a pure move; the handler already sees the new
  // rectangle.
  if (sized && hwnd_) SendMessage(WM_SIZE, 0, MAKELPARAM(w, h));
}

void Window::BringWindowToTop() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
  if (visible_) Invalidate(true);
}

bool Window::ShowWindow(int cmd) {
  bool was = visible_;
  bool show = cmd != SW_HIDE;
  if (!hwnd_ || was == show) return was;
  if (!show && parent_) {
    Rect r = parent_->ScreenToClient(VisibleScreenRect(this));
    // Cleared before the parent is invalidated, so that AddUpdate skips this window and marks only
    // what is to be drawn in its place.
    visible_ = false;
    parent_->InvalidateRect(&r, true);
    if (Desk() && GetFocus() == this) Desk()->SetFocusWindow(nullptr);
  }
  visible_ = show;
  SendMessage(WM_SHOWWINDOW, show);
  if (show) Invalidate(true);
  return was;
}

bool Window::IsWindowVisible() const {
  if (!hwnd_) return false;
  for (const Window* w = this; w; w = w->parent_)
    if (!w->visible_) return false;
  return true;
}

bool Window::EnableWindow(bool enable) {
  bool wasDisabled = !enabled_;
  if (enabled_ != enable) {
    enabled_ = enable;
    if (hwnd_) {
      SendMessage(WM_ENABLE, enable);
      if (!enable && Desk()) {
        // A disabled window gives up capture and focus, after it has heard WM_ENABLE.
        if (GetCapture() == this) ReleaseCapture();
        if (GetFocus() == this) Desk()->SetFocusWindow(nullptr);
      }
    }
  }
  return wasDisabled;
}

void Window::AddUpdate(const Rect& screen, bool erase) {
  if (!visible_) return;
  Rect r = screen.Intersect(VisibleScreenRect(this));
  if (r.IsEmpty()) return;
  // One rectangle holds the whole update, so it grows to the bounds of both: (0,0,10,10) and
  // (90,90,100,100) become (0,0,100,100). The erase request likewise stays set once any
  // invalidation asks for it.
  update_ = update_.Union(r);
  erase_ = erase_ || erase;
  for (Window* c : children_) c->AddUpdate(r, erase);
}

void Window::InvalidateRect(const Rect* clientRect, bool erase) {
  if (!IsWindowVisible()) return;
  Rect r = ClientToScreen(clientRect ? *clientRect : GetClientRect()).Intersect(VisibleScreenRect(this));
  if (r.IsEmpty()) return;
  AddUpdate(r, erase);
  // Higher siblings of this window and of each ancestor are drawn later, so they cover it again.
  for (const Window* w = this; w->parent_; w = w->parent_) {
    auto& s = w->parent_->children_;
    auto it = std::find(s.begin(), s.end(), w);
    // Starts after w itself. For B among siblings A, B, C this marks C, then repeats with the
    // siblings above their parent, and so on up to the root.
    for (++it; it != s.end(); ++it) (*it)->AddUpdate(r, erase);
  }
  // The loop may be waiting and has to come round to paint.
  if (Desk()) Desk()->GetBackend().Wake();
}

void Window::ValidateRect(const Rect* clientRect) {
  if (!clientRect) {
    update_ = {};
    erase_ = false;
    return;
  }
  Rect r = ClientToScreen(*clientRect);
  // A single rectangle cannot have a piece cut out, so it is dropped only when wholly covered:
  // validating (0,0,40,50) leaves an update of (0,0,50,50) as it was.
  if (r.Intersect(update_) == update_) {
    update_ = {};
    erase_ = false;
  }
}

void Window::UpdateWindow() {
  if (hwnd_ && !update_.IsEmpty() && IsWindowVisible()) {
    SendMessage(WM_PAINT);
    // Also covers an OnPaint that made no PaintDC; otherwise the update would stay pending and be
    // painted again and again.
    update_ = {};
  }
}

bool Window::GetUpdateRect(Rect* r) const {
  if (r) *r = update_.IsEmpty() ? Rect{} : ScreenToClient(update_);
  return !update_.IsEmpty();
}

bool Window::PostMessage(UINT msg, WPARAM w, LPARAM l) { return Desk() && hwnd_ && Desk()->Post(hwnd_, msg, w, l); }

bool Window::PreTranslateMessage(MSG*) { return false; }

LRESULT Window::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  // Unpacked for every message but meaningful only for the mouse ones, where it is in client
  // coordinates except for the wheel.
  Point p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  UINT flags = UINT(w);
  switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    // l carries the address of the PaintDC's canvas, valid only during the call, so this message
    // must be sent and not posted.
    case WM_ERASEBKGND: return l ? OnEraseBkgnd(*reinterpret_cast<gfx::Canvas*>(l)) : 0;
    case WM_TIMER: OnTimer(UINT(w)); return 0;
    case WM_SIZE: OnSize(LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l))); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, p); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, p); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, p); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, p); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, p); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, p); return 0;
    case WM_MOUSEWHEEL:
      // The wheel position arrives in screen coordinates. The cast to int16_t restores the sign: a
      // delta of -120 travels as 65416.
      return OnMouseWheel(UINT(LOWORD(w)), int(int16_t(HIWORD(w))), ScreenToClient(p)) ? 1 : 0;
    case WM_KEYDOWN: OnKeyDown(UINT(w), UINT(LOWORD(uintptr_t(l))), UINT(HIWORD(uintptr_t(l)))); return 0;
    case WM_KEYUP: OnKeyUp(UINT(w), UINT(LOWORD(uintptr_t(l))), UINT(HIWORD(uintptr_t(l)))); return 0;
    case WM_CHAR: OnChar(UINT(w), UINT(LOWORD(uintptr_t(l))), UINT(HIWORD(uintptr_t(l)))); return 0;
    case WM_IME_COMPOSITION:
      if (l) OnImeComposition(*reinterpret_cast<const Composition*>(l));
      return 0;
    case WM_COMMAND: return OnCommand(w, l) ? 1 : 0;
    case WM_SETCURSOR:
      return OnSetCursor(FromHandle(Hwnd(w)), UINT(LOWORD(uintptr_t(l))), UINT(HIWORD(uintptr_t(l)))) ? 1 : 0;
    case WM_SETFOCUS: OnSetFocus(FromHandle(Hwnd(w))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(Hwnd(w))); return 0;
    // The other window's handle is in l here, whereas the focus messages carry it in w.
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(Hwnd(l))); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SHOWWINDOW: OnShowWindow(w != 0); return 0;
    case WM_DRAWITEM: OnDrawItem(UINT(w), reinterpret_cast<DRAWITEMSTRUCT*>(l)); return 1;
    case WM_MEASUREITEM: OnMeasureItem(UINT(w), reinterpret_cast<MEASUREITEMSTRUCT*>(l)); return 1;
    default: return DefWindowProc(msg, w, l);
  }
}

LRESULT Window::DefWindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SETCURSOR: {
      // The parent may decide first; else the class cursor of this window.
      if (parent_ && parent_->parent_ && parent_->SendMessage(WM_SETCURSOR, w, l)) return 1;
      // Ancestors that do not handle the message set their own class cursor first and return 0, so
      // the innermost window's cursor is set last and stays.
      if (LOWORD(uintptr_t(l)) == HTCLIENT && classCursor_ && Desk()) Desk()->SetCursor(classCursor_);
      return 0;
    }
    case WM_CLOSE: DestroyWindow(); return 0;
    default: return 0;
  }
}

// Making and ending the PaintDC is enough to erase the background if asked and to clear the
// update.
void Window::OnPaint() { PaintDC dc(this); }

bool Window::OnEraseBkgnd(gfx::Canvas& dc) {
  if (!background_) return false;
  // The clip box is the part being repainted, so nothing outside the update is filled.
  dc.FillSolidRect(dc.GetClipBox(), *background_);
  return true;
}

// The null CmdUI marks this as a command to carry out, not an update query.
bool Window::OnCommand(WPARAM w, LPARAM) { return OnCmdMsg(UINT(LOWORD(w)), nullptr); }

bool Window::OnSetCursor(Window*, UINT hitTest, UINT message) {
  return DefWindowProc(WM_SETCURSOR, hwnd_, MAKELPARAM(int(hitTest), int(message))) != 0;
}

bool Window::OnCmdMsg(UINT, CmdUI*) { return false; }

void Window::OnDrawItem(UINT, DRAWITEMSTRUCT* d) {
  if (d && d->CtlType == ODT_MENU && d->hMenu) d->hMenu->DrawItem(d);
}

void Window::OnMeasureItem(UINT, MEASUREITEMSTRUCT* m) {
  if (m && m->CtlType == ODT_MENU && m->hMenu) m->hMenu->MeasureItem(m);
}

UINT Window::SetTimer(UINT id, UINT ms) {
  Desktop* d = Desk();
  if (!d || !hwnd_) return 0;
  UINT period = std::max(1u, ms);
  // Keyed by window and id, so setting the same id replaces its timer and restarts the period. An
  // interval of 0 becomes 1 ms.
  d->timers_[{hwnd_, id}] = Desktop::Timer{period, base::clock().NowMs() + period};
  // A loop already waiting must work out its deadline again, since this timer may be due sooner.
  d->GetBackend().Wake();
  return id;
}

bool Window::KillTimer(UINT id) {
  Desktop* d = Desk();
  return d && d->timers_.erase({hwnd_, id}) > 0;
}

Window* Window::SetCapture() {
  Window* prev = GetCapture();
  if (Desk() && hwnd_) Desk()->SetCaptureWindow(this);
  return prev;
}
void Window::ReleaseCapture() {
  if (Desk()) Desk()->SetCaptureWindow(nullptr);
}
Window* Window::GetCapture() { return Desk() ? Desk()->GetCapture() : nullptr; }

Window* Window::SetFocus() {
  Window* prev = GetFocus();
  if (Desk() && hwnd_) Desk()->SetFocusWindow(this);
  return prev;
}
Window* Window::GetFocus() { return Desk() ? Desk()->GetFocus() : nullptr; }

int Window::RunModalLoop() { return Desk() && hwnd_ ? Desk()->RunModalFor(this) : -1; }

void Window::EndModalLoop(int result) {
  modalResult_ = result;
  // Turns ContinueModal false; the wake lets a waiting loop notice it.
  modalEnded_ = true;
  if (Desk()) Desk()->GetBackend().Wake();
}

PaintDC::PaintDC(Window* w) : w_(w), canvas_(Surface()) {
  Rect win = w->GetWindowRect();
  canvas_.SetOrigin(win.TopLeft());
  // Clipped again because the window may have moved or shrunk since the update was recorded.
  Rect clip = w->update_.IsEmpty() ? Rect{} : w->update_.Intersect(VisibleScreenRect(w));
  canvas_.SetClip(clip);
  if (clip.IsEmpty()) canvas_.SetClip(Rect(0, 0, 0, 0));
  paint_ = clip.Offset(-win.left, -win.top);
  if (w->erase_) {
    // Cleared before sending, so a PaintDC made inside the erase handler does not send the message
    // again.
    w->erase_ = false;
    w->SendMessage(WM_ERASEBKGND, 0, reinterpret_cast<LPARAM>(&canvas_));
  }
}

PaintDC::~PaintDC() {
  // Must come before the update is cleared, as it names the area to present.
  if (Desk()) Desk()->MarkDirty(w_->update_);
  w_->update_ = {};
}

ClientDC::ClientDC(Window* w) : w_(w), canvas_(Surface()) {
  if (!w->IsCreated()) {
    // Without a window the empty clip lets nothing be drawn.
    canvas_.SetClip(Rect{});
    return;
  }
  canvas_.SetOrigin(w->GetWindowRect().TopLeft());
  canvas_.SetClip(w->IsWindowVisible() ? VisibleScreenRect(w) : Rect{});
  if (Desk()) Desk()->MarkDirty(canvas_.GetClipBox().Offset(canvas_.GetOrigin()));
}

ClientDC::~ClientDC() {
  // Marks the clip as it stands at the end, since the caller can change it through Canvas(). The
  // window may have been destroyed meanwhile, but the object must outlive this DC.
  if (Desk() && w_->IsCreated()) Desk()->MarkDirty(canvas_.GetClipBox().Offset(canvas_.GetOrigin()));
}

}  // namespace ui
