#pragma once
// Drawing text into a canvas, as TextOut did: the text's cell starts at the logical point (x, y);
// the canvas's clip and origin apply. Opaque drawing fills the cell (the whole advance by the
// font's height) with the background colour first. At 8 bits glyphs are drawn without smoothing,
// so only palette colours appear; at 16 bits and above their edges are blended.
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/text/Font.h"

namespace text {

// Returns the advance width drawn.
int TextOut(gfx::Canvas& canvas, const Font& font, int x, int y, const std::u16string& s, gfx::Color color,
            int extra = 0, bool opaque = false, gfx::Color background = gfx::RGB(255, 255, 255));

}  // namespace text
