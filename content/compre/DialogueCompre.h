#pragma once
// CDialogueCompre: the comprehension form of the spoken dialogue. Each time a question shows, a
// few answers are proposed: one right reply of the question among false answers taken from the
// replies of other questions ("QcmAnswe.lst" in the course folder says which). The learner says
// or clicks the right one; a false one that is heard or clicked turns red and counts as a failed
// attempt with percent 0.
#include <cstdint>
#include <functional>
#include <vector>

#include "content/data/Qcm.h"
#include "content/dialogue/Dialogue.h"

namespace compre {

// The percentages of a right answer: by score (0..7) when heard, and in click mode.
int PourcentageReco(int score, int nbFaux);
int PourcentageClic(int nbFaux);

}  // namespace compre

class CDialogueCompre : public CDialogue {
  VLS_DECLARE_DYNCREATE(CDialogueCompre)
 public:
  static constexpr gfx::Color kRouge = 0x020000FFu;
  static constexpr const char* kFichier = "QcmAnswe.lst";

  CDialogueCompre();
  ~CDialogueCompre() override;

  void Serialize(archive::Archive& ar) override;
  bool Activer() override;
  void MesurerTextes(int& lq, int& lr, int& lm, const gfx::Rect& colonne, const Marges& marges) override;
  void PlacerReponses() override;
  void CreerContextes() override;
  int NoterReponse() override;
  bool PreparerReco() override;
  void EnregistrerQuestion() override;
  int GetNbReponsesMax() override;
  bool IsComprehension() const override { return true; }

  int GetNbFaux() const { return m_nFaux; }
  const std::vector<uint16_t>& GetPropositions() const { return m_propositions; }
  int GetMarquee() const { return m_nMarquee; }
  // The 1-based position of the right proposal; the proposal count + 1 when none.
  int PositionJuste() const;

 protected:
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void TraiterClicEnAttente() override;
  int GetLocutionFenetre(size_t j) const override;
  std::string GetTraductionFenetre(CourseIndex& traduction, size_t j) const override;

 private:
  // The (question, reply) of a proposal; false when the index names no locution.
  bool Position(uint16_t proposition, int& question, int& reponse) const;
  void EnregistrerReponse(int position, int pourcent);

  int m_nFaux = 0;
  std::vector<CCompreInfo> m_enregistrements;
  std::vector<uint16_t> m_propositions;
  int16_t m_nMarquee = 0;
  bool m_bRestaure = false;
  // Per proposal window: its locution's (question, reply, locution) and its course-wide index.
  struct Fenetre {
    int question = 0, reponse = 0, locution = 0, index = 0;
  };
  std::vector<Fenetre> m_fenetresCompre;
};
