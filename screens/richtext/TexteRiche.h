#pragma once
// The layout of a rich text (platform/text/Rtf.h) into lines of a given width, in the fonts of the
// screens: each run gets a `CPolice` of its face, size and style (sizes follow the logical screen
// width like every font of the screens); twips become pixels at 96 per inch, scaled the same way.
// Words wrap at blanks, a word wider than the line is cut, tabs go to the paragraph's stops (else
// every half inch), lines are aligned as their paragraph says and underlined runs get a line one
// pixel under the baseline.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/text/Rtf.h"
#include "screens/fonts/Police.h"

class CTexteRiche {
 public:
  struct CMorceau {
    int x = 0;        // from the layout's left edge
    int largeur = 0;
    std::u16string texte;
    const CPolice* police = nullptr;  // owned by the layout
    gfx::Color couleur = 0;
    bool souligne = false;
  };
  struct CLigne {
    int haut = 0;  // top, from the layout's top
    int ascent = 0;
    int hauteur = 0;
    std::vector<CMorceau> morceaux;
  };

  // Pixels of a twip measure at the current logical screen width.
  static int Pixels(int twips);

  void Composer(const text::RtfDocument& doc, int largeur);
  void Vider();
  // Draws the lines that meet `clip` (canvas coordinates) with the layout's top-left at (x, y).
  void Dessiner(gfx::Canvas& dc, int x, int y, const gfx::Rect& clip) const;

  const std::vector<CLigne>& GetLignes() const { return m_lignes; }
  int GetHauteur() const { return m_nHauteur; }
  int GetLargeur() const { return m_nLargeur; }

 private:
  using ClePolice = std::tuple<std::string, int, bool, bool, int>;
  const CPolice* Police(const text::RtfDocument& doc, const text::RtfCharFormat& f);
  void ComposerParagraphe(const text::RtfDocument& doc, const text::RtfParagraph& p, int& y);

  std::map<ClePolice, std::unique_ptr<CPolice>> m_polices;
  std::vector<CLigne> m_lignes;
  int m_nHauteur = 0;
  int m_nLargeur = 0;
};
