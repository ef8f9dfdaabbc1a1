/*
 * Shows the dictionary entry of one glossary word across the two pages of the reference book.
 * Placing the page loads the skin, chooses the word, looks it up and lays the entry out as one
 * tall text, which is then counted off in columns as high as a page. Drawing shows two of those
 * columns at a time, and the page commands move from one pair to the next. The glossary form index
 * decides the word throughout, and the column figures must be computed before drawing or paging
 * relies on them.
 */
#include "content/reference/VueDico.h"

#include <algorithm>

#include "content/data/Glossaire.h"
#include "content/data/SonMot.h"
#include "content/reference/Dictionnaire.h"
#include "content/reference/Livre.h"
#include "content/reference/PageLivre.h"
#include "content/reference/VueGramDico.h"
#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/ui/Menu.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/widgets/BaseMenu.h"

VLS_IMPLEMENT_SERIAL(CVueDico, CVueSprite, 1)

namespace {

constexpr unsigned kCommandeDialogue = 3784, kCommandeContexteDico = 3790;
constexpr unsigned kTexteEcouter = 4893, kTexteContexteDico = 4889;


}  // namespace

CVueDico::CVueDico() : CVueSprite("GraDi") {}
CVueDico::~CVueDico() = default;

CVueGramDico* CVueDico::Livre() const { return LivreDe(this); }

void CVueDico::Serialize(archive::Archive& ar) {
  CVueSprite::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nForme;
  } else {
    int32_t f = -1;
    ar >> f;
    // A saved index that the present glossary does not have becomes -1, no word, and ChoisirMot
    // finds another one later.
    m_nForme = (f >= 0 && f < GetGlossaire().GetNbFormes()) ? f : -1;
  }
}

gfx::Rect CVueDico::GetZoneGauche() const { return PageGaucheDans(this); }
gfx::Rect CVueDico::GetZoneDroite() const { return PageDroiteDans(this); }

void CVueDico::PreCharger(CStorage& stockage) { stockage.Descendre("Dico", false, true); }

// For an English course "to go" is looked up as "go". The length test keeps a bare "to " from
// becoming an empty word, and other languages keep their text whole.
std::string CVueDico::MotCherche(const std::string& texte, int langueCours) {
  const bool anglais = langueCours == kLangueAnglaisUK || langueCours == kLangueAnglaisUS;
  if (anglais && texte.size() > 3 && base::StartsWithI(texte, "to ")) return texte.substr(3);
  return texte;
}

// A line that would fit only in part is not counted: a page 500 high with lines of 18 holds 27.
// The result is at least 1, so it can serve as a divisor.
int CVueDico::LignesParColonne(int hauteurPage, int hauteurLigne) {
  if (hauteurLigne <= 0) return 1;
  return std::max(1, hauteurPage / hauteurLigne);
}

// A started column counts as a whole one: 60 lines at 27 per column make 3 columns. No lines still
// make one column.
int CVueDico::NombreColonnes(int lignes, int parColonne) {
  if (lignes <= 0) return 1;
  parColonne = std::max(1, parColonne);
  return lignes / parColonne + (lignes % parColonne ? 1 : 0);
}

// Several forms can belong to one word; this goes from the form shown to its word, or to -1 when
// the form is out of range or names a word past the glossary's end.
int CVueDico::MotDeForme() const {
  const CGlossaire& g = GetGlossaire();
  if (m_nForme < 0 || m_nForme >= g.GetNbFormes()) return -1;
  const int mot = g.GetFormes()[size_t(m_nForme)].mot;
  return mot < g.GetNbMots() ? mot : -1;
}

// Tries the given context first, then the book's glossary context. If neither leads to a form, the
// present form stays, and the first form of the glossary is taken only when there was none.
void CVueDico::ChoisirMot(CContexte* contexte) {
  const CGlossaire& g = GetGlossaire();
  auto premiereForme = [&](int mot) {
    for (int f = 0; f < g.GetNbFormes(); ++f)
      if (g.GetFormes()[size_t(f)].mot == mot) return f;
    return -1;
  };
  if (contexte) {
    const int w = contexte->GetIndexGlossaire();
    // A context without a glossary index is matched by its own word instead.
    const int f = w < 0 ? g.GetFormeNeutre(contexte->GetMot32()) : premiereForme(w);
    if (f >= 0) {
      m_nForme = f;
      return;
    }
  }
  if (CVueGramDico* l = Livre())
    if (CContexte* c = l->GetContexteGlossaire()) {
      const int w = c->GetIndexGlossaire();
      // The book hands over a context that this method must free, so the index is read before the
      // deletion.
      delete c;
      const int f = w >= 0 ? premiereForme(w) : -1;
      if (f >= 0) m_nForme = f;
    }
  if (m_nForme < 0 && g.GetNbFormes() > 0) m_nForme = 0;
}

void CVueDico::SetContexte(CContexte* contexte) { ChoisirMot(contexte); }

// Allocates a new context on each call and keeps no pointer to it, so the caller has to release
// it. Null means no form is chosen.
CContexte* CVueDico::GetContexte() {
  if (m_nForme < 0) return nullptr;
  auto* c = new CContexte;
  c->SetIndexGlossaire(MotDeForme());
  return c;
}

void CVueDico::AfficherTraduction() {
  m_nPlanche = 0;
  // With no context given, the book's glossary word, if it has one, replaces a form chosen earlier
  // through SetContexte.
  ChoisirMot(nullptr);
  m_nColonnes = 1;
  m_nLignes = 0;
  m_bEntree = false;
  m_texteEntree.clear();
  m_texte.Vider();
  // This method can run again on the same page, so the windows of the previous word are removed
  // and their pointers cleared before new ones are made.
  for (CFenTexte** f : {&m_pInconnu, &m_pTete})
    if (*f) {
      m_fenetres.Supprimer(*f);
      *f = nullptr;
    }
  const gfx::Rect gauche = GetZoneGauche();
  Invalider(gauche.Union(GetZoneDroite()));

  const int langueCours = LangueCours();
  const std::string mot = MotCherche(GetGlossaire().GetTexteFormeNeutre(m_nForme), langueCours);
  m_police = TheTablePolices()[11];
  m_police.SetTaille(10, true);
  const dict::Provider* d = GetDictionnaire();
  if (d && !mot.empty()) {
    const unsigned cpCours = GetCodePageLangue(langueCours);
    // The glossary text is in the course language's code page and the lookup takes UTF-8.
    // Definitions are joined one per line; newlines left at the end are dropped, as they would
    // count as lines and could add a blank column.
    for (const dict::Entry& e : d->Lookup(base::ToUtf8(cpCours, mot))) {
      if (!m_texteEntree.empty()) m_texteEntree += "\n";
      m_texteEntree += e.definition;
    }
    while (!m_texteEntree.empty() && m_texteEntree.back() == '\n') m_texteEntree.pop_back();
  }
  if (!m_texteEntree.empty()) {
    // Laid out in the font's code page, each line of the entry a line of the layout or more.
    const std::string texte = base::FromUtf8(CodePageDuCharset(m_police.GetCharset()), m_texteEntree);
    // The entry is laid out once at the left page's width and cut into columns only when drawn.
    // The minimum of 1 covers the empty rectangle obtained outside a book.
    m_texte.SetMiseEnPage(std::max(1, gauche.Width()), 1 << 20, false, 0, false, true);
    m_texte.SetMarges(0, 0, 0, 0);
    m_texte.Composer(texte, &m_police, 0, false);
    m_nLignes = int(m_texte.GetLignes().size());
  }
  if (m_nLignes > 0) {
    m_bEntree = true;
    // The column height is a whole number of line steps, so the cut falls between two lines: with
    // a step of 18 and 27 lines it is 486, even on a page 500 high.
    const int h = m_texte.GetHauteurPolice() + m_police.GetExternalLeading();
    const int m = LignesParColonne(gauche.Height(), h);
    m_nLignesParColonne = m;
    m_nColonnes = NombreColonnes(m_nLignes, m);
    m_nHauteurColonne = h * m;
  } else {
    m_nHauteurColonne = 0;
  }
  // An entry of one column takes the right page: the left one shows the word looked up, in the
  // look's section size and ink, with the unknown-word text under it.
  int y = gauche.top;
  if (m_nColonnes <= 1 && m_nForme >= 0) {
    m_policeTete = TheTablePolices()[9];
    m_policeTete.SetTaille(12, true);
    m_pTete = m_fenetres.CreerFenTexte(gauche, 2, this, false, 0, 0, 0, 1);
    if (m_pTete) {
      const gfx::Size s = m_pTete->SetTexte(GetGlossaire().GetTexteFormeNeutre(m_nForme), &m_policeTete, 0, false,
                                            nullptr, true);
      m_pTete->SetCouleurs(gfx::PALETTERGB(27, 73, 101), CTexte::kAucuneCouleur);
      // The window was created as large as the page and now shrinks to its text. A heading 20 high
      // leaves the next text starting 30 below the top.
      m_pTete->DeplacerRect(gauche.left, y, gauche.right, y + s.cy);
      y += s.cy + s.cy / 2;
    }
  }
  // Reached without a dictionary, without a match, or when the entry gives no lines.
  if (!m_bEntree) {
    m_pInconnu = m_fenetres.CreerFenTexte({gauche.left, y, gauche.right, gauche.bottom}, 1, this, false, 0, 0, 0, 1);
    if (m_pInconnu) m_pInconnu->SetTexte(ChargerChaine(kTexteInconnu), &m_police, 0, false, nullptr, true);
  }
  BoutonsPage();
}

void CVueDico::BoutonsPage() {
  CVueGramDico* l = Livre();
  if (!l) return;
  // Pairs of columns are numbered from 0: 3 columns give a last pair of 1, and a single column
  // gives 0, which disables both buttons.
  const int dernier = (m_nColonnes + 1) / 2 - 1;
  l->ActiverBoutonPage(CVueGramDico::kPagePrecedente, m_nPlanche > 0);
  l->ActiverBoutonPage(CVueGramDico::kPageSuivante, m_nPlanche < dernier);
}

void CVueDico::PlancheSuivante() {
  if (m_nPlanche < (m_nColonnes + 1) / 2 - 1) ++m_nPlanche;
  Invalider(GetZoneGauche().Union(GetZoneDroite()));
  BoutonsPage();
}

void CVueDico::PlanchePrecedente() {
  if (m_nPlanche > 0) --m_nPlanche;
  Invalider(GetZoneGauche().Union(GetZoneDroite()));
  BoutonsPage();
}

gfx::Rect CVueDico::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  // Without a dictionary the page is placed but gets neither skin nor text, and Demarrer then
  // declines to start.
  if (!IsDictionaryLibraryLoaded()) return CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  if (CVueGramDico* l = Livre()) l->Invalider(l->GetBandeSousPages());
  gfx::Rect r = CVueSprite::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  Charger(FichierLivre());
  AfficherTraduction();
  return r;
}

bool CVueDico::Demarrer() {
  if (!IsDictionaryLibraryLoaded()) {
    // The command is posted in place of the normal start, and false tells the caller that the page
    // did not start.
    PosterCommande(int(kCommandeDialogue));
    return false;
  }
  return CVueSprite::Demarrer();
}

void CVueDico::DessinerZone(const gfx::Rect* r) {
  CVueSprite::DessinerZone(r);
  if (!m_pDC || !m_bEntree || !IsDictionaryLibraryLoaded()) return;
  const gfx::Rect zone = (r ? *r : GetClientRect());
  const gfx::Rect g = GetZoneGauche(), d = GetZoneDroite();
  // The clip box gets the same origin shift as the column clips below, so that the last line can
  // restore it with SetClip.
  const gfx::Rect avant = m_pDC->GetClipBox().Offset(m_pDC->GetOrigin());
  // Column k of the entry is its lines k x m to k x m + m - 1: the layout drawn shifted up by k
  // column heights, seen through a window one column high.
  auto colonne = [&](const gfx::Rect& page, int k) {
    const gfx::Rect fenetre = gfx::Rect{page.left, page.top, page.right, page.top + m_nHauteurColonne}.Intersect(zone);
    if (fenetre.IsEmpty()) return;
    m_pDC->SetClip(fenetre.Offset(m_origine).Offset(m_pDC->GetOrigin()));
    m_texte.Dessiner(*m_pDC, page.left + m_origine.x, page.top - m_nHauteurColonne * k + m_origine.y);
  };
  if (m_nColonnes <= 1) {
    colonne(d, 0);
  } else {
    // With 3 columns, pair 1 puts column 2 on the left and leaves the right page without text.
    colonne(g, 2 * m_nPlanche);
    if (2 * m_nPlanche + 1 < m_nColonnes) colonne(d, 2 * m_nPlanche + 1);
  }
  m_pDC->SetClip(avant);
}

bool CVueDico::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  // Only commands being carried out are handled here; state queries, which come with a cmdUi, go
  // to the base class.
  if (!cmdUi) {
    if (id == ui::UINT(CVueGramDico::kPageSuivante)) return PlancheSuivante(), true;
    if (id == ui::UINT(CVueGramDico::kPagePrecedente)) return PlanchePrecedente(), true;
    if (id == kCommandeEcouter) {
      const int mot = MotDeForme();
      if (mot >= 0) JouerMot(GetGlossaire(), mot);
      return true;
    }
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}

void CVueDico::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) {
  (void)p;
  (void)fenetre;
  const int mot = MotDeForme();
  if (!menu || mot < 0) return;
  const CGlossaire& g = GetGlossaire();
  // The word must be marked as having a sound and the sound file must exist, otherwise neither
  // menu entry is added.
  const bool son = g.GetMots()[size_t(mot)].HasSon() && base::FileExists(g.GetFichierSon());
  const std::string titre = g.GetTexteFormeNeutre(m_nForme);
  if (son) BaseMenu::AjouterA(menu, kTexteEcouter, 13, kCommandeEcouter, titre);
  CVueGramDico* l = Livre();
  // The context is read last, only once the command is enabled and both files are known to exist.
  if (l && l->IsCommandEnabled(kCommandeContexteDico) && son && base::FileExists(g.GetFichierContexte()) &&
      !g.LireContexte(mot).empty())
    BaseMenu::AjouterA(menu, kTexteContexteDico, 15, kCommandeContexteDico, titre);
}

std::string CVueDico::GetTitre() { return ChargerChaine(kTexteTitre); }
