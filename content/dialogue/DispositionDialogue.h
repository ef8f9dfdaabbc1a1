#pragma once
// The rules of the dialogue screen that need no window: the score as a percentage, the colours of
// the reply locutions, the text column's geometry on both screen sizes and the fitting of the one
// font all the dialogue's texts share.
#include <functional>

#include "platform/gfx/Color.h"
#include "screens/draw/Teintes.h"

namespace dialogue {

// Said locutions take the look's colour of right answers, the one just said also its mist
// background (a full magenta on green is hard to read for an hour).
// The other sentences of a reply are greyed in the look's text grey, still read on white.
constexpr gfx::Color kNoir = 0x02000000u, kGris = teinte::Palette(teinte::kGrisTexte);
constexpr gfx::Color kMagenta = teinte::Palette(teinte::kJusteTexte), kVert = gfx::PALETTERGB(0xca, 0xe9, 0xff);
constexpr gfx::Color kSansCouleur = 0xFF000000u;

// The score 0..7 as a percentage of 7, truncated; out-of-range scores are held to 0..7.
int Pourcentage(int score);

// The colours of locution `k` of reply `r` while reply `choisie` (0: none yet) is at step `pas`.
// `change` false: the window keeps what it has.
struct CouleursLocution {
  gfx::Color texte = kNoir;
  gfx::Color fond = kSansCouleur;
  bool change = true;
  bool operator==(const CouleursLocution&) const = default;
};
CouleursLocution CouleurLocution(int choisie, int pas, int r, int k);

// The text column: the left limit used for measuring, the measuring margins and the width of the
// text inside the column's windows, for a text frame whose right edge is `droite`.
struct Colonne {
  int x = 0;
  int margeGauche = 0, margeHaut = 0, margeDroite = 0, margeBas = 0;
  int largeur = 0;
  bool operator==(const Colonne&) const = default;
};
Colonne GeometrieColonne(bool grandEcran, bool videoType, int droite);

// The margins inside each text window and the replay-button column (its left value is its width).
struct Marges {
  int gauche = 0, haut = 0, droite = 0, bas = 0;
};
Marges MargesTexte(bool grandEcran);
Marges ColonneBoutons(bool grandEcran);

// Font fitting. `mesurer(u)` sets the font height to u and answers the total line count of the
// largest question (question + replies + message) and the font's external leading.
struct Mesure {
  int lignes = 0;
  int interligne = 0;
};
struct Ajustement {
  int depart = 21, plafond = 32;
  int hauteurCadre = 0;  // R.bottom - R.top
  int nbReponses = 1;    // the most replies a question has
};
// The smallest height the fitting goes down to, and the most rounds it runs.
constexpr int kHauteurMin = 8;
constexpr int kToursMax = 40;
// Answers the fitted height, between kHauteurMin and the cap.
int AjusterHauteur(const Ajustement& a, const std::function<Mesure(int)>& mesurer);
// The height left for the texts at font height `u`: the frame less 12 and the gaps between replies.
int HauteurUtile(int hauteurCadre, int u, int nbReponses);

}  // namespace dialogue
