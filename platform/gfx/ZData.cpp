/*
 * Packs and unpacks zlib blocks in one call each, with the unpacked size known beforehand.
 * Decompress sizes a vector and leaves the work to DecompressInto.
 */
#include "platform/gfx/ZData.h"

#include <zlib.h>

namespace gfx {

ZData::Result ZData::Compress(const uint8_t* src, size_t size, std::vector<uint8_t>& out, int level) {
  if (level < -1 || level > 9) return badLevel;
  // The worst-case size lets compress2 finish in one go; the vector is then cut to the real
  // length.
  uLongf n = compressBound(uLong(size));
  out.resize(n);
  if (compress2(out.data(), &n, src, uLong(size), level) != Z_OK) return badData;
  out.resize(n);
  return ok;
}

ZData::Result ZData::Decompress(const uint8_t* src, size_t size, std::vector<uint8_t>& out, size_t expected) {
  out.assign(expected, 0);
  const Result r = DecompressInto(src, size, out.data(), expected);
  if (r != ok) out.clear();
  return r;
}

ZData::Result ZData::DecompressInto(const uint8_t* src, size_t size, uint8_t* out, size_t expected) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return badData;
  z.next_in = const_cast<Bytef*>(src);
  z.avail_in = uInt(size);
  z.next_out = out;
  z.avail_out = uInt(expected);
  int rc = inflate(&z, Z_FINISH);
  size_t produced = expected - z.avail_out;
  // A stream that wants to give more than stated is as wrong as one that gives less.
  bool more = false;
  // The output is full but the stream has not ended, so one spare byte is offered: 101 bytes where
  // 100 were expected would fill it.
  if (rc == Z_BUF_ERROR && z.avail_out == 0) {
    uint8_t probe;
    z.next_out = &probe;
    z.avail_out = 1;
    more = inflate(&z, Z_FINISH) != Z_BUF_ERROR || z.avail_out == 0;
  }
  inflateEnd(&z);
  if (rc == Z_STREAM_END && produced == expected) return ok;
  // Input that stops early also ends here; badData is left for corrupt streams.
  if (rc == Z_STREAM_END || more || rc == Z_BUF_ERROR) return badSize;
  return badData;
}

}  // namespace gfx
