#pragma once
// CVueVideoEx: the screen "VidEx" of the video's comprehension questions. Each question shows its
// text and up to eight answers in random order; the learner ticks the answers thought right,
// checks them (1291) or asks for the solution (1292), moves on (1433, Page Down 51) or back (1434,
// Page Up 50), and opens the summary of every question (1810, skin "VidSy"), whose rows open their
// question again. A countdown limits the time when the clock is on; when it runs out every
// question shows its solution and the summary comes. Leaving writes the video results into the
// exercise list and records the end event. The questions come from "type8.enf" in the video's
// exercise folder; none: back to the dialogue (3784).
#include <memory>
#include <string>
#include <vector>

#include "exercises/videoex/QuestionsVideo.h"
#include "screens/chrono/Evenement.h"
#include "screens/elements/ElementChrono.h"
#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

class CContexte;
class CFenTexte;

namespace Suivi {
struct QuestionVideo;
}

class CVueVideoEx : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueVideoEx)
 public:
  static constexpr int kFenQuestion = 1808, kFenLibelle = 4545, kZoneReponses = 1809, kModeleReponse = 1820;
  static constexpr int kBouton0 = 1831, kCmdVerifier = 1291, kCmdSolution = 1292, kCmdSuivante = 1433,
                       kCmdPrecedente = 1434, kCmdSynthese = 1810, kPageBas = 51, kPageHaut = 50;
  static constexpr int kSpriteJuste = 1293, kSpriteFaux = 1294;
  static constexpr int kModeleTexteSynthese = 1842, kModeleNumero = 1873;
  static constexpr int kStatutPremier = 1816, kStatutApres = 1817, kStatutFaux = 1818, kStatutRien = 1819;
  static constexpr int kCmdRetour = 3784;

  CVueVideoEx();
  ~CVueVideoEx() override;

  bool Activer() override;
  bool Desactiver() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Demarrer() override;
  bool Arreter() override;
  std::string GetTitre() override { return m_strTitre; }
  void Serialize(archive::Archive& ar) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  void OnControle(CInterfaceControle* element, int code) override;
  // The place: the menu's word, else the word under the cursor, else the place given.
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  // A word's menu: the reference book on its neutral form (3789), the trainer on it (3790).
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;

  // ---- what the learner does (public for the script and the tests)
  void BasculerReponse(int bouton);
  void OnVerifier();
  void OnSolution();
  void OnSuivante();
  void OnPrecedente();
  void OnSynthese();
  void OuvrirQuestion(int n);
  void OnTempsEcoule();

  // The question's text, answers and right count for the tracking recorder; its answer count.
  int GetQuestion(int n, std::string& texte, std::vector<std::string>& reponses, int& justes) const;
  static bool QuestionPourSuivi(CVueVideoEx* ecran, int n, Suivi::QuestionVideo& q);
  // The exercise file of a folder: "type8.enf" in it.
  static std::string FichierQuestions(const std::string& dossier);
  // Set before activation: the exercise folder to use instead of the course video's (tests, tools).
  void SetDossier(const std::string& dossier) { m_strDossier = dossier; }

  int GetCourante() const { return int(m_nCourante); }
  int GetNbQuestions() const { return int(m_nQuestions); }
  const SVideoEx& GetQuestionEx(int n) const { return m_questions[size_t(n)]; }
  bool IsSynthese() const { return m_bSynthese; }
  bool IsEnCours() const { return m_bEnCours; }
  uint32_t GetLimite() const { return m_nLimite; }
  CElementChrono& GetChrono() { return m_chrono; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  void ChargerEcran(const char* nom);
  bool EstFenetre(const CFenTexte* f) const;
  void MontrerQuestion();
  void PlacerReponses();
  void AfficherQuestion();
  void MontrerSynthese();
  void RelancerChrono();
  void FinQuestion();
  int QuestionDeLaLigne(ui::UINT id) const;

  uint32_t m_nCourante = 1;
  uint32_t m_nQuestions = 0;
  std::vector<SVideoEx> m_questions;  // index 0 unused
  std::string m_strDossier;
  uint32_t m_nUtilise = 0, m_nLimite = 0;
  bool m_bEnCours = true;
  bool m_bSynthese = false;
  bool m_bLu = false;
  CElementChrono m_chrono;
  CEvenement m_evenement;
  CPolice m_policeLibelle, m_policeQuestion, m_policeReponses, m_policeSynthese;
  int m_nDecalage = 0;
  std::string m_strTitre;
  std::vector<gfx::Rect> m_lignesSynthese;  // per question (from 1), the row's place
  std::unique_ptr<CContexte> m_pContexte, m_pContexteMenu;
};
