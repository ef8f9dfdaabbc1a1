/*
 * Maps each pixel's colour to a palette index, remembering answers so a repeated colour is
 * searched once. Init sets the palette the other calls use.
 */
#include "platform/gfx/Quantize.h"

namespace gfx {

void Quantize::Init(const RgbQuad* entries, int count) {
  // At most 256 entries, so an index fits the cache's uint8_t.
  table_.assign(entries, entries + std::max(0, std::min(count, 256)));
  // Cached indices refer to the previous palette.
  cache_.clear();
}

int Quantize::Nearest(Color c) {
  c = PlainRgb(c);
  auto it = cache_.find(c);
  if (it != cache_.end()) return it->second;
  auto i = uint8_t(NearestQuad(table_.data(), int(table_.size()), c));
  cache_.emplace(c, i);
  return i;
}

Img Quantize::Apply(const Img& src, const ColorsOptions&) {
  Img out(src.GetWidth(), src.GetHeight(), 8);
  std::vector<RgbQuad> t = table_;
  t.resize(256);
  out.SetPalette(t);
  for (int y = 0; y < src.GetHeight(); ++y)
    for (int x = 0; x < src.GetWidth(); ++x) out.SetValue(x, y, uint32_t(Nearest(src.GetColor(x, y))));
  if (src.GetTransparent() != Img::COPAQUE) out.SetTransparent(src.GetTransparent());
  return out;
}

}  // namespace gfx
