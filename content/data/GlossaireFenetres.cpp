/*
 * Passes the tooltip lookups straight to the glossary held by reference, keeping no state or copy
 * here.
 */
#include "content/data/GlossaireFenetres.h"

#include "content/data/Glossaire.h"

bool CGlossaireFenTexte::ChercherFormeNeutre(const CContexte& place, int* forme) {
  return m_glossaire.ChercherFormeNeutre(&place, forme);
}

std::string CGlossaireFenTexte::GetTraductionFormeNeutre(int forme) { return m_glossaire.GetTraductionFormeNeutre(forme); }
