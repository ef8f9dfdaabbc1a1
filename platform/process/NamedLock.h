#pragma once
// Named locks in place of the system's named mutexes. A name is a lock file "<name>.lock" in the
// runtime folder (base::RuntimeDir) held with an exclusive `flock`: the kernel drops the lock when
// its holder ends, crashed or not, so a stale file never blocks anyone. The descriptor is
// close-on-exec and process::Child closes every descriptor anyway, so a started program never
// inherits a lock. Locks are per open file: a second NamedLock of the same name in the same process
// does not get it either.
#include <string>

#include "platform/base/File.h"

namespace process {

class NamedLock {
 public:
  NamedLock() = default;
  explicit NamedLock(std::string name) : name_(std::move(name)) {}
  // Takes the lock when free; false at once when someone holds it or the file cannot be made.
  // The second is `Unavailable()`: with no lock file to share, nobody holds the lock either, so a
  // caller that only asks whether another program runs goes on.
  bool TryAcquire();
  bool Unavailable() const { return unavailable_; }
  bool TryAcquire(const std::string& name) {
    name_ = name;
    return TryAcquire();
  }
  void Release() { lock_.Unlock(); }
  bool Held() const { return lock_.Held(); }
  const std::string& Name() const { return name_; }
  // The lock file of `name`; characters that could leave the folder are replaced by '_'.
  static std::string LockPath(const std::string& name);

 private:
  std::string name_;
  base::FileLock lock_;
  bool unavailable_ = false;
};

// Makes a name usable as one file name in the runtime folder.
std::string RuntimeFileName(const std::string& name);

}  // namespace process
