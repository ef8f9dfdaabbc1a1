/*
 * Works out colours, column measures and the shared font height from plain numbers, keeping no
 * state between calls. AjusterHauteur does the only repeated work: it sets a height through the
 * caller's measuring function, asks HauteurUtile what room is left, and corrects the height until
 * the lines fit.
 */
#include "content/dialogue/DispositionDialogue.h"

#include <algorithm>

namespace dialogue {

int Pourcentage(int score) { return std::clamp(score, 0, 7) * 100 / 7; }

// With reply 2 chosen at step 3, its locution 3 is black as the next to say, 2 is magenta on the
// mist, 1 plain magenta, and 4 keeps its colours.
CouleursLocution CouleurLocution(int choisie, int pas, int r, int k) {
  if (choisie == 0 || pas <= 1) return {k == 1 ? kNoir : kGris, kSansCouleur, true};
  if (r != choisie) return {kGris, kSansCouleur, true};
  if (k == pas) return {kNoir, kSansCouleur, true};
  if (k == pas - 1) return {kMagenta, kVert, true};
  if (k < pas - 1) return {kMagenta, kSansCouleur, true};
  return {kNoir, kSansCouleur, false};
}

Colonne GeometrieColonne(bool grand, bool videoType, int droite) {
  if (grand) return {538, 48, 0, 6, 0, droite - 2 - 6 - 48 - 538};
  if (videoType) return {352 + 26, 4, 0, 4, 0, droite - 2 - 4 - 352 - 4 - 26};
  return {346, 30, 0, 4, 0, droite - 2 - 4 - 30 - 346};
}

Marges MargesTexte(bool grand) { return grand ? Marges{6, 0, 6, 0} : Marges{4, 0, 4, 0}; }
Marges ColonneBoutons(bool grand) { return grand ? Marges{48, 0, 6, 0} : Marges{30, 0, 4, 0}; }

int HauteurUtile(int hauteurCadre, int u, int nbReponses) {
  return hauteurCadre - 12 - (u / 2) * std::max(0, nbReponses - 1);
}

int AjusterHauteur(const Ajustement& a, const std::function<Mesure(int)>& mesurer) {
  const int plafond = std::max(kHauteurMin, a.plafond);
  int u = std::clamp(a.depart, kHauteurMin, plafond), t = u;
  for (int tour = 1; tour <= kToursMax; ++tour) {
    // Division truncates 2 * (t - u) / 5 to zero for a gap of 1 or 2, so a slightly oversized font
    // must step down by one here or it would stay too large.
    if (u - t > 0 && u - t <= 2) u -= 1;
    else u += 2 * (t - u) / 5;
    // No floor in the rule itself: a course whose texts never fit would shrink the font to nothing.
    u = std::clamp(u, kHauteurMin, std::max(plafond, kHauteurMin));
    const Mesure m = mesurer(u);
    const int w = HauteurUtile(a.hauteurCadre, u, a.nbReponses);
    // Empty texts: nothing to fit, all the room is theirs.
    t = m.lignes > 0 ? w / m.lignes - m.interligne : std::max(w, 4 * plafond);
    if (u >= plafond && t >= plafond) return plafond;
    if (tour >= 5 && u <= t) return u;
    if (u <= kHauteurMin && t < u) return kHauteurMin;
  }
  return u;
}

}  // namespace dialogue
