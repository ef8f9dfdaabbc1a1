/*
 * Loads, plays, draws and writes animations stored as one full picture plus a rectangle patch per
 * later frame. Lire checks the header and the frame table, decodes the base picture and keeps a
 * duplicate of the stream, from which LireFrame fetches a patch when AllerA reaches its frame. The
 * drawing methods take their pixels from m_compose, which Recommencer resets to m_base and AllerA
 * updates in place. Writing goes through EcrireDebut, the rows, then EcrireFin, because the end
 * offsets are known only once the rows are out.
 */
#include "screens/skin/AniEcr.h"

#include <cstdlib>

#include "platform/base/Bytes.h"
#include "screens/skin/SkinIo.h"

using skin::Bad;

namespace {

// Header, palette and placeholder table; returns the table's position.
uint64_t EcrireDebut(cfb::StreamFile& flux, const gfx::Img& base, bool compresse, gfx::Color transparent, int periode,
                     size_t nombre) {
  flux.Write("ANIv10", 6);
  skin::WriteU32(flux, 24);
  skin::WriteI32(flux, base.GetWidth());
  skin::WriteI32(flux, base.GetHeight());
  skin::WriteU8(flux, uint8_t(base.GetBitsPerPixel()));
  skin::WriteU8(flux, compresse ? 1 : 0);
  skin::WriteU16(flux, 0);
  skin::WriteU32(flux, transparent);
  skin::WriteU16(flux, uint16_t(periode));
  skin::WriteU16(flux, uint16_t(nombre));
  skin::WritePalette(flux, base, skin::PaletteEntries(base.GetBitsPerPixel()));
  const uint64_t table = flux.GetPosition();
  // Five 32-bit zeros per frame reserve the 20-byte records that EcrireFin fills in later, so the
  // rows that follow already stand at their final place.
  for (size_t i = 0; i < nombre * 5; ++i) skin::WriteU32(flux, 0);
  return table;
}

// Runs once the rows are written: appends the name where the last frame ends, goes back to
// overwrite the placeholder table, then returns behind the name so that the caller can go on
// writing there.
void EcrireFin(cfb::StreamFile& flux, uint64_t table, const std::vector<AniEcr::Frame>& frames, const std::string* nom) {
  if (nom && !nom->empty()) {
    skin::WriteU16(flux, uint16_t(std::min<size_t>(nom->size(), 0xFFFF)));
    flux.Write(nom->data(), std::min<size_t>(nom->size(), 0xFFFF));
  } else {
    // A zero length is still written, since Lire reads the 16-bit length in every case.
    skin::WriteU16(flux, 0);
  }
  const uint64_t apres = flux.GetPosition();
  flux.Flush();
  flux.Seek(int64_t(table), cfb::StreamFile::begin);
  for (const AniEcr::Frame& f : frames) {
    skin::WriteI32(flux, f.rect.left);
    skin::WriteI32(flux, f.rect.top);
    skin::WriteI32(flux, f.rect.right);
    skin::WriteI32(flux, f.rect.bottom);
    skin::WriteU32(flux, f.fin);
  }
  flux.Seek(int64_t(apres), cfb::StreamFile::begin);
}

// The part `r` of `src` as a picture of its own, every pixel copied (no transparent colour).
gfx::Img Extraire(const gfx::Img& src, const gfx::Rect& r) {
  gfx::Img out(r.Width(), r.Height(), src.GetBitsPerPixel());
  if (src.GetBitsPerPixel() <= 8) out.SetPalette(src.GetPalette());
  out.Blit(0, 0, src, r, gfx::SRCCOPY, false);
  return out;
}

// Mean of the 27 colour bytes of the 3 x 3 block at (x, y); rows and columns past the edges
// repeat the edge.
int MoyenneBloc(const gfx::Img& img, int x, int y) {
  int somme = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = std::clamp(x + dx, 0, img.GetWidth() - 1), py = std::clamp(y + dy, 0, img.GetHeight() - 1);
      const gfx::Color c = img.GetColor(px, py);
      somme += gfx::GetRValue(c) + gfx::GetGValue(c) + gfx::GetBValue(c);
    }
  // Nine pixels of three bytes make 27 terms: a rise of 270 in the sum moves the mean by exactly
  // 10, while one below 27 may vanish in the integer division.
  return somme / 27;
}

}  // namespace

AniEcr::AniEcr(bool image, unsigned garderFrames) : m_imageFlag(image), m_garder(garderFrames & 1) { Vider(); }

AniEcr::~AniEcr() = default;

// Puts back the empty state, with 1 x 1 pictures so that the getters and drawing calls still have
// a picture to work on. m_imageFlag and m_garder keep what the constructor gave them.
void AniEcr::Vider() {
  m_base = gfx::Img(1, 1, 8);
  m_compose = gfx::Img(1, 1, 8);
  m_patches.clear();
  m_frames.clear();
  m_periode = 1000;
  m_frameCourante = 0;
  m_compresse = false;
  m_charge = false;
  m_debut = 0;
  m_finTable = 0;
  m_flux.reset();
  m_nom.clear();
}

void AniEcr::Lire(cfb::StreamFile& flux) {
  try {
    Vider();
    const uint64_t longueur = skin::GarderFlux(flux, m_flux, m_debut);

    const skin::Entete e = skin::LireEntete(flux, "ANIv", 4);
    const uint32_t tailleEntete = e.taille;
    const int32_t largeur = e.largeur, hauteur = e.hauteur;
    const int bpp = e.bpp;
    const bool compresse = e.compresse;
    const uint16_t periode = e.mot1, nombre = e.mot2;
    if (periode == 0 || nombre == 0) Bad(flux);
    const int couleurs = skin::PaletteEntries(bpp);
    // Where the table ends, in 64 bits so that a huge header size cannot wrap. With a 24-byte
    // header, 8 bits per pixel and 3 frames: 6 + 24 + 768 + 60 = 858.
    const uint64_t finTable = 6 + uint64_t(tailleEntete) + 3 * uint64_t(couleurs) + 20 * uint64_t(nombre);
    if (finTable > longueur) Bad(flux);

    // The header may be longer than the 24 bytes LireEntete has read; the extra ones are skipped
    // here.
    flux.Seek(int64_t(m_debut + 6 + tailleEntete), cfb::StreamFile::begin);
    gfx::Img palette(1, 1, bpp);
    skin::ReadPalette(flux, palette, couleurs);
    const std::vector<uint8_t> table = skin::ReadBytes(flux, 20 * size_t(nombre));
    const gfx::Rect tout(0, 0, largeur, hauteur);
    uint64_t precedent = finTable;
    std::vector<Frame> frames;
    for (size_t i = 0; i < nombre; ++i) {
      const uint8_t* r = table.data() + 20 * i;
      Frame f{{int32_t(base::GetU32(r)), int32_t(base::GetU32(r + 4)), int32_t(base::GetU32(r + 8)),
               int32_t(base::GetU32(r + 12))},
              base::GetU32(r + 16)};
      // End offsets may not go down, so subtracting neighbours gives a size of zero or more.
      if (f.fin < precedent || f.fin > longueur) Bad(flux);
      // Patches stay inside the picture; an inverted rectangle changes nothing only when empty.
      const bool vide = f.rect.right == f.rect.left || f.rect.bottom == f.rect.top;
      if (i > 0 && !vide &&
          (f.rect.left < 0 || f.rect.top < 0 || f.rect.right > largeur || f.rect.bottom > hauteur ||
           f.rect.right < f.rect.left || f.rect.bottom < f.rect.top))
        Bad(flux);
      // An empty rectangle has no room for pixels, so it must bring no data; LireFrame relies on
      // this when it makes a picture of the rectangle's size.
      if (i > 0 && vide && f.fin != precedent) Bad(flux);
      // The stored rectangle of frame 0 is ignored, as the base picture covers everything.
      if (i == 0) f.rect = tout;
      precedent = f.fin;
      frames.push_back(f);
    }
    const uint64_t taille0 = frames[0].fin - finTable;
    const uint64_t lignes = uint64_t(gfx::Img::BytesPerLine(largeur, bpp)) * uint64_t(hauteur);
    // Tested before the picture is allocated. Rows of 30000 bytes need at least 29 compressed
    // bytes, as 28 * 1032 + 1024 = 29920 falls short.
    if (compresse ? taille0 * skin::kMaxZRatio + 1024 < lignes : taille0 < lignes) Bad(flux);

    m_base = skin::MakeImg(flux.GetFilePath(), largeur, hauteur, bpp);
    m_compresse = compresse;
    if (couleurs) m_base.SetPalette(palette.GetPalette());
    m_base.SetTransparent(e.transparent);
    skin::ReadRows(flux, m_base, taille0, m_compresse);

    // The seek passes over the patches, and over raw bytes left behind the base rows, straight to
    // the name.
    flux.Seek(int64_t(m_debut + frames.back().fin), cfb::StreamFile::begin);
    const uint16_t n = skin::ReadU16(flux);
    if (n) {
      const std::vector<uint8_t> nom = skin::ReadBytes(flux, n);
      m_nom.assign(nom.begin(), nom.end());
    }
    m_frames = std::move(frames);
    m_finTable = uint32_t(finTable);
    m_periode = periode;
    m_patches.resize(m_frames.size() - 1);
    m_frameCourante = 0;
    m_charge = true;
    m_compose = m_base;
  } catch (...) {
    Vider();
    throw;
  }
}

// Past the last frame it wraps to 0 by restoring m_base, because frame 0 has no patch. An empty
// object takes that branch too.
AniEcr& AniEcr::operator++() {
  if (m_frameCourante + 1 < GetNombreFrames()) {
    AllerA(m_frameCourante + 1);
  } else {
    m_frameCourante = 0;
    m_compose = m_base;
  }
  return *this;
}

// Returns the object after the step, not a copy of its earlier state as a postfix operator usually
// does.
AniEcr& AniEcr::operator++(int) { return ++*this; }

void AniEcr::Recommencer() {
  m_frameCourante = 0;
  m_compose = m_base;
}

// Copies just the patch of frame n over what is composed now, so the true picture of a frame comes
// from stepping one frame at a time from 0, as operator++ and the loop in Ecrire do. A bad n also
// ends in the catch block and empties the animation.
void AniEcr::AllerA(int n) {
  try {
    if (!m_charge || n < 0 || n >= GetNombreFrames())
      throw base::FileException(base::FileException::fileNotFound, -1, m_flux ? m_flux->GetFilePath() : std::string());
    if (n == m_frameCourante) return;
    if (n == 0) {
      Recommencer();
      return;
    }
    // Entry k belongs to frame k + 1. Without m_garder the patch of the frame being left is freed,
    // and showing it again means reading it from m_flux.
    if (!m_garder && m_frameCourante > 0) m_patches[size_t(m_frameCourante) - 1].reset();
    m_frameCourante = n;
    LireFrame(n);
    if (const gfx::Img* p = m_patches[size_t(n) - 1].get()) m_compose.CopyBits(m_frames[size_t(n)].rect.left, m_frames[size_t(n)].rect.top, *p);
  } catch (...) {
    Vider();
    throw;
  }
}

// The data of frame n runs from the end offset of frame n - 1 to its own. A zero length leaves the
// patch null, and AllerA then keeps the composition as it was.
void AniEcr::LireFrame(int n) {
  auto& patch = m_patches[size_t(n) - 1];
  if (patch) return;
  const Frame& f = m_frames[size_t(n)];
  const uint64_t taille = f.fin - m_frames[size_t(n) - 1].fin;
  if (taille == 0) return;
  auto img = std::make_unique<gfx::Img>(skin::MakeImg(m_flux->GetFilePath(), f.rect.Width(), f.rect.Height(), m_base.GetBitsPerPixel()));
  if (m_base.GetBitsPerPixel() <= 8) img->SetPalette(m_base.GetPalette());
  m_flux->Seek(int64_t(m_debut + m_frames[size_t(n) - 1].fin), cfb::StreamFile::begin);
  skin::ReadRows(*m_flux, *img, taille, m_compresse);
  patch = std::move(img);
}

gfx::Rect AniEcr::GetRectFrame0() const { return m_frames.empty() ? m_base.GetRect() : m_frames[0].rect; }

gfx::Rect AniEcr::GetRectCourant() const {
  return m_frames.empty() ? m_base.GetRect() : m_frames[size_t(m_frameCourante)].rect;
}

void AniEcr::Dessiner(gfx::Canvas& dc, gfx::Point at) const { dc.DrawImg(m_compose, at); }

void AniEcr::Dessiner(gfx::Img& dst, gfx::Point at) const { dst.CopyBits(at.x, at.y, m_compose, GetRectFrame0()); }

// Source and target share the rectangle, the target moved by `offset`: (10, 5)-(30, 15) with
// offset (100, 50) draws 20 x 10 pixels at (110, 55).
void AniEcr::DessinerCourant(gfx::Canvas& dc, gfx::Point offset) const {
  const gfx::Rect r = GetRectCourant();
  dc.BitBlt(r.left + offset.x, r.top + offset.y, r.Width(), r.Height(), m_compose, r.left, r.top, gfx::SRCCOPY);
}

void AniEcr::CopierImageCourante(gfx::Img& dst, gfx::Point offset) const {
  const gfx::Rect r = GetRectCourant();
  dst.CopyBits(r.left + offset.x, r.top + offset.y, m_compose, r);
}

// Replays from frame 0 and cuts each rectangle out of the composed picture instead of copying the
// stored blocks, so the compression may differ from that of the loaded stream. A failing AllerA
// empties the object.
void AniEcr::Ecrire(cfb::StreamFile& flux, int niveau, bool avecNom) {
  if (!m_charge) Bad(flux);
  const int courant = m_frameCourante;
  const uint64_t debut = flux.GetPosition();
  const uint64_t table = EcrireDebut(flux, m_base, niveau != 0, m_base.GetTransparent(), m_periode, m_frames.size());
  std::vector<Frame> frames = m_frames;
  Recommencer();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) AllerA(int(i));
    if (!frames[i].rect.IsEmpty()) skin::WriteRows(flux, Extraire(m_compose, frames[i].rect), niveau != 0, niveau);
    // Counted from the start of the animation, which may begin anywhere in the stream. An empty
    // frame repeats the previous offset, as Lire demands.
    frames[i].fin = uint32_t(flux.GetPosition() - debut);
  }
  EcrireFin(flux, table, frames, avecNom ? &m_nom : nullptr);
  if (courant == 0) Recommencer();
  else AllerA(courant);
}

// Both pictures must have the same size, as the loops use that of `a`. The top and bottom rows are
// found by exact comparison; the tolerance then decides which columns count.
gfx::Rect AniEcr::Difference(const gfx::Img& a, const gfx::Img& b, int tolerance) {
  const int w = a.GetWidth(), h = a.GetHeight();
  auto ligneDiffere = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (a.GetValue(x, y) != b.GetValue(x, y)) return true;
    return false;
  };
  int haut = 0, bas = h - 1;
  while (haut < h && !ligneDiffere(haut)) ++haut;
  if (haut == h) return {};
  while (bas > haut && !ligneDiffere(bas)) --bas;
  auto differe = [&](int x, int y) {
    if (tolerance < 0) return a.GetValue(x, y) != b.GetValue(x, y);
    return std::abs(MoyenneBloc(a, x, y) - MoyenneBloc(b, x, y)) > tolerance;
  };
  int gauche = w, droite = -1;
  for (int y = haut; y <= bas; ++y)
    for (int x = 0; x < w; ++x)
      if (differe(x, y)) {
        gauche = std::min(gauche, x);
        droite = std::max(droite, x);
      }
  if (droite < 0) return {};
  // Right and bottom are exclusive: changes in columns 3 to 7 and rows 2 to 4 give {3, 2, 8, 5}.
  return {gauche, haut, droite + 1, bas + 1};
}

void AniEcr::Encoder(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                     gfx::Color transparent, int niveau, const std::string& nom) {
  EncoderAvec(flux, images, periode, transparent, niveau, nom, -1);
}

void AniEcr::EncoderTolerance(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                              gfx::Color transparent, int niveau, const std::string& nom, int tolerance) {
  // A negative value would select the exact comparison in Difference, so it is raised to 0.
  EncoderAvec(flux, images, periode, transparent, niveau, nom, std::max(0, tolerance));
}

void AniEcr::EncoderAvec(cfb::StreamFile& flux, const std::vector<const gfx::Img*>& images, int periode,
                         gfx::Color transparent, int niveau, const std::string& nom, int tolerance) {
  if (images.empty() || !images[0] || images.size() > 0xFFFF || periode <= 0 || periode > 0xFFFF) Bad(flux);
  const gfx::Img& premier = *images[0];
  // One header and one palette, the first picture's, serve all frames. Size and depth are checked
  // here; equal palettes are up to the caller.
  for (const gfx::Img* i : images)
    if (!i || i->GetWidth() != premier.GetWidth() || i->GetHeight() != premier.GetHeight() ||
        i->GetBitsPerPixel() != premier.GetBitsPerPixel())
      Bad(flux);
  const uint64_t debut = flux.GetPosition();
  const uint64_t table = EcrireDebut(flux, premier, niveau != 0, transparent, periode, images.size());
  std::vector<Frame> frames;
  for (size_t i = 0; i < images.size(); ++i) {
    const gfx::Rect r = i == 0 ? premier.GetRect() : Difference(*images[i - 1], *images[i], tolerance);
    if (!r.IsEmpty()) skin::WriteRows(flux, Extraire(*images[i], r), niveau != 0, niveau);
    frames.push_back({r, uint32_t(flux.GetPosition() - debut)});
  }
  EcrireFin(flux, table, frames, &nom);
}
