#pragma once
// Helpers of the course-file tests: fixtures are built by the project's own writer from readable
// descriptions (in data/ or written inline), into temporary folders.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "coursedata/course/CourseFormat.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "tools/mkcourse/CourseDescription.h"

namespace coursetest {

namespace fs = std::filesystem;

inline std::string DataFile(const std::string& name) { return std::string(COURSE_TEST_DATA) + "/" + name; }

inline std::string BinDir() {
  const char* e = std::getenv("VLS_BIN_DIR");
  return e && *e ? e : "";
}

inline mkcourse::CourseImage ImageOf(const std::string& description) {
  return mkcourse::LireDescription(description, "test");
}
inline mkcourse::CourseImage ImageOfFile(const std::string& name) {
  return mkcourse::LireDescription(base::ReadFileText(DataFile(name)), name);
}
inline base::Bytes Build(const std::string& description, int version = 0) {
  return mkcourse::Encode(ImageOf(description), version);
}

// After changing bytes of a file image: store the checksum it now has, so that only the change
// under test can make the reader refuse it.
inline void FixChecksum(base::Bytes& b) {
  if (b.size() >= coursefmt::kHeaderSize)
    base::PutU32(b.data() + coursefmt::kOffChecksum, coursefmt::ChecksumFichier(b.data(), b.size()));
}

struct TempDir {
  fs::path p;
  TempDir() {
    static int n = 0;
    p = fs::temp_directory_path() / ("vls-course-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(p);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  std::string s() const { return p.string(); }
};

inline void WriteBytes(const fs::path& path, const base::Bytes& b) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// A course loaded from memory.
inline bool Load(CourseIndex& c, const base::Bytes& b) { return c.ChargerDonnees(b.data(), b.size()) == b.size(); }

}  // namespace coursetest
