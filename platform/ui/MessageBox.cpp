/*
 * Shows a modal text box or hands the request to an installed handler. MessageBox asks the handler
 * first, so an installed one also answers when there is no Desktop. Otherwise it centres a
 * PlainBox on the desktop and runs it modally; the box places its own buttons on start and paints
 * its caption and text itself.
 */
#include "platform/ui/MessageBox.h"

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialog.h"

namespace ui {

namespace {
// The function-local static is built on first use, so a handler can be installed even from another
// static initialiser.
MessageBoxHandler& Handler() {
  static MessageBoxHandler h;
  return h;
}

class PlainBox : public Dialog {
 public:
  PlainBox(std::string text, UINT style) : text_(std::move(text)), style_(style) {}

 protected:
  bool OnInitDialog() override {
    Rect c = GetClientRect();
    // The low four bits choose the buttons and the icon flags lie above them: 0x31 masks to 1,
    // MB_OKCANCEL.
    bool cancel = (style_ & 0xF) == MB_OKCANCEL;
    int w = 60, gap = 10, n = cancel ? 2 : 1;
    int x = (c.Width() - n * w - (n - 1) * gap) / 2;
    ok_.Create(this, {x, c.bottom - 30, x + w, c.bottom - 8}, IDOK, "OK");
    if (cancel) cancel_.Create(this, {x + w + gap, c.bottom - 30, x + 2 * w + gap, c.bottom - 8}, IDCANCEL, "Cancel");
    return true;
  }
  void OnPaint() override {
    PaintDC dc(this);
    Rect c = GetClientRect();
    dc->FillSolidRect(c, gfx::RGB(192, 192, 192));
    dc->FillSolidRect({0, 0, c.right, 18}, gfx::RGB(0, 0, 128));
    dc->FrameRect(c, gfx::Brush::Solid(gfx::RGB(0, 0, 0)));
    PaintText(dc.Canvas(), {6, 0, c.right - 6, 18}, GetWindowText(), gfx::RGB(255, 255, 255));
    PaintText(dc.Canvas(), {12, 24, c.right - 12, c.bottom - 36}, text_, gfx::RGB(0, 0, 0));
  }

 private:
  std::string text_;
  UINT style_;
  Button ok_, cancel_;
};
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler h) { Handler() = std::move(h); }

int MessageBox(Window* owner, const std::string& text, const std::string& title, UINT style) {
  if (Handler()) return Handler()(owner, text, title, style);
  Desktop* d = Desktop::Current();
  if (!d) return -1;
  Size s = d->LogicalSize();
  int w = std::min(s.cx, 360), h = std::min(s.cy, 140);
  PlainBox box(text, style);
  box.SetWindowText(title);
  box.SetPlacement({(s.cx - w) / 2, (s.cy - h) / 2, (s.cx + w) / 2, (s.cy + h) / 2});
  return box.DoModal(owner);
}

}  // namespace ui
