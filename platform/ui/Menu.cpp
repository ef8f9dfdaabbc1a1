/*
 * Tracks popup menus as a stack of top-level windows, one for each open level, and stores the
 * items they show. TrackPopupMenu makes a tracker whose first level takes the capture and the
 * focus and runs the modal loop. Mouse handlers turn points into display coordinates to find the
 * level meant, while keys act on the deepest level. A choice or a dismissal goes through Finish,
 * which ends the loop; the remaining levels are destroyed only afterwards.
 */
#include "platform/ui/Menu.h"

#include <algorithm>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"

namespace ui {

namespace {

constexpr int kPlainHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr gfx::Color kFace = gfx::RGB(192, 192, 192);
constexpr gfx::Color kHighlight = gfx::RGB(0, 0, 128);

class MenuTracker;

// One open level of a tracked menu.
class MenuWindow : public Window {
 public:
  MenuWindow(MenuTracker& t, Menu& m, Window* owner) : tracker_(t), menu_(m), owner_(owner) {}
  void Layout(Point at);
  int ItemAt(Point client) const;
  void Select(int i);
  int Selected() const { return selected_; }
  Menu& GetMenu() { return menu_; }
  Rect ItemRect(int i) const { return rects_[size_t(i)]; }
  bool Selectable(int i) const {
    const MenuItem* it = menu_.GetItem(i);
    return it && !(it->flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
  }

 protected:
  void OnPaint() override;
  void OnMouseMove(UINT flags, Point p) override;
  void OnLButtonDown(UINT flags, Point p) override;
  void OnLButtonUp(UINT flags, Point p) override;
  void OnRButtonDown(UINT flags, Point p) override { OnLButtonDown(flags, p); }
  void OnRButtonUp(UINT flags, Point p) override { OnLButtonUp(flags, p); }
  void OnKeyDown(UINT vk, UINT, UINT) override;

 private:
  MenuTracker& tracker_;
  Menu& menu_;
  Window* owner_;
  std::vector<Rect> rects_;
  int selected_ = -1;
};

class MenuTracker {
 public:
  MenuTracker(Window* owner) : owner_(owner) {}
  int Run(Menu& m, Point at) {
    Open(m, at);
    if (levels_.empty()) return 0;
    Window* prevFocus = Window::GetFocus();
    // Only the first level has the capture, so mouse input meant for submenus arrives there too;
    // the handlers look up the real level with LevelAt.
    levels_[0]->SetCapture();
    levels_[0]->SetFocus();
    levels_[0]->RunModalLoop();
    Window::ReleaseCapture();
    while (!levels_.empty()) CloseTop();
    if (prevFocus && Window::FromHandle(prevFocus->GetSafeHwnd()) == prevFocus) prevFocus->SetFocus();
    return chosen_;
  }
  // Layout also creates the window. If that fails, the level is dropped and the stack stays as it
  // was; for the first menu Run then finds it empty and returns 0.
  void Open(Menu& m, Point at) {
    auto w = std::make_unique<MenuWindow>(*this, m, owner_);
    w->Layout(at);
    if (!w->IsCreated()) return;
    levels_.push_back(std::move(w));
  }
  void CloseTop() {
    levels_.back()->DestroyWindow();
    levels_.pop_back();
  }
  void CloseAbove(MenuWindow* w) {
    while (!levels_.empty() && levels_.back().get() != w) CloseTop();
  }
  // The level under a display point, or null.
  MenuWindow* LevelAt(Point screen) {
    // Searched from the deepest level, so a submenu wins where it overlaps its parent.
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
      if ((*it)->GetWindowRect().Contains(screen)) return it->get();
    return nullptr;
  }
  MenuWindow* Top() { return levels_.empty() ? nullptr : levels_.back().get(); }
  int Depth() const { return int(levels_.size()); }
  // Ends the first level's loop, the one Run waits in. The windows stay until Run resumes, so the
  // handler that called this still has a live object to return to.
  void Finish(int id) {
    chosen_ = id;
    if (!levels_.empty()) levels_[0]->EndModalLoop(id);
  }
  // Levels deeper than `level` go first, since they belong to the old selection. `i` may be -1 for
  // no item: the selection is then cleared and nothing opens.
  void Hover(MenuWindow* level, int i) {
    CloseAbove(level);
    level->Select(i);
    const MenuItem* it = level->GetMenu().GetItem(i);
    if (it && (it->flags & MF_POPUP) && it->popup && level->Selectable(i)) {
      Rect r = level->ClientToScreen(level->ItemRect(i));
      Open(*it->popup, {level->GetWindowRect().right, r.top});
    }
  }

 private:
  Window* owner_;
  std::vector<std::unique_ptr<MenuWindow>> levels_;
  int chosen_ = 0;
};

// Stacks the items from y = 0 and creates the window to fit. A text item, a separator and another
// text item take rows 0-18, 18-26 and 26-44; a four-character text asks for 4 * 7 + 40 = 68, above
// the minimum width of 60.
void MenuWindow::Layout(Point at) {
  int width = 60, y = 0;
  rects_.clear();
  for (int i = 0; i < menu_.GetMenuItemCount(); ++i) {
    const MenuItem* it = menu_.GetItem(i);
    int w = 0, h = 0;
    if (it->flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT m;
      m.CtlType = ODT_MENU;
      m.itemID = it->id;
      m.itemData = it->data;
      m.hMenu = &menu_;
      // Sent, not posted: `m` lives in this stack frame and its size is read right after.
      if (owner_ && owner_->IsCreated()) owner_->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
      else menu_.MeasureItem(&m);
      w = int(m.itemWidth);
      h = int(m.itemHeight);
    } else if (it->flags & MF_SEPARATOR) {
      h = kSeparatorHeight;
    } else {
      w = int(it->text.size()) * 7 + 40;
      h = kPlainHeight;
    }
    width = std::max(width, w);
    rects_.push_back(Rect(0, y, 0, y + h));
    y += h;
  }
  // The final width is known only after every item is measured, so the right edges are set last.
  for (auto& r : rects_) r.right = width;
  Desktop* d = Desktop::Current();
  Size s = d->LogicalSize();
  // Shifts the menu back onto the display: asked for x = 600, a menu 100 wide on a display of 640
  // starts at 540. The outer max puts a menu larger than the display at 0.
  int x0 = std::max(0, std::min(at.x, s.cx - width)), y0 = std::max(0, std::min(at.y, s.cy - y));
  Create(nullptr, Rect(x0, y0, x0 + width, y0 + y), 0, "Menu");
}

int MenuWindow::ItemAt(Point c) const {
  for (size_t i = 0; i < rects_.size(); ++i)
    if (rects_[i].Contains(c)) return int(i);
  return -1;
}

void MenuWindow::Select(int i) {
  if (i == selected_) return;
  if (selected_ >= 0) InvalidateRect(&rects_[size_t(selected_)], false);
  selected_ = i;
  if (selected_ >= 0) InvalidateRect(&rects_[size_t(selected_)], false);
}

void MenuWindow::OnPaint() {
  PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  for (int i = 0; i < menu_.GetMenuItemCount(); ++i) {
    Rect r = rects_[size_t(i)];
    if (!c.RectVisible(r)) continue;
    const MenuItem* it = menu_.GetItem(i);
    bool sel = i == selected_ && Selectable(i);
    if (it->flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT d;
      d.CtlType = ODT_MENU;
      d.itemID = it->id;
      d.itemAction = ODA_DRAWENTIRE;
      d.itemState = (sel ? ODS_SELECTED : 0) | ((it->flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                    ((it->flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it->flags & MF_CHECKED) ? ODS_CHECKED : 0);
      d.hwndItem = this;
      d.hMenu = &menu_;
      d.hDC = &c;
      d.rcItem = r;
      d.itemData = it->data;
      if (owner_ && owner_->IsCreated()) owner_->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
      else menu_.DrawItem(&d);
      continue;
    }
    c.FillSolidRect(r, sel ? kHighlight : kFace);
    if (it->flags & MF_SEPARATOR) {
      int mid = (r.top + r.bottom) / 2;
      c.FillSolidRect(Rect(r.left + 2, mid - 1, r.right - 2, mid), gfx::RGB(128, 128, 128));
      c.FillSolidRect(Rect(r.left + 2, mid, r.right - 2, mid + 1), gfx::RGB(255, 255, 255));
      continue;
    }
    gfx::Color ink = (it->flags & (MF_GRAYED | MF_DISABLED)) ? gfx::RGB(128, 128, 128)
                     : sel                                    ? gfx::RGB(255, 255, 255)
                                                              : gfx::RGB(0, 0, 0);
    PaintText(c, Rect(r.left + 20, r.top, r.right - 4, r.bottom), it->text, ink);
    if (it->flags & MF_CHECKED) c.FillSolidRect(Rect(r.left + 6, r.top + 6, r.left + 12, r.bottom - 6), ink);
  }
}

void MenuWindow::OnMouseMove(UINT, Point p) {
  Point s = ClientToScreen(p);
  MenuWindow* level = tracker_.LevelAt(s);
  if (!level) return;
  int i = level->ItemAt(level->ScreenToClient(s));
  // Acting only on a change keeps an open submenu from being closed and reopened at each move
  // within its parent item.
  if (i != level->Selected()) tracker_.Hover(level, i);
}

void MenuWindow::OnLButtonDown(UINT, Point p) {
  if (!tracker_.LevelAt(ClientToScreen(p))) tracker_.Finish(0);  // a click outside dismisses
}

void MenuWindow::OnLButtonUp(UINT, Point p) {
  Point s = ClientToScreen(p);
  MenuWindow* level = tracker_.LevelAt(s);
  if (!level) return;
  int i = level->ItemAt(level->ScreenToClient(s));
  const MenuItem* it = level->GetMenu().GetItem(i);
  if (it && level->Selectable(i) && !(it->flags & MF_POPUP)) tracker_.Finish(int(it->id));
}

void MenuWindow::OnKeyDown(UINT vk, UINT, UINT) {
  MenuWindow* top = tracker_.Top();
  if (!top) return;
  int n = top->GetMenu().GetMenuItemCount();
  if (vk == UINT(VK_ESCAPE)) {
    if (tracker_.Depth() <= 1) tracker_.Finish(0);
    else tracker_.CloseTop();
    return;
  }
  if (vk == UINT(VK_DOWN) || vk == UINT(VK_UP)) {
    int step = vk == UINT(VK_DOWN) ? 1 : -1, i = top->Selected();
    // Wraps around: with four items, Down from 3 gives (3 + 1 + 4) % 4 = 0. The limit of n tries
    // ends the search when no item is selectable.
    for (int k = 0; k < n; ++k) {
      i = (i + step + n) % n;
      if (top->Selectable(i)) {
        top->Select(i);
        break;
      }
    }
    return;
  }
  if (vk == UINT(VK_RETURN) || vk == UINT(VK_RIGHT)) {
    int i = top->Selected();
    const MenuItem* it = top->GetMenu().GetItem(i);
    if (!it || !top->Selectable(i)) return;
    if (it->flags & MF_POPUP) tracker_.Hover(top, i);
    else if (vk == UINT(VK_RETURN)) tracker_.Finish(int(it->id));
    return;
  }
  if (vk == UINT(VK_LEFT) && tracker_.Depth() > 1) tracker_.CloseTop();
}
}  // namespace

bool Menu::AppendMenu(UINT flags, UINT id, const std::string& text, uintptr_t data) {
  // MF_POPUP is stripped because this entry has no submenu pointer; AppendPopup sets the two
  // together.
  items_.push_back(MenuItem{flags & ~MF_POPUP, id, text, data, nullptr});
  return true;
}

// Keeps only the pointer, so `sub` must stay alive as long as this menu can be tracked.
bool Menu::AppendPopup(UINT flags, Menu* sub, const std::string& text, uintptr_t data) {
  if (!sub) return false;
  items_.push_back(MenuItem{flags | MF_POPUP, 0xFFFFFFFFu, text, data, sub});
  return true;
}

UINT Menu::GetMenuItemID(int pos) const {
  if (pos < 0 || pos >= int(items_.size()) || items_[size_t(pos)].popup) return 0xFFFFFFFFu;
  return items_[size_t(pos)].id;
}

const MenuItem* Menu::GetItem(int pos) const {
  return pos >= 0 && pos < int(items_.size()) ? &items_[size_t(pos)] : nullptr;
}

int Menu::Find(UINT idOrPos, UINT flags) const {
  if (flags & MF_BYPOSITION) return idOrPos < items_.size() ? int(idOrPos) : -1;
  // Popups are skipped, so they can be found by position only; among equal ids the first wins.
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].popup && items_[i].id == idOrPos) return int(i);
  return -1;
}

bool Menu::EnableMenuItem(UINT idOrPos, UINT flags) {
  int i = Find(idOrPos, flags);
  if (i < 0) return false;
  auto& f = items_[size_t(i)].flags;
  // Both state bits are replaced together: flags with neither of them enable the item, and
  // MF_BYPOSITION is not stored.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return true;
}

bool Menu::CheckMenuItem(UINT idOrPos, UINT flags) {
  int i = Find(idOrPos, flags);
  if (i < 0) return false;
  auto& f = items_[size_t(i)].flags;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return true;
}

int Menu::TrackPopupMenu(UINT flags, int x, int y, Window* owner) {
  if (!Desktop::Current() || items_.empty()) return 0;
  MenuTracker t(owner);
  int id = t.Run(*this, {x, y});
  // Zero stands for dismissal, so an item with id 0 cannot be told from no choice. Without
  // TPM_RETURNCMD the id is posted after the levels have closed, and the result is just 1 or 0.
  if (flags & TPM_RETURNCMD) return id;
  if (id && owner && owner->IsCreated()) owner->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return id != 0;
}

}  // namespace ui
