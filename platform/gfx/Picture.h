#pragma once
// Picture files: decoding (BMP, PCX, PNG) and writing (PNG, BMP).
//
// Model: a decoder turns the bytes of one file into an `Img` and throws `ImgException` (with the
// file's name) for anything it cannot read; it never reads outside the bytes it was given and
// refuses sizes beyond `Img::kMaxSide`. `AnyDecoder` finds the format from the first bytes, so
// files without an extension (the textures) decode as well. Depths are kept where the `Img`
// layout has them: 1, 4 and 8-bit files keep their indices and colour table, 16-bit files become
// 5-6-5, 24 and 32 stay; PNG grey and palette files of 8 bits or fewer become 8-bit indexed, the
// others 24 bits (32 with alpha, the alpha byte dropped).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Img.h"

namespace gfx {

enum class PictureFormat { unknown, bmp, pcx, png };

PictureFormat SniffFormat(const uint8_t* data, size_t size);

struct DecodeOptions {
  // Reserved for later use; decoding has no options yet.
  int reserved = 0;
};

class BmpDecoder {
 public:
  static void Read(Img& out, const uint8_t* data, size_t size, const std::string& name = {});
};

class PcxDecoder {
 public:
  static void Read(Img& out, const uint8_t* data, size_t size, const std::string& name = {});
};

class PngDecoder {
 public:
  static void Read(Img& out, const uint8_t* data, size_t size, const std::string& name = {});
};

class AnyDecoder {
 public:
  // The name of an existing picture file for `baseName` (which may lack its extension): the
  // name itself when it is a file, else the first of .bmp, .pcx, .png (any case) that exists.
  // Empty when none.
  static std::string LookForFile(const std::string& baseName);
  // Decodes a file (resolved without regard to case). Throws ImgException.
  static void Read(Img& out, const std::string& fileName, bool sniff = true, const DecodeOptions* options = nullptr);
  static void Read(Img& out, const uint8_t* data, size_t size, const std::string& name = {});
};

// PNG of the picture: indexed (with its colour table) at 8 bits or fewer, RGB otherwise.
std::vector<uint8_t> EncodePng(const Img& img);
void WritePng(const Img& img, const std::string& path);
// A Windows BMP file (BITMAPINFOHEADER, no compression; 16 bits as 5-6-5 bit fields).
std::vector<uint8_t> EncodeBmp(const Img& img);
// A PCX file (version 5, run-length): 8 bits with the 256-colour table at the end, or 24 bits in
// three planes; other depths are written as 24 bits.
std::vector<uint8_t> EncodePcx(const Img& img);

}  // namespace gfx
