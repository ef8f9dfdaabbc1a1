/*
 * Shows one help topic as a small window of its own, which holds the mouse capture and the focus
 * while it is up. Ouvrir lays out the title and text first, sizes the window from the result, and
 * only then creates it; OnPaint draws from that stored layout. The mouse and key handlers close it
 * through Fermer, while losing the capture destroys it directly. m_bFermeture is shared by both
 * paths so that the window is destroyed once.
 */
#include "shell/help/PopupAide.h"

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "shell/help/FichierAide.h"

namespace {
constexpr int kPoliceTitre = 6;
}

CPopupAide::CPopupAide() = default;

CPopupAide::~CPopupAide() {
  if (IsCreated()) DestroyWindow();
}

int CPopupAide::Marge() const { return std::max(8, GetLargeurEcranPolices() / 64); }

bool CPopupAide::Ouvrir(const SujetAide* sujet, const std::string& texteAbsent, gfx::Point p) {
  ui::Desktop* bureau = ui::Desktop::Current();
  if (!bureau) return false;
  if (IsCreated()) DestroyWindow();
  m_bFermeture = false;
  const gfx::Size ecran = bureau->LogicalSize();
  const int marge = Marge();
  const int largeur = ecran.cx * 9 / 20;
  m_policeTitre = TheTablePolices()[kPoliceTitre];
  m_policeTitre.SetTaille(13, true);
  m_policeTitre.SetGras(true);
  m_strTitre = sujet ? sujet->titre : texteAbsent;
  m_doc = {};
  m_texte.Vider();
  if (sujet && text::ReadRtf(sujet->rtf, m_doc)) m_texte.Composer(m_doc, largeur - 2 * marge);
  m_nHautTexte = marge + m_policeTitre.GetHauteur() + marge / 2;
  // The text may be taller than the display: the window then stops a margin short of each edge and
  // the rest is cut off.
  const int hauteur = std::min(ecran.cy - 2 * marge, m_nHautTexte + m_texte.GetHauteur() + marge / 2);
  // Below and right of the point, moved in so that the whole window shows, off the edges.
  const int x = std::clamp(p.x, marge, std::max(marge, ecran.cx - largeur - marge));
  // With a display 768 high, a margin of 10 and a window of 300, a point at 700 gives 458. The
  // inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
  const int y = std::clamp(p.y, marge, std::max(marge, ecran.cy - hauteur - marge));
  if (!ui::Window::Create(nullptr, {x, y, x + largeur, y + hauteur}, 0, "help popup", true)) return false;
  BringWindowToTop();
  SetCapture();
  SetFocus();
  Invalidate();
  return true;
}

void CPopupAide::Fermer() {
  if (m_bFermeture || !IsCreated()) return;
  // Set before the capture is released, because OnCaptureChanged tests it and would otherwise
  // destroy the window itself.
  m_bFermeture = true;
  if (ui::Desktop* d = ui::Desktop::Current(); d && d->GetCapture() == this) ReleaseCapture();
  DestroyWindow();
}

void CPopupAide::OnPaint() {
  ui::PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  const gfx::Rect client = GetClientRect();
  const int marge = Marge();
  const int bord = std::max(2, GetLargeurEcranPolices() / 512);
  c.FillSolidRect(client, kEncre);
  c.FillSolidRect(client.Inflate(-bord, -bord), kFond);
  m_policeTitre.Dessiner(c, marge, marge, m_strTitre, 0, kEncre);
  m_texte.Dessiner(c, marge, m_nHautTexte, client.Inflate(-bord, -bord));
}

void CPopupAide::OnLButtonDown(ui::UINT, gfx::Point) { Fermer(); }
void CPopupAide::OnRButtonDown(ui::UINT, gfx::Point) { Fermer(); }
void CPopupAide::OnKeyDown(ui::UINT, ui::UINT, ui::UINT) { Fermer(); }

void CPopupAide::OnCaptureChanged(ui::Window* next) {
  // Another window took the mouse (a menu, a dialog): the popup has no more business on screen.
  if (next != this && !m_bFermeture && IsCreated()) {
    m_bFermeture = true;
    DestroyWindow();
  }
}
