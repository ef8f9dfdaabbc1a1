#pragma once
// Reading and writing helpers shared by the skin containers: every short read, bad value or
// oversized picture becomes a base::FileException with the generic cause naming the stream.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/FileException.h"
#include "platform/cfb/StreamFile.h"
#include "platform/gfx/Img.h"

namespace skin {

// Pictures larger than this many pixels are refused before anything is allocated.
inline constexpr int64_t kMaxPixels = int64_t(4096) * 4096;
// zlib cannot expand a block more than about 1032 times.
inline constexpr uint64_t kMaxZRatio = 1032;

[[noreturn]] void Bad(const cfb::StreamFile& f);
[[noreturn]] void Bad(const std::string& name);

// Exactly `n` bytes or the generic exception.
void ReadAll(cfb::StreamFile& f, void* buf, size_t n);
std::vector<uint8_t> ReadBytes(cfb::StreamFile& f, size_t n);
uint16_t ReadU16(cfb::StreamFile& f);
uint32_t ReadU32(cfb::StreamFile& f);
int32_t ReadI32(cfb::StreamFile& f);
void WriteU8(cfb::StreamFile& f, uint8_t v);
void WriteU16(cfb::StreamFile& f, uint16_t v);
void WriteU32(cfb::StreamFile& f, uint32_t v);
inline void WriteI32(cfb::StreamFile& f, int32_t v) { WriteU32(f, uint32_t(v)); }

bool IsDepth(int bpp);
// Colour-table entries a depth carries in the files: 2^bpp up to 8 bits, none above.
int PaletteEntries(int bpp);
// Checks a picture's size against the limits; the generic exception otherwise.
void CheckSize(const std::string& name, int64_t width, int64_t height, int bpp);
// A picture of that size and depth; the generic exception when it cannot be made.
gfx::Img MakeImg(const std::string& name, int width, int height, int bpp);
// Reads `n` palette entries (blue, green, red) into `img`.
void ReadPalette(cfb::StreamFile& f, gfx::Img& img, int n);
void WritePalette(cfb::StreamFile& f, const gfx::Img& img, int n);
// The rows of `img` from `size` bytes of the stream: raw (exactly the rows) or one compressed block.
void ReadRows(cfb::StreamFile& f, gfx::Img& img, uint64_t size, bool compressed);
// Writes the rows of `img`, compressed at `level` when `compressed`.
void WriteRows(cfb::StreamFile& f, const gfx::Img& img, bool compressed, int level = -1);
// The common header of the picture containers: the magic (`prefix` + digit + char), then header
// size, width, height, depth, compressed flag, 2 reserved, transparent colour, two 16-bit values.
// Checks what both containers require (header size >= 24, compressed 0 or 1, a valid picture size).
struct Entete {
  uint32_t taille = 0;
  int32_t largeur = 0, hauteur = 0;
  int bpp = 0;
  bool compresse = false;
  gfx::Color transparent = 0;
  uint16_t mot1 = 0, mot2 = 0;
};
Entete LireEntete(cfb::StreamFile& f, const char* prefix, size_t prefixLen);

// A container reads its frames later, so it keeps its own duplicate of the stream (with the name)
// and where it starts; answers the bytes from there to the end.
uint64_t GarderFlux(cfb::StreamFile& f, std::unique_ptr<cfb::StreamFile>& copie, uint64_t& debut);

// Checks a magic of `prefix` + a digit 1..9 + a character >= '0'.
bool MagicOk(const uint8_t* m, const char* prefix, size_t prefixLen);

}  // namespace skin
