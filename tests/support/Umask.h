#pragma once
// Sets the process's umask for one test and puts the old one back afterwards.
#include <sys/stat.h>

#include <string>

namespace testsupport {

struct Umask {
  mode_t old;
  explicit Umask(mode_t mask) : old(::umask(mask)) {}
  ~Umask() { ::umask(old); }
};

inline unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

}  // namespace testsupport
