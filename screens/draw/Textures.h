#pragma once
// Textures: a tiled base picture with a light and a dark edge picture, which paint the background
// and the raised bevel of the program's dialogs. The table is filled once at start-up; index 0 is
// the dialog texture "FonDlg". Files lie in the program folder without extension: FonDlgE,
// FonDlgCE, FonDlgSE over 8 bits per pixel, FonDlgL, FonDlgCL, FonDlgSL otherwise.
#include <string>

#include "platform/gfx/Canvas.h"

class Texture {
 public:
  // Decodes base, light and dark pictures in this order; the first that fails ends the loading
  // quietly (the pictures not yet read stay empty).
  Texture(const std::string& prefixe, bool plusDe8Bits);
  virtual ~Texture() = default;
  void DessinerFond(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point origine) const;
  void DessinerCadre(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point origine, bool avecInterieur) const;

  gfx::Img m_imgBase, m_imgClair, m_imgSombre;
};

// Loads every texture of the built-in name table from the program folder; true.
bool ChargerTextures();
// Loads them from `dossier` (ending in '/').
bool ChargerTextures(const std::string& dossier);
Texture* GetTexture(int index);
void LibererTextures();
