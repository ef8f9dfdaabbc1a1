/*
 * Draws the rows of an owner-drawn list and chooses the cursor shown over them. Creer stores the
 * row height and the mode that MeasureItem and DrawItem read later. DrawItem takes the row's
 * stored text, turns its leading number into a symbol through the process-wide phonetic table, and
 * hands each piece to Ecrire, whose returned width places the next piece. Mouse moves set or
 * release the item cursor and are then passed on to the parent.
 */
#include "speech/phonetic/PrononciationListBox.h"

#include <cstdlib>

#include "platform/ui/Desktop.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "speech/phonetic/CodePhonetique.h"
#include "speech/phonetic/Phonetic.h"

namespace {
constexpr int kPolicePhonetique = 15;
constexpr int kPoliceTexte = 9;
constexpr int kCurseurItem = 3;

// Palette-relative on palette displays, where the program's palette is realised.
gfx::Color Couleur(int r, int g, int b) {
  return TablePalettes::Instance().globale ? gfx::PALETTERGB(r, g, b) : gfx::RGB(r, g, b);
}
}  // namespace

CPrononciationListBox::CPrononciationListBox() { CreerPhonetiqueGlobal(); }

bool CPrononciationListBox::Creer(ui::Window* parent, int hauteurItem, ui::UINT id, bool phonetique) {
  // Both values are stored before Create, because a fixed-height owner-drawn list asks for its row
  // height while it is being created.
  m_nHauteur = hauteurItem;
  m_bPhonetique = phonetique;
  // LBS_HASSTRINGS makes the list keep the item texts; DrawItem depends on it to read them back
  // with GetText.
  const unsigned style = lb::WS_CHILD | lb::WS_VSCROLL | lb::WS_TABSTOP | lb::LBS_NOTIFY | lb::LBS_SORT |
                         lb::LBS_OWNERDRAWFIXED | lb::LBS_HASSTRINGS | lb::LBS_USETABSTOPS |
                         lb::LBS_DISABLENOSCROLL;
  ClearClassCursor();  // the program's cursor handling decides
  return Create(style, {0, 0, 0, 0}, parent, id);
}

void CPrononciationListBox::MeasureItem(ui::MEASUREITEMSTRUCT* m) {
  if (m) m->itemHeight = ui::UINT(m_nHauteur);
}

int CPrononciationListBox::Ecrire(gfx::Canvas& dc, CPolice& police, bool facePhonetique, int x, const gfx::Rect& r,
                                  const std::string& texte, gfx::Color couleur) {
  const PoliceFace* face = police.GetFace();
  if (!face || texte.empty()) return 0;
  // A row 20 high with a face 14 high starts the text 3 below the top; a face taller than the row
  // starts above it.
  const int y = r.top + (r.Height() - police.GetHauteur()) / 2;
  if (facePhonetique) {
    const std::u16string u = PhonetiqueVersUnicode(texte);
    face->Dessiner(dc, x, y, u, 0, couleur, false, 0);
    return face->Largeur(u, 0);
  }
  police.Dessiner(dc, x, y, texte, 0, couleur);
  return police.Largeur(texte);
}

void CPrononciationListBox::DrawItem(ui::DRAWITEMSTRUCT* d) {
  // A change of focus alone draws nothing. An empty list can still ask for a draw with item -1,
  // which the GetText test below turns away.
  if (!d || !d->hDC || (d->itemAction != ui::ODA_DRAWENTIRE && d->itemAction != ui::ODA_SELECT)) return;
  std::string texte;
  if (GetText(int(d->itemID), texte) == lb::LB_ERR) return;
  bool marque = false;
  // The '%' must go before the number is read: strtol would stop at it and answer 0.
  if (!texte.empty() && texte[0] == '%') {
    texte.erase(0, 1);
    marque = true;
  }
  gfx::Canvas& dc = *d->hDC;
  if (const gfx::Palette* palette = TablePalettes::Instance().globale.get())
    if (ui::Desktop* desk = ui::Desktop::Current()) desk->RealizePalette(*palette);
  const gfx::Rect r = d->rcItem;
  // The selection keeps its mark while the box has the focus too (after a click or the arrow
  // keys), in the look's selection colour, which the 8-bit palettes hold.
  const bool choisi = (d->itemState & ui::ODS_SELECTED) != 0;
  dc.FillSolidRect(r, choisi ? Couleur(255, 209, 102) : Couleur(255, 255, 255));
  const gfx::Rect zone{r.left + m_nHauteur, r.top, r.right, r.bottom};
  TablePolices& polices = TheTablePolices();
  if (!m_bPhonetique) {
    Ecrire(dc, polices[kPoliceTexte], false, zone.left, zone, texte, Couleur(0, 0, 0));
    return;
  }
  std::string premier = texte, mot;
  const size_t blanc = texte.find(' ');
  CPhonetic* table = GetPhonetiqueGlobal();
  // Without a table, a blank, or a number before the blank, the whole text is drawn in the
  // symbol's place and the word stays empty.
  if (blanc != std::string::npos && blanc > 0 && table) {
    premier = table->GetAPI(std::strtol(texte.substr(0, blanc).c_str(), nullptr, 10));
    mot = texte.substr(blanc + 1);
  }
  const gfx::Color phonetique = choisi ? kCouleurPhonetiqueChoisie : kCouleurPhonetique;
  const gfx::Color vert =
      Couleur(gfx::GetRValue(phonetique), gfx::GetGValue(phonetique), gfx::GetBValue(phonetique));
  Ecrire(dc, polices[marque ? kPolicePhonetique : kPoliceTexte], marque, zone.left, zone, premier, vert);
  // The word starts three row heights from the row's left edge: with rows 20 high, the symbol
  // stands at 20 and the word at 60.
  int x = zone.left + 2 * m_nHauteur;
  size_t debut = 0;
  // Empty parts draw nothing but still count in the alternation: "_p_ark" gives "" (black), "p"
  // (coloured), "ark" (black). At the last part `fin` is the size, so `debut` passes it and the
  // loop ends.
  for (int rang = 0; debut <= mot.size(); ++rang) {
    size_t fin = mot.find('_', debut);
    if (fin == std::string::npos) fin = mot.size();
    const std::string part = mot.substr(debut, fin - debut);
    if (!part.empty())
      x += Ecrire(dc, polices[kPoliceTexte], false, x, zone, part, rang % 2 == 0 ? Couleur(0, 0, 0) : vert);
    debut = fin + 1;
  }
}

void CPrononciationListBox::CurseurHorsItem() {
  CDovraneCursor& c = CurseurGlobal();
  c.FinControle();
  if (c.IsAttente()) c.DebutAttente();
  else c.Afficher(c.GetType());
}

void CPrononciationListBox::OnMouseMove(ui::UINT flags, gfx::Point p) {
  int sous = -1;
  for (int i = GetTopIndex(); i < GetCount(); ++i) {
    gfx::Rect r;
    GetItemRect(i, &r);
    if (r.top >= GetClientRect().bottom) break;
    // The 2-pixel inset leaves a thin border around each row that counts as outside it.
    if (r.Inflate(-2, -2).Contains(p)) {
      sous = i;
      break;
    }
  }
  CDovraneCursor& c = CurseurGlobal();
  if (sous >= 0) {
    // A wait cursor stays on show, but the item cursor is recorded as the control's either way.
    if (!c.IsAttente()) c.Afficher(kCurseurItem);
    c.SetControle(kCurseurItem);
  } else {
    CurseurHorsItem();
  }
  ListeDessinee::OnMouseMove(flags, p);
  if (ui::Window* parent = GetParent()) {
    // The point goes through screen coordinates because the parent expects the message in its own
    // client area.
    const gfx::Point q = parent->ScreenToClient(ClientToScreen(p));
    parent->SendMessage(ui::WM_MOUSEMOVE, flags, ui::MAKELPARAM(q.x, q.y));
  }
}

void CPrononciationListBox::OnNcMouseMove(ui::UINT hitTest, gfx::Point ecran) {
  CurseurHorsItem();
  ListeDessinee::OnNcMouseMove(hitTest, ecran);
}
