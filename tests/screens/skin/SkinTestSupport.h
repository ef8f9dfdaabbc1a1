#pragma once
// Pictures and streams for the skin-container tests.
#include <gtest/gtest.h>

#include <string>

#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/gfx/Img.h"
#include "tests/platform/cfb/CfbTestSupport.h"

namespace skintest {

// A picture whose every pixel depends on (x, y, seed), with a colour table of its own.
inline gfx::Img Motif(int w, int h, int bpp, unsigned seed) {
  gfx::Img img(w, h, bpp);
  if (bpp <= 8) {
    std::vector<gfx::RgbQuad> pal(size_t(1) << bpp);
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = {uint8_t(i * 7 + seed), uint8_t(i * 13), uint8_t(255 - i), 0};
    img.SetPalette(pal);
  }
  const uint32_t mask = bpp >= 32 ? 0xFFFFFFu : bpp == 24 ? 0xFFFFFFu : (1u << bpp) - 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetValue(x, y, (uint32_t(x * 31 + y * 17 + seed * 101) * 2654435761u >> 7) & mask);
  return img;
}

// Same size, depth, colour table and pixels (the transparent colour aside).
inline ::testing::AssertionResult MemesPixels(const gfx::Img& a, const gfx::Img& b) {
  if (a.GetSize() != b.GetSize() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
    return ::testing::AssertionFailure() << "size or depth differ";
  if (a.GetBitsPerPixel() <= 8 && a.GetPalette() != b.GetPalette()) return ::testing::AssertionFailure() << "palettes differ";
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetValue(x, y) != b.GetValue(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
  return ::testing::AssertionSuccess();
}

// A scratch skin file with one stream to write and read.
class Fichier {
 public:
  Fichier() { EXPECT_TRUE(racine_.CreerFichier(dir_ / "t.ece", true, true)); }
  CStorage& Racine() { return racine_; }
  std::string Chemin() const { return dir_ / "t.ece"; }

 private:
  cfbtest::ScratchDir dir_;
  CStorage racine_;
};

// The bytes of stream `nom`.
inline base::Bytes Octets(CStorage& st, const std::string& nom) {
  CStream f;
  f.Ouvrir(st, nom);
  base::Bytes b(size_t(f.GetLength()));
  f.ReadExact(b.data(), b.size());
  return b;
}

inline void Remplacer(CStorage& st, const std::string& nom, const base::Bytes& b) {
  CStream f;
  f.Creer(st, nom);
  f.Write(b.data(), b.size());
}

}  // namespace skintest
