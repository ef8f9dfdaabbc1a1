#pragma once
// An owner-drawn list box of fixed item height, in the manner of the framework's list box with
// LBS_OWNERDRAWFIXED | LBS_HASSTRINGS: the box keeps the strings, the selection and the scroll
// position; each item is drawn by the virtual `DrawItem`.
//
// The window kit's windows have no frame, so the vertical scroll bar is a strip at the right edge
// of the window that plays the part of the non-client area: mouse moves over it reach
// `OnNcMouseMove`, and clicks there scroll by a page. With LBS_DISABLENOSCROLL the strip is always
// there. A click on an item selects it and tells the parent (WM_COMMAND, LBN_SELCHANGE) with
// LBS_NOTIFY; the arrow, page, home and end keys move the selection.
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace lb {
constexpr unsigned LBS_NOTIFY = 0x0001;
constexpr unsigned LBS_SORT = 0x0002;
constexpr unsigned LBS_OWNERDRAWFIXED = 0x0010;
constexpr unsigned LBS_HASSTRINGS = 0x0040;
constexpr unsigned LBS_USETABSTOPS = 0x0080;
constexpr unsigned LBS_DISABLENOSCROLL = 0x1000;
constexpr unsigned WS_TABSTOP = 0x00010000;
constexpr unsigned WS_VSCROLL = 0x00200000;
constexpr unsigned WS_VISIBLE = 0x10000000;
constexpr unsigned WS_CHILD = 0x40000000;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int LB_ERR = -1;
constexpr ui::UINT ODT_LISTBOX = 2;
constexpr ui::UINT ODS_FOCUS = 0x0010;
constexpr ui::UINT ODA_FOCUS = 4;
constexpr ui::UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr int kLargeurDefilement = 16;
}  // namespace lb

class ListeDessinee : public ui::Window {
 public:
  // A child of `parent` with the given styles (WS_VISIBLE decides whether it shows at once).
  bool Create(unsigned style, const gfx::Rect& r, ui::Window* parent, ui::UINT id);
  unsigned GetStyle() const { return m_nStyle; }
  // The code page of the strings, for the sorted order (case-blind, accents beside their base).
  void SetCodePage(unsigned codePage) { m_nCodePage = codePage; }
  unsigned GetCodePage() const { return m_nCodePage; }

  int AddString(const std::string& s);  // the index where it went (sorted with LBS_SORT)
  int DeleteString(int index);          // the count left, LB_ERR outside
  void ResetContent();
  int GetCount() const { return int(m_items.size()); }
  int GetText(int index, std::string& s) const;  // its length, LB_ERR outside
  int GetCurSel() const { return m_nSel; }
  int SetCurSel(int index);  // -1 clears; LB_ERR outside
  int GetTopIndex() const { return m_nHaut; }
  int SetTopIndex(int index);
  int GetItemHeight() const { return m_nHauteurItem; }
  // The item's rectangle in client coordinates (whether visible or not); LB_ERR outside.
  int GetItemRect(int index, gfx::Rect* r) const;
  // How many items fit in the box.
  int GetVisibles() const;
  // The strip of the scroll bar (client coordinates), empty when there is none.
  gfx::Rect GetZoneDefilement() const;

  virtual void MeasureItem(ui::MEASUREITEMSTRUCT* m) { (void)m; }
  virtual void DrawItem(ui::DRAWITEMSTRUCT* d) { (void)d; }
  virtual void OnNcMouseMove(ui::UINT hitTest, gfx::Point ecran) { (void)hitTest; (void)ecran; }

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 protected:
  int OnCreate() override;
  void OnPaint() override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnLButtonDblClk(ui::UINT flags, gfx::Point p) override;
  void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) override;
  bool OnMouseWheel(ui::UINT flags, int delta, gfx::Point p) override;
  void OnSetFocus(ui::Window* old) override;
  void OnKillFocus(ui::Window* next) override;

  // The item at a client point of the item area, -1 when none.
  int ItemSous(gfx::Point p) const;
  void DessinerItem(gfx::Canvas& dc, int index, ui::UINT action);
  void Notifier(int code);
  void Selectionner(int index, bool notifier);
  void RendreVisible(int index);

  unsigned m_nStyle = 0;
  unsigned m_nCodePage = 1252;
  int m_nHauteurItem = 16;
  std::vector<std::string> m_items;
  int m_nSel = -1;
  int m_nHaut = 0;
};
