/*
 * Registers a painter that draws a caption from the left edge of its rectangle, centred
 * vertically; its font is created once, at the first caption, and without it nothing is drawn.
 */
#include "screens/fonts/PeintreTexte.h"

#include "platform/base/CodePage.h"
#include "platform/text/TextOut.h"
#include "platform/ui/Controls.h"

void BrancherPeintreTexte() {
  ui::SetTextPainter([](gfx::Canvas& dc, const gfx::Rect& r, const std::string& texte, gfx::Color encre) {
    // "MS Sans Serif" 8 points, the face of the old dialog templates.
    static const std::shared_ptr<text::Font> police = text::Font::Create(text::FontSpec{"MS Sans Serif", -11});
    if (!police) return;
    const int y = r.top + (r.Height() - police->GetMetrics().height) / 2;
    text::TextOut(dc, *police, r.left, y, base::Utf8ToUtf16(texte), encre);
  });
}
