#pragma once
// The course glossary as the text windows' word tooltips see it. The application makes one over
// the program's glossary and installs it with `SetGlossaireFenTexte` at start-up.
#include <string>

#include "screens/textwin/GlossaireFenTexte.h"

class CGlossaire;

class CGlossaireFenTexte : public IGlossaireFenTexte {
 public:
  explicit CGlossaireFenTexte(const CGlossaire& glossaire) : m_glossaire(glossaire) {}
  bool ChercherFormeNeutre(const CContexte& place, int* forme) override;
  std::string GetTraductionFormeNeutre(int forme) override;

 private:
  const CGlossaire& m_glossaire;
};
