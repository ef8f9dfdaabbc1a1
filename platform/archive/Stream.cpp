/*
 * Keeps a file in memory; reads and writes share one position, which moves past what each
 * transfers.
 */
#include "platform/archive/Stream.h"

#include <algorithm>
#include <cstring>

namespace archive {

size_t MemoryStream::Read(void* buf, size_t n) {
  size_t k = pos_ < data_.size() ? std::min(n, data_.size() - pos_) : 0;
  if (k) std::memcpy(buf, data_.data() + pos_, k);
  pos_ += k;
  return k;
}

void MemoryStream::Write(const void* buf, size_t n) {
  if (n == 0) return;
  if (pos_ + n > data_.size()) data_.resize(pos_ + n);
  std::memcpy(data_.data() + pos_, buf, n);
  pos_ += n;
}

uint64_t MemoryStream::Seek(int64_t off, SeekPosition from) {
  int64_t base = from == begin ? 0 : from == current ? int64_t(pos_) : int64_t(data_.size());
  int64_t p = base + off;
  // Only positions before the start fail. Beyond the end, Read gives 0 and Write grows the data: 4
  // bytes written at 10 into 6 make 14.
  if (p < 0) base::FileException::Throw(base::FileException::badSeek, name_);
  pos_ = size_t(p);
  return pos_;
}

}  // namespace archive
