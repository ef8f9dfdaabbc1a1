#pragma once
// The on-screen keyboard of the letter pages (letter guessing, crossword): CBoutonLettre keys with
// control ids first + index, laid out in a rectangle as one alphabet block and, 2 px below it, a
// block of the extra letters (both blocks in one when the extra block would pass the bottom).
// Both case forms of each key's letter lead to the key.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "screens/buttons/DibButton.h"

namespace ui {
class Window;
}

class CClavier {
 public:
  // A block's keys at their places for `n` keys of `taille` from the top of `zone`; answers the
  // block's bottom.
  static int PlacerBloc(int n, const gfx::Rect& zone, int haut, gfx::Size taille, std::vector<gfx::Rect>& places);
  // The places of the alphabet's and the extra letters' keys.
  static std::vector<gfx::Rect> Places(int alphabet, int extra, const gfx::Rect& zone, gfx::Size taille);

  // Makes the keys of `lettres` (shown in upper case) in `zone`; `alphabet` of them form the first
  // block. `actives` (one byte per key, may be shorter) disables keys whose byte is 0.
  void Creer(ui::Window* parent, const std::string& lettres, int alphabet, const gfx::Rect& zone, int premierId,
             const std::vector<uint8_t>& actives);
  void Vider();
  int Nombre() const { return int(m_touches.size()); }
  CBoutonLettre* Touche(int i) const {
    return i >= 0 && i < Nombre() ? m_touches[size_t(i)].get() : nullptr;
  }
  // Every key paints itself again (after the page under them was redrawn).
  void Repeindre();
  // The key of a typed character, -1 for none.
  int ToucheDe(char c) const;

 private:
  std::vector<std::unique_ptr<CBoutonLettre>> m_touches;
  std::map<unsigned char, int> m_carte;
};
