#pragma once
// The compressed pixel data of the skin containers: zlib streams (RFC 1950).
//
// A block is written and read by this code only; `Decompress` succeeds only when the stream
// expands to exactly the size the container states, so a damaged or short block is an error,
// never a half-filled picture.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

class ZData {
 public:
  enum Result { ok = 0, badData = -3, badSize = -5, badLevel = -2 };
  // `level` 0..9, or -1 for the library's default.
  static Result Compress(const uint8_t* src, size_t size, std::vector<uint8_t>& out, int level = -1);
  static Result Decompress(const uint8_t* src, size_t size, std::vector<uint8_t>& out, size_t expected);
  // The same into `expected` bytes at `out` (a picture's own rows); what they hold after a failure
  // is no picture and must be thrown away.
  static Result DecompressInto(const uint8_t* src, size_t size, uint8_t* out, size_t expected);
};

}  // namespace gfx
