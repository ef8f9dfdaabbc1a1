/*
 * Builds the sorted list of grammar paths from a prefix search and hands them out by index.
 * Charger replaces the whole list in the shared object, so an index means the same item only until
 * the next call.
 */
#include "content/data/ListeGrammaire.h"

#include <cctype>

#include "platform/base/Path.h"
#include "platform/base/Wildcard.h"

namespace {

int ComparerSansCasse(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values, hence the cast for accented bytes.
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

CListeGrammaire& GetListeGrammaire() {
  static CListeGrammaire l;
  return l;
}

void CListeGrammaire::Charger(const std::string& dossier, const std::string& prefixe) {
  m_prefixe = prefixe;
  m_items.clear();
  std::string f = dossier.empty() ? dossier : base::WithTrailingSeparator(dossier);
  std::string grammaire = base::ResolvePath(f + "grammar\\");
  // A prefix is a plain name part: it never widens the search.
  if (prefixe.find_first_of("/\\*?") != std::string::npos) return;
  for (const std::string& nom : base::ListMatching(grammaire, prefixe + "*", true)) {
    std::string chemin = base::JoinPath(grammaire, nom);
    size_t bas = 0, haut = m_items.size();
    while (bas < haut) {
      size_t milieu = (bas + haut) / 2;
      // Finds the first item not below the new path: with a and c stored, b narrows 0..2 to 0..1,
      // then to 1, and goes between them.
      if (ComparerSansCasse(m_items[milieu], chemin) < 0)
        bas = milieu + 1;
      else
        haut = milieu;
    }
    m_items.insert(m_items.begin() + long(bas), chemin);
  }
}

std::string CListeGrammaire::GetDossier(int index) const {
  return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : "";
}
