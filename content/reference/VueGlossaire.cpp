/*
 * Shows the glossary one letter at a time, as rows of text windows cut into pages. Placer picks
 * the letter and page from the selection, Paginer turns the letter's forms into the ranges held in
 * m_debuts and m_fins, and AfficherPage rebuilds the windows of one range. Whatever changes the
 * letter must run Paginer before AfficherPage, since the page number has meaning only against the
 * current ranges. Hover and clicks find their way from a window back to its form through the
 * window's context number, so an entry and its translation react as one row.
 */
#include "content/reference/VueGlossaire.h"

#include <algorithm>
#include <cstdio>

#include "content/data/Glossaire.h"
#include "content/data/SonMot.h"
#include "content/reference/Dictionnaire.h"
#include "content/reference/PageLivre.h"
#include "content/reference/VueGramDico.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/ui/Menu.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"

VLS_IMPLEMENT_SERIAL(CVueGlossaire, CVueSprite, 1)

namespace {

// The look's colours: body text, ink for the header, sky for the hover outline, sun under the
// selected row.
constexpr gfx::Color kTexte = gfx::PALETTERGB(20, 33, 61);
constexpr gfx::Color kEncre = gfx::PALETTERGB(27, 73, 101);
constexpr gfx::Color kCiel = gfx::PALETTERGB(95, 168, 211);
constexpr gfx::Color kSoleil = gfx::PALETTERGB(255, 209, 102);
// Entries in the look's section size, translations in its body size.
constexpr unsigned kTexteContexte = 4889, kTexteOngletDico = 5060;
constexpr unsigned kCommandeContexte = 3790, kCommandeTraduction = 3793;
// Layout height given to the texts that Paginer measures: 16384 pixels, far above a page, so that
// a long entry is measured whole.
constexpr int kHauteurMesure = 1 << 14;


// The glossary text in memory for the length of a batch of reads.
class TexteCharge {
 public:
  // Loads only when the text is not in memory yet, and remembers having done so: an inner holder
  // then leaves the text alone, and the one that loaded it releases it at the end of its scope.
  TexteCharge() : m_bCharge(!GetGlossaire().IsTexteCharge()) {
    if (m_bCharge) GetGlossaire().ChargerTexte();
  }
  ~TexteCharge() {
    if (m_bCharge) GetGlossaire().LibererTexte();
  }
  // A copy would carry the flag too and release the text a second time.
  TexteCharge(const TexteCharge&) = delete;
  TexteCharge& operator=(const TexteCharge&) = delete;

 private:
  bool m_bCharge;
};

// Paginer measures this very string and AfficherPage shows it. Building the text differently in
// one of them would make the rows disagree with the page cuts.
std::string TexteEntree(int forme) {
  const CGlossaire& g = GetGlossaire();
  const std::string complement = g.GetComplementForme(forme);
  std::string t = g.GetTexteFormeNeutre(forme);
  if (!complement.empty()) t += " " + complement;
  return t;
}

// Keeps the low 16 bits. Zero gives an empty text, a value under 256 is taken as a code page byte
// as it stands, and a higher one is converted from UTF-16 to code page 1252: 0x41 gives "A",
// 0x0152 gives the single byte 0x8C.
std::string CaractereLettre(uint32_t c) {
  c &= 0xFFFF;
  if (c == 0) return {};
  if (c < 256) return std::string(1, char(c));
  return base::FromUtf16(1252, std::u16string(1, char16_t(c)));
}

}  // namespace

// The header height and the two row fonts depend on the screen or the font table. Placer sets them
// again, so the values given here serve only until the page is placed.
CVueGlossaire::CVueGlossaire() : CVueSprite("GraDi") {
  const int largeur = GetLargeurEcranPolices();
  m_policeBouton = TheTablePolices()[9];
  m_policeBouton.SetTaille(13, true);
  m_policeLettre = TheTablePolices()[9];
  m_policeLettre.SetTaille(13, true);
  m_nHauteurEntete = largeur <= 640 ? 25 : 40;
  PreparerPolices();
}

// Must run before Paginer, whose row heights come from these two fonts.
void CVueGlossaire::PreparerPolices() {
  m_policeEntree = TheTablePolices()[9];
  m_policeTraduction = TheTablePolices()[11];
}

CVueGlossaire::~CVueGlossaire() = default;

// May be null, so the callers test the result before using it.
CVueGramDico* CVueGlossaire::Livre() const { return LivreDe(this); }

// Only the selection is stored here; Placer finds the letter and the page again from it. A stored
// number that the present glossary does not have becomes -1: with 200 forms, 250 is read as no
// selection.
void CVueGlossaire::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nSelection;
  } else {
    int32_t s = -1;
    ar >> s;
    m_nSelection = (s >= 0 && s < GetGlossaire().GetNbFormes()) ? s : -1;
  }
}

gfx::Rect CVueGlossaire::GetZoneEntrees() const { return PageGaucheDans(this); }
gfx::Rect CVueGlossaire::GetZoneTraductions() const { return PageDroiteDans(this); }

// The answer counts twice: Paginer uses it to measure the rows and AfficherPage to create the
// translation windows. Without a book there are no translations.
bool CVueGlossaire::TraductionsMontrees() {
  // The translations fill the right page of the spread whenever the translation is allowed.
  CVueGramDico* l = Livre();
  return l && l->IsCommandEnabled(kCommandeTraduction);
}

// A letter ends just before the first form of the next one, and the last letter ends with the
// glossary. With first forms 0, 12, 12 and 30 forms, the letters give 0 to 11, 12 to 11 (none) and
// 12 to 29. A letter number out of range gives {0, -1}, which also reads as none.
std::pair<int, int> CVueGlossaire::Formes(int lettre) const {
  const CGlossaire& g = GetGlossaire();
  const auto& lettres = g.GetLettres();
  const int n = g.GetNbFormes();
  if (lettre < 0 || lettre >= int(lettres.size())) return {0, -1};
  const int debut = std::min<int>(lettres[size_t(lettre)].premiereForme, n);
  int fin = lettre + 1 < int(lettres.size()) ? int(lettres[size_t(lettre) + 1].premiereForme) - 1 : n - 1;
  fin = std::min(fin, n - 1);
  return {debut, fin};
}

// ---- loading and placing

void CVueGlossaire::PreCharger(CStorage& stockage) { stockage.Descendre("Glossaire", false, true); }

// Makes the row of letters by loading the one button element 1500 again for each letter, then
// giving each copy its own place, id and character. The loop stops at the first button that fails
// to load, and m_nLettresChargees keeps how many letters really have one.
void CVueGlossaire::PostCharger(CStorage& stockage) {
  m_nLettresChargees = 0;
  const gfx::Rect zone = stockage.LireRectElement(kZoneLettres);
  const int n = std::min(GetGlossaire().GetNbLettres(), kNombreLettresMax);
  int espacement = 0;
  bool calcule = false;
  for (int i = 0; i < n; ++i) {
    auto* b = new CBoutonDeSprite;
    if (!b->Charger(this, stockage, std::to_string(kPremiereLettre))) {
      // Not handed to the page yet, so it must be deleted here.
      delete b;
      break;
    }
    const int w = b->GetSprite() ? b->GetSprite()->GetRect(false).Width() : 0;
    // Worked out once, from the width of the first button. In a zone 500 wide with 25 letters and
    // buttons 20 wide, the step is 480 / 24 = 20, and the last button ends exactly at the right
    // edge.
    if (!calcule) {
      // One letter has no neighbour to space from.
      espacement = n > 1 ? std::max(0, (zone.Width() - w) / (n - 1)) : 0;
      calcule = true;
    }
    const int x = zone.left + i * espacement;
    b->Deplacer(x, zone.top);
    b->SetId(kPremiereLettre + i);
    // The depth follows the letter's rank; Placer and ChangerLettre shift the chosen letter from
    // this value by 2.
    if (CSprite* s = b->GetSprite()) s->SetProfondeur(i);
    b->SetTexte(0, 4, w, zone.Height(), CaractereLettre(GetGlossaire().GetCaractereLettre(i)), &m_policeBouton);
    AjouterBouton(b);
    ++m_nLettresChargees;
  }
}

gfx::Rect CVueGlossaire::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  if (CVueGramDico* l = Livre()) l->Invalider(l->GetBandeSousPages());
  gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  // The letter buttons must exist before GetBouton looks for the chosen one below.
  Charger(FichierLivre());
  m_nHauteurEntete = GetLargeurEcranPolices() <= 640 ? 25 : 40;
  PreparerPolices();
  // A selection, restored or set through SetContexte, overrides the letter that was open. The page
  // that holds it can be sought only after Paginer has cut that letter.
  if (m_nSelection >= 0) {
    const int lettre = GetGlossaire().GetLettre(m_nSelection);
    if (lettre >= 0) m_nLettre = lettre;
  }
  if (m_nLettre >= GetGlossaire().GetNbLettres()) m_nLettre = 0;
  // State 2 and a depth lowered by 2 mark the chosen letter. ChangerLettre undoes exactly this
  // with state 1 and plus 2, so letter 3 goes from depth 3 to 1 and back to 3.
  if (CBoutonDeSprite* b = GetBouton(kPremiereLettre + m_nLettre)) {
    const int profondeur = b->GetSprite() ? b->GetSprite()->GetProfondeur() : m_nLettre;
    b->SetEtat(b->GetEtat(), 2);
    if (CSprite* s = b->GetSprite()) s->SetProfondeur(profondeur - 2);
  }
  Paginer();
  // Looks for the range around the selection: with pages 12 to 19 and 20 to 29, form 23 opens page
  // 1. If no range holds it the page number stays, and is brought back to 0 when it lies past the
  // last page.
  if (m_nSelection >= 0)
    for (size_t p = 0; p < m_debuts.size(); ++p)
      if (m_debuts[p] <= m_nSelection && m_fins[p] >= m_nSelection) m_nPage = int(p);
  if (m_nPage >= int(m_debuts.size())) m_nPage = 0;
  AfficherPage();
  return r;
}

// The hover is dropped here and in Arreter, so no outline is carried over from one showing of the
// page to the next.
bool CVueGlossaire::Activer() {
  OublierSurvol();
  return CVueSprite::Activer();
}

bool CVueGlossaire::Arreter() {
  OublierSurvol();
  return CVueSprite::Arreter();
}

// ---- pages

void CVueGlossaire::Paginer() {
  // Fills pages greedily: rows are added until the next one would pass the height left under the
  // header. With 275 pixels and rows of 100, the third row brings the total to 300 and opens a new
  // page. Both vectors keep the same length, and there is at least one page on every path.
  m_debuts.clear();
  m_fins.clear();
  const auto [premiere, derniere] = Formes(m_nLettre);
  const gfx::Rect zone = GetZoneEntrees();
  const int hauteur = zone.Height() - m_nHauteurEntete;
  if (derniere < premiere) {
    // A letter without entries still has its (empty) page.
    m_debuts.push_back(premiere);
    m_fins.push_back(premiere - 1);
    return;
  }
  TexteCharge texte;
  const CGlossaire& g = GetGlossaire();
  CTexte entree, traduction;
  // The widths are those of the real columns, held to 1 at least, because the line breaks and so
  // the heights depend on them.
  entree.SetMiseEnPage(std::max(1, zone.Width()), kHauteurMesure, false, 0, false, true);
  traduction.SetMiseEnPage(std::max(1, GetZoneTraductions().Width()), kHauteurMesure, false, 0, false, true);
  const bool avecTraduction = TraductionsMontrees();
  int cumul = 0;
  m_debuts.push_back(premiere);
  for (int i = premiere; i <= derniere; ++i) {
    // A row is as tall as the taller of its two texts, the same rule AfficherPage uses to step
    // down the page.
    int ligne = entree.Composer(TexteEntree(i), &m_policeEntree, 0, false).cy;
    if (avecTraduction) ligne = std::max(ligne, traduction.Composer(g.GetTraductionFormeNeutre(i), &m_policeTraduction, 0, false).cy);
    cumul += ligne;
    // A row taller than the page still gets a page of its own: a page is never empty.
    if (cumul > hauteur && i > m_debuts.back()) {
      // The page closes before row i, and the height of that row becomes the starting total of the
      // new page.
      m_fins.push_back(i - 1);
      m_debuts.push_back(i);
      cumul = ligne;
    }
  }
  m_fins.push_back(derniere);
}

CFenTexte* CVueGlossaire::GetFenetreEntree(int forme) const {
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetContexte() == forme + 1) return f;
  return nullptr;
}

// The base is added to the entry's own number: the translation of form 4 carries 5 + 1048576 =
// 1048581.
CFenTexte* CVueGlossaire::GetFenetreTraduction(int forme) const {
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetContexte() == forme + 1 + kBaseTraduction) return f;
  return nullptr;
}

// Selection wins over hover, so a selected row keeps its sun background under the mouse. A null
// window is accepted because the searches by form return null for a row that is not on the page.
void CVueGlossaire::Colorer(CFenTexte* f, bool selection, bool survol) {
  if (!f) return;
  if (selection)
    f->SetCouleurs(kTexte, kSoleil);
  else if (survol)
    f->SetCouleurs(kEncre, CTexte::kAucuneCouleur);
  else
    f->SetCouleurs(kTexte, CTexte::kAucuneCouleur);
}

void CVueGlossaire::AfficherPage() {
  const gfx::Rect entrees = GetZoneEntrees(), traductions = GetZoneTraductions();
  Invalider(entrees);
  Invalider(traductions);
  // These pointers designate windows of m_fenetres, so they are cleared before the windows are
  // removed; otherwise the next hover or drawing would use a dead window.
  m_pSurvolEntree = m_pSurvolTraduction = nullptr;
  m_pCompteur = nullptr;
  m_fenetres.SupprimerTout();
  if (m_debuts.empty()) Paginer();
  // Brings a page number left from another cut back into the ranges, since it indexes m_debuts and
  // m_fins below.
  m_nPage = std::clamp<int>(m_nPage, 0, std::max(0, int(m_debuts.size()) - 1));

  TexteCharge texte;
  const CGlossaire& g = GetGlossaire();
  const int milieu = entrees.left + entrees.Width() / 2;
  if (CFenTexte* f = m_fenetres.CreerFenTexte({entrees.left, entrees.top, milieu, entrees.top + m_nHauteurEntete}, 1,
                                              this, false, 0, 1, 0, 0)) {
    f->SetTexte(CaractereLettre(g.GetCaractereLettre(m_nLettre)), &m_policeLettre, 0, true, nullptr, true);
    f->SetCouleurs(kEncre, CTexte::kAucuneCouleur);
  }

  const bool avecTraduction = TraductionsMontrees();
  int y = entrees.top + m_nHauteurEntete;
  if (!m_debuts.empty()) {
    // Row windows are numbered from 100 up, clear of the header's letter (1) and the counter (2).
    ui::UINT id = 100;
    for (int i = m_debuts[size_t(m_nPage)]; i <= m_fins[size_t(m_nPage)]; ++i) {
      const bool choisie = i == m_nSelection;
      int hauteur = 0;
      // The window is first created down to the bottom of the area, then cut to the height that
      // SetTexte returns. Mouse hits are tested on the window rectangles, so they must not reach
      // over the rows below.
      if (CFenTexte* f = m_fenetres.CreerFenTexte({entrees.left, y, entrees.right, entrees.bottom}, id++, this, false, 0,
                                                  0, 0, 1)) {
        const gfx::Size s = f->SetTexte(TexteEntree(i), &m_policeEntree, i + 1, false, nullptr, true);
        f->DeplacerRect(entrees.left, y, entrees.right, y + s.cy);
        Colorer(f, choisie, false);
        hauteur = s.cy;
      }
      if (avecTraduction)
        if (CFenTexte* f = m_fenetres.CreerFenTexte({traductions.left, y, traductions.right, traductions.bottom}, id++,
                                                    this, false, 0, 0, 0, 1)) {
          const gfx::Size s = f->SetTexte(g.GetTraductionFormeNeutre(i), &m_policeTraduction, i + 1 + kBaseTraduction,
                                          false, nullptr, true);
          f->DeplacerRect(traductions.left, y, traductions.right, y + s.cy);
          Colorer(f, choisie, false);
          hauteur = std::max(hauteur, s.cy);
        }
      // Both columns go on from the same line: an entry 18 high beside a translation 54 high moves
      // the next row down by 54.
      y += hauteur;
    }
  }
  char compteur[32];
  // An empty letter reads 1/1.
  std::snprintf(compteur, sizeof compteur, "%d/%d", m_nPage + 1, std::max(1, int(m_debuts.size())));
  m_pCompteur = m_fenetres.CreerFenTexte({milieu, entrees.top, entrees.right, entrees.top + m_nHauteurEntete}, 2, this,
                                         false, 2, 1, 0, 0);
  if (m_pCompteur) {
    m_pCompteur->SetTexte(compteur, &m_policeLettre, 0, true, nullptr, true);
    m_pCompteur->SetCouleurs(kEncre, CTexte::kAucuneCouleur);
  }

  if (CVueGramDico* l = Livre()) {
    // The page buttons run on from letter to letter, so each goes dead only at an end of the
    // glossary. Forwards, the next letter must also have its button: with 60 letters and 50
    // buttons, letter index 49 is the last one.
    const int derniereLettre = GetGlossaire().GetNbLettres() - 1;
    l->ActiverBoutonPage(CVueGramDico::kPagePrecedente, m_nPage > 0 || m_nLettre > 0);
    l->ActiverBoutonPage(CVueGramDico::kPageSuivante,
                         m_nPage + 1 < int(m_debuts.size()) || m_nLettre < std::min(derniereLettre, m_nLettresChargees - 1));
  }
}

// Asking for the current letter or one that does not exist does nothing, and keeps page and
// selection. With derniere the letter opens on its last page, which lets a reader leaf backwards
// across letters.
void CVueGlossaire::ChangerLettre(int lettre, bool derniere) {
  if (lettre == m_nLettre || lettre < 0 || lettre >= GetGlossaire().GetNbLettres()) return;
  AttenteLivre attente;
  if (CBoutonDeSprite* b = GetBouton(kPremiereLettre + m_nLettre)) {
    const int p = b->GetSprite() ? b->GetSprite()->GetProfondeur() : 0;
    b->SetEtat(b->GetEtat(), 1);
    if (CSprite* s = b->GetSprite()) s->SetProfondeur(p + 2);
  }
  if (CBoutonDeSprite* b = GetBouton(kPremiereLettre + lettre)) {
    const int p = b->GetSprite() ? b->GetSprite()->GetProfondeur() : lettre;
    b->SetEtat(b->GetEtat(), 2);
    if (CSprite* s = b->GetSprite()) s->SetProfondeur(p - 2);
  }
  m_nLettre = lettre;
  // The selection belonged to the letter being left.
  m_nSelection = -1;
  Paginer();
  // Read after Paginer, which leaves at least one page, so the result is never negative.
  m_nPage = derniere ? int(m_debuts.size()) - 1 : 0;
  AfficherPage();
}

void CVueGlossaire::OnLettre(int lettre) { ChangerLettre(lettre, false); }

// Past the last page of a letter, goes on to the first page of the next. Turning a page within the
// letter drops the selection, which would otherwise be out of sight.
void CVueGlossaire::PageSuivante() {
  OublierSurvol();
  if (m_nPage + 1 < int(m_debuts.size())) {
    ++m_nPage;
    m_nSelection = -1;
    AfficherPage();
  } else if (m_nLettre + 1 < std::min(GetGlossaire().GetNbLettres(), kNombreLettresMax)) {
    ChangerLettre(m_nLettre + 1, false);
  }
}

// Before the first page of a letter comes the last page of the one before it.
void CVueGlossaire::PagePrecedente() {
  OublierSurvol();
  if (m_nPage > 0) {
    --m_nPage;
    AfficherPage();
  } else if (m_nLettre > 0) {
    ChangerLettre(m_nLettre - 1, true);
  }
}

// ---- drawing, hover, clicks

void CVueGlossaire::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC) return;
  const gfx::Rect zone = r ? *r : GetClientRect();
  // The clip in force is kept, shifted by the origin into the coordinates SetClip takes, and put
  // back at the end so that later drawing is not held to this zone.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  m_pDC->SetClip(zone.Offset(m_origine).Offset(m_pDC->GetOrigin()));
  const gfx::Rect e = GetZoneEntrees().Offset(m_origine);
  // The rule lies 4 pixels above the end of the header: with a header of 40 starting at 100, it is
  // drawn at 136.
  const int y = e.top + m_nHauteurEntete - 4;
  const int trait = GetLargeurEcranPolices() >= 1024 ? 2 : 1;
  m_pDC->FillSolidRect({e.left, y, e.right, y + trait}, kEncre);
  for (CFenTexte* f : {m_pSurvolEntree, m_pSurvolTraduction}) {
    if (!f) continue;
    const gfx::Rect c = f->GetRectInParent().Offset(m_origine).Inflate(-1, -1);
    // Thickness comes from nested frames, each one pixel further in.
    for (int i = 0; i < trait; ++i) m_pDC->FrameRect(c.Inflate(-i, -i), gfx::Brush::Solid(kCiel));
  }
  m_pDC->SetClip(avant);
}

void CVueGlossaire::OublierSurvol() {
  CFenTexte* e = m_pSurvolEntree;
  CFenTexte* t = m_pSurvolTraduction;
  // Cleared before the repaint, so that DessinerZone no longer finds an outline to draw; the local
  // copies still serve to give the windows back their resting colours.
  m_pSurvolEntree = m_pSurvolTraduction = nullptr;
  for (CFenTexte* f : {e, t})
    if (f) {
      // Undoes the numbering of either column: 5 and 1048581 both give form 4.
      const int forme = (f->GetContexte() > kBaseTraduction ? f->GetContexte() - kBaseTraduction : f->GetContexte()) - 1;
      Colorer(f, forme == m_nSelection, false);
      Invalider(f->GetRectInParent());
    }
}

// Finds the window under the mouse and from it both halves of the row, so that entry and
// translation light up together. The header's letter and the counter carry context 0 and are
// passed over.
void CVueGlossaire::OnMouseMove(ui::UINT flags, gfx::Point p) {
  CVueSprite::OnMouseMove(flags, p);
  CFenTexte* sous = nullptr;
  for (CFenTexte* f : m_fenetres.GetFenetres())
    if (f->GetContexte() > 0 && f->GetRectInParent().Contains(p)) sous = f;
  CFenTexte* entree = nullptr;
  CFenTexte* traduction = nullptr;
  if (sous) {
    const int n = sous->GetContexte();
    const int forme = (n > kBaseTraduction ? n - kBaseTraduction : n) - 1;
    entree = GetFenetreEntree(forme);
    traduction = GetFenetreTraduction(forme);
  }
  // Still on the same row: nothing is repainted, which spares a redraw at each mouse move.
  if (entree == m_pSurvolEntree && traduction == m_pSurvolTraduction) {
    if (sous) CurseurGlobal().SetType(3);
    return;
  }
  OublierSurvol();
  if (!sous) {
    CurseurGlobal().SetType(0);
    return;
  }
  m_pSurvolEntree = entree;
  m_pSurvolTraduction = traduction;
  for (CFenTexte* f : {entree, traduction})
    if (f) {
      const int n = f->GetContexte();
      const int forme = (n > kBaseTraduction ? n - kBaseTraduction : n) - 1;
      Colorer(f, forme == m_nSelection, true);
      Invalider(f->GetRectInParent());
    }
  CurseurGlobal().SetType(3);
}

// A click on either half of a row selects the same form. The word is spoken even when the form was
// already selected, so clicking again repeats it.
void CVueGlossaire::OnClicTexte(CFenTexte* fenetre, int mot) {
  (void)fenetre;
  if (mot <= 0) return;
  const int entree = mot > kBaseTraduction ? mot - kBaseTraduction : mot;
  const int forme = entree - 1;
  if (forme < 0 || forme >= GetGlossaire().GetNbFormes()) return;
  if (forme != m_nSelection) {
    const int ancienne = m_nSelection;
    m_nSelection = forme;
    Colorer(GetFenetreEntree(ancienne), false, false);
    Colorer(GetFenetreTraduction(ancienne), false, false);
    Colorer(GetFenetreEntree(forme), true, false);
    Colorer(GetFenetreTraduction(forme), true, false);
  }
  InvaliderTout();
  const CGlossaire& g = GetGlossaire();
  const int leMot = g.GetFormes()[size_t(forme)].mot;
  // The form's word index is checked before it is used, since a form may have no valid word; the
  // sound file must exist as well.
  if (m_bSonClic && leMot >= 0 && leMot < g.GetNbMots() && g.GetMots()[size_t(leMot)].HasSon() &&
      base::FileExists(g.GetFichierSon()))
    JouerMot(g, leMot);
  // Silence lasts for one click only.
  m_bSonClic = true;
}

ui::LRESULT CVueGlossaire::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  // The message carries the text window in w and its context number in l.
  if (msg == WM_FENTEXTE_CLIC) {
    OnClicTexte(reinterpret_cast<CFenTexte*>(w), int(l));
    return 0;
  }
  return CVueSprite::WindowProc(msg, w, l);
}

bool CVueGlossaire::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  // Commands are carried out only when cmdUi is null; a query about a command's state goes to the
  // base class. Letter ids run from 1500 to 1549.
  if (!cmdUi) {
    if (id >= ui::UINT(kPremiereLettre) && id < ui::UINT(kPremiereLettre + kNombreLettresMax)) {
      OnLettre(int(id) - kPremiereLettre);
      return true;
    }
    if (id == ui::UINT(CVueGramDico::kPageSuivante)) return PageSuivante(), true;
    if (id == ui::UINT(CVueGramDico::kPagePrecedente)) return PagePrecedente(), true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

// ---- context

void CVueGlossaire::SetContexte(CContexte* contexte) {
  // Sets the selection only; Placer turns it into a letter and a page. A context whose word is not
  // in the glossary leaves the former selection.
  int forme = -1;
  if (contexte && GetGlossaire().ChercherFormeNeutre(contexte, &forme)) m_nSelection = forme;
}

// Each call with a selection makes a new object, which passes to the caller. It holds the index of
// the word, not of the form, or -1 when the form has no valid word.
CContexte* CVueGlossaire::GetContexte() {
  if (m_nSelection < 0) return nullptr;
  auto* c = new CContexte;
  const CGlossaire& g = GetGlossaire();
  const int mot = m_nSelection < g.GetNbFormes() ? g.GetFormes()[size_t(m_nSelection)].mot : -1;
  c->SetIndexGlossaire(mot >= 0 && mot < g.GetNbMots() ? mot : -1);
  return c;
}

bool CVueGlossaire::IsTraduisible() { return GetGlossaire().GetMode() == 2; }

std::string CVueGlossaire::GetTitre() { return ChargerChaine(kTexteTitre); }

void CVueGlossaire::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  if (auto* f = dynamic_cast<CFenTexte*>(fenetre)) {
    // Opening the menu on a row selects it without speaking. The flag is set again here because
    // OnClicTexte can return before doing so.
    m_bSonClic = false;
    OnClicTexte(f, f->GetContexte());
    m_bSonClic = true;
  }
  if (!menu) return;
  const CGlossaire& g = GetGlossaire();
  if (m_nSelection >= 0 && m_nSelection < g.GetNbFormes()) {
    const int mot = g.GetFormes()[size_t(m_nSelection)].mot;
    const bool son = mot >= 0 && mot < g.GetNbMots() && g.GetMots()[size_t(mot)].HasSon();
    CVueGramDico* l = Livre();
    // Reading the context comes last, after the tests that can rule the entry out without it.
    if (l && l->IsCommandEnabled(kCommandeContexte) && son && base::FileExists(g.GetFichierSon()) &&
        base::FileExists(g.GetFichierContexte()) && !g.LireContexte(mot).empty())
      BaseMenu::AjouterA(menu, kTexteContexte, 15, kCommandeContexte, g.GetTexteFormeNeutre(m_nSelection));
    if (IsDictionaryLibraryLoaded()) BaseMenu::AjouterA(menu, kTexteOngletDico, 14, CVueGramDico::kOngletDico);
  }
  // The exercise entries of the page (command 3791) are the application's part of the menu.
  (void)p;
}
