#pragma once
// Files on disk in the framework's manner: operations raise `FileException` with the file's name.
//
// `File` is a thin owner of a POSIX descriptor (close-on-exec, so no started program inherits it).
// `ReadFile`/`WriteFileAtomic` are the whole-file forms; every learner file is written with
// `WriteFileAtomic` (temporary file in the same folder, flushed, renamed over the old one), so a crash
// never leaves it half written. `FileLock` holds a `flock` on a lock file to keep writers apart.
#include <cstdint>
#include <string>

#include "platform/base/Bytes.h"
#include "platform/base/FileException.h"

namespace base {

class File {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,      // create, truncating an existing file
    modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  File() = default;
  // Opens `path` (already a real path on disk; see ResolvePath); throws on failure.
  File(const std::string& path, unsigned flags) { Open(path, flags); }
  ~File();
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  void Open(const std::string& path, unsigned flags);
  // Like Open but answers false (filling `error` when given) instead of throwing.
  bool TryOpen(const std::string& path, unsigned flags, FileException* error = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Reads up to `n` bytes; returns the count read (0 at the end).
  size_t Read(void* buf, size_t n);
  // Reads exactly `n` bytes or throws end-of-file.
  void ReadExact(void* buf, size_t n);
  void Write(const void* buf, size_t n);
  uint64_t Seek(int64_t off, SeekPosition from);
  uint64_t GetPosition() const;
  uint64_t GetLength() const;
  void SetLength(uint64_t len);
  void Flush();
  const std::string& GetFilePath() const { return path_; }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Whole-file read; throws FileException.
Bytes ReadFile(const std::string& path);
std::string ReadFileText(const std::string& path);
// The mode a new file gets: 0666 less the process's umask (a class folder shared by a group needs
// the group's write right where the umask gives it, and a umask of 077 keeps files private).
// A temporary file that replaces another takes that file's mode instead.
unsigned NewFileMode();
// Writes through a temporary file in the same folder, fsync, rename; throws on failure and leaves
// the old file untouched.
void WriteFileAtomic(const std::string& path, const void* data, size_t size);
inline void WriteFileAtomic(const std::string& path, const Bytes& b) { WriteFileAtomic(path, b.data(), b.size()); }
inline void WriteFileAtomic(const std::string& path, const std::string& s) { WriteFileAtomic(path, s.data(), s.size()); }

// An exclusive or shared `flock` on a lock file, held for the object's life.
class FileLock {
 public:
  enum Mode { shared, exclusive };
  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(FileLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileLock& operator=(FileLock&& o) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Blocks until the lock is held; throws FileException on failure to open the lock file.
  void Lock(const std::string& lockPath, Mode mode = exclusive);
  // Answers false at once when another holder has it.
  bool TryLock(const std::string& lockPath, Mode mode = exclusive);
  void Unlock();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace base
