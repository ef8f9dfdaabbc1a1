#pragma once
// Wave file images built chunk by chunk, so that tests can add odd chunks and damage sizes.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/base/Bytes.h"

namespace wavetest {

using base::Bytes;

struct Image {
  base::ByteWriter w;
  Image() {
    w.Raw("RIFF");
    w.U32(0);
    w.Raw("WAVE");
  }
  // `claimed` replaces the chunk's true size in its header when not negative.
  Image& Chunk(const char* id, const Bytes& body, int64_t claimed = -1) {
    w.Raw(id);
    w.U32(uint32_t(claimed < 0 ? int64_t(body.size()) : claimed));
    w.Raw(body.data(), body.size());
    if (body.size() & 1) w.U8(0);
    return *this;
  }
  // A format record of `size` bytes (16 at least) with consistent rates and alignment.
  static Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
    base::ByteWriter f;
    f.U16(tag);
    f.U16(channels);
    f.U32(rate);
    f.U32(rate * channels * bits / 8);
    f.U16(uint16_t(channels * bits / 8));
    f.U16(bits);
    Bytes b = f.Data();
    b.resize(size, 0);
    return b;
  }
  Bytes Done() {
    Bytes b = w.Data();
    base::PutU32(b.data() + 4, uint32_t(b.size() - 8));
    return b;
  }
};

inline Bytes Le16(const std::vector<int16_t>& v) {
  base::ByteWriter w;
  for (int16_t s : v) w.I16(s);
  return w.Data();
}

inline Bytes Le16(std::initializer_list<int> v) {
  base::ByteWriter w;
  for (int s : v) w.I16(int16_t(s));
  return w.Data();
}

}  // namespace wavetest
