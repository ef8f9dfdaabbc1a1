#pragma once
// What the three pages of the reference book share: the book's skin file, the book's rectangles
// moved into a page's own coordinates, and the busy cursor for the length of a scope.
#include <string>

#include "platform/gfx/Geometry.h"

class CVueBase;
class CVueGramDico;

// The skin file "GraDi" of the display set.
std::string FichierLivre();
// The book holding `page`, null when the page is not in a book.
CVueGramDico* LivreDe(const CVueBase* page);
// The book's left page (2116) or right page (2117) in the page's coordinates; empty without book.
gfx::Rect PageGaucheDans(const CVueBase* page);
gfx::Rect PageDroiteDans(const CVueBase* page);

class AttenteLivre {
 public:
  AttenteLivre();
  ~AttenteLivre();
  AttenteLivre(const AttenteLivre&) = delete;
  AttenteLivre& operator=(const AttenteLivre&) = delete;
};
