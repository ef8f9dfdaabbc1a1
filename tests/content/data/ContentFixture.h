#pragma once
// Helpers of the content-data tests: temporary folders, files, and running the project's tools.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace contenttest {

namespace fs = std::filesystem;

struct TempDir {
  fs::path p;
  TempDir() {
    static int n = 0;
    p = fs::temp_directory_path() / ("vls-content-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(p);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  std::string s() const { return p.string() + "/"; }
};

inline void Write(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string Data(const std::string& name) { return std::string(CONTENT_TEST_DATA) + "/" + name; }

// Runs one of the project's programs with quoted arguments; the exit code.
inline int RunTool(const std::string& tool, const std::string& args) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  std::string cmd = "'" + std::string(bin ? bin : "") + "/" + tool + "' " + args + " 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
inline std::string Q(const std::string& s) { return "'" + s + "'"; }

}  // namespace contenttest
