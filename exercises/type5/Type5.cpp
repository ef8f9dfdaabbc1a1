/*
 * Runs a dictation through phases held in m_nEtatDictee: the sentences play once in turn, then
 * each is typed, compared and shown with its answer, until the page ends. Control moves by timers
 * and posted commands: a timer polls the sound and moves on when it stops, and an ended sentence
 * posts kCmdSuivante, which leads to OnNextDictation. m_nSequence is the sentence of the opening
 * playback and m_nCourante the one being typed, so the sentences below m_nCourante are the ended
 * ones. m_nTimer names the single running timer, and the sound code relies on StopTimers coming
 * before a sentence is played. The typed text lives in the field while the page is active and in
 * m_strChamp otherwise.
 */
#include "exercises/type5/Type5.h"

#include <algorithm>
#include <cstdio>

#include "coursedata/config/Preferences.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/list/Partage.h"
#include "exercises/page/EcranExercice.h"
#include "platform/ui/Frame.h"
#include "platform/base/FileException.h"
#include "platform/ui/TextField.h"
#include "screens/buttons/DibButton.h"
#include "screens/draw/DibDC.h"
#include "screens/fonts/PoliceChamp.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MinuterieSon.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CType5, CTypeBase, 1)

namespace {
constexpr unsigned kTexteTitre = 5018, kTexteEntendu = 4634, kTexteEcouter = 5039, kTexteReecouter = 5052;
// Before the first listening the field takes nothing: the page says that the sentences come first.
constexpr unsigned kTexteEcouterDabord = 4635;
constexpr unsigned kTexteCleManquante = 4752;
// The page runs one of these at a time and keeps its id in m_nTimer, with 0 for none. Other ids
// reaching OnTimer belong to the base class.
constexpr int kTimerSequence = 1, kTimerPhrase = 2, kTimerClignote = 4;
constexpr int kEcartLignes = 5;
}  // namespace

// The clock stays hidden until OnNextDictation reaches the first sentence, so the opening playback
// shows no time.
CType5::CType5() { m_bChronoAffiche = false; }

// Defined here because the header only forward-declares TextField and CBoutonLettre, and their
// unique_ptr members need the complete types to be destroyed.
CType5::~CType5() = default;

std::string CType5::GetTitre() { return ChargerChaine(kTexteTitre); }

// ---- the exercise block

bool CType5::LoadExercise() {
  std::unique_ptr<CENFReader> r = OuvrirExercice();
  if (!r) return false;
  m_dictees.clear();
  std::vector<std::string> parties;
  // The first empty PARTn ends the list, so the numbering must have no gap: with PART1, PART2 and
  // PART4 only two sentences are loaded.
  for (int n = 1; n <= kMaxPhrases; ++n) {
    std::string v = r->LireValeur("PART" + std::to_string(n), true);
    if (v.empty()) break;
    parties.push_back(v);
  }
  m_strLettres = r->LireValeur("LETTERS", true);
  // A dictation with nothing to hear has nothing to lay out either.
  if (parties.empty()) {
    MessageInfoComplement(kTexteCleManquante, "PART1 (" + GetFichierExercice() + ")");
    return false;
  }
  for (size_t i = 0; i < parties.size(); ++i) {
    const std::string sous = "PART" + std::to_string(i + 1);
    auto d = std::make_unique<CUneDictee>();
    // A missing sound was told by the sentence itself; it has no answer either.
    if (!d->Load(parties[i], GetFichierExercice(), sous, m_nNumero)) return false;
    // A sentence without answer would take any text as right.
    if (d->GetReponses().empty()) {
      MessageInfoComplement(kTexteCleManquante, "[" + sous + "] TEXT1 (" + GetFichierExercice() + ")");
      return false;
    }
    m_dictees.push_back(std::move(d));
  }
  return true;
}

// Gives one second per sentence plus 150 ms per byte of its answer. Three sentences with 80 bytes
// in all give 3000 + 12000 = 15000 ms.
uint32_t CType5::ExtraTimeMs() const {
  uint32_t longueur = 0;
  for (const auto& d : m_dictees) longueur += uint32_t(d->GetAnswer().size());
  return 1000u * uint32_t(m_dictees.size()) + 150u * longueur;
}

std::unique_ptr<SuiviExo> CType5::MakeSuiviExo() {
  auto s = std::make_unique<SuiviExo5>();
  try {
    CENFReader r(GetFichierExercice());
    // The texts are read from the file again, not taken from m_dictees, and the loop stops at the
    // first section without TEXT1.
    for (int n = 1;; ++n) {
      std::string t = r.LireValeurSectionNumero(m_nNumero, "PART" + std::to_string(n), "TEXT1", true);
      if (t.empty()) break;
      s->parties.push_back(t);
    }
  } catch (const base::FileException&) {
    // A summary without its texts.
  }
  return s;
}

// ---- results

void CType5::ComputeResult() {
  // The counts are rebuilt from zero on each call, so calling this again cannot count a sentence
  // twice. Before typing starts they stay at zero.
  m_nReussies = m_nRatees = 0;
  m_nVerifications = 0;
  if (m_nEtatDictee == edSaisie || m_nEtatDictee == edFini) {
    // Only ended sentences count, not the current one. The max matters because m_nCourante starts
    // at -1, which would become a huge size_t. With 5 sentences, m_nCourante at 3 and two of the
    // first three found, the result is 2 found, 1 missed and a score of 0.4.
    const size_t fin = std::min(m_dictees.size(), size_t(std::max(m_nCourante, 0)));
    for (size_t i = 0; i < fin; ++i) {
      if (m_dictees[i]->m_nReussi)
        ++m_nReussies;
      else
        ++m_nRatees;
      m_nVerifications += m_dictees[i]->m_nEchecs;
    }
  }
  // The division is by all the sentences, so those not reached yet lower the score just like
  // missed ones.
  m_fScoreBrut = m_dictees.empty() ? 0.0f : float(m_nReussies) / float(m_dictees.size());
}

void CType5::StoreResult() {
  CListeExercice* liste = GetListeExercice();
  // Both result sets must hold something before either is written, otherwise nothing is stored.
  if (!liste || liste->GetResultats(0).empty() || liste->GetResultats(1).empty()) return;
  const float score = ComputeScore();
  const bool enCours = m_nEtatDictee == edSaisie || m_nEtatDictee == edFini;
  const size_t fin = std::min(m_dictees.size(), size_t(std::max(m_nCourante, 0)));
  for (int set = 0; set < 2; ++set) {
    ResultatExercice* r = GetResult(set);
    if (!r) continue;
    r->dernierScore = score;
    r->meilleurScore = std::max(r->meilleurScore, score);
    for (size_t i = 0; i < r->parties.size(); ++i) {
      // A part without an ended sentence is stored as esMontre. The last state is overwritten on
      // each call, while the best state and best score can only rise.
      int etat = esMontre;
      if (enCours && i < fin && i < m_dictees.size()) etat = m_dictees[i]->m_nReussi ? esReussi : esSolution;
      r->parties[i].etat = etat;
      r->parties[i].meilleur = std::max(r->parties[i].meilleur, int32_t(etat));
    }
  }
}

// ---- layout

void CType5::PostCharger(CStorage& stockage) {
  CTypeBase::PostCharger(stockage);
  gfx::Rect solution, eleve, touches;
  try {
    m_rectChamp = stockage.LireRectElement(kChamp);
    touches = stockage.LireRectElement(kZoneTouches);
    solution = stockage.LireRectElement(kColonneSolution);
    eleve = stockage.LireRectElement(kColonneEleve);
  } catch (const base::FileException&) {
    throw;  // a dictation skin without its places is a damaged skin
  }
  LayoutKeys(touches);
  const int n = int(m_dictees.size());
  if (n == 0) return;
  // Height of one row when n rows share the column with n - 1 gaps between them. For a height of
  // 200 and 4 sentences: (200 - 20 + 5) / 4 = 46, and 4 rows of 46 with 3 gaps of 5 take 199.
  const int h = (solution.Height() - kEcartLignes * n + kEcartLignes) / n;
  m_policeSolution = CPolice(TheTablePolices()[12]);
  m_policeSolution.SetTaille(9, true);
  {
    // A hidden window of one row's size tries each answer in turn. The font it ends up with is
    // handed on to the next answer, so one font comes out for both columns. If the window cannot
    // be created, the starting size stays.
    CFenTexte essai;
    if (essai.Creer({0, 0, solution.Width() - 1, h - 1}, this, 0, false, nullptr, 0, 0, 0, 1)) {
      essai.SetVisible(false);
      for (const auto& d : m_dictees) {
        essai.SetTexte(d->GetAnswer(), &m_policeSolution, 0, true, nullptr, false);
        m_policeSolution = essai.GetPolice();
      }
      essai.DestroyWindow();
    }
  }
  // The rows are created empty, in pairs at the same height. ShowDictationSolution fills a pair
  // when its sentence ends and finds it again by kSolution0 + i and kEleve0 + i.
  for (int i = 0; i < n; ++i) {
    const int y = solution.top + i * (h + kEcartLignes);
    m_fenetres.CreerFenTexte({solution.left, y, solution.right, y + h}, ui::UINT(kSolution0 + i), this, false, 0, 1,
                             0, 1);
    m_fenetres.CreerFenTexte({eleve.left, y, eleve.right, y + h}, ui::UINT(kEleve0 + i), this, false, 0, 1, 0, 1);
  }
}

void CType5::LayoutKeys(const gfx::Rect& zone) {
  m_touches.clear();
  if (m_strLettres.empty()) return;
  gfx::Size t;
  GetTailleToucheClavier(t);
  if (t.cx <= 0 || t.cy <= 0) return;
  const int nb = int(m_strLettres.size());
  // At least one key per row, even when the zone is narrower than a key; the divisions below would
  // otherwise be by zero.
  const int parLigne = std::max(1, zone.Width() / t.cx);
  const int lignes = nb / parLigne + (nb % parLigne ? 1 : 0);
  const int largeurBloc = std::min(nb, parLigne) * t.cx;
  const int gauche = zone.left + (zone.Width() - largeurBloc) / 2;
  for (int i = 0; i < nb; ++i) {
    const int ligne = i / parLigne, col = i % parLigne;
    int x = gauche + col * t.cx;
    // An incomplete last row is centred under the full ones. With 10 letters, keys 30 wide and a
    // zone of 100, there are 3 keys per row and a block of 90; the tenth key sits alone in the
    // fourth row and moves right by (90 - 30) / 2 = 30.
    if (ligne == lignes - 1 && nb % parLigne) x += (largeurBloc - (nb % parLigne) * t.cx) / 2;
    const int y = zone.top + ligne * t.cy;
    m_touches.push_back(std::make_unique<CBoutonLettre>(std::string(1, m_strLettres[size_t(i)]), this,
                                                        gfx::Rect{x, y, x + t.cx, y + t.cy},
                                                        ui::UINT(kPremiereTouche + i)));
  }
}

gfx::Rect CType5::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CTypeBase::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  // The columns' headings, in the captions' face.
  for (int id : {kTitreSolution, kTitreEleve})
    if (CFenTexte* f = GetFenTexte(ui::UINT(id)); f && f->GetContexte() > 0) {
      // The window's context holds the string id of its heading. It is passed back in with the
      // text, so the next placing can read it again.
      CPolice police(TheTablePolices()[6]);
      f->SetTexte(ChargerChaine(unsigned(f->GetContexte())), &police, f->GetContexte(), false, nullptr, true);
    }
  if (m_nEtatDictee == edEntendu) SetTextFromResource(kTexteMessage, kTexteEntendu);
  else if (m_nEtatDictee == edCree) SetTextFromResource(kTexteMessage, kTexteEcouterDabord);
  // Fills in again the rows of the sentences already ended, which matters after a restored
  // history. With m_nCourante at -1 the loop does nothing.
  for (int i = 0; i < m_nCourante && i < int(m_dictees.size()); ++i) ShowDictationSolution(i);
  if (m_pChamp) m_pChamp->MoveWindow(m_rectChamp);
  UpdateButtons();
  UpdateControls();
  RepeindreTouches();
  return r;
}

void CType5::RepeindreTouches() {
  for (auto& t : m_touches) t->Invalidate();
}

ui::LRESULT CType5::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  const ui::LRESULT r = CTypeBase::WindowProc(msg, w, l);
  // The page's redraw goes over its letter keys: they paint themselves again after it.
  if (msg == WM_RAFRAICHIR) RepeindreTouches();
  return r;
}

void CType5::DessinerZone(const gfx::Rect* r) {
  // The field draws its own frame (SetBorder): the page's buffer does not share its coordinates.
  CTypeBase::DessinerZone(r);
}

// Derives the buttons from the state alone, so it has to be called after the state changes.
// Checking and the solution need a current sentence, and the listen button is off while the
// opening sequence plays.
void CType5::UpdateButtons() {
  CBoutonDeSprite* ecouter = GetBouton(kEcouter);
  if (IsFinished()) {
    for (int id : {kCmdVerifier, kCmdSolution, kEcouter})
      if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(false);
    if (m_nEtat == esSolution)
      ShowSolutionPicture();
    else
      ShowSucceededPicture();
    return;
  }
  const bool courante = m_nCourante >= 0;
  for (int id : {kCmdVerifier, kCmdSolution})
    if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(courante);
  if (ecouter) ecouter->SetActif(m_nTimer != kTimerSequence);
}

// ---- lifecycle

bool CType5::Activer() {
  Evt::DebutExo5 debut;
  RemplirDebut(debut);
  EnregistrerEvenementSuivi(debut);
  m_bStrict = ThePreferences().GetBool("EXERCISES", "DictationMode", false);
  m_pChamp = std::make_unique<ui::TextField>();
  m_pChamp->SetMultiLine(true);
  // The field has one code page for the whole page, taken from the first sentence.
  if (!m_dictees.empty()) m_pChamp->SetCodePage(m_dictees.front()->GetCodePage());
  m_pChamp->Create(this, m_rectChamp, ui::UINT(kChamp));
  m_pChamp->SetBorder(true);
  if (auto f = PoliceDeChamp(TheTablePolices()[13])) m_pChamp->SetFieldFont(f);
  // Puts back what was typed before the page was left, as kept by Desactiver or read by Serialize,
  // with the caret at the end so that typing goes on from there.
  m_pChamp->SetText(m_strChamp);
  m_pChamp->SetSel(std::string::npos, std::string::npos);
  const bool saisie = m_nEtatDictee == edSaisie;
  m_pChamp->EnableWindow(saisie);
  if (saisie) m_pChamp->SetFocus();
  return CTypeBase::Activer();
}

bool CType5::Demarrer() {
  if (m_nEtatDictee == edCree) {
    // A sequence index of 0 is what makes OnListen start the opening playback. Once the sentences
    // have been heard, the -1 set below sends OnListen on to the first sentence to type.
    m_nSequence = 0;
    if (CBoutonDeSprite* b = GetBouton(kEcouter)) b->SetIdTexte(int(kTexteEcouter));
    SetTextFromResource(kTexteMessage, kTexteEcouterDabord);
    StartTimer(kTimerClignote);
  } else if (m_nEtatDictee == edEntendu) {
    if (CBoutonDeSprite* b = GetBouton(kEcouter)) b->SetIdTexte(int(kTexteReecouter));
    SetTextFromResource(kTexteMessage, kTexteEntendu);
    StartTimer(kTimerClignote);
    m_nSequence = -1;
  }
  UpdateButtons();
  return CTypeBase::Demarrer();
}

bool CType5::Arreter() {
  // Read before StopTimers, which sets the index to -1 when the sequence was playing. It is needed
  // to remove the number on show, and the index then goes back to 0 so that the opening playback
  // can start again from the first sentence.
  const int avant = m_nSequence;
  StopTimers();
  if (avant >= 0 && avant < int(m_dictees.size()) && m_nEtatDictee == edCree) {
    SupprimerSprite(kNumero0 + avant);
    m_nSequence = 0;
  }
  return CTypeBase::Arreter();
}

bool CType5::Desactiver() {
  StopTimers();
  ComputeResult();
  if (m_pChamp) {
    // The text must be taken before the window is destroyed; Activer gives it to the new field.
    m_strChamp = m_pChamp->GetText();
    m_pChamp->DestroyWindow();
    m_pChamp.reset();
  }
  Evt::FinExo5 fin;
  RemplirFin(fin);
  EnregistrerEvenementSuivi(fin);
  return CTypeBase::Desactiver();
}

// ---- sounds and timers

void CType5::StopAllSounds() { CSoundPlayer::Global().Arreter(); }

void CType5::PlayDictation(int i) {
  StopAllSounds();
  if (i >= 0 && i < int(m_dictees.size())) m_dictees[size_t(i)]->Play();
}

bool CType5::SonFini(int i) const {
  // An index without a sentence counts as finished, so a timer cannot wait for a sound that will
  // never play.
  if (i < 0 || i >= int(m_dictees.size())) return true;
  // Without the player's own end check running, the page's timer makes it.
  if (!IsMinuterieSon()) CSoundPlayer::Global().VerifierFin();
  return !m_dictees[size_t(i)]->IsSonJoue();
}

void CType5::StartTimer(int id) {
  // The blinking is left alone if it already runs, so its rhythm is not disturbed. The sound
  // timers are restarted instead.
  if (id == kTimerClignote && m_nTimer == kTimerClignote) return;
  // This also stops the sound if a sound timer is running. Callers therefore call StopTimers, then
  // PlayDictation, then StartTimer: here m_nTimer is then 0 and the new sound goes on. Without the
  // first call, the sentence just started would be cut.
  StopTimers();
  if (SetTimer(ui::UINT(id), id == kTimerClignote ? 500 : 100) == 0) {
    MessageErreur(1);
    return;
  }
  m_nTimer = id;
}

// Stops the running timer together with what depends on it: the sound for the two sound timers,
// the sequence index for the opening playback, the second image of the button for the blinking.
// With no timer running it returns at once and leaves a sound playing.
void CType5::StopTimers() {
  if (m_nTimer == 0) return;
  if (m_nTimer == kTimerSequence || m_nTimer == kTimerPhrase) {
    StopAllSounds();
    if (m_nTimer == kTimerSequence) m_nSequence = -1;
  }
  if (m_nTimer == kTimerClignote)
    if (CBoutonDeSprite* b = GetBouton(kEcouter)) b->SetEtat(b->GetEtat(), 1);
  KillTimer(ui::UINT(m_nTimer));
  m_nTimer = 0;
}

void CType5::ShowNumber(int i) {
  // Takes away the number of the sentence just before and loads the one for i. For i = 2, sprite
  // 1282 goes and 1283 comes; for i = 0 there is none to remove.
  if (i > 0) SupprimerSprite(kNumero0 - 1 + i);
  if (!GetStockage().IsOpen()) return;
  try {
    if (CSprite* s = ChargerSprite(GetStockage(), kNumero0 + i)) Invalider(s->GetRect());
  } catch (const base::FileException&) {
    // A skin without sentence numbers shows none.
  }
}

void CType5::OnTimer(ui::UINT id) {
  // The screen's own timers (animations, hovering) are the base's.
  if (id != ui::UINT(kTimerSequence) && id != ui::UINT(kTimerPhrase) && id != ui::UINT(kTimerClignote)) {
    CTypeBase::OnTimer(id);
    return;
  }
  // A tick may still arrive for a timer that has been replaced. It must not move the sequence or
  // the phase, so that timer is killed and the tick dropped.
  if (int(id) != m_nTimer) {
    KillTimer(id);
    return;
  }
  switch (m_nTimer) {
    case kTimerSequence:
      // Checked every 100 ms: nothing moves until the sound has ended, then the next sentence
      // starts with its number. After the last one the phase becomes edEntendu.
      if (!SonFini(m_nSequence)) return;
      ++m_nSequence;
      if (m_nSequence < int(m_dictees.size())) {
        PlayDictation(m_nSequence);
        ShowNumber(m_nSequence);
        return;
      }
      SupprimerSprite(kNumero0 + int(m_dictees.size()) - 1);
      KillTimer(id);
      // Must be cleared before UpdateButtons, which keeps the listen button off as long as
      // m_nTimer is kTimerSequence.
      m_nTimer = 0;
      m_nSequence = -1;
      m_nEtatDictee = edEntendu;
      UpdateButtons();
      if (CBoutonDeSprite* b = GetBouton(kEcouter)) b->SetIdTexte(int(kTexteReecouter));
      StartTimer(kTimerClignote);
      SetTextFromResource(kTexteMessage, kTexteEntendu);
      return;
    case kTimerPhrase:
      if (!SonFini(m_nCourante)) return;
      KillTimer(id);
      m_nTimer = 0;
      // When the sentence has been heard, the focus returns to the field and its caret is brought
      // into view, unless the field has been closed or disabled in the meantime.
      if (m_pChamp && m_pChamp->IsWindowEnabled()) {
        m_pChamp->SetFocus();
        m_pChamp->ScrollCaret();
      }
      return;
    case kTimerClignote:
      // Image sets count from 1: the button blinks between its first two.
      if (CBoutonDeSprite* b = GetBouton(kEcouter)) b->SetEtat(b->GetEtat(), b->GetJeuImages() == 1 ? 2 : 1);
      return;
    default:
      return;
  }
}

// ---- commands

bool CType5::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  const int c = int(id);
  if (c == kCmdVerifier || c == kCmdSolution || c == kEcouter || c == kCmdSuivante) {
    // With a cmdUi the call only asks whether the command is available; without one the command is
    // carried out. The letter keys below follow the same rule.
    if (cmdUi) {
      cmdUi->Enable(!IsFinished());
      return true;
    }
    if (c == kCmdVerifier)
      OnCheckDictation();
    else if (c == kCmdSolution)
      OnSolutionDictation();
    else if (c == kEcouter)
      OnListen();
    else
      OnNextDictation();
    return true;
  }
  if (c >= kPremiereTouche && c < kPremiereTouche + int(m_touches.size())) {
    if (!cmdUi) OnLetter(c - kPremiereTouche);
    return true;
  }
  return CTypeBase::OnCmdMsg(id, cmdUi);
}

bool CType5::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  const int id = ui::LOWORD(w), code = ui::HIWORD(w);
  if (id == kChamp) {
    // A change in the text leads to a comparison, which is how a right sentence ends without the
    // check button. Scrolling only removes the mark.
    if (code == ui::EN_UPDATE) OnEditUpdate();
    if (code == ui::EN_VSCROLL) HideMark();
    return true;
  }
  if (id >= kPremiereTouche && id < kPremiereTouche + int(m_touches.size())) {
    OnLetter(id - kPremiereTouche);
    return true;
  }
  return CTypeBase::OnCommand(w, l);
}

// The button does one of three things: it plays the opening sequence while that has not been
// heard, asks for the first sentence when none is current, or plays the current sentence again.
void CType5::OnListen() {
  if (m_nSequence >= 0 && m_nEtatDictee == edCree) {
    StopTimers();
    // If the sequence was already playing, StopTimers has just set the index to -1; it is brought
    // back to 0 and the playback starts over.
    m_nSequence = std::max(m_nSequence, 0);
    const int i = m_nSequence;
    PlayDictation(i);
    ShowNumber(i);
    m_nSequence = i;
    if (SetTimer(kTimerSequence, 100) == 0)
      MessageErreur(1);
    else
      m_nTimer = kTimerSequence;
    UpdateButtons();
    return;
  }
  if (m_nCourante < 0) {
    StopTimers();
    PostMessage(ui::WM_COMMAND, ui::WPARAM(kCmdSuivante), 0);
    return;
  }
  if (m_nCourante >= int(m_dictees.size())) return;
  StopTimers();
  m_nEtatDictee = edSaisie;
  PlayDictation(m_nCourante);
  StartTimer(kTimerPhrase);
  if (m_pChamp) {
    // Selecting from the caret to the caret drops any selection without moving it, so the next key
    // does not replace typed text.
    const size_t caret = m_pChamp->GetCaret();
    m_pChamp->SetSel(caret, caret);
  }
}

void CType5::HideMark() {
  if (m_pChamp) m_pChamp->SetMark(std::nullopt);
}

void CType5::OnNextDictation() {
  // Lets CheckCurrent compare again, now that the index is about to move to a new sentence.
  m_bFinEnAttente = false;
  if (m_nEtat == esMontre) SetState(esCommence);
  HideMark();
  ++m_nCourante;
  m_strChamp.clear();
  if (m_pChamp) m_pChamp->SetText({});
  const int n = int(m_dictees.size());
  bool fait = false;
  if (m_nCourante < n) {
    // Typing begins: the page's own instruction replaces the one about the listen button.
    if (CFenTexte* f = GetFenTexte(ui::UINT(kTexteMessage)); f && f->GetContexte() > 0)
      SetTextFromResource(kTexteMessage, unsigned(f->GetContexte()));
    ShowNumber(m_nCourante);
    // The clock starts with the first sentence to type, so the time spent on the opening playback
    // is not counted.
    if (m_nCourante == 0) {
      m_bChronoAffiche = true;
      StartClock();
    }
    StopTimers();
    m_nEtatDictee = edSaisie;
    if (m_pChamp) {
      m_pChamp->EnableWindow(true);
      m_pChamp->SetFocus();
    }
    PlayDictation(m_nCourante);
    StartTimer(kTimerPhrase);
  } else {
    // Keeps the index at n however often the command arrives. It also makes every sentence an
    // ended one for ComputeResult below.
    m_nCourante = n;
    if (n > 0) SupprimerSprite(kNumero0 + n - 1);
    StopClock();
    StopTimers();
    // A single sentence not found is enough to end the whole exercise as esSolution.
    bool tout = true;
    for (const auto& d : m_dictees) tout = tout && d->m_nReussi;
    SetState(tout ? esReussi : esSolution);
    if (tout)
      OnSucceeded();
    else
      OnFailed();
    SetFocus();
    m_nEtatDictee = edFini;
    if (m_pChamp) m_pChamp->EnableWindow(false);
    ComputeResult();
    fait = true;
    Evt::FinExo5 fin;
    RemplirFin(fin);
    EnregistrerEvenementSuivi(fin);
  }
  // The ending branch has already computed the result before its event. In both cases it is up to
  // date before StoreResult.
  if (!fait) ComputeResult();
  StoreResult();
  UpdateProgress();
  UpdateButtons();
  InvaliderTout();
}

// A waiting sentence gives 0, not -1, so a late change in the field cannot end the same sentence
// twice. The call also copies the field into m_strChamp, which OnCheckDictation then measures.
int32_t CType5::CheckCurrent(bool compter) {
  // An ended sentence waits for the next one: typing in between changes nothing.
  if (m_bFinEnAttente) return 0;
  if (m_nCourante < 0 || m_nCourante >= int(m_dictees.size())) return 0;
  if (m_pChamp) m_strChamp = m_pChamp->GetText();
  return m_dictees[size_t(m_nCourante)]->Check(m_strChamp, m_bStrict, compter);
}

void CType5::OnEditUpdate() {
  HideMark();
  if (CheckCurrent(false) == -1) DictationDone();
}

void CType5::OnLetter(int i) {
  if (i < 0 || i >= int(m_touches.size()) || !m_pChamp || !m_pChamp->IsWindowEnabled()) return;
  // A letter key counts as a start of the work, as typing does. In any state other than esCommence
  // the key does nothing.
  if (m_nEtat == esMontre) SetState(esCommence);
  if (m_nEtat != esCommence) return;
  m_pChamp->ReplaceSel(m_touches[size_t(i)]->GetLettre());
  m_pChamp->SetFocus();
  // Compares at once, without counting on the field to report the insertion. A second comparison
  // for the same change does no harm, since m_bFinEnAttente holds back an ended sentence.
  OnEditUpdate();
}

void CType5::OnCheckDictation() {
  if (m_nCourante < 0 || m_nCourante >= int(m_dictees.size()) || !m_pChamp) return;
  const int32_t p0 = CheckCurrent(true);
  if (p0 == -1) {
    DictationDone();
    return;
  }
  // The mark goes on the character the error lies in, never inside it.
  size_t p = size_t(std::max(p0, 0));
  // Brings the position inside the text. With 4 characters typed and the error at 4, because the
  // rest is missing, the mark goes on 3. The empty text is tested first, as longueur - 1 would
  // wrap around.
  const size_t longueur = m_strChamp.size();
  if (longueur == 0)
    p = 0;
  else if (p >= longueur)
    p = longueur - 1;
  m_pChamp->SetSel(p, p);
  p = m_pChamp->GetCaret();
  const int ligne = m_pChamp->LineFromChar(p);
  const int premiere = m_pChamp->GetFirstVisibleLine();
  if (ligne != premiere && ligne != premiere + 1) m_pChamp->LineScroll(ligne - premiere);
  m_pChamp->SetMark(p);
  StopTimers();
  m_nEtatDictee = edSaisie;
  PlayDictation(m_nCourante);
  StartTimer(kTimerPhrase);
  ComputeResult();
}

void CType5::OnSolutionDictation() {
  CheckCurrent(true);
  const int n = int(m_dictees.size());
  if (m_bTempsEcoule || IsTimeUp()) {
    StopClock();
    StopTimers();
    if (m_nCourante < 0) m_nCourante = 0;
    // When the time is up, all sentences but the last are shown here, and DictationDone below
    // handles the last. With 5 sentences and the index at 1, rows 1, 2 and 3 are filled and the
    // index stops at 4, so the posted command then ends the page.
    for (; m_nCourante < n - 1; ++m_nCourante) ShowDictationSolution(m_nCourante);
    m_nEtatDictee = edSaisie;
  }
  if (m_nTimer != kTimerSequence && m_nCourante >= 0) StopAllSounds();
  DictationDone();
}

void CType5::DictationDone() {
  if (m_nCourante < 0 || m_nCourante >= int(m_dictees.size())) {
    if (m_pChamp) m_pChamp->EnableWindow(false);
    m_nEtatDictee = edFini;
    return;
  }
  if (m_pChamp) {
    m_pChamp->EnableWindow(true);
    m_pChamp->SetFocus();
  }
  ShowDictationSolution(m_nCourante);
  const CUneDictee& d = *m_dictees[size_t(m_nCourante)];
  Evt::Exo5 exo;
  exo.texte.Set(d.GetTyped());
  exo.reussi.Set(uint8_t(d.m_nReussi ? 1 : 0));
  // The event holds one byte, so 300 wrong attempts are recorded as 255.
  exo.erreurs.Set(uint8_t(std::clamp(d.m_nEchecs, 0, 255)));
  EnregistrerEvenementSuivi(exo);
  // The flag covers the time until the posted command arrives. Posting lets the handler that found
  // the match, often the field's own notification, return before OnNextDictation empties the
  // field.
  m_bFinEnAttente = true;
  PostMessage(ui::WM_COMMAND, ui::WPARAM(kCmdSuivante), 0);
}

void CType5::ShowDictationSolution(int i) {
  if (i < 0 || i >= int(m_dictees.size())) return;
  const CUneDictee& d = *m_dictees[size_t(i)];
  if (CFenTexte* f = GetFenTexte(ui::UINT(kSolution0 + i))) {
    CContexte place;
    // The answer's words carry their place, made of the exercise and the sentence counted from 1.
    // The learner's text gets 0 instead, as it belongs to no place in the course.
    place.SetExercice(5, m_nNumero);
    place.SetColonnePhrase(i + 1, 1);
    f->SetSelectionMots(true);
    f->SetTexte(d.GetAnswer(), &m_policeSolution, int(place.GetMot32()), false, nullptr, true);
  }
  if (CFenTexte* f = GetFenTexte(ui::UINT(kEleve0 + i))) {
    gfx::Color c = gfx::PALETTERGB(255, 0, 0);
    if (d.m_nReussi) c = d.m_nEchecs == 0 ? gfx::PALETTERGB(0, 128, 0) : gfx::PALETTERGB(0, 0, 255);
    f->SetCouleurs(c, CTexte::kAucuneCouleur);
    f->SetTexte(d.GetTyped(), &m_policeSolution, 0, false, nullptr, true);
  }
}

// ---- view history

void CType5::Serialize(archive::Archive& ar) {
  CTypeBase::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(m_dictees.size());
    for (auto& d : m_dictees) d->Serialize(ar);
    // While the page is active the field is more recent than m_strChamp, so it is read before
    // writing. The order of the values must stay the same in both branches.
    if (m_pChamp) m_strChamp = m_pChamp->GetText();
    ar << m_strChamp << m_strLettres << m_nCourante << m_nReussies << m_nRatees << m_nSequence << m_nEtatDictee
       << int32_t(m_bChronoAffiche ? 1 : 0);
  } else {
    const size_t n = ar.ReadCount();
    // Checked before any sentence is built, so a damaged count cannot start a long loop.
    if (n > size_t(kMaxPhrases)) throw base::FileException(base::FileException::genericException);
    m_dictees.clear();
    for (size_t i = 0; i < n; ++i) {
      auto d = std::make_unique<CUneDictee>();
      d->Serialize(ar);
      m_dictees.push_back(std::move(d));
    }
    int32_t chrono = 0;
    ar >> m_strChamp >> m_strLettres >> m_nCourante >> m_nReussies >> m_nRatees >> m_nSequence >> m_nEtatDictee >>
        chrono;
    // A damaged entry must not name a sentence or a phase the page does not have.
    const int32_t nb = int32_t(n);
    // m_nCourante may equal the number of sentences, which means all are ended. m_nSequence must
    // stay below it, but 0 is accepted even with no sentences.
    if (m_nCourante < -1 || m_nCourante > nb || m_nSequence < -1 || m_nSequence >= std::max(nb, 1) ||
        m_nEtatDictee < edCree || m_nEtatDictee > edFini || m_nReussies > n || m_nRatees > n)
      archive::ArchiveException::Throw(archive::ArchiveException::badIndex, ar.FileName());
    m_bChronoAffiche = chrono != 0;
    // The limit is not stored; it is computed again once the sentences are back.
    ComputeTimeLimit();
  }
}
