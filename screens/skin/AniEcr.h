#pragma once
// The animation container of the skin files: a base picture followed by frames that are patches,
// each the rectangle that changed since the previous frame. Playing copies each patch into a
// composed picture; patches are read from a kept duplicate of the stream when first shown.
//
// Stream layout (little-endian, offsets relative to the magic): "ANIv" digit(1-9) char(>= '0');
// header size (>= 24); width, height (> 0); bits per pixel; compressed (0, 1); 2 reserved;
// transparent colour; period in ms (> 0); frame count (> 0); [header size - 24 more bytes];
// 2^bpp palette entries (blue, green, red) up to 8 bits; frame count records of left, top, right,
// bottom, end offset (32 bits each); the base picture's rows; the patches' rows; at the last
// frame's end a 16-bit name length and the name.
//
// Every rectangle must lie inside the picture and every offset inside the stream, in order; the
// picture size is capped. Failures raise base::FileException (generic cause; cause 2 for a bad
// frame number) and leave the object empty and usable.
#include <memory>
#include <string>
#include <vector>

#include "platform/cfb/StreamFile.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Img.h"

class AniEcr {
 public:
  struct Frame {
    gfx::Rect rect;
    uint32_t fin = 0;  // end offset of the frame's data
  };

  // `garderFrames` bit 0: keep every decoded patch (else only the one shown).
  explicit AniEcr(bool image = false, unsigned garderFrames = 0);
  virtual ~AniEcr();

  void Vider();
  void Lire(cfb::StreamFile& flux);
  AniEcr& operator++();
  AniEcr& operator++(int);
  void Recommencer();
  void AllerA(int n);

  bool IsCharge() const { return m_charge; }
  int GetNombreFrames() const { return int(m_frames.size()); }
  int GetFrameCourante() const { return m_frameCourante; }
  int GetPeriode() const { return m_periode; }
  const std::string& GetNom() const { return m_nom; }
  bool IsCompresse() const { return m_compresse; }
  gfx::Rect GetRectFrame0() const;
  gfx::Rect GetRectCourant() const;
  const gfx::Img& GetImage() const { return m_compose; }
  const gfx::Img& GetImageBase() const { return m_base; }
  const std::vector<Frame>& GetFrames() const { return m_frames; }

  void Dessiner(gfx::Canvas& dc, gfx::Point at) const;
  // The frame-0 rectangle of the composed picture into `dst` at `at`.
  void Dessiner(gfx::Img& dst, gfx::Point at) const;
  // The current frame's rectangle of the composed picture, shifted by `offset`.
  void DessinerCourant(gfx::Canvas& dc, gfx::Point offset) const;
  void CopierImageCourante(gfx::Img& dst, gfx::Point offset) const;

  // Writes the loaded animation again, compressed when `niveau` is not 0.
  void Ecrire(cfb::StreamFile& flux, int niveau, bool avecNom);
  // Builds an animation from full pictures of one size and depth: each frame keeps the rectangle
  // that differs from the previous picture.
  static void Encoder(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                      gfx::Color transparent, int niveau, const std::string& nom);
  // The same, counting a pixel as changed only when the mean of the colour bytes of the 3 x 3
  // block around it differs by more than `tolerance` (for 24-bit pictures).
  static void EncoderTolerance(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                               gfx::Color transparent, int niveau, const std::string& nom, int tolerance);
  // The rectangle of the pixels of `b` that differ from `a` (empty when none); tolerance < 0 is exact.
  static gfx::Rect Difference(const gfx::Img& a, const gfx::Img& b, int tolerance = -1);

 private:
  static void EncoderAvec(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                          gfx::Color transparent, int niveau, const std::string& nom, int tolerance);
  void LireFrame(int n);

  bool m_imageFlag;
  bool m_garder;
  gfx::Img m_base;
  gfx::Img m_compose;
  std::vector<std::unique_ptr<gfx::Img>> m_patches;  // frames 1 .. count - 1
  std::vector<Frame> m_frames;
  int m_periode = 1000;
  int m_frameCourante = 0;
  bool m_compresse = false;
  bool m_charge = false;
  uint64_t m_debut = 0;
  uint32_t m_finTable = 0;
  std::unique_ptr<cfb::StreamFile> m_flux;
  std::string m_nom;
};
