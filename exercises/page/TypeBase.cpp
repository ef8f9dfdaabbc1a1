/*
 * Runs the common life of an exercise page: reading its exercise, laying it out, timing it,
 * checking answers given by hand or voice, and storing the score in the shared list. SetContexte
 * loads first, then stores a result and computes the time limit. OnCheck and OnSolution look at
 * m_nEtat after the page's own check or solution, stop the clock and let UpdateControls close a
 * finished page. m_nEtatReco follows the voice side: 0 nothing loaded, 1 loaded, 2 listening. The
 * screen, its clock, the recognition front and the list may be absent, so their pointers are
 * tested before use.
 */
#include "exercises/page/TypeBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "content/data/Glossaire.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/exos/Exos.h"
#include "exercises/list/Partage.h"
#include "exercises/page/EcranExercice.h"
#include "exercises/page/RecoExercice.h"
#include "platform/base/FileException.h"
#include "platform/ui/Frame.h"
#include "screens/chrono/Chrono.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/MessageTest.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/tabs/UserException.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"

VLS_IMPLEMENT_SERIAL(CTypeBase, CVueSprite, 1)

namespace {

constexpr const char* kNomEcran = "Exo";
constexpr int kTaillePoliceMessage = 11, kTaillePoliceProgres = 14;
constexpr unsigned kTexteMenuPrononciation = 4889;
constexpr uint16_t kIconeMenuPrononciation = 15;
constexpr unsigned kCmdPrononciation = 3790, kCmdGrammaire = 3789;

IRecoExercice* g_reco = nullptr;

// Without an open configuration, a default BaseConfig supplies the name of the screen file.
std::string FichierEcran(const char* nom) {
  if (BaseConfig* c = ConfigEcran()) return c->GetFichierEcran(nom);
  BaseConfig defaut;
  return defaut.GetFichierEcran(nom);
}

// A freeze of the page released however the command ends.
class Verrou {
 public:
  explicit Verrou(CBufferView* vue) : m_pVue(vue) { m_pVue->Geler(); }
  ~Verrou() { m_pVue->Degeler(); }
  Verrou(const Verrou&) = delete;
  Verrou& operator=(const Verrou&) = delete;

 private:
  CBufferView* m_pVue;
};

// The file's title: its name without folder and extension.
std::string Titre(const std::string& chemin) {
  const size_t p = chemin.find_last_of("/\\");
  std::string nom = p == std::string::npos ? chemin : chemin.substr(p + 1);
  // The dot is looked for after the folders are cut, so a dot in a folder name plays no part. Only
  // the last one counts: "cours/a.b.txt" gives "a.b".
  const size_t point = nom.find_last_of('.');
  if (point != std::string::npos) nom.resize(point);
  return nom;
}

}  // namespace

void SetRecoExercice(IRecoExercice* reco) { g_reco = reco; }
IRecoExercice* GetRecoExercice() { return g_reco; }

std::unique_ptr<SuiviExo> MakeSuiviExoDePage(CTypeBase* page) { return page ? page->MakeSuiviExo() : nullptr; }

CTypeBase::CTypeBase() : CVueSprite(kNomEcran) {}

CTypeBase::~CTypeBase() {
  // A run of the clock owned by this page ends before its event goes.
  m_evenementFin.Signaler();
  if (IEcranExercice* e = GetEcran())
    if (CChrono* c = e->GetChronoExercice()) c->Arreter(&m_evenementFin, true);
}

// The cast gives null both without a parent and with a parent that does not implement the
// interface, so callers must test the result.
IEcranExercice* CTypeBase::GetEcran() const { return dynamic_cast<IEcranExercice*>(GetParentEcran()); }

// ---- settings

bool CTypeBase::TimingActif() { return ThePreferences().GetBool("MAIN", "TimingEnable", false); }

int CTypeBase::TimingUnites() {
  // The clamp also covers a missing setting: the default 0 becomes 2. ComputeScore divides by this
  // value, so it must never reach zero.
  return std::clamp(ThePreferences().GetInt("MAIN", "Timing", 0), 2, 20);
}

// ---- layout and progress

gfx::Rect CTypeBase::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  // Without a microphone the page is laid out for answers by hand from the start (later, each take
  // looks for one).
  if (m_bReco && !m_bSansMicro && m_nEtatReco == 0 && !IsFinished())
    if (IRecoExercice* r = GetRecoExercice(); r && !r->ChercherMicro()) {
      // The members are set directly here because SetSansMicro would call Placer again. The voice
      // level is kept aside, and level 0 makes the answer score as one by hand.
      m_bSansMicro = true;
      m_nNiveauVoix = m_nNiveau;
      m_nNiveau = 0;
    }
  CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  Charger(FichierEcran(kNomEcran));
  if (CFenTexte* f = GetFenTexte(kTexteMessage)) {
    CPolice police(TheTablePolices()[1]);
    police.SetTaille(kTaillePoliceMessage, true);
    // The window's context number serves as the number of its string resource; zero or less leaves
    // the message empty.
    const int texte = f->GetContexte();
    f->SetTexte(texte > 0 ? ChargerChaine(unsigned(texte)) : std::string(), &police, texte, false, nullptr, true);
  }
  try {
    const gfx::Rect r = GetStockage().LireRectElement(kTexteProgres);
    m_fenetres.CreerFenTexte(r, kTexteProgres, this, 1, 0, 1, 0, 0);
  } catch (const base::FileException&) {
    // A page without a progress place shows no progress.
  }
  UpdateProgress();
  return m_rectPlace;
}

void CTypeBase::UpdateProgress() {
  CFenTexte* f = GetFenTexte(kTexteProgres);
  if (!f) return;
  std::string texte;
  const int type = GetType();
  if (const CListeExercice* liste = GetListeExercice()) {
    char buf[32] = "";
    // These types show successes over the total, such as " 3/12", type 11 shows the successes
    // alone, and other types clear the text.
    if ((type >= 1 && type <= 5) || type == 7 || type == 9) {
      const int reussies = liste->CompterResultats(esReussi, type, nullptr, m_bReco, 0);
      const int toutes = liste->CompterResultats(0, type, nullptr, m_bReco, 0);
      // A type the list does not offer (a page hosted by itself) counts nothing: no "0/0" then.
      if (CListeExercice::EstActif(type)) std::snprintf(buf, sizeof buf, "%2d/%2d", reussies, toutes);
    } else if (type == 11) {
      int reussies = 0, solutions = 0;
      liste->CompterEtatsExercice(11, 0, reussies, solutions);
      std::snprintf(buf, sizeof buf, "%d", reussies);
    }
    texte = buf;
  }
  // The captions' face at a heading's size: the count must read at a glance on every set.
  CPolice police(TheTablePolices()[6]);
  police.SetTaille(kTaillePoliceProgres, true);
  f->SetTexte(texte, &police, 0, false, nullptr, true);
}

void CTypeBase::PreCharger(CStorage& stockage) {
  // Every type has its own look inside the one screen file.
  stockage.Descendre("Type" + std::to_string(GetType()), false, true);
}

void CTypeBase::PostCharger(CStorage& stockage) {
  CVueSprite::PostCharger(stockage);
  IEcranExercice* e = GetEcran();
  if (!e) return;
  // A page that takes no voice passes false here, which detaches the panel and the microphone
  // button.
  e->AttacherPave(m_bReco, this);
  if (m_bSansMicro && !IsFinished()) e->SetMicro(false);
}

void CTypeBase::DireSansMicro() {
  if (IRecoExercice* r = GetRecoExercice()) r->AfficherSansMicro();
}

void CTypeBase::SetSansMicro(bool sans) {
  // A repeated call must stop here: going by hand twice would save level 0 over m_nNiveauVoix and
  // lose the level to restore.
  if (sans == m_bSansMicro || !m_bReco) return;
  m_bSansMicro = sans;
  // An answer by hand scores as one by hand.
  if (sans) {
    m_nNiveauVoix = m_nNiveau;
    m_nNiveau = 0;
  } else {
    m_nNiveau = m_nNiveauVoix;
  }
  // The page is laid out again for its new way of answering (the panel and the microphone button
  // with it).
  if (IsCreated() && m_pDC) {
    Placer(m_pDC, m_rectPlace.left, m_rectPlace.top, m_rectPlace.right, m_rectPlace.bottom, m_origine.x, m_origine.y);
    InvaliderTout();
  }
  // Said after the new layout, because the panel is made anew with it and an earlier message would
  // be lost.
  if (sans) DireSansMicro();
}

// ---- receiving the exercise and the clock

void CTypeBase::SetContexte(CContexte* contexte) {
  // A null context or one of another class leaves the file and number the page already holds.
  if (auto* ce = dynamic_cast<CContexteExercice*>(contexte)) {
    m_strFichier = ce->GetTexteExercice();
    m_nNumero = ce->GetNumeroExercice();
  }
  MessageTest(m_strFichier);
  // An empty name is refused before LoadExercise is tried; both failures leave by the exception,
  // before any state or result is touched.
  if (m_strFichier.empty() || !LoadExercise())
    throw CUserException("exercise " + std::to_string(m_nNumero) + " of " + m_strFichier + " cannot be read");
  if (m_nEtat != esMontre) {
    if (IEcranExercice* e = GetEcran()) e->EnableAutre(true);
    m_nEtat = esMontre;
  }
  StoreResult();
  ComputeTimeLimit();
}

void CTypeBase::ComputeTimeLimit() {
  // Zero stands for no limit. With timing on and 3 units, the limit is three times the sum of the
  // page's extra time and kUniteTemps.
  m_nLimite = TimingActif() ? uint32_t(TimingUnites()) * (ExtraTimeMs() + kUniteTemps) : 0;
}

// The setting is tested as well because the limit is 0 when timing is off, and any elapsed time
// would exceed it.
bool CTypeBase::IsTimeUp() const { return TimingActif() && m_nEcoule > m_nLimite; }

void CTypeBase::StartClock() {
  IEcranExercice* e = GetEcran();
  CChrono* chrono = e ? e->GetChronoExercice() : nullptr;
  if (!chrono) return;
  int mode = 0;
  // The mode is a pair of bits, 1 for a time limit and 2 for a counter, so a page with both passes
  // 3. A page that hides its clock passes 0.
  if (m_bChronoAffiche) mode = (m_nLimite != 0 ? 1 : 0) | (m_nTotalCompteur > 0 ? 2 : 0);
  // StopClock leaves this event signalled to end the run, so it must be cleared before the next
  // one starts.
  m_evenementFin.Reinitialiser();
  // The time already spent goes in with the limit, so a page shown again carries on from m_nEcoule
  // instead of starting at zero.
  chrono->Demarrer(&m_evenementFin, mode, m_nLimite, m_nEcoule, m_nCompteur, m_nTotalCompteur,
                   !IsFinished() && m_bChronoAffiche);
}

void CTypeBase::StopClock() {
  m_evenementFin.Signaler();
  IEcranExercice* e = GetEcran();
  CChrono* chrono = e ? e->GetChronoExercice() : nullptr;
  if (!chrono) return;
  const uint32_t ecoule = chrono->Arreter(&m_evenementFin, true);
  // A zero from the clock keeps the time counted earlier rather than wiping it, which matters as
  // ComputeScore reads m_nEcoule.
  if (ecoule != 0) m_nEcoule = ecoule;
}

// ---- state, check and solution

void CTypeBase::SetState(int etat) {
  // Only a change of state touches the other-exercise button. It is offered before the learner
  // starts and after the end, withdrawn once an answer is begun, and left alone for other states.
  if (etat == m_nEtat) return;
  m_nEtat = uint8_t(etat);
  IEcranExercice* e = GetEcran();
  if (!e) return;
  if (etat == esMontre || etat == esSolution || etat == esReussi)
    e->EnableAutre(true);
  else if (etat == esCommence)
    e->EnableAutre(false);
}

void CTypeBase::OnCheck() {
  if (IsFinished()) return;
  {
    // The freeze covers the check and all its redrawing; the inner braces end it before
    // UpdateWindow paints the result in one go.
    Verrou verrou(this);
    // Wrong answers count too: RemplirFin reports this total as the number of tries.
    ++m_nVerifications;
    CheckAnswer();
    if (m_nEtat == esReussi) {
      // The clock stops before UpdateControls, because the result stored there is scored with the
      // elapsed time that StopClock brings up to date.
      StopClock();
      OnSucceeded();
      UpdateControls();
    }
  }
  UpdateWindow();
}

void CTypeBase::OnSolution() {
  if (IsFinished()) return;
  {
    Verrou verrou(this);
    ShowSolution();
    // Stopped before UpdateControls for the same reason as in OnCheck: a success is scored there
    // from the elapsed time.
    StopClock();
    UpdateControls();
    // The state after ShowSolution decides the sound, so a page that ends as succeeded is still
    // greeted as a success.
    if (m_nEtat == esReussi)
      OnSucceeded();
    else
      OnFailed();
  }
  UpdateWindow();
}

void CTypeBase::OnSucceeded() {
  if (CExos* exos = GetExos()) exos->JouerGood();
}

void CTypeBase::OnFailed() {
  if (CExos* exos = GetExos()) exos->JouerBad();
}

void CTypeBase::UpdateControls() {
  const bool fini = IsFinished();
  for (int id : {kCmdSolution, kCmdVerifier})
    if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(!fini);
  if (!fini) return;
  // A shown solution only gets its picture here; its result is stored when the page is deactivated
  // or stopped. A success is stored at once, before the progress count is refreshed, so that the
  // count includes it.
  if (m_nEtat == esSolution) {
    ShowSolutionPicture();
  } else if (m_nEtat == esReussi) {
    ShowSucceededPicture();
    StoreResult();
    UpdateProgress();
  }
  if (IEcranExercice* e = GetEcran()) e->ActiverMicro(false);
}

namespace {

void MontrerImage(CTypeBase& page, int sprite) {
  if (CFenTexte* f = page.GetFenTexte(CTypeBase::kTexteMessage)) f->Effacer(true);
  if (!page.GetStockage().IsOpen()) return;
  try {
    // Any earlier sprite of this number goes first, so a second call replaces the picture instead
    // of adding another.
    page.SupprimerSprite(sprite);
    if (CSprite* s = page.ChargerSprite(page.GetStockage(), sprite)) page.Invalider(s->GetRect());
  } catch (const base::FileException&) {
    // A skin without the end picture shows none.
  }
}

}  // namespace

void CTypeBase::ShowSucceededPicture() { MontrerImage(*this, kSpriteReussi); }
void CTypeBase::ShowSolutionPicture() { MontrerImage(*this, kSpriteSolution); }

void CTypeBase::SetTextFromResource(int fenetre, unsigned texte) {
  CFenTexte* f = GetFenTexte(ui::UINT(fenetre));
  if (!f) return;
  // The window's own font and context number are handed back to it, so only the words change.
  CPolice police = f->GetPolice();
  f->SetTexte(ChargerChaine(texte), &police, f->GetContexte(), false, nullptr, true);
}

bool CTypeBase::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (id == ui::UINT(kCmdVerifier) || id == ui::UINT(kCmdSolution)) {
    // With a cmdUi the caller only asks whether the command is available; without one the command
    // is carried out. Both cases end here and do not reach the base class.
    if (cmdUi) {
      cmdUi->Enable(!IsFinished());
      return true;
    }
    if (id == ui::UINT(kCmdVerifier))
      OnCheck();
    else
      OnSolution();
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

// ---- the screen chain

bool CTypeBase::Desactiver() {
  // The result is stored and the panel given back before the base class deactivates the page.
  StoreResult();
  if (IEcranExercice* e = GetEcran()) e->AttacherPave(false, this);
  return CVueSprite::Desactiver();
}

bool CTypeBase::Demarrer() {
  if (IEcranExercice* e = GetEcran()) {
    // The button is set again from the state because SetState acts only on changes, and Serialize
    // writes m_nEtat directly without telling the screen.
    if (m_nEtat == esCommence)
      e->EnableAutre(false);
    else if (m_nEtat == esMontre || IsFinished())
      e->EnableAutre(true);
  }
  // Answered by hand, the panel says so each time the page is shown (it is made anew with the
  // page's layout).
  if (m_bSansMicro && !IsFinished()) DireSansMicro();
  else if (m_nEtatReco == 0 && m_bReco)
    if (IRecoExercice* r = GetRecoExercice()) r->SetEtatPave(0);
  return true;
}

bool CTypeBase::Arreter() {
  // Unloading may wait while pumping messages, so the result is stored after it, with whatever
  // state those messages left.
  UnloadRecognition();
  if (CExos* exos = GetExos()) exos->ArreterSon();
  StoreResult();
  return true;
}

// ---- score and results

float CTypeBase::ComputeScore() const {
  const int type = GetType();
  // The table is indexed by type minus one, so a type outside 1 to kNbTypes scores 0 instead of
  // reading past it.
  if (type < 1 || type > CListeExercice::kNbTypes) return 0;
  const TypeScore& t = TypeScoreTable[type - 1];
  // The level adds its share of poidsNiveau: at level 1 of 3 with a weight of 0.5, the factor is 1
  // / 2 * 0.5 + 1 = 1.25. A type with a single level keeps 1, which also avoids dividing by zero.
  const float niveau = t.niveaux > 1 ? float(m_nNiveau) / float(t.niveaux - 1) * t.poidsNiveau + 1 : 1;
  const bool timing = TimingActif();
  // Fewer time units give a larger factor: with a weight of 0.4, 4 units give 1.1 and 2 units give
  // 1.2.
  const float facteurTiming = timing ? t.poidsTemps / float(TimingUnites()) + 1 : 1;
  float facteurRestant = 1;
  if (timing && m_nLimite != 0 && m_nEcoule <= m_nLimite) {
    const float reste = float(m_nLimite - m_nEcoule) / float(m_nLimite);
    // The share of time left never counts for less than poidsTemps. With 10000 of 40000 ms used
    // the share is 0.75; weights of 0.4 and 0.2 then give 0.75 * 0.2 + 1 = 1.15. Past the limit
    // the factor stays 1.
    facteurRestant = std::max(reste, t.poidsTemps) * t.poidsTempsRestant + 1;
  }
  return facteurRestant * m_fScoreBrut * facteurTiming * niveau;
}

ResultatExercice* CTypeBase::GetResult(int set) const {
  CListeExercice* liste = GetListeExercice();
  if (!liste) return nullptr;
  // A history entry may come from another state of the course: the list checks the numbers.
  return liste->GetResult(set, GetType(), std::max(m_nNumero, 1));
}

void CTypeBase::EcrireResultat(ResultatExercice& r) const {
  // A page whose result does not count writes score 0 and esNonCommence as its latest outcome; the
  // best values below are left as they were.
  const float score = m_bResultat ? ComputeScore() : 0.0f;
  const int etat = m_bResultat ? int(m_nEtat) : int(esNonCommence);
  r.dernierScore = score;
  r.meilleurScore = std::max(r.meilleurScore, score);
  // An exercise without parts (a dictation without sentences) has no state to keep.
  if (r.parties.empty()) return;
  EtatPartie& p = r.parties.front();
  p.etat = etat;
  // States are compared by number, so a higher state once reached is kept. Taking the maximum also
  // lets StoreResult run many times for one page without harm.
  p.meilleur = std::max(p.meilleur, int32_t(etat));
}

void CTypeBase::StoreResult() {
  CListeExercice* liste = GetListeExercice();
  // Nothing is written unless both result sets exist, so the two do not drift apart.
  if (!liste || liste->GetResultats(0).empty() || liste->GetResultats(1).empty()) return;
  for (int set = 0; set < 2; ++set)
    if (ResultatExercice* r = GetResult(set)) EcrireResultat(*r);
}

// ---- voice take

bool CTypeBase::LoadRecognition() {
  if (!m_bReco || m_nEtatReco != 0 || IsFinished()) {
    m_nEtatReco = 0;
    return false;
  }
  IRecoExercice* reco = GetRecoExercice();
  // The exercise loaded before is released before the new one is asked for.
  if (reco) reco->DechargerExercice();
  char cle[300];
  // The key joins the file's title and the number on at least three digits, then goes to lower
  // case: exercise 7 of "Lecon1.enf" becomes "lecon1.007".
  std::snprintf(cle, sizeof cle, "%s.%03d", Titre(m_strFichier).c_str(), m_nNumero);
  std::string minuscule = cle;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // accented letters can have.
  for (char& c : minuscule) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (reco) reco->ChargerExercice(minuscule, m_strFichier);
  m_nEtatReco = 1;
  return true;
}

bool CTypeBase::ListenForAnswer(const std::vector<uint16_t>* liste, int item) {
  if (!m_bReco) {
    m_nEtatReco = 0;
    return false;
  }
  if (IsFinished()) {
    m_nEtatReco = 0;
    return true;
  }
  // A take already running goes on with its own list and item; a caller who wants others must call
  // StopListening first.
  if (m_nEtatReco == 2) return true;
  // What to listen for is noted before the microphone is looked for, so that VoiceTake can later
  // start this same take even when none starts now.
  m_bListeEcoutee = liste != nullptr;
  // ListenAgain and VoiceTake pass the member itself, which needs no copy.
  if (liste && liste != &m_listeEcoutee) m_listeEcoutee = *liste;
  m_nItemEcoute = item;
  // Answered by hand: a take starts only when the learner asks for one (VoiceTake).
  if (m_bSansMicro) return false;
  if (IRecoExercice* r = GetRecoExercice(); r && !r->ChercherMicro()) {
    SetSansMicro(true);
    return false;
  }
  if (m_nEtatReco == 0) LoadRecognition();
  IRecoExercice* reco = GetRecoExercice();
  bool ok = false;
  if (reco) ok = liste ? reco->EcouterExerciceListe(*liste, item) : reco->EcouterExercice(item);
  m_nEtatReco = 2;
  return ok;
}

void CTypeBase::ListenAgain() {
  if (!m_bReco || IsFinished()) return;
  // Stopping first is required: ListenForAnswer returns at once while the state is 2.
  StopListening();
  ListenForAnswer(m_bListeEcoutee ? &m_listeEcoutee : nullptr, m_nItemEcoute);
}

void CTypeBase::RefuseTake(int code) {
  // Codes 0 and 1 mean the engine worked but the answer was refused or not heard, so a new take
  // follows. Other codes are failures and do not start one.
  if (code != 0 && code != 1) {
    PriseEchouee(code);
    return;
  }
  if (IRecoExercice* reco = GetRecoExercice()) reco->AfficherRejet();
  // The take is over (the engine is not stopped: that would clear the panel's message).
  if (m_nEtatReco == 2) m_nEtatReco = 1;
  if (IsFinished()) return;
  // The delay leaves the refusal on the panel for a moment. Without a window or a timer, listening
  // starts again at once.
  if (!IsCreated() || SetTimer(kTimerNewTake, kNewTakeDelayMs) == 0) ListenAgain();
}

void CTypeBase::PriseEchouee(int code) {
  if (IsCreated()) KillTimer(kTimerNewTake);
  if (m_nEtatReco == 2) m_nEtatReco = 1;  // the take is over
  if (IsFinished() || !m_bReco) return;
  // The class is the top byte: 0x02000001 shifted by 24 gives 2, no recording device, and the page
  // turns to answers by hand. The unsigned cast keeps the sign bit from spreading in the shift.
  if ((unsigned(code) >> 24) == kClasseSansMicro) {
    SetSansMicro(true);
    return;
  }
  // After other failures the page stays a voice page but waits: the button shows off, and the
  // learner's press starts the next take.
  if (IEcranExercice* e = GetEcran()) e->SetMicro(false);
  if (IRecoExercice* r = GetRecoExercice()) r->GarderMessage();
}

void CTypeBase::OnTimer(ui::UINT id) {
  if (id != kTimerNewTake) {
    CVueSprite::OnTimer(id);
    return;
  }
  // A window timer repeats until it is killed, and this one must fire once. A take started in the
  // meantime is left alone.
  KillTimer(id);
  if (m_nEtatReco != 2) ListenAgain();
}

bool CTypeBase::VoiceTake(bool demarrer) {
  // A press overrides the pending automatic take, which would otherwise start on top of it or
  // after a stop.
  if (IsCreated()) KillTimer(kTimerNewTake);
  if (demarrer && m_bSansMicro && !IsFinished()) {
    // The learner asks for a take: with a microphone the page is answered aloud again.
    IRecoExercice* r = GetRecoExercice();
    if (!r || !r->ChercherMicro()) {
      // Still no microphone: the button goes back to off, the panel says so again, and the page
      // remains answered by hand.
      if (IEcranExercice* e = GetEcran()) e->SetMicro(false);
      DireSansMicro();
      return false;
    }
    SetSansMicro(false);
  }
  // A take listens for what the page's last one did (a list of candidates, or the exercise).
  if (demarrer) return ListenForAnswer(m_bListeEcoutee ? &m_listeEcoutee : nullptr, m_nItemEcoute);
  if (!m_bReco) {
    m_nEtatReco = 0;
    return false;
  }
  StopListening();
  return true;
}

void CTypeBase::StopListening() {
  if (!m_bReco) {
    m_nEtatReco = 0;
    return;
  }
  IRecoExercice* reco = GetRecoExercice();
  // A running take is stopped and the state goes back to 1, so the exercise stays loaded for the
  // next take. Otherwise only the panel is set to idle.
  if (m_nEtatReco == 2) {
    if (reco) reco->ArreterExercice();
    m_nEtatReco = 1;
  } else if (reco) {
    reco->SetEtatPave(0);
  }
}

void CTypeBase::UnloadRecognition() {
  if (IsCreated()) KillTimer(kTimerNewTake);
  if (m_bReco) {
    IRecoExercice* reco = GetRecoExercice();
    if (m_nEtatReco == 2) {
      if (reco) reco->ArreterExercice();
      m_nEtatReco = 1;
      if (reco) {
        // The engine may still be busy after the stop, so the page waits until it is free before
        // unloading the exercise.
        reco->Attendre(this);
        reco->DechargerExercice();
      }
    } else if (m_nEtatReco == 0 && reco) {
      reco->Attendre(this);
      reco->DechargerExercice();
    }
  }
  // Back at 0, the next ListenForAnswer loads the exercise again.
  m_nEtatReco = 0;
}

// ---- reading the exercise, events

std::unique_ptr<CENFReader> CTypeBase::OuvrirExercice() const {
  const std::string sous = "Type" + std::to_string(GetType());
  try {
    auto lecteur = std::make_unique<CENFReader>(m_strFichier);
    // The reader is returned already placed on the exercise's section for this type. A missing
    // section and an unreadable file both fall through to the same message and a null result.
    if (lecteur->ChercherSectionNumeroEtSousSection(m_nNumero, sous, true)) return lecteur;
  } catch (const base::FileException&) {
    // Told below, as a file that cannot be read.
  }
  MessageErreurFichier(m_strFichier);
  return nullptr;
}

void CTypeBase::RemplirDebut(Evt::DebutExo& evt) {
  evt.m_pPage = this;
  // The event holds one byte, so a number such as 300 is recorded as 255 instead of wrapping to
  // 44.
  evt.numero.Set(uint8_t(std::clamp(m_nNumero, 0, 255)));
}

void CTypeBase::RemplirFin(Evt::FinExo& evt) const {
  evt.essais.Set(uint8_t(std::clamp(m_nVerifications, 0, 255)));
  const float pourcent = std::clamp(m_fScoreBrut, 0.0f, 1.0f) * 100.0f;
  // The conversion drops the fraction: a raw score of 0.666 is recorded as 66.
  evt.pourcent.Set(uint8_t(pourcent));
  evt.etat.Set(m_nEtat);
}

// ---- place and context menu

CContexte* CTypeBase::GetContexte() {
  // The place saved for the menu comes first, then the selected word, then the exercise as a
  // whole. The caller owns the object returned, so the saved one is given as a copy.
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  if (CFenTexte* f = m_fenetres.GetSelection())
    if (CContexte* c = f->CreerContexteMot()) return c;
  auto* c = new CContexte;
  c->SetExercice(std::max(GetType(), 0), m_nNumero);
  return c;
}

void CTypeBase::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  CVueSprite::CompleterMenuContextuel(menu, p, fenetre);
  // Cleared first because GetContexte would otherwise return a copy of the previous menu's place.
  m_pContexteMenu.reset();
  m_pContexteMenu.reset(GetContexte());
  if (!m_pContexteMenu) return;
  // Neither a word nor a glossary entry lies at the place, so there is nothing to pronounce.
  if (m_pContexteMenu->GetMot32() == 0 && m_pContexteMenu->GetIndexGlossaire() < 0) return;
  if (!IsCommandEnabled(kCmdPrononciation)) return;
  int mot = -1;
  const CGlossaire& glossaire = GetGlossaire();
  // The entry is added only for a word that has a sound, and it shows the glossary's own text for
  // that word.
  if (!glossaire.ChercherMotSonore(m_pContexteMenu.get(), &mot)) return;
  if (auto* m = dynamic_cast<BaseMenu*>(menu))
    m->AjouterItemId(kTexteMenuPrononciation, kIconeMenuPrononciation, kCmdPrononciation, glossaire.GetTexteMot(mot));
}

void CTypeBase::OnChoixMenuContextuel(unsigned& commande) {
  // The pronunciation and grammar screens take the place the menu was built for.
  if (commande != kCmdGrammaire && commande != kCmdPrononciation) m_pContexteMenu.reset();
}

// ---- view history

void CTypeBase::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    // The time is kept as a share of the limit, because the timing settings may differ when the
    // page is read back. Without a limit the earlier share stays, and the division by zero is
    // avoided.
    if (m_nLimite != 0) m_fFractionTemps = std::clamp(float(m_nEcoule) / float(m_nLimite), 0.0f, 1.0f);
    // The order and types here must match the reading below; the two flags travel as 32-bit
    // integers.
    ar << m_nNumero << m_strFichier << m_fScoreBrut << m_nEtat << m_fFractionTemps << m_nCompteur
       << m_nTotalCompteur << m_nVerifications << int32_t(m_bReco ? 1 : 0) << int32_t(m_bResultat ? 1 : 0);
    return;
  }
  // Values are read into locals, so a short or refused entry throws before this class's own
  // members change.
  int32_t numero = 0, compteur = 0, total = 0, verifications = 0, reco = 0, resultat = 0;
  std::string fichier;
  float score = 0, fraction = 0;
  uint8_t etat = 0;
  ar >> numero >> fichier >> score >> etat >> fraction >> compteur >> total >> verifications >> reco >> resultat;
  // A damaged history entry must not give the page a state or share the rules do not know.
  if (etat < esNonCommence || etat > esReussi || etat == 4)
    archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  // The clamp below would let a NaN through, and turning it into an unsigned time would be
  // undefined.
  if (!std::isfinite(fraction)) fraction = 0;
  if (!std::isfinite(score)) score = 0;
  m_nNumero = numero;
  m_strFichier = fichier;
  m_fScoreBrut = score;
  m_nEtat = etat;
  m_fFractionTemps = std::clamp(fraction, 0.0f, 1.0f);
  m_nCompteur = compteur;
  m_nTotalCompteur = total;
  m_nVerifications = verifications;
  m_bReco = reco != 0;
  m_bResultat = resultat != 0;
  m_nReload = 0;
  // The limit must be computed before the elapsed time: a share of 0.25 under a limit of 60000
  // gives 15000 ms.
  ComputeTimeLimit();
  m_nEcoule = uint32_t(float(m_nLimite) * m_fFractionTemps);
  if (GetResultatsReinitialises()) {
    m_nReload = 2;
    // A finished page from before the reset must not bring its score back: with this false,
    // EcrireResultat writes 0 and esNonCommence.
    if (IsFinished()) m_bResultat = false;
  }
}

int CTypeBase::PlaceMot(int colonne, int phrase) const {
  // A temporary context packs type, exercise, column and sentence into one number, so the packing
  // is left to CContexte alone.
  CContexte c;
  c.SetExercice(GetType(), m_nNumero);
  c.SetColonnePhrase(colonne, phrase);
  return int(c.GetMot32());
}
