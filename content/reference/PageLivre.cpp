/*
 * Connects a page to the book that contains it and gives it the book's skin, rectangles and busy
 * cursor.
 */
#include "content/reference/PageLivre.h"

#include "content/reference/VueGramDico.h"
#include "coursedata/base/BaseConfig.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DovraneCursor.h"

std::string FichierLivre() {
  if (BaseConfig* c = ConfigEcran()) return c->GetFichierEcran("GraDi");
  BaseConfig defaut;
  return defaut.GetFichierEcran("GraDi");
}

CVueGramDico* LivreDe(const CVueBase* page) { return page ? dynamic_cast<CVueGramDico*>(page->GetParentEcran()) : nullptr; }

gfx::Rect PageGaucheDans(const CVueBase* page) {
  CVueGramDico* l = LivreDe(page);
  // With the page area starting at x = 100, a left page at 120 comes out at 20.
  return l ? l->GetRectGauche().Offset(-l->GetRectPage().left, -l->GetRectPage().top) : gfx::Rect{};
}

gfx::Rect PageDroiteDans(const CVueBase* page) {
  CVueGramDico* l = LivreDe(page);
  return l ? l->GetRectDroite().Offset(-l->GetRectPage().left, -l->GetRectPage().top) : gfx::Rect{};
}

// Paired with the destructor, so the wait also ends on an early return.
AttenteLivre::AttenteLivre() { CurseurGlobal().DebutAttente(); }
AttenteLivre::~AttenteLivre() { CurseurGlobal().FinAttente(); }
