#pragma once
// CPaveReco: the recording-state panel lent to the recognising screen that shows it (idle, ready,
// listening, recording, processing, message). It keeps its state and the message shown; the blink
// of the recording state and the recolouring after a message run as timers of the window kit on
// the user-interface thread, never on workers, so they cannot draw while the screen paints and
// they die with the attachment.
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

class CBufferView;
class CDibDC;

class CPaveReco : public ui::Window {
 public:
  enum Etat { kInactif = 0, kPret = 1, kEcoute = 2, kEnregistrement = 3, kTraitement = 4, kMessage = 5 };
  static constexpr ui::UINT kTimerClignotement = 1, kTimerRestauration = 2, kTimerRetour = 3;
  static constexpr int kPeriodeClignotement = 300, kDelaiRestauration = 2000, kDelaiRetour = 500;
  static constexpr unsigned kTexteRejet = 4722, kTextePret = 5100, kTexteEcoute = 5101, kTexteTraitement = 5102;

  CPaveReco();
  ~CPaveReco() override;

  // Attaches to `vue` at `rect` (its client coordinates); mode 1 goes back to listening after a
  // message.
  void Charger(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode);
  void Detacher();
  // Nothing happens without a live view window.
  void SetEtat(int etat);
  void AfficherMessage(const std::string& texte);
  void AfficherRejet();

  int GetEtat() const { return m_nEtat; }
  bool IsRetour() const { return m_bRetour; }
  // The text of the third line (the processing text or the message) and whether it is highlighted.
  const std::string& GetTexteMessage() const { return m_strMessage; }
  bool IsMessageColore() const { return m_bMessageColore; }
  bool IsMarqueVisible() const { return m_bMarque; }
  CBufferView* GetVue() const { return m_pVue; }
  const gfx::Rect& GetRect() const { return m_rect; }

 protected:
  void OnTimer(ui::UINT id) override;

 private:
  bool VueVivante() const;
  void Invalider();
  bool Minuteur();

  int m_nEtat = kInactif;
  bool m_bRetour = false;
  CBufferView* m_pVue = nullptr;
  ui::Hwnd m_hVue = 0;
  CDibDC* m_pDC = nullptr;
  gfx::Rect m_rect;
  std::string m_strMessage;
  bool m_bMessageColore = false;
  bool m_bMarque = false;
};
