#include "speech/reco/PaveReco.h"

#include "coursedata/lang/ResourceStrings.h"
#include "screens/vue/BufferView.h"

CPaveReco::CPaveReco() = default;

CPaveReco::~CPaveReco() = default;

bool CPaveReco::Minuteur() {
  // The panel's timers need a window of the kit; it is made, hidden, on first use.
  if (IsCreated()) return true;
  return Create(nullptr, {0, 0, 0, 0}, 0, "PaveReco", false);
}

bool CPaveReco::VueVivante() const {
  return m_pVue && m_hVue && ui::Window::FromHandle(m_hVue) == m_pVue;
}

void CPaveReco::Invalider() {
  if (VueVivante()) m_pVue->Invalider(m_rect);
}

void CPaveReco::Charger(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode) {
  if (IsCreated()) {
    KillTimer(kTimerClignotement);
    KillTimer(kTimerRestauration);
    KillTimer(kTimerRetour);
  }
  m_pVue = vue;
  m_hVue = vue ? vue->GetSafeHwnd() : 0;
  m_pDC = dc;
  m_rect = rect;
  m_bRetour = mode == 1;
  m_strMessage = ChargerChaine(kTexteTraitement);
  m_bMessageColore = false;
  m_bMarque = false;
  Invalider();
}

void CPaveReco::Detacher() {
  Invalider();
  if (IsCreated()) {
    KillTimer(kTimerClignotement);
    KillTimer(kTimerRestauration);
    KillTimer(kTimerRetour);
  }
  m_pVue = nullptr;
  m_hVue = 0;
  m_pDC = nullptr;
}

void CPaveReco::SetEtat(int etat) {
  if (!VueVivante()) return;
  m_nEtat = etat;
  if (etat != kEnregistrement && IsCreated()) KillTimer(kTimerClignotement);
  if (etat != kMessage && IsCreated()) KillTimer(kTimerRetour);
  m_bMarque = etat >= kPret && etat <= kMessage;
  switch (etat) {
    case kEnregistrement:
      if (Minuteur()) SetTimer(kTimerClignotement, kPeriodeClignotement);
      break;
    case kTraitement:
      m_strMessage = ChargerChaine(kTexteTraitement);
      m_bMessageColore = false;
      break;
    case kMessage:
      m_bMessageColore = true;
      if (Minuteur()) {
        SetTimer(kTimerRestauration, kDelaiRestauration);
        // Back to listening once the learner had time to read it.
        if (m_bRetour) SetTimer(kTimerRetour, kDelaiRetour);
      }
      break;
    default:
      break;
  }
  Invalider();
}

void CPaveReco::AfficherMessage(const std::string& texte) {
  m_strMessage = texte;
  SetEtat(kMessage);
}

void CPaveReco::AfficherRejet() { AfficherMessage(ChargerChaine(kTexteRejet)); }

void CPaveReco::OnTimer(ui::UINT id) {
  if (id == kTimerClignotement) {
    if (m_nEtat != kEnregistrement || !VueVivante()) {
      KillTimer(id);
      return;
    }
    m_bMarque = !m_bMarque;
    Invalider();
  } else if (id == kTimerRestauration) {
    KillTimer(id);
    m_bMessageColore = false;
    Invalider();
  } else if (id == kTimerRetour) {
    KillTimer(id);
    if (m_nEtat == kMessage) SetEtat(kEcoute);
  }
}
