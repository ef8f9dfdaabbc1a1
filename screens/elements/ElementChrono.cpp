/*
 * Joins the countdown clock to a buffered screen. The skin supplies backgrounds, layout and font;
 * the clock's repaint requests and notifications come back through the private screen interface
 * and go on to the view while one is attached. Drawing runs from background to captions to bars,
 * within the part of the element that the requested rectangle covers.
 */
#include "screens/elements/ElementChrono.h"

#include "coursedata/lang/ResourceStrings.h"
#include "coursedata/storage/CStorage.h"
#include "platform/base/FileException.h"
#include "screens/draw/DibDC.h"
#include "screens/tabs/UserException.h"

CElementChrono::CElementChrono() = default;

CElementChrono::~CElementChrono() {
  // The run ends, and the worker is joined, while the sprites and font still exist.
  CChrono::Detacher();
}

void CElementChrono::SetVue(CBufferView* vue) {
  // The view goes to the control base first, because GetFenetreEcran answers from there and the
  // clock receives this object as its screen in the next call.
  CInterfaceControle::SetVue(vue);
  if (!CChrono::SetVue(this)) throw CUserException("the clock's window cannot be created");
}

int CElementChrono::Detacher() {
  // The clock stops before the view is let go, because its callbacks reach the screen through that
  // view.
  CChrono::Detacher();
  return CInterfaceControle::Detacher();
}

ui::Window* CElementChrono::GetFenetreEcran() { return CInterfaceControle::GetVue(); }

void CElementChrono::InvaliderZone(const gfx::Rect& r) {
  if (CBufferView* v = CInterfaceControle::GetVue()) v->Invalider(r);
}

void CElementChrono::OnControle(CChrono*, int code) {
  if (CBufferView* v = CInterfaceControle::GetVue()) v->OnControle(this, code);
}

CSprite* CElementChrono::GetSpriteCharge(int numero) const {
  // The three sprite numbers are consecutive, so 3118 gives index 2; a number outside 3116 to 3118
  // answers null.
  const int i = numero - kSpriteFond;
  return i >= 0 && i < 3 ? m_sprites[i].get() : nullptr;
}

CSprite* CElementChrono::GetFond(int mode) const {
  CSprite* s = mode >= 0 && mode < 4 ? m_fonds[mode] : nullptr;
  return s ? s : m_fonds[kCompteurEtTemps];
}

bool CElementChrono::Charger(CBufferView*, CStorage& stockage) {
  for (auto& s : m_sprites) s.reset();
  for (int i = 0; i < 3; ++i) {
    try {
      m_sprites[i].reset(LireSprite(stockage, kSpriteFond + i));
    } catch (const base::FileException&) {
      // A background the skin does not have is left out.
    }
  }
  // These pointers borrow from m_sprites and must be renewed whenever it is. A sprite that was not
  // read leaves null here, which GetFond replaces with the mode-3 background.
  m_fonds[kFond] = m_sprites[0].get();
  m_fonds[kTemps] = m_fonds[kCompteur] = m_sprites[1].get();
  m_fonds[kCompteurEtTemps] = m_sprites[2].get();

  try {
    const gfx::Rect element = stockage.LireRectElement(kRectElement);
    SetLayout(element, stockage.LireRectElement(kRectBarreCompteur3), stockage.LireRectElement(kRectTexteCompteur3),
              stockage.LireRectElement(kRectBarreTemps), stockage.LireRectElement(kRectTexte));
  } catch (const base::FileException& e) {
    // The element number alone does not say which skin lacks it.
    throw base::FileException(e.m_cause, e.m_lOsError, NomStockage(stockage.GetStorage()) + ": " + e.m_strFileName);
  }

  // A private copy keeps entry 0 of the shared table at its own size. Copying also sets the
  // point-size flag that SetTaille asks for, which the table's fonts are built without.
  m_pPolice = std::make_unique<CPolice>(TheTablePolices()[0]);
  m_pPolice->SetTaille(kTaillePolice, true);
  return true;
}

void CElementChrono::Legende(gfx::Canvas& dc, unsigned texte, const gfx::Rect& r) {
  if (!m_pPolice || !m_pPolice->IsValide()) return;
  const std::string s = ChargerChaine(texte);
  // Right-aligned and centred on one line.
  const int x = r.right - m_pPolice->Largeur(s);
  const int y = r.top + (r.Height() - m_pPolice->GetHauteur()) / 2;
  m_pPolice->Dessiner(dc, x, y, s, 0, gfx::PALETTERGB(255, 255, 255));
}

void CElementChrono::Dessiner(const gfx::Rect& r) {
  CBufferView* vue = CInterfaceControle::GetVue();
  if (!vue || !m_pDC || !IsCreated() || !IsWindowVisible()) return;
  const gfx::Rect place = GetRectInParent();
  if (!r.Intersects(place)) return;
  const gfx::Rect zone = r.Intersect(place);
  // The screen's client point (0, 0) lies at its buffer origin (a page draws at its own place).
  const gfx::Point origine = vue->GetOrigine();
  if (CSprite* fond = GetFond(GetMode())) fond->Dessiner(m_pDC, origine, &zone);

  gfx::Canvas dc(*m_pDC);
  dc.SetOrigin(origine);
  // The clip comes after the origin because zone is in the screen's client coordinates, not the
  // buffer's.
  dc.IntersectClip(zone);
  const int mode = GetMode();
  if (mode == kCompteur || mode == kCompteurEtTemps)
    Legende(dc, kTexteCompteur, GetRect(mode == kCompteurEtTemps ? kRectTexteCompteur3 : kRectTexte));
  if (mode == kTemps || mode == kCompteurEtTemps) Legende(dc, kTexteTemps, GetRect(kRectTexte));
  CChrono::Dessiner(dc, &zone);
}
