/*
 * Draws voice curves and a score in panes that are painted through their parent: Dessiner draws at
 * the pane's place in the parent's canvas, and Invalider asks the parent to refresh that place.
 * Curve bytes form one block, m_nLargeur amplitudes then m_nLargeur pitches, either owned in
 * m_propres or borrowed through SetSerie. The play cursor and the selection band are also put
 * straight on the window by inversion, where drawing the same shape again removes it, so the
 * stored positions must match what is on screen.
 */
#include "speech/curves/FenCourbe.h"

#include <algorithm>
#include <new>

#include "coursedata/config/Preferences.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/vue/BufferView.h"
#include "speech/sound/CSound.h"

namespace {

// A static inside the function exists from its first use, whatever the start-up order of other
// files. While it is empty, the preferences are read.
std::function<int()>& Lecteur() {
  static std::function<int()> f;
  return f;
}

// The least width in pixels of a selection that FinSelection keeps.
constexpr int kEcartSelection = 15;
constexpr int kCurseurPane = 1;

// The pane's place handed to its screen: a back-buffered screen refreshes it from its buffer,
// any other parent repaints it.
void Rafraichir(CFenFille& pane) {
  ui::Window* parent = pane.GetParentEcran();
  if (!parent || !pane.IsCreated()) return;
  const gfx::Rect r = pane.GetRectInParent();
  if (auto* ecran = dynamic_cast<CInvalidable*>(parent)) ecran->Invalider(r);
  else if (auto* vue = dynamic_cast<CBufferView*>(parent)) vue->Invalider(r);
  else parent->InvalidateRect(&r, true);
}

}  // namespace

void SetLecteurModeAffichageVoix(std::function<int()> lecteur) { Lecteur() = std::move(lecteur); }

int GetModeAffichageVoix() {
  const int mode = Lecteur() ? Lecteur()() : ThePreferences().GetInt("MAIN", "VoiceDisplayMode", 0);
  return mode >= 1 && mode <= 3 ? mode : 1;
}

// ---- CFenCourbe ----

void CFenCourbe::Calculer(CSound& son, gfx::Color couleur) {
  m_couleur = couleur;
  // A block is made when there is none or the one shown is borrowed; otherwise the pane's own
  // block is reused with its width. A pane 200 wide gets 400 bytes, amplitudes at 0 to 199 and
  // pitches at 200 to 399.
  if (!m_pCourbes || !m_bProprietaire) {
    const int largeur = IsCreated() ? GetClientRect().Width() : 0;
    try {
      m_propres.assign(size_t(std::max(0, largeur)) * 2, 0);
    } catch (const std::bad_alloc&) {
      m_propres.clear();
    }
    // Without a width or memory the pane has no curves, and Dessiner then draws only the rest.
    if (largeur <= 0 || m_propres.empty()) {
      m_pCourbes = nullptr;
      m_nLargeur = 0;
      m_bProprietaire = false;
      return;
    }
    m_nLargeur = largeur;
    m_pCourbes = m_propres.data();
    m_bProprietaire = true;
  }
  const int mode = GetModeAffichageVoix();
  uint8_t* amplitude = (mode == 1 || mode == 3) ? m_propres.data() : nullptr;
  uint8_t* hauteur = (mode == 2 || mode == 3) ? m_propres.data() + m_nLargeur : nullptr;
  // The last argument is half the client height less 2, 48 for a pane 100 high, because Dessiner
  // measures the values from the middle line.
  son.GetCourbes(amplitude, hauteur, m_nLargeur, 1, GetClientRect().Height() / 2 - 2);
  Invalider();
}

// Only the pointer is kept: the block must hold twice `largeur` bytes and stay alive until another
// series or a calculation replaces it. A null block gives width 0, which also makes the three
// mouse selection methods do nothing.
void CFenCourbe::SetSerie(const uint8_t* courbes, int largeur, gfx::Color couleur) {
  m_propres.clear();
  m_bProprietaire = false;
  m_pCourbes = courbes;
  m_nLargeur = courbes ? std::max(0, largeur) : 0;
  m_couleur = couleur;
  Invalider();
}

bool CFenCourbe::Dessiner(gfx::Canvas* dc, int ox, int oy, const gfx::Rect* clip, const gfx::Img*) {
  if (!dc) return true;
  const gfx::Point ancienne = dc->GetOrigin();
  dc->SetOrigin({ancienne.x + ox, ancienne.y + oy});
  Dessiner(dc, clip);
  dc->SetOrigin(ancienne);
  return true;
}

bool CFenCourbe::Dessiner(gfx::Canvas* dc, const gfx::Rect* clip) {
  if (!dc || !IsCreated()) return true;
  const gfx::Rect r = GetRectInParent();
  if (clip && !r.Inflate(2, 2, 1, 1).Intersects(*clip)) return true;
  // A disabled pane keeps what the canvas already holds there; it is greyed last, over the curves
  // and the band.
  if (!m_bDesactive) dc->FillSolidRect(r, gfx::PALETTERGB(255, 255, 255));
  CDibDC::DessinerCadre3D(*dc, r);
  if (m_pCourbes && m_nLargeur > 0) {
    const int milieu = (r.top + r.bottom) / 2;
    const gfx::Pen ancien = dc->GetPen();
    // Only the columns the curves have: a take's curves may be narrower than the pane.
    const int colonnes = std::min(r.Width(), m_nLargeur);
    for (int i = 0; i < colonnes; ++i) {
      const int mode = GetModeAffichageVoix();
      const int x = r.left + i;
      if (mode == 1 || mode == 3) {
        const int a = m_pCourbes[i];
        dc->SelectPen({gfx::PS_SOLID, 1, m_couleur});
        // With the middle at 150, an amplitude of 20 runs from 130 to 170. Zero would give a line
        // without length, so one pixel marks the middle.
        if (a) {
          dc->MoveTo(x, milieu - a);
          dc->LineTo(x, milieu + a);
        } else {
          dc->SetPixelV(x, milieu, m_couleur);
        }
      }
      if (mode == 2 || mode == 3) {
        // Pitches start at m_nLargeur, not at the number of columns drawn. With the middle at 150,
        // a pitch of 30 gives a tick from 118 to 122; zero leaves a gap.
        const int p = m_pCourbes[m_nLargeur + i];
        if (p) {
          // Held inside the pane: curves made for a taller pane (a take shown in another) ran
          // over its frame and the pane above.
          const int haut = std::clamp(milieu - p - 2, r.top, r.bottom - 1), bas = std::clamp(milieu - p + 2, haut + 1, r.bottom);
          dc->SelectPen({gfx::PS_SOLID, 1, gfx::RGB(0, 0, 255)});
          dc->MoveTo(x, haut);
          dc->LineTo(x, bas);
        }
      }
    }
    dc->SelectPen(ancien);
  }
  if (m_bSelection) {
    // During a drag the end may lie left of the start, so the two are put in order for the
    // rectangle.
    const int a = std::min(m_nDebutSelection, m_nFinSelection), b = std::max(m_nDebutSelection, m_nFinSelection);
    dc->PatBlt({r.left + a, r.top, r.left + b, r.bottom}, gfx::DSTINVERT);
  }
  if (m_bDesactive) CDibDC::Griser(*dc, r);
  Invalidate(false);
  return true;
}

void CFenCourbe::SetCurseur(float fraction) {
  if (!IsCreated()) return;
  const gfx::Rect c = GetClientRect();
  ui::ClientDC client(this);
  gfx::Canvas& dc = client.Canvas();
  const int mix = dc.SetROP2(gfx::R2_XORPEN);
  const gfx::Pen ancien = dc.SelectPen({gfx::PS_SOLID, 3, gfx::RGB(255, 255, 255)});
  auto ligne = [&](int x) {
    dc.MoveTo(x, c.top);
    dc.LineTo(x, c.bottom);
  };
  // In XOR mode a second pass over the old line erases it. At a fraction of 0.5 in a pane 200 wide
  // the new line is at x = 100; position 0 stands for no cursor, so nothing is drawn there.
  if (m_nCurseur > 0) ligne(m_nCurseur);
  if (fraction != -1.0f) {
    m_nCurseur = int(fraction * float(c.Width()));
    if (m_nCurseur > 0) ligne(m_nCurseur);
    else m_nCurseur = 0;
  } else {
    m_nCurseur = 0;
  }
  dc.SelectPen(ancien);
  dc.SetROP2(mix);
}

void CFenCourbe::Inverser(int x1, int x2, gfx::Canvas* dc) {
  if (x1 == x2 || !IsCreated()) return;
  // The left column is included and the right one is not, so neighbouring bands meet without
  // inverting a column twice.
  const int a = std::min(x1, x2), b = std::max(x1, x2);
  const gfx::Rect c = GetClientRect();
  {
    ui::ClientDC client(this);
    client->PatBlt({a, c.top, b, c.bottom}, gfx::DSTINVERT);
  }
  // The same band is inverted in the caller's canvas, so that a later refresh from it agrees with
  // the window.
  if (dc) {
    const gfx::Rect r = GetRectInParent();
    dc->PatBlt({r.left + a, r.top, r.left + b, r.bottom}, gfx::DSTINVERT);
  }
}

void CFenCourbe::DebutSelection(int x, gfx::Canvas* dc) {
  if (!m_nLargeur) return;
  // Inverting the old band removes it; the new one is empty and shows nothing until it is
  // extended.
  if (m_bSelection) Inverser(m_nDebutSelection, m_nFinSelection, dc);
  m_bSelection = true;
  m_nDebutSelection = m_nFinSelection = x;
}

void CFenCourbe::EtendreSelection(int x, gfx::Canvas* dc) {
  if (!m_nLargeur) return;
  // Only the strip between the old end and x changes. From start 10 and end 50, moving to 70
  // inverts 50 to 69, moving to 30 restores 30 to 49, and moving to 0 restores 10 to 49 and
  // inverts 0 to 9.
  Inverser(m_nFinSelection, x, dc);
  m_nFinSelection = x;
}

void CFenCourbe::FinSelection(int x, gfx::Canvas* dc) {
  if (!m_nLargeur) return;
  // The band shown runs from the start to the last extension; bring it to x first.
  Inverser(m_nFinSelection, x, dc);
  m_nFinSelection = x;
  // Pressed at 100 and released at 80, the selection is kept and stored as 80 to 100. Released at
  // 110 it is only 10 wide, so the band is inverted back and the selection dropped.
  if (std::abs(x - m_nDebutSelection) >= kEcartSelection) {
    if (x < m_nDebutSelection) std::swap(m_nDebutSelection, m_nFinSelection);
    return;
  }
  Inverser(m_nDebutSelection, x, dc);
  m_bSelection = false;
  m_nDebutSelection = m_nFinSelection = 0;
}

void CFenCourbe::EffacerSelection() {
  if (!m_bSelection && !m_nDebutSelection && !m_nFinSelection) return;
  m_bSelection = false;
  m_nDebutSelection = m_nFinSelection = 0;
  Invalider();
}

// The bounds are written even when the result is false, and are in order only once FinSelection
// has run.
bool CFenCourbe::GetSelection(int& debut, int& fin) const {
  debut = m_nDebutSelection;
  fin = m_nFinSelection;
  return m_bSelection;
}

bool CFenCourbe::OnSetCursor(ui::Window*, ui::UINT, ui::UINT) {
  CDovraneCursor& c = CurseurGlobal();
  const int type = m_bDesactive ? 0 : kCurseurPane;
  if (c.IsAttente()) {
    c.SetType(type);  // shown when the busy state ends
  } else if (c.IsControle()) {
    c.SetType(type);
    c.Afficher(c.GetTypeControle());  // the control keeps the cursor it shows
  } else {
    c.SetType(type);
    c.Afficher(type);
  }
  return true;
}

void CFenCourbe::Transmettre(ui::UINT msg, ui::UINT flags, gfx::Point p) {
  if (!m_pParent || !m_pParent->IsCreated()) return;
  // The point goes through screen coordinates to the parent's client area, since the parent reads
  // it as its own mouse message.
  const gfx::Point q = m_pParent->ScreenToClient(ClientToScreen(p));
  m_pParent->SendMessage(msg, flags, ui::MAKELPARAM(q.x, q.y));
}

void CFenCourbe::OnLButtonDown(ui::UINT flags, gfx::Point p) { Transmettre(ui::WM_LBUTTONDOWN, flags, p); }
void CFenCourbe::OnMouseMove(ui::UINT flags, gfx::Point p) { Transmettre(ui::WM_MOUSEMOVE, flags, p); }
void CFenCourbe::OnLButtonUp(ui::UINT flags, gfx::Point p) { Transmettre(ui::WM_LBUTTONUP, flags, p); }

void CFenCourbe::Invalider() { Rafraichir(*this); }

// ---- CFenCarre ----

void CFenCarre::Invalider() { Rafraichir(*this); }

void CFenCarre::SetCouleurs(int seuil, gfx::Color dessous, gfx::Color dessus) {
  m_nSeuil = seuil;
  m_dessous = dessous;
  m_dessus = dessus;
  Invalider();
}

void CFenCarre::SetScore(int score) {
  if (score == m_nScore) return;
  m_nScore = score;
  Invalider();
}

bool CFenCarre::Dessiner(gfx::Canvas* dc, int ox, int oy, const gfx::Rect* clip, const gfx::Img* image) {
  if (!dc) return true;
  const gfx::Point ancienne = dc->GetOrigin();
  dc->SetOrigin({ancienne.x + ox, ancienne.y + oy});
  Dessiner(dc, clip, image);
  dc->SetOrigin(ancienne);
  return true;
}

bool CFenCarre::Dessiner(gfx::Canvas* dc, const gfx::Rect* clip, const gfx::Img* image) {
  if (!dc || !IsCreated()) return true;
  const gfx::Rect r = GetRectInParent();
  if (clip && !r.Intersects(*clip)) return true;
  // The background is copied from the same coordinates as the pane's place in the parent, which
  // wipes squares left by a higher score.
  if (image) dc->BitBlt(r.left, r.top, r.Width(), r.Height(), *image, r.left, r.top);
  // A score equal to the threshold already takes the upper colour.
  const gfx::Color couleur = m_nScore < m_nSeuil ? m_dessous : m_dessus;
  // A pane 70 wide gives steps of 10: each square is 8 wide with a gap of 2, and a score of 3
  // fills from 0, 10 and 20.
  const int pas = r.Width() / kScoreMax;
  // A score outside 0 to 7 would draw past the pane: it is held to the seven squares.
  const int n = std::clamp(m_nScore, 0, kScoreMax);
  for (int i = 0; i < n; ++i) dc->FillSolidRect({r.left + i * pas, r.top, r.left + i * pas + pas - 2, r.bottom}, couleur);
  return true;
}
