/*
 * Writes the set into the configuration, then gives the fonts the width read back from it.
 */
#include "screens/draw/JeuEcrans.h"

#include "coursedata/base/BaseConfig.h"
#include "screens/fonts/Police.h"

void AppliquerJeuEcrans(BaseConfig& config, int largeur, int hauteur, int profondeur) {
  config.SetTailleEcran(largeur, hauteur);
  config.SetProfondeurCouleur(profondeur);
  SetLargeurEcranPolices(config.GetLargeurEcran());
}
