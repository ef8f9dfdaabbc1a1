// The dialogue screen's rules that need no window: the percent, the colours of the reply
// locutions, the text column on both screen sizes, and the font fitting with its floor.
#include <gtest/gtest.h>

#include "content/dialogue/DispositionDialogue.h"

using namespace dialogue;

TEST(DialogueRules, PercentOfTheScore) {
  const int attendu[] = {0, 14, 28, 42, 57, 71, 85, 100};
  for (int s = 0; s <= 7; ++s) EXPECT_EQ(Pourcentage(s), attendu[s]) << s;
  EXPECT_EQ(Pourcentage(-3), 0);
  EXPECT_EQ(Pourcentage(12), 100);
}

TEST(DialogueRules, ColoursOfTheReplyLocutions) {
  struct Cas {
    int choisie, pas, r, k;
    CouleursLocution attendu;
  };
  const CouleursLocution noir{kNoir, kSansCouleur, true}, gris{kGris, kSansCouleur, true},
      fait{kMagenta, kSansCouleur, true}, juste{kMagenta, kVert, true}, inchange{kNoir, kSansCouleur, false};
  const Cas cas[] = {
      {0, 1, 1, 1, noir},  {0, 1, 2, 1, noir},  {0, 1, 2, 2, gris},  // nothing chosen: first locutions black
      {2, 1, 1, 1, noir},  {2, 1, 2, 3, gris},                      // step 1 counts as nothing chosen
      {2, 2, 1, 1, gris},  {2, 2, 3, 2, gris},                      // the other replies
      {2, 3, 2, 3, noir},                                           // the locution to say
      {2, 3, 2, 2, juste},                                          // just said
      {2, 3, 2, 1, fait},                                           // said before
      {2, 2, 2, 3, inchange},                                       // still to come
  };
  for (const Cas& c : cas)
    EXPECT_EQ(CouleurLocution(c.choisie, c.pas, c.r, c.k), c.attendu) << c.choisie << " " << c.pas << " " << c.r << " " << c.k;
}

TEST(DialogueRules, TextColumnOnBothScreens) {
  struct Cas {
    bool grand, video;
    int droite;
    Colonne attendu;
  };
  const Cas cas[] = {
      {true, false, 1008, {538, 48, 0, 6, 0, 1008 - 2 - 6 - 48 - 538}},
      {true, true, 1008, {538, 48, 0, 6, 0, 1008 - 2 - 6 - 48 - 538}},
      {false, true, 630, {378, 4, 0, 4, 0, 630 - 2 - 4 - 352 - 4 - 26}},
      {false, false, 630, {346, 30, 0, 4, 0, 630 - 2 - 4 - 30 - 346}},
  };
  for (const Cas& c : cas) EXPECT_EQ(GeometrieColonne(c.grand, c.video, c.droite), c.attendu) << c.grand << c.video;
  EXPECT_EQ(MargesTexte(true).gauche, 6);
  EXPECT_EQ(MargesTexte(false).droite, 4);
  EXPECT_EQ(ColonneBoutons(true).gauche, 48);
  EXPECT_EQ(ColonneBoutons(false).gauche, 30);
}

TEST(DialogueRules, FontFittingStaysBetweenFloorAndCap) {
  // Lines as a font of height u lays out a text of `mots` words in a 400-pixel column.
  auto texte = [](int mots) {
    return [mots](int u) {
      const int parLigne = std::max(1, 400 / (u * 3));
      return Mesure{(mots + parLigne - 1) / parLigne, 1};
    };
  };
  struct Cas {
    const char* nom;
    Ajustement a;
    std::function<Mesure(int)> mesure;
    int min, max;
  };
  const Cas cas[] = {
      {"short texts reach the cap", {21, 32, 600, 2}, texte(6), 32, 32},
      {"small screen cap", {13, 20, 370, 2}, texte(6), 20, 20},
      {"empty texts take the cap", {21, 32, 600, 2}, [](int) { return Mesure{0, 0}; }, 32, 32},
      {"texts that never fit stop at the floor", {21, 32, 600, 4}, [](int) { return Mesure{10000, 2}; }, kHauteurMin,
       kHauteurMin},
      {"a frame with no room stops at the floor", {21, 32, 0, 4}, texte(40), kHauteurMin, kHauteurMin},
      {"long texts shrink the font", {21, 32, 600, 3}, texte(600), kHauteurMin, 31},
  };
  for (const Cas& c : cas) {
    const int h = AjusterHauteur(c.a, c.mesure);
    EXPECT_GE(h, c.min) << c.nom;
    EXPECT_LE(h, c.max) << c.nom;
  }
  // A fitted font really fits: the lines at that height take no more than the room left.
  const auto m = texte(600);
  const int h = AjusterHauteur({21, 32, 600, 3}, m);
  EXPECT_LE(m(h).lignes * (h + 1), HauteurUtile(600, h, 3) + h) << h;
}
