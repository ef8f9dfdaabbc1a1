/*
 * Stores pictures as padded, bottom-up rows and moves pixels between them, converting depth and
 * colour on the way. Create fixes the size, depth, row stride and colour table that the other
 * methods rely on. GetValue and SetValue deal in raw pixel values, while ColorOf and ValueOf
 * translate those to and from colours. Copies end in Blit, which clips first and then takes the
 * fastest of three loops that suits the depths and the raster operation. Scale and ConvertTo go
 * pixel by pixel.
 */
#include "platform/gfx/Img.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/PixelConvert.h"

namespace gfx {

void Img::Create(int width, int height, int bitsPerPixel) {
  // Both checks run before any member changes, so a refused size or depth leaves the existing
  // picture as it was.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    throw ImgException("picture size out of range (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    throw ImgException("unsupported depth " + std::to_string(bitsPerPixel));
  width_ = width;
  height_ = height;
  bpp_ = bitsPerPixel;
  // Ten pixels at 24 bits need 30 bytes and get a stride of 32.
  stride_ = BytesPerLine(width, bitsPerPixel);
  bits_.assign(size_t(stride_) * height, 0);
  palette_.clear();
  if (bpp_ <= 8) {
    int n = 1 << bpp_;
    palette_.resize(n);
    for (int i = 0; i < n; ++i) {
      // Spreads the greys evenly from 0 to 255: at 4 bits the step is 17, so entry 3 becomes 51.
      auto v = uint8_t(i * 255 / (n - 1));
      palette_[i] = {v, v, v, 0};
    }
  }
  transparent_ = COPAQUE;
}

void Img::Clear() { *this = Img(); }

void Img::SetPalette(const RgbQuad* quads, int n, int first) {
  for (int i = 0; i < n; ++i) {
    int k = first + i;
    // The table keeps its length, so entries outside it are dropped, and on a picture deeper than
    // 8 bits the call does nothing.
    if (k >= 0 && k < int(palette_.size())) palette_[k] = quads[i];
  }
}

void Img::SetPalette(const Palette& p, int first, int n) {
  // A negative count means everything from `first` to the end of `p`. The same index is used on
  // both sides, so entry k of the palette lands in entry k of the table.
  if (n < 0) n = p.Size() - first;
  for (int i = 0; i < n; ++i) {
    int k = first + i;
    if (k >= 0 && k < int(palette_.size()) && k < p.Size()) palette_[k] = p.Entries()[k].ToQuad();
  }
}

Palette Img::CreatePalette() const {
  std::vector<PaletteEntry> e;
  for (auto q : palette_) e.push_back(PaletteEntry::From(q));
  return Palette(std::move(e));
}

uint32_t Img::GetValue(int x, int y) const {
  const uint8_t* r = Row(y);
  switch (bpp_) {
    // Pixel 10 sits in byte 1, and 7 - 2 = 5 shifts its bit down to the lowest place.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return r[x];
    case 16: return uint32_t(r[2 * x] | (r[2 * x + 1] << 8));
    case 24: return uint32_t(r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16));
    default: return uint32_t(r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16));
  }
}

void Img::SetValue(int x, int y, uint32_t v) {
  uint8_t* r = Row(y);
  switch (bpp_) {
    case 1: {
      uint8_t m = uint8_t(0x80 >> (x & 7));
      r[x >> 3] = uint8_t((v & 1) ? (r[x >> 3] | m) : (r[x >> 3] & ~m));
      break;
    }
    case 4:
      if (x & 1) r[x >> 1] = uint8_t((r[x >> 1] & 0xF0) | (v & 0xF));
      else r[x >> 1] = uint8_t((r[x >> 1] & 0x0F) | ((v & 0xF) << 4));
      break;
    case 8: r[x] = uint8_t(v); break;
    case 16: r[2 * x] = uint8_t(v); r[2 * x + 1] = uint8_t(v >> 8); break;
    case 24: r[3 * x] = uint8_t(v); r[3 * x + 1] = uint8_t(v >> 8); r[3 * x + 2] = uint8_t(v >> 16); break;
    default:
      // Zeroing the unused byte matters because operator== compares the raw bytes.
      r[4 * x] = uint8_t(v); r[4 * x + 1] = uint8_t(v >> 8); r[4 * x + 2] = uint8_t(v >> 16); r[4 * x + 3] = 0;
      break;
  }
}

Color Img::ColorOf(uint32_t v) const {
  // An index beyond the table shows as black instead of reading past its end.
  if (bpp_ <= 8) return v < palette_.size() ? palette_[v].ToColor() : RGB(0, 0, 0);
  if (bpp_ == 16) return Unpack565(v);
  return RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

uint32_t Img::ValueOf(Color c) const {
  if (bpp_ <= 8) {
    // An explicit index skips colour matching; one past the table falls back to the last entry.
    if (IsPaletteIndex(c)) return std::min<uint32_t>(c & 0xFFFF, uint32_t(palette_.size()) - 1);
    return uint32_t(NearestQuad(palette_.data(), int(palette_.size()), c));
  }
  if (bpp_ == 16) return Pack565(GetRValue(c), GetGValue(c), GetBValue(c));
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

Color Img::GetColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return ColorOf(GetValue(x, y));
}

bool Img::operator==(const Img& o) const {
  // Compares whole rows, padding bytes included, so bytes written there through Bits() or Row()
  // also count.
  return width_ == o.width_ && height_ == o.height_ && bpp_ == o.bpp_ && bits_ == o.bits_ && palette_ == o.palette_ &&
         transparent_ == o.transparent_;
}

void Img::CopyBits(int x, int y, const Img& src, Rect srcRect) { LogicalCopyBits(x, y, src, srcRect, SRCCOPY); }

void Img::LogicalCopyBits(int x, int y, const Img& src, Rect srcRect, uint32_t rop) {
  Blit(x, y, src, srcRect, rop, true);
}

void Img::Blit(int x, int y, const Img& src, Rect srcRect, uint32_t rop, bool useTransparent) {
  srcRect = srcRect.Intersect(src.GetRect());
  if (srcRect.IsEmpty() || IsEmpty()) return;
  Rect dst = Rect(x, y, x + srcRect.Width(), y + srcRect.Height()).Intersect(GetRect());
  if (dst.IsEmpty()) return;
  // Whatever clipping cut off the destination's left or top must be skipped in the source too:
  // with x = -3 and srcRect.left = 0, dst.left is 0 and reading starts at source column 3.
  int sx0 = srcRect.left + (dst.left - x), sy0 = srcRect.top + (dst.top - y);
  PixelConvert conv(src, *this, useTransparent);
  // Whole rows can be copied only if values need no conversion, no pixel is left out and each
  // pixel fills whole bytes. Copying row by row through Row() lets the two pictures differ in
  // height and stride.
  if (rop == SRCCOPY && conv.Identity() && !conv.HasTransparent() && bpp_ >= 8) {
    int bytes = bpp_ / 8;
    for (int j = 0; j < dst.Height(); ++j)
      std::memcpy(Row(dst.top + j) + dst.left * bytes, src.Row(sy0 + j) + sx0 * bytes, size_t(dst.Width()) * bytes);
    return;
  }
  if (rop == SRCCOPY && bpp_ >= 8 && src.bpp_ >= 8) {
    // Sprites with a transparent colour, pictures of another depth: a row at a time, without the
    // per-pixel dispatch of GetValue and SetValue.
    const int sb = src.bpp_ / 8, db = bpp_ / 8;
    for (int j = 0; j < dst.Height(); ++j) {
      const uint8_t* s = src.Row(sy0 + j) + size_t(sx0) * sb;
      uint8_t* d = Row(dst.top + j) + size_t(dst.left) * db;
      for (int i = 0; i < dst.Width(); ++i, s += sb, d += db) {
        uint32_t v = s[0];
        if (sb >= 2) v |= uint32_t(s[1]) << 8;
        if (sb >= 3) v |= uint32_t(s[2]) << 16;
        // The test uses the source's own value, so it has to come before the conversion.
        if (conv.IsTransparent(v)) continue;
        v = conv(v);
        d[0] = uint8_t(v);
        if (db >= 2) d[1] = uint8_t(v >> 8);
        if (db >= 3) d[2] = uint8_t(v >> 16);
        if (db == 4) d[3] = 0;
      }
    }
    return;
  }
  for (int j = 0; j < dst.Height(); ++j)
    for (int i = 0; i < dst.Width(); ++i) {
      // Handles what the faster loops cannot: pixels smaller than a byte, and raster operations
      // that combine with the destination. The operation works on the converted value, so both
      // operands are in the destination's format.
      uint32_t v = src.GetValue(sx0 + i, sy0 + j);
      if (conv.IsTransparent(v)) continue;
      int dx = dst.left + i, dy = dst.top + j;
      SetValue(dx, dy, ApplyRop(rop, conv(v), GetValue(dx, dy), ValueMask(bpp_)));
    }
}

void Img::Scale(Rect dstRect, const Img& src, Rect srcRect) {
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.IsEmpty()) return;
  Rect d = dstRect.Intersect(GetRect());
  PixelConvert conv(src, *this);
  for (int y = d.top; y < d.bottom; ++y) {
    // Measured from the unclipped rectangle, so clipping does not shift the image. With 4 source
    // rows stretched over 8, destination offset 5 reads source row 5 * 4 / 8 = 2. The product is
    // taken in 64 bits to avoid overflow.
    int sy = srcRect.top + int(int64_t(y - dstRect.top) * srcRect.Height() / dstRect.Height());
    // srcRect is not clipped beforehand; destination pixels that map outside the source keep their
    // contents.
    if (sy < 0 || sy >= src.height_) continue;
    for (int x = d.left; x < d.right; ++x) {
      int sx = srcRect.left + int(int64_t(x - dstRect.left) * srcRect.Width() / dstRect.Width());
      if (sx < 0 || sx >= src.width_) continue;
      uint32_t v = src.GetValue(sx, sy);
      if (!conv.IsTransparent(v)) SetValue(x, y, conv(v));
    }
  }
}

Img Img::ConvertTo(int bitsPerPixel, const std::vector<RgbQuad>& table) const {
  Img out(width_, height_, bitsPerPixel);
  // Without a table the source's own is reused; if the source has none either, the grey scale from
  // Create stays.
  if (bitsPerPixel <= 8) out.SetPalette(table.empty() ? palette_ : table);
  // Colour by colour, so that a new table re-maps indices too.
  std::vector<int64_t> cache(bpp_ <= 8 ? palette_.size() : 0, -1);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      uint32_t v = GetValue(x, y);
      // Each index is matched once and remembered, with -1 meaning not yet matched. For sources
      // deeper than 8 bits the cache is empty, so every pixel takes the other branch.
      if (v < cache.size()) {
        if (cache[v] < 0) cache[v] = out.ValueOf(ColorOf(v));
        out.SetValue(x, y, uint32_t(cache[v]));
      } else {
        out.SetValue(x, y, out.ValueOf(ColorOf(v)));
      }
    }
  // Kept as a colour, not a pixel value, so it carries over to the new depth unconverted.
  out.transparent_ = transparent_;
  return out;
}

std::vector<uint8_t> Img::ToRgb() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 3);
  uint8_t* p = out.data();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // GetValue counts y from the top, so the rows come out top-down although they are stored
      // bottom-up.
      Color c = ColorOf(GetValue(x, y));
      *p++ = GetRValue(c);
      *p++ = GetGValue(c);
      *p++ = GetBValue(c);
    }
  return out;
}

}  // namespace gfx
