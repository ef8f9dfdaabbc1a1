/*
 * Gives a text field the same font as the page. PoliceDeChamp hands over the text library's font
 * when the face has one, and otherwise wraps the face in an adapter that builds glyph positions
 * from the widths the face reports.
 */
#include "screens/fonts/PoliceChamp.h"

namespace {

class ChampFace final : public ui::FieldFont {
 public:
  explicit ChampFace(std::shared_ptr<const PoliceFace> face) : face_(std::move(face)) {}
  const text::Metrics& GetMetrics() const override { return face_->GetMetrics(); }
  text::ShapedRun Shape(const std::u16string& s) const override {
    text::ShapedRun run;
    int avant = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      // Each advance is the growth of the measured prefix, so the positions add up to the face's
      // own width. Glyph positions are in 1/64 pixel: after a 6-pixel character the next one
      // starts at 384.
      const int apres = face_->Largeur(s.substr(0, i + 1), 0);
      run.glyphs.push_back(text::Glyph{0, uint32_t(i), avant * 64, 0, (apres - avant) * 64});
      avant = apres;
    }
    run.width = avant;
    run.levels.assign(s.size(), 0);
    return run;
  }
  void Draw(gfx::Canvas& c, int x, int y, const std::u16string& s, gfx::Color encre) const override {
    face_->Dessiner(c, x, y, s, 0, encre, false, gfx::RGB(255, 255, 255));
  }

 private:
  std::shared_ptr<const PoliceFace> face_;
};

}  // namespace

std::shared_ptr<const ui::FieldFont> PoliceDeChamp(const CPolice& police) {
  if (!police.IsValide()) return nullptr;
  if (auto font = police.GetFace()->GetFontTexte()) return ui::TextFont(std::move(font));
  return std::make_shared<ChampFace>(police.GetFacePartagee());
}
