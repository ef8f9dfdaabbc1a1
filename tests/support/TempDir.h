#pragma once
// A temporary folder of its own for one test, removed with everything in it at the end, and a
// writer of small files in it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

struct TempDir {
  std::filesystem::path p;
  TempDir() {
    std::random_device rd;
    p = std::filesystem::temp_directory_path() / ("vls-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // A folder of the temporary folder, made, with a trailing '/'.
  std::string Dir(const std::string& name) const {
    std::filesystem::create_directories(p / name);
    return (p / name).string() + "/";
  }
  std::string operator/(const std::string& name) const { return (p / name).string(); }
};

// Writes `text` to `path`, making its folders.
inline void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport
