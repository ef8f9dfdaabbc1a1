#include "screens/fonts/TailleLisible.h"

#include <algorithm>

#include "screens/fonts/Police.h"

int TailleLook(int pixels1024) {
  if (GetLargeurEcranPolices() >= 1024) return pixels1024;
  return std::max(11, (pixels1024 * 5 + 4) / 8);
}

void AuMoinsTailleLook(CPolice& police, int pixels1024) {
  // A face's cell is about six fifths of its em.
  const int cellule = TailleLook(pixels1024) * 6 / 5;
  if (police.GetHauteur() < cellule) police.SetHauteur(cellule);
}
