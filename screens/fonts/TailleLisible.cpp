#include "screens/fonts/TailleLisible.h"

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "screens/fonts/Police.h"

int LargeurAffichage() {
  // The font table's own scale may be left at 640 whatever the display.
  const ui::Desktop* d = ui::Desktop::Current();
  return d ? d->LogicalSize().cx : GetLargeurEcranPolices();
}

int TailleLook(int pixels1024) {
  if (LargeurAffichage() >= 1024) return pixels1024;
  return std::max(11, (pixels1024 * 5 + 4) / 8);
}

void AuMoinsTailleLook(CPolice& police, int pixels1024) {
  const int voulue = TailleLook(pixels1024);
  const int cellule = police.GetHauteur();
  // The em of a font made by its size is its negative height; otherwise about five sixths of the cell.
  const int lf = police.GetLogFont().lfHeight;
  const int em = lf < 0 ? -lf : cellule * 5 / 6;
  if (em <= 0 || cellule <= 0) {
    police.SetHauteur(voulue * 6 / 5);
  } else if (em < voulue) {
    // The face keeps its own proportion of cell to em.
    police.SetHauteur((cellule * voulue + em - 1) / em);
  }
}
