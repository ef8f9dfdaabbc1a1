// mkassets SOURCE_DIR OUT_DIR: writes the program's own palette pictures, textures and cursors
// from the readable sources in SOURCE_DIR (assets/pictures) into OUT_DIR (the program folder).
//   palettes.txt  -> palette, palacc, palchoix, palbande, palphon (8-bit BMP, no extension)
//   textures.txt  -> NAME + "E" (24 bits) and NAME + "L" (8 bits on the base palette's shared entries)
//   cursors/curN.txt -> curN.cur
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/base/File.h"
#include "platform/gfx/Picture.h"
#include "tools/mkassets/Sources.h"

namespace fs = std::filesystem;

namespace {
void Write(const fs::path& p, const std::vector<uint8_t>& bytes) { base::WriteFileAtomic(p.string(), bytes); }

// An 8-bit copy of `img` on `table`, using only the entries outside 10-149 (shared by every
// screen family, so the texture keeps its colours whatever palette table is applied).
gfx::Img OnSharedEntries(const gfx::Img& img, const std::array<gfx::RgbQuad, 256>& table) {
  std::vector<gfx::RgbQuad> shared;
  std::vector<int> index;
  for (int i = 0; i < 256; ++i)
    if (i < 10 || i >= 150) {
      shared.push_back(table[size_t(i)]);
      index.push_back(i);
    }
  gfx::Img out(img.GetWidth(), img.GetHeight(), 8);
  out.SetPalette(table.data(), 256);
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      out.SetValue(x, y, uint32_t(index[size_t(gfx::NearestQuad(shared.data(), int(shared.size()), img.GetColor(x, y)))]));
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkassets SOURCE_DIR OUT_DIR\n");
    return 2;
  }
  fs::path src = argv[1], out = argv[2];
  try {
    fs::create_directories(out);
    auto palettes = mkassets::ReadPalettes((src / "palettes.txt").string());
    for (auto& name : palettes.order) {
      gfx::Img img(16, 16, 8);
      img.SetPalette(palettes.tables[name].data(), 256);
      for (int i = 0; i < 256; ++i) img.SetValue(i % 16, i / 16, uint32_t(i));
      Write(out / name, gfx::EncodeBmp(img));
    }
    const auto& base = palettes.tables[palettes.order[0]];
    for (auto& t : mkassets::ReadTextures((src / "textures.txt").string())) {
      gfx::Img img = mkassets::MakeTexture(t);
      Write(out / (t.name + "E"), gfx::EncodeBmp(img));
      Write(out / (t.name + "L"), gfx::EncodeBmp(OnSharedEntries(img, base)));
    }
    std::vector<fs::path> cursors;
    for (auto& e : fs::directory_iterator(src / "cursors"))
      if (e.path().extension() == ".txt" && e.path().stem().string().rfind("cur", 0) == 0) cursors.push_back(e.path());
    for (auto& p : cursors) Write(out / (p.stem().string() + ".cur"), mkassets::ReadCursor(p.string()).Encode());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkassets: %s\n", e.what());
    return 1;
  }
  return 0;
}
