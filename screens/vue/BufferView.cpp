/*
 * Composes a screen's pixels in a borrowed back buffer and copies the changed parts to its window.
 * Invalider queues client rectangles and posts WM_RAFRAICHIR; the handler calls Rafraichir, which
 * redraws the background and then the elements for the queued rectangles before copying them out.
 * Placer has to run first, because it supplies the buffer and the origin that turns client
 * coordinates into buffer ones. Until then the background and the copy are skipped.
 */
#include "screens/vue/BufferView.h"

#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"

VLS_IMPLEMENT_SERIAL(CBufferView, CVueBase, 1)

int CInterfaceControle::Detacher() {
  m_pVue = nullptr;
  m_pDC = nullptr;
  return 0;
}

bool CInterfaceControle::Charger(CBufferView*, CStorage&) { return true; }

gfx::Rect CInterfaceControle::Placer(CDibDC* dc, int, int, int, int, int, int) {
  m_pDC = dc;
  return {};
}

CBufferView::CBufferView() = default;
CBufferView::CBufferView(const char* nom, int gabarit) : CVueBase(nom, gabarit) {}

CBufferView::~CBufferView() {
  // A shared background still belongs to the parent screen, so only an own one is freed. The
  // elements in the list are not freed here either.
  if (m_bFondPropre) delete m_pFond;
}

void CBufferView::AppliquerPalette() {
  if (m_pDC) m_pDC->AppliquerPalette(1, this);
}

void CBufferView::DessinerZone(const gfx::Rect* r) {
  gfx::Rect zone = r ? *r : GetClientRect();
  DessinerFond(&zone);
  for (CInterfaceControle* c : m_controles) c->Dessiner(zone);
}

void CBufferView::Invalider(const gfx::Rect& r) {
  // Only the newest rectangle is tested. With (0,0,10,10) pending, (5,5,20,20) turns it into
  // (0,0,20,20) and posts nothing, since a message was posted when the first was queued.
  if (!m_zones.empty() && m_zones.front().Intersects(r)) {
    m_zones.front() = m_zones.front().Union(r);
    return;
  }
  m_zones.push_front(r);
  PostMessage(WM_RAFRAICHIR);
}

void CBufferView::Rafraichir(gfx::Canvas* dc) {
  if (m_nGel > 0 || !IsCreated() || !IsWindowVisible()) return;
  ui::Hwnd h = GetSafeHwnd();
  for (const gfx::Rect& r : m_zones) DessinerZone(&r);
  // Drawing runs the elements' virtual code, which could destroy this window. The handle saved
  // beforehand is looked up so that no member is touched once the window is gone.
  if (!ui::Window::FromHandle(h)) return;
  if (dc) {
    AfficherBuffer(*dc, nullptr);
    m_zones.clear();
    return;
  }
  ui::ClientDC client(this);
  while (!m_zones.empty()) {
    gfx::Rect r = m_zones.front();
    m_zones.pop_front();
    AfficherBuffer(client.Canvas(), &r);
  }
}

void CBufferView::AfficherBuffer(gfx::Canvas& dc, const gfx::Rect* r) {
  if (!m_pDC) return;
  gfx::Rect zone = r ? *r : dc.GetClipBox();
  if (zone.IsEmpty()) return;
  TablePalettes& tp = TablePalettes::Instance();
  ui::Desktop* d = ui::Desktop::Current();
  if (tp.globale && d) d->RealizePalette(*tp.globale);
  // The source is shifted by the origin: with origin (100,50), client point (10,20) is read from
  // buffer point (110,70).
  m_pDC->Afficher(dc, zone, {zone.left + m_origine.x, zone.top + m_origine.y});
}

void CBufferView::DessinerFond(const gfx::Rect* r) {
  if (!m_pFond || !m_pDC) return;
  gfx::Rect zone = GetClientRect().Intersect({0, 0, m_pFond->GetWidth() + 1, m_pFond->GetHeight() + 1});
  if (r) zone = zone.Intersect(*r);
  if (zone.IsEmpty()) return;
  gfx::Rect dest = zone.Offset(m_origine);
  // A shared background is the parent's picture: a page takes it at its own place.
  gfx::Point src = m_bFondPropre ? zone.TopLeft() : dest.TopLeft();
  m_pDC->GetImage().CopyBits(dest.left, dest.top, *m_pFond, gfx::Rect(src, zone.GetSize()));
}

bool CBufferView::SetFond(gfx::Img* fond) {
  // Giving the current picture again must not free it, hence the pointer comparison.
  if (m_bFondPropre && m_pFond != fond) delete m_pFond;
  m_pFond = fond;
  m_bFondPropre = true;
  m_zones.clear();
  m_nPeriode = 0;
  if (m_pDC && TablePalettes::Instance().globale) m_pDC->SetPaletteImage(TablePalettes::Instance().globale.get());
  return true;
}

bool CBufferView::PartagerFond() {
  auto* parent = dynamic_cast<CBufferView*>(m_pParentEcran);
  if (!parent) return false;
  if (m_bFondPropre) delete m_pFond;
  m_pFond = parent->m_pFond;
  m_bFondPropre = false;
  return true;
}

void CBufferView::Reinitialiser() {
  if (m_bFondPropre) delete m_pFond;
  m_pFond = nullptr;
  m_bFondPropre = false;
  m_zones.clear();
  m_nPeriode = 0;
}

void CBufferView::Degeler() {
  // Freezes nest: after two calls of Geler only the second Degeler refreshes, and a call too many
  // is ignored.
  if (m_nGel > 0 && --m_nGel == 0) Rafraichir();
}

void CBufferView::ArreterTimer() { KillTimer(kTimerAnimation); }

void CBufferView::DemarrerTimer(int periode) {
  m_nPeriode = periode;
  if (periode > 0) SetTimer(kTimerAnimation, ui::UINT(periode));
}

void CBufferView::RedemarrerTimer() {
  // ArreterTimer leaves the period in place, so the timer resumes here at the same pace; a period
  // of 0 sets no timer.
  if (m_nPeriode > 0) SetTimer(kTimerAnimation, ui::UINT(m_nPeriode));
}

void CBufferView::OnDraw(gfx::Canvas& dc) { AfficherBuffer(dc, nullptr); }

int CBufferView::AjouterControle(CInterfaceControle* c) {
  for (size_t i = 0; i < m_controles.size(); ++i)
    if (m_controles[i] == c) return int(i);
  c->SetVue(this);
  m_controles.push_back(c);
  return int(m_controles.size()) - 1;
}

gfx::Rect CBufferView::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  gfx::Rect r = CVueBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  m_pDC = dc;
  m_origine = {origineX, origineY};
  for (CInterfaceControle* c : m_controles) c->Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  AppliquerPalette();
  return r;
}

bool CBufferView::Desactiver() {
  for (CInterfaceControle* c : m_controles) c->Detacher();
  return CVueBase::Desactiver();
}

int CBufferView::RealiserPalette(ui::WPARAM) {
  TablePalettes& tp = TablePalettes::Instance();
  ui::Desktop* d = ui::Desktop::Current();
  if (!tp.globale || !d) return 0;
  int changes = d->RealizePalette(*tp.globale);
  if (changes > 0) {
    if (m_pDC) m_pDC->SetPaletteImage(tp.globale.get());
    Invalidate(true);
  }
  return changes;
}

ui::LRESULT CBufferView::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case WM_RAFRAICHIR:
      Rafraichir();
      return 1;
    case ui::WM_PALETTECHANGED:
      // The message names the window that caused the change. Answering its own would have the
      // screen realise the palette again in reply to itself.
      if (ui::Hwnd(w) != GetSafeHwnd()) RealiserPalette(w);
      return 0;
    case ui::WM_QUERYNEWPALETTE:
      return RealiserPalette(0) > 0 ? 1 : 0;
    default:
      return CVueBase::WindowProc(msg, w, l);
  }
}

namespace {
bool g_bAffichage8Bits = false;
}

bool IsAffichage8Bits() {
  ui::Desktop* d = ui::Desktop::Current();
  // A depth of 8 answers true and 16 false; without a desktop the answer is true.
  return d ? d->Depth() < 9 : true;
}
void NoterAffichage8Bits() { g_bAffichage8Bits = IsAffichage8Bits(); }
bool GetAffichage8BitsNote() { return g_bAffichage8Bits; }
