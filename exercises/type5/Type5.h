#pragma once
// CType5: the dictation page. Up to six recorded sentences (CUneDictee) are played once in turn
// with the listen button (1402); the learner then types each sentence in a multi-line text field
// (1400), helped by an optional row of letter keys (1500 + i). The field is compared after every
// change without counting; the check button (1291) counts a wrong attempt, marks the first wrong
// character with a red ring and plays the sentence again; the solution button (1292) ends the
// sentence. Each ended sentence shows its answer (1410 + i) beside the typed text (1420 + i,
// green, blue after wrong attempts, red when not found). Register it with
// CExercice::SetClassePage(5, VLS_RUNTIME_CLASS(CType5)).
#include <memory>
#include <string>
#include <vector>

#include "exercises/dictation/UneDictee.h"
#include "exercises/page/TypeBase.h"
#include "screens/fonts/Police.h"

namespace ui {
class TextField;
}
class CBoutonLettre;

class CType5 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType5)
 public:
  static constexpr int kChamp = 1400, kEcouter = 1402, kZoneTouches = 1403, kTitreSolution = 1404, kTitreEleve = 1405;
  static constexpr int kColonneSolution = 1406, kColonneEleve = 1407;
  static constexpr int kSolution0 = 1410, kEleve0 = 1420, kPremiereTouche = 1500;
  static constexpr int kCmdSuivante = 1431, kNumero0 = 1281;
  static constexpr int kMaxPhrases = 6;
  enum Etat { edCree = 0, edEntendu = 1, edSaisie = 2, edFini = 3 };

  CType5();
  ~CType5() override;

  int GetType() const override { return 5; }
  std::string GetTitre() override;
  bool LoadExercise() override;
  uint32_t ExtraTimeMs() const override;
  bool IsSucceeded() const override { return m_nReussies != 0; }
  bool IsSolutionShown() const override { return m_nRatees != 0; }
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  void StoreResult() override;
  void Serialize(archive::Archive& ar) override;

  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

  // ---- the page's operations (public for the screen and the tests)
  void OnListen();
  void OnNextDictation();
  void OnCheckDictation();
  void OnSolutionDictation();
  void OnLetter(int i);
  void OnEditUpdate();
  void ComputeResult();
  void DictationDone();
  void ShowDictationSolution(int i);
  // -1 on a match; else the first error's position (0 without a current sentence).
  int32_t CheckCurrent(bool compter);
  // The clock ran out (the screen says so before it sends 1292).
  void OnTimeOut() override { m_bTempsEcoule = true; }

  int GetEtatDictee() const { return m_nEtatDictee; }
  int GetCourante() const { return m_nCourante; }
  int GetSequence() const { return m_nSequence; }
  size_t GetNbPhrases() const { return m_dictees.size(); }
  const CUneDictee& GetDictee(size_t i) const { return *m_dictees[i]; }
  ui::TextField* GetChamp() const { return m_pChamp.get(); }
  const std::vector<std::unique_ptr<CBoutonLettre>>& GetTouches() const { return m_touches; }
  const std::string& GetLettres() const { return m_strLettres; }
  int GetReussies() const { return m_nReussies; }
  int GetRatees() const { return m_nRatees; }
  const gfx::Rect& GetRectChamp() const { return m_rectChamp; }

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;
  void OnTimer(ui::UINT id) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  void LayoutKeys(const gfx::Rect& zone);
  void PlayDictation(int i);
  void StopAllSounds();
  void StopTimers();
  void StartTimer(int id);
  void ShowNumber(int i);
  void HideMark();
  void UpdateButtons();
  void RepeindreTouches();
  bool SonFini(int i) const;

  std::vector<std::unique_ptr<CUneDictee>> m_dictees;
  std::vector<std::unique_ptr<CBoutonLettre>> m_touches;
  std::unique_ptr<ui::TextField> m_pChamp;
  std::string m_strLettres;
  std::string m_strChamp;
  gfx::Rect m_rectChamp;
  CPolice m_policeSolution;
  int32_t m_nTimer = 0;
  int32_t m_nSequence = -1;
  int32_t m_nCourante = -1;
  int32_t m_nEtatDictee = edCree;
  uint8_t m_nReussies = 0, m_nRatees = 0;
  bool m_bStrict = false;
  bool m_bTempsEcoule = false;
  bool m_bFinEnAttente = false;
};
