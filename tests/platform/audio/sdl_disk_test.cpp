// The SDL device on SDL's disk driver, which writes what it plays to a file at the pace of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/SdlDevice.h"
#include "platform/base/File.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace {

std::string DiskFile() { return ::testing::TempDir() + "/sdl_disk_audio.raw"; }

// Before SDL starts: the disk driver and its file.
const bool kDriver = [] {
  // This runs during static initialisation, ahead of the tests, and the last argument replaces a
  // driver already named in the environment.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", DiskFile().c_str(), 1);
  return true;
}();

TEST(SdlDevice, PlaysAWholeBufferOnTheDiskDriver) {
  ASSERT_TRUE(kDriver);
  audio::SdlDevice dev;
  ASSERT_TRUE(dev.Open({24000, 1, 16}));
  std::vector<uint8_t> pcm(48000);
  // A sine wave can't be mistaken for the silence that may surround it in the file.
  for (size_t i = 0; i < pcm.size() / 2; ++i) base::PutU16(&pcm[2 * i], uint16_t(int16_t(8000 * std::sin(i * 0.05))));
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(dev.Write(pcm.data(), pcm.size()));
  // The start value is no real position, so the first reading can't end the loop. Two equal
  // readings 100 ms apart mean that playing has ended, which is why the measured time may exceed
  // the buffer's one second.
  uint64_t pos = 0, last = ~0ull;
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(dev.GetPosition(pos));
    if (pos == last) break;
    last = pos;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(pos, 24000u);
  EXPECT_GE(seconds, 0.95);
  EXPECT_LE(seconds, 1.5);
  // Pause holds the position.
  ASSERT_TRUE(dev.Write(pcm.data(), pcm.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(dev.Pause());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dev.GetPosition(pos);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  uint64_t held = 0;
  dev.GetPosition(held);
  EXPECT_EQ(held, pos);
  // Below 24000 the buffer was still playing when paused; at its end the position would hold
  // anyway.
  EXPECT_LT(held, 24000u);
  dev.Close();
  std::vector<int16_t> samples(pcm.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(base::GetU16(&pcm[2 * i]));
  // The second write was paused partway, so the first one is what should appear whole.
  EXPECT_TRUE(audiotest::HoldsPcm(base::ReadFile(DiskFile()), samples));
}

}  // namespace
