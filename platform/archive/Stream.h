#pragma once
// What an archive reads from and writes to. `Stream` is the small file interface the archive needs
// (read, write, seek, position, length); `StreamOver` adapts any file class of the same shape
// (`base::File`, a structured-storage stream) and `MemoryStream` keeps the bytes in memory.
#include <cstdint>
#include <string>

#include "platform/base/Bytes.h"

namespace archive {

class Stream {
 public:
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  virtual ~Stream() = default;
  // Reads up to `n` bytes; returns the count read (0 at the end).
  virtual size_t Read(void* buf, size_t n) = 0;
  virtual void Write(const void* buf, size_t n) = 0;
  virtual uint64_t Seek(int64_t off, SeekPosition from) = 0;
  virtual uint64_t GetPosition() const = 0;
  virtual uint64_t GetLength() const = 0;
  // The name that exceptions carry.
  virtual std::string GetFilePath() const { return {}; }
};

// Adapts a file class with Read/Write/Seek/GetPosition/GetLength/GetFilePath whose seek origins
// have the values 0, 1 and 2. The file must outlive the adapter.
template <class F>
class StreamOver final : public Stream {
 public:
  explicit StreamOver(F& f) : f_(f) {}
  size_t Read(void* buf, size_t n) override { return f_.Read(buf, n); }
  void Write(const void* buf, size_t n) override { f_.Write(buf, n); }
  uint64_t Seek(int64_t off, SeekPosition from) override {
    return f_.Seek(off, static_cast<typename F::SeekPosition>(from));
  }
  uint64_t GetPosition() const override { return f_.GetPosition(); }
  uint64_t GetLength() const override { return f_.GetLength(); }
  std::string GetFilePath() const override { return f_.GetFilePath(); }

 private:
  F& f_;
};

// A growable in-memory file. Writing past the end extends it.
class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(base::Bytes data, std::string name = {}) : data_(std::move(data)), name_(std::move(name)) {}
  MemoryStream(const uint8_t* p, size_t n, std::string name = {}) : data_(p, p + n), name_(std::move(name)) {}

  size_t Read(void* buf, size_t n) override;
  void Write(const void* buf, size_t n) override;
  uint64_t Seek(int64_t off, SeekPosition from) override;
  uint64_t GetPosition() const override { return pos_; }
  uint64_t GetLength() const override { return data_.size(); }
  std::string GetFilePath() const override { return name_; }

  const base::Bytes& Data() const { return data_; }
  base::Bytes& Data() { return data_; }

 private:
  base::Bytes data_;
  size_t pos_ = 0;
  std::string name_;
};

}  // namespace archive
