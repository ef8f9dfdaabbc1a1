/*
 * Converts between .CUR bytes and a picture with one transparent colour. Read checks the directory
 * and bitmap header, rebuilds the colour part as a BMP in memory for the general decoder, then
 * turns mask bits into the key colour; Encode goes the other way. Input that ends too early is
 * reported as a gfx::ImgException like other damage.
 */
#include "platform/ui/Cursor.h"

#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/gfx/Picture.h"

namespace ui {

namespace {
// Marks transparent pixels in the pictures made here. Read shifts an opaque pixel of exactly this
// colour to 254, 0, 254 so that it stays visible.
constexpr gfx::Color kKey = gfx::RGB(255, 0, 255);
[[noreturn]] void Bad(const std::string& name, const std::string& what) { throw gfx::ImgException(what, name); }
}  // namespace

Cursor Cursor::Read(const uint8_t* data, size_t size, const std::string& name) {
  try {
    base::ByteReader r(data, size, name);
    if (r.U16() != 0 || r.U16() != 2) Bad(name, "not a cursor file");
    if (r.U16() < 1) Bad(name, "cursor file without an image");
    r.Skip(4);
    int hx = r.U16(), hy = r.U16();
    uint32_t bytes = r.U32(), offset = r.U32();
    // Written as a subtraction, after offset is known to fit, so that no sum can wrap.
    if (offset > size || bytes > size - offset) Bad(name, "cursor image outside the file");
    base::ByteReader d(data + offset, bytes, name);
    uint32_t hdr = d.U32();
    if (hdr != 40) Bad(name, "unsupported cursor image header");
    int32_t w = d.I32(), h2 = d.I32();
    d.Skip(2);
    int bpp = d.U16();
    uint32_t comp = d.U32();
    d.Skip(12);
    uint32_t used = d.U32();
    // The stated height counts the XOR and the AND rows together, so it must be even: a 32 x 32
    // cursor says 64.
    if (comp != 0 || w <= 0 || w > 256 || h2 <= 0 || h2 % 2 || h2 / 2 > 256) Bad(name, "bad cursor image");
    int h = h2 / 2;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) Bad(name, "unsupported cursor depth");
    // A count of 0 stands for the full table, 16 entries at 4 bits.
    uint32_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    if (colours > 256) Bad(name, "bad cursor colour table");
    size_t xorBytes = size_t(gfx::Img::BytesPerLine(w, bpp)) * h;
    size_t andBytes = size_t(gfx::Img::BytesPerLine(w, 1)) * h;
    size_t pixels = 40 + colours * 4;
    if (pixels + xorBytes + andBytes > bytes) Bad(name, "cursor image cut short");
    // The XOR part read as a BMP of half the stated height.
    base::ByteWriter bmp;
    // A 14-byte BMP file header goes in front. For a 32 x 32 cursor of 1 bit, pixels is 40 + 8 =
    // 48 and xorBytes 128: file size 190, pixel data at 62.
    bmp.U16(0x4D42);
    bmp.U32(uint32_t(14 + pixels + xorBytes));
    bmp.U32(0);
    bmp.U32(uint32_t(14 + pixels));
    size_t start = bmp.Data().size();
    bmp.Raw(data + offset, pixels + xorBytes);
    // Bytes 8 and 32 of the bitmap header hold the height and the colour count. With the halved
    // height the decoder takes the XOR rows alone.
    base::PutU32(bmp.Data().data() + start + 8, uint32_t(h));
    base::PutU32(bmp.Data().data() + start + 32, colours);
    gfx::Img x;
    gfx::BmpDecoder::Read(x, bmp.Data().data(), bmp.Data().size(), name);
    gfx::Img img = x.ConvertTo(24);
    const uint8_t* mask = data + offset + pixels + xorBytes;
    int stride = gfx::Img::BytesPerLine(w, 1);
    for (int y = 0; y < h; ++y) {
      // Mask rows run bottom up and bits from the high end: column 10 is bit 5 of byte 1.
      const uint8_t* row = mask + size_t(h - 1 - y) * stride;
      for (int xx = 0; xx < w; ++xx) {
        bool clear = (row[xx >> 3] >> (7 - (xx & 7))) & 1;
        gfx::Color c = img.GetColor(xx, y);
        if (clear) c = kKey;
        else if (c == kKey) c = gfx::RGB(254, 0, 254);
        img.SetValue(xx, y, img.ValueOf(c));
      }
    }
    img.SetTransparent(kKey);
    return Cursor(std::move(img), {std::min(hx, w - 1), std::min(hy, h - 1)});
  } catch (const base::FileException&) {
    Bad(name, "cursor file cut short");
  }
}

Cursor Cursor::ReadFile(const std::string& path) {
  base::Bytes b;
  try {
    b = base::ReadFile(base::ResolvePath(path));
  } catch (const base::FileException& e) {
    Bad(path, std::string("cannot read the cursor file (") + e.what() + ")");
  }
  return Read(b.data(), b.size(), path);
}

std::vector<uint8_t> Cursor::Encode() const {
  if (image_.IsEmpty()) throw gfx::ImgException("empty cursor");
  int w = image_.GetWidth(), h = image_.GetHeight();
  gfx::Img x(w, h, 24), m(w, h, 1);
  gfx::Color key = image_.GetTransparent();
  for (int y = 0; y < h; ++y)
    for (int xx = 0; xx < w; ++xx) {
      gfx::Color c = image_.GetColor(xx, y);
      // Without a transparent colour the whole mask stays 0. Transparent pixels become black with
      // mask bit 1, the pair that leaves the screen unchanged.
      bool clear = key != gfx::Img::COPAQUE && c == gfx::PlainRgb(key);
      x.SetValue(xx, y, clear ? 0 : x.ValueOf(c));
      m.SetValue(xx, y, clear ? 1 : 0);
    }
  base::ByteWriter out;
  uint32_t imageBytes = uint32_t(40 + x.BitsSize() + m.BitsSize());
  out.U16(0); out.U16(2); out.U16(1);
  out.U8(uint8_t(w & 0xFF)); out.U8(uint8_t(h & 0xFF)); out.U8(0); out.U8(0);
  out.U16(uint16_t(hotspot_.x)); out.U16(uint16_t(hotspot_.y));
  // The image follows a 6-byte header and one 16-byte entry, hence 22.
  out.U32(imageBytes); out.U32(22);
  out.U32(40); out.I32(w); out.I32(2 * h); out.U16(1); out.U16(24); out.U32(0);
  out.U32(uint32_t(x.BitsSize() + m.BitsSize())); out.U32(0); out.U32(0); out.U32(0); out.U32(0);
  out.Raw(x.Bits(), x.BitsSize());
  out.Raw(m.Bits(), m.BitsSize());
  return out.Data();
}

const Cursor& Cursor::Arrow() {
  // Built on the first call and kept for good, so its address can be stored, as the desktop does.
  static const Cursor arrow = [] {
    static const char* art[] = {
        "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ",
        "X.....X     ", "X......X    ", "X.......X   ", "X........X  ", "X.....XXXXX ", "X..X..X     ",
        "X.X X..X    ", "XX  X..X    ", "X    X..X   ", "     X..X   ", "      XX    "};
    int h = int(sizeof art / sizeof art[0]), w = 12;
    gfx::Img img(w, h, 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        char ch = art[y][x];
        img.SetValue(x, y, img.ValueOf(ch == 'X' ? gfx::RGB(0, 0, 0) : ch == '.' ? gfx::RGB(255, 255, 255) : kKey));
      }
    img.SetTransparent(kKey);
    return Cursor(std::move(img), {0, 0});
  }();
  return arrow;
}

}  // namespace ui
