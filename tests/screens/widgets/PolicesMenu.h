#pragma once
// The fonts of the menu tests: fixed-advance faces, font 0 eight pixels high (4 pixels a
// character), font 9 twelve pixels high (6 pixels a character, ANSI).
#include "screens/fonts/Police.h"

inline void InstallerPolicesMenu() {
  SetPoliceFactory(FacesAAvanceFixe());
  FaceEntry f{"Arial", 1.0f, 0};
  TheTablePolices()[0].Creer(true, f, 8, false, false, false);
  TheTablePolices()[0].SetHauteur(8);
  TheTablePolices()[9].Creer(false, f, 8, false, false, false);
  TheTablePolices()[9].SetHauteur(12);
}
