/*
 * Lays out and creates the letter buttons of an on-screen keyboard, and finds the button for a
 * typed character. Creer empties the old keyboard, takes one rectangle per letter from Places and
 * fills the button list and the character map together, so an index from ToucheDe is both the
 * button's position and its control id less premierId. Places measures with PlacerBloc first and
 * then places for good.
 */
#include "exercises/type4/Clavier.h"

#include <algorithm>

#include "coursedata/lang/Latin1.h"

// For example, 26 keys 30 wide in a zone 260 wide go 8 to a row in 4 rows: the block is 240 wide
// and starts 10 in, and the last row of 2 keys moves 90 further right. Without keys or a positive
// size, haut comes back unchanged.
int CClavier::PlacerBloc(int n, const gfx::Rect& zone, int haut, gfx::Size taille, std::vector<gfx::Rect>& places) {
  if (n <= 0 || taille.cx <= 0 || taille.cy <= 0) return haut;
  const int parLigne = std::max(1, zone.Width() / taille.cx);
  const int lignes = (n + parLigne - 1) / parLigne;
  const int largeurBloc = std::min(n, parLigne) * taille.cx;
  const int gauche = zone.left + (zone.Width() - largeurBloc) / 2;
  for (int i = 0; i < n; ++i) {
    const int ligne = i / parLigne, col = i % parLigne;
    int x = gauche + col * taille.cx;
    // A shorter last row is centred in the block.
    if (ligne == lignes - 1 && n % parLigne) x += (largeurBloc - (n % parLigne) * taille.cx) / 2;
    const int y = haut + ligne * taille.cy;
    places.push_back({x, y, x + taille.cx, y + taille.cy});
  }
  return haut + lignes * taille.cy;
}

std::vector<gfx::Rect> CClavier::Places(int alphabet, int extra, const gfx::Rect& zone, gfx::Size taille) {
  std::vector<gfx::Rect> essai, places;
  const int basAlphabet = PlacerBloc(alphabet, zone, zone.top, taille, essai);
  const int basExtra = extra > 0 ? PlacerBloc(extra, zone, basAlphabet + 2, taille, essai) : basAlphabet;
  if (basExtra > zone.bottom) {
    PlacerBloc(alphabet + extra, zone, zone.top, taille, places);
    return places;
  }
  // The blocks sit lower by half the free height.
  const int decalage = (zone.bottom - basExtra) / 2;
  const int bas = PlacerBloc(alphabet, zone, zone.top + decalage, taille, places);
  if (extra > 0) PlacerBloc(extra, zone, bas + 2, taille, places);
  return places;
}

void CClavier::Vider() {
  m_touches.clear();
  m_carte.clear();
}

void CClavier::Creer(ui::Window* parent, const std::string& lettres, int alphabet, const gfx::Rect& zone,
                     int premierId, const std::vector<uint8_t>& actives) {
  Vider();
  gfx::Size taille;
  GetTailleToucheClavier(taille);
  if (taille.cx <= 0 || taille.cy <= 0) return;
  const int n = int(lettres.size());
  // Keeps the number of extra letters, n - alphabet, from going negative.
  alphabet = std::clamp(alphabet, 0, n);
  const std::vector<gfx::Rect> places = Places(alphabet, n - alphabet, zone, taille);
  for (int i = 0; i < n && i < int(places.size()); ++i) {
    const unsigned char c = static_cast<unsigned char>(lettres[size_t(i)]);
    const std::string affiche(1, char(MajusculeLatin1(c)));
    auto t = std::make_unique<CBoutonLettre>(affiche, parent, places[size_t(i)], ui::UINT(premierId + i));
    if (size_t(i) < actives.size() && !actives[size_t(i)]) t->Desactiver();
    // Either case of a typed letter finds the key; if a letter occurs twice in lettres, the later
    // key takes the entry.
    m_carte[static_cast<unsigned char>(MajusculeLatin1(c))] = i;
    m_carte[static_cast<unsigned char>(MinusculeLatin1(c))] = i;
    m_touches.push_back(std::move(t));
  }
}

void CClavier::Repeindre() {
  for (auto& t : m_touches) t->Invalidate();
}

int CClavier::ToucheDe(char c) const {
  const auto it = m_carte.find(static_cast<unsigned char>(c));
  return it == m_carte.end() ? -1 : it->second;
}
