#pragma once
// CType11: the crossword page. Every page made anew generates a crossword from the course glossary
// (seeded with the time of its making) in the crossword window, fitted into the grid area (3051);
// an on-screen keyboard (3056) types into it as the real keyboard does; the current word's clue is
// its definition (3055) or, in sound mode, its recorded sound, which button 3058 plays again. The
// crossword is kept as a part of the crossword's result entry, which the page makes when the list
// has none; without result sets (no course) the page stores nothing. Register it with CExercice::SetClassePage(11, VLS_RUNTIME_CLASS(CType11)).
#include <memory>
#include <string>

#include "exercises/crossword/MotsCroises.h"
#include "exercises/page/TypeBase.h"
#include "exercises/type4/Clavier.h"

class CSound;

class CType11 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType11)
 public:
  static constexpr int kZoneGrille = 3051, kDefinition = 3055, kZoneTouches = 3056, kCmdRejouer = 3058;
  static constexpr int kPremiereTouche = 1500;

  CType11();
  ~CType11() override;

  int GetType() const override { return 11; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override;
  void CheckAnswer() override;
  void ShowSolution() override;
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void StoreResult() override;
  void Serialize(archive::Archive& ar) override;
  CContexte* GetContexte() override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Demarrer() override;
  bool Arreter() override;
  bool Desactiver() override;
  bool PreTranslateMessage(ui::MSG* msg) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // Key i of the on-screen keyboard.
  void OnTouche(int i);
  // The clue of the current word again.
  void DonnerIndice();

  FenMotsCroises* GetGrille() const { return m_pGrille.get(); }
  const CClavier& GetClavier() const { return m_clavier; }
  bool IsModeSon() const { return m_bModeSon; }
  int GetCote() const { return m_nCote; }
  int GetCoteReglage() const { return m_nCoteReglage; }
  uint32_t GetGraine() const { return uint32_t(m_nGraine); }
  const std::string& GetDefinition() const { return m_strDefinition; }
  int GetIndexGlossaire() const { return m_nIndexGlossaire; }
  // The EXERCISES/CrossWordDim setting held to 5..11.
  static int CoteReglee();
  // EXERCISES/CrossWordMode, or always with the default glossary.
  static bool ModeSonVoulu();

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;

 private:
  void Fin();
  void FaireEntree() const;
  void CreerGrille();
  std::string LireCfg(const std::string& cle) const;

  gfx::Rect m_zoneGrille, m_zoneTouches;
  int32_t m_nGraine = 0;
  std::unique_ptr<FenMotsCroises> m_pGrille;
  std::string m_strExtra, m_strPermises;
  CClavier m_clavier;
  bool m_bModeSon = false;
  std::unique_ptr<CSound> m_pSon;
  int32_t m_nIndexGlossaire = -1;
  int32_t m_nCote = 5;
  std::string m_strDefinition;
  int32_t m_nCoteReglage = 5;
  int32_t m_nPartie[2] = {-1, -1};
};
