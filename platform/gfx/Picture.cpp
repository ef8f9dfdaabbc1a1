/*
 * Converts whole picture files held in memory to Img objects and back. Each decoder checks the
 * header, fills a picture of its own and moves it into `out` as the last step, so a failed read
 * leaves the caller's picture as it was. Reader errors end as the same ImgException, with the
 * file's name, as format errors. The encoders build the complete file in memory and return its
 * bytes; writing to disk is a separate step on top.
 */
#include "platform/gfx/Picture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"

namespace gfx {

namespace {
[[noreturn]] void Bad(const std::string& name, const std::string& what) { throw ImgException(what, name); }

// Takes 64-bit sides so that a negated height or a difference of corners is tested before it is
// narrowed; the casts to int in the decoders rely on this check having run.
void CheckSize(const std::string& name, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > Img::kMaxSide || h > Img::kMaxSide) Bad(name, "bad picture size");
}

int Shift(uint32_t mask) {
  // A zero mask has no set bit to stop at, so the loop below would never end. 0x07E0 gives 5.
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1)) { mask >>= 1; ++s; }
  return s;
}
int Bits(uint32_t mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += int(mask & 1);
  return n;
}
// Brings one masked field to 0..255. A 5-bit field of 31 gives 31 * 255 / 31 = 255 and 16 gives
// 131; fields wider than 8 bits keep their top 8. Returning early for those also keeps the shift
// by `n` below 32.
uint8_t Channel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  uint32_t c = (v & mask) >> Shift(mask);
  int n = Bits(mask);
  if (n >= 8) return uint8_t(c >> (n - 8));
  uint32_t max = (1u << n) - 1;
  return uint8_t(c * 255 / max);
}
}  // namespace

// Each length test comes before the bytes it covers, so a short or empty buffer is simply unknown.
// PCX has just one fixed lead byte, so its version and encoding bytes are checked as well.
PictureFormat SniffFormat(const uint8_t* d, size_t n) {
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::png;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return PictureFormat::bmp;
  if (n >= 4 && d[0] == 0x0A && d[1] <= 5 && d[2] == 1) return PictureFormat::pcx;
  return PictureFormat::unknown;
}

// ---------------------------------------------------------------- BMP

void BmpDecoder::Read(Img& out, const uint8_t* data, size_t size, const std::string& name) {
  try {
    base::ByteReader r(data, size, name);
    if (r.U16() != 0x4D42) Bad(name, "not a BMP file");
    r.Skip(8);
    uint32_t offBits = r.U32();
    // The masks and the colour table are located from the start of this header, not from the start
    // of the file.
    size_t infoPos = r.Pos();
    uint32_t hdr = r.U32();
    int64_t w, h;
    int bpp, planes;
    uint32_t comp = 0, clrUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    // The 12-byte header has 16-bit sides and no compression or colour count, so those keep their
    // zero defaults.
    if (hdr == 12) {
      w = r.U16(); h = r.I16(); planes = r.U16(); bpp = r.U16();
    } else if (hdr >= 40 && hdr <= 1024) {
      w = r.I32(); h = r.I32(); planes = r.U16(); bpp = r.U16(); comp = r.U32();
      r.Skip(12);
      clrUsed = r.U32();
      r.Skip(4);
      if (comp == 3) {
        // From 52 bytes on the masks are part of the header and come next in the reader; with a
        // 40-byte header they follow it.
        if (hdr >= 52) { masks[0] = r.U32(); masks[1] = r.U32(); masks[2] = r.U32(); }
        else { r.Seek(infoPos + hdr); masks[0] = r.U32(); masks[1] = r.U32(); masks[2] = r.U32(); }
      }
    } else {
      Bad(name, "unknown BMP header");
    }
    (void)planes;
    // A negative height marks rows stored from the top down. The sign is kept here because the
    // size check needs a positive height.
    bool topDown = h < 0;
    if (topDown) h = -h;
    CheckSize(name, w, h);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Bad(name, "unsupported BMP depth");
    if (comp != 0 && comp != 1 && comp != 2 && comp != 3) Bad(name, "unsupported BMP compression");
    // Compression 1 is runs of 8-bit pixels, 2 runs of 4-bit pixels, and 3 means explicit channel
    // masks.
    if ((comp == 1 && bpp != 8) || (comp == 2 && bpp != 4) || (comp == 3 && bpp != 16 && bpp != 32))
      Bad(name, "BMP compression does not fit its depth");
    if ((comp == 1 || comp == 2) && topDown) Bad(name, "top-down RLE BMP");
    // Without explicit masks 16-bit pixels are 5-5-5, not the 5-6-5 of Img, so they cannot be
    // copied as they are.
    if (comp != 3 && bpp == 16) { masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; }
    if (comp != 3 && bpp == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }

    Img img(int(w), int(h), bpp == 16 ? 16 : bpp);
    if (bpp <= 8) {
      // Indexed files have no masks, so the table follows the header directly: with a 40-byte
      // header it starts at 14 + 40 = 54.
      r.Seek(infoPos + hdr);
      // A count of zero stands for a full table, 256 entries at 8 bits. More entries than the
      // depth can index are refused.
      uint32_t n = clrUsed ? clrUsed : (1u << bpp);
      if (n > (1u << bpp)) Bad(name, "BMP colour table too large");
      std::vector<RgbQuad> table(n);
      for (uint32_t i = 0; i < n; ++i) {
        table[i].blue = r.U8(); table[i].green = r.U8(); table[i].red = r.U8();
        // Entries are three bytes long after the 12-byte header and four after the others.
        if (hdr != 12) r.U8();
      }
      img.SetPalette(table);
    }
    // Must come before the pixel size check, where `size - offBits` would otherwise wrap around.
    if (offBits > size) Bad(name, "BMP pixel offset past the end");
    if (comp == 1 || comp == 2) {
      // Run-length rows, bottom-up.
      r.Seek(offBits);
      int x = 0, y = 0;  // y counts from the bottom
      // Pixels beyond the picture are dropped but still advance `x`, so an overlong run does not
      // spill into the next row.
      auto put = [&](uint32_t v) {
        if (x < img.GetWidth() && y < img.GetHeight()) img.SetValue(x, img.GetHeight() - 1 - y, v);
        ++x;
      };
      // Ends at the end-of-picture code or once the last row is closed, so a file whose final code
      // is absent still decodes.
      while (y < img.GetHeight()) {
        uint8_t a = r.U8(), b = r.U8();
        if (a) {
          // A run of `a` pixels. At 4 bits the byte holds two values that alternate, high half
          // first: 05 12 paints 1 2 1 2 1.
          for (int i = 0; i < a; ++i) put(comp == 1 ? b : ((i & 1) ? (b & 0xF) : (b >> 4)));
        } else if (b == 0) {
          x = 0; ++y;
        } else if (b == 1) {
          break;
        } else if (b == 2) {
          // A jump right and up; the pixels passed over keep what the new picture held.
          x += r.U8(); y += r.U8();
        } else {
          // Values of 3 and up announce that many literal pixels. At 4 bits five pixels take (5 +
          // 1) / 2 = 3 bytes, and one pad byte follows to make the count even.
          int bytes = comp == 1 ? b : (b + 1) / 2;
          const uint8_t* p = r.Take(size_t(bytes));
          for (int i = 0; i < b; ++i) put(comp == 1 ? p[i] : ((i & 1) ? (p[i / 2] & 0xF) : (p[i / 2] >> 4)));
          if (bytes & 1) r.U8();
        }
      }
    } else {
      int stride = Img::BytesPerLine(int(w), bpp);
      // The row loop reads through raw pointers without the reader's checks, so all rows must be
      // known to fit first. The product is 64-bit to keep it from overflowing.
      if (uint64_t(stride) * uint64_t(h) > size - offBits) Bad(name, "BMP pixel data cut short");
      for (int row = 0; row < int(h); ++row) {
        const uint8_t* src = data + offBits + size_t(row) * stride;
        // In a bottom-up file of 10 rows, file row 0 goes to picture row 9.
        int y = topDown ? row : int(h) - 1 - row;
        // These depths have the same row layout in the file and in Img. 16 and 32-bit pixels go
        // through the masks instead, since their channels may lie anywhere.
        if (bpp <= 8 || bpp == 24) {
          std::memcpy(img.Row(y), src, size_t(std::min(stride, img.GetBytesPerLine())));
        } else {
          for (int x = 0; x < int(w); ++x) {
            uint32_t v = bpp == 16 ? base::GetU16(src + 2 * x) : base::GetU32(src + 4 * x);
            Color c = RGB(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
            // ValueOf packs the colour for the picture's own depth, which turns 5-5-5 input into
            // 5-6-5.
            img.SetValue(x, y, img.ValueOf(c));
          }
        }
      }
    }
    out = std::move(img);
  } catch (const base::FileException&) {
    Bad(name, "BMP file cut short");
  }
}

// ---------------------------------------------------------------- PCX

void PcxDecoder::Read(Img& out, const uint8_t* data, size_t size, const std::string& name) {
  try {
    base::ByteReader r(data, size, name);
    if (r.U8() != 0x0A) Bad(name, "not a PCX file");
    r.U8();
    if (r.U8() != 1) Bad(name, "unknown PCX encoding");
    int bits = r.U8();
    int xmin = r.U16(), ymin = r.U16(), xmax = r.U16(), ymax = r.U16();
    r.Skip(4);
    const uint8_t* egaPal = r.Take(48);
    r.U8();
    int planes = r.U8();
    int bpl = r.U16();
    // Pixel data starts at byte 128 however little of the header was read.
    r.Seek(128);
    // The corners are inclusive: 0 to 319 is a width of 320.
    int64_t w = int64_t(xmax) - xmin + 1, h = int64_t(ymax) - ymin + 1;
    CheckSize(name, w, h);
    int depth;
    if (bits == 8 && planes == 1) depth = 8;
    else if (bits == 8 && planes == 3) depth = 24;
    else if (bits == 1 && planes == 1) depth = 1;
    else if (bits == 1 && planes == 4) depth = 4;
    else if (bits == 4 && planes == 1) depth = 4;
    else Bad(name, "unsupported PCX layout");
    // A line must hold all pixels of its row, or the unpacking below would index past it. Ten
    // 1-bit pixels need two bytes, as 8 bits are fewer than 10.
    if (bpl <= 0 || int64_t(bpl) * 8 < w * bits) Bad(name, "bad PCX line length");
    // Decode all scan lines (planes * bpl bytes each).
    size_t lineBytes = size_t(planes) * bpl;
    // A run of two bytes makes at most 63: a header claiming more lines than the data can fill
    // is refused before the buffer is made (65535-byte lines would ask for gigabytes).
    if (lineBytes * size_t(h) > 32 * (size - 128)) Bad(name, "PCX pixel data cut short");
    std::vector<uint8_t> buf(lineBytes * size_t(h));
    size_t k = 0;
    // Lines are decoded as one stream, so a run may cross from one line into the next. C5 07 gives
    // five bytes of 7; a run that would pass the end of the buffer is cut there.
    while (k < buf.size()) {
      uint8_t b = r.U8();
      if ((b & 0xC0) == 0xC0) {
        int n = b & 0x3F;
        uint8_t v = r.U8();
        for (int i = 0; i < n && k < buf.size(); ++i) buf[k++] = v;
      } else {
        buf[k++] = b;
      }
    }
    Img img(int(w), int(h), depth);
    // The table takes 1 + 256 * 3 = 769 bytes and is found from the end of the file, not from
    // where the pixel data stopped. The length test comes first because `size - 769` would wrap on
    // a short file.
    if (depth == 8) {
      // 256-colour table at the end, after the 0x0C marker.
      if (size < 128 + 769 || data[size - 769] != 0x0C) Bad(name, "PCX colour table missing");
      {
        std::vector<RgbQuad> t(256);
        const uint8_t* p = data + size - 768;
        // The file stores red, green, blue; RgbQuad starts with blue.
        for (int i = 0; i < 256; ++i) t[i] = {p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
        img.SetPalette(t);
      }
    } else if (depth == 4 || depth == 1) {
      int n = depth == 4 ? 16 : 2;
      std::vector<RgbQuad> t(n);
      for (int i = 0; i < n; ++i) t[i] = {egaPal[3 * i + 2], egaPal[3 * i + 1], egaPal[3 * i], 0};
      // Two equal entries would make the whole picture one colour, so black and white take their
      // place.
      if (depth == 1 && t[0] == t[1]) t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
      img.SetPalette(t);
    }
    for (int y = 0; y < int(h); ++y) {
      const uint8_t* line = buf.data() + size_t(y) * lineBytes;
      for (int x = 0; x < int(w); ++x) {
        // Lines of 24 bits hold all reds, then all greens, then all blues, `bpl` bytes apart.
        // Packed 4-bit lines have the even pixel in the high half.
        uint32_t v;
        if (depth == 8) v = line[x];
        else if (depth == 24) v = (uint32_t(line[x]) << 16) | (uint32_t(line[bpl + x]) << 8) | line[2 * bpl + x];
        else if (bits == 4) v = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        else {
          v = 0;
          // Plane `p` supplies bit `p` of the index, leftmost pixel in the top bit. Pixel 10 is
          // bit 5 of byte 1 in every plane; set in planes 0 and 2 it gives index 5.
          for (int p = 0; p < planes; ++p) v |= uint32_t((line[p * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
        }
        img.SetValue(x, y, v);
      }
    }
    out = std::move(img);
  } catch (const base::FileException&) {
    Bad(name, "PCX file cut short");
  }
}

// ---------------------------------------------------------------- PNG

namespace {
// The read position over the caller's bytes. `pos` never passes `size`, which keeps the
// subtraction in PngReadFn from wrapping.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};
// libpng expects exactly `n` bytes on return, so a short source must leave through png_error.
void PngReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "cut short");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}
// libpng does not allow an error handler to return. The message is kept in the string given at
// creation, then control jumps back to the setjmp in PngDecoder::Read.
void PngErrorFn(png_structp png, png_const_charp msg) {
  auto* err = static_cast<std::string*>(png_get_error_ptr(png));
  *err = msg;
  png_longjmp(png, 1);
}
void PngWarnFn(png_structp, png_const_charp) {}
}  // namespace

void PngDecoder::Read(Img& out, const uint8_t* data, size_t size, const std::string& name) {
  std::string error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngErrorFn, PngWarnFn);
  if (!png) Bad(name, "PNG reader unavailable");
  png_infop info = png_create_info_struct(png);
  PngSource src{data, size, 0};
  // Everything the longjmp may skip lives outside this frame.
  Img* img = new Img;
  std::vector<png_bytep>* rows = new std::vector<png_bytep>;
  // Changed after setjmp and read after a possible longjmp; without volatile its value would then
  // be indeterminate.
  volatile bool ok = false;
  // Zero on the first pass. A libpng error comes back here with 1, skips the block and goes on to
  // the common cleanup.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &src, PngReadFn);
    // Set before the header is read, so oversized pictures fail in png_read_info, before any row
    // memory is made.
    png_set_user_limits(png, Img::kMaxSide, Img::kMaxSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (depth == 16) png_set_strip_16(png);
    // `depth` is still the file's own depth, so 16-bit grey does not count as indexed and takes
    // the 24-bit path.
    bool indexed = (type == PNG_COLOR_TYPE_PALETTE) || (type == PNG_COLOR_TYPE_GRAY && depth <= 8);
    if (indexed) {
      // Spreads samples to one byte each without scaling them: a 2-bit 3 stays 3, which is what
      // the colour table below is indexed by.
      if (depth < 8) png_set_packing(png);
    } else {
      if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
      png_set_bgr(png);
      if (type & PNG_COLOR_MASK_ALPHA) {
        png_set_strip_alpha(png);
      }
    }
    // Lets png_read_image run all passes of an interlaced file over the same rows.
    png_set_interlace_handling(png);
    // Must follow every transformation request; the row size checked below is that of the
    // converted rows.
    png_read_update_info(png, info);
    img->Create(int(w), int(h), indexed ? 8 : 24);
    if (type == PNG_COLOR_TYPE_PALETTE) {
      png_colorp pal = nullptr;
      int n = 0;
      png_get_PLTE(png, info, &pal, &n);
      // A full 256 entries, so an index beyond the file's palette still has a colour.
      std::vector<RgbQuad> t(256);
      for (int i = 0; i < n && i < 256; ++i) t[i] = {pal[i].blue, pal[i].green, pal[i].red, 0};
      img->SetPalette(t);
    } else if (indexed) {
      int levels = 1 << depth;
      std::vector<RgbQuad> t(256);
      for (int i = 0; i < levels; ++i) {
        // Spreads the levels evenly over 0..255: at 2 bits 0, 85, 170 and 255.
        auto v = uint8_t(i * 255 / (levels - 1));
        t[i] = {v, v, v, 0};
      }
      img->SetPalette(t);
    }
    // libpng writes straight into the picture's memory, so a row must not be longer than the
    // picture's own.
    if (png_get_rowbytes(png, info) > size_t(img->GetBytesPerLine())) png_error(png, "row too long");
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = img->Row(int(y));
    png_read_image(png, rows->data());
    ok = true;
  }
  // Reached after success and failure alike. The exception is thrown only once everything here has
  // been released.
  png_destroy_read_struct(&png, &info, nullptr);
  delete rows;
  if (ok) out = std::move(*img);
  delete img;
  if (!ok) Bad(name, "damaged PNG file (" + error + ")");
}

std::vector<uint8_t> EncodePng(const Img& img) {
  if (img.IsEmpty()) throw ImgException("empty picture");
  png_image pi;
  // The libpng simplified interface requires a zeroed structure apart from the fields set below.
  std::memset(&pi, 0, sizeof pi);
  pi.version = PNG_IMAGE_VERSION;
  pi.width = png_uint_32(img.GetWidth());
  pi.height = png_uint_32(img.GetHeight());
  std::vector<uint8_t> pixels, colormap;
  if (img.GetBitsPerPixel() <= 8) {
    pi.format = PNG_FORMAT_RGB_COLORMAP;
    pi.colormap_entries = png_uint_32(img.GetNumOfColors());
    for (auto q : img.GetPalette()) { colormap.push_back(q.red); colormap.push_back(q.green); colormap.push_back(q.blue); }
    // The colour-map format takes one byte per pixel, so 1 and 4-bit pictures are widened here.
    pixels.resize(size_t(img.GetWidth()) * img.GetHeight());
    for (int y = 0; y < img.GetHeight(); ++y)
      for (int x = 0; x < img.GetWidth(); ++x) pixels[size_t(y) * img.GetWidth() + x] = uint8_t(img.GetValue(x, y));
  } else {
    pi.format = PNG_FORMAT_RGB;
    pixels = img.ToRgb();
  }
  // The first call only measures; the macro takes the addresses of `pi` and `bytes` itself. The
  // second call writes and sets `bytes` to the length used.
  png_alloc_size_t bytes = 0;
  const void* cmap = colormap.empty() ? nullptr : colormap.data();
  if (!png_image_write_get_memory_size(pi, bytes, 0, pixels.data(), 0, cmap))
    throw ImgException(std::string("PNG encoding failed: ") + pi.message);
  std::vector<uint8_t> out(bytes);
  if (!png_image_write_to_memory(&pi, out.data(), &bytes, 0, pixels.data(), 0, cmap))
    throw ImgException(std::string("PNG encoding failed: ") + pi.message);
  out.resize(bytes);
  return out;
}

void WritePng(const Img& img, const std::string& path) { base::WriteFileAtomic(path, EncodePng(img)); }

std::vector<uint8_t> EncodeBmp(const Img& img) {
  if (img.IsEmpty()) throw ImgException("empty picture");
  base::ByteWriter w;
  int bpp = img.GetBitsPerPixel();
  // An 8-bit picture with 256 colours has 1024 table bytes and pixels at 14 + 40 + 1024 = 1078; at
  // 16 bits three masks take 12 bytes, giving 66.
  uint32_t tableBytes = bpp <= 8 ? uint32_t(img.GetNumOfColors()) * 4 : (bpp == 16 ? 12 : 0);
  uint32_t off = 14 + 40 + tableBytes;
  uint32_t pixelBytes = uint32_t(img.BitsSize());
  w.U16(0x4D42); w.U32(off + pixelBytes); w.U32(0); w.U32(off);
  // The positive height declares bottom-up rows, matching the raw copy at the end.
  w.U32(40); w.I32(img.GetWidth()); w.I32(img.GetHeight()); w.U16(1); w.U16(uint16_t(bpp));
  // Masks are declared at 16 bits because readers take a plain 16-bit BMP as 5-5-5.
  w.U32(bpp == 16 ? 3 : 0); w.U32(pixelBytes); w.U32(2835); w.U32(2835);
  w.U32(bpp <= 8 ? uint32_t(img.GetNumOfColors()) : 0); w.U32(0);
  if (bpp <= 8)
    for (auto q : img.GetPalette()) { w.U8(q.blue); w.U8(q.green); w.U8(q.red); w.U8(0); }
  if (bpp == 16) { w.U32(0xF800); w.U32(0x07E0); w.U32(0x001F); }
  w.Raw(img.Bits(), img.BitsSize());  // the same bottom-up layout
  return w.Data();
}

std::vector<uint8_t> EncodePcx(const Img& src) {
  if (src.IsEmpty()) throw ImgException("empty picture");
  bool indexed = src.GetBitsPerPixel() == 8;
  int planes = indexed ? 1 : 3;
  // Lines are padded to an even length: width 5 gives 6, the last byte staying zero.
  int bpl = (src.GetWidth() + 1) & ~1;
  base::ByteWriter w;
  w.U8(0x0A); w.U8(5); w.U8(1); w.U8(8);
  w.U16(0); w.U16(0); w.U16(uint16_t(src.GetWidth() - 1)); w.U16(uint16_t(src.GetHeight() - 1));
  w.U16(72); w.U16(72);
  for (int i = 0; i < 48; ++i) w.U8(0);
  w.U8(0); w.U8(uint8_t(planes)); w.U16(uint16_t(bpl)); w.U16(1); w.U16(0); w.U16(0);
  while (w.Data().size() < 128) w.U8(0);
  std::vector<uint8_t> line(size_t(bpl) * planes);
  for (int y = 0; y < src.GetHeight(); ++y) {
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < src.GetWidth(); ++x) {
      if (indexed) { line[x] = uint8_t(src.GetValue(x, y)); continue; }
      Color c = src.GetColor(x, y);
      line[x] = GetRValue(c); line[bpl + x] = GetGValue(c); line[2 * bpl + x] = GetBValue(c);
    }
    for (size_t i = 0; i < line.size();) {  // runs never cross a plane's line, as readers expect
      // `end` is where the current plane's line stops: with `bpl` 6, position 7 may run up to 12.
      // The count has six bits, hence the limit of 63.
      size_t end = (i / bpl + 1) * bpl, n = 1;
      while (i + n < end && n < 63 && line[i + n] == line[i]) ++n;
      // A single byte of 0xC0 or more would read as a count, so it is written as a run of one: C0
      // becomes C1 C0.
      if (n > 1 || (line[i] & 0xC0) == 0xC0) w.U8(uint8_t(0xC0 | n));
      w.U8(line[i]);
      i += n;
    }
  }
  if (indexed) {
    w.U8(0x0C);
    // All 256 entries are written even for smaller palettes, since readers look for the marker 769
    // bytes before the end.
    for (int i = 0; i < 256; ++i) {
      RgbQuad q = i < src.GetNumOfColors() ? src.GetPalette()[i] : RgbQuad{};
      w.U8(q.red); w.U8(q.green); w.U8(q.blue);
    }
  }
  return w.Data();
}

// ---------------------------------------------------------------- any

void AnyDecoder::Read(Img& out, const uint8_t* data, size_t size, const std::string& name) {
  switch (SniffFormat(data, size)) {
    case PictureFormat::bmp: BmpDecoder::Read(out, data, size, name); return;
    case PictureFormat::pcx: PcxDecoder::Read(out, data, size, name); return;
    case PictureFormat::png: PngDecoder::Read(out, data, size, name); return;
    default: Bad(name, "unknown picture format");
  }
}

void AnyDecoder::Read(Img& out, const std::string& fileName, bool, const DecodeOptions*) {
  base::Bytes bytes;
  try {
    bytes = base::ReadFile(base::ResolvePath(fileName));
  } catch (const base::FileException& e) {
    // Reports the name the caller gave, not the resolved path, along with the cause.
    Bad(fileName, std::string("cannot read the picture file (") + e.what() + ")");
  }
  Read(out, bytes.data(), bytes.size(), fileName);
}

std::string AnyDecoder::LookForFile(const std::string& baseName) {
  if (base::FileExists(baseName)) return base::ResolvePath(baseName);
  for (const char* ext : {".bmp", ".pcx", ".png"}) {
    std::string n = baseName + ext;
    if (base::FileExists(n)) return base::ResolvePath(n);
  }
  return {};
}

}  // namespace gfx
