#pragma once
// The credits screen "CREDI": the course medium's introduction text (window 1752) under a picture
// (sprite 1751), and the application's credits rolling upward through rectangle 1750, one pixel
// every 50 ms, starting again once the last line has left the top. It is not kept in the view
// history; it keeps a copy of the place in the course it was given.
#include <cstdint>
#include <memory>

#include "screens/vue/VueSprite.h"

class CVueCredit : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueCredit)
 public:
  static constexpr const char* kNom = "CREDI";
  static constexpr int kRectDefilement = 1750;
  static constexpr int kSprite = 1751;
  static constexpr ui::UINT kTexte = 1752;
  static constexpr ui::UINT kTimerDefilement = 40;
  static constexpr int kPeriode = 50;
  static constexpr unsigned kTitre = 5026;
  static constexpr int kPoliceTexte = 0;

  CVueCredit();
  ~CVueCredit() override;

  bool IsKeptInHistory() override { return false; }
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Demarrer() override;
  bool Arreter() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  void PostCharger(CStorage& stockage) override;

  const gfx::Rect& GetRectDefilement() const { return m_rect; }
  int GetPosition() const { return m_nPosition; }
  int GetHauteurCredits() const { return m_nHauteur; }

 protected:
  void OnTimer(ui::UINT id) override;

 private:
  void Recommencer();
  std::unique_ptr<CContexte> m_pContexte;
  gfx::Rect m_rect;
  int m_nPosition = 0;
  int m_nHauteur = 0;
  int64_t m_nDebut = 0;
};
