/*
 * Shows the course's film with its subtitle and translation, cue by cue. Activation reads the
 * texts and opens the player, whose start and length become the first and last entries of the time
 * lists. A timer reads the position and posts a message when the next cue is due; handling it
 * shows the cue and advances m_nIndex. That index names the next cue, so the one on screen is just
 * before it. The buttons and full screen move the same index and player, and the film's end posts
 * the command for the next screen.
 */
#include "content/video/VueVideo.h"

#include <algorithm>
#include <numeric>

#include "content/data/Glossaire.h"
#include "content/data/SousTitres.h"
#include "content/data/VideoCours.h"
#include "content/video/EntreeVideo.h"
#include "content/video/XMFilm.h"
#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "screens/draw/MessageTest.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CVueVideo, CVueSprite, 1)

bool VideoFullScreenActive = false;

namespace {

constexpr const char* kBlanc = "   ";
// The subtitle in the look's section size (two lines fill its band), the translation in its body size.
constexpr unsigned kTexteTitre = 5002;
constexpr unsigned kTexteFormeNeutre = 4891;
constexpr unsigned kTexteMotSonore = 4889;
constexpr uint16_t kImageFormeNeutre = 14;
constexpr uint16_t kImageMotSonore = 15;

bool SousTitresActifs() { return ThePreferences().GetBool("EXERCISES", "SubTitleEnable", true); }
bool TraductionActive() { return ThePreferences().GetBool("PRO", "TranslationEnable", true); }

int ContexteVideo(uint32_t paragraphe) {
  CContexte c;
  c.SetVideo(int(paragraphe));
  return int(c.GetMot32());
}

}  // namespace

// Appends to the caller's lists after what they already hold, in order of time. A failed read is
// reported and leaves both lists as they were.
bool LireSousTitresTries(const std::string& chemin, std::vector<uint32_t>& temps, std::vector<std::string>& textes) {
  std::vector<uint32_t> t;
  std::vector<std::string> x;
  base::FileException erreur(base::FileException::none);
  if (!ReadSubtitleFile(chemin, t, x, &erreur)) {
    MessageException(erreur);
    return false;
  }
  // A time without a text gets an empty one, so the indices below stay valid for both lists.
  x.resize(t.size());
  std::vector<size_t> ordre(t.size());
  std::iota(ordre.begin(), ordre.end(), size_t(0));
  // Sorting indices keeps each text with its time, and the stable sort keeps file order for equal
  // times: 900, 300, 300 are taken as second, third, first.
  std::stable_sort(ordre.begin(), ordre.end(), [&](size_t a, size_t b) { return t[a] < t[b]; });
  for (size_t i : ordre) {
    temps.push_back(t[i]);
    textes.push_back(x[i]);
  }
  return true;
}

CVueVideo::CVueVideo() : CVueSprite("Video") {
  m_bTraduction = ThePreferences().GetBool("PRO", "VideoTranslation", false) ? 1 : 0;
}

// Keeps the translation choice for the next view, whose constructor reads it back. The input watch
// must end here too if full screen is still on, since it notifies this window.
CVueVideo::~CVueVideo() {
  ThePreferences().SetBool("PRO", "VideoTranslation", m_bTraduction != 0);
  if (m_pLecteur) {
    m_pLecteur->Fermer();
    delete m_pLecteur;
    m_pLecteur = nullptr;
  }
  if (m_bPleinEcran) {
    EndHookMouseAndKeyboard();
    VideoFullScreenActive = false;
  }
}

std::string CVueVideo::GetFichierSkin() { return TheConfiguration().GetFichierEcran("Video"); }

std::string CVueVideo::GetTitre() { return ChargerTexte(kTexteTitre); }

// ---- activation

bool CVueVideo::Activer() {
  m_bLecteurRefuse = false;
  CVueSprite::Activer();
  m_policeSousTitre = std::make_unique<CPolice>(TheTablePolices()[9]);
  m_policeTraduction = std::make_unique<CPolice>(TheTablePolices()[11]);
  m_pPoliceSousTitre = m_policeSousTitre.get();
  m_pPoliceTraduction = m_policeTraduction.get();
  std::string base;
  try {
    base = TrouverVideoCours();
    const std::string sousTitres = base + "001.txt";
    // Thrown so that a missing subtitle file takes the same way out as a missing video: a message,
    // then the dialogue.
    if (!FichierExiste(sousTitres)) base::FileException::Throw(base::FileException::fileNotFound, sousTitres);
  } catch (const base::FileException& e) {
    MessageException(e);
    PosterCommande(kCommandeDialogue);
    return true;
  }
  m_strVideo = base;
  const int voix = ThePreferences().GetVoiceSpeed();
  // A voice speed of 4 or more gives 0, 1 to 3 give 1, and anything below 1 gives 2.
  m_nVitesse = voix >= 4 ? 0 : voix >= 1 ? 1 : 2;
  const std::string traduction = m_strVideo + "001" + ThePreferences().GetStudentLang() + ".txt";
  m_bTraductionDispo = FichierExiste(traduction);
  m_strVideo += "001";
  ChooseVideoFile(m_strVideo, &m_bAvi);
  if (m_bAvi) m_nTolerance = 500;

  m_bPleinEcran = false;
  // Entry 0 of the four lists stands for the film's start and carries no cue; cues read from the
  // files begin at 1.
  m_textes.assign(1, kBlanc);
  m_traductions.assign(1, kBlanc);
  m_temps.assign(1, 0);
  m_tempsTraduction.assign(1, 0);
  if (LireSousTitresTries(base + "001.txt", m_temps, m_textes) && m_bTraductionDispo)
    LireSousTitresTries(traduction, m_tempsTraduction, m_traductions);
  // Both text lists end with a blank to pair with the film's length, added to the times when the
  // player opens. Without a translation file the list holds at most two blanks, which is why a
  // size below 3 elsewhere means there is no translation to show.
  if (m_textes.size() >= 2) m_traductions.push_back(kBlanc);
  m_textes.push_back(kBlanc);

  if (!m_pLecteur) CreerLecteur();
  // The index may have come from a place or an archive before the times were read, so it is
  // bounded again here.
  BornerIndex();
  if (m_pLecteur) {
    Evt::DebutVideo evt;
    EnregistrerEvenementSuivi(evt);
  }
  return true;
}

void CVueVideo::CreerLecteur() {
  m_pLecteur = CreateVideoPlayer();
  if (!m_pLecteur) {
    PosterCommande(kCommandeDialogue);
    return;
  }
  m_pLecteur->SetFenetre(this);
  if (m_pLecteur->Ouvrir(m_strVideo.c_str(), m_rectVideo) != 0) {
    m_pLecteur->GetErreur(m_strErreur);
    delete m_pLecteur;
    m_pLecteur = nullptr;
    // Said once: the start that follows the activation does not open the file again.
    m_bLecteurRefuse = true;
    MessageInfoTexte(m_strErreur);
    PosterCommande(kCommandeDialogue);
    return;
  }
  m_pLecteur->InitialiserTemps();
  const uint32_t duree = m_pLecteur->GetDuree(), debut = m_pLecteur->GetDebut();
  // The length closes the lists and the start fills entry 0. Cues at 1000 and 4000 in a film from
  // 0 to 9000 give 0, 1000, 4000, 9000.
  m_temps.push_back(duree);
  m_tempsTraduction.push_back(duree);
  m_temps[0] = debut;
  m_tempsTraduction[0] = debut;
  m_pLecteur->SetVitesse(m_nVitesse);
  // Resumes at the position held by the view, for example one read back by Serialize.
  m_pLecteur->SetPosition(m_nPosition);
  SetTimer(kTimerVideo, kPeriodeVideo);
}

bool CVueVideo::Desactiver() {
  // From here on Demarrer and Arreter do nothing, so a late start cannot create the player again.
  m_bDesactive = true;
  if (m_bPleinEcran) EndHookMouseAndKeyboard();
  VideoFullScreenActive = false;
  KillTimer(kTimerVideo);
  if (m_pLecteur) {
    m_pLecteur->Fermer();
    delete m_pLecteur;
    m_pLecteur = nullptr;
  }
  Evt::FinVideo evt;
  EnregistrerEvenementSuivi(evt);
  return CVueSprite::Desactiver();
}

// ---- layout

gfx::Rect CVueVideo::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  // In full screen the layout stays as it is; going on would put the player back into its window.
  if (VideoFullScreenActive) return GetRectPlace();
  const gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(GetFichierSkin());
  } catch (const std::exception& e) {
    // The screen cannot show without its skin.
    MessageErreurFichier(e);
    PosterCommande(kCommandeDialogue);
    return r;
  }
  m_rectVideo = GetStockage().LireRectElement(kRectVideo);
  MontrerPanneauTraduction();
  // The cue on screen is the one before the index, so a new layout writes that one again.
  if (m_nIndex > 0) {
    AfficherCue(m_nIndex - 1);
    if (CBoutonDeSprite* b = GetBouton(kBoutonPrecedent)) b->SetActif(true);
  }
  if (m_pLecteur) {
    m_pLecteur->Placer(m_rectVideo, true);
    m_pLecteur->Jouer(kModeFenetre, false);
    OnAfficherSousTitre(m_nPosition);
  }
  return r;
}

void CVueVideo::AfficherCue(uint32_t i) {
  if (SousTitresActifs() && i < m_textes.size())
    if (CFenTexte* f = GetFenTexte(kFenSousTitre)) {
      // A word of the subtitle is chosen by a click or by the right click that asks for the menu,
      // which then offers that word in the reference book and the trainer.
      f->SetSelectionMots(true);
      f->SetTexte(m_textes[i], m_pPoliceSousTitre, ContexteVideo(i), true, nullptr, true);
    }
  AfficherTraduction(i);
}

// The translation line of cue `i`: blank for a cue the translation file does not have.
void CVueVideo::AfficherTraduction(uint32_t i) {
  // The translation line needs the preference, a translation that was read, and the learner's
  // choice to see it.
  if (!TraductionActive() || m_traductions.size() < 3 || !IsTraductionVisible()) return;
  if (CFenTexte* f = GetFenTexte(kFenTraduction))
    f->SetTexte(i < m_traductions.size() ? m_traductions[i] : std::string(kBlanc), m_pPoliceTraduction, 0, true, nullptr,
                true);
}

void CVueVideo::MontrerPanneauTraduction() {
  const bool montre = TraductionActive() && m_traductions.size() >= 3 && IsTraductionVisible();
  if (!montre) {
    // The panel goes whenever the line is not shown; otherwise it is loaded only if absent, so
    // repeated calls do not load it twice.
    SupprimerSprite(kSpriteTraduction);
  } else if (!GetSprite(kSpriteTraduction) && GetStockage().IsOpen()) {
    try {
      ChargerSprite(GetStockage(), kSpriteTraduction);
    } catch (const std::exception&) {
      // A skin without the panel shows the line on the screen's background.
    }
  }
}

void CVueVideo::SetTraductionVisible(bool visible) {
  // The base class takes the new choice first, because the panel step below asks
  // IsTraductionVisible.
  CVueSprite::SetTraductionVisible(visible);
  MontrerPanneauTraduction();
  if (m_traductions.size() < 3) return;
  CFenTexte* f = GetFenTexte(kFenTraduction);
  if (!f) return;
  if (visible) {
    const uint32_t i = m_nIndex > 0 ? m_nIndex - 1 : 0;
    f->SetTexte(i < m_traductions.size() ? m_traductions[i] : std::string(kBlanc), m_pPoliceTraduction, 0, true,
                nullptr, true);
  } else {
    f->Effacer(true);
  }
}

// ---- cues

void CVueVideo::OnAfficherSousTitre(uint32_t position) {
  // Nothing happens before the next cue's time, so a message posted twice for one cue shows it
  // once. Each call advances by at most one cue: with times 0, 1000, 4000, 9000 and index 1,
  // position 1200 shows cue 1 and sets the index to 2.
  if (m_nIndex >= m_temps.size() || position < m_temps[m_nIndex]) return;
  // Index 0 is the film's start: it has no text to show and is only stepped over.
  if (m_nIndex > 0) {
    AfficherCue(m_nIndex);
    if (CBoutonDeSprite* b = GetBouton(kBoutonPrecedent)) b->SetActif(true);
  }
  // The index stops at the last entry, the film's length, so it stays valid for the time list.
  if (m_nIndex + 1 < m_temps.size()) {
    ++m_nIndex;
    if (CBoutonDeSprite* b = GetBouton(kBoutonSuivant)) b->SetActif(true);
  }
}

uint32_t CVueVideo::LirePosition() {
  // Without a player the last known position is returned unchanged.
  if (m_pLecteur) m_nPosition = m_pLecteur->GetPosition();
  return m_nPosition;
}

void CVueVideo::OnTimer(ui::UINT id) {
  // Index 0 means the start has not been stepped over yet; such ticks, like those of other timers,
  // go to the base class only.
  if (id != kTimerVideo || m_nIndex == 0 || !m_pLecteur || m_nIndex >= m_temps.size()) {
    CVueSprite::OnTimer(id);
    return;
  }
  const uint32_t p = LirePosition();
  auto* film = dynamic_cast<CXMFilm*>(m_pLecteur);
  // The end of the stream ends the film, even when its last position falls short of the length.
  const bool fin = p >= m_temps.back() || (film && film->IsFinFlux());
  // The end counts only when at most the last cue remains to be shown: with four times, from index
  // 2 on. Before that, ticks go on posting cues until the index has caught up.
  if (m_nIndex + 2 >= m_temps.size() && fin) {
    QuitterPleinEcranFin();
    // The timer stops before leaving, otherwise each further tick would find the end again and
    // post the command once more.
    KillTimer(kTimerVideo);
    Terminer();
    return;
  }
  if (p >= m_temps[m_nIndex]) PostMessage(WM_SOUSTITRE, 0, ui::LPARAM(p));
  CVueSprite::OnTimer(id);
}

void CVueVideo::QuitterPleinEcranFin() {
  // Leaves full screen without resuming play, unlike OnFinPleinEcran, because the film is about to
  // be left.
  if (!m_bPleinEcran) return;
  SetFocus();
  VideoFullScreenActive = false;
  EndHookMouseAndKeyboard();
  m_bPleinEcran = false;
  if (m_pLecteur) m_pLecteur->SetModeAffichage(kModeFenetre);
}

void CVueVideo::Terminer() {
  // A program without the video exercise takes the learner back rather than leaving an ended film.
  PosterCommande(IsCommandEnabled(kCommandeVideoEx) ? kCommandeVideoEx : kCommandeDialogue);
  m_bGarde = false;
}

void CVueVideo::ChoisirImageLecture(int jeu) {
  // Changes the button's picture set and keeps its state, except that state 3 goes back to 0.
  if (CBoutonDeSprite* b = GetBouton(kBoutonLecture)) b->SetEtat(b->GetEtat() == 3 ? 0 : b->GetEtat(), jeu);
}

void CVueVideo::OnLecturePause() {
  if (m_bPleinEcran || !m_pLecteur) return;
  if (m_bPause) {
    ChoisirImageLecture(1);
    m_bPause = false;
    m_pLecteur->Jouer(kModeFenetre, false);
  } else {
    m_bPause = true;
    ChoisirImageLecture(2);
    m_pLecteur->Suspendre();
  }
}

void CVueVideo::OnSousTitreSuivant() {
  if (m_bPleinEcran) return;
  // The last entry is the film's end, so there is no further cue to go to and the film is ended
  // instead.
  if (m_nIndex + 1 >= m_temps.size() || !m_pLecteur) {
    VideoFullScreenActive = false;
    Terminer();
    return;
  }
  // A paused film is neither suspended nor resumed here, so stepping through the cues keeps the
  // pause.
  if (!m_bPause) m_pLecteur->Suspendre();
  const uint32_t p = LirePosition();
  if (p > m_temps.back()) {
    Terminer();
  } else {
    m_pLecteur->SetPosition(m_temps[m_nIndex]);
    m_nPosition = m_temps[m_nIndex];
    // Passing the cue's exact time satisfies the test there, so the cue shows at once and the
    // index moves on.
    OnAfficherSousTitre(m_temps[m_nIndex]);
  }
  if (!m_bPause) m_pLecteur->Jouer(kModeFenetre, false);
}

void CVueVideo::OnSousTitrePrecedent() {
  if (m_bPleinEcran || m_nIndex == 0 || !m_pLecteur) return;
  if (!m_bPause) m_pLecteur->Suspendre();
  const uint32_t p = LirePosition();
  const uint32_t tolerance = uint32_t(m_nTolerance);
  // The first step back reaches the cue on screen, the second the one before it. With times 0,
  // 1000, 4000, 9000, index 3 and tolerance 500, position 6000 replays cue 2 from 4000, while 4300
  // is within 4500 and goes back to cue 1 at 1000.
  if (p <= m_temps.back() + tolerance && m_nIndex > 0) {
    --m_nIndex;
    // A cue that began within the tolerance before p counts as not yet heard.
    if (m_nIndex < m_temps.size() && p <= m_temps[m_nIndex] + tolerance && m_nIndex > 0) --m_nIndex;
  }
  m_pLecteur->SetPosition(m_temps[m_nIndex]);
  m_nPosition = m_temps[m_nIndex];
  OnAfficherSousTitre(m_nPosition);
  if (!m_bPause) m_pLecteur->Jouer(kModeFenetre, false);
}

// ---- full screen

void CVueVideo::OnPleinEcran() {
  if (m_bPleinEcran || !m_pLecteur) return;
  m_bPleinEcran = true;
  m_bPause = false;
  VideoFullScreenActive = true;
  ChoisirImageLecture(1);
  // The pointer waits at the film's bottom-right corner, out of the picture's way.
  if (ui::Desktop* d = ui::Desktop::Current())
    d->SetCursorPos(ClientToScreen({m_rectVideo.right - 1, m_rectVideo.bottom - 1}));
  InvaliderTout();
  m_pLecteur->Suspendre();
  // The position must lie after the current cue's start and no later than the next one's;
  // otherwise the film goes back to the current cue's start. With index 2 and times 1000 and 4000,
  // position 4200 becomes 1000.
  if (m_nIndex > 0 && m_nIndex < m_temps.size() &&
      (m_nPosition <= m_temps[m_nIndex - 1] || m_nPosition > m_temps[m_nIndex])) {
    m_nPosition = m_temps[m_nIndex - 1];
    m_pLecteur->SetPosition(m_nPosition);
  }
  if (m_pLecteur->Jouer(kModePleinEcran, false) == 0) {
    // The watch begins only once full-screen play has succeeded. With no watched window, a press
    // of any mouse button in the program brings the film back.
    StartHookMouseAndKeyboard(nullptr, this);
    return;
  }
  // The refusal's text is read before the next calls to the player. The window mode is then
  // restored and the full-screen button goes inactive.
  m_pLecteur->GetErreur(m_strErreur);
  m_pLecteur->Suspendre();
  m_pLecteur->Placer(m_rectVideo, true);
  VideoFullScreenActive = false;
  m_pLecteur->Jouer(kModeFenetre, false);
  if (CBoutonDeSprite* b = GetBouton(kBoutonPleinEcran)) b->SetActif(false);
  m_bPleinEcran = false;
  InvaliderTout();
}

void CVueVideo::OnFinPleinEcran() {
  // Several presses may be queued before the first is handled; the later ones find the flag
  // cleared and return here.
  if (!m_bPleinEcran || !m_pLecteur) return;
  if (UseDirectShow) m_pLecteur->Jouer(kModeFenetre, false);
  m_pLecteur->Suspendre();
  SetFocus();
  EndHookMouseAndKeyboard();
  VideoFullScreenActive = false;
  m_bPleinEcran = false;
  m_bPause = false;
  m_pLecteur->SetModeAffichage(kModeFenetre);
  if (m_nIndex > 0 && m_bAvi && m_nIndex < m_temps.size()) {
    uint32_t p = LirePosition();
    // Keeps the film within the cue on screen, by the same bounds as on entering full screen.
    if (p <= m_temps[m_nIndex - 1] || p > m_temps[m_nIndex]) p = m_temps[m_nIndex - 1];
    m_pLecteur->SetPosition(p);
  }
  m_pLecteur->Jouer(kModeFenetre, false);
  InvaliderTout();
}

void CVueVideo::OnRecommencer() {
  m_nIndex = 0;
  if (CFenTexte* f = GetFenTexte(kFenSousTitre)) f->Effacer(true);
  if (CFenTexte* f = GetFenTexte(kFenTraduction)) f->Effacer(true);
  ChoisirImageLecture(1);
  m_nPosition = m_temps.empty() ? 0 : m_temps[0];
  if (m_pLecteur) m_pLecteur->SetPosition(m_nPosition);
  // With index 0 and the film's start as position, this shows no text but moves the index to 1,
  // which the timer needs before it looks for cues.
  OnAfficherSousTitre(m_nPosition);
  Demarrer();
}

void CVueVideo::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  // A double click on the next button ends the film at once, whatever cue it has reached.
  if (CBoutonDeSprite* b = GetBouton(kBoutonSuivant); b && b->GetSprite() && b->GetSprite()->GetRect().Contains(p)) {
    QuitterPleinEcranFin();
    Terminer();
  }
  CVueSprite::OnLButtonDblClk(flags, p);
}

bool CVueVideo::Demarrer() {
  if (m_bDesactive) return true;
  if (!m_pLecteur) {
    if (!m_bLecteurRefuse) CreerLecteur();
    if (!m_pLecteur) return true;
  }
  // A running watch means full screen, and leaving it already resumes play in the window.
  if (IsHookActive()) {
    OnFinPleinEcran();
  } else {
    m_bPleinEcran = false;
    m_bPause = false;
    ChoisirImageLecture(1);
    m_pLecteur->Jouer(kModeFenetre, false);
  }
  return true;
}

bool CVueVideo::Arreter() {
  if (m_bDesactive || !m_pLecteur || m_bPleinEcran) return true;
  m_pLecteur->Suspendre();
  m_bPause = true;
  LirePosition();
  // Makes the current cue due again: index 2 becomes 1, and after a restart the next tick shows
  // cue 1 once more.
  if (m_nIndex > 0) --m_nIndex;
  return true;
}

// ---- places and the menu

void CVueVideo::SetContexte(CContexte* contexte) {
  // Other kinds of context leave the index alone.
  if (contexte && contexte->IsVideo()) m_nIndex = uint32_t(contexte->GetParagraphe());
  BornerIndex();
}

// A place or a history entry may name a cue the film does not have: the last one is taken.
void CVueVideo::BornerIndex() {
  if (!m_temps.empty() && m_nIndex >= m_temps.size()) m_nIndex = uint32_t(m_temps.size() - 1);
}

// The caller owns the result. The context held for an open menu comes first, then the word under
// the pointer, and last the cue index alone.
CContexte* CVueVideo::GetContexte() {
  if (m_pContexteMenu) return m_pContexteMenu->Clone();
  if (ui::Desktop* d = ui::Desktop::Current())
    if (auto* f = dynamic_cast<CFenTexte*>(d->WindowFromPoint(d->GetCursorPos())); f && f->GetParent() == this)
      if (CContexte* c = f->CreerContexteMot()) return c;
  auto* c = new CContexte();
  c->SetVideo(int(m_nIndex));
  return c;
}

void CVueVideo::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  CVueSprite::CompleterMenuContextuel(menu, p, fenetre);
  if (!SousTitresActifs()) return;
  if (!m_bPause && m_pLecteur) m_pLecteur->Suspendre();
  // The old context must go before the call, since GetContexte would return a copy of it instead
  // of the word now under the pointer.
  m_pContexteMenu.reset();
  m_pContexteMenu.reset(GetContexte());
  auto* base = dynamic_cast<BaseMenu*>(menu);
  // The film stays suspended even when no word was found and no item is added;
  // OnChoixMenuContextuel resumes it.
  if (!base || !m_pContexteMenu || m_pContexteMenu->GetMot() == 0) return;
  int forme = -1;
  if (IsCommandEnabled(kCommandeDictionnaire) && GetGlossaire().ChercherFormeNeutre(m_pContexteMenu.get(), &forme))
    base->AjouterItemId(kTexteFormeNeutre, kImageFormeNeutre, kCommandeDictionnaire,
                        GetGlossaire().GetTexteFormeNeutre(forme));
  int mot = -1;
  if (IsCommandEnabled(kCommandeMotSonore) && GetGlossaire().ChercherMotSonore(m_pContexteMenu.get(), &mot))
    base->AjouterItemId(kTexteMotSonore, kImageMotSonore, kCommandeMotSonore, m_pContexteMenu->GetTexte());
}

void CVueVideo::OnChoixMenuContextuel(unsigned& commande) {
  // These two commands work on the chosen word, so the film stays suspended and the context is
  // kept for GetContexte. Other choices drop the context and resume a film that was not paused.
  if (commande == unsigned(kCommandeDictionnaire) || commande == unsigned(kCommandeMotSonore)) return;
  if (!m_bPause && m_pLecteur) m_pLecteur->Jouer(kModeFenetre, false);
  m_pContexteMenu.reset();
}

void CVueVideo::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    // Index then position, 32 bits each; reading must follow the same order. The index is bounded
    // later, on activation.
    ar << uint32_t(m_nIndex) << uint32_t(m_nPosition);
  } else {
    uint32_t index = 0, position = 0;
    ar >> index >> position;
    m_nIndex = index;
    m_nPosition = position;
  }
}

// ---- messages

bool CVueVideo::OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) {
  // A call with `cmd` set claims the command without carrying it out.
  switch (int(id)) {
    case kBoutonLecture:
    case kCommandePause:
      if (!cmd) OnLecturePause();
      return true;
    case kBoutonSuivant:
    case kCommandePageBas:
      if (!cmd) OnSousTitreSuivant();
      return true;
    case kBoutonPrecedent:
    case kCommandePageHaut:
      if (!cmd) OnSousTitrePrecedent();
      return true;
    case kBoutonPleinEcran:
      if (!cmd) OnPleinEcran();
      return true;
    case kCommandeVideo:
      if (!cmd) OnRecommencer();
      return true;
    default:
      return CVueSprite::OnCmdMsg(id, cmd);
  }
}

ui::LRESULT CVueVideo::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_SOUSTITRE) {
    OnAfficherSousTitre(uint32_t(l));
    return 0;
  }
  // Any such message ends full screen; its parameters are not needed, because the watch was
  // started without a watched window.
  if (msg == WM_ENTREE_UTILISATEUR) {
    OnFinPleinEcran();
    return 0;
  }
  if (msg == MM_MCINOTIFY) return 0;  // the timer sees the end
  return CVueSprite::WindowProc(msg, w, l);
}
