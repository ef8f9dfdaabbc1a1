#pragma once
// CType4: the letter-guessing page. A hidden word (1361) shown as a mask of blanks under its clue
// (1360), an on-screen keyboard (1362) and a hangman picture (1363): every occurrence of a right
// letter is revealed, each wrong letter adds a stage (sprites 1370 + misses, counter 1287 -
// misses), the seventh fails the exercise. Keys work from the mouse and from the keyboard.
// Register it with CExercice::SetClassePage(4, VLS_RUNTIME_CLASS(CType4)).
#include <string>
#include <vector>

#include "exercises/page/TypeBase.h"
#include "exercises/type4/Clavier.h"
#include "exercises/type4/MotCache.h"

class CType4 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType4)
 public:
  static constexpr int kIndice = 1360, kMot = 1361, kZoneTouches = 1362, kZonePendu = 1363;
  static constexpr int kPremiereTouche = 1500, kPendu0 = 1370, kCompteur0 = 1287;

  int GetType() const override { return 4; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override;
  void ShowSolution() override;
  void OnFailed() override;
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void Serialize(archive::Archive& ar) override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Demarrer() override;
  bool Desactiver() override;
  bool PreTranslateMessage(ui::MSG* msg) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;

  // Key i pressed (command 1500 + i).
  void OnTouche(int i);
  // A typed character: its key's command when the key can be used.
  bool OnCaractere(char c);

  const CMotCache& GetMot() const { return m_mot; }
  const std::string& GetIndice() const { return m_strIndice; }
  const CClavier& GetClavier() const { return m_clavier; }
  const gfx::Rect& GetZonePendu() const { return m_zonePendu; }

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;

 private:
  void AfficherMot();
  void AfficherImage();
  void Trouve();
  void Echec(bool retour);
  void Fin();
  void ChargerImage(int sprite);

  CMotCache m_mot;
  std::string m_strIndice;
  CClavier m_clavier;
  gfx::Rect m_zonePendu, m_zoneTouches;
};
