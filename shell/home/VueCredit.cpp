/*
 * Scrolls the credits by the clock, not by counting ticks. Reading the skin sets the introduction
 * text, composes the credits to the width of their rectangle and keeps their total height; each
 * timer tick then derives the position from the time elapsed since m_nDebut and invalidates the
 * rectangle, and the drawing plays the credits at that position. The timer runs from Demarrer to
 * Arreter.
 */
#include "shell/home/VueCredit.h"

#include <exception>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/Police.h"
#include "shell/home/AppAccueil.h"
#include "shell/home/CreditsRoll.h"

VLS_IMPLEMENT_SERIAL(CVueCredit, CVueSprite, 1)

CVueCredit::CVueCredit() : CVueSprite(kNom, kGabaritDefaut) {}

CVueCredit::~CVueCredit() = default;

std::string CVueCredit::GetTitre() { return ChargerChaine(kTitre); }

gfx::Rect CVueCredit::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  Geler();
  gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(FichierEcranCourant(kNom));
  } catch (...) {
    // The freeze must be undone on this path too, or it would outlast the failed placing.
    Degeler();
    throw;  // the main window says which file and goes home
  }
  Degeler();
  return r;
}

void CVueCredit::PostCharger(CStorage& stockage) {
  const gfx::Rect texte = stockage.LireRectElement(int(kTexte));
  if (CFenTexte* f = m_fenetres.CreerFenTexte(texte, kTexte, this, kPoliceTexte, 1, 0, 0, 1)) {
    AppAccueil* app = GetAppAccueil();
    f->SetTexte(app ? app->GetTexteIntro() : std::string(), &TheTablePolices()[kPoliceTexte], 0, true, nullptr, true);
  }
  ChargerSprite(stockage, kSprite);
  m_rect = stockage.LireRectElement(kRectDefilement);
  m_nHauteur = 0;
  AppAccueil* app = GetAppAccueil();
  CreditsRoll* credits = app ? app->GetCredits() : nullptr;
  // When nothing can be composed the height stays 0, and a pass ends as soon as the position goes
  // above the rectangle's top.
  if (credits && m_pDC && credits->Composer(m_rect.Width(), m_rect.Height(), *m_pDC))
    m_nHauteur = credits->GetHauteurLigne() * credits->GetNombreLignes();
  Recommencer();
}

// The first pass starts with its first line at the top of the rectangle, so the panel shows text
// at once (whether the screen was started before or after its skin was read); later passes come
// in from the bottom.
void CVueCredit::Recommencer() {
  // Dates the start back by the time a rise through the whole rectangle takes. With a height of
  // 200 that is 10,000 ms, so OnTimer finds bottom - 200, the top.
  m_nDebut = base::clock().NowMs() - int64_t(m_rect.Height()) * kPeriode;
  m_nPosition = m_rect.top;
}

bool CVueCredit::Demarrer() {
  SetTimer(kTimerDefilement, kPeriode);
  Recommencer();
  return true;
}

bool CVueCredit::Arreter() {
  KillTimer(kTimerDefilement);
  return true;
}

void CVueCredit::OnTimer(ui::UINT id) {
  if (id == kTimerDefilement) {
    const int64_t maintenant = base::clock().NowMs();
    // A late tick makes a larger step instead of slowing the roll: 1,000 ms after the start the
    // text stands 20 pixels above the bottom.
    m_nPosition = m_rect.bottom - int((maintenant - m_nDebut) / kPeriode);
    if (m_nPosition < m_rect.top - m_nHauteur) {
      m_nDebut = maintenant;
      m_nPosition = m_rect.bottom;
    }
    Invalider(m_rect);
  }
  CVueSprite::OnTimer(id);
}

void CVueCredit::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  AppAccueil* app = GetAppAccueil();
  CreditsRoll* credits = app ? app->GetCredits() : nullptr;
  if (!m_pDC || !credits || !credits->IsCompose()) return;
  const gfx::Rect zone = r ? r->Intersect(m_rect) : m_rect;
  if (zone.IsEmpty()) return;
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  // The zone is in view coordinates; the clip needs both the view's origin and the DC's added.
  m_pDC->SetClip(zone.Offset(m_origine).Offset(m_pDC->GetOrigin()));
  credits->Jouer(*m_pDC, {m_origine.x + m_rect.left, m_origine.y + m_nPosition});
  m_pDC->SetClip(avant);
}

CContexte* CVueCredit::GetContexte() { return m_pContexte ? m_pContexte->Clone() : nullptr; }

void CVueCredit::SetContexte(CContexte* contexte) {
  // Keeps its own copy, so the argument stays the caller's; null leaves the place already held.
  if (contexte) m_pContexte.reset(contexte->Clone());
}
