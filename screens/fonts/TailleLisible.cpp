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
  // A face's cell is about six fifths of its em.
  const int cellule = TailleLook(pixels1024) * 6 / 5;
  if (police.GetHauteur() < cellule) police.SetHauteur(cellule);
}
