/*
 * Drives a listen-and-repeat pronunciation trainer for glossary words, words and parts of type-10
 * exercises, and course locutions. SetContexte turns a place into a genre (m_nGenre), a position
 * (m_place) and a glossary index. Placer and PostCharger then lay the screen out, Activer creates
 * the panes, and Demarrer calls ChargerItem. From there the cycle runs on posted commands: the
 * model plays, a timer sees it end, OnEcouter records a take, OnReco scores and lists it, and the
 * model is posted again. m_nActivite tells what is running, and m_bPause keeps the next step from
 * being posted.
 */
#include "trainer/pron/EntraineDlg.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "content/data/Glossaire.h"
#include "content/video/EntreeVideo.h"
#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "platform/asr/AsrEngine.h"
#include "platform/base/Random.h"
#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "trainer/pron/Services.h"
#include "speech/phonetic/PrononciationListBox.h"
#include "speech/reco/RecoAl.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MinuterieSon.h"
#include "speech/tone/Bruit.h"
#include "speech/tone/Tonalite.h"
#include "tracking/events/Enregistreur.h"

VLS_IMPLEMENT_SERIAL(CEntraineDlg, CVueAvecReco, 1)

namespace {

constexpr int kPoliceTexte = 14;
constexpr int kCurseurPane = 1, kCurseurTexte = 3;
constexpr unsigned kTexteParties = 4888, kTexteMotSonore = 4889, kTextePhonetique = 4887;
constexpr uint16_t kIconePronon = 15, kIconeChoix = 17, kIconeVideo = 22;
constexpr unsigned kMenuChoix = 3901, kMenuMot = 4889, kMenuForme = 4891, kMenuPartie = 1141;
constexpr gfx::Color kVert = kCouleurPhonetique;
constexpr gfx::Color kBleu = gfx::RGB(0, 0, 255);
constexpr gfx::Color kMarine = gfx::RGB(0, 0, 128);

// When the global palette flag is set, the colour is rewrapped as a palette-relative value;
// otherwise it passes through unchanged. Colours drawn or handed to the panes go through here so
// that both display modes agree.
gfx::Color Couleur(gfx::Color c) {
  return TablePalettes::Instance().globale ? gfx::PALETTERGB(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c))
                                           : c;
}

const char* Texte(unsigned numero) { return TheResourceStrings().ChargerTexte(numero); }

// The exercise list's own file wins. The course folder's Type10.enf is used when there is no list
// or it gives no name, and an empty string means neither source exists, which callers must test.
std::string FichierType10() {
  if (CListeExercice* l = GetListeExercice()) {
    const std::string f = l->GetFichierExercice(10);
    if (!f.empty()) return f;
  }
  if (CourseIndex* c = CoursPronon()) return c->GetDossierCours() + "EXERCICE\\Type10.enf";
  return {};
}

// Whether exercise `numero` of type 10 exists (it has a rule).
bool ExisteExercice10(int numero) {
  // Exercise numbers come out of ChercherExercices as single bytes, so anything outside 1 to 255
  // is refused before the file is read.
  if (numero <= 0 || numero > 255) return false;
  const std::string f = FichierType10();
  return !f.empty() && !CENFReader::LireChaine(f, numero, "Type10", "RULE").empty();
}

// The numbers of the existing type-10 exercises of a question (none when the list holds none).
std::vector<int> Exercices10(int question) {
  std::vector<int> numeros;
  CListeExercice* l = GetListeExercice();
  if (!l) return numeros;
  std::vector<uint8_t> octets;
  l->ChercherExercices(question, 10, octets);
  for (uint8_t n : octets)
    if (ExisteExercice10(n)) numeros.push_back(n);
  return numeros;
}

CourseIndex* Cours() { return CoursPronon(); }

}  // namespace

// ---- making and the place

CEntraineDlg::CEntraineDlg() : CVueAvecReco("Pron") {
  CSoundPlayer::Global().Arreter();
  // The takes folder is chosen and cleaned before this screen has named any take file of its own.
  m_strDossier = DossierPrises();
  NettoyerPrises(m_strDossier);
}

// Teardown order matters: timers go first so no tick reaches a half-destroyed screen, then the
// film, the recognition front and the shared player, and last the objects they were using.
CEntraineDlg::~CEntraineDlg() {
  KillTimer(kTimerModele);
  KillTimer(kTimerPrise);
  if (m_pVideo) FermerVideo();
  if (CRecoAl* f = FrontPronon()) f->Reinitialiser();
  CSoundPlayer::Global().Arreter();
  // The take pane and the list hold plain pointers to data owned by m_series, so both are emptied
  // before the vector is cleared.
  m_courbePrise.SetSerie(nullptr, 0, kCouleurScoreBas);
  m_pSerieCourante = nullptr;
  m_liste.Vider();
  m_series.clear();
  m_pModele.reset();
  // A name still held here belongs to a take that no series took over, so its file and its .tmp
  // companion are deleted. The error_code overloads keep a failed removal from throwing out of the
  // destructor.
  if (!m_strFichier.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_strFichier, ec);
    std::filesystem::remove(m_strFichier + ".tmp", ec);
  }
}

std::string CEntraineDlg::GetFichierSkin() { return TheConfiguration().GetFichierEcran("Pron"); }

std::string CEntraineDlg::GetTitre() { return Texte(kTexteTitre); }

// The tests follow the same order as SetContexte: exercise draw (flag), locution, exercise, then
// glossary word. A non-zero value on a CContextePronon is refused first; GetContexte sets that
// value to 1 when the learner should leave this trainer.
bool CEntraineDlg::IsEntrainable(CContexte* place) {
  if (!place) return false;
  if (auto* p = dynamic_cast<CContextePronon*>(place); p && p->GetValeur() != 0) return false;
  if (place->GetFlag()) return !Exercices10(place->GetQuestion()).empty();
  if (place->IsLocution()) {
    CourseIndex* c = Cours();
    if (!c) return false;
    const int l = c->GetIndexLocutionQuestion(place->GetQuestion(), place->GetLocution());
    return l > 0 && !c->GetTexteLocution(l).empty();
  }
  if (place->IsExercicePrononciation()) return ExisteExercice10(place->GetNumeroExercice());
  int mot = -1;
  return GetGlossaire().ChercherMotSonore(place, &mot);
}

// Classifies the place and stores a working copy in m_place. The genre becomes kAucun for a null
// context and kAucun7 when the place leads to nothing trainable; Placer, DessinerZone and Demarrer
// test both.
void CEntraineDlg::SetContexte(CContexte* contexte) {
  m_nGenre = kAucun;
  if (!contexte) return;
  CContextePronon place;
  if (auto* p = dynamic_cast<CContextePronon*>(contexte)) {
    place = *p;
    place.SetMode(p->GetMode());
    place.SetValeur(p->GetValeur());
  } else {
    place = *contexte;
  }
  place.SetIndexGlossaire(contexte->GetIndexGlossaire());
  place.SetTexte(contexte->GetTexte());
  CGlossaire& g = GetGlossaire();
  if (contexte->GetFlag()) {
    const std::vector<int> numeros = Exercices10(contexte->GetQuestion());
    if (numeros.empty()) {
      // Nothing to draw from: the screen does not stay.
      m_nGenre = kAucun7;
      return;
    }
    base::Srand(uint32_t(std::time(nullptr)));
    // One of the question's exercises is drawn at random: with {3, 7, 9} and a random value of 10,
    // 10 % 3 gives index 1, so exercise 7. The list was checked as non-empty above, so the modulo
    // never divides by zero.
    const int n = numeros[size_t(base::Rand()) % numeros.size()];
    place.SetExercice(10, n);
    // A drawn exercise starts at its first word, and the flag is cleared so that the stored place
    // names this exercise and does not ask for another draw.
    place.SetElement(1);
    place.SetFlag(false);
    m_nGenre = kMotExercice;
  } else if (contexte->IsLocution()) {
    int mot = -1;
    if (contexte->GetMot() != 0 && g.ChercherMotSonore(contexte, &mot)) {
      m_nIndexGlossaire = mot;
      m_nGenre = kMotLocution;
    } else {
      // A word that is not given, or has no sound in the glossary, falls back to training the
      // whole locution.
      place.SetMot(0);
      m_nIndexGlossaire = -1;
      m_nGenre = place.GetMode() == 0 ? kLocutionCours : kLocutionQuestion;
    }
  } else if (contexte->IsExercicePrononciation()) {
    // Column 2 means a part of the exercise, any other column one of its words. An exercise
    // without a rule overrides either choice with kAucun7.
    m_nGenre = contexte->GetColonne() == 2 ? kPartieExercice : kMotExercice;
    if (!ExisteExercice10(contexte->GetNumeroExercice())) m_nGenre = kAucun7;
  } else {
    int mot = contexte->GetIndexGlossaire();
    // An index already carried by the context is trusted as it is; the glossary is searched only
    // when it is negative.
    if (mot < 0) g.ChercherMotSonore(contexte, &mot);
    m_nIndexGlossaire = mot;
    m_nGenre = mot >= 0 ? kMotGlossaire : kAucun7;
  }
  place.SetTexte("");
  m_place = place;
  // This must come after m_place is assigned, because ChercherMotItem reads the exercise number
  // from it.
  if (m_nGenre == kMotExercice) m_nIndexGlossaire = ChercherMotItem(m_place.GetElement());
}

// Finds the glossary index of the exercise's word number `item`, or -1 when there is no such word
// or it has no sound. It works on a copy, so the buttons can probe the neighbouring words without
// moving m_place.
int CEntraineDlg::ChercherMotItem(int item) const {
  const std::string texte = MotExercice(item);
  if (texte.empty()) return -1;
  CContextePronon p = m_place;
  p.SetElement(item);
  // The copied index belongs to the current word, so it is cleared before another word is looked
  // up.
  p.SetIndexGlossaire(-1);
  // The word's letters between underscores are marks for the text area only.
  std::string t;
  // For example "ma_is_on" is searched as "maison".
  for (char c : texte)
    if (c != '_') t += c;
  p.SetTexte(t);
  int mot = -1;
  return GetGlossaire().ChercherMotSonore(&p, &mot) ? mot : -1;
}

std::string CEntraineDlg::FichierExercice() const { return FichierType10(); }

// Words are numbered 1 to 8. An out-of-range number gives an empty string, the same answer as an
// absent word, so callers can ask for the one after the last.
std::string CEntraineDlg::MotExercice(int item) const {
  if (item < 1 || item > 8) return {};
  return CENFReader::LireChaine(FichierExercice(), m_place.GetNumeroExercice(), "Type10", "WORD" + std::to_string(item));
}

// An exercise has one section per word, named by the word exactly as WORDn stores it, underscores
// included, and the parts are its PART1 to PART7 keys.
bool CEntraineDlg::ExistePartie(int partie) const {
  if (partie < 1 || partie > 7) return false;
  const std::string nom = MotExercice(m_place.GetElement());
  if (nom.empty()) return false;
  return !CENFReader::LireChaine(FichierExercice(), m_place.GetNumeroExercice(), nom, "PART" + std::to_string(partie))
              .empty();
}

// The course-wide locution of a part: "%3d%c%1d%1d" (question, a letter, answer, locution).
int CEntraineDlg::LocutionPartie() const {
  CourseIndex* c = Cours();
  const std::string nom = MotExercice(m_place.GetElement());
  if (!c || nom.empty()) return 0;
  const std::string v =
      CENFReader::LireChaine(FichierExercice(), m_place.GetNumeroExercice(), nom, "PART" + std::to_string(m_place.GetPartie()));
  int q = 0, n = 0, k = 0;
  char lettre = 0;
  // For example "012B13" reads as question 12, letter B, answer 1, locution 3. The letter is
  // parsed but not used, and a value that is too short or does not yield all four fields gives 0,
  // meaning no locution.
  if (v.size() < 6 || std::sscanf(v.c_str(), "%3d%c%1d%1d", &q, &lettre, &n, &k) != 4) return 0;
  return c->GetIndexLocution(q, n, k);
}

// Gives the course-wide index of the phrase in m_place. For a part it comes from the exercise
// file, otherwise from the question and the locution's rank in it; callers treat 0 or less as
// none.
int CEntraineDlg::LocutionCourante() const {
  CourseIndex* c = Cours();
  if (!c) return 0;
  if (m_nGenre == kPartieExercice) return LocutionPartie();
  return c->GetIndexLocutionQuestion(m_place.GetQuestion(), m_place.GetLocution());
}

// The meaning of the number depends on the genre: a glossary index for words, a course-wide
// locution index for phrases.
int CEntraineDlg::GetItem() const { return IsGenreMot() ? m_nIndexGlossaire : LocutionCourante(); }

// An exercise word is returned with its underscores, which DessinerTexte needs to switch colours;
// any other use has to strip them as ChercherMotItem does.
std::string CEntraineDlg::GetTexteItem() const {
  if (IsGenreMot()) {
    if (m_nGenre == kMotExercice) return MotExercice(m_place.GetElement());
    return GetGlossaire().GetTexteMot(m_nIndexGlossaire);
  }
  CourseIndex* c = Cours();
  const int l = LocutionCourante();
  return c && l > 0 ? c->GetTexteLocution(l) : std::string();
}

// ---- layout and life

gfx::Rect CEntraineDlg::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CVueAvecReco::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  // Without a trainable item no skin is loaded; Demarrer will send the user elsewhere.
  if (m_nGenre == kAucun || m_nGenre == kAucun7) return r;
  try {
    Charger(GetFichierSkin());
  } catch (const std::exception& e) {
    MessageErreurFichier(e);
    Echec();
    return r;
  }
  MettreAJourBoutons();
  const int largeur = TheConfiguration().GetLargeurEcran();
  m_liste.SetHauteur(largeur, 0);
  // The height is first set without a text window, then again with that window's width when the
  // skin has one.
  if (CFenTexte* f = GetFenTexte(kFenTexte1)) m_liste.SetHauteur(largeur, f->GetClientRect().Width());
  m_liste.SetFond(GetBuffer());
  CRecoAl* front = FrontPronon();
  const int seuil = front ? front->GetSeuilAcceptation() : ThePreferences().GetSeuilAcceptation();
  // The list receives a function and can ask for the threshold again later, while the score square
  // below is given the value as it stands now.
  m_liste.SetSeuil([] {
    CRecoAl* f = FrontPronon();
    return f ? f->GetSeuilAcceptation() : ThePreferences().GetSeuilAcceptation();
  });
  m_carre.SetCouleurs(seuil, Couleur(kCouleurScoreBas), Couleur(kCouleurScoreHaut));
  return r;
}

// Reads the layout from the skin and places what already exists. Panes not yet created are left to
// Activer, which uses the rectangles stored here, so this may run again when the skin is reloaded.
void CEntraineDlg::PostCharger(CStorage& stockage) {
  // An element absent from the skin gives an empty rectangle instead of aborting the load; the
  // text and film drawing test for emptiness.
  auto lire = [&](int id) {
    try {
      return stockage.LireRectElement(id);
    } catch (const std::exception&) {
      return gfx::Rect{};
    }
  };
  m_rectTexte = lire(kRectTexte);
  m_rectModele = lire(kIdCourbeModele);
  m_rectPrise = lire(kIdCourbePrise);
  m_rectCarre = lire(kIdCarre);
  m_rectListe = lire(kIdListe);
  // The panel sprite of an earlier load is removed first, and comes back only for an exercise word
  // whose film has a rectangle.
  SupprimerSprite(kSpritePanneauFilm);
  if (m_nGenre == kMotExercice) {
    TrouverVideo();
    PlacerVideo();
    if (!m_rectVideo.IsEmpty()) {
      try {
        ChargerSprite(stockage, kSpritePanneauFilm);
      } catch (const std::exception&) {
        // A skin without the film's panel shows the film on the panes' panels.
      }
    }
  }
  try {
    m_rectPave = stockage.LireRectBrut("PaveReco");
  } catch (const std::exception&) {
    m_rectPave = {};
  }
  if (m_courbeModele.IsCreated()) m_courbeModele.MoveWindow(m_rectModele);
  if (m_courbePrise.IsCreated()) m_courbePrise.MoveWindow(m_rectPrise);
  if (m_carre.IsCreated()) m_carre.MoveWindow(m_rectCarre);
  if (m_liste.IsCreated()) m_liste.MoveWindow(m_rectListe);
  if (CRecoAl* f = FrontPronon()) f->AttacherPave(this, GetBuffer(), m_rectPave, 0);
  OuvrirVideo();
}

bool CEntraineDlg::Activer() {
  if (!m_courbeModele.IsCreated()) m_courbeModele.Creer(m_rectModele, this, kIdCourbeModele);
  if (!m_courbePrise.IsCreated()) m_courbePrise.Creer(m_rectPrise, this, kIdCourbePrise);
  if (!m_carre.IsCreated()) m_carre.Creer(m_rectCarre, this, kIdCarre);
  if (!m_liste.IsCreated()) m_liste.Creer(this);
  // Panes created by an earlier activation skip the creation above, so all four are moved to the
  // current rectangles.
  m_courbeModele.MoveWindow(m_rectModele);
  m_courbePrise.MoveWindow(m_rectPrise);
  m_carre.MoveWindow(m_rectCarre);
  m_liste.MoveWindow(m_rectListe);
  if (IsGenreMot()) {
    Evt::DebutPrononcMots e;
    EnregistrerEvenementSuivi(e);
  } else if (IsGenrePhrase()) {
    Evt::DebutPrononcPhrases e;
    EnregistrerEvenementSuivi(e);
  }
  return CVueAvecReco::Activer();
}

// Returns true in every case, even when nothing can be trained. The way out is a posted command,
// not a failed start.
bool CEntraineDlg::Demarrer() {
  if (m_nGenre == kAucun || m_nGenre == kAucun7) {
    // Nothing here can be trained: the main window falls back on the dialogue screen.
    PosterCommande(kCmdDialogue);
    return true;
  }
  // Echec has already posted the command that leaves the screen.
  if (m_nGenre == kEchec) return true;
  ChargerItem();
  // The hook reports the film's clicks and the mouse coming over it.
  if (m_nVideo > 0 && m_pVideo && m_pVideo->GetFenetreVideo()) {
    StartHookMouseAndKeyboard(m_pVideo->GetFenetreVideo(), this);
    AppliquerPaletteVideo();
  }
  return true;
}

bool CEntraineDlg::Arreter() {
  if (m_pVideo) EndHookMouseAndKeyboard();
  if (CRecoAl* f = FrontPronon()) f->Attendre(this);
  ArreterActivite();
  return true;
}

// ArreterActivite also leaves the video mode, so it runs before the film is closed. The panel is
// detached last, once nothing of this screen uses it.
bool CEntraineDlg::Desactiver() {
  if (CRecoAl* f = FrontPronon()) f->Attendre(this);
  ArreterActivite();
  if (m_pVideo) FermerVideo();
  if (IsGenreMot()) {
    Evt::FinPrononcMots e;
    EnregistrerEvenementSuivi(e);
  } else if (IsGenrePhrase()) {
    Evt::FinPrononcPhrases e;
    EnregistrerEvenementSuivi(e);
  }
  if (CRecoAl* f = FrontPronon()) f->GetPave().Detacher();
  return CVueAvecReco::Desactiver();
}

// Puts the screen in a dead state until the posted command takes effect: with kEchec the play and
// listen handlers return at once and GetContexte gives null.
void CEntraineDlg::Echec() {
  m_nGenre = kEchec;
  PosterCommande(kCmdAccueil);
}

void CEntraineDlg::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    CContextePronon p = m_place;
    // In a phrase genre the word number only records what the learner clicked in the text, so it
    // is not saved.
    if (IsGenrePhrase()) p.SetMot(0);
    p.Serialize(ar);
    // The place, genre, index and hover flag are read back below in exactly this order and width;
    // changing one side alone breaks saved archives.
    ar << int32_t(m_nGenre) << int32_t(m_nIndexGlossaire) << int32_t(m_bSurvol ? 1 : 0);
  } else {
    CContextePronon p;
    p.Serialize(ar);
    int32_t genre = 0, index = -1, survol = 0;
    ar >> genre >> index >> survol;
    m_place = p;
    m_place.SetMode(p.GetMode());
    m_place.SetValeur(p.GetValeur());
    // A genre outside the known range becomes kAucun, and so does a saved kEchec below, which
    // makes Demarrer fall back instead of staying stuck. The index is taken as read, since
    // ChargerItem checks it against the glossary's size.
    m_nGenre = genre >= kAucun && genre <= kEchec ? int(genre) : kAucun;
    m_nIndexGlossaire = index;
    m_bSurvol = survol != 0;
    if (m_nGenre == kEchec) m_nGenre = kAucun;
  }
}

// ---- loading an item

void CEntraineDlg::ChargerItem() {
  CDovraneCursor& curseurs = CurseurGlobal();
  curseurs.DebutAttente();
  // A band left from the item before would cut the next take's playback to it.
  m_courbeModele.EffacerSelection();
  m_courbePrise.EffacerSelection();
  m_nMotSelectionne = -1;
  if (IsGenrePhrase()) {
    m_place.SetMot(0);
    m_place.SetTexte("");
  }
  m_pModele.reset();
  CRecoAl* front = FrontPronon();
  CGlossaire& g = GetGlossaire();
  bool charge = false;
  if (IsGenrePhrase()) {
    CourseIndex* c = Cours();
    const int l = LocutionCourante();
    if (c && l > 0) {
      const std::string fichier = c->GetFichierLocutionIndex(l);
      if (!fichier.empty()) m_pModele = std::make_unique<CSound>(fichier);
      // With no front, or a front without an engine, the item still counts as loaded: it can be
      // listened to even though it cannot be scored.
      if (m_pModele && m_pModele->IsValide()) charge = !front || front->GetMoteur() == nullptr || front->ChargerLocution(l);
    }
  } else if (m_nIndexGlossaire >= 0 && m_nIndexGlossaire < g.GetNbMots()) {
    const CGlossaire::CMot& mot = g.GetMots()[size_t(m_nIndexGlossaire)];
    if (mot.HasSon() && !g.GetFichierSon().empty()) {
      m_pModele = std::make_unique<CSound>(g.GetFichierSon());
      // The recording's own rate turns the word's samples into milliseconds.
      const int frequence = std::max(1, m_pModele->GetEchantillonsParSeconde());
      m_nMotDebut = long(mot.debutSon);
      m_nMotFin = long(mot.finSon);
      // A start at sample 22050 in a 22050 Hz recording becomes 1000 ms. The product is computed
      // in 64 bits because a 32-bit long would overflow after about 2.1 million samples.
      m_pModele->SetPlage(long(int64_t(m_nMotDebut) * 1000 / frequence), long(int64_t(m_nMotFin) * 1000 / frequence));
      if (m_pModele->IsValide()) {
        const std::string contexte = g.LireContexte(m_nIndexGlossaire);
        charge = !front || front->GetMoteur() == nullptr ||
                 front->ChargerMot(contexte, int(contexte.size()) + 1, g.GetTexteMot(m_nIndexGlossaire),
                                   m_nIndexGlossaire, g.GetNom());
      }
    }
  }
  MettreAJourBoutons();
  // The wait cursor is ended before the failure test so that both ways out restore it.
  curseurs.FinAttente();
  if (!charge || !m_pModele || !m_pModele->IsValide()) {
    m_pModele.reset();
    Echec();
    return;
  }
  m_pModele->SetVitesse(ThePreferences().GetVoiceSpeed());
  m_courbeModele.Calculer(*m_pModele, Couleur(kCouleurModele));
  // The previous take is only taken off the display. It stays in m_series and in the list, where
  // it can be picked again.
  m_pSerieCourante = nullptr;
  m_courbePrise.SetSerie(nullptr, 0, kCouleurScoreBas);
  m_carre.SetScore(0);
  m_liste.SetCurSel(-1);
  RedessinerTexte();
  MettreAJourBoutons();
  // Posting instead of calling lets the handler that asked for the item finish before the sound
  // starts.
  PostMessage(ui::WM_COMMAND, kCmdModele);
}

// ---- buttons

bool CEntraineDlg::IsBoutonActif(int id) const {
  if (CBoutonDeSprite* b = GetBouton(id)) return !b->IsDesactive();
  const int i = id - kCmdPause;
  return i >= 0 && i < int(m_actifs.size()) && m_actifs[size_t(i)];
}

void CEntraineDlg::SetBouton(int id, bool actif) {
  // States are stored at the distance from kCmdPause, which must therefore be the lowest of the
  // recorded identifiers; a smaller one changes its button but is not remembered.
  const int i = id - kCmdPause;
  if (i >= 0) {
    if (m_actifs.size() <= size_t(i)) m_actifs.resize(size_t(i) + 1, false);
    m_actifs[size_t(i)] = actif;
  }
  if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(actif);
}

// Tells whether word `index` (counted from 1) of the current locution can be trained: it must
// exist, have a sound in the glossary and have a recognition context. Navigation stops at the
// first word that fails.
bool CEntraineDlg::MotLocutionValide(int index) const {
  CourseIndex* c = Cours();
  if (!c || index < 1) return false;
  const int l = LocutionCourante();
  std::vector<std::string> mots;
  if (c->DecouperMots(l, &mots) < index || index > int(mots.size())) return false;
  CContexte p = m_place;
  p.SetMot(index);
  p.SetIndexGlossaire(-1);
  p.SetTexte(mots[size_t(index - 1)]);
  int mot = -1;
  CGlossaire& g = GetGlossaire();
  return g.ChercherMotSonore(&p, &mot) && !g.LireContexte(mot).empty();
}

// Walks the glossary's table of forms, not its word indexes. With forms pointing to words 4, 9 and
// 2 and word 9 current, +1 gives 2 and -1 gives 4; past either end, or for a word with no form,
// the result is -1.
int CEntraineDlg::FormeVoisine(int sens) const {
  const CGlossaire& g = GetGlossaire();
  const auto& formes = g.GetFormes();
  for (size_t i = 0; i < formes.size(); ++i) {
    if (int(formes[i].mot) != m_nIndexGlossaire) continue;
    const long j = long(i) + sens;
    if (j < 0 || j >= long(formes.size())) return -1;
    const int mot = formes[size_t(j)].mot;
    return mot < g.GetNbMots() ? mot : -1;
  }
  return -1;
}

// Recomputes every button from the current state, so it is called after each change of item, take,
// pause or selected word. Its results are also the bounds check that OnSuivant and OnPrecedent
// rely on.
void CEntraineDlg::MettreAJourBoutons() {
  CourseIndex* c = Cours();
  bool suivant = false, precedent = false;
  switch (m_nGenre) {
    // Here the walk ends at the question's own locutions, whereas kLocutionCours runs across
    // question borders up to the course's last locution.
    case kLocutionQuestion:
      suivant = c && m_place.GetLocution() < c->GetNbLocutions(m_place.GetQuestion());
      precedent = m_place.GetLocution() > 1;
      break;
    case kLocutionCours: {
      const int l = LocutionCourante();
      suivant = c && l > 0 && l < c->GetNbLocutionsTotal();
      precedent = l > 1;
      break;
    }
    case kMotLocution:
      // An unusable word is not skipped: if word 2 has no sound, Next is off on word 1 even when
      // word 3 would do.
      suivant = MotLocutionValide(m_place.GetMot() + 1);
      precedent = m_place.GetMot() >= 2 && MotLocutionValide(m_place.GetMot() - 1);
      break;
    case kMotGlossaire:
      suivant = FormeVoisine(1) >= 0;
      precedent = FormeVoisine(-1) >= 0;
      break;
    case kMotExercice:
      suivant = m_place.GetElement() <= 7 && ChercherMotItem(m_place.GetElement() + 1) >= 0;
      precedent = m_place.GetElement() >= 2 && ChercherMotItem(m_place.GetElement() - 1) >= 0;
      break;
    case kPartieExercice:
      suivant = ExistePartie(m_place.GetPartie() + 1);
      precedent = m_place.GetPartie() > 1;
      break;
    default: break;
  }
  SetBouton(kCmdModele, m_pModele != nullptr);
  SetBouton(kCmdPrise, m_pSerieCourante != nullptr);
  SetBouton(kCmdSuivant, suivant);
  SetBouton(kCmdPrecedent, precedent);
  SetBouton(kCmdPause, true);
  SetBouton(kCmdBascule, m_nGenre != kEchec);
  if (CBoutonDeSprite* b = GetBouton(kCmdPause)) b->SetEtat(b->GetEtat(), m_bPause ? 2 : 1);
  int jeu = 1;
  unsigned texte = kTexteMots;
  if (m_nGenre == kMotLocution || m_nGenre == kMotExercice) {
    jeu = 2;
    texte = kTexteMot;
  } else if (m_nGenre == kMotGlossaire) {
    jeu = 3;
    texte = kTexteLocution;
  } else if (m_nGenre == kLocutionQuestion || m_nGenre == kLocutionCours) {
    int mot = -1;
    // A phrase keeps the first image set only while a word with a sound is selected in it; with no
    // such word there is nothing to switch to but the third set's action.
    if (!GetGlossaire().ChercherMotSonore(&m_place, &mot) || m_place.GetMot() == 0) {
      jeu = 3;
      texte = kTexteLocution;
    }
  }
  if (CBoutonDeSprite* b = GetBouton(kCmdBascule)) {
    b->SetEtat(b->GetEtat(), jeu);
    b->SetIdTexte(int(texte));
  }
  // This comes last so that it overrides what was just computed. The false states are recorded
  // too, which also blocks the Page Up and Page Down commands during the film.
  if (m_bModeVideo)
    for (int id : {int(kCmdModele), int(kCmdPrise), int(kCmdSuivant), int(kCmdPrecedent), int(kCmdBascule)})
      SetBouton(id, false);
}

// ---- the practice cycle

bool CEntraineDlg::Occupe(ui::UINT id) {
  CRecoAl* f = FrontPronon();
  if (!f || !f->IsOccupe()) return false;
  PostMessage(ui::WM_COMMAND, id);
  return true;
}

bool CEntraineDlg::JouerSon(CSound& son, CFenCourbe& pane, ui::UINT timer, int activite) {
  // A sound that does not start (no device) ends at the timer's first look, so the cycle goes on.
  son.Jouer(false);
  // The timer is what notices the end of the sound. If it cannot be set, the sound is stopped,
  // since the cycle would otherwise never move on.
  if (!SetTimer(timer, kPeriodeTimer)) {
    son.Arreter();
    MessageErreur(1);
    return false;
  }
  // Set only once sound and timer both run, because ArreterActivite uses this value to decide what
  // to undo.
  m_nActivite = activite;
  pane.SetCurseur(0);
  // A refusal or a message stays in the panel until the next listening.
  if (!m_bPause)
    if (CRecoAl* f = FrontPronon(); f && f->GetPave().GetEtat() != CPaveReco::kMessage)
      f->GetPave().SetEtat(CPaveReco::kPret);
  return true;
}

// Converts a pixel selection inside a word's curve into milliseconds of the glossary recording.
// For samples 22050 to 44100 at 22050 Hz and pixels 50 to 150 of 200, the result is 1250 to 1750
// ms. Rate and width are raised to at least 1 to avoid dividing by zero.
void CEntraineDlg::PlageMot(long debut, long fin, int frequence, int x1, int x2, int largeur, long& debutMs,
                            long& finMs) {
  frequence = std::max(1, frequence);
  largeur = std::max(1, largeur);
  const double s = double(debut) + double(fin - debut) * x1 / largeur;
  const double e = double(fin) - double(fin - debut) * (1.0 - double(x2) / largeur);
  debutMs = long(s * 1000.0 / frequence);
  finMs = long(e * 1000.0 / frequence);
}

void CEntraineDlg::OnJouerModele() {
  if (m_nGenre == kEchec || !m_pModele) return;
  // Any playback or recording under way ends first, so the model never plays over a take or into
  // the microphone's recording.
  ArreterActivite();
  if (CBruit* b = BruitPronon()) b->Mesurer(1);
  int x1 = 0, x2 = 0;
  const int largeur = m_courbeModele.GetLargeur() > 0 ? m_courbeModele.GetLargeur() : m_courbeModele.GetClientRect().Width();
  const bool plage = m_courbeModele.GetSelection(x1, x2) && largeur > 0;
  // A phrase has a sound file of its own, so a relative range is enough. A word is a slice of the
  // glossary's recording and needs absolute times; both branches set the range each time, so an
  // old selection does not linger.
  if (IsGenrePhrase()) {
    if (plage) m_pModele->SetPlageRelative(float(x1) / float(largeur), float(x2) / float(largeur));
    else m_pModele->SetPlage(0, -1);
  } else {
    const int frequence = m_pModele->GetEchantillonsParSeconde();
    long d = 0, f = 0;
    PlageMot(m_nMotDebut, m_nMotFin, frequence, plage ? x1 : 0, plage ? x2 : largeur, largeur, d, f);
    m_pModele->SetPlage(d, f);
  }
  JouerSon(*m_pModele, m_courbeModele, kTimerModele, kModele);
}

void CEntraineDlg::PositionCurseur(CSound& son, CFenCourbe& pane) {
  const long debut = son.GetPlageDebut(), fin = son.GetPlageFin();
  long duree = son.GetDuree();
  if (duree <= 0) return;
  const long p = son.GetPosition();
  float fraction = float(p) / float(duree);
  // A word's position has to be measured inside its own slice. With a range of 2000 to 3000 ms,
  // position 2250 puts the cursor at a quarter; measured over the whole glossary recording it
  // would barely leave the left edge.
  if (!IsGenrePhrase() && &son == m_pModele.get() && fin > debut) fraction = float(p - debut) / float(fin - debut);
  pane.SetCurseur(std::clamp(fraction, 0.0f, 1.0f));
}

// Polls the sound being played, moves its cursor and, at the end, posts the next step: listening
// after the model, the model after a take. While paused, nothing more is posted.
void CEntraineDlg::OnTimer(ui::UINT id) {
  if (id == kTimerVideo) {
    // The film's timer is used as a single shot: it is killed before the film is restarted.
    KillTimer(kTimerVideo);
    if (m_bModeVideo) JouerVideo();
    return;
  }
  if (id != kTimerModele && id != kTimerPrise) {
    CVueAvecReco::OnTimer(id);
    return;
  }
  // The timer stays set, so the end of the sound is simply noticed at a later tick.
  if (CRecoAl* f = FrontPronon(); f && f->IsOccupe()) return;
  CSound* son = id == kTimerModele ? m_pModele.get() : static_cast<CSound*>(m_pSerieCourante);
  CFenCourbe& pane = id == kTimerModele ? m_courbeModele : m_courbePrise;
  if (!son) {
    KillTimer(id);
    return;
  }
  // Without the player's own end check (no desktop when sound started) the trainer runs it.
  if (!IsMinuterieSon()) MinuterieSon();
  PositionCurseur(*son, pane);
  if (son->IsJoue()) return;
  // This kills the timer before the next command is posted, so one ending sound posts one command.
  ArreterActivite();
  if (!m_bPause) PostMessage(ui::WM_COMMAND, id == kTimerModele ? kCmdEcouter : kCmdModele);
}

// Records a take of the current item. The outcome arrives later through OnReco, which must be told
// apart from the end of a sound by m_nActivite being kEcoute.
void CEntraineDlg::OnEcouter() {
  if (m_nGenre == kEchec || !m_pModele) return;
  ArreterActivite();
  CRecoAl* f = FrontPronon();
  if (!f) return;
  // A name left from an attempt that gave no series is used again; a new one is needed only after
  // OnReco has handed the last one over.
  if (m_strFichier.empty()) m_strFichier = NouveauFichierPrise(m_strDossier);
  if (m_strFichier.empty()) {
    // No folder of the learner's to keep a take in: nothing is recorded.
    m_bPause = true;
    MettreAJourBoutons();
    MessageErreur(4);
    return;
  }
  JouerTonalite(0);
  if (f->EcouterPrononciation(m_strFichier)) m_nActivite = kEcoute;
}

// Handles the end of a listening in three ways: heard nothing (try again), engine error (pause),
// or a result to score and keep. The result path goes back to the model unless the cycle is
// paused.
void CEntraineDlg::OnReco(int code) {
  ArreterActivite();
  CRecoAl* f = FrontPronon();
  if (code == int(asr::kAsrListenAgain)) {
    // Nothing was heard: the model plays again and the learner has another go.
    if (!m_bPause) PostMessage(ui::WM_COMMAND, kCmdModele);
    return;
  }
  if (code != 0) {
    // The engine cannot hear the learner (no microphone, a take it could not write...): the
    // cycle waits for the learner instead of playing the model again and again.
    m_bPause = true;
    // Resuming after the error starts from the model, the beginning of the cycle.
    m_nActiviteSuspendue = kModele;
    MettreAJourBoutons();
    if (f) {
      const std::string texte = f->GetTexteErreur(uint32_t(code));
      if (!texte.empty()) f->GetPave().AfficherMessage(texte);
    }
    return;
  }
  int16_t reponse = 0;
  int compte = -1;
  const int score = f ? f->GetResultat(reponse, &compte) : 0;
  // The two limits differ on purpose of the display: a score of 0 shows the refusal and keeps
  // nothing, a score of 1 shows it but still keeps the take, and 2 or more only keeps it.
  if (f && score < 2) f->GetPave().AfficherRejet();
  std::error_code ec;
  if (score > 0 && !m_strFichier.empty() && std::filesystem::is_regular_file(m_strFichier, ec)) {
    CContextePronon place = m_place;
    // The index is stored with the take so that SelectionnerSerie can later recognise or reload
    // its word.
    if (IsGenreMot()) place.SetIndexGlossaire(m_nIndexGlossaire);
    const gfx::Rect rp = m_courbePrise.GetClientRect();
    auto serie = std::make_unique<CUneSerie>(m_strFichier, uint16_t(m_nCompte + 1), place, score, rp.Width(),
                                             rp.Height() / 2 - 2, m_pModele.get());
    ++m_nCompte;
    // The file now belongs to the series. Clearing the name gives the next take a fresh file and
    // keeps the destructor from deleting this one.
    m_strFichier.clear();
    // The front answers the marked word's index, -1 for none.
    serie->SetMotMarque(IsGenrePhrase() && compte >= 0 ? compte : -1);
    CUneSerie* s = serie.get();
    // The list and m_pSerieCourante keep the raw pointer. It stays valid when the vector grows,
    // because only the unique_ptr moves and not the series it owns.
    m_series.push_back(std::move(serie));
    const int i = m_liste.Ajouter(s);
    m_liste.SetCurSel(i);
    AfficherSerie(s);
    m_carre.SetScore(score);
    RedessinerTexte();
    Evt::Prononc e;
    e.element.Set(uint16_t(GetItem()));
    e.score.Set(uint8_t(score));
    EnregistrerEvenementSuivi(e);
  }
  if (!m_bPause) PostMessage(ui::WM_COMMAND, kCmdModele);
}

// Makes a take the current one and shows its curve and score; null clears the pane. The curve is
// computed at the first display and reused afterwards.
void CEntraineDlg::AfficherSerie(CUneSerie* serie) {
  m_pSerieCourante = serie;
  if (!serie) {
    m_courbePrise.SetSerie(nullptr, 0, kCouleurScoreBas);
    MettreAJourBoutons();
    return;
  }
  if (!serie->GetCourbe()) serie->CalculerCourbe();
  CRecoAl* f = FrontPronon();
  const int seuil = f ? f->GetSeuilAcceptation() : ThePreferences().GetSeuilAcceptation();
  m_courbePrise.SetSerie(serie->GetCourbe(), serie->GetLongueurCourbe(),
                         Couleur(serie->GetScore() < seuil ? kCouleurScoreBas : kCouleurScoreHaut));
  m_carre.SetScore(serie->GetScore());
  MettreAJourBoutons();
}

void CEntraineDlg::OnJouerPrise() {
  if (m_nGenre == kEchec || !m_pSerieCourante) return;
  ArreterActivite();
  int x1 = 0, x2 = 0;
  const int largeur = m_courbePrise.GetClientRect().Width();
  if (m_courbePrise.GetSelection(x1, x2) && largeur > 0)
    m_pSerieCourante->SetPlageRelative(float(x1) / float(largeur), float(x2) / float(largeur));
  else m_pSerieCourante->SetPlage(0, -1);
  JouerSon(*m_pSerieCourante, m_courbePrise, kTimerPrise, kPrise);
}

// Stops whatever is running and leaves the video mode. It can be called repeatedly, since
// m_nActivite ends as kRien, and the handlers that start something call it first so that only one
// activity runs at a time.
void CEntraineDlg::ArreterActivite() {
  QuitterModeVideo(false);
  switch (m_nActivite) {
    case kModele:
      m_courbeModele.SetCurseur(-1);
      if (m_pModele) m_pModele->Arreter();
      KillTimer(kTimerModele);
      break;
    case kPrise:
      m_courbePrise.SetCurseur(-1);
      if (m_pSerieCourante) m_pSerieCourante->Arreter();
      KillTimer(kTimerPrise);
      break;
    case kEcoute:
      if (CRecoAl* f = FrontPronon()) f->Arreter();
      break;
    default: break;
  }
  m_nActivite = kRien;
}

// Toggles the pause. Only an interrupted take is replayed as such on resuming; an interrupted
// listening starts over from the model, because half a recording cannot be continued.
void CEntraineDlg::OnPause() {
  if (m_bModeVideo) {
    // The video mode is the cycle's pause: going on leaves it.
    QuitterModeVideo(true);
    return;
  }
  if (!m_bPause) {
    m_bPause = true;
    if (CRecoAl* f = FrontPronon()) f->GetPave().SetEtat(CPaveReco::kInactif);
    // Saved before ArreterActivite, which resets m_nActivite to kRien.
    m_nActiviteSuspendue = m_nActivite;
    ArreterActivite();
  } else {
    m_bPause = false;
    if (m_nActiviteSuspendue == kPrise) PostMessage(ui::WM_COMMAND, kCmdPrise);
    else PostMessage(ui::WM_COMMAND, kCmdModele);
    m_nActiviteSuspendue = kRien;
  }
  MettreAJourBoutons();
}

void CEntraineDlg::OnSuivant() {
  // The cases below do no range checks of their own worth relying on: an inactive button is what
  // stops a move past the last item.
  if (!IsBoutonActif(kCmdSuivant)) return;
  ArreterActivite();
  CourseIndex* c = Cours();
  switch (m_nGenre) {
    case kLocutionQuestion: m_place.SetLocution(m_place.GetLocution() + 1); break;
    case kLocutionCours: {
      int q = 0, n = 0, k = 0;
      const int l = LocutionCourante() + 1;
      if (!c || !c->GetPositionLocution(l, &q, &n, &k)) return;
      m_place.SetQuestion(q);
      // Turns the course-wide index back into a rank within the question: if the question's first
      // locution is 40, index 42 is its locution 3.
      m_place.SetLocution(l - c->GetIndexLocutionQuestion(q, 1) + 1);
      break;
    }
    case kMotLocution: {
      m_place.SetMot(m_place.GetMot() + 1);
      std::vector<std::string> mots;
      if (c) c->DecouperMots(LocutionCourante(), &mots);
      CContexte p = m_place;
      p.SetIndexGlossaire(-1);
      if (size_t(m_place.GetMot()) <= mots.size()) p.SetTexte(mots[size_t(m_place.GetMot() - 1)]);
      // The search writes straight into m_nIndexGlossaire, which ChargerItem reads next to cut the
      // word's slice.
      GetGlossaire().ChercherMotSonore(&p, &m_nIndexGlossaire);
      break;
    }
    case kMotGlossaire: m_nIndexGlossaire = FormeVoisine(1); break;
    case kMotExercice:
      m_place.SetElement(m_place.GetElement() + 1);
      m_nIndexGlossaire = ChercherMotItem(m_place.GetElement());
      break;
    case kPartieExercice: m_place.SetPartie(m_place.GetPartie() + 1); break;
    default: return;
  }
  ChargerItem();
}

// Mirrors OnSuivant in the other direction, under the same button test.
void CEntraineDlg::OnPrecedent() {
  if (!IsBoutonActif(kCmdPrecedent)) return;
  ArreterActivite();
  CourseIndex* c = Cours();
  switch (m_nGenre) {
    case kLocutionQuestion: m_place.SetLocution(m_place.GetLocution() - 1); break;
    case kLocutionCours: {
      int q = 0, n = 0, k = 0;
      const int l = LocutionCourante() - 1;
      if (!c || l < 1 || !c->GetPositionLocution(l, &q, &n, &k)) return;
      m_place.SetQuestion(q);
      // Going back can cross into the question before: from index 40 to 39, if that question
      // begins at 37, the rank is 39 - 37 + 1 = 3.
      m_place.SetLocution(l - c->GetIndexLocutionQuestion(q, 1) + 1);
      break;
    }
    case kMotLocution: {
      m_place.SetMot(m_place.GetMot() - 1);
      std::vector<std::string> mots;
      if (c) c->DecouperMots(LocutionCourante(), &mots);
      CContexte p = m_place;
      p.SetIndexGlossaire(-1);
      if (m_place.GetMot() >= 1 && size_t(m_place.GetMot()) <= mots.size()) p.SetTexte(mots[size_t(m_place.GetMot() - 1)]);
      GetGlossaire().ChercherMotSonore(&p, &m_nIndexGlossaire);
      break;
    }
    case kMotGlossaire: m_nIndexGlossaire = FormeVoisine(-1); break;
    case kMotExercice:
      m_place.SetElement(m_place.GetElement() - 1);
      m_nIndexGlossaire = ChercherMotItem(m_place.GetElement());
      break;
    case kPartieExercice: m_place.SetPartie(m_place.GetPartie() - 1); break;
    default: return;
  }
  ChargerItem();
}

void CEntraineDlg::OnBascule() {
  // GetContexte reads this choice when the next screen asks for its place, so it has to be set
  // before the command is posted.
  m_nChoixMenu = 1;
  PosterCommande(kCmdPrononciation);
}

// Plays one glossary word aside from the cycle. For a phrase it is the word selected in the text;
// every check is made before the pause is touched, so an early return changes nothing.
void CEntraineDlg::OnMotGlossaire() {
  int mot = m_nIndexGlossaire;
  if (IsGenrePhrase()) {
    CContexte p = m_place;
    p.SetIndexGlossaire(-1);
    if (!GetGlossaire().ChercherMotSonore(&p, &mot)) return;
  }
  CGlossaire& g = GetGlossaire();
  if (mot < 0 || mot >= g.GetNbMots() || g.GetFichierSon().empty()) return;
  // The cycle is paused only if it was running, and only then resumed, so a pause set by the
  // learner is kept.
  const bool pause = !m_bPause;
  if (pause) OnPause();
  const CGlossaire::CMot& m = g.GetMots()[size_t(mot)];
  CSound son(g.GetFichierSon());
  const int frequence = std::max(1, son.GetEchantillonsParSeconde());
  son.SetPlage(long(int64_t(m.debutSon) * 1000 / frequence), long(int64_t(m.finSon) * 1000 / frequence));
  son.SetVitesse(ThePreferences().GetVoiceSpeed());
  // The sound is a local object that ends with this method, so it is played with true, not with
  // false as JouerSon does for the sounds the timer follows.
  son.Jouer(true);
  if (pause) OnPause();
}

void CEntraineDlg::SelectionnerSerie(int index) {
  const CUneSerie* s = m_liste.GetSerie(index);
  if (!s) return;
  CUneSerie* serie = nullptr;
  // The list gives a const pointer; finding it among the owned series yields a modifiable one and
  // confirms that the series still exists.
  for (auto& p : m_series)
    if (p.get() == s) serie = p.get();
  if (!serie) return;
  ArreterActivite();
  const CContextePronon& place = serie->GetPlace();
  // The take belongs to the item on screen if the places match or, for words, if the glossary
  // index is the same, as one word may be reached from several places.
  const bool memeItem = place.GetMot32() == m_place.GetMot32() ||
                        (IsGenreMot() && place.GetIndexGlossaire() == m_nIndexGlossaire);
  if (!memeItem) {
    // A take of another item: the trainer goes to that item first.
    m_place = place;
    m_place.SetMode(place.GetMode());
    m_place.SetValeur(place.GetValeur());
    if (IsGenreMot()) m_nIndexGlossaire = place.GetIndexGlossaire();
    ChargerItem();
    ArreterActivite();
    // ChargerItem cleared both the list selection and the shown take, so the selection is restored
    // here and the take displayed below.
    m_liste.SetCurSel(m_liste.Chercher(serie));
  }
  AfficherSerie(serie);
  RedessinerTexte();
  // If the item was reloaded, ChargerItem has already posted the model; this command follows it,
  // and OnJouerPrise stops the model before playing the take.
  PostMessage(ui::WM_COMMAND, kCmdPrise);
}

void CEntraineDlg::OnSelectionListe() { SelectionnerSerie(m_liste.GetCurSel()); }

// ---- commands and messages

bool CEntraineDlg::OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) {
  // A non-null `cmd` is a query about the command's state, which must neither run the command nor
  // post it again.
  auto occupe = [&](ui::UINT i) { return !cmd && Occupe(i); };
  switch (int(id)) {
    case kCmdModele:
      if (!cmd && !occupe(id)) OnJouerModele();
      return true;
    case kCmdPrise:
      if (!cmd && !occupe(id)) OnJouerPrise();
      return true;
    case kCmdEcouter:
      if (!cmd && !occupe(id)) OnEcouter();
      return true;
    case kCmdPause:
      if (!cmd && !occupe(id)) OnPause();
      return true;
    case kCmdSuivant:
    case kPageBas:
      if (!cmd && !occupe(id)) OnSuivant();
      return true;
    case kCmdPrecedent:
    case kPageHaut:
      if (!cmd && !occupe(id)) OnPrecedent();
      return true;
    case kCmdBascule:
      if (!cmd) OnBascule();
      return true;
    case kCmdMotGlossaire:
      if (!cmd && !occupe(id)) OnMotGlossaire();
      return true;
    case kIdListe:
      if (!cmd && !occupe(id)) OnSelectionListe();
      return true;
    default: return CVueAvecReco::OnCmdMsg(id, cmd);
  }
}

ui::LRESULT CEntraineDlg::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == ui::WM_COMMAND && ui::LOWORD(w) == kIdListe) {
    const int code = int(ui::HIWORD(w));
    // Code 0 is accepted as well because Occupe posts the bare identifier, with nothing in the
    // high word, when it retries a selection.
    if (code == lb::LBN_SELCHANGE || code == 0) {
      if (!Occupe(kIdListe)) OnSelectionListe();
    }
    return 0;
  }
  if (msg == kMsgVideo) {
    OnMessageVideo(w, l);
    return 0;
  }
  if (msg == MM_MCINOTIFY) {
    // The film is over: again in a second.
    if (w == MCI_NOTIFY_SUCCESSFUL && m_bModeVideo) SetTimer(kTimerVideo, kPeriodeVideo);
    return 0;
  }
  if (msg == ui::WM_CONTEXTMENU && m_bModeVideo) return 0;
  return CVueAvecReco::WindowProc(msg, w, l);
}

// ---- drawing

gfx::Rect CEntraineDlg::ZoneTexte() const {
  return {m_rectTexte.left - 2, m_rectTexte.top - 2, m_rectTexte.right + 1, m_rectTexte.bottom + 1};
}

void CEntraineDlg::RedessinerTexte() {
  if (!m_rectTexte.IsEmpty()) Invalider(ZoneTexte());
}

// Repaints part of the screen, or all of it when `r` is null. The base view goes first, because
// the text, panel, curves and score square are drawn over it in the same buffer.
void CEntraineDlg::DessinerZone(const gfx::Rect* r) {
  if (m_nGenre == kAucun || m_nGenre == kAucun7) return;
  CVueAvecReco::DessinerZone(r);
  CDibDC* dc = GetBuffer();
  if (!dc) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  DessinerTexte(zone);
  DessinerPave(zone);
  if (m_courbeModele.IsCreated()) m_courbeModele.Dessiner(dc, &zone);
  if (m_courbePrise.IsCreated()) m_courbePrise.Dessiner(dc, &zone);
  if (m_carre.IsCreated()) m_carre.Dessiner(dc, &zone, GetFond());
  DessinerCadreVideo(zone);
  if (!m_rectVideo.IsEmpty() && m_rectVideo.Intersects(zone)) AppliquerPaletteVideo();
}

void CEntraineDlg::DessinerPave(const gfx::Rect& zone) {
  CRecoAl* f = FrontPronon();
  // The front and its panel are reached through a global function, so the panel is drawn only
  // while it is attached to this view.
  if (f && f->GetPave().GetVue() == this) f->GetPave().Afficher(&zone);
}

// Draws the item letter by letter. A word uses its glossary position or a centred layout, a phrase
// with timings places each word at its own time, and a phrase without timings gets equal cells.
void CEntraineDlg::DessinerTexte(const gfx::Rect& zone) {
  CDibDC* dc = GetBuffer();
  const gfx::Rect aire = ZoneTexte();
  if (!dc || m_rectTexte.IsEmpty() || !aire.Intersects(zone)) return;
  if (m_bModeVideo) {
    // The text stays on the screen's background, framed, while the film has the learner's eye.
    dc->FrameRect(aire, gfx::Brush::Solid(Couleur(gfx::RGB(0, 0, 0))));
  } else {
    dc->FillSolidRect(aire, Couleur(gfx::RGB(255, 255, 255)));
  }
  const int largeurAire = m_rectTexte.Width();
  CPolice police = TheTablePolices()[kPoliceTexte];
  police.SetHauteur(std::max(4, m_rectTexte.Height() - 3));
  if (!police.GetFace()) return;
  int y = m_rectTexte.top + (m_rectTexte.Height() - police.GetHauteur()) / 2;
  // Each letter has its own cell: the face is made small enough for the narrowest cell.
  auto ajuster = [&](int w) {
    int h = police.GetHauteur();
    // The height drops by a tenth at a time, for example 20, 18, 16, 14, 12, 10, 9, 8. It stops at
    // 8, so in very narrow cells the letters may still be wider than their cell.
    while (h > 8 && police.Largeur("m") > w) {
      h = h * 9 / 10;
      police.SetHauteur(h);
    }
    y = m_rectTexte.top + (m_rectTexte.Height() - police.GetHauteur()) / 2;
  };
  auto lettre = [&](int x, char ch, int w, gfx::Color c) {
    const std::string s(1, ch);
    const int lw = police.Largeur(s);
    // A letter wider than its cell starts at the cell's left edge instead of spilling over the
    // letter before it.
    police.Dessiner(*dc, x + std::max(0, (w - lw) / 2), y, s, 0, Couleur(c));
  };
  const std::string texte = GetTexteItem();
  if (IsGenreMot()) {
    if (texte.empty()) return;
    // Underscores take no cell, so only the other characters are counted; a text made of
    // underscores alone is left undrawn, which also avoids a division by zero below.
    size_t longueur = 0;
    for (char ch : texte)
      if (ch != '_') ++longueur;
    if (longueur == 0) return;
    int x = 0, w = 0;
    const CGlossaire& g = GetGlossaire();
    if (m_nIndexGlossaire >= 0 && m_nIndexGlossaire < g.GetNbMots()) {
      const CGlossaire::CMot& m = g.GetMots()[size_t(m_nIndexGlossaire)];
      x = int(int64_t(largeurAire) * m.debutDansPhrase / 65535);
      w = largeurAire * m.longueurDansPhrase / 1000;
    }
    if (w == 0) {
      // Without a usable width, a cell is at most a tenth of the area and the word is centred: for
      // 600 pixels, 5 letters and x at 0, cells are 60 wide and start at 150.
      w = std::min((largeurAire - x) / int(longueur), largeurAire / 10);
      x = (largeurAire - w * int(longueur)) / 2;
    }
    ajuster(w);
    const bool choisi = m_nMotSelectionne >= 0;
    const gfx::Color couleurs[2] = {choisi ? kBleu : gfx::RGB(0, 0, 0), choisi ? kMarine : kVert};
    int c = 0;
    int px = m_rectTexte.left + x;
    for (char ch : texte) {
      if (ch == '_') {
        // Each underscore switches between the two colours, so in "ma_is_on" the letters "is" get
        // the second one.
        c ^= 1;
        continue;
      }
      lettre(px, ch, w, couleurs[c]);
      px += w;
    }
    return;
  }
  CourseIndex* cours = Cours();
  const int l = LocutionCourante();
  if (texte.empty() || !cours) return;
  const int nbMots = cours->GetNbMotsMinutes(l);
  if (nbMots > 0) {
    std::vector<std::string> mots;
    std::vector<int> positions;
    cours->DecouperMots(l, &mots, &positions);
    const int marque = m_pSerieCourante ? m_pSerieCourante->GetMotMarque() : -1;
    // The timing's length value is a letter's width (the word finder counts it once a letter).
    int wmin = largeurAire;
    for (int i = 0; i < nbMots && i < int(mots.size()); ++i)
      if (!mots[size_t(i)].empty()) wmin = std::min(wmin, std::max(1, cours->GetDureeMot(largeurAire, l, i)));
    ajuster(wmin);
    for (int i = 0; i < nbMots && i < int(mots.size()); ++i) {
      const int x = m_rectTexte.left + cours->GetDebutMot(largeurAire, l, i);
      const std::string& mot = mots[size_t(i)];
      if (mot.empty()) continue;
      const int w = std::max(1, cours->GetDureeMot(largeurAire, l, i));
      gfx::Color c = gfx::RGB(0, 0, 0);
      if (i == m_nMotSelectionne) c = kBleu;
      // Letters that a course's timing puts past the area are left out.
      const int fin = std::min(int(m_rectTexte.right), x + w * int(mot.size()));
      if (i == marque && fin > x) {
        dc->FillSolidRect({x, m_rectTexte.top, fin, m_rectTexte.bottom}, Couleur(gfx::RGB(209, 0, 0)));
        c = gfx::RGB(255, 255, 255);
      }
      for (size_t k = 0; k < mot.size() && x + int(k + 1) * w <= fin; ++k) lettre(x + int(k) * w, mot[k], w, c);
    }
    return;
  }
  // The text was checked as non-empty above, so the division is defined, and the cell is at least
  // one pixel wide.
  const int w = std::max(1, largeurAire / int(texte.size()));
  ajuster(w);
  for (size_t k = 0; k < texte.size(); ++k) lettre(m_rectTexte.left + int(k) * w, texte[k], w, gfx::RGB(0, 0, 0));
}

// ---- the mouse

void CEntraineDlg::ChoisirMotTexte(gfx::Point p) {
  if (IsGenreMot()) {
    m_nMotSelectionne = 0;
    const int w = m_courbeModele.GetClientRect().Width();
    m_courbeModele.DebutSelection(0, nullptr);
    m_courbeModele.FinSelection(w, nullptr);
    m_courbePrise.DebutSelection(0, nullptr);
    m_courbePrise.FinSelection(w, nullptr);
    RedessinerTexte();
    PostMessage(ui::WM_COMMAND, kCmdModele);
    return;
  }
  CourseIndex* c = Cours();
  const int l = LocutionCourante();
  if (!c || l <= 0 || c->GetNbMotsMinutes(l) == 0 || !m_pModele) return;
  const int largeur = m_rectTexte.Width();
  const long x = p.x - m_rectTexte.left;
  std::string mot;
  long debut = 0, fin = 0;
  int index = -1;
  c->GetMotAuTemps(l, x, largeur, &mot, &debut, &fin, &index);
  const int w = m_courbeModele.GetClientRect().Width();
  m_nMotSelectionne = index;
  // The selection counts from 0 while the place counts words from 1 and uses 0 for none, so index
  // 2 is stored as word 3.
  m_place.SetMot(index >= 0 ? index + 1 : 0);
  m_place.SetTexte(index >= 0 ? mot : std::string());
  // The bounds come back in text-area pixels and are scaled to the curve: with a 600-pixel text
  // and a 300-pixel curve, 120 to 240 becomes 60 to 120.
  const int x1 = largeur > 0 ? int(int64_t(debut) * w / largeur) : 0;
  const int x2 = largeur > 0 ? int(int64_t(fin) * w / largeur) : 0;
  m_courbeModele.DebutSelection(x1, nullptr);
  m_courbeModele.FinSelection(x2, nullptr);
  m_courbePrise.DebutSelection(x1, nullptr);
  m_courbePrise.FinSelection(x2, nullptr);
  RedessinerTexte();
  MettreAJourBoutons();
  if (index >= 0 || x2 > x1) PostMessage(ui::WM_COMMAND, kCmdModele);
}

void CEntraineDlg::OnLButtonDown(ui::UINT flags, gfx::Point p) {
  if (m_bModeVideo) {
    // A click on the screen (the film's own clicks come through the hook) ends the video mode.
    QuitterModeVideo(true);
    return;
  }
  const bool dansModele = m_rectModele.Contains(p), dansPrise = m_rectPrise.Contains(p);
  if (dansModele || dansPrise) {
    // A selection drawn by hand replaces the word picked in the text, so that word is dropped from
    // the highlight and, in a phrase, from the place.
    if (m_nMotSelectionne >= 0) {
      m_nMotSelectionne = -1;
      if (IsGenrePhrase()) m_place.SetMot(0);
      MettreAJourBoutons();
      RedessinerTexte();
    }
    const gfx::Rect& r = dansModele ? m_rectModele : m_rectPrise;
    const int x = p.x - r.left;
    // Both curves take the same selection, so the learner compares the same stretch of model and
    // take.
    m_courbeModele.DebutSelection(x, nullptr);
    m_courbePrise.DebutSelection(x, nullptr);
    // With the mouse captured, the drag goes on outside the pane until OnLButtonUp releases it.
    SetCapture();
    m_bCapture = true;
    return;
  }
  if (m_rectTexte.Contains(p)) {
    ChoisirMotTexte(p);
    return;
  }
  CVueAvecReco::OnLButtonDown(flags, p);
}

void CEntraineDlg::OnMouseMove(ui::UINT flags, gfx::Point p) {
  if (m_bCapture) {
    const int x = std::clamp(p.x - m_rectModele.left, 0, std::max(0, m_rectModele.Width() - 1));
    m_courbeModele.EtendreSelection(x, nullptr);
    m_courbePrise.EtendreSelection(x, nullptr);
    return;
  }
  CVueAvecReco::OnMouseMove(flags, p);
}

void CEntraineDlg::OnLButtonUp(ui::UINT flags, gfx::Point p) {
  if (m_bCapture) {
    m_bCapture = false;
    ReleaseCapture();
    const int x = std::clamp(p.x - m_rectModele.left, 0, std::max(0, m_rectModele.Width() - 1));
    m_courbeModele.FinSelection(x, nullptr);
    m_courbePrise.FinSelection(x, nullptr);
    return;
  }
  CVueAvecReco::OnLButtonUp(flags, p);
}

void CEntraineDlg::OnLButtonDblClk(ui::UINT flags, gfx::Point p) {
  // This comparison depends on the order of the genre constants: those from kLocutionQuestion to
  // kMotExercice must stay next to each other.
  if (m_rectTexte.Contains(p) && m_nGenre >= kLocutionQuestion && m_nGenre <= kMotExercice) {
    OnBascule();
    return;
  }
  if (m_rectTexte.Contains(p) && m_nGenre == kPartieExercice) {
    // Unlike OnBascule this leaves m_nChoixMenu as it was, so unless that choice is 1, GetContexte
    // can carry on with the word picked in the text.
    PosterCommande(kCmdPrononciation);
    return;
  }
  CVueAvecReco::OnLButtonDblClk(flags, p);
}

bool CEntraineDlg::OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) {
  ui::Desktop* d = ui::Desktop::Current();
  if (d && !m_bModeVideo && (w == this || w == &m_courbeModele || w == &m_courbePrise)) {
    // The test uses this window's coordinates even when the pointer is over a child pane, since
    // the stored rectangles are relative to this window.
    const gfx::Point p = ScreenToClient(d->GetCursorPos());
    if (m_rectModele.Contains(p) || m_rectPrise.Contains(p)) {
      CurseurGlobal().Afficher(kCurseurPane);
      return true;
    }
    if (m_rectTexte.Contains(p)) {
      CurseurGlobal().Afficher(kCurseurTexte);
      return true;
    }
  }
  return CVueAvecReco::OnSetCursor(w, hitTest, message);
}

// ---- switching and the menu

CContexte* CEntraineDlg::GetContexte() {
  if (m_nGenre == kAucun || m_nGenre == kAucun7 || m_nGenre == kEchec) return nullptr;
  auto* p = new CContextePronon(m_place);
  p->SetMode(m_place.GetMode());
  p->SetValeur(m_place.GetValeur());
  p->SetTexte(m_place.GetTexte());
  p->SetIndexGlossaire(m_nIndexGlossaire);
  const int c = m_nChoixMenu;
  switch (m_nGenre) {
    case kMotLocution:
      if (c == 1) {
        // Dropping the word makes SetContexte take the whole locution next time.
        p->SetMot(0);
        p->SetIndexGlossaire(-1);
        p->SetTexte("");
      }
      break;
    case kMotGlossaire:
      if (c == 1) p->SetValeur(1);
      break;
    case kMotExercice:
      if (c == 1 || c >= 5) {
        // Choice 1 opens the first part, and choices from 5 up name a part directly: 7 gives part
        // 3.
        p->SetPartie(c == 1 ? 1 : c - 4);
        p->SetIndexGlossaire(-1);
        p->SetTexte("");
      }
      break;
    case kPartieExercice:
      if (c == 1) {
        p->SetPartie(0);
        p->SetColonne(1);
        p->SetMot(1);
        p->SetIndexGlossaire(-1);
        p->SetTexte("");
      } else if (m_nMotSelectionne >= 0) {
        int mot = -1;
        CContexte q = m_place;
        q.SetIndexGlossaire(-1);
        GetGlossaire().ChercherMotSonore(&q, &mot);
        // The exercise place is thrown away for a fresh one that carries only the glossary index,
        // so the word is treated as a plain glossary word.
        delete p;
        p = new CContextePronon();
        p->SetIndexGlossaire(mot);
      }
      break;
    case kLocutionQuestion:
    case kLocutionCours:
      if (c == 1) {
        int mot = -1;
        // A selected word with a sound stays in the place, so the switch leads to that word;
        // without one, the value 1 makes IsEntrainable refuse the place.
        if (m_place.GetMot() == 0 || !GetGlossaire().ChercherMotSonore(&m_place, &mot)) p->SetValeur(1);
      }
      break;
    default: break;
  }
  if (c == 2) p->SetValeur(1);
  return p;
}

void CEntraineDlg::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  CVueAvecReco::CompleterMenuContextuel(menu, p, fenetre);
  auto* base = dynamic_cast<BaseMenu*>(menu);
  if (!base) return;
  m_bMenuSuspendu = false;
  // The activity is suspended while the menu is open without setting m_bPause. m_bMenuSuspendu
  // remembers this, so that OnChoixMenuContextuel knows whether it has something to resume.
  if (!m_bPause) {
    m_nActiviteSuspendue = m_nActivite;
    ArreterActivite();
    m_bMenuSuspendu = true;
  }
  const gfx::Point client = ScreenToClient(p);
  // The word under the pointer is selected first, so the entries added below refer to it.
  if (m_rectTexte.Contains(client) && m_nGenre != kMotExercice) ChoisirMotTexte(client);
  if (m_nGenre == kMotExercice && m_pVideo) base->AjouterItemId(kMenuVideo, kIconeVideo, kMenuVideo);
  const bool surVideo = m_pVideo && m_rectVideo.Contains(client);
  const bool permis = IsCommandEnabled(kCmdPrononciation);
  if (permis && !surVideo) {
    int mot = -1;
    if ((m_nGenre == kLocutionQuestion || m_nGenre == kLocutionCours) && m_place.GetMot() != 0 &&
        GetGlossaire().ChercherMotSonore(&m_place, &mot))
      base->AjouterItemId(kTexteMotSonore, kIconePronon, kMenuMot, GetGlossaire().GetTexteMot(mot));
    if (m_nGenre == kPartieExercice && m_nMotSelectionne >= 0 && GetGlossaire().ChercherMotSonore(&m_place, &mot) &&
        !GetGlossaire().LireContexte(mot).empty())
      base->AjouterItemId(kTexteMotSonore, kIconePronon, kMenuMot, GetGlossaire().GetTexteMot(mot));
    if (m_nGenre == kMotExercice) {
      auto* sous = new BaseMenu();
      // LocutionPartie reads the part from m_place, so the loop changes it for each label and the
      // saved copy puts the place back afterwards.
      CContextePronon garde = m_place;
      for (int partie = 1; partie <= 7; ++partie) {
        if (!ExistePartie(partie)) continue;
        m_place.SetPartie(partie);
        CourseIndex* c = Cours();
        const int l = LocutionPartie();
        // A part whose locution cannot be found is labelled with its number. The command is
        // kMenuPartie plus the part, which OnChoixMenuContextuel turns back into a choice.
        sous->AjouterItem(c && l > 0 ? c->GetTexteLocution(l) : std::to_string(partie), 0, kMenuPartie + unsigned(partie));
      }
      m_place = garde;
      base->AjouterSousMenuId(kTexteParties, kIconePronon, sous);
    }
  }
  if (permis) base->AjouterItemId(kTextePhonetique, kIconeChoix, kMenuChoix);
}

// Rewrites the menu's command into the one the application should run and records the choice that
// GetContexte will read. Commands that lead to another screen do not resume the cycle; other
// outcomes do if the menu had suspended it.
void CEntraineDlg::OnChoixMenuContextuel(unsigned& commande) {
  if (commande == kMenuVideo) {
    // Zero leaves no further command to run, as the film is switched right here.
    commande = 0;
    m_bMenuSuspendu = false;
    BasculerModeVideo();
  } else if (commande == kMenuChoix) {
    m_nChoixMenu = 2;
    commande = kCmdPrononciation;
  } else if (commande == kMenuMot) {
    m_nChoixMenu = 3;
    commande = kCmdPrononciation;
  } else if (commande == kMenuForme) {
    m_nChoixMenu = 4;
    commande = kCmdDictionnaire;
  } else if (commande > kMenuPartie && commande <= kMenuPartie + 8) {
    // 1137 is kMenuPartie minus 4, so part 3 arrives as 1144 and becomes choice 7, which
    // GetContexte turns back into part 3.
    m_nChoixMenu = int(commande) - 1137;
    commande = kCmdPrononciation;
  } else if (m_bMenuSuspendu) {
    m_bMenuSuspendu = false;
    if (m_nActiviteSuspendue == kPrise) PostMessage(ui::WM_COMMAND, kCmdPrise);
    else PostMessage(ui::WM_COMMAND, kCmdModele);
  }
}
