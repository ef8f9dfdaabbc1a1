#pragma once
// Internal: maps pixel values of one picture to another's, and applies raster operations.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/gfx/Img.h"

namespace gfx {

inline uint32_t ValueMask(int bpp) { return bpp >= 24 ? 0xFFFFFFu : ((1u << bpp) - 1); }

// The source-destination part of a ternary raster operation on pixel values.
inline uint32_t ApplyRop(uint32_t rop, uint32_t s, uint32_t d, uint32_t mask) {
  switch (rop) {
    case SRCPAINT: return (s | d) & mask;
    case SRCAND: return s & d;
    case SRCINVERT: return (s ^ d) & mask;
    case NOTSRCCOPY: return ~s & mask;
    default: return s & mask;
  }
}

class PixelConvert {
 public:
  PixelConvert(const Img& src, const Img& dst, bool useTransparent = true) : src_(src), dst_(dst) {
    identity_ = src.GetBitsPerPixel() == dst.GetBitsPerPixel() || (src.GetBitsPerPixel() >= 24 && dst.GetBitsPerPixel() >= 24);
    Color t = src.GetTransparent();
    hasTransparent_ = useTransparent && t != Img::COPAQUE;
    if (src.GetBitsPerPixel() <= 8) {
      int n = src.GetNumOfColors();
      for (int i = 0; i < n; ++i) {
        Color c = src.GetPalette()[i].ToColor();
        map_[i] = identity_ ? uint32_t(i) : dst.ValueOf(c);
        clear_[i] = hasTransparent_ && (IsPaletteIndex(t) ? (t & 0xFFFF) == unsigned(i) : c == PlainRgb(t));
      }
      lookup_ = true;
    } else if (hasTransparent_) {
      transparentValue_ = src.ValueOf(PlainRgb(t));
    }
    // Between the packed depths the colour is repacked in place, without the depth dispatch of
    // ColorOf and ValueOf for every pixel.
    if (!lookup_ && !identity_) {
      if (src.GetBitsPerPixel() >= 24 && dst.GetBitsPerPixel() == 16) packing_ = Packing::to565;
      if (src.GetBitsPerPixel() == 16 && dst.GetBitsPerPixel() >= 24) packing_ = Packing::from565;
    }
    // Into a palette each colour is searched among all entries: a picture has few colours, so
    // the answers are kept.
    if (!lookup_ && !identity_ && dst.GetBitsPerPixel() <= 8) {
      memo_ = std::make_unique<std::array<uint64_t, kMemo>>();
      memo_->fill(~uint64_t(0));
    }
  }
  bool Identity() const { return identity_; }
  bool HasTransparent() const { return hasTransparent_; }
  bool IsTransparent(uint32_t v) const {
    if (!hasTransparent_) return false;
    return lookup_ ? (v < 256 && clear_[v]) : v == transparentValue_;
  }
  uint32_t operator()(uint32_t v) const {
    if (lookup_) return v < 256 ? map_[v] : 0;
    if (identity_) return v;
    if (packing_ == Packing::to565) return Pack565(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    if (packing_ == Packing::from565) {
      const Color c = Unpack565(v);
      return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    if (memo_) {
      uint64_t& slot = (*memo_)[(v ^ (v >> 12)) & (kMemo - 1)];
      if (slot >> 32 == v) return uint32_t(slot);
      const uint32_t out = dst_.ValueOf(src_.ColorOf(v));
      slot = (uint64_t(v) << 32) | out;
      return out;
    }
    return dst_.ValueOf(src_.ColorOf(v));
  }

 private:
  const Img& src_;
  const Img& dst_;
  bool identity_ = false, hasTransparent_ = false, lookup_ = false;
  enum class Packing : uint8_t { none, to565, from565 } packing_ = Packing::none;
  uint32_t transparentValue_ = 0;
  std::array<uint32_t, 256> map_{};
  std::array<bool, 256> clear_{};
  static constexpr size_t kMemo = 4096;
  // Source value in the high half, its palette index in the low half; all ones is empty.
  mutable std::unique_ptr<std::array<uint64_t, kMemo>> memo_;
};

}  // namespace gfx
