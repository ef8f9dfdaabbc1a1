/*
 * Paints and runs a push button, and holds the one painter through which captions are drawn. A
 * press takes the capture and sets both flags; moves then change only the look, and the release
 * decides by its position whether the parent is told of a click. Losing the capture ends the press
 * without one.
 */
#include "platform/ui/Controls.h"

namespace ui {

namespace {
TextPainter& Painter() {
  static TextPainter p;
  return p;
}
}  // namespace

void SetTextPainter(TextPainter p) { Painter() = std::move(p); }

void PaintText(gfx::Canvas& c, const Rect& r, const std::string& text, gfx::Color ink) {
  if (Painter() && !text.empty()) Painter()(c, r, text, ink);
}

void Button::OnPaint() {
  PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  Rect r = GetClientRect();
  c.FillSolidRect(r, face_);
  gfx::Color light = gfx::RGB(255, 255, 255), dark = gfx::RGB(128, 128, 128), black = gfx::RGB(0, 0, 0);
  gfx::Color tl = pressed_ ? black : light, br = pressed_ ? light : black;
  c.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, tl);
  c.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  c.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, br);
  c.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, br);
  if (!pressed_) {
    c.FillSolidRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, dark);
    c.FillSolidRect({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, dark);
  }
  // The caption moves one pixel right and down with the pressed bevel.
  int shift = pressed_ ? 1 : 0;
  PaintText(c, r.Inflate(-4, -2).Offset(shift, shift), GetWindowText(), IsWindowEnabled() ? black : dark);
}

void Button::OnLButtonDown(UINT, Point) {
  tracking_ = true;
  pressed_ = true;
  SetCapture();
  Invalidate(false);
}

void Button::OnMouseMove(UINT, Point p) {
  if (!tracking_) return;
  bool in = GetClientRect().Contains(p);
  if (in != pressed_) {
    pressed_ = in;
    Invalidate(false);
  }
}

void Button::OnLButtonUp(UINT, Point p) {
  if (!tracking_) return;
  // Cleared before the capture is released, so a WM_CAPTURECHANGED caused by the release finds
  // nothing to cancel. Click comes last: no member is touched after the parent's handler has run.
  tracking_ = false;
  bool in = GetClientRect().Contains(p);
  pressed_ = false;
  ReleaseCapture();
  Invalidate(false);
  if (in) Click();
}

void Button::OnCaptureChanged(Window*) {
  if (tracking_) {
    tracking_ = false;
    pressed_ = false;
    Invalidate(false);
  }
}

void Button::OnKeyDown(UINT vk, UINT, UINT) {
  if (vk == UINT(VK_SPACE)) Click();
}

void Button::Click() {
  if (Window* p = GetParent()) p->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetDlgCtrlID()), BN_CLICKED), LPARAM(GetSafeHwnd()));
}

}  // namespace ui
