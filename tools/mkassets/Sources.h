#pragma once
// Readers of the picture sources in assets/pictures: palettes.txt, textures.txt and the cursor
// drawings. Every error names the file and the line.
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Img.h"
#include "platform/ui/Cursor.h"

namespace mkassets {

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The palette pictures by name, each a full 256-entry table, in the order of first mention.
struct PaletteSet {
  std::vector<std::string> order;
  std::map<std::string, std::array<gfx::RgbQuad, 256>> tables;
};
PaletteSet ReadPalettes(const std::string& path);

struct TextureSpec {
  std::string name;
  int width = 0, height = 0;
  gfx::Color c1 = 0, c2 = 0;
  unsigned seed = 0;
};
std::vector<TextureSpec> ReadTextures(const std::string& path);
// The 24-bit picture of a texture.
gfx::Img MakeTexture(const TextureSpec& t);

ui::Cursor ReadCursor(const std::string& path);

// The colour of "#RRGGBB"; throws on anything else.
gfx::Color ParseColour(const std::string& s, const std::string& where);

}  // namespace mkassets
