#pragma once
// Nearest-colour matching of pictures onto a given palette (drawing truecolour pictures on an
// 8-bit display). No dithering: each colour goes to its nearest entry, so results are exact and
// repeatable.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Img.h"

namespace gfx {

enum class ColorMatch { nearest };

struct ColorsOptions {
  ColorMatch method = ColorMatch::nearest;
};

class Quantize {
 public:
  // The target palette: `count` entries of `entries`.
  void Init(const RgbQuad* entries, int count);
  void Init(const std::vector<RgbQuad>& entries) { Init(entries.data(), int(entries.size())); }
  int Nearest(Color c);  // index of the nearest entry (lowest on ties)
  // An 8-bit picture with the target palette showing `src` (any depth).
  Img Apply(const Img& src, const ColorsOptions& options = {});

 private:
  std::vector<RgbQuad> table_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace gfx
