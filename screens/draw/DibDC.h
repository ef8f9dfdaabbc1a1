#pragma once
// The back buffer of the screens and the palette tables.
//
// `CDibDC` is a canvas bound to a picture it owns: the main window's back buffer. Screens draw
// into it and copy its dirty parts to the window. On displays of 8 bits or fewer the program keeps
// one global logical palette whose entries 10 to 149 are animated: every screen family has its own
// 140 colours (a palette table) and switching family animates those entries without recreating the
// palette; pictures in 8-bit memory keep their indices.
//
// Palette tables (process-wide): table 0 is the base palette, table k equals table 0 except entries
// 10 to 149, which come from palette picture k. The five pictures are "palette", "palacc",
// "palchoix", "palbande", "palphon" (tables 0 to 4).
#include <array>
#include <memory>
#include <vector>

#include "platform/gfx/Canvas.h"

namespace ui {
class Window;
}

using TablePalette = std::array<gfx::PaletteEntry, 256>;

constexpr int kPremiereEntreeAnimee = 10;
constexpr int kNombreEntreesAnimees = 140;  // entries 10 to 149

class TablePalettes {
 public:
  static TablePalettes& Instance();
  std::vector<TablePalette> tables;
  TablePalette courante{};
  // The global logical palette; null on displays over 8 bits.
  std::unique_ptr<gfx::Palette> globale;
  bool motifCree = false;
  gfx::Brush motif;  // the 8 x 8 alternating-pixel pattern brush
  // Table n, or null when there is none.
  const TablePalette* Table(int n) const;
  void SupprimerGlobale();
};

// Builds the tables and (on displays of 8 bits or fewer) the global palette from `n` pictures.
bool CreerPalette(const gfx::Img* images, int n);
// Animates entries 10 to 149 of the global palette to black; `sauvegarde` (140 entries) receives
// the entries before, when given.
void Noircir(gfx::PaletteEntry* sauvegarde);
// Animates entries 10 to 149 to the 140 given entries.
void Restaurer(const gfx::PaletteEntry* entrees);

namespace detail {
struct DibPixels {
  gfx::Img m_img;
};
}  // namespace detail

class CDibDC : private detail::DibPixels, public gfx::Canvas {
 public:
  CDibDC();
  ~CDibDC() override;
  CDibDC(const CDibDC&) = delete;
  CDibDC& operator=(const CDibDC&) = delete;

  bool Creer(int largeur, int hauteur, int bitsParPixel);
  void Liberer();
  gfx::Img& GetImage() { return m_img; }
  const gfx::Img& GetImage() const { return m_img; }

  // The buffer picture takes the colours of `palette`, or with none the current palette's.
  void SetPaletteImage(const gfx::Palette* palette);
  void AppliquerPalette(int n, ui::Window* ecran);
  void AppliquerPaletteImage(ui::Window* ecran, const gfx::Img& image);

  void DessinerCadre3D(const gfx::Rect& r) { DessinerCadre3D(*this, r); }
  void DessinerBordure(const gfx::Rect& r, gfx::Color c, int n) { DessinerBordure(*this, r, c, n); }
  void DessinerSeparateur(const gfx::Rect& r) { DessinerSeparateur(*this, r); }
  void Griser(const gfx::Rect& r) { Griser(*this, r); }
  // The same into any canvas.
  static void DessinerCadre3D(gfx::Canvas& dc, const gfx::Rect& r);
  static void DessinerBordure(gfx::Canvas& dc, const gfx::Rect& r, gfx::Color c, int n);
  static void DessinerSeparateur(gfx::Canvas& dc, const gfx::Rect& r);
  static void Griser(gfx::Canvas& dc, const gfx::Rect& r);

  // Copies the buffer picture onto `dc` at `dest`, taken from `source` in the buffer.
  void Afficher(gfx::Canvas& dc, const gfx::Rect& dest, gfx::Point source) const;

 private:
  void AppliquerEntrees(const gfx::PaletteEntry* entrees);
};
