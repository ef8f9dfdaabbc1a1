/*
 * Runs a dialogue: a question is shown and played, the reply is taken by speech or by clicks, its
 * message is played, and the reply decides the next question. Posted messages and timers chain
 * these steps. m_nActivite names the step under way and, for timed steps, is also the timer's id;
 * ArreterActivite ends it before another begins. m_nPause decides whether the chain goes on, while
 * m_nReponse and m_nPas hold the reply being given and its sentence now due. A review follows the
 * same path but takes its replies from m_chemin.
 */
#include "content/dialogue/Dialogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "content/data/Glossaire.h"
#include "content/video/XMedia.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/base/IniFile.h"
#include "platform/base/Wildcard.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/MessageTest.h"
#include "screens/fonts/Police.h"
#include "screens/fonts/Texte.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "speech/reco/PaveReco.h"
#include "speech/reco/RecoAl.h"
#include "speech/sound/CSound.h"
#include "speech/tone/Bruit.h"
#include "speech/tone/Tonalite.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CDialogue, CVueAvecReco, 1)

namespace {

// Each callback is optional: it is tested before the call, and an absent one counts as no course,
// no learner folder or no translation.
SourcesDialogue g_sources;

// What a pause remembers, and the time of the last "listen again" notification: one each for the
// program, as only one dialogue runs at a time.
int s_activitePause = 0;
// OnPause compares this with the question on show when it resumes, because the learner can move to
// another question during a pause.
int s_questionPause = 0;
int64_t s_dernierCode1 = 0;
constexpr int64_t kDelaiCode1 = 2000;

constexpr unsigned kTexteAideQuestion = 5099, kTexteMotSonore = 4889;
constexpr uint16_t kIconeLocution = 13, kIconePrononciation = 15, kIconeAide = 21;
constexpr unsigned kCmdAideQuestion = 3796, kCmdDictionnaire = 3789, kCmdContexteQuestion = 3807, kCmdExercices = 3791;

// The packed word of a place, as a text window keeps it.
int Cle(const CContexte& c) { return int(c.GetMot32()); }

// `numero` is used for a sentence or a message only; for a question it is ignored.
CContexte Place(int type, int question, int numero = 0) {
  CContexte c(question);
  c.SetType(type);
  if (type == CContexte::typeLocution) c.SetLocution(numero);
  if (type == CContexte::typeMessage) c.SetReponseEleve(numero);
  return c;
}

// Counts the lines `texte` takes in the width and margins already set in `t`, so the caller must
// lay `t` out first. An empty text counts 0 lines and so asks for no height.
int Lignes(CTexte& t, const std::string& texte, const CPolice& police) {
  if (texte.empty()) return 0;
  t.Composer(texte, &police, 0, false);
  return int(t.GetLignes().size());
}

// The folder that holds the learner's dialogue folder: where a session may be deleted.
std::string Parent(std::string dossier) {
  while (!dossier.empty() && (dossier.back() == '\\' || dossier.back() == '/')) dossier.pop_back();
  // The trailing separators had to go first, or the last one found would be the folder's own.
  // "data\dial\" becomes "data\dial" and gives "data\"; a name with no separator left gives an
  // empty string.
  const size_t barre = dossier.find_last_of("\\/");
  return barre == std::string::npos ? std::string() : dossier.substr(0, barre + 1);
}

// The recordings "Q<q>R<r>P<p>.wav" really in the folder: the count a session file gives is not
// trusted, since pruning deletes files by it.
int32_t CompterEnregistrements(const std::string& dossierWav) {
  int32_t n = 0;
  for (const std::string& nom : base::ListMatching(dossierWav, "Q*R*P*.wav")) {
    int q = 0, r = 0, p = 0;
    char fin = 0;
    // The skipped first letter does not count as a conversion, so a full match is 4: "Q3R1P2.wav"
    // gives 3, 1, 2 and 'v'. Reading the character after ".wa" is what shows that the name was
    // matched that far; the three numbers alone would not.
    if (std::sscanf(nom.c_str(), "%*[Qq]%dR%dP%d.wa%c", &q, &r, &p, &fin) == 4 || std::sscanf(nom.c_str(), "Q%dR%dP%d.wa%c", &q, &r, &p, &fin) == 4)
      ++n;
  }
  return n;
}

}  // namespace

void SetSourcesDialogue(SourcesDialogue sources) { g_sources = std::move(sources); }
const SourcesDialogue& GetSourcesDialogue() { return g_sources; }

CDialogue::CDialogue() : CVueAvecReco("Dial") {}

// LancerEcoute makes the temporary recording's name once and reuses it for the whole life of the
// view, so the file is removed here and not after each take.
CDialogue::~CDialogue() {
  FermerVideo();
  if (!m_strTemporaire.empty()) ::unlink(m_strTemporaire.c_str());
}

// ---------------------------------------------------------------------------- helpers

CourseIndex* CDialogue::Cours() const { return g_sources.cours ? g_sources.cours() : nullptr; }

// Null as soon as the dialogue is held by clicks or is a review, even if the program has an
// engine. Code that must reach the engine in those cases too calls TheRecoAl directly.
CRecoAl* CDialogue::Reco() const { return m_bReco ? TheRecoAl() : nullptr; }

bool CDialogue::Occupe() {
  CRecoAl* r = Reco();
  return r && r->IsOccupe();
}

// While the engine is busy the same message is posted again, so the step is retried on a later
// turn of the message loop instead of blocking. On true the caller must return at once, or the
// step would run now and again later.
bool CDialogue::RetenirSiOccupe(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (!Occupe()) return false;
  PostMessage(msg, w, l);
  return true;
}

// A width of 640 still counts as small; 800 is large. Without a screen configuration the defaults
// of BaseConfig decide.
bool CDialogue::IsGrandEcran() const {
  BaseConfig defaut;
  BaseConfig* c = ConfigEcran();
  return (c ? c : &defaut)->GetLargeurEcran() > 640;
}

std::string CDialogue::GetFichierSkin() {
  if (!m_strFichierSkin.empty()) return m_strFichierSkin;
  BaseConfig defaut;
  BaseConfig* c = ConfigEcran();
  return (c ? c : &defaut)->GetFichierEcran(GetNomEcran());
}

std::string CDialogue::DossierDialogue() const {
  return g_sources.dossierDialogue ? g_sources.dossierDialogue() : std::string();
}

int CDialogue::GetHauteurPolice() const { return m_pPolice ? m_pPolice->GetHauteur() : 0; }

std::string CDialogue::GetTitre() { return ChargerChaine(kTexteTitre); }

bool CDialogue::IsTraduisible() { return g_sources.traduction && g_sources.traduction(); }

int CDialogue::GetNbReponsesMax() {
  CourseIndex* c = Cours();
  return c ? c->GetNbReponsesMax() : 0;
}

// The end of a sound, a video or a wait is noticed by a timer, so one that cannot be set would
// leave the dialogue stuck on that step; the learner is told.
void CDialogue::ArmerTimer(ui::UINT id, int ms) {
  if (SetTimer(id, ui::UINT(ms)) == 0) MessageErreur(1);
}

void CDialogue::Repeindre() {
  if (m_pDC) DessinerZone(nullptr);
  InvaliderTout();
}

void CDialogue::SetInteractifTextes(bool oui) {
  for (CFenTexte* f : m_fenetres.GetFenetres()) f->SetInteractif(oui);
}

// ---------------------------------------------------------------------------- entering

void CDialogue::LireSession() {
  // Emptied before the tests, so that every early return leaves an empty path and a zero count
  // rather than those of a former session.
  m_chemin.clear();
  m_nEnregistrements = 0;
  CourseIndex* c = Cours();
  const std::string dossier = DossierDialogue();
  if (!c || dossier.empty()) return;
  SessionDialogue s(dossier, Parent(dossier));
  // Starts at `none` so that a session that is merely absent can be told from a file error: the
  // message below is shown only when a cause was filled in.
  base::FileException erreur(base::FileException::none);
  std::vector<CInfoNoeud> chemin;
  int32_t nb = 0;
  bool lu = false;
  try {
    lu = s.LireSessionDialogue(c->GetIdentifiant(), false, &chemin, &nb, &erreur);
  } catch (const std::exception&) {
    lu = false;
  }
  if (!lu) {
    if (erreur.m_cause != base::FileException::none) MessageErreurFichier(s.GetFichierScript());
    return;
  }
  // Steps naming questions or replies the course does not have are dropped.
  const int nq = c->GetNbQuestions();
  for (const CInfoNoeud& n : chemin)
    if (n.question >= 1 && n.question <= nq && n.reponse >= 1 && n.reponse <= c->GetNbReponses(n.question))
      m_chemin.push_back(n);
  m_nEnregistrements = CompterEnregistrements(s.GetDossierWav());
}

// Chooses the mode and the first question. A synthesis context with flags asks for a review, and a
// context that names a question starts there; otherwise the end of the saved path decides. A
// review with no saved step turns back into an ordinary dialogue.
void CDialogue::SetContexte(CContexte* contexte) {
  if (auto* s = dynamic_cast<CContexteSynthese*>(contexte); s && s->GetFlags() != 0) m_bRevue = true;
  else if (contexte && (contexte->IsQuestion() || contexte->IsLocution() || contexte->IsQuestionGenerale()) &&
           contexte->GetQuestion() > 0)
    m_nQuestionDemandee = contexte->GetQuestion();
  LireSession();
  if (m_chemin.empty()) m_bRevue = false;
  CourseIndex* c = Cours();
  const int nq = c ? c->GetNbQuestions() : 0;
  if (m_bRevue) {
    // Nothing is listened to in a review: Ecouter reads each reply from m_chemin at m_nIndexRevue.
    m_bReco = false;
    m_nIndexRevue = 0;
    m_nQuestionDemandee = m_chemin.front().question;
    return;
  }
  // The history is rebuilt from the path without consecutive repeats: steps on questions 1, 1, 2
  // give 1, 2. OnPrecedent therefore goes back to a different question each time.
  for (const CInfoNoeud& n : m_chemin)
    if (m_historique.empty() || m_historique.back() != n.question) m_historique.push_back(n.question);
  if (m_nQuestionDemandee == 0) {
    if (m_chemin.empty() || !c) {
      m_nQuestionDemandee = 1;
    } else {
      const CInfoNoeud& d = m_chemin.back();
      // Resumes after the last saved step. In a course of 10 questions, a last step on question 4
      // resumes at 5 if its reply leads to 5, at 4 again if it leads to 0, and at 1 if it leads to
      // 11.
      const int suivante = c->GetQuestionSuivante(d.question, d.reponse);
      m_nQuestionDemandee = suivante == 0 ? d.question : suivante > nq ? 1 : suivante;
    }
  }
}

// Preferences are read for a live dialogue only, so SetContexte must have settled m_bRevue before
// this runs. A review just keeps recognition off.
bool CDialogue::Activer() {
  CVueAvecReco::Activer();
  if (g_sources.arreterSonExercice) g_sources.arreterSonExercice();
  CPreferences& p = ThePreferences();
  if (!m_bRevue) {
    m_bQuestionMO = p.GetInt("PRO", "QuestionMOEnable", 1) == 1;
    m_bLocution = p.GetBool("PRO", "LocutionEnable", true);
    m_bReco = !p.GetBool("EXERCISES", "DialogMode", false);
    // Without a recognition engine the dialogue is held by clicks rather than left at once.
    if (m_bReco && (!TheRecoAl() || !TheRecoAl()->GetMoteur())) m_bReco = false;
    m_bSansMicro = m_bSansMicroDit = false;
    if (IsComprehension()) {
      Evt::DebutDialogueComprehension evt;
      EnregistrerEvenementSuivi(evt);
    } else {
      Evt::DebutDialogue evt;
      EnregistrerEvenementSuivi(evt);
    }
  } else {
    m_bReco = false;
  }
  CourseIndex* c = Cours();
  const int nq = c ? c->GetNbQuestions() : 0;
  // Indexed by question number, from 1 to nq; entry 0 is unused, hence the extra one.
  m_aides.assign(size_t(nq) + 1, 0);
  const std::string aide = c ? c->GetFichierAide() : std::string();
  if (aide.size() > 3) {
    // The help file's last three characters are replaced, so "cours.hlp" leads to "cours.ini". Its
    // section Aide has the keys Q01, Q02 and so on, and any value but 0 marks a question that has
    // help.
    const std::string ini = base::ResolvePath(aide.substr(0, aide.size() - 3) + "ini");
    if (base::FileExists(ini)) {
      const base::IniFile f = base::IniFile::Load(ini);
      char cle[8];
      for (int i = 1; i <= nq; ++i) {
        std::snprintf(cle, sizeof cle, "Q%02d", i);
        m_aides[size_t(i)] = f.GetInt("Aide", cle, 0) != 0 ? 1 : 0;
      }
    }
  }
  if (m_nQuestionDemandee == 0) m_nQuestionDemandee = 1;
  return true;
}

bool CDialogue::Demarrer() {
  // FermerVideo raises this flag while it closes the player. A start that arrives in the middle of
  // that must not ask for the question again.
  if (m_bFermetureVideo) return true;
  if (m_nPause == kEnMarche) PostMessage(WM_QUESTION);
  else if (m_nPause == kInterrompu) OnPause();
  return true;
}

bool CDialogue::Arreter() {
  if (CRecoAl* r = Reco()) r->Attendre(this);
  if (m_nPause == kEnMarche) {
    // kAInterrompre is a passing state: OnPause reads it to enter kInterrompu instead of
    // kPauseEleve, and that is how Demarrer later knows it may resume by itself. If the engine is
    // busy, OnPause posts itself again and still finds this state.
    m_nPause = kAInterrompre;
    OnPause();
  } else {
    ArreterActivite();
  }
  return true;
}

// ---------------------------------------------------------------------------- leaving

bool CDialogue::Desactiver() {
  if (!m_bRevue) {
    if (IsComprehension()) {
      Evt::FinDialogueComprehension evt;
      EnregistrerEvenementSuivi(evt);
    } else {
      Evt::FinDialogue evt;
      EnregistrerEvenementSuivi(evt);
    }
  }
  // ArreterActivite leaves this timer alone, because the last message stays readable after the
  // step that showed it; on leaving, it has to be stopped separately.
  KillTimer(kTimerMessage);
  ArreterActivite();
  if (m_bPaveAttache) {
    // Asks for the engine directly: Reco() answers null once m_bReco is off, yet the panel may
    // still be attached and must let go of this view.
    if (CRecoAl* r = TheRecoAl()) {
      r->GetPave().Detacher();
      r->OublierVue(this);
    }
    m_bPaveAttache = false;
  }
  CourseIndex* c = Cours();
  const std::string dossier = DossierDialogue();
  // Nothing is written for a review, a recognition test or an empty path, so none of them can
  // replace a saved session. A failed save is reported and leaving goes on.
  if (c && !m_bRevue && !ThePreferences().IsModeTestReco() && !m_chemin.empty() && !dossier.empty()) {
    SessionDialogue s(dossier, Parent(dossier));
    try {
      s.SauverSession(c->GetIdentifiant(), m_nEnregistrements, m_chemin);
    } catch (const base::FileException&) {
      MessageInfoComplement(kTexteSauvegarde, s.GetFichierScript(), 0, 1);
    }
  }
  return CVueAvecReco::Desactiver();
}

void CDialogue::OnDestroy() {
  // The engine is waited for before its dialogue is ended and before the sounds and the video it
  // may work beside are taken down.
  if (CRecoAl* r = Reco()) {
    r->Attendre(this);
    r->TerminerDialogue();
  }
  KillTimer(kTimerMessage);
  ArreterActivite();
  FermerVideo();
  CVueAvecReco::OnDestroy();
}

// The command is posted, not run, so the view still exists when this returns. Callers must return
// straight away and start no further step.
void CDialogue::Quitter() {
  if (CRecoAl* r = Reco()) r->Attendre(this);
  ArreterActivite();
  PosterCommande(int(kCmdCours));
}

// The archive holds the visited questions and the font height; the path of replies is read again
// from the session file. The order and widths written here must match those read below.
void CDialogue::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(m_historique.size());
    for (uint16_t q : m_historique) ar << q;
    ar << int32_t(GetHauteurPolice());
  } else {
    const uint64_t n = ar.ReadCount(2);
    m_historique.assign(size_t(n), 0);
    for (uint16_t& q : m_historique) ar >> q;
    int32_t hauteur = 0;
    ar >> hauteur;
    // The height comes from a file, so it is kept between 0 and 200. With 0, Placer starts from
    // its own default height.
    m_nHauteurRestauree = std::clamp(int(hauteur), 0, 200);
    m_nQuestionDemandee = m_historique.empty() ? 1 : m_historique.back();
    LireSession();
  }
}

// ---------------------------------------------------------------------------- showing a question

void CDialogue::AfficherQuestion() {
  // Shows m_nQuestionDemandee from the start: reply state, sounds, recognition, video or picture,
  // then texts and buttons. The number stays in that field, so a message held back for a busy
  // engine finds it again. After Geler, each way out must call Degeler.
  if (RetenirSiOccupe(WM_QUESTION, 0, 0)) return;
  CourseIndex* c = Cours();
  if (!c) return;
  const int nq = c->GetNbQuestions();
  if (m_nQuestionDemandee < 1 || m_nQuestionDemandee > nq) return;
  Geler();
  // From here until LancerEcoute starts a new take, OnReco drops what arrives: a late result would
  // belong to the former question.
  m_bIgnorer = true;
  ArreterActivite();
  // The message of the previous reply is not erased at once: it turns grey and stays readable
  // beside the new question until its timer clears it.
  if (CFenTexte* m = GetFenTexte(kFenMessage); m && !m->GetTexteComplet().empty()) {
    ArmerTimer(kTimerMessage, kDelaiMessage);
    m->SetCouleurs(dialogue::kGris, dialogue::kSansCouleur);
  }
  m_nQuestion = m_nQuestionDemandee;
  // A question already last in the history is not added again. This covers one that is repeated,
  // one resumed from a session and one reached by going back.
  if (!m_bRevue && (m_historique.empty() || m_historique.back() != m_nQuestion))
    m_historique.push_back(uint16_t(m_nQuestion));
  if (CBruit* b = TheBruit()) b->Mesurer(1);
  MettreAJourBoutons();
  // Reply 0 means none chosen yet; sentences are numbered from 1.
  m_nReponse = 0;
  m_nPas = 1;
  m_bClicEnAttente = false;
  m_bReponseParClics = false;
  // Without a microphone the question takes clicks from the start (the panel says so when it
  // would listen).
  if (CRecoAl* r = Reco(); r && !m_bRevue) m_bSansMicro = !r->ChercherMicro();
  EnregistrerQuestion();
  m_pSonQuestion.reset();
  std::string son = c->GetFichierQuestion(m_nQuestion);
  const bool sonTrouve = !son.empty() && ChercherFichierSon(son);
  // A missing sound is no error (the question goes straight to listening); a tester is told.
  if (!sonTrouve && !son.empty()) MessageTest(son + ": missing");
  if (sonTrouve) {
    m_pSonQuestion = std::make_unique<CSound>(son);
    // A sound that is absent is passed over, but one that was found and cannot be read ends the
    // dialogue.
    if (!m_pSonQuestion->IsValide()) {
      m_pSonQuestion.reset();
      MessageTest("Question " + std::to_string(m_nQuestion) + ": its sound cannot be read (" + son + "), the dialogue ends.");
      Degeler();
      Quitter();
      return;
    }
  }
  // A question without replies has nothing to recognise: the engine is not loaded for it, and
  // Ecouter later takes it as the end of the dialogue.
  if (CRecoAl* r = Reco(); r && c->GetNbReponses(m_nQuestion) > 0 && !r->ChargerQuestion(m_nQuestion)) {
    Degeler();
    Quitter();
    return;
  }
  // The video is tried first and the picture is its replacement. Neither is loaded while the
  // translation is shown, since it takes their place on the screen.
  if (!IsTraductionVisible()) {
    ChargerVideo(false);
    if (!m_pVideo) {
      // A question needs a sound or a video to go on; a picture alone is not enough.
      if (m_pSonQuestion) {
        if (!ChargerImage()) {
          // A question without a picture keeps the frame but not the last question's picture:
          // the screen's background shows in its place, with no frame.
          if (!m_strImageCherchee.empty()) MessageTest(m_strImageCherchee + ": missing");
          SupprimerSprite(kSpriteImage);
          m_bImage = false;
          InvaliderTout();
        }
      } else {
        // Testers learn why the dialogue left at once.
        MessageTest("Question " + std::to_string(m_nQuestion) + ": no sound and no video (" +
                    (son.empty() ? c->GetFichierQuestion(m_nQuestion) : son) + "), the dialogue ends.");
        Degeler();
        Quitter();
        return;
      }
    }
  }
  // With question texts switched off the window gets an empty text but keeps its place key, so it
  // still stands for this question.
  if (CFenTexte* f = GetFenTexte(kFenQuestion)) {
    f->SetTexte(m_bQuestionMO ? c->GetTexteQuestion(m_nQuestion) : std::string(), m_pPolice.get(),
                Cle(Place(CContexte::typeQuestion, m_nQuestion)), false, nullptr, true);
  }
  // The order matters: the sentence windows must exist before buttons are centred on them and
  // before they are coloured. The buttons also depend on the question's sound and on whether a
  // video was opened above.
  CreerContextes();
  PlacerBoutonsSon();
  PlacerReponses();
  // In click mode the texts are interactive only outside the running dialogue; OnPause applies the
  // same rule at each change. This comes after CreerContextes, which makes its windows
  // interactive.
  if (IsClics()) SetInteractifTextes(m_nPause != kEnMarche);
  if (IsTraductionVisible()) AfficherTraduction();
  Degeler();
  Repeindre();
  // With a video, kCmdJouerQuestion is sent by OnTimer once the video is over; without one it is
  // posted now. Either way the question's sound and then the listening follow from the same
  // command.
  if (m_pVideo) {
    m_pVideo->Jouer(5, false);
    m_nActivite = kVideo;
    ArmerTimer(kVideo, kPeriode);
    if (CRecoAl* r = Reco(); r && m_nPause == kEnMarche) r->GetPave().SetEtat(CPaveReco::kPret);
  } else {
    PostMessage(ui::WM_COMMAND, kCmdJouerQuestion);
  }
}

// Going back needs two entries in the history, because the last one is the question on show. In a
// review the buttons follow the position in the path: on the third of three steps, index 2, there
// is no next.
void CDialogue::MettreAJourBoutons() {
  CourseIndex* c = Cours();
  const int nq = c ? c->GetNbQuestions() : 0;
  if (CBoutonDeSprite* b = GetBouton(kBoutonAide)) b->SetVisible(false);
  if (CBoutonDeSprite* b = GetBouton(kBoutonSuivant))
    b->SetActif(m_nQuestion < nq && (!m_bRevue || m_nIndexRevue < int(m_chemin.size()) - 1));
  if (CBoutonDeSprite* b = GetBouton(kBoutonPrecedent))
    b->SetActif(m_bRevue ? m_nIndexRevue > 0 : m_historique.size() >= 2);
}

// The event gives, reply by reply, the course index of each sentence: two replies of 2 and 1
// sentences make a list of two and a list of one, in course order. A review sends nothing.
void CDialogue::EnregistrerQuestion() {
  if (m_bRevue) return;
  CourseIndex* c = Cours();
  if (!c) return;
  Evt::QuestionDialogue evt;
  evt.position.Set(0);
  evt.question.Set(uint16_t(m_nQuestion));
  std::vector<std::vector<uint16_t>> reponses;
  for (int r = 1; r <= c->GetNbReponses(m_nQuestion); ++r) {
    std::vector<uint16_t> l;
    for (int k = 1; k <= c->GetNbLocutionsReponse(m_nQuestion, r); ++k)
      l.push_back(uint16_t(c->GetIndexLocution(m_nQuestion, r, k)));
    reponses.push_back(std::move(l));
  }
  evt.locutions.Set(reponses);
  EnregistrerEvenementSuivi(evt);
}

void CDialogue::JouerQuestion() {
  if (RetenirSiOccupe(ui::WM_COMMAND, kCmdJouerQuestion, 0)) return;
  ArreterActivite();
  // Asking for the question during an interruption means resuming: OnPause sets the dialogue
  // running and posts the step that was cut short.
  if (m_nPause == kInterrompu) {
    OnPause();
    return;
  }
  if (m_nPause == kPauseEleve) return;
  // Without a microphone the panel keeps what it said about clicks.
  if (CRecoAl* r = Reco(); r && !(m_bSansMicro && m_bSansMicroDit)) r->GetPave().SetEtat(CPaveReco::kPret);
  // Without a sound, and in the recognition test, listening starts straight away. It is posted, so
  // this step is over before the next one begins.
  if (!m_pSonQuestion || ThePreferences().IsModeTestReco()) {
    PostMessage(WM_ECOUTE);
    return;
  }
  m_pSonQuestion->SetVitesse(ThePreferences().GetVoiceSpeed());
  m_pSonQuestion->Jouer(false);
  m_nActivite = kSonQuestion;
  ArmerTimer(kSonQuestion, kPeriode);
}

// ---------------------------------------------------------------------------- listening

bool CDialogue::PreparerReco() {
  // Tells the engine which reply and which of its sentences is expected; reply 0 means that none
  // is settled. Without an engine there is nothing to prepare, which counts as success.
  CRecoAl* r = Reco();
  if (!r) return true;
  return r->SetTentative(int16_t(m_nReponse), m_nPas);
}

// The learner's turn. Speech starts a take; by clicks the view just waits; a pending click or a
// review step is handled at once. All of them end in TraiterReponse.
void CDialogue::Ecouter() {
  if (RetenirSiOccupe(WM_ECOUTE, 0, 0)) return;
  ArreterActivite();
  CurseurGlobal().SetType(0);
  CourseIndex* c = Cours();
  if (!c) return;
  // A question without replies closes the dialogue after a short wait: in OnTimer, a requested
  // number that is not one of the course's questions leads to the statistics.
  if (c->GetNbReponses(m_nQuestion) == 0) {
    m_nQuestionDemandee = kFinDialogue;
    m_nActivite = kAttente;
    ArmerTimer(kAttente, kDelaiSuite);
    return;
  }
  // A microphone is looked for while no reply has been clicked; one found listens.
  if (CRecoAl* r = Reco(); r && MicroCherche()) {
    // The former state is kept because only a change back to speech has to undo the
    // non-interactive texts that SansMicro set.
    const bool avant = m_bSansMicro;
    m_bSansMicro = !r->ChercherMicro();
    if (m_bSansMicro) SansMicro();
    else if (avant) SetInteractifTextes(true);
  }
  if (IsClics()) {
    // By clicks, kEcoute means waiting for a click with nothing recording; OnLButtonDown accepts a
    // reply in this state.
    m_nActivite = kEcoute;
    // The learner clicked while the question was still playing: m_nReponse is already set and is
    // handled now. The flag is cleared first so that the click counts once.
    if (m_bClicEnAttente) {
      m_bClicEnAttente = false;
      TraiterClicEnAttente();
      return;
    }
    // In a review the saved reply stands in for a click; TraiterReponse then has its sentences
    // spoken one after another.
    if (m_bRevue && m_nIndexRevue < int(m_chemin.size())) {
      m_nReponse = m_chemin[size_t(m_nIndexRevue)].reponse;
      TraiterReponse();
      return;
    }
    // Nothing else would wake the view when a microphone is plugged in, so the timer looks again
    // from time to time until a reply is begun.
    if (m_bSansMicro && MicroCherche()) ArmerTimer(kTimerReprise, kDelaiMicro);
    return;
  }
  if (PreparerReco()) LancerEcoute(true);
  else Quitter();
}

void CDialogue::TraiterClicEnAttente() {
  if (m_nReponse != 0) TraiterReponse();
}

// Moves the dialogue to clicks. It can be called again at each fruitless search, so it must be
// harmless to repeat: the full message is given once, and afterwards a note is written only if the
// panel shows something else.
void CDialogue::SansMicro() {
  m_bSansMicro = true;
  m_bIgnorer = true;
  if (m_nPause == kEnMarche) SetInteractifTextes(false);
  CRecoAl* r = Reco();
  if (!r || !m_bPaveAttache) return;
  const std::string texte = ChargerChaine(CRecoAl::kTexteClics);
  CPaveReco& pave = r->GetPave();
  if (!m_bSansMicroDit) pave.AfficherMessage(texte, false);
  else if (pave.GetTexteMessage() != texte) pave.AfficherNote(texte);
  m_bSansMicroDit = true;
}

void CDialogue::LancerEcoute(bool tonalite) {
  // Results count again from here; ArreterActivite and AfficherQuestion had made OnReco ignore
  // them.
  m_bIgnorer = false;
  if (tonalite) JouerTonalite(0);
  // The file is made for the first take and its name reused by the next ones. SauverEnregistrement
  // passes that name on when a sentence is accepted.
  if (m_strTemporaire.empty()) {
    std::string dossier = DossierDialogue();
    if (dossier.empty()) {
      // No learner folder: the takes go to a folder of this run that nothing keeps, made afresh
      // (a name known beforehand could be another account's folder, or a link to one).
      static const std::string propre = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string modele = base::JoinPath(tmp && *tmp ? tmp : "/tmp", "vls-dialogue-XXXXXX");
        // mkdtemp writes the real name over the X's, so it needs the string's own buffer and
        // `modele` then holds the folder made. Being static, this runs once per program; on
        // failure the name stays empty and no temporary file is made.
        return ::mkdtemp(modele.data()) ? modele + "/" : std::string();
      }();
      dossier = propre;
    }
    if (!dossier.empty()) m_strTemporaire = SessionDialogue(dossier, Parent(dossier)).CreerFichierTemporaire();
  }
  if (CRecoAl* r = Reco()) {
    // The step becomes kEcoute only if the engine accepted the take, so a refused start is not
    // mistaken for listening.
    if (r->Ecouter(ThePreferences().GetSeuilAcceptation(), m_strTemporaire)) m_nActivite = kEcoute;
  }
}

// The engine's answer to a take: 0 is a result, 1 a request to listen again, and for errors the
// top byte gives the family. Answers that arrive after the step was stopped are dropped through
// m_bIgnorer.
void CDialogue::OnReco(int code) {
  CurseurGlobal().SetType(0);
  if (m_bIgnorer) return;
  if (code == 0) {
    TraiterReponse();
  } else if (code == 1) {
    // A request within 2 seconds of the last one restarts the take directly, without the tone; a
    // later one goes through Ecouter. For requests at 10000, 11500 and 14000 ms, the second (1500
    // ms after) restarts silently and the third (2500 ms after) goes the full way.
    const int64_t maintenant = base::clock().NowMs();
    if (maintenant - s_dernierCode1 > kDelaiCode1) PostMessage(WM_ECOUTE);
    else LancerEcoute(false);
    s_dernierCode1 = maintenant;
  } else if ((unsigned(code) >> 24) == (asr::kAsrErrNoDevice >> 24)) {
    // No microphone: the learner goes on by clicks.
    SansMicro();
    // Nothing is recording, but this state is what allows clicks and what the retry timer tests
    // before it acts.
    m_nActivite = kEcoute;
    ArmerTimer(kTimerReprise, kDelaiMicro);
  } else if ((unsigned(code) >> 24) >= 1 && (unsigned(code) >> 24) <= 4) {
    // A take that failed (no recording): listening again at once would fail again at once, and
    // every failure is a tracking event. Listen again a moment later.
    m_bIgnorer = true;
    // m_nActivite must stay as it is: OnTimer listens again only if the step is still kEcoute and
    // the dialogue is running.
    ArmerTimer(kTimerReprise, kDelaiReprise);
  } else {
    PostMessage(WM_ECOUTE);
  }
}

// Answers the score of the take, or 0 by clicks, and fixes the reply. The tracking event is sent
// only for a score that reaches the threshold and names a reply.
int CDialogue::NoterReponse() {
  CRecoAl* r = Reco();
  if (!r || IsClics()) return 0;
  int16_t reponse = int16_t(m_nReponse);
  const int score = r->GetResultat(reponse);
  // The first sentence settles which reply is being given; for the following ones the number
  // already chosen is kept, whatever the engine answers.
  if (m_nReponse == 0) m_nReponse = reponse;
  const int seuil = ThePreferences().GetSeuilAcceptation();
  // The reply number may already be set although the take is refused; TraiterReponse clears it
  // again when this was the first sentence.
  if (score < seuil) {
    r->GetPave().AfficherRejet();
    return score;
  }
  // A score without a reply names nothing the learner said: no reply event.
  if (m_nReponse != 0) {
    Evt::ReponseDialogue evt;
    evt.reponse.Set(uint16_t(m_nReponse));
    evt.etape.Set(uint16_t(m_nPas));
    evt.pourcent.Set(uint8_t(dialogue::Pourcentage(score)));
    EnregistrerEvenementSuivi(evt);
  }
  return score;
}

// The common path of a spoken, a clicked and a reviewed sentence. An accepted one is saved,
// coloured and followed by the next sentence or by the message; a refused one is listened to
// again.
void CDialogue::TraiterReponse() {
  CourseIndex* c = Cours();
  if (!c) return;
  int score = NoterReponse();
  const int seuil = ThePreferences().GetSeuilAcceptation();
  if (ThePreferences().IsModeTestReco() && !IsClics()) {
    // The developer's test: the question number and the score of the take are drawn beside the
    // last window of the reply heard (DessinerZone).
    m_nScoreTest = score;
    m_rectScoreTest = {};
    for (size_t j = 0; j < m_locutions.size() && j < m_places.size(); ++j)
      if (m_nReponse != 0 && m_places[j].reponse == m_nReponse) m_rectScoreTest = m_locutions[j]->GetRectInParent();
    // In the test the sentences simply go round, whatever the score. For a reply of 2 sentences,
    // m_nPas goes from 1 to 2, then 3 is past the end, so it returns to 1 and the reply is free
    // again.
    if (m_nReponse != 0) {
      ++m_nPas;
      if (m_nPas > c->GetNbLocutionsReponse(m_nQuestion, m_nReponse)) m_nPas = 1;
      if (m_nPas == 1) m_nReponse = 0;
    }
    PlacerReponses();
    Repeindre();
    PostMessage(WM_ECOUTE);
    return;
  }
  // Clicks have no score (NoterReponse gives 0), so the threshold applies to speech alone.
  bool refus = m_nReponse == 0 || (!IsClics() && score < seuil);
  // A number beyond the question's replies is no reply to it. The score is zeroed as well: with 70
  // for a threshold of 50, the test further down would take it as heard without a reply and return
  // without listening again.
  if (!refus && m_nPas == 1 && m_nReponse > c->GetNbReponses(m_nQuestion)) {
    score = 0;
    m_nReponse = 0;
    refus = true;
  }
  if (refus) {
    PlacerReponses();
    Repeindre();
  } else {
    // Must come before m_nPas is advanced, because the recording is named after the sentence just
    // spoken. JouerLocution uses m_nPas - 1 for the same reason.
    SauverEnregistrement();
    ++m_nPas;
    PlacerReponses();
    Repeindre();
    // Sentences remain. Speech listens for the next one at once; by clicks the sentence just
    // chosen is spoken first, and OnTimer goes on when its sound is over.
    if (m_nPas <= c->GetNbLocutionsReponse(m_nQuestion, m_nReponse)) {
      if (!IsClics()) {
        if (!PreparerReco()) {
          Quitter();
          return;
        }
        LancerEcoute(true);
      } else {
        JouerLocution(c->GetIndexLocution(m_nQuestion, m_nReponse, m_nPas - 1));
      }
    } else {
      // The step joins the path once the whole reply has been given. A review must not add to it,
      // as it is reading that same path.
      if (!m_bRevue) m_chemin.push_back({uint16_t(m_nQuestion), uint16_t(m_nReponse)});
      if (!IsClics()) AfficherMessage();
      else JouerLocution(c->GetIndexLocution(m_nQuestion, m_nReponse, m_nPas - 1));
    }
  }
  // What follows concerns speech only: by clicks the next step comes from a timer or from the
  // learner.
  if (IsClics()) return;
  if (score >= seuil && !refus) return;
  if (score >= seuil && m_nReponse == 0) return;  // heard, but no reply named: the buttons go on
  // A refused first sentence frees the choice of reply. Refused at sentence 2 of reply 3, both
  // numbers stay, and the learner is asked for that same sentence again.
  if (m_nPas == 1) m_nReponse = 0;
  PostMessage(WM_ECOUTE);
}

void CDialogue::SauverEnregistrement() {
  if (IsClics() || ThePreferences().IsModeTestReco()) return;
  // The engine is stopped first, because the temporary file it was recording to is about to be
  // saved.
  if (CRecoAl* r = Reco()) r->Arreter();
  const std::string dossier = DossierDialogue();
  if (dossier.empty() || m_strTemporaire.empty()) return;
  SessionDialogue s(dossier, Parent(dossier));
  // The count and the path are passed by address and may come back changed. A failure is reported,
  // and the dialogue goes on without that recording.
  if (!s.SauverEnregistrement(m_strTemporaire, m_nQuestion, m_nReponse, m_nPas, &m_nEnregistrements, &m_chemin))
    MessageErreurFichier(s.GetFichierEnregistrement(m_nQuestion, m_nReponse, m_nPas));
}

// ---------------------------------------------------------------------------- sounds

void CDialogue::JouerLocution(int index) {
  CourseIndex* c = Cours();
  if (!c) return;
  bool enregistrement = false;
  // Index 0 loads nothing and plays the sound still held from the last call; OnPause uses it to
  // resume a sentence that was cut short.
  if (index != 0) {
    std::string fichier;
    const std::string dossier = DossierDialogue();
    // A running review plays the learner's own recording if there is one. During an interruption,
    // as after a click on a replay button, the course's sound is used instead.
    if (m_bRevue && m_nPause == kEnMarche && !dossier.empty()) {
      const std::string propre = SessionDialogue(dossier, Parent(dossier)).GetFichierEnregistrement(m_nQuestion, m_nReponse, m_nPas - 1);
      if (base::FileExists(propre)) {
        fichier = propre;
        enregistrement = true;
      }
    }
    if (fichier.empty()) {
      fichier = c->GetFichierLocutionIndex(index);
      if (!fichier.empty() && !ChercherFichierSon(fichier)) fichier.clear();
    }
    if (fichier.empty()) {
      // When the sound cannot be found the old one is dropped, or the wrong sentence would be
      // heard. A file already loaded is kept as it is.
      m_pSonLocution.reset();
    } else if (!m_pSonLocution || m_pSonLocution->GetNomFichier() != fichier) {
      m_pSonLocution = std::make_unique<CSound>(fichier);
      if (!m_pSonLocution->IsValide()) m_pSonLocution.reset();
    }
  }
  if (m_pSonLocution) {
    const int vitesse = ThePreferences().GetVoiceSpeed();
    // The speed preference slows the course's sounds only. A preference of 4 gives 4 for a course
    // sound and 7 for the learner's recording; anything from 7 up gives 7.
    m_pSonLocution->SetVitesse(vitesse < 7 && !enregistrement ? vitesse : 7);
    m_pSonLocution->Jouer(false);
  }
  // A missing sound is skipped: the timer's first round sees it over.
  m_nActivite = kSonLocution;
  ArmerTimer(kSonLocution, kPeriode);
}

void CDialogue::AfficherMessage() {
  CourseIndex* c = Cours();
  if (!c) return;
  if (CRecoAl* r = Reco()) r->Attendre(this);
  ArreterActivite();
  // The reply is complete, so a result still on its way from the engine must not start another
  // one.
  m_bIgnorer = true;
  const std::string texte = c->GetTexteMessage(m_nQuestion, m_nReponse);
  if (!texte.empty() && m_bQuestionMO) {
    if (CFenTexte* m = GetFenTexte(kFenMessage)) {
      // The grey message of the previous question may still have its timer running, which would
      // wipe out the new text.
      KillTimer(kTimerMessage);
      m->SetCouleurs(dialogue::kNoir, dialogue::kSansCouleur);
      m->SetTexte(texte, m_pPolice.get(), Cle(Place(CContexte::typeMessage, m_nQuestion, m_nReponse)), false, nullptr, true);
    }
    // The message's replay button exists only while its window has a text, so the buttons are
    // placed again after SetTexte.
    PlacerBoutonsSon();
    if (IsTraductionVisible()) AfficherTraduction();
  }
  m_pSonMessage.reset();
  std::string son = c->GetFichierReponse(m_nQuestion, m_nReponse);
  if (!son.empty() && ChercherFichierSon(son)) {
    m_pSonMessage = std::make_unique<CSound>(son);
    if (!m_pSonMessage->IsValide()) m_pSonMessage.reset();
  }
  // Posted even when there is no sound: JouerMessage checks the pause and the engine, then goes
  // straight to the next question if it has nothing to play.
  PostMessage(ui::WM_COMMAND, kCmdJouerMessage);
}

void CDialogue::JouerMessage() {
  // A reply taken just as the dialogue was paused or interrupted: its message is what resuming plays.
  if (m_nPause == kPauseEleve || m_nPause == kInterrompu) {
    // Replaces the step remembered when the pause began, which would otherwise ask again for a
    // reply already given.
    s_activitePause = kSonMessage;
    return;
  }
  if (RetenirSiOccupe(ui::WM_COMMAND, kCmdJouerMessage, 0)) return;
  ArreterActivite();
  if (m_pSonMessage) {
    m_pSonMessage->SetVitesse(ThePreferences().GetVoiceSpeed());
    m_pSonMessage->Jouer(false);
    m_nActivite = kSonMessage;
    ArmerTimer(kSonMessage, kPeriode);
  } else {
    ChoisirSuite();
  }
}

// Prepares the next question and leaves a pause before it; OnTimer acts on it under kAttente.
void CDialogue::ChoisirSuite() {
  int delai = kDelaiSuite;
  if (m_bRevue) {
    ++m_nIndexRevue;
    // Past the last step the index equals the size of the path, and OnTimer recognises the end of
    // the review by that.
    if (m_nIndexRevue < int(m_chemin.size())) m_nQuestionDemandee = m_chemin[size_t(m_nIndexRevue)].question;
    else delai = kDelaiFinRevue;
  } else {
    CourseIndex* c = Cours();
    const int suivante = c ? c->GetQuestionSuivante(m_nQuestion, m_nReponse) : 0;
    // 0 means the same question again. A number above the last question is kept as it is: in a
    // course of 10, 11 makes OnTimer go to the statistics.
    m_nQuestionDemandee = suivante == 0 ? m_nQuestion : suivante;
  }
  m_nActivite = kAttente;
  ArmerTimer(kAttente, delai);
}

// ---------------------------------------------------------------------------- timers

void CDialogue::OnTimer(ui::UINT id) {
  switch (id) {
    case kVideo:
    case kSonQuestion:
    case kSonLocution:
    case kSonMessage:
    case kAttente:
    case kTimerMessage:
    case kTimerReprise:
      break;
    default:
      CVueAvecReco::OnTimer(id);
      return;
  }
  // In a pause asked for by the learner no step may move on, whichever timer fires.
  if (m_nPause == kPauseEleve) return;
  // Clearing the old message does not involve the engine, so that timer alone is not held back.
  if (id != kTimerMessage && RetenirSiOccupe(ui::WM_TIMER, id, 0)) return;
  CourseIndex* c = Cours();
  switch (id) {
    case kVideo:
      // A video suspended by the context menu keeps its step and its timer; while it is suspended,
      // its end is not looked for.
      if (m_nPause != kEnMarche) return;
      if (!m_pVideo || m_pVideo->GetPosition() >= m_pVideo->GetDuree()) {
        ArreterActivite();
        PostMessage(ui::WM_COMMAND, kCmdJouerQuestion);
      }
      return;
    case kSonQuestion:
      // The timer repeats, so this is a poll: nothing happens while the sound plays, and the first
      // round after its end moves on. ArreterActivite also stops the timer.
      if (m_pSonQuestion && m_pSonQuestion->IsJoue()) return;
      ArreterActivite();
      // The sound was a replay asked for during an interruption. 1056 is the command OnPause posts
      // to itself; here it resumes the step that was interrupted.
      if (m_nPause == kInterrompu) PostMessage(ui::WM_COMMAND, 1056);
      else PostMessage(WM_ECOUTE);
      return;
    case kSonLocution: {
      if (m_pSonLocution && m_pSonLocution->IsJoue()) return;
      ArreterActivite();
      if (m_nPause == kInterrompu) {
        PostMessage(ui::WM_COMMAND, 1056);
        return;
      }
      if (!IsClics()) return;
      // The sentence has been spoken: after the last one comes the message, a review takes its
      // next sentence by itself, and otherwise the view waits for a click.
      m_nActivite = kEcoute;
      if (c && m_nReponse != 0 && m_nPas > c->GetNbLocutionsReponse(m_nQuestion, m_nReponse)) AfficherMessage();
      else if (m_bRevue) TraiterReponse();
      else if (m_bSansMicro && m_nReponse == 0) ArmerTimer(kTimerReprise, kDelaiMicro);
      return;
    }
    case kSonMessage:
      if (m_pSonMessage && m_pSonMessage->IsJoue()) return;
      ArreterActivite();
      if (m_nPause == kInterrompu) PostMessage(ui::WM_COMMAND, 1056);
      else ChoisirSuite();
      return;
    case kAttente: {
      ArreterActivite();
      const int nq = c ? c->GetNbQuestions() : 0;
      // The review ends by its index and the live dialogue by a number outside 1 to nq; both then
      // go to the statistics.
      if ((!m_bRevue || m_nIndexRevue < int(m_chemin.size())) && m_nQuestionDemandee >= 1 && m_nQuestionDemandee <= nq)
        PostMessage(WM_QUESTION);
      else
        PosterCommande(int(kCmdStatistiques));
      return;
    }
    case kTimerReprise:
      // One search or retry per setting: the timer is stopped first and set again below only if
      // still needed.
      KillTimer(kTimerReprise);
      if (m_nActivite != kEcoute || m_nPause != kEnMarche) return;
      if (m_bSansMicro) {
        // A microphone found again listens, unless the learner has begun a reply by clicks.
        if (!MicroCherche()) return;
        if (CRecoAl* r = Reco(); !r || !r->ChercherMicro()) {
          ArmerTimer(kTimerReprise, kDelaiMicro);
          return;
        }
      }
      PostMessage(WM_ECOUTE);
      return;
    case kTimerMessage:
      // The text is not taken away while its sound can still be heard or while the dialogue is
      // interrupted; it is tried again a second later.
      if (m_nPause == kInterrompu || (m_pSonMessage && m_pSonMessage->IsJoue())) {
        ArmerTimer(kTimerMessage, 1000);
        return;
      }
      KillTimer(kTimerMessage);
      // The sound goes with the text, and so do its translation and its replay button, which would
      // have nothing left to play.
      m_pSonMessage.reset();
      if (CFenTexte* m = GetFenTexte(kFenMessage)) m->SetTexte("", m_pPolice.get(), 0, false, nullptr, true);
      if (m_pTradMessage) m_pTradMessage->SetTexte("", m_pPoliceTraduction.get(), 0, false, nullptr, true);
      SupprimerBouton(kBoutonSonMessage);
      Repeindre();
      return;
  }
}

// Ends the step under way and leaves kRien. Callers that must remember the step, as OnPause does,
// have to read m_nActivite first.
void CDialogue::ArreterActivite() {
  switch (m_nActivite) {
    case kVideo:
      if (IsTraductionVisible()) {
        // What takes the video's place depends on the screen: the translation needs the room,
        // otherwise the question's picture replaces it, and without a picture the video stays
        // open, stopped at its end.
        FermerVideo();
      } else if (ChargerImage()) {
        PlacerBoutonsSon();
      } else if (m_pVideo) {
        m_pVideo->Arreter(long(m_pVideo->GetDuree()));
        m_pVideo->SetModeAffichage(5);
      }
      break;
    case kSonQuestion:
      if (m_pSonQuestion) m_pSonQuestion->Arreter();
      break;
    case kEcoute:
      // Waiting for a click for want of a microphone, nothing listens and the panel keeps its note.
      if (CRecoAl* r = Reco(); r && !m_bSansMicro) r->Arreter();
      // The answer of a take stopped here may still be on its way: it is not taken.
      m_bIgnorer = true;
      break;
    case kSonLocution:
      if (m_pSonLocution) m_pSonLocution->Arreter();
      break;
    case kSonMessage:
      if (m_pSonMessage) m_pSonMessage->Arreter();
      break;
    default:
      break;
  }
  KillTimer(kTimerReprise);
  // These steps use their own value as timer id. kEcoute is not among them: its timer,
  // kTimerReprise, was stopped just above.
  if (m_nActivite == kVideo || m_nActivite == kSonQuestion || m_nActivite == kSonLocution ||
      m_nActivite == kSonMessage || m_nActivite == kAttente)
    KillTimer(ui::UINT(m_nActivite));
  m_nActivite = kRien;
}

// ---------------------------------------------------------------------------- commands

void CDialogue::OnPrecedent() {
  if (m_bRevue) {
    if (m_nIndexRevue > 0) {
      --m_nIndexRevue;
      m_nQuestionDemandee = m_chemin[size_t(m_nIndexRevue)].question;
    }
  } else if (m_historique.size() >= 2) {
    // The last entry is the question on show. From 1, 2, 3 the 3 is removed and 2 is asked for;
    // AfficherQuestion finds 2 already last and adds nothing, so the next step back reaches 1.
    m_historique.pop_back();
    m_nQuestionDemandee = m_historique.back();
  }
  PostMessage(WM_QUESTION);
}

void CDialogue::OnSuivant() {
  CourseIndex* c = Cours();
  const int nq = c ? c->GetNbQuestions() : 0;
  if (m_nQuestion >= nq) return;
  if (m_bRevue) {
    if (m_nIndexRevue >= int(m_chemin.size()) - 1) return;
    ++m_nIndexRevue;
    m_nQuestionDemandee = m_chemin[size_t(m_nIndexRevue)].question;
  } else {
    // The next question by number, whatever a reply would have led to; no step is added to the
    // path.
    m_nQuestionDemandee = m_nQuestion + 1;
  }
  PostMessage(WM_QUESTION);
}

void CDialogue::OnPause() {
  if (RetenirSiOccupe(ui::WM_COMMAND, 1056, 0)) return;
  // Running becomes a pause of the learner, kAInterrompre becomes an interruption, and either kind
  // of pause becomes running again. Callers that want an interruption therefore set kAInterrompre
  // just before the call.
  switch (m_nPause) {
    case kEnMarche: m_nPause = kPauseEleve; break;
    case kAInterrompre: m_nPause = kInterrompu; break;
    default: m_nPause = kEnMarche; break;
  }
  if (IsClics()) SetInteractifTextes(m_nPause != kEnMarche);
  CBoutonDeSprite* b = GetBouton(kBoutonPause);
  if (m_nPause != kEnMarche) {
    if (CRecoAl* r = Reco()) r->GetPave().SetEtat(CPaveReco::kInactif);
    if (b) b->SetEtat(b->GetEtat() == 3 ? 0 : b->GetEtat(), kJeuReprendre);
    // Noted before ArreterActivite, which resets the step to kRien.
    s_activitePause = m_nActivite;
    s_questionPause = m_nQuestion;
    ArreterActivite();
    return;
  }
  if (b) b->SetEtat(b->GetEtat() == 3 ? 0 : b->GetEtat(), kJeuPause);
  // Another question was shown during the pause, so the remembered step no longer applies and the
  // new question is played from its beginning.
  if (m_nQuestion != s_questionPause) {
    PostMessage(ui::WM_COMMAND, kCmdJouerQuestion);
    return;
  }
  // Steps restart rather than continue. A video cut short resumes with the question's sound, since
  // ArreterActivite has closed or ended it.
  switch (s_activitePause) {
    case kVideo:
    case kSonQuestion: PostMessage(ui::WM_COMMAND, kCmdJouerQuestion); break;
    case kEcoute: PostMessage(WM_ECOUTE); break;
    case kSonLocution: JouerLocution(0); break;
    case kSonMessage: PostMessage(ui::WM_COMMAND, kCmdJouerMessage); break;
    // The timer was stopped by the pause; posting its message once stands for the end of the wait,
    // so the next question comes without further delay.
    case kAttente: PostMessage(ui::WM_TIMER, kAttente); break;
    default: break;
  }
}

void CDialogue::ActionAnnexe(unsigned commande) {
  if (commande == kCmdPrononcerContexte) {
    // Word 0 stands for the whole sentence, so its pronunciation is asked for rather than that of
    // one word.
    if (m_pContexte) m_pContexte->SetMot(0);
    PosterCommande(int(kCmdPrononciation));
    return;
  }
  // The replay is heard outside the dialogue's own course. Once its sound ends in the interrupted
  // state, OnTimer makes the dialogue resume.
  if (m_nPause == kEnMarche) {
    m_nPause = kAInterrompre;
    OnPause();
  } else {
    ArreterActivite();
  }
  CourseIndex* c = Cours();
  if (commande == unsigned(kBoutonSonQuestion)) {
    if (m_pSonQuestion) {
      m_pSonQuestion->SetVitesse(ThePreferences().GetVoiceSpeed());
      m_pSonQuestion->Jouer(false);
      m_nActivite = kSonQuestion;
      ArmerTimer(kSonQuestion, kPeriode);
    }
  } else if (commande == unsigned(kBoutonSonMessage)) {
    if (m_pSonMessage) {
      m_pSonMessage->SetVitesse(ThePreferences().GetVoiceSpeed());
      m_pSonMessage->Jouer(false);
      m_nActivite = kSonMessage;
      ArmerTimer(kSonMessage, kPeriode);
    }
  } else if (c) {
    // A button gives its window by its number, so kBoutonLocution + 2 is the third sentence; the
    // menu command takes the sentence from the context it was opened on. 0 means nothing to play.
    int index = 0;
    if (commande != kCmdLocutionContexte)
      index = GetLocutionFenetre(size_t(int(commande) - kBoutonLocution));
    else if (m_pContexte && m_pContexte->IsLocution() && m_pContexte->GetLocution() > 0)
      index = c->GetIndexLocutionQuestion(m_pContexte->GetQuestion(), m_pContexte->GetLocution());
    if (index > 0) JouerLocution(index);
  }
}

// Window j shows sentence j + 1 of the question, counted through all its replies. This holds
// because CreerContextes adds the windows in that order and leaves none out before it stops. 0
// means no such window or no course.
int CDialogue::GetLocutionFenetre(size_t j) const {
  CourseIndex* c = Cours();
  return c && j < m_locutions.size() ? c->GetIndexLocutionQuestion(m_nQuestion, int(j) + 1) : 0;
}

std::string CDialogue::GetTraductionFenetre(CourseIndex& traduction, size_t j) const {
  return traduction.GetTexteLocutionQuestion(m_nQuestion, int(j) + 1);
}

bool CDialogue::OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) {
  const unsigned c = id;
  // With `cmd` given, the call only asks about the command: nothing is run, and true says that it
  // is handled here.
  auto faire = [&](auto&& f) {
    if (!cmd) f();
    return true;
  };
  switch (c) {
    case kBoutonPrecedent:
    case kCmdPageHaut: return faire([&] { OnPrecedent(); });
    case kBoutonSuivant:
    case kCmdPageBas: return faire([&] { OnSuivant(); });
    case kBoutonPause:
    case kCmdTouchePause: return faire([&] { OnPause(); });
    case kCmdJouerQuestion: return faire([&] { JouerQuestion(); });
    case kCmdJouerMessage: return faire([&] { JouerMessage(); });
    case kCmdRien: return true;
    case kBoutonSonQuestion:
    case kBoutonSonMessage:
    case kCmdLocutionContexte:
    case kCmdPrononcerContexte: return faire([&] { ActionAnnexe(c); });
    default: break;
  }
  if (c >= unsigned(kBoutonLocution) && c < unsigned(kBoutonLocution + kNbBoutonsLocution))
    return faire([&] { ActionAnnexe(c); });
  return CVueAvecReco::OnCmdMsg(id, cmd);
}

ui::LRESULT CDialogue::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  switch (msg) {
    case WM_QUESTION:
      AfficherQuestion();
      return 0;
    case WM_ECOUTE:
      Ecouter();
      return 0;
    case WM_FENTEXTE_DBLCLIC: {
      auto* f = reinterpret_cast<CFenTexte*>(w);
      // The pointer travelled in a message, and its window may have been deleted since. It is
      // compared with the windows that exist now before it is used.
      if (!f || std::find(m_fenetres.GetFenetres().begin(), m_fenetres.GetFenetres().end(), f) ==
                    m_fenetres.GetFenetres().end())
        return 0;
      m_pContexte.reset(f->CreerContexteMot());
      // Only a sentence leads to the pronunciation screen. For other texts the context is dropped,
      // or GetContexte would go on answering it.
      if (m_pContexte && m_pContexte->IsLocution()) {
        m_pContexte->SetMot(0);
        PosterCommande(int(kCmdPrononciation));
      } else {
        m_pContexte.reset();
      }
      return 0;
    }
    default:
      return CVueAvecReco::WindowProc(msg, w, l);
  }
}

void CDialogue::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  // A reply that is shown can be clicked at once: while the question still plays, the click picks
  // the reply (its colours show it at once) and its sentence is spoken when the question ends.
  const bool pendantQuestion = m_nActivite == kSonQuestion || m_nActivite == kVideo;
  if (!m_bRevue && IsClics() && m_nPause == kEnMarche && pendantQuestion && m_nReponse == 0) {
    for (size_t j = 0; j < m_locutions.size() && j < m_places.size(); ++j) {
      if (!m_locutions[j]->GetRectInParent().Contains(p)) continue;
      // Only the choice is made here. Ecouter finds the pending flag once the question is over and
      // then has the sentence treated.
      m_nReponse = m_places[j].reponse;
      m_bReponseParClics = true;
      m_bClicEnAttente = true;
      PlacerReponses();
      Repeindre();
      return;
    }
  }
  if (!m_bRevue && IsClics() && m_nActivite == kEcoute) {
    for (size_t j = 0; j < m_locutions.size(); ++j) {
      if (!m_locutions[j]->GetRectInParent().Contains(p)) continue;
      const Locution& place = m_places[j];
      // The first click may be on any sentence and chooses its reply. After that only the sentence
      // due counts: with reply 2 at m_nPas 2, a click on its first sentence or on another reply
      // goes to the base class.
      if (m_nReponse == 0 || (place.reponse == m_nReponse && place.locution == m_nPas)) {
        m_nReponse = place.reponse;
        m_bReponseParClics = true;
        TraiterReponse();
        return;
      }
      break;
    }
  }
  CVueAvecReco::OnLButtonDown(flags, p);
}

void CDialogue::OnMouseMove(ui::UINT flags, gfx::Point p) {
  const CFenTexte* q = GetFenTexte(kFenQuestion);
  const CFenTexte* m = GetFenTexte(kFenMessage);
  const bool texte = m_rectCadre.Contains(p) || (q && q->GetRectInParent().Contains(p)) ||
                     (m && m->GetRectInParent().Contains(p));
  CurseurGlobal().SetType(texte ? 3 : 0);
  CVueAvecReco::OnMouseMove(flags, p);
}

// ---------------------------------------------------------------------------- context menu

CContexte* CDialogue::GetContexte() {
  // The caller owns the object returned. The place of the last menu or double click comes first,
  // then a word selected in one of the texts, and failing both the question itself.
  if (m_pContexte) return m_pContexte->Clone();
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetMotSelectionne().first >= 0)
      if (CContexte* c = f->CreerContexteMot()) return c;
  return new CContexte(Place(CContexte::typeQuestion, m_nQuestion));
}

void CDialogue::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  m_bMenuExercices = false;
  if (Occupe()) {
    // The point is packed with x in the low 16 bits and y above it. The mask keeps a negative x
    // from spilling into y: -5 becomes FFFB. The menu is asked for again later, when the engine
    // may be free.
    PostMessage(WM_CONTEXTMENU, reinterpret_cast<ui::WPARAM>(fenetre), ui::LPARAM(uint32_t(p.x & 0xFFFF) | (uint32_t(p.y) << 16)));
    return;
  }
  CVueAvecReco::CompleterMenuContextuel(menu, p, fenetre);
  auto* base = dynamic_cast<BaseMenu*>(menu);
  // GetContexte prefers this context to anything else, so one left from an earlier menu must go
  // before the new place is known.
  m_pContexte.reset();
  auto* f = dynamic_cast<CFenTexte*>(fenetre);
  const bool locution = f && std::find(m_locutions.begin(), m_locutions.end(), f) != m_locutions.end();
  // The kind of window clicked decides the context and the replay command. The three replay items
  // share one label, but each sends the command of its own sound.
  if (locution) {
    m_pContexte.reset(f->CreerContexteMot());
    if (base && IsCommandEnabled(kCmdPrononciation)) base->AjouterItemId(kCmdPrononcerContexte, kIconePrononciation, kCmdPrononcerContexte);
    if (base) base->AjouterItemId(kCmdLocutionContexte, kIconeLocution, kCmdLocutionContexte);
  } else if (f && f == GetFenTexte(kFenQuestion)) {
    m_pContexte.reset(f->CreerContexteMot());
    if (base && m_pSonQuestion) base->AjouterItemId(kCmdLocutionContexte, kIconeLocution, kBoutonSonQuestion);
  } else if (f && f == GetFenTexte(kFenMessage) && !f->GetTexteComplet().empty()) {
    m_pContexte.reset(f->CreerContexteMot());
    if (base) base->AjouterItemId(kCmdLocutionContexte, kIconeLocution, kBoutonSonMessage);
  } else {
    m_bMenuExercices = IsCommandEnabled(kCmdExercices);
  }
  int motSonore = -1;
  if (base && m_pContexte && m_pContexte->GetMot() != 0 && IsCommandEnabled(kCmdPrononciation) &&
      GetGlossaire().ChercherMotSonore(m_pContexte.get(), &motSonore))
    base->AjouterItemId(kTexteMotSonore, kIconePrononciation, kCmdPrononciation, m_pContexte->GetTexte());
  if (base && IsCommandEnabled(kCmdAideQuestion) && m_nQuestion > 0 && size_t(m_nQuestion) < m_aides.size() &&
      m_aides[size_t(m_nQuestion)])
    base->AjouterItemId(kTexteAideQuestion, kIconeAide, kCmdRien);
  // The video is only suspended: OnPause would stop it through ArreterActivite and lose its
  // position. The step stays kVideo so that closing the menu can carry on from there.
  if (m_pVideo && m_nActivite == kVideo) {
    m_pVideo->Suspendre();
    m_nPause = kInterrompu;
  } else if (m_nPause == kEnMarche) {
    m_nPause = kAInterrompre;
    OnPause();
  } else {
    ArreterActivite();
  }
}

void CDialogue::OnChoixMenuContextuel(unsigned& commande) {
  // These commands work on the place that was clicked, so its context is kept for them; other
  // choices start without one.
  if (commande == kCmdDictionnaire || commande == kCmdPrononciation || commande == kCmdPrononcerContexte ||
      commande == kCmdLocutionContexte)
    return;
  if (commande == kCmdContexteQuestion) {
    m_pContexte = std::make_unique<CContexte>(Place(CContexte::typeQuestion, m_nQuestion));
    m_pContexte->SetFlag(true);
    return;
  }
  m_pContexte.reset();
  // 0 means the menu was closed without a choice. Only then is undone what opening it interrupted;
  // another command carries on from the interrupted state.
  if (commande != 0) return;
  if (m_pVideo && m_pVideo->GetPosition() < m_pVideo->GetDuree() && m_nPause == kInterrompu && m_nActivite == kVideo) {
    m_nPause = kEnMarche;
    m_pVideo->Jouer(5, false);
  } else if (m_nPause == kInterrompu) {
    OnPause();
  }
}

// ---------------------------------------------------------------------------- layout

void CDialogue::PostCharger(CStorage& stockage) {
  CVueAvecReco::PostCharger(stockage);
  m_rectImage = stockage.LireRectElement(kRectImage);
  m_rectCadre = stockage.LireRectElement(kRectCadre);
  m_rectPave = stockage.LireRectBrut("PaveReco");
  if (CRecoAl* r = Reco()) {
    // Without its panel the dialogue cannot show what it hears: the file's exception goes to
    // the screen's loading, which leaves.
    m_bPaveAttache = false;
    // The flag is raised only once the call has succeeded. If it throws, drawing does not touch
    // the panel and leaving does not try to detach it.
    r->AttacherPave(this, m_pDC, m_rectPave, 0);
    m_bPaveAttache = true;
  }
  if (CBoutonDeSprite* b = GetBouton(kBoutonAide)) b->SetVisible(false);
}

gfx::Rect CDialogue::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect place = CVueAvecReco::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  // The screen is rebuilt from its skin each time. The lists hold plain pointers to the text
  // windows of the former layout, so they are emptied before the new windows are made.
  FermerVideo();
  m_locutions.clear();
  m_places.clear();
  m_traductions.clear();
  m_pTradQuestion = m_pTradMessage = nullptr;
  try {
    Charger(GetFichierSkin());
  } catch (const std::exception& e) {
    // Its skin, or its recording panel's: the learner is told which file, and the screen leaves.
    MessageErreurFichier(e);
    Quitter();
    return {};
  }
  CourseIndex* c = Cours();
  const bool grand = IsGrandEcran();
  m_marges = dialogue::MargesTexte(grand);
  m_colonneBoutons = dialogue::ColonneBoutons(grand);
  m_nLargeurImage = grand ? 512 : 320;
  m_fenetres.CreerFenTexte({0, 0, 1, 1}, kFenQuestion, this, false, 0, 1, 0, 1);
  m_fenetres.CreerFenTexte({0, 0, 1, 1}, kFenMessage, this, false, 0, 1, 0, 1);

  gfx::Rect& R = m_rectCadre;
  const bool videoType = ThePreferences().GetBool("MAIN", "VideoType", false);
  const dialogue::Colonne col = dialogue::GeometrieColonne(grand, videoType, R.right);
  m_nLargeurTexte = std::max(1, col.largeur);
  const gfx::Rect colonne{col.x, R.top, R.right - 2, R.bottom};
  const Marges mesure{col.margeGauche, col.margeHaut, col.margeDroite, col.margeBas};

  // The font is made once and then only resized. A height read from the archive takes precedence
  // over the default starting height.
  if (!m_pPolice) {
    m_pPolice = std::make_unique<CPolice>(TheTablePolices()[9]);
    if (m_nHauteurRestauree > 0) m_pPolice->SetHauteur(m_nHauteurRestauree);
  }
  dialogue::Ajustement a;
  a.depart = m_nHauteurRestauree > 0 ? m_nHauteurRestauree : grand ? 21 : 13;
  a.plafond = grand ? 32 : 20;
  a.hauteurCadre = R.Height();
  a.nbReponses = std::max(1, GetNbReponsesMax());
  int lq = 0, lr = 0, lm = 0;
  // The function tries heights through this callback, which measures the course's texts at each
  // one, up to `plafond`.
  const int hauteur = dialogue::AjusterHauteur(a, [&](int u) {
    m_pPolice->SetHauteur(u);
    lq = lr = lm = 0;
    if (c) MesurerTextes(lq, lr, lm, colonne, mesure);
    return dialogue::Mesure{lq + lr + lm, m_pPolice->GetExternalLeading()};
  });
  // The trials leave the font and the line counts at the last height tried, so both are set again
  // for the height chosen.
  m_pPolice->SetHauteur(hauteur);
  lq = lr = lm = 0;
  if (c) MesurerTextes(lq, lr, lm, colonne, mesure);
  const int w = std::max(0, dialogue::HauteurUtile(R.Height(), hauteur, a.nbReponses));
  const int L = std::max(1, lq + lr + lm);  // empty texts: no division by zero
  // The useful height is shared in proportion to lines. With w = 400 and 2, 6 and 2 lines, L is
  // 10, the question and the message get 80 each, and the replies keep the middle.
  const int hq = w * lq / L, hm = w * lm / L;
  const int x = R.right - m_nLargeurTexte - (m_marges.gauche + m_marges.droite) - 2;
  const int largeur = m_nLargeurTexte + m_marges.gauche + m_marges.droite;
  if (CFenTexte* q = GetFenTexte(kFenQuestion)) {
    q->MoveWindow(x, R.top + 2, largeur, std::max(1, hq));
    q->GetTexte().SetMiseEnPage(largeur, std::max(1, hq), false, 0, true, true);
    q->GetTexte().SetMarges(m_marges.gauche, m_marges.droite, m_marges.haut, m_marges.bas);
  }
  if (CFenTexte* m = GetFenTexte(kFenMessage)) {
    m->MoveWindow(x, R.bottom - hm - 2, largeur, std::max(1, hm));
    m->GetTexte().SetMiseEnPage(largeur, std::max(1, hm), false, 0, true, true);
    m->GetTexte().SetMarges(m_marges.gauche, m_marges.droite, m_marges.haut, m_marges.bas);
  }
  // The question starts 2 pixels below the frame's top and the message ends 2 above its bottom, so
  // the 6 leaves 4 pixels on each side of the replies for the frames drawn around the texts.
  m_rectReponses = {R.left + 2, R.top + hq + 6, R.right - 2, R.bottom - hm - 6};
  if (IsTraductionVisible()) {
    // With the translation shown, the frame shrinks to the button column and the texts, which
    // frees the left of the screen for m_rectTraduction.
    R.left = R.right - m_colonneBoutons.droite - m_colonneBoutons.gauche - m_nLargeurTexte - 4;
    m_rectReponses.left = R.left + 2;
  }
  m_rectTraduction = {10, m_rectReponses.top, (GetClientRect().Width() - 10) / 2, m_rectReponses.bottom};
  if (CBoutonDeSprite* b = GetBouton(kBoutonAide)) b->SetVisible(false);
  return place;
}

// Measures the whole course, not one question, so that font and layout stay the same from one
// question to the next. `lq` and `lm` are the longest single texts and `lr` the largest total of a
// question's sentences: 2 + 3 lines in one and 4 + 4 in another give 8. The caller must pass
// zeros.
void CDialogue::MesurerTextes(int& lq, int& lr, int& lm, const gfx::Rect& colonne, const Marges& m) {
  CourseIndex* c = Cours();
  if (!c || !m_pPolice) return;
  CTexte t;
  // The page is made far taller than the screen so that its height does not limit the count of
  // lines.
  t.SetMiseEnPage(std::max(1, colonne.Width()), 1 << 20, false, 0, false, true);
  t.SetMarges(m.gauche, m.droite, m.haut, m.bas);
  t.SetPolice(*m_pPolice);
  for (int i = 1; i <= c->GetNbQuestions(); ++i) {
    lq = std::max(lq, Lignes(t, c->GetTexteQuestion(i), *m_pPolice));
    int s = 0;
    for (int r = 1; r <= c->GetNbReponses(i); ++r) {
      lm = std::max(lm, Lignes(t, c->GetTexteMessage(i, r), *m_pPolice));
      for (int k = 1; k <= c->GetNbLocutionsReponse(i, r); ++k)
        s += Lignes(t, c->GetTexteLocutionReponse(i, r, k), *m_pPolice);
    }
    lr = std::max(lr, s);
  }
}

void CDialogue::ViderLocutions() {
  // A sentence window and its replay button go together by index, so both are removed before the
  // lists forget how many there were.
  for (size_t j = 0; j < m_locutions.size(); ++j) {
    m_fenetres.Supprimer(m_locutions[j]);
    SupprimerBouton(kBoutonLocution + int(j));
  }
  m_locutions.clear();
  m_places.clear();
  m_lignesLocutions.clear();
}

CFenTexte* CDialogue::AjouterLocution(const std::string& texte) {
  // One replay button each: no more windows than buttons.
  if (int(m_locutions.size()) >= kNbBoutonsLocution) return nullptr;
  // Placed over the whole reply area for now: this step serves to count the text's lines at the
  // final width. EmpilerLocutions gives the real position and height.
  const int x = m_rectReponses.right - m_marges.droite - m_nLargeurTexte - m_marges.gauche;
  const int largeur = m_nLargeurTexte + m_marges.gauche + m_marges.droite;
  CFenTexte* f = m_fenetres.CreerFenTexte({x, m_rectReponses.top, x + largeur, m_rectReponses.bottom},
                                          ui::UINT(kBoutonLocution + int(m_locutions.size())), this, false, 0, 1, 0, 1);
  if (!f) return nullptr;
  f->GetTexte().SetMarges(m_marges.gauche, m_marges.droite, m_marges.haut, m_marges.bas);
  f->SetTexte(texte, m_pPolice.get(), 0, false, nullptr, false);
  // At least one line, so that an empty sentence still gets a share of the height.
  m_lignesLocutions.push_back(std::max(1, int(f->GetTexte().GetLignes().size())));
  m_locutions.push_back(f);
  return f;
}

void CDialogue::EmpilerLocutions(int nbEcarts, const std::function<bool(size_t)>& nouveauGroupe,
                                 const std::function<void(size_t, CFenTexte*)>& remplir) {
  const int x = m_rectReponses.right - m_marges.droite - m_nLargeurTexte - m_marges.gauche;
  const int largeur = m_nLargeurTexte + m_marges.gauche + m_marges.droite;
  int T = 0;
  for (int n : m_lignesLocutions) T += n;
  const int gap = m_pPolice ? m_pPolice->GetHauteur() / 2 : 0;
  // The gaps come off first, then the rest is shared by lines. With a height of 320, two gaps of
  // 10 and windows of 1, 2 and 3 lines, A is 300 and the heights are 50, 100 and 150. `nbEcarts`
  // must match the number of times `nouveauGroupe` says true, or the stack would miss the bottom.
  const int A = std::max(0, m_rectReponses.Height() - gap * std::max(0, nbEcarts));
  int y = m_rectReponses.top;
  for (size_t j = 0; j < m_locutions.size(); ++j) {
    const int h = T > 0 ? A * m_lignesLocutions[j] / T : 0;
    CFenTexte* f = m_locutions[j];
    f->MoveWindow(x, y, largeur, std::max(1, h));
    f->GetTexte().SetMiseEnPage(largeur, std::max(1, h), false, 0, true, true);
    f->GetTexte().SetMarges(m_marges.gauche, m_marges.droite, m_marges.haut, m_marges.bas);
    // Called after the window has its final size and margins, so the text is laid out for the room
    // it really has.
    remplir(j, f);
    f->SetInteractif(true);
    y += h;
    if (j + 1 < m_locutions.size() && nouveauGroupe(j + 1)) y += gap;
  }
}

void CDialogue::CreerContextes() {
  // Builds the question's sentence windows in two passes: one counts the lines of every text, the
  // other shares out the height and fills the windows. m_places runs parallel to m_locutions and
  // says which reply and sentence each window shows.
  if (!m_bLocution) return;
  CourseIndex* c = Cours();
  ViderLocutions();
  if (!c || !m_pPolice) return;
  const int q = m_nQuestion;
  int repondues = 0;
  for (int r = 1; r <= c->GetNbReponses(q); ++r) {
    for (int k = 1; k <= c->GetNbLocutionsReponse(q, r); ++k) {
      // Null means that there are as many windows as buttons. The place is added after this test,
      // so both lists keep the same length.
      if (!AjouterLocution(c->GetTexteLocutionReponse(q, r, k))) break;
      m_places.push_back({r, k});
    }
    repondues = r;
    if (int(m_locutions.size()) >= kNbBoutonsLocution) break;
  }
  // One gap between two replies, hence one fewer than the replies shown; a gap is put where the
  // reply number changes from the window before.
  EmpilerLocutions(
      repondues - 1, [this](size_t j) { return m_places[j].reponse != m_places[j - 1].reponse; },
      [&](size_t j, CFenTexte* f) {
        const int numero = int(j) + 1;
        f->SetTexte(c->GetTexteLocution(c->GetIndexLocutionQuestion(q, numero)), m_pPolice.get(),
                    Cle(Place(CContexte::typeLocution, q, numero)), false, nullptr, true);
      });
}

// Colours each sentence from the reply chosen and the sentence due. A window for which no change
// is called for keeps the colours it has.
void CDialogue::PlacerReponses() {
  if (!m_bLocution) return;
  for (size_t j = 0; j < m_locutions.size(); ++j) {
    const dialogue::CouleursLocution couleurs =
        dialogue::CouleurLocution(m_nReponse, m_nPas, m_places[j].reponse, m_places[j].locution);
    if (couleurs.change) m_locutions[j]->SetCouleurs(couleurs.texte, couleurs.fond);
  }
}

void CDialogue::PlacerBoutonsSon() {
  // With a video the frame is narrowed by the button column (see ChargerVideo), so no replay
  // button may remain.
  if (m_pVideo) {
    SupprimerBouton(kBoutonSonQuestion);
    SupprimerBouton(kBoutonSonMessage);
    for (int i = 0; i < kNbBoutonsLocution; ++i) SupprimerBouton(kBoutonLocution + i);
    return;
  }
  if (!GetStockage().IsOpen()) return;
  const int cx = m_rectCadre.left + 2 + m_colonneBoutons.gauche / 2;
  auto placer = [&](int id, const char* nom, const CFenTexte* f) {
    CBoutonDeSprite* b = GetBouton(id);
    // Called again after each change of layout: a button that exists is only moved, and a new one
    // is loaded from the skin.
    if (!b) {
      auto* n = new CBoutonDeSprite();
      if (!n->Charger(this, GetStockage(), nom)) {
        delete n;
        return static_cast<CBoutonDeSprite*>(nullptr);
      }
      // All the sentence buttons come from the same skin element, so each takes its own number;
      // without it their commands could not be told apart.
      if (id != n->GetId()) n->SetId(id);
      AjouterBouton(n);
      b = n;
    }
    const gfx::Rect r = f->GetRectInParent();
    CentrerBouton(id, cx, (r.top + r.bottom) / 2);
    return b;
  };
  // The question's button stays in place without a sound but cannot be pressed.
  if (const CFenTexte* q = GetFenTexte(kFenQuestion))
    if (CBoutonDeSprite* b = placer(kBoutonSonQuestion, "1078", q)) b->SetActif(m_pSonQuestion != nullptr);
  const CFenTexte* m = GetFenTexte(kFenMessage);
  // Unlike the question's, the message's button disappears when there is no text to go with it.
  if (m && !m->GetTexteComplet().empty()) placer(kBoutonSonMessage, "1079", m);
  else SupprimerBouton(kBoutonSonMessage);
  for (size_t i = 0; i < m_locutions.size(); ++i) placer(kBoutonLocution + int(i), "1080", m_locutions[i]);
}

bool CDialogue::ChargerImage() {
  CourseIndex* c = Cours();
  if (!c || m_nQuestion < 1) return false;
  char nom[32];
  std::snprintf(nom, sizeof nom, "image\\%03d_%s", m_nQuestion, IsGrandEcran() ? "512" : "320");
  // Question 7 on a large screen looks for "image\007_512". The name is kept when nothing is
  // found, so that AfficherQuestion can report it, and cleared once a file exists.
  m_strImageCherchee = base::JoinPath(c->GetDossierCours(), nom);
  const std::string fichier = gfx::AnyDecoder::LookForFile(m_strImageCherchee);
  if (fichier.empty() || !base::FileExists(fichier)) return false;
  m_strImageCherchee.clear();
  // The picture is read before the screen is touched: if that fails, the video is still open and
  // ArreterActivite can leave it on show.
  auto sprite = std::make_unique<CSprite>(kSpriteImage);
  try {
    sprite->ChargerFichier(fichier, true);
  } catch (const std::exception&) {
    return false;
  }
  Geler();
  FermerVideo();
  SupprimerSprite(kSpriteImage);
  CSprite* s = sprite.release();
  // Only a picture with a colour table brings its colours; a true-colour one is drawn through the
  // screen's palette (giving it an empty table would blacken the screen's own colours).
  if (s->GetImage() && s->GetImage()->GetBitsPerPixel() <= 8 && s->GetImage()->GetNumOfColors() > 0)
    AppliquerPaletteSprite(s);
  AjouterSprite(s);
  // The zone may have been resized for a video or reduced to nothing for the translation. It is
  // invalidated at the old and at the new size.
  if (m_rectImage.Width() != m_nLargeurImage) {
    Invalider(m_rectImage.Inflate(2, 2));
    m_rectImage.right = m_rectImage.left + m_nLargeurImage;
    Invalider(m_rectImage.Inflate(2, 2));
  }
  const gfx::Rect r = s->GetRect(false);
  // Centred in the zone: a picture 400 wide in 512 starts 56 pixels in. One larger than the zone
  // gets a negative offset, and the clip keeps it inside.
  s->SetPosition({m_rectImage.left + (m_rectImage.Width() - r.Width()) / 2,
                  m_rectImage.top + (m_rectImage.Height() - r.Height()) / 2});
  s->SetClip(m_rectImage);
  const gfx::Rect ancien = m_rectCadre;
  // With a picture the frame has room for the button column, so it is set again in case a video
  // had narrowed it.
  m_rectCadre.left = m_rectCadre.right - m_colonneBoutons.droite - m_colonneBoutons.gauche - m_nLargeurTexte - 4;
  m_rectReponses.left = m_rectCadre.left + 2;
  Invalider(ancien.Union(m_rectCadre));
  m_bImage = true;
  m_strFichierImage = fichier;
  Degeler();
  return true;
}

bool CDialogue::ChargerVideo(bool demarrer) {
  CourseIndex* c = Cours();
  if (!c) return false;
  std::string base = c->GetFichierVideo(m_nQuestion);
  if (base.size() <= 4) return false;
  // The four characters of the extension are cut off, because ChooseVideoFile settles which video
  // file is used and reports whether it is an AVI.
  base.resize(base.size() - 4);
  FermerVideo();
  bool avi = false;
  ChooseVideoFile(base, &avi);
  CXMedia* v = CreateVideoPlayer();
  if (!v) return false;
  v->SetFenetre(this);
  const int largeur = IsGrandEcran() ? 512 : avi ? 320 : 352;
  if (m_rectImage.Width() != largeur) {
    Invalider(m_rectImage.Inflate(2, 2));
    m_rectImage.right = m_rectImage.left + largeur;
    Invalider(m_rectImage.Inflate(2, 2));
  }
  const gfx::Rect ancien = m_rectCadre;
  // No button column here: the frame holds only the texts and their margins, which leaves the
  // video more room.
  m_rectCadre.left = m_rectCadre.right - m_marges.droite - m_nLargeurTexte - m_marges.gauche - 4;
  m_rectReponses.left = m_rectCadre.left + 2;
  Invalider(ancien.Union(m_rectCadre));
  // m_pVideo is still null at this point, so a failed opening reads as no video and the caller
  // turns to the picture.
  if (v->Ouvrir(base.c_str(), m_rectImage) != 0) {
    delete v;
    return false;
  }
  m_pVideo = v;
  v->Placer(m_rectImage, true);
  v->InitialiserTemps();
  const int voix = ThePreferences().GetVoiceSpeed();
  // The faster the voice preference, the smaller the number: up to 3 gives 2, from 4 to 6 gives 1,
  // and above that 0.
  v->SetVitesse(voix <= 3 ? 2 : voix <= 6 ? 1 : 0);
  SupprimerSprite(kSpriteImage);
  m_bImage = false;
  if (demarrer) v->Jouer(5, false);
  return true;
}

void CDialogue::FermerVideo() {
  if (!m_pVideo) return;
  // The flag tells Demarrer that the player is closing, and the pointer is cleared first so that a
  // repaint or a timer arriving meanwhile does not use a player about to be deleted.
  m_bFermetureVideo = true;
  CXMedia* v = m_pVideo;
  m_pVideo = nullptr;
  v->Arreter(-1);
  v->Fermer();
  delete v;
  m_bFermetureVideo = false;
  // The destructor calls this too, when the window may no longer exist.
  if (IsCreated()) Invalider(m_rectImage);
}

void CDialogue::OnDraw(gfx::Canvas& dc) {
  CVueAvecReco::OnDraw(dc);
  if (m_pVideo) m_pVideo->SetModeAffichage(5);
}

// A null `r` redraws everything. The recording panel and the frames come after the base drawing
// and so lie on top of it.
void CDialogue::DessinerZone(const gfx::Rect* r) {
  CVueAvecReco::DessinerZone(r);
  if (!m_pDC) return;
  if (CRecoAl* reco = Reco(); reco && m_bPaveAttache) reco->GetPave().Afficher(r);
  auto cadre = [&](gfx::Rect z) {
    if (z.IsEmpty()) return;
    // A frame is drawn around its zone, so the test allows 2 pixels beyond it; otherwise a redraw
    // touching only the border would leave it broken.
    if (r && !z.Inflate(2, 2).Intersects(*r)) return;
    gfx::Canvas dc(*m_pDC);
    const gfx::Point o = m_pDC->GetOrigin();
    dc.SetOrigin({o.x + m_origine.x, o.y + m_origine.y});
    CDibDC::DessinerCadre3D(dc, z);
  };
  if (const CFenTexte* q = GetFenTexte(kFenQuestion)) {
    gfx::Rect z = q->GetRectInParent();
    // Stretched to the left edge of the replies, so the frames line up and enclose the replay
    // buttons beside the texts.
    z.left = m_rectReponses.left;
    cadre(z);
  }
  cadre(m_rectReponses);
  if (const CFenTexte* m = GetFenTexte(kFenMessage)) {
    gfx::Rect z = m->GetRectInParent();
    z.left = m_rectReponses.left;
    cadre(z);
  }
  if (IsTraductionVisible()) cadre(m_rectTraduction);
  else if (m_bImage || m_pVideo) cadre(m_rectImage);
  if (m_bReco && ThePreferences().IsModeTestReco()) DessinerScoreTest();
}

void CDialogue::DessinerScoreTest() {
  const PoliceFace* face = m_pPolice ? m_pPolice->GetFace() : nullptr;
  if (!face || m_nQuestion == 0) return;
  gfx::Canvas dc(*m_pDC);
  const gfx::Point o = m_pDC->GetOrigin();
  dc.SetOrigin({o.x + m_origine.x, o.y + m_origine.y});
  auto nombre = [&](int x, int y, int n) {
    const std::string t = std::to_string(n);
    // The text holds only digits and perhaps a minus sign, so widening each char gives the right
    // UTF-16 character.
    face->Dessiner(dc, x, y, std::u16string(t.begin(), t.end()), 0, dialogue::kNoir, false, 0);
  };
  nombre(m_rectReponses.right - 10, m_rectCadre.top, m_nQuestion);
  if (!m_rectScoreTest.IsEmpty()) nombre(m_rectScoreTest.right - 10, m_rectScoreTest.top, m_nScoreTest);
}

// ---------------------------------------------------------------------------- translation

void CDialogue::SupprimerTraductions() {
  for (CFenTexte* f : m_traductions) m_fenetres.Supprimer(f);
  m_traductions.clear();
  if (m_pTradQuestion) m_fenetres.Supprimer(m_pTradQuestion);
  if (m_pTradMessage) m_fenetres.Supprimer(m_pTradMessage);
  // Set to null so that AfficherTraduction makes new windows instead of moving deleted ones.
  m_pTradQuestion = m_pTradMessage = nullptr;
}

void CDialogue::AfficherTraduction() {
  CourseIndex* t = g_sources.traduction ? g_sources.traduction() : nullptr;
  if (!t || !m_pPolice) return;
  if (!m_pPoliceTraduction) {
    // A separate font, brought to the height chosen for the course's texts when it is first made.
    m_pPoliceTraduction = std::make_unique<CPolice>(TheTablePolices()[11]);
    m_pPoliceTraduction->SetHauteur(m_pPolice->GetHauteur());
  }
  const int gauche = m_rectTraduction.left, droite = m_rectTraduction.right;
  // Gives the translation the top and height of the window it translates, so that the two stand
  // side by side. A null `f` gets a new window and an existing one is moved; `f` is a reference,
  // so the caller's pointer is filled in.
  auto fenetre = [&](CFenTexte*& f, const CFenTexte* modele) {
    const gfx::Rect r = modele->GetRectInParent();
    if (!f) f = m_fenetres.CreerFenTexte({gauche, r.top, droite, r.bottom}, 0, this, false, 0, 1, 0, 1);
    else f->MoveWindow(gauche, r.top, droite - gauche, r.Height());
    if (f) f->GetTexte().SetMiseEnPage(droite - gauche, std::max(1, r.Height()), false, 0, true, true);
    return f;
  };
  if (const CFenTexte* q = GetFenTexte(kFenQuestion); q && m_bQuestionMO)
    if (fenetre(m_pTradQuestion, q))
      m_pTradQuestion->SetTexte(t->GetTexteQuestion(m_nQuestion), m_pPoliceTraduction.get(), 0, false, nullptr, true);
  if (const CFenTexte* m = GetFenTexte(kFenMessage); m && !m->GetTexteComplet().empty())
    if (fenetre(m_pTradMessage, m))
      m_pTradMessage->SetTexte(t->GetTexteMessage(m_nQuestion, m_nReponse), m_pPoliceTraduction.get(), 0, false,
                               nullptr, true);
  if (m_bLocution) {
    // The number of sentences changes from one question to the next, so these windows are made
    // anew, while those of the question and the message are reused.
    for (CFenTexte* f : m_traductions) m_fenetres.Supprimer(f);
    m_traductions.clear();
    for (size_t j = 0; j < m_locutions.size(); ++j) {
      CFenTexte* f = nullptr;
      if (!fenetre(f, m_locutions[j])) continue;
      f->SetTexte(GetTraductionFenetre(*t, j), m_pPoliceTraduction.get(), 0, false, nullptr, true);
      m_traductions.push_back(f);
    }
  }
  Invalider(m_rectTraduction.Inflate(2, 2));
}

void CDialogue::SetTraductionVisible(bool visible) {
  // Without a translated course the display is forced off, whatever was asked.
  if (!IsTraduisible()) {
    CVueAvecReco::SetTraductionVisible(false);
    return;
  }
  if (!m_bQuestionMO && !m_bLocution) return;
  Geler();
  if (visible) {
    CVueAvecReco::SetTraductionVisible(true);
    // The video goes before PlacerBoutonsSon, which removes the replay buttons as long as one is
    // open.
    FermerVideo();
    SupprimerSprite(kSpriteImage);
    m_bImage = false;
    Invalider(m_rectImage);
    // The picture zone is reduced to no width. ChargerImage and ChargerVideo see that the width
    // differs from theirs and restore it when the translation is hidden.
    m_rectImage.right = m_rectImage.left;
    const gfx::Rect ancien = m_rectCadre;
    m_rectCadre.left = m_rectCadre.right - m_colonneBoutons.droite - m_colonneBoutons.gauche - m_nLargeurTexte - 4;
    m_rectReponses.left = m_rectCadre.left + 2;
    Invalider(ancien.Union(m_rectCadre));
    PlacerBoutonsSon();
    AfficherTraduction();
  } else {
    CVueAvecReco::SetTraductionVisible(false);
    SupprimerTraductions();
    // Back to what the question shows: the picture if it has one, otherwise the video, started at
    // once as no later step would start it.
    if (!ChargerImage()) ChargerVideo(true);
    PlacerBoutonsSon();
  }
  Degeler();
  InvaliderTout();
}
