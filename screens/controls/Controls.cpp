/*
 * Turns the page's mouse positions into state changes of push buttons, sliders and check boxes,
 * and reports user actions back to the page. ControlList passes an event to its controls, CCtrl
 * reduces it to an inside or outside event, and TraiterEvenement looks up the next state in a
 * table. Entrer then stores the state and updates the sprite button; a click or a toggle ends in
 * Envoyer. The slider stores no value: it derives it from the knob's rectangle, read back from the
 * sprite after a move.
 */
#include "screens/controls/Controls.h"

#include <algorithm>

// ---- CCtrl

bool CCtrl::OnLButtonUp(int x, int y) {
  const bool dedans = Dedans(x, y);
  TraiterEvenement(dedans ? kLacheDedans : kLacheDehors);
  return dedans;
}

bool CCtrl::OnLButtonDown(int x, int y) {
  const bool dedans = Dedans(x, y);
  TraiterEvenement(dedans ? kPresseDedans : kPresseDehors);
  return dedans;
}

bool CCtrl::OnMouseMove(int x, int y, bool boutonTenu) {
  const bool dedans = Dedans(x, y);
  if (boutonTenu)
    TraiterEvenement(dedans ? kGlisseDedans : kGlisseDehors);
  else
    TraiterEvenement(dedans ? kDedans : kDehors);
  return dedans;
}

void CCtrl::Envoyer(ui::LPARAM l) {
  ui::Window* w = m_pPage ? m_pPage->GetFenetre() : nullptr;
  if (w) w->SendMessage(ui::WM_CHAR, static_cast<ui::WPARAM>(m_nId), l);
}

// ---- CPushButton

namespace {
constexpr int kReste = -1;
// Next state of a push button in states 1 to 3 for the mouse events 0 to 7.
constexpr int kPoussoir[3][8] = {
    {2, 1, 1, 1, 1, 1, 3, kReste},
    {kReste, 1, kReste, 1, kReste, 1, 3, 1},
    {kReste, 1, kReste, 1, 2, 1, kReste, 1},
};
// Next state of a check box in states 2 to 5.
constexpr int kCase[4][8] = {
    {4, kReste, kReste, kReste, kReste, kReste, kReste, kReste},
    {5, kReste, kReste, kReste, kReste, kReste, kReste, kReste},
    {kReste, 2, kReste, 2, kReste, kReste, 5, kReste},
    {kReste, 3, kReste, 3, kReste, kReste, 4, kReste},
};
constexpr int kBoutonInactif = 3;

// Enables the button and gives it a look when it is then enabled and visible.
void Activer(IBoutonCtrl* b, int look, int jeu) {
  if (!b) return;
  b->SetActif(true);
  if (b->GetEtat() != kBoutonInactif && b->IsVisible()) b->SetEtat(look, jeu);
}
}  // namespace

CPushButton::CPushButton(IPageCtrl* page, int id) : CCtrl(page, id) {
  m_pBouton = page ? page->GetBouton(id) : nullptr;
  LireRect();
  Activer(m_pBouton, 0, m_pBouton ? m_pBouton->GetJeu() : 1);
}

void CPushButton::LireRect() {
  if (m_pBouton) {
    const gfx::Rect r = m_pBouton->GetRect();
    CCtrl::SetRect(r.left, r.top, r.right, r.bottom);
  }
}

void CPushButton::SetActif(bool actif) {
  TraiterEvenement(actif ? kActiver : kDesactiver);
  CCtrl::SetActif(actif);
}

void CPushButton::Look(int look) { Activer(m_pBouton, look, m_pBouton ? m_pBouton->GetJeu() : 1); }

void CPushButton::Entrer(int etat) {
  m_nEtat = etat;
  switch (etat) {
    case kInactif:
      if (m_pBouton) m_pBouton->SetActif(false);
      break;
    case kNormal: Look(0); break;
    case kSurvole: Look(2); break;
    case kPresse: Look(1); break;
    default: break;
  }
}

void CPushButton::SetEtat(int etat) {
  if (etat >= kInactif && etat <= kPresse) Entrer(etat);
}

bool CPushButton::TraiterEvenement(int evenement) {
  if (evenement == kActiver) {
    Entrer(kNormal);
    m_bActif = true;
    return false;
  }
  if (evenement == kDesactiver) {
    Entrer(kInactif);
    m_bActif = false;
    return false;
  }
  if (m_nEtat == kInactif || m_nEtat < kInactif || m_nEtat > kPresse) return false;
  if (evenement < 0 || evenement > 7) return false;
  // A press dragged off the button goes from 3 to 1, and dragging back in keeps it at 1, so a
  // release there is no click.
  const int suivant = kPoussoir[m_nEtat - 1][evenement];
  if (suivant == kReste || suivant == m_nEtat) return false;
  // Worked out before Entrer overwrites the state; the page is told only afterwards, when the
  // button is already in its hovered state.
  const bool clic = m_nEtat == kPresse && evenement == kLacheDedans;
  Entrer(suivant);
  if (clic) Envoyer(0);
  return true;
}

// ---- CSlideButton

CSlideButton::CSlideButton(IPageCtrl* page, int idBouton, int gauche, int haut, int droite, int bas)
    : CPushButton(page, idBouton), m_piste(gauche, haut, droite, bas) {}

void CSlideButton::SetPlage(int minimum, int maximum) {
  m_nMin = minimum;
  m_nMax = maximum;
}

float CSlideButton::GetPosition() const {
  const int w = m_piste.Width();
  if (w <= 0) return 0.0f;  // an empty track has no position
  const int c = m_rect.left + m_rect.Width() / 2;
  return static_cast<float>(std::max(c - m_piste.left, 0)) / static_cast<float>(w);
}

// Rounds to the nearest value: with a range of 10 to 20 and the knob a quarter along, 10 * 0.25 +
// 0.5 is 3, which gives 13.
int CSlideButton::GetValeur() const {
  return m_nMin + static_cast<int>(static_cast<float>(m_nMax - m_nMin) * GetPosition() + 0.5f);
}

// Answers the offset from m_nMin, so callers add m_nMin. A point left of the track counts as 0;
// the right end is not limited here, so callers keep x on the track.
int CSlideButton::ValeurSous(int x) const {
  const int w = m_piste.Width();
  if (w <= 0) return 0;
  return static_cast<int>(static_cast<float>(std::max(x - m_piste.left, 0)) / static_cast<float>(w) *
                              static_cast<float>(m_nMax - m_nMin) +
                          0.5f);
}

void CSlideButton::PlacerGauche(int gauche) {
  if (!m_pBouton) return;
  m_pBouton->SetPosition({gauche, m_rect.top});
  LireRect();
}

void CSlideButton::PlacerPosition(float q) {
  q = std::clamp(q, 0.0f, 1.0f);
  const float x = static_cast<float>(m_piste.left) + q * static_cast<float>(m_piste.Width()) -
                  static_cast<float>(m_rect.Width()) * 0.5f;
  PlacerGauche(static_cast<int>(x));
}

void CSlideButton::SetValeur(int valeur) {
  // std::clamp needs its bounds in order, and the range may run backwards: from 100 to 0, the
  // value 25 lies at -75 / -100 = 0.75.
  valeur = std::clamp(valeur, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
  // An empty range puts the knob at the start instead of dividing by zero.
  const float q = m_nMax == m_nMin ? 0.0f
                                   : static_cast<float>(valeur - m_nMin) / static_cast<float>(m_nMax - m_nMin);
  PlacerPosition(q);
}

// The knob jumps to the pointer before the state machine runs, so the same press can land inside
// it and start a drag. If the value would not change, the knob stays where it is.
bool CSlideButton::OnLButtonDown(int x, int y) {
  if (m_bActif && m_piste.Contains({x, y})) {
    const int v = m_nMin + ValeurSous(x);
    if (v != GetValeur()) SetValeur(v);
  }
  return CCtrl::OnLButtonDown(x, y);
}

bool CSlideButton::OnMouseMove(int x, int y, bool boutonTenu) {
  const bool dedans = Dedans(x, y);
  if (!m_bActif) return dedans;
  ui::Window* page = m_pPage ? m_pPage->GetFenetre() : nullptr;
  if (m_nEtat != kPresse) {
    // After the release the state is no longer kPresse, so the first move gives back the capture
    // taken by the drag.
    if (page && ui::Window::GetCapture() == page) ui::Window::ReleaseCapture();
    CCtrl::OnMouseMove(x, y, boutonTenu);
    return dedans;
  }
  // The state machine gets no moves during a drag: kGlisseDehors would take it to kNormal as soon
  // as the pointer left the knob.
  if (page) page->SetCapture();
  if (m_bLibre) {
    const int cx = std::clamp(x, m_piste.left, std::max(m_piste.left, m_piste.right));
    PlacerGauche(cx - m_rect.Width() / 2);
  } else {
    const int v = m_nMin + ValeurSous(std::clamp(x, m_piste.left, std::max(m_piste.left, m_piste.right)));
    if (v != GetValeur()) SetValeur(v);
  }
  return dedans;
}

// ---- CCheckButton

CCheckButton::CCheckButton(IPageCtrl* page, int id) : CCtrl(page, id) {
  m_pBouton = page ? page->GetBouton(id) : nullptr;
  if (m_pBouton) {
    const gfx::Rect r = m_pBouton->GetRect();
    CCtrl::SetRect(r.left, r.top, r.right, r.bottom);
  }
  const bool actif = m_pBouton && m_pBouton->GetEtat() != kBoutonInactif;
  m_bActif = actif;
  Entrer(actif ? 3 : 1);
}

// Even states are checked and odd ones unchecked: 0 and 1 inactive, 2 and 3 normal, 4 and 5
// hovered. The image set is changed first, since Activer skips a disabled or hidden button.
void CCheckButton::Entrer(int etat) {
  m_nEtat = etat;
  if (!m_pBouton) return;
  const int jeu = IsCoche() ? 2 : 1;
  m_pBouton->SetEtat(m_pBouton->GetEtat(), jeu);
  if (etat <= 1)
    m_pBouton->SetActif(false);
  else
    Activer(m_pBouton, etat <= 3 ? 0 : 2, jeu);
}

void CCheckButton::SetActif(bool actif) {
  TraiterEvenement(actif ? kActiver : kDesactiver);
  CCtrl::SetActif(actif);
}

// Enters the state without an event, so the page gets no WM_CHAR.
void CCheckButton::SetCoche(bool coche) {
  if (coche)
    Entrer(m_bActif ? 2 : 0);
  else
    Entrer(m_bActif ? 3 : 1);
}

bool CCheckButton::TraiterEvenement(int evenement) {
  if (evenement == kActiver) {
    // IsCoche reads the old state, so the check survives enabling: 0 becomes 2 and 1 becomes 3.
    Entrer(IsCoche() ? 2 : 3);
    m_bActif = true;
    return false;
  }
  if (evenement == kDesactiver) {
    Entrer(IsCoche() ? 0 : 1);
    m_bActif = false;
    return false;
  }
  if (m_nEtat < 2 || m_nEtat > 5 || evenement < 0 || evenement > 7) return false;
  const int suivant = kCase[m_nEtat - 2][evenement];
  if (suivant == kReste || suivant == m_nEtat) return false;
  const int avant = m_nEtat;
  Entrer(suivant);
  // The box toggles at the press, not the release, and only from a hovered state, so a move over
  // it must come first.
  if (avant == 4 && suivant == 5) Envoyer(0);
  if (avant == 5 && suivant == 4) Envoyer(1);
  return true;
}

// ---- ControlList

void ControlList::OnLButtonDown(gfx::Point p) {
  // Controls away from the pointer need the event too, to leave their hovered or pressed state. A
  // page handler reached from here must not call Ajouter or Vider, which would invalidate the
  // loop.
  for (CCtrl* c : m_liste) c->OnLButtonDown(p.x, p.y);
}

void ControlList::OnLButtonUp(gfx::Point p) {
  for (CCtrl* c : m_liste) c->OnLButtonUp(p.x, p.y);
}

void ControlList::OnMouseMove(gfx::Point p, bool boutonTenu) {
  for (CCtrl* c : m_liste) c->OnMouseMove(p.x, p.y, boutonTenu);
}

CCtrl* ControlList::Chercher(int id) const {
  for (CCtrl* c : m_liste)
    if (c->GetId() == id) return c;
  return nullptr;
}

// Pointers obtained from Chercher are dangling after this.
void ControlList::Vider() {
  for (CCtrl* c : m_liste) delete c;
  m_liste.clear();
}
