/*
 * Runs the screen that asks the course video's questions one at a time and then lists them in a
 * summary. Activer reads and shuffles the questions, Placer draws the question or the summary, and
 * clicks and commands arrive through WindowProc and OnCmdMsg, change the current entry of
 * m_questions and redraw. Questions are numbered from 1, so index 0 of m_questions is a
 * placeholder. m_bSynthese chooses between the two displays, and m_bEnCours turns false when the
 * time runs out, which locks the ticks. Desactiver stops the clock and reports the totals.
 */
#include "exercises/videoex/VueVideoEx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "content/data/Glossaire.h"
#include "content/data/VideoCours.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/exos/Exos.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "exercises/page/Graine.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "tracking/events/Enregistreur.h"
#include "tracking/file/Enregistrements.h"

VLS_IMPLEMENT_SERIAL(CVueVideoEx, CVueSprite, 1)

namespace {
constexpr unsigned kTexteTitre = 5021, kTexteTitreSynthese = 10551, kTexteLibelle = 4545;
constexpr unsigned kTexteFormeNeutre = 4891, kTexteMotSonore = 4889;
constexpr uint16_t kImageFormeNeutre = 14, kImageMotSonore = 15;
constexpr unsigned kCmdDictionnaire = 3789, kCmdMotSonore = 3790;
constexpr int kCurseurNormal = 0, kCurseurMain = 3;
constexpr const char* kEcranQuestions = "VidEx";
constexpr const char* kEcranSynthese = "VidSy";
constexpr const char* kModeleBouton = "Bouton-6";
const gfx::Color kNoir = gfx::PALETTERGB(0, 0, 0), kVert = gfx::PALETTERGB(0, 128, 0),
                 kRouge = gfx::PALETTERGB(255, 0, 0), kBleu = gfx::PALETTERGB(0, 132, 255);

// Without a screen configuration, a default-constructed BaseConfig supplies the file name.
std::string FichierEcran(const char* nom) {
  if (BaseConfig* c = ConfigEcran()) return c->GetFichierEcran(nom);
  BaseConfig defaut;
  return defaut.GetFichierEcran(nom);
}

// Packs a text's place into the number handed to its window. Column 0 is the question, 1 a right
// answer and 2 a wrong one; with two right answers, answer 5 is column 2, phrase 3.
int Place(int numero, int colonne, int phrase) {
  CContexte c;
  c.SetExercice(8, numero);
  c.SetColonnePhrase(colonne, phrase);
  return int(c.GetMot32());
}

// Event fields hold one byte, so a value such as 300 is sent as 255 instead of wrapping to 44.
uint8_t Octet(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// A summary row clicked: its question opens once the click is over, because opening it reloads
// the screen and so destroys the row's windows, one of which is still handling the click.
constexpr ui::UINT WM_OUVRIR_QUESTION = ui::WM_USER + 61;
}  // namespace

CVueVideoEx::CVueVideoEx() : CVueSprite(kEcranQuestions) {}

// The clock was given the address of m_evenement, so it is stopped here, while that member still
// exists.
CVueVideoEx::~CVueVideoEx() {
  m_evenement.Signaler();
  m_chrono.Arreter(&m_evenement, true);
}

std::string CVueVideoEx::FichierQuestions(const std::string& dossier) {
  // Course folders keep their stored spelling: the name is found without regard to case.
  return base::ResolvePath(base::WithTrailingSeparator(dossier) + "type8.enf");
}

// ---- activation and the questions

bool CVueVideoEx::Activer() {
  CVueSprite::Activer();
  m_policeLibelle = CPolice(TheTablePolices()[1]);
  // The clock is added only while it is not yet tied to this view, so a second activation does not
  // add it twice.
  if (m_chrono.GetVue() != this)
    if (AjouterControle(&m_chrono) >= 0 && m_chrono.GetVue() != this) m_chrono.SetVue(this);
  std::string dossier = m_strDossier;
  int nb = 0;
  if (dossier.empty())
    nb = CountVideoQuestions(&dossier);
  else
    nb = 1;
  // A screen read back from the history keeps its questions.
  if (m_bLu) return true;
  if (nb <= 0) {
    PosterCommande(kCmdRetour);
    return true;
  }
  m_strDossier = dossier;
  const std::string fichier = FichierQuestions(dossier);
  // The placeholder at index 0 lets a question's number serve directly as its index.
  m_questions.assign(1, SVideoEx{});
  // Seeded once before the first Melanger. The shuffles draw from the same generator in question
  // order, so any extra draw in between would change the answer order of the questions that
  // follow.
  base::Srand(GraineExercice());
  // The list ends at the first question without text or right answer.
  for (int n = 1; n <= 255; ++n) {
    SVideoEx q;
    if (videoex::LireQuestion(fichier, n, q) == 0) break;
    q.Melanger();
    m_questions.push_back(std::move(q));
  }
  m_nQuestions = uint32_t(m_questions.size() - 1);
  if (m_nQuestions == 0) {
    PosterCommande(kCmdRetour);
    return true;
  }
  // Set only once there are questions; from then on Activer returns early, keeping ticks and
  // answer order and sending no second start event.
  m_bLu = true;
  m_nCourante = 1;
  // The default Timing of 0 is raised to 2 seconds a question by LimiteTemps, so ten questions get
  // 20000 ms when the clock is on.
  m_nLimite = videoex::LimiteTemps(int(m_nQuestions), ThePreferences().GetBool("MAIN", "TimingEnable", false),
                                   std::min(ThePreferences().GetInt("MAIN", "Timing", 0), 20));
  if (CListeExercice* l = GetListeExercice()) l->SetQuestionsVideo(int(m_nQuestions));
  Evt::DebutVideoEx debut;
  debut.nbQuestions.Set(Octet(int(m_nQuestions)));
  EnregistrerEvenementSuivi(debut);
  return true;
}

// Stops the clock before totalling, then sends the same totals to the exercise list and to the end
// event. Nothing is reported when no question was loaded.
bool CVueVideoEx::Desactiver() {
  m_evenement.Signaler();
  const uint32_t u = m_chrono.Arreter(&m_evenement, true);
  // A result of 0 leaves the time recorded by an earlier stop in place.
  if (u != 0) m_nUtilise = u;
  if (m_nQuestions > 0) {
    // Copies from index 1 so that the placeholder is not counted.
    std::vector<SVideoEx> questions(m_questions.begin() + 1, m_questions.end());
    const videoex::Totaux t = videoex::Calculer(questions);
    if (CListeExercice* l = GetListeExercice()) {
      // The list's results are set to zero before the totals are added, so leaving the screen
      // again does not count the same questions twice.
      l->SetResultatsVideo(0, 0);
      l->AjouterResultatsVideo(t.justes, t.repondues);
    }
    Evt::FinVideoEx fin;
    fin.justes.Set(Octet(t.justes));
    fin.repondues.Set(Octet(t.repondues));
    fin.echecs.Set(Octet(t.echecs));
    fin.bonus.Set(Octet(t.bonus));
    EnregistrerEvenementSuivi(fin);
  }
  return CVueSprite::Desactiver();
}

// Gives the answers in file order, right ones first, not in the order of the buttons. For a number
// out of range it returns 0 with the answers cleared, while texte and justes keep the caller's
// values.
int CVueVideoEx::GetQuestion(int n, std::string& texte, std::vector<std::string>& reponses, int& justes) const {
  reponses.clear();
  if (n < 1 || n > int(m_nQuestions)) return 0;
  const SVideoEx& q = m_questions[size_t(n)];
  texte = q.texte;
  justes = int(q.justes);
  reponses = q.reponses;
  return q.NbReponses();
}

bool CVueVideoEx::QuestionPourSuivi(CVueVideoEx* ecran, int n, Suivi::QuestionVideo& q) {
  if (!ecran) return false;
  int justes = 0;
  if (ecran->GetQuestion(n, q.question, q.reponses, justes) == 0) return false;
  q.justes = Octet(justes);
  return true;
}

// ---- layout

void CVueVideoEx::ChargerEcran(const char* nom) { Charger(FichierEcran(nom)); }

// Each placement rebuilds the current display, because the contents are positioned from the skin's
// rectangles and the client width. Showing a question also records an event, so a new placement
// records one too.
gfx::Rect CVueVideoEx::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  if (m_nQuestions == 0) return r;
  if (m_bSynthese)
    MontrerSynthese();
  else
    MontrerQuestion();
  return r;
}

bool CVueVideoEx::Demarrer() {
  if (m_nQuestions == 0) return true;
  RelancerChrono();
  return true;
}

// Only the sound stops here; the clock is stopped by Desactiver, RelancerChrono or the destructor.
bool CVueVideoEx::Arreter() {
  if (CExos* e = GetExos()) e->ArreterSon();
  return true;
}

// Stops any running clock, keeps the time it had used and starts it again from there, so a restart
// does not give the learner fresh time.
void CVueVideoEx::RelancerChrono() {
  m_evenement.Signaler();
  const uint32_t u = m_chrono.Arreter(&m_evenement, true);
  if (u != 0) m_nUtilise = u;
  // The event was signalled to stop the previous run, so it is reset before being handed to the
  // new one.
  m_evenement.Reinitialiser();
  // Untimed questions show no clock: its plate alone would be an empty dark bar.
  const int mode = m_nLimite != 0 ? CChrono::kCompteurEtTemps : CChrono::kFond;
  // The counter takes a position from 0, hence the minus one. The clock runs only when there is a
  // limit and the exercise is still in progress.
  m_chrono.Demarrer(&m_evenement, mode, m_nLimite, m_nUtilise, int(m_nCourante) - 1, int(m_nQuestions),
                    m_bEnCours && m_nLimite != 0);
}

// Rebuilds the whole question screen from the state of the current question. The skin is loaded
// first because the buttons come with it, and PlacerReponses goes before AfficherQuestion because
// the latter only fills windows and buttons that already exist.
void CVueVideoEx::MontrerQuestion() {
  m_strTitre = ChargerChaine(kTexteTitre);
  ChargerEcran(kEcranQuestions);
  const SVideoEx& q = m_questions[m_nCourante];
  const int m = std::min(q.NbReponses(), SVideoEx::kMaxReponses);
  if (m_nCourante == 1)
    if (CBoutonDeSprite* b = GetBouton(kCmdPrecedente)) b->SetActif(false);
  // Once the solution is shown or time is up, neither checking nor the solution is offered. After
  // a plain check only the check button goes off, so the learner may still ask for the solution.
  if (q.solution || !m_bEnCours) {
    if (CBoutonDeSprite* b = GetBouton(kCmdVerifier)) b->SetActif(false);
    if (CBoutonDeSprite* b = GetBouton(kCmdSolution)) b->SetActif(false);
  } else if (q.repondue) {
    if (CBoutonDeSprite* b = GetBouton(kCmdVerifier)) b->SetActif(false);
  }
  (void)m;
  SupprimerSprite(kSpriteJuste);
  SupprimerSprite(kSpriteFaux);
  PlacerReponses();
  AfficherQuestion();
  Evt::QuestionVideo evt;
  evt.question.Set(Octet(int(m_nCourante)));
  evt.m_pEcran = this;
  // Each entry travels as a signed byte in an unsigned one: a ticked answer 3 is -3 and is sent as
  // 253.
  for (int i = 0; i < m; ++i) evt.etats.Ajouter(static_cast<unsigned char>(int8_t(q.etats[size_t(i)])));
  EnregistrerEvenementSuivi(evt);
  InvaliderTout();
}

// Creates one text window and one tick button per answer, using the skin's template window and
// template button for position and size. The texts themselves are set later by AfficherQuestion.
void CVueVideoEx::PlacerReponses() {
  const SVideoEx& q = m_questions[m_nCourante];
  const int m = std::min(q.NbReponses(), SVideoEx::kMaxReponses);
  gfx::Rect zone, modele;
  try {
    zone = GetStockage().LireRectElement(kZoneReponses);
    modele = GetStockage().LireRectElement(kModeleReponse);
  } catch (const base::FileException&) {
    return;  // a skin without its answer area shows the question alone
  }
  m_policeQuestion = CPolice(TheTablePolices()[13]);
  m_policeQuestion.SetTaille(22, true);
  m_policeReponses = CPolice(TheTablePolices()[13]);
  m_policeReponses.SetTaille(GetClientRect().Width() <= 640 ? 13 : 19, true);
  // One size for every answer: each may shrink the font further.
  int plusLarge = 0;
  {
    CFenTexte essai;
    // A hidden window tries each answer in turn and hands back the font it ended up with, which
    // becomes the starting font for the next one.
    if (essai.Creer({0, 0, modele.Width(), modele.Height()}, this, 0, false, nullptr, 0, 1, 0, 1)) {
      essai.SetVisible(false);
      for (int i = 0; i < m; ++i) {
        essai.SetTexte(q.reponses[size_t(i)], &m_policeReponses, 0, true, nullptr, false);
        m_policeReponses = essai.GetPolice();
      }
      essai.DestroyWindow();
    }
    // Measured only after the font has settled; widths taken during the trial could belong to a
    // larger size.
    for (int i = 0; i < m; ++i) plusLarge = std::max(plusLarge, m_policeReponses.Largeur(q.reponses[size_t(i)]));
  }
  // The answers' block is centred in the area: the skin puts the template's text half a tick box
  // right of the area's left edge and the box as far left of it.
  m_nDecalage = std::max(0, (zone.Width() - plusLarge) / 2);
  CBoutonDeSprite* gabarit = GetBouton(kBouton0);
  gfx::Point coinBouton{zone.left, zone.top};
  int largeurBouton = 0, hauteurBouton = 0;
  if (gabarit) {
    // Position and size are read before the template is removed. It has to go because the first
    // answer's button takes the same id.
    coinBouton = gabarit->GetPosition();
    if (CSprite* s = gabarit->GetSprite()) {
      largeurBouton = s->GetRect(false).Width();
      hauteurBouton = s->GetRect(false).Height();
    }
    SupprimerBouton(kBouton0);
  }
  const int h = modele.Height();
  const int ecart = std::max((zone.Height() - m * largeurBouton) / (m + 1), 0);
  for (int i = 0; i < m; ++i) {
    const int y = zone.top + ecart + i * (ecart + h);
    m_fenetres.SupprimerId(ui::UINT(kModeleReponse + i));
    // The left edge is held back so that the widest answer still ends at the template's right
    // edge. With a template from 100 to 400, a shift of 120 and a width of 250, the window starts
    // at 150 instead of 220.
    m_fenetres.CreerFenTexte({std::min(modele.left + m_nDecalage, modele.right - plusLarge), y, modele.right, y + h},
                             ui::UINT(kModeleReponse + i), this, false, 0, 1, 0, 1);
    auto b = std::make_unique<CBoutonDeSprite>();
    if (b->Charger(this, GetStockage(), kModeleBouton)) {
      b->SetId(kBouton0 + i);
      // The same limit, moved by the template's gap between button and text. With the button at 70
      // and the text at 100, a text held at 150 puts its button at 120.
      b->Deplacer(std::min(coinBouton.x + m_nDecalage, modele.right - plusLarge - (modele.left - coinBouton.x)),
                  y + (h - hauteurBouton) / 2);
      // The release passes ownership to the view; a button that failed to load is still owned by b
      // and destroyed at the end of the pass.
      AjouterBouton(b.release());
    }
  }
}

// Writes the current question's state into the existing windows and buttons: texts, ticks,
// solution colours and verdict picture. Windows and buttons that are absent are skipped, so a skin
// without an answer area still shows the question.
void CVueVideoEx::AfficherQuestion() {
  const SVideoEx& q = m_questions[m_nCourante];
  if (CFenTexte* f = GetFenTexte(kFenLibelle)) f->SetTexte(ChargerChaine(kTexteLibelle), &m_policeLibelle, 0, false, nullptr, true);
  if (CFenTexte* f = GetFenTexte(kFenQuestion)) {
    // Its words open the reference book and the trainer from the context menu.
    f->SetSelectionMots(true);
    f->SetTexte(q.texte, &m_policeQuestion, Place(int(m_nCourante), 0, 0), true, nullptr, true);
  }
  const int m = std::min(q.NbReponses(), SVideoEx::kMaxReponses);
  for (int i = 0; i < m; ++i) {
    const int32_t e = q.etats[size_t(i)];
    // The sign only tells whether the entry is ticked; the absolute value is the answer number,
    // and it is checked before it indexes reponses.
    const int k = std::abs(e);
    if (k < 1 || k > q.NbReponses()) continue;
    const bool juste = uint32_t(k) <= q.justes;
    CBoutonDeSprite* b = GetBouton(kBouton0 + i);
    gfx::Color c = kNoir;
    if (q.solution) {
      if (b) b->SetActif(false);
      // Every right answer turns green, ticked or not. Among the wrong ones only those ticked turn
      // red, so the learner sees both what was missed and what was mistaken.
      c = juste ? kVert : (e < 0 ? kRouge : kNoir);
    }
    if (b) b->SetEtat(b->GetEtat(), e < 0 ? 2 : 1);
    if (CFenTexte* f = GetFenTexte(ui::UINT(kModeleReponse + i))) {
      f->SetCouleurs(c, CTexte::kAucuneCouleur);
      f->SetSelectionMots(true);
      f->SetTexte(q.reponses[size_t(k - 1)], &m_policeReponses,
                  juste ? Place(int(m_nCourante), 1, k) : Place(int(m_nCourante), 2, k - int(q.justes)), false, nullptr,
                  true);
    }
  }
  if ((q.repondue || q.solution) && GetStockage().IsOpen()) {
    try {
      // A question with nothing ticked gets the wrong-answer picture, whatever score it holds.
      ChargerSprite(GetStockage(), q.IsJuste() && q.ACoche() ? kSpriteJuste : kSpriteFaux);
    } catch (const base::FileException&) {
      // No verdict picture in this skin.
    }
  }
}

// ---- what the learner does

void CVueVideoEx::BasculerReponse(int bouton) {
  if (m_bSynthese || m_nQuestions == 0) return;
  SVideoEx& q = m_questions[m_nCourante];
  if (q.solution || !m_bEnCours) return;
  if (bouton < 0 || bouton >= std::min(q.NbReponses(), SVideoEx::kMaxReponses)) return;
  q.etats[size_t(bouton)] = -q.etats[size_t(bouton)];
  if (CBoutonDeSprite* b = GetBouton(kBouton0 + bouton)) b->SetEtat(b->GetEtat(), q.etats[size_t(bouton)] < 0 ? 2 : 1);
  // A tick changed after a check withdraws the verdict and allows another check. The flag is
  // cleared before AfficherQuestion, which would otherwise load the verdict picture again. The
  // score keeps its old value until the next Evaluer.
  if (q.repondue) {
    q.repondue = false;
    if (CBoutonDeSprite* b = GetBouton(kCmdVerifier)) b->SetActif(true);
    SupprimerSprite(kSpriteJuste);
    SupprimerSprite(kSpriteFaux);
    AfficherQuestion();
  }
}

// Records the state of the current question, so it has to be called before m_nCourante moves and
// after the failure count is updated.
void CVueVideoEx::FinQuestion() {
  const SVideoEx& q = m_questions[m_nCourante];
  Evt::FinQuestionVideo fin;
  fin.repondue.Set(uint8_t(q.repondue || q.solution ? 1 : 0));
  fin.echecs.Set(Octet(int(std::min<uint32_t>(q.echecs, 255))));
  // The event lists button positions from 0, not answer numbers: ticks on the first and fourth
  // buttons are sent as 0 and 3.
  for (int i = 0; i < SVideoEx::kMaxReponses; ++i)
    if (q.etats[size_t(i)] < 0) fin.coches.Ajouter(static_cast<unsigned char>(i));
  EnregistrerEvenementSuivi(fin);
}

// Checks the ticks and plays the matching sound. With nothing ticked Evaluer returns false, and
// neither a failure nor an event is recorded.
void CVueVideoEx::OnVerifier() {
  if (m_bSynthese || m_nQuestions == 0 || !m_bEnCours) return;
  SVideoEx& q = m_questions[m_nCourante];
  if (q.solution || !q.Evaluer()) return;
  q.solution = false;
  q.repondue = true;
  CExos* exos = GetExos();
  if (q.IsJuste()) {
    if (exos) exos->JouerGood();
  } else {
    if (exos) exos->JouerBad();
    ++q.echecs;
  }
  FinQuestion();
  MontrerQuestion();
}

void CVueVideoEx::OnSolution() {
  if (m_bSynthese || m_nQuestions == 0) return;
  SVideoEx& q = m_questions[m_nCourante];
  if (q.solution) return;
  const bool coche = q.Evaluer();
  // With the solution shown, this flag means that nothing was ticked. The summary reads the two
  // flags together to mark such a question as wrong, and moving to another question then leaves
  // the score alone.
  q.repondue = !coche;
  q.solution = true;
  if (CExos* exos = GetExos()) {
    if (coche && q.IsJuste())
      exos->JouerGood();
    else
      exos->JouerBad();
  }
  FinQuestion();
  MontrerQuestion();
}

void CVueVideoEx::OnSuivante() {
  if (m_nQuestions == 0) return;
  if (m_bSynthese) return;
  if (CExos* e = GetExos()) e->ArreterSon();
  SVideoEx& q = m_questions[m_nCourante];
  // Scores ticks that were never checked, without counting a failure. When both flags are set, the
  // solution was asked for without a tick or the time ran out, and the score is kept as it stands.
  if (!(q.solution && q.repondue)) q.Evaluer();
  FinQuestion();
  // After the last question the summary opens; m_nCourante stays on that question.
  if (m_nCourante >= m_nQuestions) {
    OnSynthese();
    return;
  }
  ++m_nCourante;
  m_chrono.SetCompteur(&m_evenement, int(m_nCourante) - 1, int(m_nQuestions));
  MontrerQuestion();
}

// The counterpart of OnSuivante; the first question has nothing before it, so the command does
// nothing there.
void CVueVideoEx::OnPrecedente() {
  if (m_nQuestions == 0 || m_bSynthese || m_nCourante < 2) return;
  if (CExos* e = GetExos()) e->ArreterSon();
  SVideoEx& q = m_questions[m_nCourante];
  if (!(q.solution && q.repondue)) q.Evaluer();
  FinQuestion();
  --m_nCourante;
  m_chrono.SetCompteur(&m_evenement, int(m_nCourante) - 1, int(m_nQuestions));
  MontrerQuestion();
}

void CVueVideoEx::OnSynthese() {
  if (m_nQuestions == 0) return;
  if (CExos* e = GetExos()) e->ArreterSon();
  if (!m_bSynthese) {
    SVideoEx& q = m_questions[m_nCourante];
    // Ticks that were never checked are scored on the way to the summary, and a wrong result
    // counts as a failure. The test of m_bSynthese above keeps a repeated command on the summary
    // from counting it again.
    if (q.ACoche() && !q.solution && !q.repondue && q.Evaluer() && !q.IsJuste()) ++q.echecs;
  }
  m_bSynthese = true;
  MontrerSynthese();
}

// Lays the questions out in one to three columns of rows, each with a number, a shortened text and
// a status icon. All sizes derive from the icon's width and the client width, and one font is
// fitted to every text.
void CVueVideoEx::MontrerSynthese() {
  m_strTitre = ChargerChaine(kTexteTitreSynthese);
  ChargerEcran(kEcranSynthese);
  gfx::Rect zone = GetClientRect(), modeleTexte, modeleNumero;
  try {
    zone = GetStockage().LireRectElement(kZoneReponses);
  } catch (const base::FileException&) {
  }
  // Row height when the skin or its icon cannot be read.
  int h = 30;
  if (GetStockage().IsOpen()) {
    try {
      // This picture is loaded only to be measured, hence the delete.
      CSprite* s = LireSprite(GetStockage(), kStatutRien);
      h = std::max(s->GetRect(false).Width(), 1);
      delete s;
    } catch (const base::FileException&) {
    }
  }
  const int n = int(m_nQuestions);
  const std::vector<int> colonnes = videoex::Colonnes(n);
  const int nc = int(colonnes.size());
  const int lignes = *std::max_element(colonnes.begin(), colonnes.end());
  const int largeurLogique = GetClientRect().Width();
  // The cell grows with the screen: at a width of 1024 it is 220 * 1024 / 640 = 352.
  const int cellule = largeurLogique > 640 ? 220 * largeurLogique / 640 : 220;
  const int largeurColonne = cellule + 2 * h;
  // The question's text ends a quarter of an icon before its status icon.
  const int largeurTexte = cellule - std::max(4, h / 4);
  // The spare width is shared between columns, half of each share going before its column. An area
  // of 600 with two columns of 280 leaves 20 each, so they start at 10 and 310 from its left edge.
  const int espace = std::max((zone.Width() - nc * largeurColonne) / nc, 0);
  const int ecart = std::max((zone.Height() - lignes * h) / (lignes + 1), 0);
  const int max = videoex::LongueurMax(nc);
  std::vector<std::string> textes(size_t(n) + 1);
  for (int a = 1; a <= n; ++a) textes[size_t(a)] = videoex::Couper(m_questions[size_t(a)].texte, max);
  m_policeSynthese = CPolice(TheTablePolices()[12]);
  m_policeSynthese.SetTaille(largeurLogique > 640 ? 19 : 13, true);
  {
    CFenTexte essai;
    if (essai.Creer({0, 0, largeurTexte, h}, this, 0, false, nullptr, 0, 1, 0, 0)) {
      essai.SetVisible(false);
      for (int a = 1; a <= n; ++a) {
        essai.SetTexte(textes[size_t(a)], &m_policeSynthese, 0, true, nullptr, false);
        m_policeSynthese = essai.GetPolice();
      }
      essai.DestroyWindow();
    }
  }
  // The number at the questions' fitted size: at its own 19 points it stood higher than its row
  // on the 1024 sets and was not drawn.
  CPolice policeNumero(m_policeSynthese);
  // Rebuilt on each display, as the mouse handlers test these rectangles. Entry 0 stays unused,
  // like the placeholder question.
  m_lignesSynthese.assign(size_t(n) + 1, {});
  int a = 1;
  for (int c = 0; c < nc; ++c) {
    const int x = zone.left + espace / 2 + c * (largeurColonne + espace);
    // The question number runs on from one column to the next, so the list reads downwards first.
    for (int l = 0; l < colonnes[size_t(c)] && a <= n; ++l, ++a) {
      const int y = zone.top + ecart + l * (h + ecart);
      const SVideoEx& q = m_questions[size_t(a)];
      if (CFenTexte* f = m_fenetres.CreerFenTexte({x, y, x + h, y + h}, ui::UINT(a + kModeleNumero - 1), this, false,
                                                  1, 1, 0, 0)) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", a);
        f->SetCouleurs(kBleu, CTexte::kAucuneCouleur);
        f->SetTexte(num, &policeNumero, 0, false, nullptr, true);
      }
      if (CFenTexte* f = m_fenetres.CreerFenTexte({x + h, y, x + h + largeurTexte, y + h},
                                                  ui::UINT(a + kModeleTexteSynthese - 1), this, false, 0, 1, 0, 0))
        f->SetTexte(textes[size_t(a)], &m_policeSynthese, 0, false, nullptr, true);
      // A ticked question is right at once, right after failures, or wrong. An unticked one is
      // wrong if the solution was shown or the time ran out, and otherwise has no result.
      int statut = kStatutRien;
      if (q.ACoche())
        statut = q.IsJuste() ? (q.echecs == 0 ? kStatutPremier : kStatutApres) : kStatutFaux;
      else if (q.repondue && q.solution)
        statut = kStatutFaux;
      if (GetStockage().IsOpen()) {
        try {
          CSprite* s = ChargerSprite(GetStockage(), statut);
          s->SetPositionXY(x + h + cellule, y, true);
        } catch (const base::FileException&) {
        }
      }
      // The rectangle spans number, text and icon, so a click on the icon or between the parts
      // also opens the question.
      m_lignesSynthese[size_t(a)] = {x, y, x + largeurColonne, y + h};
    }
  }
  InvaliderTout();
}

// Turns the id of a number or text window into its question, 0 for any other id. Both ranges start
// at question 1, so kModeleNumero + 4 is question 5.
int CVueVideoEx::QuestionDeLaLigne(ui::UINT id) const {
  const int i = int(id);
  if (i >= kModeleNumero && i < kModeleNumero + int(m_nQuestions)) return i - kModeleNumero + 1;
  if (i >= kModeleTexteSynthese && i < kModeleTexteSynthese + int(m_nQuestions)) return i - kModeleTexteSynthese + 1;
  return 0;
}

// Leaves the summary for question n. The flag is cleared first so that the ticks and commands
// refused on the summary work again.
void CVueVideoEx::OuvrirQuestion(int n) {
  if (n < 1 || n > int(m_nQuestions)) return;
  m_bSynthese = false;
  m_nCourante = uint32_t(n);
  m_chrono.SetCompteur(&m_evenement, n - 1, int(m_nQuestions));
  MontrerQuestion();
}

// Closes every question and goes to the summary. Setting solution first keeps OnSynthese from
// counting a failure for the current question, and scores stay as last evaluated.
void CVueVideoEx::OnTempsEcoule() {
  for (size_t n = 1; n < m_questions.size(); ++n) {
    m_questions[n].solution = true;
    m_questions[n].repondue = true;
  }
  m_bEnCours = false;
  m_nUtilise = m_nLimite;
  OnSynthese();
}

void CVueVideoEx::OnControle(CInterfaceControle* element, int code) {
  (void)code;
  // Once m_bEnCours is false, a further notification from the clock has no effect.
  if (element == static_cast<CInterfaceControle*>(&m_chrono) && m_bEnCours) OnTempsEcoule();
}

void CVueVideoEx::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  if (m_bSynthese) {
    for (size_t a = 1; a < m_lignesSynthese.size(); ++a)
      if (m_lignesSynthese[a].Contains(p)) {
        PostMessage(WM_OUVRIR_QUESTION, ui::WPARAM(a), 0);
        return;
      }
  }
  CVueSprite::OnLButtonDown(flags, p);
}

bool CVueVideoEx::EstFenetre(const CFenTexte* f) const {
  // Compared, not followed: a window of a screen that was reloaded since the click is gone.
  for (const ui::Window* c : Children())
    if (c == f) return true;
  return false;
}

ui::LRESULT CVueVideoEx::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_OUVRIR_QUESTION) {
    // The message was posted, so the display may have changed since the click; the state and
    // number are tested again.
    if (m_bSynthese && w >= 1 && w <= m_nQuestions) OuvrirQuestion(int(w));
    return 0;
  }
  if (msg == WM_FENTEXTE_CLIC) {
    auto* f = reinterpret_cast<CFenTexte*>(static_cast<uintptr_t>(w));
    // The message carries a bare address. It is looked up among the child windows before anything
    // is read through it.
    if (f && EstFenetre(f)) {
      const ui::UINT id = f->GetDlgCtrlID();
      if (m_bSynthese) {
        if (const int a = QuestionDeLaLigne(id); a > 0 && GetFenTexte(id) == f) OuvrirQuestion(a);
      } else if (int(id) >= kModeleReponse && int(id) < kModeleReponse + SVideoEx::kMaxReponses &&
                 GetFenTexte(id) == f) {
        BasculerReponse(int(id) - kModeleReponse);
      }
    }
  }
  return CVueSprite::WindowProc(msg, w, l);
}

// A call with cmdUi only asks whether the command is available and must not carry it out. The page
// commands act as next and previous, and an answer button toggles its tick.
bool CVueVideoEx::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const int c = int(id);
  const bool reponse = c >= kBouton0 && c < kBouton0 + SVideoEx::kMaxReponses;
  if (c == kCmdVerifier || c == kCmdSolution || c == kCmdSuivante || c == kCmdPrecedente || c == kCmdSynthese ||
      c == kPageBas || c == kPageHaut || reponse) {
    if (cmdUi) {
      cmdUi->Enable(m_nQuestions > 0);
      return true;
    }
    if (reponse)
      BasculerReponse(c - kBouton0);
    else if (c == kCmdVerifier)
      OnVerifier();
    else if (c == kCmdSolution)
      OnSolution();
    else if (c == kCmdSuivante || c == kPageBas)
      OnSuivante();
    else if (c == kCmdPrecedente || c == kPageHaut)
      OnPrecedente();
    else
      OnSynthese();
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

// ---- place, context menu and cursor

void CVueVideoEx::SetContexte(CContexte* contexte) {
  if (contexte)
    m_pContexte.reset(contexte->Clone());
  else
    m_pContexte.reset();
}

// Returns a new copy that the caller owns, or null. The place of the open context menu comes
// first, then the word under the cursor, then the place given to the view.
CContexte* CVueVideoEx::GetContexte() {
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  if (ui::Desktop* d = ui::Desktop::Current())
    if (auto* f = dynamic_cast<CFenTexte*>(d->WindowFromPoint(d->GetCursorPos())); f && EstFenetre(f))
      if (CContexte* c = f->CreerContexteMot()) return c;
  return m_pContexte ? m_pContexte->Clone() : nullptr;
}

void CVueVideoEx::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  CVueSprite::CompleterMenuContextuel(menu, p, fenetre);
  // Cleared before the tests below, so a click outside a word does not leave the previous menu's
  // place behind for GetContexte.
  m_pContexteMenu.reset();
  // Only a word of one of the screen's texts has a menu.
  auto* f = dynamic_cast<CFenTexte*>(fenetre);
  if (!f || !EstFenetre(f)) return;
  if (CExos* e = GetExos()) e->ArreterSon();
  // The word under the click becomes the text's chosen word.
  const gfx::Point dans = f->ScreenToClient(ClientToScreen(p));
  if (const auto [mot, ligne] = f->GetTexte().MotSousPoint(dans.x, dans.y); mot >= 0) {
    f->GetTexte().SetSelection(mot, ligne);
    f->Invalidate(false);
  }
  // Created after the selection is set, so that it describes the word just clicked.
  m_pContexteMenu.reset(f->CreerContexteMot());
  auto* base = dynamic_cast<BaseMenu*>(menu);
  if (!base || !m_pContexteMenu || m_pContexteMenu->GetMot() == 0) return;
  const CGlossaire& glossaire = GetGlossaire();
  int forme = -1;
  // The entry appears only if its command is enabled and the glossary finds the word; the search
  // also fills in the form whose text is shown.
  if (IsCommandEnabled(kCmdDictionnaire) && glossaire.ChercherFormeNeutre(m_pContexteMenu.get(), &forme))
    base->AjouterItemId(kTexteFormeNeutre, kImageFormeNeutre, kCmdDictionnaire, glossaire.GetTexteFormeNeutre(forme));
  int mot = -1;
  if (IsCommandEnabled(kCmdMotSonore) && glossaire.ChercherMotSonore(m_pContexteMenu.get(), &mot))
    base->AjouterItemId(kTexteMotSonore, kImageMotSonore, kCmdMotSonore, m_pContexteMenu->GetTexte());
}

void CVueVideoEx::OnChoixMenuContextuel(unsigned& commande) {
  // The reference book and the trainer ask for the place the menu was made for.
  if (commande == kCmdDictionnaire || commande == kCmdMotSonore) return;
  m_pContexteMenu.reset();
}

// Shows the hand where a click would act: on a summary row, or on an answer's text or button while
// ticks may still be changed.
void CVueVideoEx::OnMouseMove(ui::UINT flags, gfx::Point p) {
  bool main = false;
  if (m_bSynthese) {
    for (size_t a = 1; a < m_lignesSynthese.size() && !main; ++a) main = m_lignesSynthese[a].Contains(p);
  } else if (m_nQuestions > 0 && !m_questions[m_nCourante].solution && m_bEnCours) {
    const int m = std::min(m_questions[m_nCourante].NbReponses(), SVideoEx::kMaxReponses);
    for (int i = 0; i < m && !main; ++i) {
      if (const CFenTexte* f = GetFenTexte(ui::UINT(kModeleReponse + i))) main = f->GetRectInParent().Contains(p);
      if (CBoutonDeSprite* b = GetBouton(kBouton0 + i))
        if (CSprite* s = b->GetSprite()) main = main || s->GetRect(false).Contains(p);
    }
  }
  CurseurGlobal().SetType(main ? kCurseurMain : kCurseurNormal);
  CVueSprite::OnMouseMove(flags, p);
}

// ---- view history

void CVueVideoEx::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nCourante << m_nQuestions << m_nUtilise << int32_t(m_bEnCours ? 1 : 0) << int32_t(m_bSynthese ? 1 : 0)
       << m_strDossier;
    for (uint32_t n = 1; n <= m_nQuestions; ++n) m_questions[n].Serialize(ar);
    return;
  }
  int32_t enCours = 0, synthese = 0;
  ar >> m_nCourante >> m_nQuestions >> m_nUtilise >> enCours >> synthese >> m_strDossier;
  // Tested before the count sizes the vector, so a damaged history cannot ask for a huge
  // allocation.
  if (m_nQuestions > 255) archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
  m_questions.assign(size_t(m_nQuestions) + 1, SVideoEx{});
  // Questions 1..count are read: index 0 stays unused.
  for (uint32_t n = 1; n <= m_nQuestions; ++n) m_questions[n].Serialize(ar);
  // The upper bound is at least 1 because clamp needs ordered bounds; with no questions the
  // position becomes 1.
  m_nCourante = std::clamp<uint32_t>(m_nCourante, 1, std::max<uint32_t>(m_nQuestions, 1));
  m_bEnCours = enCours != 0;
  m_bSynthese = synthese != 0;
  // Makes Activer keep these questions instead of reading and shuffling them again.
  m_bLu = m_nQuestions > 0;
  // The limit is not stored but worked out again, so it follows the preferences in force when the
  // screen is read back.
  m_nLimite = videoex::LimiteTemps(int(m_nQuestions), ThePreferences().GetBool("MAIN", "TimingEnable", false),
                                   std::min(ThePreferences().GetInt("MAIN", "Timing", 0), 20));
}
