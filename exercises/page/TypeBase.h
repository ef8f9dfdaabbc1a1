#pragma once
// CTypeBase: the common base of the exercise pages. A page shows one exercise of one type (1..11)
// as a tab page of the exercise screen CExercice; the base holds what every type shares: the
// exercise state and the buttons tied to it, the raw and weighted score, the page's run of the
// screen's countdown clock, the check (1291) and solution (1292) commands with their feedback
// sounds, the voice take through the recognition front, the result stored into both result sets
// of the exercise list, the progress text, the place in the course and the view-history form.
//
// The page's look is the screen file "Exo" of the display set, inside its sub-storage "Type<N>":
// text window 1290 (instruction), buttons 1291 (check) and 1292 (solution), sprites 1293
// (succeeded picture) and 1294 (solution picture), layout rectangle 1295 (progress text). Missing
// buttons and text windows are skipped; a missing "Type<N>" sub-storage raises the storage failure.
//
// How a type page plugs in (types 1, 2, 3, 4, 5, 7, 9 and 11):
//  1. Derive `class CTypeN : public CTypeBase` with VLS_DECLARE_DYNCREATE(CTypeN) in the class and
//     VLS_IMPLEMENT_SERIAL(CTypeN, CTypeBase, 1) in its source: the runtime class name is what the
//     view history stores.
//  2. Override GetType() to answer N. Its sub-storage "TypeN" of the "Exo" skin holds the common
//     elements already (assets/exo/exo.txt): add the type's own elements there.
//  3. Override LoadExercise(): read the exercise's block with OuvrirExercice() (the exercise file
//     opened at the page's exercise number and subsection "TypeN"; null after the file's error
//     message when it cannot be read), set m_bReco when it is answered by voice and m_nNiveau for
//     the score; false refuses the exercise (the screen then shows no page for it).
//     End your Placer override with UpdateControls(), so a page read back finished shows so.
//  4. Call SetState(esCommence) at the learner's first move. CheckAnswer() sets m_fScoreBrut and
//     SetState(esReussi) on success; ShowSolution() shows the answer and sets esSolution (esReussi
//     when the answer was already right). Call OnCheck() yourself when an answer completes.
//  5. Tracking: raise Evt::DebutExoN when activated (RemplirDebut fills the start members),
//     Evt::ExoN with each answer and Evt::FinExoN when settled or left (RemplirFin), each handed
//     with EnregistrerEvenementSuivi. MakeSuiviExo() builds the type's summary record.
//  6. Serialize(): CTypeBase::Serialize(ar) first, then the type's own fields.
//  7. Voice: override OnReco(code) to read the answer (GetRecoExercice()->GetTexteReconnu) and
//     VoiceTake/ListenForAnswer when the type listens in its own way.
//  8. Register the class with the exercise screen at start-up:
//     CExercice::SetClassePage(N, VLS_RUNTIME_CLASS(CTypeN)). A type without a page class shows
//     no tab.
// Types may also override ExtraTimeMs, OnSucceeded, OnFailed, StoreResult, IsSucceeded and
// IsSolutionShown as their contracts in this header say.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exercises/list/ListeExercice.h"
#include "screens/chrono/Evenement.h"
#include "screens/vue/VueSprite.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

class CENFReader;
class IEcranExercice;

class CTypeBase : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CTypeBase)
 public:
  // Elements and commands of every page.
  static constexpr int kTexteMessage = 1290, kCmdVerifier = 1291, kCmdSolution = 1292;
  static constexpr int kSpriteReussi = 1293, kSpriteSolution = 1294, kTexteProgres = 1295;
  static constexpr int kBoutonMicro = 1056;
  // One timing unit is 5 s plus the type's allowance.
  static constexpr uint32_t kUniteTemps = 5000;
  // A numbered key list ends at its first empty value; this bounds it in a damaged file.
  static constexpr int kMaxCles = 1 << 16;

  CTypeBase();
  ~CTypeBase() override;

  // ---- the screen chain
  void Serialize(archive::Archive& ar) override;
  bool IsTraduisible() override { return IsFinished(); }
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void PreCharger(CStorage& stockage) override;
  void PostCharger(CStorage& stockage) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;
  // The recognition front's notification; types 2, 7 and 9 override it.
  virtual void OnReco(int code) { (void)code; }
  // The screen's clock ran out; command 1292 follows.
  virtual void OnTimeOut() {}
  void OnTimer(ui::UINT id) override;

  // ---- own operations (the types' contracts)
  virtual int GetType() const { return -1; }
  virtual bool IsSucceeded() const { return m_nEtat == esReussi; }
  virtual bool IsSolutionShown() const { return m_nEtat == esSolution; }
  // Starts (true) or stops the voice take; the answer of the front, or whether nothing was to do.
  virtual bool VoiceTake(bool demarrer);
  virtual void CheckAnswer() {}
  virtual void ShowSolution() {}
  virtual std::unique_ptr<SuiviExo> MakeSuiviExo() { return nullptr; }
  virtual bool LoadExercise() { return true; }
  virtual uint32_t ExtraTimeMs() const { return 0; }
  virtual void OnSucceeded();
  virtual void OnFailed();
  virtual void StoreResult();

  // ---- what the types and the screen call
  int GetNumber() const { return m_nNumero; }
  // The place word of this page's exercise with a column and a sentence, for its text windows:
  // their menus hand on that place.
  int PlaceMot(int colonne, int phrase) const;
  bool IsFinished() const { return m_nEtat == esSolution || m_nEtat == esReussi; }
  uint8_t GetState() const { return m_nEtat; }
  void SetState(int etat);
  void OnCheck();
  void OnSolution();
  void UpdateControls();
  void ShowSucceededPicture();
  void ShowSolutionPicture();
  void SetTextFromResource(int fenetre, unsigned texte);
  void UpdateProgress();
  void StartClock();
  void StopClock();
  void ComputeTimeLimit();
  bool IsTimeUp() const;
  float ComputeScore() const;
  // The entry of this exercise in a result set; null when the list has none for it.
  ResultatExercice* GetResult(int set) const;
  bool ListenForAnswer(const std::vector<uint16_t>* liste, int item);
  void StopListening();
  void UnloadRecognition();
  // After a take: unless the page is finished, a new take listens as the last one did.
  void ListenAgain();
  // A take that gave no answer (code 0 without one, or 1: nothing was heard): the panel shows the
  // refusal and a new take starts once the learner had time to read it. After an engine error the
  // take is over: without a microphone the page is answered by hand; after another error the
  // front's message stays and the microphone button shows that nothing listens (one press listens
  // again).
  void RefuseTake(int code);
  static constexpr ui::UINT kTimerNewTake = 7450;
  static constexpr int kNewTakeDelayMs = 2000;

  // The exercise file opened at this page's exercise and subsection "Type<N>"; null, after the
  // file's error message, when the file cannot be read or lacks the exercise.
  std::unique_ptr<CENFReader> OuvrirExercice() const;
  // The start and end members common to every exercise event.
  void RemplirDebut(Evt::DebutExo& evt);
  void RemplirFin(Evt::FinExo& evt) const;

  const std::string& GetFichierExercice() const { return m_strFichier; }
  bool GetReco() const { return m_bReco; }
  // No microphone was found: the page is answered by hand (mouse and keyboard) as an exercise
  // without recognition, until a press on the microphone button finds one. Its spoken answers are
  // kept for its next exercise.
  bool IsSansMicro() const { return m_bSansMicro; }
  // The page takes spoken answers now.
  bool IsVocal() const { return m_bReco && !m_bSansMicro; }
  int GetEtatReco() const { return m_nEtatReco; }
  int GetReload() const { return m_nReload; }
  int GetNbVerifications() const { return m_nVerifications; }
  float GetScoreBrut() const { return m_fScoreBrut; }
  int GetNiveau() const { return m_nNiveau; }
  uint32_t GetEcoule() const { return m_nEcoule; }
  uint32_t GetLimite() const { return m_nLimite; }
  float GetFractionTemps() const { return m_fFractionTemps; }
  bool GetResultatActif() const { return m_bResultat; }
  CEvenement& GetEvenementFin() { return m_evenementFin; }
  // The screen that holds the page, when it offers what a page needs.
  IEcranExercice* GetEcran() const;

 protected:
  // The page goes over to answers by hand (true) or back to spoken ones, and is laid out again.
  void SetSansMicro(bool sans);
  // The level factor's, the timing factors' and the clock's settings.
  static bool TimingActif();
  static int TimingUnites();

  std::string m_strFichier;
  int32_t m_nCompteur = 0;
  int32_t m_nTotalCompteur = 0;
  float m_fScoreBrut = 0;
  int32_t m_nNiveau = 0;
  int32_t m_nVerifications = 0;
  bool m_bReco = false;
  bool m_bSansMicro = false;
  int32_t m_nNiveauVoix = 0;     // the level of the spoken answers, while answered by hand
  int32_t m_nEtatReco = 0;
  // The candidates the last take listened for (none: the whole exercise).
  bool m_bListeEcoutee = false;
  std::vector<uint16_t> m_listeEcoutee;
  int m_nItemEcoute = 0;
  CEvenement m_evenementFin;
  std::unique_ptr<CContexte> m_pContexteMenu;
  bool m_bChronoAffiche = true;
  int32_t m_nReload = 0;
  int32_t m_nNumero = 0;
  uint32_t m_nEcoule = 0;
  uint32_t m_nLimite = 0;
  float m_fFractionTemps = 0;
  uint8_t m_nEtat = esNonCommence;
  bool m_bResultat = true;

 private:
  bool LoadRecognition();
  void DireSansMicro();
  void PriseEchouee(int code);
  void EcrireResultat(ResultatExercice& r) const;
};

// The summary record of the page a start event carries (the tracking recorder asks for it); none
// without a page.
std::unique_ptr<SuiviExo> MakeSuiviExoDePage(CTypeBase* page);
