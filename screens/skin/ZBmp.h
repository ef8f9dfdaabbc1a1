#pragma once
// The picture container of the skin files: one or several frames of one size and depth, each with
// its own palette, stored raw or compressed, behind a table of frame end offsets so that a frame is
// read only when asked for. All offsets are relative to the magic, so a ZBmp may follow other data
// in its stream (a sprite's kind byte and position).
//
// Stream layout (little-endian): "ZB" digit(1-9) char(>= '0'); header size (>= 24); width, height
// (> 0); bits per pixel (1, 4, 8, 16, 24, 32); compressed (0, 1); 2 reserved; transparent colour;
// frame count (> 0); 2 reserved; [header size - 24 more bytes]; frame count end offsets; the frames.
// A frame: 2^bpp palette entries (blue, green, red) up to 8 bits, then the rows (bottom-up, each
// padded to 4 bytes) raw or as one compressed block. A frame of no bytes reads as frame 0.
//
// Every offset is checked against the stream (no frame goes backwards or past its end) and the
// picture size is capped before anything is allocated. Failures raise base::FileException
// (generic cause) and leave the object empty and usable.
#include <memory>
#include <vector>

#include "coursedata/storage/CStream.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Img.h"

class ZBmp {
 public:
  ZBmp();
  virtual ~ZBmp();

  void Vider();
  // Reads the header and the table at the stream's position and frame 0; keeps a duplicate of the
  // stream for the other frames. The position is left after the table.
  void Lire(cfb::StreamFile& flux);
  void GetFrame(int n, gfx::Img& image);
  void SetFrame(int n);
  // The current frame handed over without a copy; the container is left empty.
  gfx::Img Detacher();

  const gfx::Img& GetImage() const { return m_image; }
  gfx::Img& GetImage() { return m_image; }
  int GetNombreFrames() const { return m_offsets.empty() ? 0 : int(m_offsets.size()) - 1; }
  int GetFrameCourante() const { return m_frameCourante; }
  bool IsCompresse() const { return m_compresse; }

  void Dessiner(gfx::Canvas& dc, gfx::Point at) const;
  void Dessiner(gfx::Img& dst, gfx::Point at) const;
  // The part `r` of the picture to the same place.
  void Dessiner(gfx::Canvas& dc, const gfx::Rect& r) const;
  void Dessiner(gfx::Img& dst, const gfx::Rect& r) const;
  // Into `r`, from the picture's point `src`.
  void Dessiner(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point src) const;
  void Dessiner(gfx::Img& dst, const gfx::Rect& r, gfx::Point src) const;

  // Writes the pictures as frames at the stream's position (null entries are empty frames); all
  // present pictures must share the first one's size and depth.
  static void Ecrire(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, gfx::Color transparent,
                     bool compresser);

 private:
  void LireFrame(int n, gfx::Img& image);
  // Frame n's palette and rows into `image`, which has the container's size and depth.
  void LirePixels(int n, gfx::Img& image);

  gfx::Img m_image;
  int m_frameCourante = 0;
  bool m_compresse = false;
  uint64_t m_debut = 0;
  std::vector<uint32_t> m_offsets;  // past the table, then each frame's end
  std::unique_ptr<cfb::StreamFile> m_flux;
  int m_frameDefaut = 0;
};
