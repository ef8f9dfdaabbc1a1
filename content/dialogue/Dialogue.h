#pragma once
// CDialogue, the screen "Dial": the learner hears a question, answers it aloud (or, in click mode,
// clicks a reply and hears it), walks through the locutions of the chosen reply, hears the
// computer's message and follows the reply's link to the next question, until a link leads past
// the last question. A saved session can be replayed with the learner's own recordings.
//
// Everything runs on the user-interface thread, from private messages, timers and the recognition
// front's notifications. The texts share one font fitted once to the largest question.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/data/SessionDialogue.h"
#include "content/dialogue/DispositionDialogue.h"
#include "coursedata/context/Contexte.h"
#include "screens/vue/ExercicesMenu.h"
#include "speech/reco/VueAvecReco.h"

class CourseIndex;
class CPolice;
class CRecoAl;
class CSound;
class CXMedia;

// What the screen needs of the program: the open course and its translation course, the learner's
// dialogue-recordings folder, and stopping the exercises' feedback sound. The shell installs it;
// empty members answer none.
struct SourcesDialogue {
  std::function<CourseIndex*()> cours;
  std::function<CourseIndex*()> traduction;
  std::function<std::string()> dossierDialogue;
  std::function<void()> arreterSonExercice;
};
void SetSourcesDialogue(SourcesDialogue sources);
const SourcesDialogue& GetSourcesDialogue();

class CDialogue : public CVueAvecReco, public IExercicesMenu {
  VLS_DECLARE_DYNCREATE(CDialogue)
 public:
  using Marges = dialogue::Marges;
  static constexpr ui::UINT WM_QUESTION = ui::WM_USER + 30, WM_ECOUTE = ui::WM_USER + 31;
  enum Activite { kRien = 0, kVideo = 1, kSonQuestion = 2, kEcoute = 3, kSonLocution = 4, kSonMessage = 5, kAttente = 6 };
  enum Pause { kEnMarche = 0, kPauseEleve = 1, kInterrompu = 2, kAInterrompre = 3 };
  static constexpr ui::UINT kTimerMessage = 11, kTimerReprise = 12;
  static constexpr int kDelaiReprise = 1000;
  static constexpr int kPeriode = 200, kDelaiSuite = 1500, kDelaiFinRevue = 3000, kDelaiMessage = 5000;
  static constexpr int kFinDialogue = 255;
  // Controls and skin elements.
  static constexpr int kFenQuestion = 1050, kFenMessage = 1051, kBoutonSuivant = 1052, kBoutonPrecedent = 1053,
                       kRectImage = 1054, kSpriteImage = 1055, kBoutonPause = 1056, kRectCadre = 1057,
                       kBoutonAide = 1071, kBoutonSonQuestion = 1078, kBoutonSonMessage = 1079, kBoutonLocution = 1080,
                       kNbBoutonsLocution = 20;
  // The pause button's picture sets (counted from 1): "pause" while running, "go on" while paused.
  static constexpr int kJeuPause = 1, kJeuReprendre = 2;
  // Commands.
  static constexpr unsigned kCmdJouerQuestion = 1063, kCmdJouerMessage = 1062, kCmdRien = 1071,
                            kCmdLocutionContexte = 4894, kCmdPrononcerContexte = 4888, kCmdPageHaut = 50,
                            kCmdPageBas = 51, kCmdTouchePause = 52;
  static constexpr unsigned kCmdCours = 3785, kCmdStatistiques = 3794, kCmdPrononciation = 3790;
  static constexpr unsigned kTexteTitre = 5004, kTexteSauvegarde = 4803;
  // While no microphone is found, one is looked for this often (a listening starts when one is).
  static constexpr int kDelaiMicro = 1000;

  CDialogue();
  ~CDialogue() override;

  // The chain.
  void Serialize(archive::Archive& ar) override;
  void OnDraw(gfx::Canvas& dc) override;
  bool IsKeptInHistory() override { return !m_bRevue; }
  std::string GetTitre() override;
  bool IsTraduisible() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Activer() override;
  bool Desactiver() override;
  bool Demarrer() override;
  bool Arreter() override;
  CContexte* GetContexte() override;
  void SetContexte(CContexte* contexte) override;
  void SetTraductionVisible(bool visible) override;
  void DessinerZone(const gfx::Rect* r = nullptr) override;
  // Under "test_reco": the last take's score and the place it is drawn at (empty: none).
  int GetScoreTest() const { return m_nScoreTest; }
  const gfx::Rect& GetRectScoreTest() const { return m_rectScoreTest; }
  void PostCharger(CStorage& stockage) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  void OnChoixMenuContextuel(unsigned& commande) override;
  // The exercises of the place only away from the text windows, when the exercise screen is allowed.
  bool IsMenuExercices() const override { return m_bMenuExercices; }
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // Added operations.
  void OnReco(int code) override;
  virtual void MesurerTextes(int& lq, int& lr, int& lm, const gfx::Rect& colonne, const Marges& marges);
  virtual void PlacerReponses();
  virtual void CreerContextes();
  virtual int NoterReponse();
  virtual bool PreparerReco();
  virtual void EnregistrerQuestion();
  virtual int GetNbReponsesMax();
  // The comprehension form raises its own start and end events.
  virtual bool IsComprehension() const { return false; }

  // The skin file (default: the display set's "Dial"); tests name one.
  void SetFichier(const std::string& fichier) { m_strFichierSkin = fichier; }

  // State, for the tests and the shell.
  int GetActivite() const { return m_nActivite; }
  int GetEtatPause() const { return m_nPause; }
  int GetQuestion() const { return m_nQuestion; }
  int GetQuestionDemandee() const { return m_nQuestionDemandee; }
  int GetReponse() const { return m_nReponse; }
  int GetPas() const { return m_nPas; }
  bool IsReco() const { return m_bReco; }
  // No microphone was found for the current question: it is answered by clicks, as in click mode.
  bool IsSansMicro() const { return m_bSansMicro; }
  // Answered by clicks now: in click mode, or for want of a microphone.
  bool IsClics() const { return !m_bReco || m_bSansMicro; }
  // A microphone is looked for unless the learner has begun the reply by clicks: a reply begun
  // aloud goes on aloud once a take can be made again.
  bool MicroCherche() const { return !m_bRevue && !m_bClicEnAttente && (m_nReponse == 0 || !m_bReponseParClics); }
  bool IsRevue() const { return m_bRevue; }
  bool IsReponsesIgnorees() const { return m_bIgnorer; }
  const std::vector<uint16_t>& GetHistorique() const { return m_historique; }
  const std::vector<CInfoNoeud>& GetChemin() const { return m_chemin; }
  int32_t GetNbEnregistrements() const { return m_nEnregistrements; }
  const std::vector<uint8_t>& GetAides() const { return m_aides; }
  const std::string& GetFichierTemporaire() const { return m_strTemporaire; }
  const std::vector<CFenTexte*>& GetFenetresLocution() const { return m_locutions; }
  const std::vector<CFenTexte*>& GetFenetresTraduction() const { return m_traductions; }
  CFenTexte* GetTraductionQuestion() const { return m_pTradQuestion; }
  CFenTexte* GetTraductionMessage() const { return m_pTradMessage; }
  const gfx::Rect& GetZoneTraduction() const { return m_rectTraduction; }
  int GetLargeurTexte() const { return m_nLargeurTexte; }
  int GetHauteurPolice() const;
  const gfx::Rect& GetCadre() const { return m_rectCadre; }
  const gfx::Rect& GetZoneImage() const { return m_rectImage; }
  const gfx::Rect& GetZoneReponses() const { return m_rectReponses; }
  CSound* GetSonLocution() const { return m_pSonLocution.get(); }
  CSound* GetSonMessage() const { return m_pSonMessage.get(); }
  CSound* GetSonQuestion() const { return m_pSonQuestion.get(); }
  CXMedia* GetVideo() const { return m_pVideo; }
  // The (reply, locution) of each reply-locution window.
  struct Locution {
    int reponse = 0, locution = 0;
  };
  const std::vector<Locution>& GetPlaces() const { return m_places; }

 protected:
  virtual std::string GetFichierSkin();
  void OnTimer(ui::UINT id) override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;
  void OnDestroy() override;
  void DessinerScoreTest();

  CourseIndex* Cours() const;
  CRecoAl* Reco() const;
  bool Occupe();
  bool IsGrandEcran() const;

  void AfficherQuestion();
  void JouerQuestion();
  void Ecouter();
  void LancerEcoute(bool tonalite);
  // No microphone: the question is answered by clicks; the panel says so once a visit, and a
  // microphone is looked for again a moment later.
  void SansMicro();
  // A reply clicked while the question played, taken once it is over.
  virtual void TraiterClicEnAttente();
  // The course-wide locution of reply-locution window j, and its translation.
  virtual int GetLocutionFenetre(size_t j) const;
  virtual std::string GetTraductionFenetre(CourseIndex& traduction, size_t j) const;
  void TraiterReponse();
  void JouerLocution(int index);
  void AfficherMessage();
  void JouerMessage();
  void ChoisirSuite();
  void OnPrecedent();
  void OnSuivant();
  void OnPause();
  void ActionAnnexe(unsigned commande);
  void ArreterActivite();
  void Quitter();
  void MettreAJourBoutons();
  void PlacerBoutonsSon();
  bool ChargerImage();
  bool ChargerVideo(bool demarrer);
  void FermerVideo();
  void AfficherTraduction();
  void SupprimerTraductions();
  void ArmerTimer(ui::UINT id, int ms);
  void SauverEnregistrement();
  void LireSession();
  std::string DossierDialogue() const;
  void SetInteractifTextes(bool oui);
  void Repeindre();
  // The reply-locution windows: all removed; one more (null past the button range); stacked down
  // the reply area in proportion to their lines, `nbEcarts` gaps where `nouveauGroupe(j)` says a
  // group starts at window j, each given its final text by `remplir`.
  void ViderLocutions();
  CFenTexte* AjouterLocution(const std::string& texte);
  void EmpilerLocutions(int nbEcarts, const std::function<bool(size_t)>& nouveauGroupe,
                        const std::function<void(size_t, CFenTexte*)>& remplir);
  bool RetenirSiOccupe(ui::UINT msg, ui::WPARAM w, ui::LPARAM l);

  // Modes.
  bool m_bReco = true;
  bool m_bRevue = false;
  int m_nActivite = kRien;
  bool m_bIgnorer = true;
  int m_nPause = kEnMarche;
  int m_nQuestion = 0;
  int m_nQuestionDemandee = 0;
  int m_nReponse = 0;
  bool m_bClicEnAttente = false;  // click mode: a reply clicked while the question played
  bool m_bSansMicro = false;      // no microphone for this question: it is answered by clicks
  bool m_bSansMicroDit = false;   // the panel has said so
  bool m_bReponseParClics = false;  // the current reply was begun by a click
  int m_nPas = 1;
  bool m_bQuestionMO = true;
  bool m_bLocution = true;
  std::vector<uint16_t> m_historique;
  std::vector<CInfoNoeud> m_chemin;
  int32_t m_nEnregistrements = 0;
  int m_nIndexRevue = 0;
  std::vector<uint8_t> m_aides;
  std::string m_strTemporaire;
  std::unique_ptr<CSound> m_pSonQuestion, m_pSonLocution, m_pSonMessage;
  CXMedia* m_pVideo = nullptr;
  bool m_bFermetureVideo = false;
  std::unique_ptr<CContexte> m_pContexte;
  std::vector<CFenTexte*> m_locutions;
  std::vector<Locution> m_places;
  std::vector<int> m_lignesLocutions;
  std::vector<CFenTexte*> m_traductions;
  CFenTexte* m_pTradQuestion = nullptr;
  CFenTexte* m_pTradMessage = nullptr;
  std::unique_ptr<CPolice> m_pPolice, m_pPoliceTraduction;
  // Under "test_reco": the last take's score and the window it is drawn beside.
  int m_nScoreTest = 0;
  gfx::Rect m_rectScoreTest;
  int m_nHauteurRestauree = 0;

  // Layout.
  gfx::Rect m_rectCadre, m_rectImage, m_rectReponses, m_rectTraduction, m_rectPave;
  int m_nLargeurImage = 512;
  int m_nLargeurTexte = 0;
  Marges m_marges, m_colonneBoutons;
  std::string m_strFichierSkin;
  std::string m_strFichierImage;
  std::string m_strImageCherchee;  // the picture last looked for and not found
  bool m_bImage = false;
  bool m_bPaveAttache = false;
  bool m_bMenuExercices = false;
};
