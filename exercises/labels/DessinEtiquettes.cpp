#include "exercises/labels/DessinEtiquettes.h"

#include <algorithm>
#include <memory>

namespace {

gfx::Color Palette(uint32_t rgb) { return gfx::PALETTERGB(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)); }

// A label is a chip: its text with room around it, framed, so that the labels of a row can be
// counted. The frame stands inside the label's rectangle, so neighbours keep a gap between them.
int MargeX(int hauteur) { return std::max(4, hauteur / 2); }
int MargeY(int hauteur) { return std::max(2, hauteur / 6); }
constexpr int kRetraitX = 2, kRetraitY = 1, kTrait = 2;
// The look's white for a chip, its mist for the chip under the cursor.
const gfx::Color kFond = gfx::PALETTERGB(0xFF, 0xFF, 0xFF), kFondSurvol = gfx::PALETTERGB(0xCA, 0xE9, 0xFF);

}  // namespace

CTrackerArray::Mesure MesurePolice(const CPolice& police) {
  auto base = std::make_shared<CPolice>(police);
  return [base](const std::string& texte, int points) {
    CPolice p(*base);
    p.SetTaille(points, false);
    const int h = p.GetHauteur();
    return gfx::Size{p.Largeur(texte) + 2 * MargeX(h), h + 2 * MargeY(h)};
  };
}

void DessinerEtiquettes(const CTrackerArray& labels, gfx::Canvas& dc, const CPolice& police) {
  const gfx::Color texte = dc.GetTextColor(), fond = dc.GetBkColor();
  CPolice p(police);
  if (labels.GetTaille() > 0) p.SetTaille(labels.GetTaille(), false);
  for (int i = 0; i < labels.GetCount(); ++i) {
    const CRectTrackerTest& l = labels.GetLabel(i);
    const gfx::Color c = Palette(CRectTrackerTest::Couleur(l.m_nEtat));
    const std::string& s = l.GetTexteAffiche();
    const int x = l.m_rect.left + (l.m_rect.Width() - p.Largeur(s)) / 2;
    const int y = l.m_rect.top + (l.m_rect.Height() - p.GetHauteur()) / 2;
    const gfx::Rect chip = l.m_rect.Inflate(-kRetraitX, -kRetraitY);
    dc.FillSolidRect(chip, l.m_bSurligne ? c : (i == labels.GetHovered() ? kFondSurvol : kFond));
    for (int t = 0; t < kTrait; ++t) dc.FrameRect(chip.Inflate(-t, -t), gfx::Brush::Solid(c));
    p.Dessiner(dc, x, y, s, 0, l.m_bSurligne ? gfx::PALETTERGB(255, 255, 255) : c);
  }
  dc.SetTextColor(texte);
  dc.SetBkColor(fond);
}
