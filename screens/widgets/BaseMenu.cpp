/*
 * Each added item stores its text, insert and icon number at the same index of three parallel
 * vectors, and that index travels as the menu's item data so that drawing can find them again.
 * Measuring and drawing share one layout routine, called without a canvas to measure and with one
 * to paint, so sizes and drawn text agree. The pictures live in one process-wide holder that the
 * first constructor fills and every menu then reads; explicit reloading replaces them for all
 * menus at once.
 */
#include "screens/widgets/BaseMenu.h"

#include <algorithm>

#include "coursedata/base/BaseConfig.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "screens/buttons/DibButton.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"

namespace {
// The look's selection: the sun, with body text on it.
constexpr gfx::Color kSurbrillance = teinte::Palette(teinte::kSoleil);
constexpr gfx::Color kTexteSurbrillance = teinte::Palette(teinte::kTexte);
constexpr gfx::Color kFace = gfx::RGB(192, 192, 192);
constexpr gfx::Color kIconeTransparente = gfx::RGB(255, 0, 255);
constexpr int kIcone = 20;

// A line is the font height plus the extra spacing the font asks for between lines.
int HauteurLigne(const CPolice& p) { return p.GetHauteur() + p.GetExternalLeading(); }

struct Ressources {
  bool chargees = false;
  gfx::Img fond;
  gfx::Img icones;
};
// The function-local static is built on first use, so no menu can meet it before it is
// constructed.
Ressources& LesRessources() {
  static Ressources r;
  return r;
}

// Any other id gives an empty name, which the loader takes as a request for no icons.
std::string NomRessource(int id) {
  switch (id) {
    case 333: return "ICONSMENU";
    case 332: return "ICONSMENUMASK";
    default: return {};
  }
}

// The background over `r`: the picture tiled from the menu's corner, or the face colour.
void DessinerFond(gfx::Canvas& dc, const gfx::Rect& r) {
  const gfx::Img& fond = LesRessources().fond;
  if (fond.IsEmpty()) dc.FillSolidRect(r, kFace);
  else dc.DrawTiled(fond, r, {0, 0});
}
}  // namespace

void BaseMenu::ChargerRessources(const std::string& dossier, int idIcones, int idMasque) {
  Ressources& r = LesRessources();
  // Set before anything is read, so a failed load also counts as done and later constructors do
  // not try the files again.
  r.chargees = true;
  // Old pictures are dropped first: whatever fails below is left empty instead of keeping the
  // previous load.
  r.fond = gfx::Img();
  r.icones = gfx::Img();
  try {
    gfx::AnyDecoder::Read(r.fond, dossier + (ProfondeurEcran() <= 8 ? "FONMENUL" : "FONMENUE"));
  } catch (const std::exception&) {
    r.fond = gfx::Img();  // drawn without it
  }
  const std::string nomIcones = NomRessource(idIcones), nomMasque = NomRessource(idMasque);
  // Both names are needed, as the strip's transparency comes from the mask alone. The background
  // loaded above is kept.
  if (nomIcones.empty() || nomMasque.empty()) return;
  try {
    gfx::Img img = ChargerRessourceBitmap(nomIcones), masque = ChargerRessourceBitmap(nomMasque);
    // The strip goes to 24 bits so that the exact magenta key can be stored in it. A pixel keeps
    // its colour only where the mask is black; elsewhere, including beyond the mask's edges when
    // it is smaller than the strip, it becomes the key.
    gfx::Img icones = img.ConvertTo(24);
    for (int y = 0; y < icones.GetHeight(); ++y)
      for (int x = 0; x < icones.GetWidth(); ++x)
        if (x >= masque.GetWidth() || y >= masque.GetHeight() || masque.GetColor(x, y) != gfx::RGB(0, 0, 0))
          icones.SetValue(x, y, icones.ValueOf(kIconeTransparente));
    icones.SetTransparent(kIconeTransparente);
    // Handed over only once masking is complete, so an exception on the way leaves no half-masked
    // strip.
    r.icones = std::move(icones);
  } catch (const std::exception&) {
    // no icons
  }
}

const gfx::Img& BaseMenu::GetFond() { return LesRessources().fond; }
const gfx::Img& BaseMenu::GetIcones() { return LesRessources().icones; }

BaseMenu::BaseMenu(int idIcones, int idMasque) {
  // The ids passed by later menus have no effect, because the strip is already loaded for the
  // process.
  if (LesRessources().chargees) return;
  BaseConfig* config = ConfigEcran();
  ChargerRessources(config ? config->GetDossierProgramme() : base::ProgramDir(), idIcones, idMasque);
}
BaseMenu::~BaseMenu() { RemoveAll(); }

// With a font 9 of character set 0, byte 0x92, the Windows curly apostrophe, is replaced by a
// plain one in the insert. The item's own text is stored as given.
void BaseMenu::AjouterItem(const std::string& texte, uint16_t icone, unsigned commande, const std::string& insert) {
  std::string ins = insert;
  if (!ins.empty() && TheTablePolices()[9].GetLogFont().lfCharSet == 0) std::replace(ins.begin(), ins.end(), '\x92', '\'');
  m_textes.push_back(texte);
  m_inserts.push_back(ins);
  m_icones.push_back(icone);
  // The index is taken after the push, so the first item gets 0. The vectors must grow together
  // and never be reordered, or items would draw each other's text.
  AppendMenu(ui::MF_OWNERDRAW, commande, texte, uintptr_t(m_textes.size() - 1));
}

void BaseMenu::AjouterItemId(unsigned idTexte, uint16_t icone, unsigned commande, const std::string& insert) {
  AjouterItem(ChargerChaine(idTexte), icone, commande, insert);
}

void BaseMenu::AjouterA(ui::Menu* menu, unsigned idTexte, uint16_t icone, unsigned commande, const std::string& insert) {
  if (!menu) return;
  // The owner-drawn route keeps "%s" in the text, since the insert needs its own font at drawing
  // time. The plain route below has one font, so it merges the insert at once.
  if (auto* base = dynamic_cast<BaseMenu*>(menu)) return base->AjouterItemId(idTexte, icone, commande, insert);
  std::string texte = ChargerChaine(idTexte);
  if (const size_t s = texte.find("%s"); s != std::string::npos) texte.replace(s, 2, insert);
  menu->AppendMenu(0, commande, texte);
}

void BaseMenu::AjouterSousMenu(const std::string& texte, uint16_t icone, BaseMenu* sousMenu, const std::string& insert) {
  m_textes.push_back(texte);
  m_inserts.push_back(insert);
  m_icones.push_back(icone);
  AppendPopup(ui::MF_OWNERDRAW, sousMenu, texte, uintptr_t(m_textes.size() - 1));
  // The back link is a plain pointer to this menu, set after attaching; a null submenu is
  // tolerated here.
  if (sousMenu) sousMenu->m_pParent = this;
}

void BaseMenu::AjouterSousMenuId(unsigned idTexte, uint16_t icone, BaseMenu* sousMenu, const std::string& insert) {
  AjouterSousMenu(ChargerChaine(idTexte), icone, sousMenu, insert);
}

// The text is cut at the first "%s" into up to three runs laid side by side, each starting where
// the widths so far end. "Open %s now" gives "Open " in font 0, the insert in font 9 and " now" in
// font 0. A later "%s" stays as literal text. An index out of range answers a zero size.
gfx::Size BaseMenu::Composer(gfx::Canvas* dc, const gfx::Rect& r, int pos) {
  if (pos < 0 || size_t(pos) >= m_textes.size()) return {0, 0};
  const std::string& texte = m_textes[size_t(pos)];
  size_t s = texte.find("%s");
  std::string avant = s == std::string::npos ? texte : texte.substr(0, s);
  CPolice& p0 = TheTablePolices()[0];
  int hauteur = HauteurLigne(p0);
  auto trace = [&](const CPolice& p, const std::string& t, int x) {
    int l = p.Largeur(t);
    // Each run is centred by its own font height: in a row 26 high, a 16-high font starts 5 below
    // the top.
    if (dc) p.Dessiner(*dc, x, r.top + (r.Height() - p.GetHauteur()) / 2, t, 0, dc->GetTextColor());
    return l;
  };
  int largeur = trace(p0, avant, r.left);
  if (s != std::string::npos) {
    CPolice& p9 = TheTablePolices()[9];
    hauteur = std::max(hauteur, HauteurLigne(p9));
    largeur += trace(p9, m_inserts[size_t(pos)], r.left + largeur);
    largeur += trace(p0, texte.substr(s + 2), r.left + largeur);
  }
  return {largeur, hauteur};
}

void BaseMenu::MeasureItem(ui::MEASUREITEMSTRUCT* m) {
  // Zero means not measured yet; the minimum height guarantees a non-zero result, so the loop runs
  // once. Items added after the first measure do not change the size.
  if (m_nHauteur == 0) {
    int l = 0, h = 0;
    for (size_t i = 0; i < m_textes.size(); ++i) {
      gfx::Size t = Composer(nullptr, {0, 0, 1000, 100}, int(i));
      l = std::max(l, t.cx);
      h = std::max(h, t.cy);
    }
    // The 50 covers the 40 pixels left of the text plus 10 after it. In height, a tallest line of
    // 16 gives 26, while one of 9 gives 19 and is raised to 21.
    m_nLargeur = l + 50;
    m_nHauteur = std::max(h + 10, kHauteurMinimale);
  }
  m->itemWidth = ui::UINT(m_nLargeur);
  m->itemHeight = ui::UINT(m_nHauteur);
}

void BaseMenu::DrawItem(ui::DRAWITEMSTRUCT* d) {
  CurseurGlobal().FinTemporaire();
  CurseurGlobal().SetType(0);
  auto& globale = TablePalettes::Instance().globale;
  if (ui::Desktop* desk = ui::Desktop::Current(); desk && globale) desk->RealizePalette(*globale);
  gfx::Canvas& dc = *d->hDC;
  int pos = int(d->itemData);
  gfx::Rect r = d->rcItem;
  // An item with empty text, or with data outside the vectors, is drawn as a separator: a tinted
  // line with a white one just under it.
  bool avecTexte = pos >= 0 && size_t(pos) < m_textes.size() && !m_textes[size_t(pos)].empty();
  if (!avecTexte) {
    DessinerFond(dc, r);
    int mid = (r.top + r.bottom) / 2;
    dc.FillSolidRect({r.left, mid - 1, r.right, mid}, teinte::Palette(teinte::kBrume));
    dc.FillSolidRect({r.left, mid, r.right, mid + 1}, gfx::PALETTERGB(255, 255, 255));
  } else {
    gfx::Color ancienne = dc.GetTextColor();
    if ((d->itemState & ui::ODS_SELECTED) && (d->itemAction & (ui::ODA_DRAWENTIRE | ui::ODA_SELECT))) {
      dc.FillSolidRect(r, kSurbrillance);
      dc.SetTextColor(kTexteSurbrillance);
    } else {
      DessinerFond(dc, r);
    }
    // Text starts 40 pixels in, clear of the icon, which takes pixels 10 to 30 of the row.
    Composer(&dc, r.Offset(40, 0), pos);
    // The canvas is shared with the other items, so the selection's text colour must not remain on
    // it.
    dc.SetTextColor(ancienne);
    const gfx::Img& icones = LesRessources().icones;
    const int icone = m_icones[size_t(pos)];
    // Icon 0 means none, so the strip's first cell is not drawn. Icon 3 reads columns 60 to 80 and
    // needs a strip at least 80 wide; a missing strip has no width and fails the same test.
    if (icone != 0 && (icone + 1) * kIcone <= icones.GetWidth() && icones.GetHeight() >= kIcone) {
      const int y = (r.top + r.bottom - kIcone) / 2;
      dc.TransparentBlt({r.left + 10, y, r.left + 10 + kIcone, y + kIcone}, icones,
                        {icone * kIcone, 0, (icone + 1) * kIcone, kIcone}, kIconeTransparente);
    }
  }
  CurseurGlobal().FinTemporaire();
}
