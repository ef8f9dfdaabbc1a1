#pragma once
// What the word-choice pages (the missing word, the picture word) share: a font fitted to a list
// of texts in a scratch text window, the size of the row marker or of the choice button of the
// page's skin, and the rows of buttons or markers they lay out beside their word windows.
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "screens/fonts/Police.h"

class CVueSprite;
class CSprite;

namespace choix {

// Skin elements of a word-choice page: the row marker sprite of the recognition modes and the
// button template the click mode copies (its image sets: 1 not chosen, 2 chosen).
constexpr int kMarqueur = 3100, kModeleBouton = 3101;
// Row windows and buttons.
constexpr int kFenMot0 = 50000, kBouton0 = 50100;
constexpr int kEcartLignes = 3;

// `base` reduced until every text fits a window of `largeur` x `hauteur` (the reduction the text
// windows make themselves); `largeurMax` gets the widest laid-out text.
CPolice PoliceAjustee(CVueSprite* ecran, const CPolice& base, int largeur, int hauteur,
                      const std::vector<std::string>& textes, int* largeurMax = nullptr);

// Row height for `n` rows in `hauteur` pixels, 3 pixels apart (at least 1).
int HauteurLigne(int hauteur, int n);

// The lead of a row: a marker sprite or a copy of the template button.
struct Tete {
  bool marqueur = false;
  gfx::Size taille;        // 0 x 0 when the skin has neither
  std::string modele;      // the template button's storage name
};

// Clears the rows of an earlier layout (buttons 50100.. or marker sprites) and measures the
// row's lead: the marker sprite in the recognition modes, else the template button, which goes.
Tete PreparerLignes(CVueSprite* ecran, bool marqueurs);

// One row's lead at `coin` (its top-left corner): a marker sprite, or a button copied from the
// template with command 50100 + i. Its sprite; null when the skin cannot give it.
CSprite* AjouterTete(CVueSprite* ecran, const Tete& tete, int i, gfx::Point coin);

// The button of row i shows image set 2 (chosen) or 1.
void MarquerBouton(CVueSprite* ecran, int i, bool choisi);

// The number the engine heard for the last take (at the acceptance index of the settings); none
// when there is no front or its text is not a whole decimal number.
bool NumeroEntendu(long& valeur);

// The place word of an exercise text: type, exercise number, column and sentence, packed as the
// text windows take it.
int Place(int type, int numero, int colonne, int phrase);

}  // namespace choix
