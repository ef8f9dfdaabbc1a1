/*
 * Shows a rich text in a scrolling child window. SetRtf and ChargerFichier fill m_doc, Recomposer
 * lays it out into m_texte for the current width, and Dessiner paints that layout moved up by
 * m_nDefilement. The document is kept so that a resize can lay it out again without reading it
 * anew.
 */
#include "screens/richtext/FenRtf.h"

#include <algorithm>

#include "platform/base/File.h"
#include "platform/base/FileException.h"

bool CFenRtf::SetRtf(std::string_view rtf, std::string* erreur) {
  text::RtfDocument doc;
  const bool ok = text::ReadRtf(rtf, doc, erreur);
  // The new document replaces the old one whether or not the reading succeeded, so the former text
  // does not stay on show beside an error.
  m_doc = std::move(doc);
  m_nDefilement = 0;
  Recomposer();
  Invalider();
  return ok;
}

// An unreadable file empties the box here, while a damaged text goes through SetRtf; in both cases
// the message starts with the path.
bool CFenRtf::ChargerFichier(const std::string& chemin, std::string* erreur) {
  std::string texte;
  try {
    texte = base::ReadFileText(chemin);
  } catch (const base::FileException& e) {
    Vider();
    if (erreur) *erreur = chemin + ": " + e.what();
    return false;
  }
  std::string raison;
  if (SetRtf(texte, &raison)) return true;
  if (erreur) *erreur = chemin + ": " + raison;
  return false;
}

void CFenRtf::Vider() {
  m_doc = {};
  m_texte.Vider();
  m_nDefilement = 0;
  Invalider();
}

void CFenRtf::Recomposer() {
  // Room for the bar and one pixel beside it is kept even when no bar is shown, so the wrapping
  // does not depend on the text's height. A client width of 200 leaves 192.
  const int largeur = std::max(0, GetClientRect().Width() - 2 * kMarge - kLargeurBarre - 1);
  m_texte.Composer(m_doc, largeur);
  // A wider box may make the text shorter, so the old offset can lie past the new end.
  m_nDefilement = std::clamp(m_nDefilement, 0, GetDefilementMax());
}

int CFenRtf::GetDefilementMax() const {
  return std::max(0, m_texte.GetHauteur() - (GetClientRect().Height() - 2 * kMarge));
}

bool CFenRtf::Defiler(int dy) {
  const int avant = m_nDefilement;
  m_nDefilement = std::clamp(m_nDefilement + dy, 0, GetDefilementMax());
  if (m_nDefilement == avant) return false;
  Invalider();
  return true;
}

void CFenRtf::DeplacerRect(int gauche, int haut, int droite, int bas) {
  // The base class moves the window first, because Recomposer reads the new client size.
  CFenFille::DeplacerRect(gauche, haut, droite, bas);
  Recomposer();
}

bool CFenRtf::Dessiner(gfx::Canvas* dc, int ox, int oy, const gfx::Rect* clip, const gfx::Img* image) {
  if (!dc || !IsCreated() || !IsWindowVisible()) return false;
  if (!CFenFille::Dessiner(dc, ox, oy, clip, image)) return false;
  const gfx::Rect r = GetRectInParent();
  // `clip` is in the parent's coordinates like `r`, so they are intersected before the shift by
  // (ox, oy).
  gfx::Rect zone = clip ? r.Intersect(*clip) : r;
  if (zone.IsEmpty()) return false;
  zone = zone.Offset(ox, oy);
  const gfx::Rect boite = r.Offset(ox, oy);
  dc->FillSolidRect(zone, m_fond);
  const gfx::Rect interieur{boite.left + kMarge, boite.top + kMarge, boite.right - kMarge, boite.bottom - kMarge};
  const gfx::Rect texte = interieur.Intersect(zone);
  if (!texte.IsEmpty()) {
    gfx::Canvas c(*dc);
    c.IntersectClip(texte);
    m_texte.Dessiner(c, interieur.left, interieur.top - m_nDefilement, texte);
  }
  const int max = GetDefilementMax();
  if (max > 0 && m_texte.GetHauteur() > 0) {
    // The part of the text that is seen, as a bar along the right edge.
    const int h = interieur.Height();
    // With a view of 100, a text of 400 and an offset of 100, the bar runs from 25 to 50. The
    // product is taken in 64 bits so that a long text cannot overflow it.
    const int haut = interieur.top + int(int64_t(h) * m_nDefilement / m_texte.GetHauteur());
    const int bas = interieur.top + int(int64_t(h) * (m_nDefilement + h) / m_texte.GetHauteur());
    gfx::Canvas c(*dc);
    c.IntersectClip(zone);
    c.FillSolidRect({interieur.right - kLargeurBarre, haut, interieur.right, std::min(bas, interieur.bottom)},
                    gfx::RGB(154, 165, 177));
  }
  return true;
}

bool CFenRtf::OnMouseWheel(ui::UINT flags, int delta, gfx::Point p) {
  (void)flags;
  (void)p;
  const int ligne = m_texte.GetLignes().empty() ? 16 : std::max(1, m_texte.GetLignes().front().hauteur);
  // One wheel notch is 120 and moves three lines: with lines of 16, a delta of 120 scrolls by -48,
  // towards the top.
  Defiler(-delta / 120 * 3 * ligne);
  return true;
}

void CFenRtf::OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags) {
  const int page = std::max(1, GetClientRect().Height() - 2 * kMarge);
  switch (int(vk)) {
    case ui::VK_PRIOR: Defiler(-page); break;
    case ui::VK_NEXT: Defiler(page); break;
    case ui::VK_HOME: Defiler(-m_nDefilement); break;
    // Overshoots on purpose; Defiler holds the result to the maximum.
    case ui::VK_END: Defiler(GetDefilementMax()); break;
    default: CFenFille::OnKeyDown(vk, repeat, flags);
  }
}

void CFenRtf::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  ui::Window* parent = GetParent();
  if (!parent) return;
  const gfx::Rect r = GetRectInParent();
  // The point is moved into the parent's coordinates: (10, 5) in a box placed at (100, 200)
  // becomes (110, 205).
  parent->SendMessage(ui::WM_LBUTTONDOWN, flags, ui::MAKELPARAM(p.x + r.left, p.y + r.top));
}
