/*
 * Maps file access onto POSIX calls, repeating reads, writes and blocking locks that a signal
 * interrupts. A descriptor of -1 means closed or unlocked; an object with any other value owns it,
 * and a move leaves -1 behind so that it is closed once. Opening or locking again first gives up
 * what was held. ReadFile goes through File, while WriteFileAtomic and FileLock work on
 * descriptors of their own.
 */
#include "platform/base/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace base {

// Falls back to 022 when /proc cannot be read or has no Umask line. The value there is octal:
// "0027" gives 0666 & ~027 = 0640.
unsigned NewFileMode() {
  // Read, not set: umask(2) can only be read by changing it, which would race with other threads
  // making files.
  unsigned mask = 022;
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = unsigned(std::strtoul(line + 6, nullptr, 8)) & 0777;
        break;
      }
    std::fclose(f);
  }
  return 0666 & ~mask;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

// modeRead is 0 and cannot be tested for, so it is what remains when neither write flag is set.
// modeCreate | modeWrite gives O_WRONLY | O_CREAT | O_TRUNC besides close-on-exec; modeNoTruncate
// counts only together with modeCreate.
static int PosixFlags(unsigned flags) {
  int f = O_CLOEXEC;
  if (flags & File::modeReadWrite) f |= O_RDWR;
  else if (flags & File::modeWrite) f |= O_WRONLY;
  else f |= O_RDONLY;
  if (flags & File::modeCreate) {
    f |= O_CREAT;
    if (!(flags & File::modeNoTruncate)) f |= O_TRUNC;
  }
  return f;
}

void File::Open(const std::string& path, unsigned flags) {
  FileException e(FileException::none);
  if (!TryOpen(path, flags, &e)) throw e;
}

bool File::TryOpen(const std::string& path, unsigned flags, FileException* error) {
  // Closed before the attempt, so after a failure the object holds no file rather than the earlier
  // one.
  Close();
  int fd = ::open(path.c_str(), PosixFlags(flags), 0666);
  if (fd < 0) {
    if (error) *error = FileException(FileException::CauseFromErrno(errno), errno, path);
    return false;
  }
  struct stat st;
  // open(2) accepts a folder for reading; refusing it here reports the mistake at the open, not at
  // the first read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = FileException(FileException::accessDenied, EISDIR, path);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

size_t File::Read(void* buf, size_t n) {
  size_t got = 0;
  // One read(2) may return less than was asked for, so the loop goes on until `n` bytes or the
  // end; a count below `n` therefore means the end was reached.
  while (got < n) {
    ssize_t r = ::read(fd_, static_cast<char*>(buf) + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      FileException::ThrowErrno(errno, path_);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return got;
}

void File::ReadExact(void* buf, size_t n) {
  if (Read(buf, n) != n) FileException::Throw(FileException::endOfFile, path_);
}

void File::Write(const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd_, static_cast<const char*>(buf) + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      FileException::ThrowErrno(errno, path_);
    }
    done += size_t(r);
  }
}

uint64_t File::Seek(int64_t off, SeekPosition from) {
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, off, whence);
  if (r < 0) FileException::Throw(FileException::badSeek, path_, errno);
  return uint64_t(r);
}

uint64_t File::GetPosition() const {
  off_t r = ::lseek(fd_, 0, SEEK_CUR);
  if (r < 0) FileException::Throw(FileException::badSeek, path_, errno);
  return uint64_t(r);
}

uint64_t File::GetLength() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) FileException::ThrowErrno(errno, path_);
  return uint64_t(st.st_size);
}

void File::SetLength(uint64_t len) {
  if (::ftruncate(fd_, off_t(len)) != 0) FileException::ThrowErrno(errno, path_);
}

void File::Flush() {
  // EINVAL says that this kind of descriptor, a pipe for instance, cannot be synced, and is not
  // taken as a failure.
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) FileException::ThrowErrno(errno, path_);
}

Bytes ReadFile(const std::string& path) {
  File f(path, File::modeRead);
  Bytes b;
  uint64_t len = f.GetLength();
  b.resize(size_t(len));
  // Cut to what was really read, as the file may have shrunk since its length was taken. One that
  // reports 0 bytes, as /proc files do, is collected wholly by the loop below.
  b.resize(f.Read(b.data(), b.size()));
  // Files that grow while read (or report no size) are read to their end.
  uint8_t chunk[65536];
  for (size_t n; (n = f.Read(chunk, sizeof chunk)) > 0;) b.insert(b.end(), chunk, chunk + n);
  return b;
}

std::string ReadFileText(const std::string& path) {
  Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  std::string dir = ".";
  if (auto slash = path.rfind('/'); slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  // In the same folder because rename(2) cannot move a file across file systems.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) FileException::ThrowErrno(errno, path);
  // The error comes in as an argument because the cleanup calls may overwrite errno.
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    FileException::ThrowErrno(err, path);
  };
  // Keep the mode of the file being replaced, else a new file's.
  struct stat st;
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t r = ::write(fd, p + done, size - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += size_t(r);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on
  // incomplete content.
  if (::fsync(fd) != 0) fail(errno);
  // `fail` no longer serves here: Linux frees the descriptor even when close reports an error, and
  // closing it twice could hit a file another thread has just opened.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    FileException::ThrowErrno(err, path);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    FileException::ThrowErrno(err, path);
  }
  // Syncing the folder makes the rename itself durable. The new file is already in place, so a
  // failure here is not reported.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

FileLock& FileLock::operator=(FileLock&& o) noexcept {
  if (this != &o) {
    Unlock();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

static int OpenLockFile(const std::string& p) {
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // flock needs no write access, so a lock file this account may only read still serves.
  if (fd < 0) fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FileException::ThrowErrno(errno, p);
  return fd;
}

void FileLock::Lock(const std::string& lockPath, Mode mode) {
  Unlock();
  int fd = OpenLockFile(lockPath);
  while (::flock(fd, mode == exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(fd);
    FileException::ThrowErrno(err, lockPath);
  }
  fd_ = fd;
}

// Only a failure to open the lock file throws; a flock that fails gives false. A lock held before
// the call is gone either way.
bool FileLock::TryLock(const std::string& lockPath, Mode mode) {
  Unlock();
  int fd = OpenLockFile(lockPath);
  if (::flock(fd, (mode == exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// The explicit LOCK_UN frees the lock even if a forked child still has a copy of the descriptor.
// The lock file itself stays on disk.
void FileLock::Unlock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace base
