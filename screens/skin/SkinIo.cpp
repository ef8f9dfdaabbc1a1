/*
 * Turns stream bytes into checked integers, palettes, headers and pixel rows, and writes them
 * back. Failed checks end in Bad, which throws with the stream's name, so callers need no return
 * codes. The read helpers advance from the current stream position, so a container has to call
 * them in the order of its layout: header, palette, then rows.
 */
#include "screens/skin/SkinIo.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Bytes.h"
#include "platform/gfx/ZData.h"

namespace skin {

void Bad(const std::string& name) { throw base::FileException(base::FileException::genericException, -1, name); }
void Bad(const cfb::StreamFile& f) { Bad(f.GetFilePath()); }

void ReadAll(cfb::StreamFile& f, void* buf, size_t n) {
  if (f.Read(buf, n) != n) Bad(f);
}

// The length is checked before the buffer is allocated, so a damaged count cannot ask for a huge
// one. The min keeps the subtraction at 0 when the position is past the end.
std::vector<uint8_t> ReadBytes(cfb::StreamFile& f, size_t n) {
  // Never more than the stream still holds.
  if (n > f.GetLength() - std::min(f.GetLength(), f.GetPosition())) Bad(f);
  std::vector<uint8_t> b(n);
  ReadAll(f, b.data(), n);
  return b;
}

uint16_t ReadU16(cfb::StreamFile& f) {
  uint8_t b[2];
  ReadAll(f, b, 2);
  return base::GetU16(b);
}

uint32_t ReadU32(cfb::StreamFile& f) {
  uint8_t b[4];
  ReadAll(f, b, 4);
  return base::GetU32(b);
}

int32_t ReadI32(cfb::StreamFile& f) { return int32_t(ReadU32(f)); }

void WriteU8(cfb::StreamFile& f, uint8_t v) { f.Write(&v, 1); }
void WriteU16(cfb::StreamFile& f, uint16_t v) {
  uint8_t b[2];
  base::PutU16(b, v);
  f.Write(b, 2);
}
void WriteU32(cfb::StreamFile& f, uint32_t v) {
  uint8_t b[4];
  base::PutU32(b, v);
  f.Write(b, 4);
}

bool IsDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

int PaletteEntries(int bpp) { return bpp <= 8 ? 1 << bpp : 0; }

// The sides are 64-bit and bounded before they are multiplied, so the product cannot overflow.
// 4096 x 4096 just meets kMaxPixels; 4097 x 4096 exceeds it.
void CheckSize(const std::string& name, int64_t width, int64_t height, int bpp) {
  if (width <= 0 || height <= 0 || !IsDepth(bpp) || width > gfx::Img::kMaxSide || height > gfx::Img::kMaxSide ||
      width * height > kMaxPixels)
    Bad(name);
}

gfx::Img MakeImg(const std::string& name, int width, int height, int bpp) {
  CheckSize(name, width, height, bpp);
  // A failed allocation becomes the same exception as a bad size.
  try {
    return gfx::Img(width, height, bpp);
  } catch (const std::exception&) {
    Bad(name);
  }
}

void ReadPalette(cfb::StreamFile& f, gfx::Img& img, int n) {
  if (n <= 0) return;
  const std::vector<uint8_t> b = ReadBytes(f, size_t(n) * 3);
  std::vector<gfx::RgbQuad> q(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) q[size_t(i)] = {b[3 * i], b[3 * i + 1], b[3 * i + 2], 0};
  img.SetPalette(q);
}

void WritePalette(cfb::StreamFile& f, const gfx::Img& img, int n) {
  // Entries the palette lacks stay black, so `n` entries are written in any case and the data
  // after them keeps its offset.
  std::vector<uint8_t> b(size_t(n) * 3, 0);
  const auto& pal = img.GetPalette();
  for (int i = 0; i < n && i < int(pal.size()); ++i) {
    b[3 * i] = pal[size_t(i)].blue;
    b[3 * i + 1] = pal[size_t(i)].green;
    b[3 * i + 2] = pal[size_t(i)].red;
  }
  if (!b.empty()) f.Write(b.data(), b.size());
}

void ReadRows(cfb::StreamFile& f, gfx::Img& img, uint64_t size, bool compressed) {
  const size_t rows = img.BitsSize();
  if (!compressed) {
    if (size < rows) Bad(f);  // extra bytes after the rows are left unread
    ReadAll(f, img.Bits(), rows);
    return;
  }
  // Turns down an impossible size before the block is read: 10 bytes can stand for at most 10 *
  // 1032 + 1024 = 11344 bytes of rows.
  if (size == 0 || size * kMaxZRatio + 1024 < rows) Bad(f);
  const std::vector<uint8_t> block = ReadBytes(f, size_t(size));
  if (gfx::ZData::DecompressInto(block.data(), block.size(), img.Bits(), rows) != gfx::ZData::ok) Bad(f);
}

void WriteRows(cfb::StreamFile& f, const gfx::Img& img, bool compressed, int level) {
  if (!compressed) {
    f.Write(img.Bits(), img.BitsSize());
    return;
  }
  std::vector<uint8_t> block;
  if (gfx::ZData::Compress(img.Bits(), img.BitsSize(), block, level) != gfx::ZData::ok) Bad(f);
  f.Write(block.data(), block.size());
}

Entete LireEntete(cfb::StreamFile& f, const char* prefix, size_t prefixLen) {
  // Leaves room for a prefix of up to 6 characters plus the two that follow it. On return the
  // stream stands 24 bytes behind the magic; skipping the rest of a longer header is left to the
  // caller, as AniEcr::Lire does with its seek.
  uint8_t magic[8], h[24];
  ReadAll(f, magic, prefixLen + 2);
  if (!MagicOk(magic, prefix, prefixLen)) Bad(f);
  ReadAll(f, h, 24);
  Entete e;
  e.taille = base::GetU32(h);
  e.largeur = int32_t(base::GetU32(h + 4));
  e.hauteur = int32_t(base::GetU32(h + 8));
  e.bpp = h[12];
  if (e.taille < 24 || h[13] > 1) Bad(f);
  e.compresse = h[13] != 0;
  e.transparent = base::GetU32(h + 16);
  e.mot1 = base::GetU16(h + 20);
  e.mot2 = base::GetU16(h + 22);
  CheckSize(f.GetFilePath(), e.largeur, e.hauteur, e.bpp);
  return e;
}

bool MagicOk(const uint8_t* m, const char* prefix, size_t prefixLen) {
  return std::memcmp(m, prefix, prefixLen) == 0 && m[prefixLen] >= '1' && m[prefixLen] <= '9' && m[prefixLen + 1] >= '0';
}

// The length returned counts from `debut`, like the offsets stored in a container, and is 0 when
// the position lies past the end. A duplicate already held in `copie` is replaced.
uint64_t GarderFlux(cfb::StreamFile& f, std::unique_ptr<cfb::StreamFile>& copie, uint64_t& debut) {
  debut = f.GetPosition();
  copie.reset(f.Duplicate());
  copie->SetFilePath(f.GetFilePath());
  return f.GetLength() - std::min(f.GetLength(), debut);
}

}  // namespace skin
