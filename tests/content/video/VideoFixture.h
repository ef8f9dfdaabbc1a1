#pragma once
// Helpers of the video tests: the films ffmpeg made for the film engine's tests, temporary
// folders, the settings in a registry file of the test, and a sound device on the manual clock.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/video/XMFilm.h"
#include "platform/audio/VirtualDevice.h"
#include "tests/support/Dossiers.h"

namespace videotest {

namespace fs = std::filesystem;

inline std::string Film(const std::string& name) {
  return testsupport::DossierBuild() + "/tests/platform/video/films/" + name;
}
inline std::string Bin(const std::string& name) { return testsupport::DossierBin() + "/" + name; }

struct TempDir {
  fs::path p;
  TempDir() {
    static int n = 0;
    p = fs::temp_directory_path() / ("vls-video-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(p);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
};

inline void Write(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// Which of the test film's pictures a colour is: 0 red, 1 green, 2 blue, -1 none.
inline int Segment(gfx::Color c) {
  const int r = gfx::GetRValue(c), g = gfx::GetGValue(c), b = gfx::GetBValue(c);
  if (r > 160 && g < 100 && b < 100) return 0;
  if (g > 160 && r < 100 && b < 100) return 1;
  if (b > 160 && r < 100 && g < 100) return 2;
  return -1;
}

// Every player made from now on plays its sound on a virtual device (time of base::clock()).
struct PeripheriqueVirtuel {
  PeripheriqueVirtuel() {
    SetFabriquePeripheriqueVideo([] { return std::make_unique<audio::VirtualDevice>(); });
  }
  ~PeripheriqueVirtuel() { SetFabriquePeripheriqueVideo({}); }
};

}  // namespace videotest
