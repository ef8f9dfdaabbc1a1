#pragma once
// A picture in memory, laid out as a Windows device-independent bitmap (DIB).
//
// Model, fixed once for the whole program:
// - Depths 1, 4, 8, 16, 24 and 32 bits per pixel. Pictures of 8 bits or fewer carry a colour table
//   (`RgbQuad`, up to 2^depth entries) and their pixels are indices into it.
// - Rows are stored bottom-up: the first row in memory is the bottom row of the picture. Every
//   coordinate in this API is top-down (y = 0 is the top row); `Row(y)` does the flip.
// - A row takes `GetBytesPerLine()` = ((width * depth + 31) / 32) * 4 bytes: padded to 4 bytes.
// - 1 and 4 bits: the leftmost pixel is in the most significant bits of its byte.
// - 16 bits: little-endian words, 5-6-5: red in bits 15..11, green 10..5, blue 4..0. Colours are
//   widened back by bit replication (0x1F -> 0xFF).
// - 24 bits: blue, green, red bytes. 32 bits: blue, green, red, unused.
// - A "pixel value" is what a pixel holds: an index, a 5-6-5 word, or 0x00RRGGBB for 24 and 32
//   bits. Raster operations (XOR, AND) work on pixel values, as GDI does on a DIB.
// - The transparent colour (`GetTransparent`) is a `Color`; `COPAQUE` marks a picture without
//   one. Blits that honour it leave out source pixels of that colour.
//
// `Img` is a value: copying copies the pixels. Pictures of the same depth of 8 bits or fewer share
// their indices when blitted into each other (the screens' pictures use one palette layout).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

// A decoding or allocation failure of a picture (the image library's exception).
class ImgException : public std::runtime_error {
 public:
  ImgException(const std::string& what, std::string file = {})
      : std::runtime_error(file.empty() ? what : file + ": " + what), file_(std::move(file)) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

class Img {
 public:
  using Exception = ImgException;
  static constexpr Color COPAQUE = 0xFFFFFFFFu;
  // Larger pictures are refused (a damaged header must not allocate gigabytes).
  static constexpr int kMaxSide = 16384;

  Img() = default;
  Img(int width, int height, int bitsPerPixel) { Create(width, height, bitsPerPixel); }

  // Allocates zeroed pixels. Pictures of 8 bits or fewer get a grey-scale colour table of
  // 2^depth entries (0 black ... last white). Throws ImgException on a bad size or depth.
  void Create(int width, int height, int bitsPerPixel);
  void Clear();  // back to the empty picture
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  Size GetSize() const { return {width_, height_}; }
  Rect GetRect() const { return {0, 0, width_, height_}; }
  int GetBitsPerPixel() const { return bpp_; }
  int GetBytesPerLine() const { return stride_; }
  static int BytesPerLine(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

  // Colour table (8 bits or fewer; empty otherwise).
  int GetNumOfColors() const { return int(palette_.size()); }
  const std::vector<RgbQuad>& GetPalette() const { return palette_; }
  // Sets entries [first, first + n) of the table; entries past the depth's maximum are ignored.
  void SetPalette(const RgbQuad* quads, int n, int first = 0);
  void SetPalette(const std::vector<RgbQuad>& quads) { SetPalette(quads.data(), int(quads.size())); }
  void SetPalette(const Palette& p, int first = 0, int n = -1);
  // The colour table as a logical palette (flags 0).
  Palette CreatePalette() const;

  Color GetTransparent() const { return transparent_; }
  void SetTransparent(Color c) { transparent_ = c; }

  // Raw memory, bottom row first.
  uint8_t* Bits() { return bits_.data(); }
  const uint8_t* Bits() const { return bits_.data(); }
  size_t BitsSize() const { return bits_.size(); }
  // The bytes of row y (top-down).
  uint8_t* Row(int y) { return bits_.data() + size_t(height_ - 1 - y) * stride_; }
  const uint8_t* Row(int y) const { return bits_.data() + size_t(height_ - 1 - y) * stride_; }

  // Pixel values; no bounds check beyond an assert-free clamp: callers stay inside GetRect().
  uint32_t GetValue(int x, int y) const;
  void SetValue(int x, int y, uint32_t v);
  // The colour of a pixel (through the colour table at 8 bits or fewer); CLR_INVALID outside.
  Color GetColor(int x, int y) const;
  // The pixel value that shows `c` best in this picture.
  uint32_t ValueOf(Color c) const;
  // The colour a pixel value shows.
  Color ColorOf(uint32_t v) const;

  bool operator==(const Img& o) const;

  // Copies `src` (the part `srcRect`) into this picture at (x, y); clipped to both pictures.
  // Source pixels of the source's transparent colour are left out. Depths may differ (colours are
  // converted; same depth of 8 bits or fewer copies indices).
  void CopyBits(int x, int y, const Img& src, Rect srcRect);
  void CopyBits(int x, int y, const Img& src) { CopyBits(x, y, src, src.GetRect()); }
  // The same with a raster operation (SRCCOPY, SRCAND, SRCPAINT, SRCINVERT), transparency honoured.
  void LogicalCopyBits(int x, int y, const Img& src, Rect srcRect, uint32_t rop);
  // The general blit under both: the transparent colour is left out only when `useTransparent`.
  void Blit(int x, int y, const Img& src, Rect srcRect, uint32_t rop, bool useTransparent);
  // Scales `srcRect` of `src` into `dstRect` of this picture (nearest pixel).
  void Scale(Rect dstRect, const Img& src, Rect srcRect);
  // A new picture of `bitsPerPixel` showing the same colours; to 8 bits or fewer the colours are
  // matched to `table` (nearest colour).
  Img ConvertTo(int bitsPerPixel, const std::vector<RgbQuad>& table = {}) const;
  // A new 24-bit top-down RGB buffer (r, g, b per pixel, no padding), for PNG and presenting.
  std::vector<uint8_t> ToRgb() const;

 private:
  int width_ = 0, height_ = 0, bpp_ = 0, stride_ = 0;
  std::vector<uint8_t> bits_;
  std::vector<RgbQuad> palette_;
  Color transparent_ = COPAQUE;
};

// Raster operations of blits (ternary codes as GDI names them).
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;   // source OR destination
constexpr uint32_t SRCAND = 0x008800C6;     // source AND destination
constexpr uint32_t SRCINVERT = 0x00660046;  // source XOR destination
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;  // pattern XOR destination
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;
constexpr uint32_t PATAND = 0x00A000C9;     // pattern AND destination (DPa)

// 5-6-5 packing of the 16-bit layout.
constexpr uint16_t Pack565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
constexpr Color Unpack565(uint32_t v) {
  int r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
  return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

}  // namespace gfx
