#pragma once
// Small standard controls of the kit, and the hook through which it draws plain text.
//
// The kit has no fonts (they live in the text library); controls and plain menu items draw their
// text with the painter installed by `SetTextPainter`, and draw none while there is no painter.
#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace ui {

// Draws `text` (UTF-8) centred vertically in `r`, starting at r.left, in colour `ink`.
using TextPainter = std::function<void(gfx::Canvas&, const Rect& r, const std::string& text, gfx::Color ink)>;
void SetTextPainter(TextPainter p);
void PaintText(gfx::Canvas& c, const Rect& r, const std::string& text, gfx::Color ink);

// A push button: a raised bevel that looks pressed while held; releasing the mouse over it sends
// WM_COMMAND (id, BN_CLICKED) to its parent. Space also clicks it when it has the focus.
class Button : public Window {
 public:
  bool IsPressed() const { return pressed_; }
  void SetFace(gfx::Color c) { face_ = c; }

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, Point p) override;
  void OnLButtonUp(UINT flags, Point p) override;
  void OnMouseMove(UINT flags, Point p) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnCaptureChanged(Window* next) override;
  void Click();

 private:
  bool pressed_ = false;
  bool tracking_ = false;
  gfx::Color face_ = gfx::RGB(192, 192, 192);
};

}  // namespace ui
