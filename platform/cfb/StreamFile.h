#pragma once
// A stream of a compound file used like a file: the framework's stream-file class. It holds one
// reference to a `cfb::Stream`; reading, writing and seeking raise `base::FileException` with the
// cause mapped from the storage code (see `MakeFileException`), named after the file path set
// with `SetFilePath` (the stream's name when none was set).
#include <cstdint>
#include <string>

#include "platform/base/FileException.h"
#include "platform/cfb/Storage.h"

namespace cfb {

class StreamFile {
 public:
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  StreamFile() = default;
  virtual ~StreamFile() = default;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  // Opens or creates `name` (ANSI code page, see NameFromAnsi) in `storage`; on failure answers
  // false and fills `error` (when given) with the exception for the storage code.
  bool OpenStream(Storage* storage, const std::string& name, unsigned mode, base::FileException* error = nullptr);
  bool CreateStream(Storage* storage, const std::string& name, unsigned mode, base::FileException* error = nullptr);
  // Takes over a reference to `stream` (what a clone or an opening returned).
  void Attach(Ref<Stream> stream);
  Ref<Stream> Detach();
  Stream* GetStream() const { return stream_.get(); }
  bool IsOpen() const { return bool(stream_); }

  virtual void SetFilePath(const std::string& path) { path_ = path; }
  const std::string& GetFilePath() const { return path_; }
  // A new object on a clone of the stream, with its own position.
  virtual StreamFile* Duplicate() const;
  virtual void Close();

  size_t Read(void* buf, size_t n);
  // Reads exactly `n` bytes or throws end-of-file.
  void ReadExact(void* buf, size_t n);
  void Write(const void* buf, size_t n);
  uint64_t Seek(int64_t off, SeekPosition from);
  void SeekToBegin() { Seek(0, begin); }
  uint64_t SeekToEnd() { return Seek(0, end); }
  uint64_t GetPosition() const;
  uint64_t GetLength() const;
  void SetLength(uint64_t len);
  void Flush() {}

 protected:
  // Raises the exception for `s` naming this stream.
  [[noreturn]] void Fail(Status s) const;
  void Need() const;
  bool Take(Status (Storage::*call)(const std::u16string&, unsigned, Ref<Stream>&), Storage* storage,
            const std::string& name, unsigned mode, base::FileException* error);

  Ref<Stream> stream_;
  std::string path_;
};

}  // namespace cfb
