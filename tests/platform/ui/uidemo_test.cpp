// The real window and the headless twin show the same pixels: uidemo under Xvfb, screenshot with
// ImageMagick's import, compared with uidemo --headless --out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/File.h"
#include "platform/gfx/Picture.h"

namespace {
// The shell exits with 0 only when it can resolve the tool's name. Both of its output streams are
// discarded, so a missing tool leads to a quiet skip.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

gfx::Img Load(const std::string& path) {
  gfx::Img img;
  auto bytes = base::ReadFile(path);
  gfx::AnyDecoder::Read(img, bytes.data(), bytes.size(), path);
  return img;
}
}  // namespace

class UidemoScreenshot : public ::testing::TestWithParam<int> {};

TEST_P(UidemoScreenshot, RealWindowEqualsHeadlessFrame) {
  if (!Have("xvfb-run") || !Have("import")) GTEST_SKIP() << "xvfb-run or ImageMagick import is missing: no real-window check";
  const char* bin = std::getenv("VLS_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  std::string demo = std::string(bin) + "/uidemo";
  // The process id and the depth in the name keep the 16-bit and 8-bit cases, and test processes
  // running side by side, out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("vls-uidemo-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
  std::filesystem::create_directories(dir);
  std::string headless = (dir / "headless.png").string(), shot = (dir / "shot.png").string(), ready = (dir / "ready").string();
  std::string depth = "VLS_DEPTH=" + std::to_string(GetParam());
  ASSERT_EQ(std::system(("env -u VLS_HEADLESS " + depth + " '" + demo + "' --headless --out '" + headless + "'").c_str()), 0);
  // SDL's own libraries keep a little memory at exit; that is not ours to report here.
  std::string script = (dir / "shot.sh").string();
  // The demo runs in the background while the script polls for the ready file, 300 times at 0.1 s,
  // so about 30 s at most. The closing exit 0 hides the status of the killed demo, which is why
  // the ready file is checked separately below.
  base::WriteFileAtomic(script, "env -u VLS_HEADLESS -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " + depth + " '" + demo +
                                    "' --quit-after 20000 --ready '" + ready + "' &\npid=$!\nn=0\nwhile [ ! -f '" + ready +
                                    "' ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\nsleep 0.5\nimport -window root '" +
                                    shot + "'\nkill $pid\nwait $pid\nexit 0\n");
  std::string cmd = "xvfb-run -a -s '-screen 0 640x480x24' sh '" + script + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(ready)) << "the real window never showed its first frame";
  gfx::Img a = Load(headless), b = Load(shot);
  // The loop takes its bounds from the first picture and reads the second with the same
  // coordinates, so unequal sizes must stop the test here. The shot covers the whole 640x480 root
  // window.
  ASSERT_EQ(a.GetSize(), b.GetSize());
  int differ = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) differ += a.GetColor(x, y) != b.GetColor(x, y);
  // Differing pixels do not end the test, so the directory is still removed.
  EXPECT_EQ(differ, 0);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Depths, UidemoScreenshot, ::testing::Values(16, 8));
