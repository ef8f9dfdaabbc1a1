#pragma once
// A window of the kit: a rectangle in the window tree that receives messages.
//
// Model: the program has one real top-level window, the `Desktop`'s root; every other window is a
// node of the tree under it, with a rectangle in its parent's client coordinates (windows have no
// frame: the client area is the whole window), a z-order among its siblings (the last child is on
// top), a visible and an enabled flag, a text, a control id and an owner. All windows belong to
// the user-interface thread; other threads hold a window's `Hwnd` and only post or send to it.
//
// The C++ object and the window are separate, as in the framework the screens were written for:
// `Create` makes the window, `DestroyWindow` (or the destructor, or destroying an ancestor) ends
// it; the object stays and may be created again. A destroyed window's pending messages, timers,
// capture and focus go with it.
//
// Painting: everything is drawn into the desktop's one framebuffer. Invalidating a rectangle
// marks it in the window's update rectangle (and in the descendants and higher siblings it
// covers); when the queue is empty the loop sends WM_PAINT to every window with an update, parents
// before children, so children stay on top. `PaintDC` inside `OnPaint`, and `ClientDC` at any
// time, give a `gfx::Canvas` on the framebuffer with the window's origin and clip.
//
// Messages go to the virtual `WindowProc`, whose default calls the hooks below (`OnPaint`,
// `OnTimer`, `OnLButtonDown`, ...). Subclasses handle private messages (WM_USER + n) by overriding
// `WindowProc` and calling the base for the rest.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/ui/Messages.h"

namespace ui {

class Cursor;
class Menu;
struct CmdUI;

using gfx::Point;
using gfx::Rect;
using gfx::Size;

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODA_SELECT = 2;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;

class Window;

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  Window* hwndItem = nullptr;
  Menu* hMenu = nullptr;  // the menu of an ODT_MENU item
  gfx::Canvas* hDC = nullptr;
  Rect rcItem;
  uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  uintptr_t itemData = 0;
  Menu* hMenu = nullptr;
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window under `parent` (nullptr: a top-level window under the desktop's root),
  // sends WM_CREATE (OnCreate; -1 there fails the creation). False without a desktop, when the
  // window exists already or creation was refused.
  bool Create(Window* parent, const Rect& rect, UINT id = 0, const std::string& text = {}, bool visible = true);
  bool DestroyWindow();
  bool IsCreated() const { return hwnd_ != 0; }
  Hwnd GetSafeHwnd() const { return hwnd_; }
  static Window* FromHandle(Hwnd h);

  Window* GetParent() const { return parent_; }
  const std::vector<Window*>& Children() const { return children_; }  // back to front
  Window* GetOwner() const { return owner_ ? owner_ : parent_; }
  void SetOwner(Window* w) { owner_ = w; }
  UINT GetDlgCtrlID() const { return id_; }
  void SetDlgCtrlID(UINT id) { id_ = id; }
  Window* GetDlgItem(UINT id) const;  // a direct child
  void SetWindowText(const std::string& t);
  const std::string& GetWindowText() const { return text_; }

  // Geometry.
  Rect GetWindowRect() const;  // desktop (screen) coordinates
  Rect GetRectInParent() const { return rect_; }
  Rect GetClientRect() const { return {0, 0, rect_.Width(), rect_.Height()}; }
  Point ClientToScreen(Point p) const;
  Point ScreenToClient(Point p) const;
  Rect ClientToScreen(const Rect& r) const;
  Rect ScreenToClient(const Rect& r) const;
  // Moves within the parent; with `repaint` the old and new places are invalidated.
  void MoveWindow(int x, int y, int w, int h, bool repaint = true);
  void MoveWindow(const Rect& r, bool repaint = true) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }
  void BringWindowToTop();  // last among its siblings

  // State.
  bool ShowWindow(int cmd);  // SW_SHOW / SW_HIDE; returns whether it was visible
  bool IsWindowVisible() const;  // this window and all its ancestors
  bool EnableWindow(bool enable);  // returns true when it was disabled
  bool IsWindowEnabled() const { return enabled_; }

  // Painting.
  void Invalidate(bool erase = true) { InvalidateRect(nullptr, erase); }
  void InvalidateRect(const Rect* clientRect, bool erase = true);
  void ValidateRect(const Rect* clientRect);
  // Paints now when there is an update rectangle (WM_PAINT sent at once).
  void UpdateWindow();
  bool GetUpdateRect(Rect* r) const;
  // The colour WM_ERASEBKGND fills with; none by default (nothing is erased).
  void SetBackgroundColor(std::optional<gfx::Color> c) { background_ = c; }

  // Messages.
  LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) { return WindowProc(msg, w, l); }
  bool PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
  virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l);
  // Seen before the message is dispatched, for its window and then each ancestor; true eats it.
  virtual bool PreTranslateMessage(MSG* msg);

  // Timers on base::clock(): WM_TIMER with the id every `ms` milliseconds (at least 1) while the
  // loop runs. Setting an existing id restarts it.
  UINT SetTimer(UINT id, UINT ms);
  bool KillTimer(UINT id);

  // Capture and focus.
  Window* SetCapture();
  static void ReleaseCapture();
  static Window* GetCapture();
  Window* SetFocus();
  static Window* GetFocus();
  // The cursor shown over the window when WM_SETCURSOR is not handled; nullptr leaves it alone.
  // New windows have the desktop's arrow.
  void SetClassCursor(const Cursor* c) { classCursor_ = c; hasClassCursor_ = true; }
  void ClearClassCursor() { classCursor_ = nullptr; hasClassCursor_ = true; }

  // Commands. `OnCmdMsg` answers whether this target handles `id` (with `ui` given: whether it
  // answers the update query, filling `ui`). The default handles nothing.
  virtual bool OnCmdMsg(UINT id, CmdUI* ui);

  // A nested loop that runs until EndModalLoop; returns its result.
  int RunModalLoop();
  void EndModalLoop(int result);
  bool ContinueModal() const { return modalDepth_ > 0 && !modalEnded_; }

 protected:
  // Hooks called by the default WindowProc.
  virtual int OnCreate() { return 0; }
  virtual void OnDestroy() {}
  virtual void OnPaint();
  virtual bool OnEraseBkgnd(gfx::Canvas& dc);
  virtual void OnTimer(UINT id) { (void)id; }
  virtual void OnSize(int cx, int cy) { (void)cx; (void)cy; }
  virtual void OnMouseMove(UINT flags, Point p) { (void)flags; (void)p; }
  virtual void OnLButtonDown(UINT flags, Point p) { (void)flags; (void)p; }
  virtual void OnLButtonUp(UINT flags, Point p) { (void)flags; (void)p; }
  virtual void OnLButtonDblClk(UINT flags, Point p) { (void)flags; (void)p; }
  virtual void OnRButtonDown(UINT flags, Point p) { (void)flags; (void)p; }
  virtual void OnRButtonUp(UINT flags, Point p) { (void)flags; (void)p; }
  virtual bool OnMouseWheel(UINT flags, int delta, Point p) { (void)flags; (void)delta; (void)p; return false; }
  virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags) { (void)vk; (void)repeat; (void)flags; }
  virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags) { (void)vk; (void)repeat; (void)flags; }
  virtual void OnChar(UINT ch, UINT repeat, UINT flags) { (void)ch; (void)repeat; (void)flags; }
  virtual void OnImeComposition(const Composition& c) { (void)c; }
  // The default routes a command to OnCmdMsg.
  virtual bool OnCommand(WPARAM w, LPARAM l);
  virtual bool OnSetCursor(Window* w, UINT hitTest, UINT message);
  virtual void OnSetFocus(Window* old) { (void)old; }
  virtual void OnKillFocus(Window* next) { (void)next; }
  virtual void OnCaptureChanged(Window* next) { (void)next; }
  virtual void OnClose() { DestroyWindow(); }
  virtual void OnShowWindow(bool show) { (void)show; }
  // The defaults pass ODT_MENU items to the menu object's MeasureItem / DrawItem.
  virtual void OnDrawItem(UINT id, DRAWITEMSTRUCT* d);
  virtual void OnMeasureItem(UINT id, MEASUREITEMSTRUCT* m);

 private:
  friend class Desktop;
  friend class PaintDC;
  friend class ClientDC;
  void DestroyTree();
  void AddUpdate(const Rect& screenRect, bool erase);

  Hwnd hwnd_ = 0;
  Window* parent_ = nullptr;
  Window* owner_ = nullptr;
  std::vector<Window*> children_;
  Rect rect_;
  bool visible_ = false;
  bool enabled_ = true;
  UINT id_ = 0;
  std::string text_;
  Rect update_;  // screen coordinates
  bool erase_ = false;
  std::optional<gfx::Color> background_;
  const Cursor* classCursor_ = nullptr;
  bool hasClassCursor_ = false;
  int modalDepth_ = 0;
  bool modalEnded_ = false;
  int modalResult_ = 0;
  bool inPaint_ = false;
};

// The canvas of a WM_PAINT: clipped to the update rectangle; validates it when it ends.
// The erase (WM_ERASEBKGND) happens when it is made, if the invalidation asked for it.
class PaintDC {
 public:
  explicit PaintDC(Window* w);
  ~PaintDC();
  gfx::Canvas& Canvas() { return canvas_; }
  gfx::Canvas* operator->() { return &canvas_; }
  const Rect& PaintRect() const { return paint_; }  // client coordinates

 private:
  Window* w_;
  gfx::Canvas canvas_;
  Rect paint_;
};

// A canvas on the window's client area, clipped to it (and to its ancestors). Children are not
// excluded. What it draws reaches the real screen at the next present.
class ClientDC {
 public:
  explicit ClientDC(Window* w);
  ~ClientDC();
  gfx::Canvas& Canvas() { return canvas_; }
  gfx::Canvas* operator->() { return &canvas_; }

 private:
  Window* w_;
  gfx::Canvas canvas_;
};

}  // namespace ui
