#pragma once
// The credits: a text file beside the courses ("Cred_" + a three-letter language code + ".txt" in
// a course root, in the interface language when one exists) laid out once into a recorded list of
// centred lines, which the credits screen plays at a moving offset. A line between square brackets
// is a heading (shown without them, in font 3); every other line, empty ones too, is text (font
// 4). The application makes one at start-up from every course and keeps it to the end.
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "screens/draw/Teintes.h"

class CResumeCours;

class CreditsRoll {
 public:
  static constexpr int kLongueurLigne = 1023;
  static constexpr int kPoliceTitre = 3;
  static constexpr int kPoliceTexte = 4;
  // Headings in the look's ink, lines in its text colour, both read on the panel's white.
  static constexpr gfx::Color kCouleurTitre = teinte::Palette(teinte::kEncre);
  static constexpr gfx::Color kCouleurTexte = teinte::Palette(teinte::kTexte);

  // One drawn line: its text at (x, y) of the roll, in a font of the font table.
  struct Ligne {
    std::string texte;
    int police;
    gfx::Color couleur;
    int x, y;
  };

  // Looks for the credits file over the courses' roots, in their order: first in the language
  // `langueInterface` (an index of the language table), then in the same with American English
  // taken as British English; failing both, the first root holding the English file.
  explicit CreditsRoll(const std::vector<const CResumeCours*>& cours, int langueInterface);

  // Lays the file out for a roll `largeur` pixels wide, measured on `reference`; false without a
  // credits file. The height is not used. A file that cannot be read ends the lines there.
  bool Composer(int largeur, int hauteur, gfx::Canvas& reference);
  // Draws the lines with the roll's top left corner at `origine` of `dc` (within its clip).
  void Jouer(gfx::Canvas& dc, gfx::Point origine) const;

  bool IsCompose() const { return m_bCompose; }
  const std::string& GetChemin() const { return m_strChemin; }
  int GetNombreLignes() const { return int(m_lignes.size()); }
  int GetHauteurLigne() const { return m_nHauteurLigne; }
  const std::vector<Ligne>& GetLignes() const { return m_lignes; }

  // The lines of a credits text: line ends removed, longer lines cut into pieces of 1023.
  static std::vector<std::string> Decouper(const std::string& contenu);
  // True with `titre` set for "[title]".
  static bool IsTitre(const std::string& ligne, std::string& titre);

 private:
  std::vector<Ligne> m_lignes;
  bool m_bCompose = false;
  int m_nHauteurLigne = 0;
  std::string m_strChemin;
};
