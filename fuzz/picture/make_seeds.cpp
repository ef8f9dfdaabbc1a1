// Writes the seed pictures of the picture fuzz target (one per format and depth) into a folder.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/gfx/Picture.h"
#include "platform/ui/Cursor.h"

// Draws one small colour gradient at each depth and saves it through the encoders, then adds a
// cursor file.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  auto put = [&](const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    // Seven pixels leave rows that need padding: at 24 bits a row is 21 bytes, which BMP rounds up
    // to 24.
    gfx::Img img(7, 5, bpp);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) img.SetValue(x, y, img.ValueOf(gfx::RGB(x * 30, y * 50, 100)));
    put("bmp" + std::to_string(bpp), gfx::EncodeBmp(img));
    put("png" + std::to_string(bpp), gfx::EncodePng(img));
    if (bpp == 8 || bpp == 24) put("pcx" + std::to_string(bpp), gfx::EncodePcx(img));
  }
  put("arrow.cur", ui::Cursor::Arrow().Encode());
  return 0;
}
