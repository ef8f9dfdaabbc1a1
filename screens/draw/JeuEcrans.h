#pragma once
// Making the chosen display set the one the program draws for.
class BaseConfig;

// The configuration's screen size and colour depth become the set's, and the screen width that the
// font table's sizes follow becomes its width. Start-up calls it once the set is chosen, before any
// font of the table is made; the screens' tests set their display set up the same way.
void AppliquerJeuEcrans(BaseConfig& config, int largeur, int hauteur, int profondeur);
