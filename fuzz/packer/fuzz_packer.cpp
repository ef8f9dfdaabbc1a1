// Unpacks arbitrary bytes as a pack file into a fresh target folder and checks that nothing
// appears outside it, whatever the records say.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "coursedata/files/FolderPacker.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path zone = fs::temp_directory_path() / ("vls-fuzz-packer-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(zone, ec);
  fs::create_directories(zone / "target");
  {
    std::ofstream f(zone / "in.sf", std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  FolderPacker p;
  int rc = p.Deballer((zone / "in.sf").string(), (zone / "target").string());
  if (rc < 0 || rc > 4) std::abort();
  for (const auto& e : fs::directory_iterator(zone)) {
    std::string name = e.path().filename().string();
    if (name != "target" && name != "in.sf") {
      std::fprintf(stderr, "unpacking wrote outside its target: %s\n", name.c_str());
      std::abort();
    }
  }
  fs::remove_all(zone, ec);
  return 0;
}
