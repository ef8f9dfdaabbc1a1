#include "exercises/labels/DessinEtiquettes.h"

#include <memory>

namespace {

gfx::Color Palette(uint32_t rgb) { return gfx::PALETTERGB(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)); }

}  // namespace

CTrackerArray::Mesure MesurePolice(const CPolice& police) {
  auto base = std::make_shared<CPolice>(police);
  return [base](const std::string& texte, int points) {
    CPolice p(*base);
    p.SetTaille(points, false);
    return gfx::Size{p.Largeur(texte), p.GetHauteur()};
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
    if (l.m_bSurligne) {
      dc.FillSolidRect(l.m_rect, c);
      p.Dessiner(dc, x, y, s, 0, gfx::PALETTERGB(255, 255, 255));
    } else {
      p.Dessiner(dc, x, y, s, 0, c);
    }
    if (i == labels.GetHovered()) {
      // The focus frame: every other pixel of the rectangle's edge.
      const gfx::Rect& r = l.m_rect;
      for (int px = r.left; px < r.right; px += 2) dc.SetPixelV(px, r.top, c), dc.SetPixelV(px, r.bottom - 1, c);
      for (int py = r.top; py < r.bottom; py += 2) dc.SetPixelV(r.left, py, c), dc.SetPixelV(r.right - 1, py, c);
    }
  }
  dc.SetTextColor(texte);
  dc.SetBkColor(fond);
}
