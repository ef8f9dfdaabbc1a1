/*
 * Hosts one speech engine behind an invisible window and turns its takes into calls and callbacks
 * for the screens. Initialiser opens a course, a question, word or list is loaded, a listening
 * starts, and the engine's worker posts its end through Hote to WindowProc. Notifier then updates
 * the panel and calls the attached receiver, which can read the outcome with GetResultat or
 * GetTexteReconnu. m_bResultat and m_nBornes tie these steps together: one is cleared as a take
 * starts and set by its notification, the other limits the reply numbers accepted. Views must be
 * forgotten before they die, because a front holds plain pointers to them.
 */
#include "speech/reco/RecoAl.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/asr/Microphone.h"
#include "platform/asr/ScriptedTakes.h"
#include "platform/asr/TakeShaping.h"
#include "platform/base/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Desktop.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/msgbox/Information.h"
#include "speech/mixer/SoundMixer.h"
#include "speech/reco/CoursReco.h"
#include "speech/reco/VueAvecReco.h"
#include "tracking/events/Enregistreur.h"

bool CRecoAl::s_bBoite = false;
bool CRecoAl::s_bMicroGere = false;

namespace {
CRecoAl* g_reco = nullptr;
}  // namespace

void SetRecoAl(CRecoAl* reco) { g_reco = reco; }
CRecoAl* TheRecoAl() { return g_reco; }

namespace {
// The set of living fronts, filled by the constructor and emptied by the destructor, so
// OublierPartout reaches fronts other than the one TheRecoAl returns. Being a local static, it
// exists from its first use on.
std::set<CRecoAl*>& Fronts() {
  static std::set<CRecoAl*> fronts;
  return fronts;
}

// The busy rule's limit. A test setting of script-driven runs only, VLS_TEST_BUSY_LIMIT_MS, may
// lengthen it, so that an end-to-end run on a loaded machine can watch the screen during the wait.
int64_t DelaiOccupe() {
  if (!asr::UsesScriptedTakes()) return CRecoAl::kDelaiOccupeMs;
  const char* v = std::getenv("VLS_TEST_BUSY_LIMIT_MS");
  char* fin = nullptr;
  // The whole text must be a number from 1 to 60000: "5000" gives 5000, while "5s" stops at the s
  // and, like an unset or empty variable, leaves the default.
  const long ms = v && *v ? std::strtol(v, &fin, 10) : 0;
  return fin && !*fin && ms > 0 && ms <= 60000 ? ms : CRecoAl::kDelaiOccupeMs;
}
}  // namespace

// The container as the engine's worker sees it: posts to the front's window, from any thread.
class CRecoAl::Hote : public asr::IAsrHost {
 public:
  void SetFenetre(ui::Hwnd h) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hwnd = h;
  }
  void PostNotification(int message, uint32_t code) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ui::Desktop* d = ui::Desktop::Current(); d && m_hwnd) d->Post(m_hwnd, ui::UINT(message), code, 0);
  }
  void RunOnUiThread(std::function<void()> task) override {
    // The task is queued even when there is no window to post to; it then waits for the next
    // ExecuterTaches.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_taches.push_back(std::move(task));
    if (ui::Desktop* d = ui::Desktop::Current(); d && m_hwnd) d->Post(m_hwnd, WM_TACHES_MOTEUR, 0, 0);
  }
  // Swaps the queue out under the lock and returns it, so the tasks run with the mutex free and
  // may themselves call RunOnUiThread without a deadlock.
  std::deque<std::function<void()>> Prendre() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<std::function<void()>> t;
    t.swap(m_taches);
    return t;
  }

 private:
  std::mutex m_mutex;
  ui::Hwnd m_hwnd = 0;
  std::deque<std::function<void()>> m_taches;
};

CRecoAl::CRecoAl(CPreferences* preferences)
    : m_pHote(std::make_unique<Hote>()), m_fabrique(&asr::CreateAsrEngine), m_pPrefs(preferences) {
  Fronts().insert(this);
}

// The order matters: the front leaves the set first so no view looks it up any more, and the
// engine is stopped while the host it posts to still exists.
CRecoAl::~CRecoAl() {
  Fronts().erase(this);
  DetruireMoteur();
  m_pHote->SetFenetre(0);
}

CPreferences& CRecoAl::Prefs() { return m_pPrefs ? *m_pPrefs : ThePreferences(); }

bool CRecoAl::Creer() {
  if (IsCreated()) return true;
  if (!Create(nullptr, {0, 0, 0, 0}, 0, "AsrCom Container", false)) return false;
  m_pHote->SetFenetre(GetSafeHwnd());
  return true;
}

bool CRecoAl::OuvrirMicro(std::string* erreur) {
  const char* fichiers = std::getenv("VLS_ASR_INPUT");
  if (asr::UsesScriptedTakes() || (fichiers && *fichiers)) return true;
  // Set before the attempt and kept when it fails: this is what lets ChercherMicro try the device
  // again later.
  s_bMicroGere = true;
  return asr::OpenMicrophone(erreur);
}

bool CRecoAl::ChercherMicro() {
  if (m_sonde) return m_sonde();
  // A script run has the microphone a machine without one has, until it names a take.
  if (asr::UsesScriptedTakes()) return asr::PeekScriptedTake().has_value();
  const char* fichiers = std::getenv("VLS_ASR_INPUT");
  if (fichiers && *fichiers) return !m_bSansEntree;
  if (!s_bMicroGere || asr::IsMicrophoneOpen()) return true;
  const int64_t maintenant = base::clock().NowMs();
  // A new attempt needs 5000 ms since the last one: after a failure at 10000, a call at 14999
  // answers false without touching the device, and one at 15000 tries again. The starting value -1
  // lets the first attempt through.
  if (m_nEssaiMicro >= 0 && maintenant - m_nEssaiMicro < kDelaiEssaiMicroMs) return false;
  m_nEssaiMicro = maintenant;
  std::string erreur;
  return asr::OpenMicrophone(&erreur);
}

// ---- the engine

int CRecoAl::CreerMoteur(CourseIndex* cours) {
  DetruireMoteur();
  m_nErreurCreation = 0;
  if (!cours) return 0;
  cours->VerifierMedias(false);
  const int type = cours->GetTypeReco();
  if (type != 1 && type != 3 && type != 4) return 0;
  auto cr = std::make_unique<CCoursReco>(*cours);
  m_pMoteur = m_fabrique ? m_fabrique(type, cr->CodeLangue()) : nullptr;
  if (!m_pMoteur) {
    // A kind the program knows, but no model for the course's language.
    m_nErreurCreation = asr::kAsrErrNoModel;
    return 0;
  }
  m_pCours = std::move(cr);
  m_pMoteur->Advise(this);
  return 1;
}

bool CRecoAl::Initialiser(CourseIndex& cours) {
  if (!Creer()) return false;
  // Sent rather than posted: the answer is needed here, and the message carries the address of the
  // caller's course. A non-zero answer guarantees that m_pMoteur and m_pCours are set below.
  if (SendMessage(WM_CREER_MOTEUR, reinterpret_cast<ui::WPARAM>(&cours), 0) == 0) return false;
  std::string dossier;
  if (BaseConfig* c = ConfigEcran()) dossier = c->GetDossierProgramme();
  const std::string cle = registry::AppProfile().AppKey() + "\\" + Prefs().GetProfil() + "\\";
  // An engine that cannot start (no model for the course's language, a broken install) leaves
  // the course without recognition rather than failing at every listening.
  if (m_pMoteur->Init(dossier, cle, m_pHote.get(), int(WM_NOTIFICATION_MOTEUR)) != asr::kAsrOk ||
      m_pMoteur->SetCourse(m_pCours.get()) != asr::kAsrOk) {
    // The reason must be read before the engine is destroyed; it is then kept in
    // m_nErreurCreation, where GetErreur finds it once there is no engine to ask.
    uint32_t code = 0;
    m_pMoteur->GetErrorCode(&code);
    DetruireMoteur();
    m_nErreurCreation = code;
    return false;
  }
  return true;
}

void CRecoAl::DetruireMoteur() {
  if (m_pMoteur) {
    m_pMoteur->Stop();
    m_pMoteur->Advise(nullptr);
  }
  m_pMoteur.reset();
  // Released after the engine, which was given a plain pointer to this course by SetCourse.
  m_pCours.reset();
  m_pHote->Prendre();  // tasks of the old engine are dropped
  m_bResultat = false;
  m_nBornes = 0;
  m_nQuestion = 0;
}

// ---- the busy rule

bool CRecoAl::Occupe() {
  int occupe = 0;
  if (m_pMoteur->IsBusy(&occupe) != asr::kAsrOk || !occupe) {
    m_nEcheance = 0;
    return false;
  }
  const int64_t maintenant = base::clock().NowMs();
  if (m_nEcheance == 0) {
    m_nEcheance = maintenant + DelaiOccupe();
    return true;
  }
  return maintenant < m_nEcheance;
}

bool CRecoAl::IsOccupe() { return m_pMoteur && Occupe(); }

bool CRecoAl::IsMoteurOccupe() const {
  int occupe = 0;
  return m_pMoteur && m_pMoteur->IsBusy(&occupe) == asr::kAsrOk && occupe;
}

void CRecoAl::Attendre(ui::Window* fenetre) {
  if (!m_pMoteur) return;
  // The engine is tested again on each round because a message handled in the loop may destroy it.
  // Occupe's deadline bounds the wait even if the engine stays busy.
  while (m_pMoteur && Occupe()) {
    TraiterMessages(fenetre ? uint32_t(fenetre->GetSafeHwnd()) : 0);
    base::clock().SleepMs(10);
  }
}

// ---- wrappers

uint32_t CRecoAl::GetErreur() {
  uint32_t code = 0;
  if (m_pMoteur) m_pMoteur->GetErrorCode(&code);
  else code = m_nErreurCreation;
  return code;
}

bool CRecoAl::ChargerQuestion(int question) {
  if (!m_pMoteur) return false;
  m_nQuestion = question;
  m_nBornes = m_pCours ? m_pCours->ReplyCount(question) : 0;
  return m_pMoteur->LoadQuestion(question) == asr::kAsrOk;
}

bool CRecoAl::SetTentative(int16_t reponse, int tentative) {
  if (!m_pMoteur) return false;
  // Puts back the reply count of the loaded question, which a list or a word may have replaced
  // since. With no question loaded, the current limit stays.
  if (m_pCours && m_nQuestion) m_nBornes = m_pCours->ReplyCount(m_nQuestion);
  return m_pMoteur->SetAttempt(reponse, tentative) == asr::kAsrOk;
}

bool CRecoAl::SetTentativeListe(const std::vector<uint16_t>& liste) {
  if (!m_pMoteur) return false;
  // A result names a position in the list, counted from 1: a list of three accepts 1 to 3, and an
  // empty one accepts nothing.
  m_nBornes = int(liste.size());
  return m_pMoteur->SetAnswerList(liste) == asr::kAsrOk;
}

int CRecoAl::TerminerDialogue() {
  if (!m_pMoteur) return 0;
  m_nQuestion = 0;
  return m_pMoteur->EndDialogue();
}

bool CRecoAl::ChargerMot(const std::string& contexte, int longueur, const std::string& mot, int index,
                         const std::string& glossaire) {
  if (!m_pMoteur) return false;
  m_nBornes = 1;
  return m_pMoteur->LoadWord(contexte, longueur, mot, index, glossaire) == asr::kAsrOk;
}

bool CRecoAl::ChargerLocution(int locution) {
  if (!m_pMoteur) return false;
  m_nBornes = 1;
  return m_pMoteur->LoadLocution(locution, 1) == asr::kAsrOk;
}

int CRecoAl::Reinitialiser() {
  if (!m_pMoteur) return 0;
  m_bResultat = false;
  return m_pMoteur->Reset();
}

// Runs before the engine is told to listen, so that a RecordingStarted raised by that call is not
// overwritten by the waiting state set here.
void CRecoAl::DebutPrise(int bornes) {
  (void)bornes;
  m_bResultat = false;  // no answer of an earlier take can stand for this one
  m_pave.SetEtat(CPaveReco::kEcoute);
}

bool CRecoAl::Ecouter(int seuil, const std::string& fichier) {
  if (!m_pMoteur) return false;
  DebutPrise(m_nBornes);
  return m_pMoteur->Listen(std::clamp(seuil, 0, 7), fichier) == asr::kAsrOk;
}

bool CRecoAl::EcouterPrononciation(const std::string& fichier) {
  if (!m_pMoteur) return false;
  DebutPrise(1);
  return m_pMoteur->ListenPronunciation(fichier) == asr::kAsrOk;
}

void CRecoAl::Arreter() {
  if (!m_pMoteur) return;
  // An inactive panel is not put back to listening by Notifier when the notification of a failed
  // take arrives after the stop.
  m_pave.SetEtat(CPaveReco::kInactif);
  m_pMoteur->Stop();
}

int CRecoAl::GetResultat(int16_t& reponse, int* compte) {
  if (compte) *compte = 0;
  if (!m_pMoteur) return 0;
  // Kept because `reponse` is both input and output: the engine receives the expected reply in
  // `heard`, and the caller's variable changes only once the outcome is known.
  const int16_t attendue = reponse;
  if (!m_bResultat) {
    reponse = 0;
    return 0;
  }
  int16_t score = 0;  // the engine may leave it unset when it fails
  int16_t heard = attendue;
  asr::AsrResultList liste;
  m_pMoteur->GetResult(&heard, &score, &liste);
  // A reply the question does not have is no reply: nothing may index with it.
  if (heard < 1 || heard > m_nBornes || score < 0) {
    reponse = 0;
    return 0;
  }
  reponse = heard;
  // The record counts the marked word from 1, 0 for none: the caller gets its index, -1 for none.
  if (compte) *compte = std::max(-1, int(liste.count) - 1);
  // A score above 7 is held to 7. With m_nBornes at 3, a heard reply of 2 scored 9 returns 7 and
  // sets `reponse` to 2, while a heard reply of 4 was already turned into 0 above.
  return std::min<int>(score, 7);
}

bool CRecoAl::IsQcmReconnu() {
  int oui = 0;
  return m_pMoteur && m_pMoteur->IsQcmSupported(&oui) == asr::kAsrOk && oui != 0;
}

bool CRecoAl::IsExerciceReconnu() {
  int oui = 0;
  return m_pMoteur && m_pMoteur->IsExerciseSupported(&oui) == asr::kAsrOk && oui != 0;
}

bool CRecoAl::ChargerExercice(const std::string& nom, const std::string& chemin) {
  return m_pMoteur && m_pMoteur->LoadExercise(nom, chemin) == asr::kAsrOk;
}

bool CRecoAl::EcouterExercice(int item) {
  if (!m_pMoteur) return false;
  DebutPrise(0);
  return m_pMoteur->ListenExercise(item) == asr::kAsrOk;
}

bool CRecoAl::EcouterExerciceListe(const std::vector<std::string>& liste, int item) {
  if (!m_pMoteur) return false;
  DebutPrise(0);
  return m_pMoteur->ListenExerciseList(liste, item) == asr::kAsrOk;
}

std::string CRecoAl::GetTexteReconnu(int seuil) {
  // Without this test the text of an earlier take could be returned after a failed one.
  if (!m_pMoteur || !m_bResultat) return {};
  std::string texte;
  if (m_pMoteur->GetRecognisedText(seuil, &texte) != asr::kAsrOk) return {};
  return texte;
}

bool CRecoAl::ArreterExercice() {
  if (!m_pMoteur) return false;
  const bool ok = m_pMoteur->StopExercise() == asr::kAsrOk;
  m_pave.SetEtat(CPaveReco::kInactif);
  return ok;
}

bool CRecoAl::DechargerExercice() { return m_pMoteur && m_pMoteur->UnloadExercise() == asr::kAsrOk; }

bool CRecoAl::DemarrerMesure() {
  if (!m_pMoteur) return false;
  // The options' meter is where a learner checks a microphone just plugged in: it is looked for.
  ChercherMicro();
  return m_pMoteur->StartLevelMeter() == asr::kAsrOk;
}

int CRecoAl::ArreterMesure() { return m_pMoteur ? m_pMoteur->StopLevelMeter() : 0; }

int CRecoAl::GetNiveauBruit(int trames) {
  int niveau = 0;
  if (!m_pMoteur || m_pMoteur->GetNoiseLevel(trames, &niveau) != asr::kAsrOk) return 0;
  return niveau;
}

bool CRecoAl::SetNiveauBruit(int niveau) { return m_pMoteur && m_pMoteur->SetNoiseLevel(niveau) == asr::kAsrOk; }

// ---- the panel and the notified view

void CRecoAl::AttacherPave(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode, CVueAvecReco* notifiee) {
  if (!notifiee) notifiee = dynamic_cast<CVueAvecReco*>(vue);
  // The callback captures a plain pointer, so the view has to be dropped through OublierVue before
  // it is destroyed.
  AttacherPave(vue, dc, rect, mode, notifiee, notifiee ? std::function<void(int)>([notifiee](int c) { notifiee->OnReco(c); })
                                                        : std::function<void(int)>());
}

void CRecoAl::AttacherPave(CBufferView* vue, CDibDC* dc, const gfx::Rect& rect, int mode, ui::Window* destinataire,
                           std::function<void(int)> appel) {
  // Receiver, handle and callback are set or cleared together; without a callback no receiver is
  // recorded. The handle is kept beside the pointer so that Notifier can check that the window
  // still belongs to the same object.
  m_pNotifiee = appel ? destinataire : nullptr;
  m_hNotifiee = m_pNotifiee ? m_pNotifiee->GetSafeHwnd() : 0;
  m_appel = m_pNotifiee ? std::move(appel) : nullptr;
  m_pave.Charger(vue, dc, rect, mode);
}

// Only compares addresses and never calls into `fenetre`, so it can be used from a view's
// destructor. The receiver and the panel's view are tested separately, as they may be different
// windows.
void CRecoAl::OublierVue(const ui::Window* fenetre) {
  if (fenetre && fenetre == m_pNotifiee) {
    m_pNotifiee = nullptr;
    m_hNotifiee = 0;
    m_appel = nullptr;
  }
  if (fenetre && m_pave.GetVue() == fenetre) m_pave.Detacher();
}

void CRecoAl::OublierPartout(const ui::Window* fenetre) {
  for (CRecoAl* f : Fronts()) f->OublierVue(fenetre);
}

// ---- messages

ui::LRESULT CRecoAl::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case WM_CREER_MOTEUR:
      return CreerMoteur(reinterpret_cast<CourseIndex*>(w));
    case WM_NOTIFICATION_MOTEUR:
      ExecuterTaches();  // the take's events come before its end
      Notifier(uint32_t(w));
      return 0;
    case WM_TACHES_MOTEUR:
      ExecuterTaches();
      return 0;
    default:
      return ui::Window::WindowProc(msg, w, l);
  }
}

void CRecoAl::ExecuterTaches() {
  // Tasks queued while these run are not part of this batch; they wait for a later message.
  for (auto& t : m_pHote->Prendre()) t();
}

// Handles the end of a take, in a fixed order: the result flag first, since the receiver may call
// GetResultat at once, then the panel, then the receiver. The top byte of `code` is its error
// class.
void CRecoAl::Notifier(uint32_t code) {
  if (!m_pMoteur) return;  // a notification of an engine that is gone
  m_bResultat = code == asr::kAsrResultReady;
  if (code >> 24 == asr::kAsrErrNoDevice >> 24) m_bSansEntree = true;
  if (code == asr::kAsrResultReady) {
    m_pave.SetEtat(CPaveReco::kTraitement);
  } else {
    // "Nothing heard" is no error: the learner is only asked again.
    if (m_pave.GetVue() && code != asr::kAsrListenAgain) {
      Evt::RecoErreur evt;
      evt.erreur.Set(int(code));
      EnregistrerEvenementSuivi(evt);
    }
    // A take that could not be recorded, written or read says so in the panel.
    const unsigned classe = code >> 24;
    // Classes 1 to 4 map to texts 5103 to 5106, so class 2 shows 5104. Nothing is written while an
    // error box is open.
    if (classe >= 1 && classe <= 4 && !s_bBoite) m_pave.AfficherMessage(ChargerChaine(kTexteMoteur + classe - 1));
  }
  // The view must still be the one that asked and still be alive: a late result is dropped.
  if (m_pNotifiee && ui::Window::FromHandle(m_hNotifiee) == m_pNotifiee && m_appel) {
    // Called through a copy, because the receiver may attach another view or be forgotten during
    // the call, which replaces or clears m_appel.
    std::function<void(int)> appel = m_appel;
    appel(int(code));
  }
  // Re-arms the panel after the receiver has run, but leaves an inactive panel alone and keeps a
  // message on display.
  if (m_pave.IsRetour() && m_pave.GetEtat() != CPaveReco::kInactif && m_pave.GetEtat() != CPaveReco::kMessage)
    m_pave.SetEtat(CPaveReco::kEcoute);
}

// ---- events

std::string CRecoAl::GetTexteErreur(uint32_t code) {
  if (s_bBoite) return {};
  const unsigned classe = code >> 24;
  std::string texte;
  // The flag is up while the box is open, so another error arriving meanwhile returns early
  // instead of opening a second box.
  auto boite = [](unsigned id, int aide) {
    s_bBoite = true;
    MessageInfo(id, msgbox::MB_OK, aide);
    s_bBoite = false;
  };
  switch (classe) {
    case 1: case 2: case 3: case 4:
      texte = ChargerChaine(kTexteMoteur + classe - 1);
      break;
    case 10:
      m_pave.SetEtat(CPaveReco::kInactif);
      if (m_pMoteur) m_pMoteur->Stop();
      break;
    case 17: boite(kTexteModele, 205); break;
    case 19: boite(kTexteInstallation, 197); break;
    case 25: boite(kTexteProfil, 197); break;
    case 0: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13: case 14: case 15: case 18:
      break;
    default:
      s_bBoite = true;
      MessageErreurCode(int(code), msgbox::MB_OK);
      s_bBoite = false;
      break;
  }
  GetErreur();
  return texte;
}

void CRecoAl::RecordingError(uint32_t code) {
  const std::string texte = GetTexteErreur(code);
  if (!texte.empty()) {
    m_pave.AfficherMessage(texte);
    return;
  }
  // Posted, not sent, so the command is handled after the engine's event has returned.
  if (AppBase* app = GetAppBase(); app && app->m_pMainWnd) app->m_pMainWnd->PostMessage(ui::WM_COMMAND, kCmdAccueil, 0);
}

void CRecoAl::RecordingStarted() {
  // A take that starts proves there is input again, so ChercherMicro stops refusing when the takes
  // come from files.
  m_bSansEntree = false;
  m_pave.SetEtat(CPaveReco::kEnregistrement);
}

void CRecoAl::TrimRequest(int n) {
  if (m_pMoteur) asr::TrimTake(*m_pMoteur, n);
}

void CRecoAl::NormalizeRequest(int niveau, int tolerance, int n) {
  if (m_pMoteur) asr::NormaliseTake(*m_pMoteur, niveau, tolerance, n);
}

void CRecoAl::QueryAdaptMixer(int* drapeau) {
  if (drapeau) *drapeau = Prefs().GetAdaptMixer() ? 1 : 0;
}

void CRecoAl::SetRecordingLevel(int niveau) {
  if (m_pMixer) m_pMixer->SetNiveauEnregistrement(std::clamp(niveau, 0, 65535));
}

void CRecoAl::QueryRecordingLevel(int* niveau) {
  if (niveau) *niveau = m_pMixer ? m_pMixer->GetNiveauEnregistrement() : 0;
}

int CRecoAl::GetSeuilAcceptation() { return Prefs().GetSeuilAcceptation(); }
