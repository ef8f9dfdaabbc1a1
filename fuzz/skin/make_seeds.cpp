// Writes small ZBmp and AniEcr streams, one file each, into the folder given.
#include <string>

#include "coursedata/storage/CStream.h"
#include "platform/base/File.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/ZBmp.h"

namespace {

// Fills an image with a repeatable pattern: the value rises by one per row and once every three
// columns, and `seed` shifts the columns. The mask keeps each value within the pixel's bits. With
// bpp 1 and seed 1, pixel (4, 2) is (5 / 3 + 2) & 1 = 1.
gfx::Img Picture(int w, int h, int bpp, unsigned seed) {
  gfx::Img img(w, h, bpp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetValue(x, y, ((x + seed) / 3 + y) & (bpp >= 24 ? 0xFFFFFF : (1u << bpp) - 1));
  return img;
}

base::Bytes Bytes(CStream& s) {
  // The buffer is sized from the whole stream, and the rewind is needed because the writers leave
  // the position after their output.
  base::Bytes b(size_t(s.GetLength()));
  s.SeekToBegin();
  s.ReadExact(b.data(), b.size());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  cfb::Ref<cfb::Storage> root;
  cfb::CreateInMemory(root);
  int n = 0;
  for (int bpp : {1, 8, 24}) {
    for (bool compress : {false, true}) {
      // Seeds 1 and 2 make pictures that differ only in columns 1 and 4.
      const gfx::Img a = Picture(7, 5, bpp, 1), b = Picture(7, 5, bpp, 2);
      CStream z;
      z.Creer(root.get(), "Z" + std::to_string(++n));
      ZBmp::Ecrire(z, {&a, nullptr, &b}, gfx::Img::COPAQUE, compress);
      base::WriteFileAtomic(dir + "/zbmp" + std::to_string(bpp) + (compress ? "z" : ""), Bytes(z));
    }
    // `d` and `e` each differ from `c` by one pixel, and `d` goes in twice, so the animation has
    // both small changes and an unchanged frame.
    gfx::Img c = Picture(9, 6, bpp, 3), d = c, e = c;
    d.SetValue(2, 2, 0);
    e.SetValue(5, 4, 1);
    CStream a;
    a.Creer(root.get(), "A" + std::to_string(bpp));
    AniEcr::Encoder(a, {&c, &d, &d, &e}, 100, gfx::Img::COPAQUE, bpp == 8 ? 0 : -1, "seed");
    base::WriteFileAtomic(dir + "/ani" + std::to_string(bpp), Bytes(a));
  }
  // A help map: one count and a 20-byte record serve as both "MCTRL" and "VRECT".
  base::ByteWriter aide;
  for (uint32_t v : {1u, 0u, 0u, 40u, 30u, 7u}) aide.U32(v);
  base::WriteFileAtomic(dir + "/aides", aide.Data());
  return 0;
}
