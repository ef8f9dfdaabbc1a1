/*
 * Loads a picture container, draws its current frame and writes new containers. Lire checks the
 * header and the offset table, keeps a stream for later and decodes frame 0 into m_image. After
 * that, GetFrame and SetFrame go through LireFrame to LirePixels, which seeks in the kept stream
 * using m_debut and m_offsets. Ecrire is static and uses none of this state.
 */
#include "screens/skin/ZBmp.h"

#include "platform/base/Bytes.h"
#include "screens/skin/SkinIo.h"

using skin::Bad;

ZBmp::ZBmp() { Vider(); }

ZBmp::~ZBmp() = default;

// Returns to the state of a new object: a 1x1 8-bit picture, so drawing still has an image, and no
// offsets, so the frame count is 0.
void ZBmp::Vider() {
  m_image = gfx::Img(1, 1, 8);
  m_frameCourante = 0;
  m_compresse = false;
  m_debut = 0;
  m_offsets.clear();
  m_flux.reset();
  m_frameDefaut = 0;
}

void ZBmp::Lire(cfb::StreamFile& flux) {
  try {
    Vider();
    // Done before the header is parsed, since m_debut must be the position of the magic: every
    // later seek adds it to a relative offset.
    const uint64_t longueur = skin::GarderFlux(flux, m_flux, m_debut);

    const skin::Entete e = skin::LireEntete(flux, "ZB", 2);
    const uint32_t tailleEntete = e.taille;
    const int32_t largeur = e.largeur, hauteur = e.hauteur;
    const int bpp = e.bpp;
    const bool compresse = e.compresse;
    const uint16_t nombre = e.mot1;
    if (nombre == 0) Bad(flux);

    // The table and every frame must lie inside the stream, frames in order.
    const uint64_t finTable = 4 + uint64_t(tailleEntete) + 4 * uint64_t(nombre);
    if (finTable > longueur || finTable > UINT32_MAX) Bad(flux);
    flux.Seek(int64_t(m_debut + 4 + tailleEntete), cfb::StreamFile::begin);
    const std::vector<uint8_t> table = skin::ReadBytes(flux, 4 * size_t(nombre));
    // Starting with the end of the table gives frame i the span offsets[i] to offsets[i + 1]. With
    // a 24-byte header and two frames the table ends at 4 + 24 + 8 = 36; ends of 100 and 100 give
    // {36, 100, 100}, so frame 1 is empty.
    std::vector<uint32_t> offsets{uint32_t(finTable)};
    for (size_t i = 0; i < nombre; ++i) {
      const uint32_t fin = base::GetU32(table.data() + 4 * i);
      if (fin < offsets.back() || fin > longueur) Bad(flux);
      offsets.push_back(fin);
    }
    // Frame 0 must be able to fill the picture before the picture is made.
    const uint64_t taille0 = offsets[1] - offsets[0];
    const uint64_t palette = 3 * uint64_t(skin::PaletteEntries(bpp));
    const uint64_t lignes = uint64_t(gfx::Img::BytesPerLine(largeur, bpp)) * uint64_t(hauteur);
    // A raw 10x10 picture at 8 bits needs 768 palette bytes plus 10 rows of 12, so 888. Compressed
    // rows can only be bounded through the maximum ratio. An empty frame 0 skips the test.
    if (taille0 > 0 &&
        (taille0 < palette || (compresse ? (taille0 - palette) * skin::kMaxZRatio + 1024 < lignes : taille0 - palette < lignes)))
      Bad(flux);

    m_compresse = compresse;
    m_image = skin::MakeImg(flux.GetFilePath(), largeur, hauteur, bpp);
    m_image.SetTransparent(e.transparent);
    m_offsets = std::move(offsets);
    m_frameDefaut = 0;
    m_frameCourante = -1;
    // Straight into the picture: a skin's pictures are large, and copies of them added up.
    LirePixels(0, m_image);
    m_frameCourante = 0;
    flux.Seek(int64_t(m_debut + finTable), cfb::StreamFile::begin);
  } catch (...) {
    Vider();
    throw;
  }
}

// Any failure, even an index out of range, empties the whole container, so the current picture is
// lost too.
void ZBmp::GetFrame(int n, gfx::Img& image) {
  try {
    LireFrame(n, image);
  } catch (...) {
    Vider();
    throw;
  }
}

void ZBmp::LireFrame(int n, gfx::Img& image) {
  if (n < 0 || n >= GetNombreFrames()) Bad(m_flux ? m_flux->GetFilePath() : std::string());
  if (!m_flux) throw base::FileException(base::FileException::fileNotFound, -1, {});
  // The copy supplies size, depth and transparent colour; it is already the answer when n is the
  // current frame, otherwise LirePixels overwrites its palette and rows.
  image = m_image;
  if (n == m_frameCourante) return;
  LirePixels(n, image);
}

gfx::Img ZBmp::Detacher() {
  // Moved out first, because Vider replaces m_image.
  gfx::Img image = std::move(m_image);
  Vider();
  return image;
}

void ZBmp::LirePixels(int n, gfx::Img& image) {
  uint32_t debut = m_offsets[size_t(n)], fin = m_offsets[size_t(n) + 1];
  if (debut == fin) {
    debut = m_offsets[size_t(m_frameDefaut)];
    fin = m_offsets[size_t(m_frameDefaut) + 1];
  }
  // Still empty after the fallback means frame 0 has no bytes either; the image stays as it was
  // passed in.
  if (fin <= debut) return;
  const uint64_t taille = fin - debut;
  const int couleurs = skin::PaletteEntries(image.GetBitsPerPixel());
  // Lire measured frame 0 only, so the other frames have their palette size checked here, before
  // the subtraction below could wrap.
  if (taille < uint64_t(couleurs) * 3) Bad(*m_flux);
  m_flux->Seek(int64_t(m_debut + debut), cfb::StreamFile::begin);
  skin::ReadPalette(*m_flux, image, couleurs);
  skin::ReadRows(*m_flux, image, taille - uint64_t(couleurs) * 3, m_compresse);
}

void ZBmp::SetFrame(int n) {
  gfx::Img frame;
  GetFrame(n, frame);
  m_image = std::move(frame);
  m_frameCourante = n;
}

void ZBmp::Dessiner(gfx::Canvas& dc, gfx::Point at) const { dc.DrawImg(m_image, at); }
void ZBmp::Dessiner(gfx::Img& dst, gfx::Point at) const { dst.CopyBits(at.x, at.y, m_image); }
void ZBmp::Dessiner(gfx::Canvas& dc, const gfx::Rect& r) const { Dessiner(dc, r, r.TopLeft()); }
void ZBmp::Dessiner(gfx::Img& dst, const gfx::Rect& r) const { Dessiner(dst, r, r.TopLeft()); }
void ZBmp::Dessiner(gfx::Canvas& dc, const gfx::Rect& r, gfx::Point src) const {
  dc.BitBlt(r.left, r.top, r.Width(), r.Height(), m_image, src.x, src.y, gfx::SRCCOPY);
}
void ZBmp::Dessiner(gfx::Img& dst, const gfx::Rect& r, gfx::Point src) const {
  dst.CopyBits(r.left, r.top, m_image, gfx::Rect(src, r.GetSize()));
}

void ZBmp::Ecrire(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, gfx::Color transparent,
                  bool compresser) {
  const gfx::Img* premier = nullptr;
  for (const gfx::Img* i : images)
    if (i && !premier) premier = i;
  // Without one real picture there is no size or depth to write, and the frame count is a 16-bit
  // field.
  if (!premier || images.size() > 0xFFFF) Bad(flux);
  for (const gfx::Img* i : images)
    if (i && (i->GetWidth() != premier->GetWidth() || i->GetHeight() != premier->GetHeight() ||
              i->GetBitsPerPixel() != premier->GetBitsPerPixel()))
      Bad(flux);
  const uint64_t debut = flux.GetPosition();
  flux.Write("ZB10", 4);
  // The header size counts its own four bytes but not the magic.
  skin::WriteU32(flux, 24);
  skin::WriteI32(flux, premier->GetWidth());
  skin::WriteI32(flux, premier->GetHeight());
  skin::WriteU8(flux, uint8_t(premier->GetBitsPerPixel()));
  skin::WriteU8(flux, compresser ? 1 : 0);
  skin::WriteU16(flux, 0);
  skin::WriteU32(flux, transparent);
  skin::WriteU16(flux, uint16_t(images.size()));
  skin::WriteU16(flux, 0);
  const uint64_t table = flux.GetPosition();
  // Zeros hold the table's place until the frame ends are known; they are overwritten at the end.
  for (size_t i = 0; i < images.size(); ++i) skin::WriteU32(flux, 0);
  std::vector<uint32_t> fins;
  uint32_t fin = uint32_t(flux.GetPosition() - debut);
  for (const gfx::Img* i : images) {
    // A null entry repeats the previous end, which makes a frame of no bytes.
    if (i) {
      skin::WritePalette(flux, *i, skin::PaletteEntries(i->GetBitsPerPixel()));
      skin::WriteRows(flux, *i, compresser);
      fin = uint32_t(flux.GetPosition() - debut);
    }
    fins.push_back(fin);
  }
  const uint64_t apres = flux.GetPosition();
  flux.Flush();
  flux.Seek(int64_t(table), cfb::StreamFile::begin);
  for (uint32_t f : fins) skin::WriteU32(flux, f);
  // Leaves the position after the last frame, so the caller can go on writing.
  flux.Seek(int64_t(apres), cfb::StreamFile::begin);
}
