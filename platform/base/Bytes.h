/*
 * Converts numbers to and from little-endian bytes and builds a bounds-checked reader and a
 * growing writer on that. In ByteReader the typed reads go through Take, which checks the length
 * before moving the position, so a failed read throws and leaves the position where it was.
 * ByteWriter appends to a buffer it owns. The Get and Put functions on bare pointers check
 * nothing: the caller must provide the 2, 4 or 8 bytes.
 */
#pragma once
// Little-endian byte access with bounds checks. Every count, size and offset read from a file goes
// through a `ByteReader`, which refuses to read past what it holds (end-of-file exception).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FileException.h"

namespace base {

using Bytes = std::vector<uint8_t>;

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before the shift; as a promoted int, a top byte of 0x80 or more shifted
  // by 24 would not fit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32); }
inline void PutU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void PutU64(uint8_t* p, uint64_t v) { PutU32(p, uint32_t(v)); PutU32(p + 4, uint32_t(v >> 32)); }

// Borrows the data without copying it, so the bytes must stay valid as long as the reader or a
// pointer from Take is in use. pos_ never exceeds size_, which Left and Need rely on.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size, std::string name = {}) : p_(data), size_(size), name_(std::move(name)) {}
  explicit ByteReader(const Bytes& b, std::string name = {}) : ByteReader(b.data(), b.size(), std::move(name)) {}

  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Left() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }
  void Seek(size_t pos) {
    if (pos > size_) Fail();
    pos_ = pos;
  }
  void Skip(size_t n) { Need(n); pos_ += n; }
  // Throws end-of-file unless `n` more bytes are there.
  void Need(size_t n) const {
    // Compares with what is left instead of adding n to pos_, which could wrap for a huge n. With
    // 10 bytes and position 8, n = 3 fails and n = 2 passes.
    if (n > size_ - pos_) Fail();
  }
  const uint8_t* Take(size_t n) {
    Need(n);
    const uint8_t* r = p_ + pos_;
    pos_ += n;
    return r;
  }
  uint8_t U8() { return *Take(1); }
  int8_t I8() { return int8_t(U8()); }
  uint16_t U16() { return GetU16(Take(2)); }
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32() { return GetU32(Take(4)); }
  int32_t I32() { return int32_t(U32()); }
  uint64_t U64() { return GetU64(Take(8)); }
  float F32() { uint32_t v = U32(); float f; std::memcpy(&f, &v, 4); return f; }
  double F64() { uint64_t v = U64(); double d; std::memcpy(&d, &v, 8); return d; }
  std::string Str(size_t n) { const uint8_t* s = Take(n); return std::string(reinterpret_cast<const char*>(s), n); }
  [[noreturn]] void Fail() const { FileException::Throw(FileException::endOfFile, name_); }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  std::string name_;
};

class ByteWriter {
 public:
  Bytes& Data() { return b_; }
  const Bytes& Data() const { return b_; }
  void U8(uint8_t v) { b_.push_back(v); }
  void U16(uint16_t v) { uint8_t t[2]; PutU16(t, v); b_.insert(b_.end(), t, t + 2); }
  void U32(uint32_t v) { uint8_t t[4]; PutU32(t, v); b_.insert(b_.end(), t, t + 4); }
  void U64(uint64_t v) { uint8_t t[8]; PutU64(t, v); b_.insert(b_.end(), t, t + 8); }
  void I16(int16_t v) { U16(uint16_t(v)); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); U32(v); }
  void F64(double d) { uint64_t v; std::memcpy(&v, &d, 8); U64(v); }
  // p must not point into b_ itself, since growing the vector may move the bytes being copied.
  void Raw(const void* p, size_t n) { auto c = static_cast<const uint8_t*>(p); b_.insert(b_.end(), c, c + n); }
  void Raw(std::string_view s) { Raw(s.data(), s.size()); }

 private:
  Bytes b_;
};

}  // namespace base
