#pragma once
// CRecoAl: the one recognition front. An invisible window that hosts the speech engine of the open
// course, wraps its operations in calls that answer TRUE or FALSE, drives the recording-state
// panel, hands each finished listening to the screen that asked for it and answers the engine's
// events (recording errors, trimming and normalising the take, the mixer). Without an engine every
// call answers FALSE (0, or an empty text) and calls nothing. User-interface thread only; the
// engine's worker reaches the front through its host interface, which only posts.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/asr/AsrEngine.h"
#include "platform/ui/Window.h"
#include "speech/reco/PaveReco.h"

class CBufferView;
class CCoursReco;
class CDibDC;
class CPreferences;
class CVueAvecReco;
class CourseIndex;
class SoundMixer;

class CRecoAl : public ui::Window, private asr::AsrEngineEvents {
 public:
  static constexpr ui::UINT WM_CREER_MOTEUR = ui::WM_USER + 100;
  static constexpr ui::UINT WM_NOTIFICATION_MOTEUR = ui::WM_USER + 101;
  static constexpr ui::UINT WM_TACHES_MOTEUR = ui::WM_USER + 102;
  static constexpr ui::UINT kIdControle = 1000;
  static constexpr unsigned kCmdAccueil = 3785;
  static constexpr int kDelaiOccupeMs = 2000;
  // Texts and boxes of the engine's error classes.
  static constexpr unsigned kTexteMoteur = 5103, kTexteMicro = 5104, kTexteEnregistrement = 5105,
                            kTexteOccupe = 5106, kTexteModele = 4778, kTexteInstallation = 4780,
                            kTexteProfil = 4804;
  // What the panel says when a screen that listens is answered by clicks for want of a microphone.
  static constexpr unsigned kTexteClics = 5107;
  // The machine's recording device, when it was missing, is looked for again at most this often.
  static constexpr int kDelaiEssaiMicroMs = 5000;

  // Makes the engine of a recognition kind for a course language; null when there is none.
  using FabriqueMoteur = std::function<std::unique_ptr<asr::AsrControl>(int type, const std::string& langue)>;
  // Answers whether a take could be recorded now (tests stand in for the machine's device).
  using SondeMicro = std::function<bool()>;

  // `preferences` null: the program's settings.
  explicit CRecoAl(CPreferences* preferences = nullptr);
  ~CRecoAl() override;

  bool Creer();
  // Opens the machine's recording device for every take of the run, unless the takes come from
  // files (VLS_ASR_INPUT) or a script; false with the reason when there is none (each take then
  // reports that no microphone was found).
  static bool OuvrirMicro(std::string* erreur);
  // Whether a take could be recorded now: in a script run, whether the script has named the next
  // take; with input files, unless a take found none left; else whether the machine's recording
  // device is open, opening it when it was missing (tried again at most every few seconds), so a
  // microphone plugged in later is found. A program that never opened the device leaves the
  // question to the engine (true). The screens that listen ask before each listening and are
  // answered by clicks while there is none.
  bool ChercherMicro();
  bool Initialiser(CourseIndex& cours);
  void DetruireMoteur();

  bool IsOccupe();
  // The engine is on a take (listening or deciding), without the front's time limit.
  bool IsMoteurOccupe() const;
  void Attendre(ui::Window* fenetre);
  uint32_t GetErreur();
  bool ChargerQuestion(int question);
  bool SetTentative(int16_t reponse, int tentative);
  bool SetTentativeListe(const std::vector<uint16_t>& liste);
  int TerminerDialogue();
  bool ChargerMot(const std::string& contexte, int longueur, const std::string& mot, int index,
                  const std::string& glossaire);
  bool ChargerLocution(int locution);
  int Reinitialiser();
  bool Ecouter(int seuil, const std::string& fichier);
  bool EcouterPrononciation(const std::string& fichier);
  void Arreter();
  // The score 0..7 of the last take; `reponse` in: the reply expected (0 any), out: the one heard
  // (0 none); `compte` the index of the marked word (-1 for none; 0 with a score of 0). A refusal, a
  // failed take or no take is 0.
  int GetResultat(int16_t& reponse, int* compte = nullptr);
  bool IsQcmReconnu();
  bool IsExerciceReconnu();
  bool ChargerExercice(const std::string& nom, const std::string& chemin);
  bool EcouterExercice(int item);
  bool EcouterExerciceListe(const std::vector<std::string>& liste, int item);
  std::string GetTexteReconnu(int seuil);
  bool ArreterExercice();
  bool DechargerExercice();
  bool DemarrerMesure();
  int ArreterMesure();
  int GetNiveauBruit(int trames);
  bool SetNiveauBruit(int niveau);

  // Lends the panel to `vue` and makes `notifiee` (else `vue` when it is a CVueAvecReco) the view
  // told of finished listenings.
  void AttacherPave(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode, CVueAvecReco* notifiee = nullptr);
  // The same for a receiver that is no CVueAvecReco (an exercise page): `appel` runs with the code
  // while `destinataire`'s window lives.
  void AttacherPave(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode, ui::Window* destinataire,
                    std::function<void(int)> appel);
  // `fenetre` goes: it is told nothing any more.
  void OublierVue(const ui::Window* fenetre);
  static void OublierPartout(const ui::Window* fenetre);

  std::string GetTexteErreur(uint32_t code);
  // The larger of PRO AcceptLevelMini and MAIN AcceptLevel held to 1..7.
  int GetSeuilAcceptation();

  CPaveReco& GetPave() { return m_pave; }
  asr::AsrControl* GetMoteur() const { return m_pMoteur.get(); }
  bool HasVueNotifiee() const { return m_pNotifiee != nullptr; }
  void SetFabriqueMoteur(FabriqueMoteur f) { m_fabrique = std::move(f); }
  void SetSondeMicro(SondeMicro s) { m_sonde = std::move(s); }
  void SetMixer(SoundMixer* mixer) { m_pMixer = mixer; }

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

  // The events, public for the engine's sink.
  void RecordingError(uint32_t code) override;
  void RecordingStarted() override;
  void TrimRequest(int tailleEchantillon) override;
  void NormalizeRequest(int niveau, int tolerance, int tailleEchantillon) override;
  void EngineNotice(int, const std::string&) override {}
  void QueryAdaptMixer(int* drapeau) override;
  void SetRecordingLevel(int niveau) override;
  void QueryRecordingLevel(int* niveau) override;

 private:
  class Hote;
  int CreerMoteur(CourseIndex* cours);
  void Notifier(uint32_t code);
  void ExecuterTaches();
  bool Occupe();
  void DebutPrise(int bornes);
  CPreferences& Prefs();

  CPaveReco m_pave;
  std::unique_ptr<Hote> m_pHote;
  std::unique_ptr<asr::AsrControl> m_pMoteur;
  std::unique_ptr<CCoursReco> m_pCours;
  FabriqueMoteur m_fabrique;
  SondeMicro m_sonde;
  CPreferences* m_pPrefs;
  SoundMixer* m_pMixer = nullptr;

  ui::Window* m_pNotifiee = nullptr;
  ui::Hwnd m_hNotifiee = 0;
  std::function<void(int)> m_appel;

  int m_nQuestion = 0;
  uint32_t m_nErreurCreation = 0;  // why the last course got no engine
  int m_nBornes = 0;         // the replies a result may name (1..m_nBornes)
  bool m_bResultat = false;  // the last take ended with a result
  int64_t m_nEcheance = 0;   // busy deadline, 0 = none
  bool m_bSansEntree = false;  // the last take found no input
  int64_t m_nEssaiMicro = -1;  // when the missing device was last tried
  static bool s_bBoite;      // an error box of the front is open
  static bool s_bMicroGere;  // the program opens the recording device itself (OuvrirMicro)
};

// The program's one front (made at start-up, removed at exit); null in a program without one.
// The caller keeps ownership.
void SetRecoAl(CRecoAl* reco);
CRecoAl* TheRecoAl();
