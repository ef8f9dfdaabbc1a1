/*
 * Keeps the strings, selection and scroll position of a list box and turns paint, mouse and key
 * events into changes of them. Clicks and keys go through Selectionner, which calls SetCurSel and
 * tells the parent when the index really changed; a direct SetCurSel call sends nothing.
 * GetVisibles and GetZoneDefilement are worked out afresh from the client area and item count, so
 * drawing, hit testing and scrolling agree without a stored layout.
 */
#include "speech/phonetic/ListeDessinee.h"

#include <algorithm>

#include "platform/base/Collation.h"

bool ListeDessinee::Create(unsigned style, const gfx::Rect& r, ui::Window* parent, ui::UINT id) {
  // Stored before the window is made, so that code run during creation already sees the style.
  m_nStyle = style;
  return ui::Window::Create(parent, r, id, {}, (style & lb::WS_VISIBLE) != 0);
}

int ListeDessinee::OnCreate() {
  ui::MEASUREITEMSTRUCT m;
  m.CtlType = lb::ODT_LISTBOX;
  m.CtlID = GetDlgCtrlID();
  m.itemHeight = ui::UINT(m_nHauteurItem);
  MeasureItem(&m);
  // MeasureItem starts from the default height; an answer of 0 is ignored, which keeps the
  // divisions by the height valid.
  if (m.itemHeight > 0) m_nHauteurItem = int(m.itemHeight);
  return 0;
}

int ListeDessinee::AddString(const std::string& s) {
  size_t i = m_items.size();
  if (m_nStyle & lb::LBS_SORT)
    i = size_t(std::upper_bound(m_items.begin(), m_items.end(), s,
                                [this](const std::string& a, const std::string& b) {
                                  // The search relies on the existing items being in this same
                                  // order, so the code page has to be set before the first string
                                  // is added. A string equal to others goes after them.
                                  return base::CompareForList(m_nCodePage, a, b) < 0;
                                }) -
               m_items.begin());
  m_items.insert(m_items.begin() + long(i), s);
  // Keeps the same string selected: with item 2 selected, an insertion at 0, 1 or 2 makes it item
  // 3. No selection, -1, stays -1.
  if (m_nSel >= int(i)) ++m_nSel;
  if (IsCreated()) Invalidate();
  return int(i);
}

int ListeDessinee::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return lb::LB_ERR;
  m_items.erase(m_items.begin() + index);
  if (m_nSel == index) m_nSel = -1;
  else if (m_nSel > index) --m_nSel;
  // Avoids blank rows at the end: with 10 items, 4 visible and the top at 6, a deletion leaves 9
  // items and moves the top to 5.
  m_nHaut = std::max(0, std::min(m_nHaut, GetCount() - GetVisibles()));
  if (IsCreated()) Invalidate();
  return GetCount();
}

void ListeDessinee::ResetContent() {
  m_items.clear();
  m_nSel = -1;
  m_nHaut = 0;
  if (IsCreated()) Invalidate();
}

int ListeDessinee::GetText(int index, std::string& s) const {
  if (index < 0 || index >= GetCount()) return lb::LB_ERR;
  s = m_items[size_t(index)];
  return int(s.size());
}

int ListeDessinee::SetCurSel(int index) {
  if (index < -1 || index >= GetCount()) return lb::LB_ERR;
  m_nSel = index;
  if (index >= 0) RendreVisible(index);
  if (IsCreated()) Invalidate();
  return index;
}

int ListeDessinee::GetVisibles() const {
  // Counts whole rows only, 6 for a height of 100 and items of 16, and never less than 1, so that
  // paging always moves.
  return m_nHauteurItem > 0 ? std::max(1, GetClientRect().Height() / m_nHauteurItem) : 1;
}

int ListeDessinee::SetTopIndex(int index) {
  if (index < 0 || index >= std::max(1, GetCount())) return lb::LB_ERR;
  m_nHaut = std::max(0, std::min(index, GetCount() - GetVisibles()));
  if (IsCreated()) Invalidate();
  return 0;
}

void ListeDessinee::RendreVisible(int index) {
  // Scrolls no further than needed: with the top at 0 and 6 visible, item 8 brings the top to 3.
  if (index < m_nHaut) m_nHaut = index;
  else if (index >= m_nHaut + GetVisibles()) m_nHaut = index - GetVisibles() + 1;
}

gfx::Rect ListeDessinee::GetZoneDefilement() const {
  if (!(m_nStyle & lb::WS_VSCROLL)) return {};
  const bool utile = GetCount() > GetVisibles();
  if (!utile && !(m_nStyle & lb::LBS_DISABLENOSCROLL)) return {};
  const gfx::Rect c = GetClientRect();
  return {std::max(c.left, c.right - lb::kLargeurDefilement), c.top, c.right, c.bottom};
}

int ListeDessinee::GetItemRect(int index, gfx::Rect* r) const {
  if (index < 0 || index >= GetCount() || !r) return lb::LB_ERR;
  const gfx::Rect c = GetClientRect();
  const gfx::Rect d = GetZoneDefilement();
  const int droite = d.IsEmpty() ? c.right : d.left;
  const int haut = (index - m_nHaut) * m_nHauteurItem;
  *r = {0, haut, droite, haut + m_nHauteurItem};
  return 0;
}

int ListeDessinee::ItemSous(gfx::Point p) const {
  const gfx::Rect d = GetZoneDefilement();
  if (!d.IsEmpty() && p.x >= d.left) return -1;
  // Negative heights are refused first, because -5 / 16 is 0 in C++ and would hit the top item.
  if (p.y < 0 || m_nHauteurItem <= 0) return -1;
  const int i = m_nHaut + p.y / m_nHauteurItem;
  return i < GetCount() ? i : -1;
}

void ListeDessinee::DessinerItem(gfx::Canvas& dc, int index, ui::UINT action) {
  ui::DRAWITEMSTRUCT d;
  d.CtlType = lb::ODT_LISTBOX;
  d.CtlID = GetDlgCtrlID();
  d.itemID = ui::UINT(index);
  d.itemAction = action;
  d.itemState = (index == m_nSel ? ui::ODS_SELECTED : 0) |
                (index == m_nSel && ui::Window::GetFocus() == this ? lb::ODS_FOCUS : 0);
  d.hwndItem = this;
  d.hDC = &dc;
  GetItemRect(index, &d.rcItem);
  DrawItem(&d);
}

void ListeDessinee::OnPaint() {
  ui::PaintDC pdc(this);
  gfx::Canvas& dc = pdc.Canvas();
  const gfx::Rect c = GetClientRect();
  dc.FillSolidRect(c, gfx::RGB(255, 255, 255));
  // One row beyond the whole ones is drawn, for the item cut off at the bottom edge.
  for (int i = m_nHaut; i < GetCount() && i < m_nHaut + GetVisibles() + 1; ++i) DessinerItem(dc, i, ui::ODA_DRAWENTIRE);
  const gfx::Rect d = GetZoneDefilement();
  if (d.IsEmpty()) return;
  dc.FillSolidRect(d, gfx::RGB(224, 224, 224));
  if (GetCount() > GetVisibles()) {
    // The thumb: the visible share of the items at the scroll position.
    const int h = d.Height();
    // For a strip of height 96 from 0, with 12 items, 6 visible and the top at 3, the thumb runs
    // from 24 to 72. Long lists still get 4 pixels.
    const int haut = d.top + h * m_nHaut / GetCount();
    const int bas = d.top + h * std::min(GetCount(), m_nHaut + GetVisibles()) / GetCount();
    dc.FillSolidRect({d.left + 2, haut, d.right - 2, std::max(haut + 4, bas)}, gfx::RGB(128, 128, 128));
  }
}

void ListeDessinee::Notifier(int code) {
  if (!(m_nStyle & lb::LBS_NOTIFY) || !GetParent()) return;
  GetParent()->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(int(GetDlgCtrlID()), code),
                           ui::LPARAM(GetSafeHwnd()));
}

void ListeDessinee::Selectionner(int index, bool notifier) {
  // ItemSous gives -1 for a click below the last item, which ends here and leaves the selection as
  // it was.
  if (index < 0 || index >= GetCount()) return;
  const bool change = index != m_nSel;
  SetCurSel(index);
  if (change && notifier) Notifier(lb::LBN_SELCHANGE);
}

void ListeDessinee::OnLButtonDown(ui::UINT, gfx::Point p) {
  SetFocus();
  const gfx::Rect d = GetZoneDefilement();
  if (!d.IsEmpty() && p.x >= d.left) {
    // A page up or down, by the half of the strip that was hit.
    SetTopIndex(std::max(0, m_nHaut + (p.y < d.Height() / 2 ? -GetVisibles() : GetVisibles())));
    return;
  }
  Selectionner(ItemSous(p), true);
}

void ListeDessinee::OnLButtonDblClk(ui::UINT, gfx::Point p) {
  const int i = ItemSous(p);
  if (i < 0) return;
  // The selection is made first, so a parent that asks for it on LBN_DBLCLK gets the item under
  // the pointer.
  Selectionner(i, true);
  Notifier(lb::LBN_DBLCLK);
}

void ListeDessinee::OnKeyDown(ui::UINT vk, ui::UINT, ui::UINT) {
  if (GetCount() == 0) return;
  // May be -1 with nothing selected; the limits below then make the up and down keys choose item
  // 0, and page down counts from item 0.
  int i = m_nSel;
  switch (int(vk)) {
    case ui::VK_UP: i = std::max(0, i - 1); break;
    case ui::VK_DOWN: i = std::min(GetCount() - 1, i + 1); break;
    case ui::VK_PRIOR: i = std::max(0, i - GetVisibles()); break;
    case ui::VK_NEXT: i = std::min(GetCount() - 1, std::max(0, i) + GetVisibles()); break;
    case ui::VK_HOME: i = 0; break;
    case ui::VK_END: i = GetCount() - 1; break;
    default: return;
  }
  Selectionner(i, true);
}

bool ListeDessinee::OnMouseWheel(ui::UINT, int delta, gfx::Point) {
  // One wheel notch of 120 moves three items, a positive delta towards the start; the integer
  // division drops anything under a full notch.
  SetTopIndex(std::max(0, m_nHaut - delta / 120 * 3));
  return true;
}

// The selected item is drawn with ODS_FOCUS only while the box has the focus, so both changes need
// a repaint.
void ListeDessinee::OnSetFocus(ui::Window*) { Invalidate(); }
void ListeDessinee::OnKillFocus(ui::Window*) { Invalidate(); }

ui::LRESULT ListeDessinee::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == ui::WM_MOUSEMOVE) {
    const gfx::Point p{ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)};
    const gfx::Rect d = GetZoneDefilement();
    if (!d.IsEmpty() && d.Contains(p)) {
      constexpr ui::UINT HTVSCROLL = 7;
      OnNcMouseMove(HTVSCROLL, ClientToScreen(p));
      return 0;
    }
  }
  return ui::Window::WindowProc(msg, w, l);
}
