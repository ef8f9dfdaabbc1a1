#pragma once
// The list box of the pronunciation chooser: words and phonemes to practise.
//
// In phonetic mode an item "<number> <word>" shows the symbol of phoneme <number> of the phonetic
// table (in the phonetic face when the item begins with '%'), then the word, whose parts between
// '_' alternate black and the phonetic colour (the letters of the phoneme set off). In plain
// mode the item's text is drawn as it is.
#include "speech/phonetic/ListeDessinee.h"

class CPolice;

// The colour of the phonetic symbols and of the letters of a phoneme: a green dark enough to read
// on white and on the selection's sun (the lighter green of old measured 2.6:1).
constexpr gfx::Color kCouleurPhonetique = gfx::RGB(35, 105, 30);
// On the selected line a darker green still: the one above stood at 4.7:1 on the sun, low for
// the small letters of a word.
constexpr gfx::Color kCouleurPhonetiqueChoisie = gfx::RGB(22, 72, 19);

class CPrononciationListBox : public ListeDessinee {
 public:
  // Makes the process-wide phonetic table when there is none.
  CPrononciationListBox();

  // A hidden, sorted, notifying owner-drawn child of `parent` with an empty rectangle (the
  // chooser places it); true when created.
  bool Creer(ui::Window* parent, int hauteurItem, ui::UINT id, bool phonetique);
  bool IsPhonetique() const { return m_bPhonetique; }

  void MeasureItem(ui::MEASUREITEMSTRUCT* m) override;
  void DrawItem(ui::DRAWITEMSTRUCT* d) override;
  void OnNcMouseMove(ui::UINT hitTest, gfx::Point ecran) override;

 protected:
  void OnMouseMove(ui::UINT flags, gfx::Point p) override;

 private:
  // Draws `texte` with `police` from x, vertically centred in `r`; answers the width drawn.
  static int Ecrire(gfx::Canvas& dc, CPolice& police, bool facePhonetique, int x, const gfx::Rect& r,
                    const std::string& texte, gfx::Color couleur);
  void CurseurHorsItem();

  int m_nHauteur = 0;
  bool m_bPhonetique = false;
};
