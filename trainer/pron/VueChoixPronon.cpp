/*
 * Lets the learner choose a sentence, a word or an exercise, and turns the chosen row into a
 * context for the trainer. SetContexte picks a provisional mode and a target from an earlier
 * place; Placer then loads the skin, checks what the course offers, corrects the mode and calls
 * Remplir. Remplir fills one of two lists, whose rows carry a number: a course-wide sentence
 * number, a word index or an exercise number. Ouvrir posts the training command, and GetContexte
 * converts the row's number according to m_nMode, so mode and list must always change together.
 */
#include "trainer/pron/VueChoixPronon.h"

#include <algorithm>

#include "content/data/Glossaire.h"
#include "coursedata/config/Configuration.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/enf/ENFReader.h"
#include "coursedata/lang/ResourceStrings.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "platform/base/Collation.h"
#include "platform/base/Path.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "trainer/pron/Services.h"

VLS_IMPLEMENT_SERIAL(CVueChoixPronon, CVueSprite, 1)

namespace {

constexpr uint16_t kIconeChoixPronon = 15;
constexpr int kPoliceEntete = 1;

const char* TexteChoix(unsigned numero) { return TheResourceStrings().ChargerTexte(numero); }

// Cuts the text at the first brace and strips blanks and tabs at both ends: "maison {f.}" becomes
// "maison". Text with nothing left gives an empty string.
std::string Rogner(std::string s) {
  const size_t accolade = s.find('{');
  if (accolade != std::string::npos) s.erase(accolade);
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// ---- CListeChoix

CListeChoix::~CListeChoix() = default;

bool CListeChoix::CreerListe(ui::Window* parent, int hauteurItem, ui::UINT id, bool phonetique) {
  if (!Creer(parent, hauteurItem, id, phonetique)) return false;
  // Entries keep the order they are given in.
  m_nStyle &= ~lb::LBS_SORT;
  return true;
}

int CListeChoix::Ajouter(const std::string& texte, int donnee) {
  const int i = AddString(texte);
  // The number goes in at the row AddString reports, so texts and numbers stay aligned. A failed
  // insertion leaves m_donnees untouched.
  if (i < 0 || size_t(i) > m_donnees.size()) return -1;
  m_donnees.insert(m_donnees.begin() + i, donnee);
  return i;
}

void CListeChoix::Vider() {
  ResetContent();
  m_donnees.clear();
}

int CListeChoix::GetDonnee(int index) const {
  return index >= 0 && index < int(m_donnees.size()) ? m_donnees[size_t(index)] : -1;
}

int CListeChoix::ChercherDonnee(int donnee) const {
  const auto it = std::find(m_donnees.begin(), m_donnees.end(), donnee);
  return it == m_donnees.end() ? -1 : int(it - m_donnees.begin());
}

// ---- CVueChoixPronon

CVueChoixPronon::CVueChoixPronon() : CVueSprite("CHOP") {}
CVueChoixPronon::~CVueChoixPronon() = default;

std::string CVueChoixPronon::GetFichierSkin() { return TheConfiguration().GetFichierEcran("CHOP"); }

std::string CVueChoixPronon::GetTitre() { return TexteChoix(kTexteTitre); }

std::vector<std::string> CVueChoixPronon::LireExercices() {
  std::vector<std::string> regles;
  std::string fichier;
  if (CListeExercice* l = GetListeExercice()) fichier = l->GetFichierExercice(10);
  // The exercise list's own file comes first, and the course folder is the fallback. The folder is
  // joined without a separator, so it has to end with one.
  if (fichier.empty())
    if (CourseIndex* c = CoursPronon()) fichier = c->GetDossierCours() + "EXERCICE\\Type10.enf";
  if (fichier.empty()) return regles;
  try {
    CENFReader lecteur(fichier);
    for (int n = 1; n <= 255; ++n) {
      const std::string v = lecteur.LireValeurSectionNumero(n, "Type10", "RULE", true);
      // Reading stops at the first number without a rule. The result therefore has no holes, and
      // entry n - 1 belongs to exercise n.
      if (v.empty()) break;
      regles.push_back(v);
    }
  } catch (const std::exception&) {
    // An unreadable file counts as no exercises; rules read before the failure are dropped too.
    regles.clear();
  }
  return regles;
}

std::vector<std::pair<std::string, int>> CVueChoixPronon::MotsEntrainables() {
  std::vector<std::pair<std::string, int>> mots;
  CGlossaire& g = GetGlossaire();
  if (g.GetNbMots() == 0 || !base::FileExists(g.GetFichierSon()) || !base::FileExists(g.GetFichierContexte())) return mots;
  // The glossary text is loaded just for this pass when it was not in memory, and released below
  // only in that case, so a text loaded by someone else stays available.
  const bool charge = g.IsTexteCharge();
  if (!charge) g.ChargerTexte();
  for (const CGlossaire::CFormeNeutre& f : g.GetFormes()) {
    const int w = f.mot;
    if (w < 0 || w >= g.GetNbMots()) continue;
    const CGlossaire::CMot& m = g.GetMots()[size_t(w)];
    // A word needs both a sound and a context to be trainable. Several forms may lead to the same
    // word; the removal of equal texts below deals with those repeats.
    if (!m.HasSon() || g.LireContexte(w).empty()) continue;
    const std::string texte = Rogner(g.GetTexteMot(w));
    if (!texte.empty()) mots.emplace_back(texte, w);
  }
  if (!charge) g.LibererTexte();
  // The list box's own order: without regard to case, accented letters beside their base.
  const unsigned page = CodePageDuCharset(uint8_t(g.GetCharset()));
  std::stable_sort(mots.begin(), mots.end(),
                   [page](const auto& a, const auto& b) { return base::CompareForList(page, a.first, b.first) < 0; });
  // Entries of equal text appear once.
  mots.erase(std::unique(mots.begin(), mots.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
             mots.end());
  return mots;
}

void CVueChoixPronon::SetContexte(CContexte* contexte) {
  // This is the starting choice when the context below says nothing more precise. Placer may still
  // change it once it knows which modes are available.
  m_nMode = LireExercices().empty() ? kPhrases : kExercices;
  m_nSelection = 0;
  if (!contexte) return;
  if (contexte->IsExercicePrononciation()) {
    m_nMode = kExercices;
    // The target is kept zero-based so that -1 can mean none; Remplir adds the 1 back when it
    // looks up the exercise number.
    m_nATrouver = contexte->GetNumeroExercice() - 1;
  } else if (contexte->GetIndexGlossaire() < 0 &&
             (contexte->IsQuestion() || contexte->IsLocution() || contexte->IsQuestionGenerale())) {
    m_nMode = kPhrases;
    if (contexte->IsLocution())
      if (CourseIndex* c = CoursPronon())
        m_nSelection = std::max(0, c->GetIndexLocutionQuestion(contexte->GetQuestion(), contexte->GetLocution()) - 1);
  } else if (contexte->GetIndexGlossaire() >= 0) {
    m_nMode = kMots;
    // An inflected form is found through its headword.
    int forme = -1;
    GetGlossaire().ChercherFormeNeutre(contexte, &forme);
    // In word mode the target is a form index, not a word index. If the search leaves it at -1,
    // EntreeDeForme rejects it and the first row is selected.
    m_nATrouver = forme;
  }
}

gfx::Rect CVueChoixPronon::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  const gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(GetFichierSkin());
  } catch (const std::exception& e) {
    MessageErreurFichier(e);
    // Without its skin the screen cannot be used, so the error is shown and the return to the home
    // screen is posted instead of run inside the placement.
    PosterCommande(kCmdAccueil);
    return r;
  }
  const bool mots = !MotsEntrainables().empty();
  SetBouton(kCmdMots, mots);
  // Exercises need trainable words as well as rules, so a course without usable glossary sounds
  // offers sentences alone.
  SetBouton(kCmdExercices, mots && !LireExercices().empty());
  if (m_nMode == kMots && !mots) m_nMode = kPhrases;
  if (m_nMode == kExercices && !IsBoutonActif(kCmdExercices)) m_nMode = kPhrases;
  MarquerBoutons();
  Remplir(m_nSelection);
  // The target serves for one fill. Left in place, it would override the selection on later visits
  // to the same mode.
  m_nATrouver = -1;
  return r;
}

void CVueChoixPronon::SetBouton(int id, bool actif) {
  // The state is stored even when the skin has no such button, because SetMode consults m_actifs
  // and not the sprite.
  if (id >= kCmdPhrases && id <= kCmdExercices) m_actifs[id - kCmdPhrases] = actif;
  if (CBoutonDeSprite* b = GetBouton(id)) b->SetActif(actif);
}

bool CVueChoixPronon::IsBoutonActif(int id) const {
  if (id == kCmdOuvrir) return IsOuvrirActif();
  if (id >= kCmdPhrases && id <= kCmdExercices) return m_actifs[id - kCmdPhrases];
  return true;
}

bool CVueChoixPronon::IsOuvrirActif() const { return m_bOuvrir; }

void CVueChoixPronon::MarquerBoutons() {
  for (int id = kCmdPhrases; id <= kCmdExercices; ++id)
    if (CBoutonDeSprite* b = GetBouton(id)) b->SetEtat(b->GetEtat(), id - kCmdPhrases == m_nMode ? 2 : 1);
  if (CBoutonDeSprite* b = GetBouton(kBoutonPhonetique)) {
    b->SetEtat(3);
    b->SetVisible(m_nMode == kExercices);
  }
}

bool CVueChoixPronon::Activer() {
  TablePolices& polices = TheTablePolices();
  auto hauteur = [&](int i) {
    CPolice& p = polices[i];
    // A missing or negative ratio counts as 1, which avoids a division by zero.
    const float ratio = p.GetRatio() > 0 ? p.GetRatio() : 1.0f;
    return int(float(p.GetTaille()) / 10.0f / ratio);
  };
  const int h9 = std::max(8, hauteur(9)), h15 = std::max(8, hauteur(15));
  // The font size is in tenths of a point, and 96 / 72 turns points into pixels. A size of 120
  // with ratio 1 gives h9 = 12 and rows of int(27.2) = 27 pixels. The lists are created once and
  // survive later activations.
  if (!m_liste.IsCreated()) m_liste.CreerListe(this, int(1.7 * h9 * 96 / 72), kIdListe, false);
  if (!m_listeExercices.IsCreated())
    m_listeExercices.CreerListe(this, int(1.8 * std::max(h9, h15) * 96 / 72), kIdListeExercices, true);
  return CVueSprite::Activer();
}

void CVueChoixPronon::PostCharger(CStorage& stockage) {
  try {
    m_rectListes = stockage.LireRectElement(kRectListes);
    m_rectTitre = stockage.LireRectElement(kRectTitre);
  } catch (const std::exception&) {
    // If either rectangle cannot be read, both become empty: the lists shrink to nothing and
    // DessinerZone skips the heading.
    m_rectListes = m_rectTitre = {};
  }
  if (m_liste.IsCreated()) m_liste.MoveWindow(m_rectListes);
  if (m_listeExercices.IsCreated()) m_listeExercices.MoveWindow(m_rectListes);
}

bool CVueChoixPronon::Demarrer() {
  if (IsAffichage8Bits()) AppliquerPalette();
  return CVueSprite::Demarrer();
}

void CVueChoixPronon::Remplir(int selection) {
  CDovraneCursor& curseurs = CurseurGlobal();
  curseurs.DebutAttente();
  // Both lists are hidden and emptied before the mode is looked at, so the list of the previous
  // mode cannot stay visible or keep old rows.
  m_liste.ShowWindow(ui::SW_HIDE);
  m_listeExercices.ShowWindow(ui::SW_HIDE);
  m_liste.Vider();
  m_listeExercices.Vider();
  CListeChoix* liste = &m_liste;
  if (m_nMode == kMots) {
    m_strEntete = TexteChoix(kTexteMots);
    for (const auto& [texte, mot] : MotsEntrainables()) m_liste.Ajouter(texte, mot);
    // A target that is found wins over the selection passed in; one that is not found leaves that
    // selection alone.
    if (const int i = EntreeDeForme(m_nATrouver); i >= 0) selection = i;
  } else if (m_nMode == kExercices) {
    liste = &m_listeExercices;
    m_strEntete = TexteChoix(kTexteExercices);
    const std::vector<std::string> regles = LireExercices();
    for (size_t n = 0; n < regles.size(); ++n) m_listeExercices.Ajouter(regles[n], int(n + 1));
    if (m_nATrouver >= 0)
      if (const int i = m_listeExercices.ChercherDonnee(m_nATrouver + 1); i >= 0) selection = i;
  } else {
    m_strEntete = TexteChoix(kTextePhrases);
    if (CourseIndex* c = CoursPronon())
      for (int l = 1; l <= c->GetNbLocutionsTotal(); ++l) m_liste.Ajouter(c->GetTexteLocution(l), l);
  }
  if (liste->GetCount() == 0 && m_nMode != kPhrases) {
    // Nothing of that kind: the sentences are shown instead.
    curseurs.FinAttente();
    m_nMode = kPhrases;
    MarquerBoutons();
    Remplir(0);
    return;
  }
  // A remembered row may lie beyond a list that has become shorter; it is then brought back to the
  // last row, or to 0 for an empty list.
  m_nSelection = std::clamp(selection, 0, std::max(0, liste->GetCount() - 1));
  if (liste->GetCount() > 0) liste->SetCurSel(m_nSelection);
  m_bOuvrir = liste->GetCount() > 0;
  if (CBoutonDeSprite* b = GetBouton(kCmdOuvrir)) b->SetActif(m_bOuvrir);
  liste->ShowWindow(ui::SW_SHOW);
  if (!m_rectTitre.IsEmpty()) Invalider(m_rectTitre);
  curseurs.FinAttente();
}

int CVueChoixPronon::EntreeDeForme(int forme) const {
  const CGlossaire& g = GetGlossaire();
  if (forme < 0 || forme >= g.GetNbFormes()) return -1;
  const int mot = g.GetFormes()[size_t(forme)].mot;
  // The word index is the sure match. The text search below serves words that MotsEntrainables
  // dropped in favour of an entry with the same text, and trims the form in the same way so that
  // the two can be equal.
  if (const int i = m_liste.ChercherDonnee(mot); i >= 0) return i;
  // Its word may have given way to another of the same text.
  const std::string texte = Rogner(g.GetTexteFormeNeutre(forme));
  std::string t;
  for (int i = 0; i < m_liste.GetCount(); ++i)
    if (m_liste.GetText(i, t) != lb::LB_ERR && t == texte) return i;
  return -1;
}

void CVueChoixPronon::SetMode(int mode) {
  if (mode < kPhrases || mode > kExercices || mode == m_nMode) return;
  // A mode without content is refused here, so a command sent other than by its greyed button has
  // no effect either.
  if (!IsBoutonActif(kCmdPhrases + mode)) return;
  m_nMode = mode;
  MarquerBoutons();
  InvaliderTout();
  Remplir(0);
}

void CVueChoixPronon::Ouvrir() {
  if (!m_bOuvrir || GetListe().GetCount() == 0) return;
  // The row is remembered before the command is posted, since GetContexte falls back on it when
  // the list has no current row.
  m_nSelection = std::max(0, GetListe().GetCurSel());
  PosterCommande(kCmdPrononciation);
}

CContexte* CVueChoixPronon::GetContexte() {
  CListeChoix& liste = GetListe();
  const int i = std::max(0, liste.GetCurSel() >= 0 ? liste.GetCurSel() : m_nSelection);
  const int donnee = liste.GetDonnee(i);
  // An empty list ends here with null. Zero is accepted, because it is a valid word index. The
  // caller owns the context that is returned.
  if (donnee < 0) return nullptr;
  auto* p = new CContextePronon();
  if (m_nMode == kPhrases) {
    CourseIndex* c = CoursPronon();
    int q = 0, n = 0, k = 0;
    if (!c || !c->GetPositionLocution(donnee, &q, &n, &k)) {
      delete p;
      return nullptr;
    }
    p->SetType(CContexte::typeLocution);
    p->SetQuestion(q);
    // The course-wide number becomes a rank within its question: for sentence 37 in a question
    // whose first sentence is 35, the result is 3.
    p->SetLocution(donnee - c->GetIndexLocutionQuestion(q, 1) + 1);
    p->SetMode(0);
  } else if (m_nMode == kMots) {
    p->SetIndexGlossaire(donnee);
  } else {
    p->SetExercice(10, donnee);
    p->SetElement(1);
  }
  return p;
}

void CVueChoixPronon::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  CVueSprite::CompleterMenuContextuel(menu, p, fenetre);
  auto* base = dynamic_cast<BaseMenu*>(menu);
  CListeChoix& liste = GetListe();
  if (!base || fenetre != &liste || !IsCommandEnabled(kCmdPrononciation)) return;
  const gfx::Point c = liste.ScreenToClient(p);
  const int h = std::max(1, liste.GetItemHeight());
  // The row under the pointer is found from the scroll position: with top row 5, height 27 and y =
  // 60, it is 5 + 2 = 7. Points below the last entry add nothing to the menu.
  const int i = liste.GetTopIndex() + c.y / h;
  if (i < 0 || i >= liste.GetCount()) return;
  // The row is selected first because GetContexte, called below, describes the current row.
  liste.SetCurSel(i);
  if (m_nMode == kPhrases) {
    base->AjouterItemId(kTexteParties, kIconeChoixPronon, kCmdPrononciation);
    return;
  }
  // The context is needed just for the search, so it is freed on return. The entry is added only
  // when a word with sound is found for that place, and it shows the word's text.
  std::unique_ptr<CContexte> place(GetContexte());
  int mot = -1;
  if (place && GetGlossaire().ChercherMotSonore(place.get(), &mot))
    base->AjouterItemId(kTexteMotSonore, kIconeChoixPronon, kCmdPrononciation, GetGlossaire().GetTexteMot(mot));
}

void CVueChoixPronon::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  CDibDC* dc = GetBuffer();
  if (!dc || m_rectTitre.IsEmpty() || m_strEntete.empty()) return;
  // A partial redraw that does not touch the heading leaves it alone; a null rectangle means that
  // the whole view is redrawn.
  if (r && !m_rectTitre.Intersects(*r)) return;
  CPolice& police = TheTablePolices()[kPoliceEntete];
  if (!police.GetFace()) return;
  const gfx::Color c = TablePalettes::Instance().globale ? gfx::PALETTERGB(20, 33, 61) : gfx::RGB(20, 33, 61);
  police.Dessiner(*dc, m_rectTitre.left, m_rectTitre.top + (m_rectTitre.Height() - police.GetHauteur()) / 2, m_strEntete,
                  0, c);
}

bool CVueChoixPronon::OnCmdMsg(ui::UINT id, ui::CmdUI* cmd) {
  switch (int(id)) {
    case kCmdPhrases:
    case kCmdMots:
    case kCmdExercices:
      // A non-null cmd is a question about the command's state: the id is reported as handled, but
      // nothing is run.
      if (!cmd) SetMode(int(id) - kCmdPhrases);
      return true;
    case kCmdOuvrir:
      if (!cmd) Ouvrir();
      return true;
    default: return CVueSprite::OnCmdMsg(id, cmd);
  }
}

ui::LRESULT CVueChoixPronon::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == ui::WM_COMMAND && (ui::LOWORD(w) == kIdListe || ui::LOWORD(w) == kIdListeExercices)) {
    // The low word is the list's id and the high word its notification. A double click opens the
    // row; other notifications from the two lists end here without reaching the base class.
    if (ui::HIWORD(w) == lb::LBN_DBLCLK) Ouvrir();
    return 0;
  }
  return CVueSprite::WindowProc(msg, w, l);
}
