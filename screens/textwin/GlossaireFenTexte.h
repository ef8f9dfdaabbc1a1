#pragma once
// What text windows ask of the course glossary to answer a word tooltip: the neutral form of a
// place and its translation. The glossary lives above the screens; the application installs its
// lookup at start-up (`SetGlossaireFenTexte`). Without one, word tooltips answer nothing.
#include <string>

class CContexte;

class IGlossaireFenTexte {
 public:
  virtual ~IGlossaireFenTexte() = default;
  // True, with the form's index in `forme`, when the place has a neutral form with a translation.
  virtual bool ChercherFormeNeutre(const CContexte& place, int* forme) = 0;
  // The form's translations joined with ", "; "" out of range.
  virtual std::string GetTraductionFormeNeutre(int forme) = 0;
};

// The lookup of every text window (none: no word tooltips). The caller keeps it alive while set.
void SetGlossaireFenTexte(IGlossaireFenTexte* glossaire);
IGlossaireFenTexte* GetGlossaireFenTexte();
