/*
 * Draws text in three steps: measure the advance, fill the cell when opaque, then let the font
 * call back with a coverage value for each pixel, which is set outright or blended over what the
 * canvas already holds.
 */
#include "platform/text/TextOut.h"

namespace text {

int TextOut(gfx::Canvas& canvas, const Font& font, int x, int y, const std::u16string& s, gfx::Color color, int extra,
            bool opaque, gfx::Color background) {
  const int width = font.MeasureWidth(s, extra);
  if (opaque) canvas.FillSolidRect(gfx::Rect{x, y, x + width, y + font.GetMetrics().height}, background);
  const bool smooth = canvas.Target().GetBitsPerPixel() >= 16;
  const gfx::Color c = gfx::PlainRgb(color);
  font.Render(s, x, y, extra, smooth ? RenderMode::Gray : RenderMode::Mono, [&](int px, int py, uint8_t cov) {
    if (!smooth || cov == 255) {
      canvas.SetPixelV(px, py, color);
      return;
    }
    gfx::Color under = canvas.GetPixel(px, py);
    if (under == gfx::CLR_INVALID) return;
    // Rounded weighted mean: a = 255, b = 0 and cov = 128 give (32640 + 127) / 255 = 128.
    auto mix = [cov](int a, int b) { return (a * cov + b * (255 - cov) + 127) / 255; };
    canvas.SetPixelV(px, py,
                     gfx::RGB(mix(gfx::GetRValue(c), gfx::GetRValue(under)), mix(gfx::GetGValue(c), gfx::GetGValue(under)),
                              mix(gfx::GetBValue(c), gfx::GetBValue(under))));
  });
  return width;
}

}  // namespace text
