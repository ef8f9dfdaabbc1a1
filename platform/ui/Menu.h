#pragma once
// Popup menus. A `Menu` is a list of items (text or owner-drawn, separators, sub-menus);
// `TrackPopupMenu` shows it over everything at a display point and runs a nested loop until an
// item is chosen or the menu is dismissed (click outside, Escape).
//
// Owner drawing follows the framework's protocol: for MF_OWNERDRAW items the owner window gets
// WM_MEASUREITEM once per item before the menu shows, and WM_DRAWITEM whenever an item must be
// drawn, with CtlType ODT_MENU and `hMenu` the menu object; the owner's default handlers pass them
// to the menu's virtual `MeasureItem` / `DrawItem`. Plain items are drawn by the kit (their text
// through the painter installed with `SetTextPainter`, Controls.h, as fonts live in another library).
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  uintptr_t data = 0;  // owner-drawn items: the item data
  class Menu* popup = nullptr;
};

class Menu {
 public:
  Menu() = default;
  virtual ~Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // A plain item (MF_STRING), or with MF_OWNERDRAW an owner-drawn one whose item data is `data`.
  bool AppendMenu(UINT flags, UINT id, const std::string& text, uintptr_t data = 0);
  // A sub-menu entry; `sub` is not owned.
  bool AppendPopup(UINT flags, Menu* sub, const std::string& text, uintptr_t data = 0);
  int GetMenuItemCount() const { return int(items_.size()); }
  UINT GetMenuItemID(int pos) const;  // 0xFFFFFFFF for a sub-menu or a bad position
  const MenuItem* GetItem(int pos) const;
  bool EnableMenuItem(UINT idOrPos, UINT flags);  // MF_GRAYED / MF_DISABLED, MF_BYPOSITION
  bool CheckMenuItem(UINT idOrPos, UINT flags);   // MF_CHECKED, MF_BYPOSITION
  void RemoveAll() { items_.clear(); }

  // Owner-drawn items (called through the owner's WM_DRAWITEM / WM_MEASUREITEM defaults).
  virtual void DrawItem(DRAWITEMSTRUCT* d) { (void)d; }
  virtual void MeasureItem(MEASUREITEMSTRUCT* m) { (void)m; }

  // Shows the menu with its top-left corner at display point (x, y), kept inside the display.
  // With TPM_RETURNCMD: the chosen command id, 0 when dismissed. Otherwise WM_COMMAND with the
  // id is posted to `owner` and the result is non-zero when an item was chosen.
  int TrackPopupMenu(UINT flags, int x, int y, Window* owner);

 private:
  int Find(UINT idOrPos, UINT flags) const;
  std::vector<MenuItem> items_;
};

}  // namespace ui
