#pragma once
// CType7: the missing-word page. A sentence with one gap and a list of candidate words; the learner
// picks the word that fills the gap by its button or, in recognition mode, by saying its number.
// One choice decides: the page then shows the right word in the gap and the exercise ends.
//
// Exercise block [Type7]: RECO (not 0: may be answered by voice), TEXT (the first "_" is the gap),
// PART1, PART2, .. (the candidates up to the first empty one; PART1 is the right word).
#include <cstdint>
#include <string>
#include <vector>

#include "exercises/page/TypeBase.h"
#include "screens/fonts/Police.h"

class CType7 : public CTypeBase {
  VLS_DECLARE_DYNCREATE(CType7)
 public:
  // Candidate text windows and buttons; the button command range holds 51 ids.
  static constexpr int kFenCandidat = 50000, kBoutonCandidat = 50100, kMaxCandidats = 51;
  static constexpr int kFenAvant = 100000, kFenTrou = 100001, kFenApres = 100002;
  // Skin elements of the page: the sentence's and the candidates' areas.
  static constexpr int kZonePhrase = 3095, kZoneCandidats = 3098;

  struct Candidat {
    std::string texte;
    int32_t numero = 0;  // n of PARTn
  };

  CType7();

  int GetType() const override { return 7; }
  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  bool IsCommandEnabled(unsigned commande) override;
  bool LoadExercise() override;
  void CheckAnswer() override;
  void ShowSolution() override;
  std::unique_ptr<SuiviExo> MakeSuiviExo() override;
  uint32_t ExtraTimeMs() const override { return 2000; }
  void Serialize(archive::Archive& ar) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  void OnReco(int code) override;

  // Chooses the candidate at display index i (nothing when finished, out of range or already chosen).
  void ChooseCandidate(int i);
  // What the gap shows: the right word once finished, else the choice or the placeholder.
  std::string GetTexteTrou() const;

  const std::string& GetAvant() const { return m_strAvant; }
  const std::string& GetApres() const { return m_strApres; }
  const std::string& GetReponse() const { return m_strReponse; }
  const std::string& GetPlusLong() const { return m_strPlusLong; }
  const std::vector<Candidat>& GetCandidats() const { return m_candidats; }
  int GetChoix() const { return m_nChoix; }
  // Whether the last spoken answer was refused.
  bool GetRejet() const { return m_bRejet; }
  int GetHauteurLigne() const { return m_nHauteurLigne; }
  int GetLargeurTexte() const { return m_nLargeurTexte; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  bool IsChoixJuste() const;
  void FinExercice();
  void EnregistrerChoix();
  // Texts and colours of the candidate rows and of the sentence as the exercise stands.
  void Colorier();
  void PlacerPhrase();

  gfx::Rect m_rectPhrase, m_rectCandidats;
  CPolice m_policeCandidats, m_policePhrase;
  int m_nLargeurTexte = 0, m_nHauteurLigne = 0;
  // Set by a check that found the choice wrong: the gap shows red until the next choice.
  bool m_bVerifieFaux = false;

  bool m_bDonneesReco = false;
  bool m_bRecoPermise = false;
  std::string m_strAvant, m_strPlusLong, m_strApres, m_strReponse;
  int32_t m_nChoix = -1;
  std::vector<Candidat> m_candidats;
  bool m_bRejet = false;
};
