// Playing through SDL's disk driver, which writes what it plays to a file at the pace of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/base/File.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace {

// Files of this process only: another run of the suite may play through the disk driver beside it.
std::string Temp(const std::string& nom) { return ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + nom; }
std::string DiskFile() { return Temp("sound_disk_audio.raw"); }

// The files are left to no later run: each is named after this process.
struct Cleanup : ::testing::Environment {
  void TearDown() override {
    for (const char* nom : {"sound_disk_audio.raw", "disk_one_second.wav", "disk_tool.wav", "disk_tool.raw"})
      std::remove(Temp(nom).c_str());
  }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

const bool kDriver = [] {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", DiskFile().c_str(), 1);
  return true;
}();

std::vector<int16_t> Tone(int rate, double seconds) {
  std::vector<int16_t> s(size_t(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(7000 * std::sin(2 * M_PI * 330 * double(i) / rate));
  return s;
}

TEST(SoundOnDisk, WaitingPlayOfOneSecond) {
  ASSERT_TRUE(kDriver);
  InitialiserSon();
  const std::string wav = Temp("disk_one_second.wav");
  const auto pcm = Tone(24000, 1.0);
  wave::WriteWavePcm16(wav, 24000, pcm);
  {
    CSound s(wav);
    ASSERT_TRUE(s.IsValide());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.Jouer(true));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // It returns when the sound has ended, not a buffer or a second sound later (a loaded machine
    // adds a little).
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 1.9);
    EXPECT_FALSE(s.IsJoue());
  }
  EXPECT_TRUE(audiotest::HoldsPcm(base::ReadFile(DiskFile()), pcm));
}

TEST(SoundOnDisk, PlaysoundWritesWhatItPlayed) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string dir = ::testing::TempDir();
  const std::string wav = Temp("disk_tool.wav"), out = Temp("disk_tool.raw");
  const auto pcm = Tone(22050, 0.6);
  wave::WriteWavePcm16(wav, 22050, pcm);
  const std::string cmd = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + out + "' '" + std::string(bin) +
                          "/playsound' '" + wav + "' --from 200 --to 500 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // 200 to 500 ms: bytes 8820 to 22050 of the data, on even bytes.
  const std::vector<int16_t> range(pcm.begin() + 4410, pcm.begin() + 4410 + 6615);
  EXPECT_TRUE(audiotest::HoldsPcm(base::ReadFile(out), range));
  EXPECT_NE(std::system(("'" + std::string(bin) + "/playsound' '" + dir + "/missing.wav' >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system(("'" + std::string(bin) + "/playsound' '" + wav + "' --speed 9 >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
