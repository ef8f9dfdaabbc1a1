/*
 * Checks the speech decoder against Layer III data made on the spot with sox and lame, and the
 * virtual sound device against a clock moved by hand. The decoder tests judge length, resemblance
 * to FFmpeg's result, start inside a frame, output limit and refusals. The device test needs no
 * real waiting: its clock must be installed before the device is used, since each position follows
 * from the time that clock has passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/SpeechDecoder.h"
#include "platform/audio/VirtualDevice.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace {

std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm) {
  // Two bytes make one sample; an odd last byte is dropped by the division.
  std::vector<int16_t> s(pcm.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(base::GetU16(&pcm[2 * i]));
  return s;
}

class SpeechDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(audio::InitSpeechDecoder());
    // 1.5 seconds is about 36000 samples and 12000 bytes, enough for the comparison up to sample
    // 20000 and for the slice that ends at byte 5837.
    layer3_ = audiotest::MakeLayer3(dir_, 1.5);
    ASSERT_FALSE(layer3_.empty()) << "sox or lame failed";
  }
  std::string dir_ = ::testing::TempDir();
  base::Bytes layer3_;
};

TEST_F(SpeechDecoderTest, WholeDataDecodesToItsLength) {
  std::string err;
  const auto pcm = audio::DecodeSpeech(layer3_.data(), layer3_.size(), 1 << 24, 24000, &err);
  ASSERT_FALSE(pcm.empty()) << err;
  // 8000 bytes a second of data give 24000 samples a second; one frame is 576 samples.
  const double expected = double(layer3_.size()) * 24000 / 8000;
  // A frame of 192 bytes gives 192 * 3 = 576 samples, so the length may be off by one frame.
  EXPECT_NEAR(double(pcm.size() / 2), expected, 576);
}

TEST_F(SpeechDecoderTest, MatchesFfmpeg) {
  const auto ours = Samples(audio::DecodeSpeech(layer3_.data(), layer3_.size(), 1 << 24));
  const auto ff = audiotest::FfmpegDecode(dir_, layer3_);
  ASSERT_FALSE(ff.empty()) << "ffmpeg failed";
  EXPECT_NEAR(double(ours.size()), double(ff.size()), 1152);
  // The two may start a decoder delay apart: find the offset, then compare sample by sample.
  long bestOffset = 0;
  // When no samples overlap, this start value stays and fails the limit below.
  double bestErr = 1e18;
  for (long off = -1200; off <= 1200; ++off) {
    double e = 0;
    long n = 0;
    for (long i = 2000; i < 20000; i += 7) {
      const long j = i + off;
      if (j < 0 || j >= long(ff.size()) || i >= long(ours.size())) continue;
      e += std::fabs(double(ours[size_t(i)]) - ff[size_t(j)]);
      ++n;
    }
    if (n && e / n < bestErr) {
      bestErr = e / n;
      bestOffset = off;
    }
  }
  int worst = 0;
  for (long i = 2000; i + 2000 < long(ours.size()); ++i) {
    const long j = i + bestOffset;
    if (j >= 0 && j < long(ff.size())) worst = std::max(worst, std::abs(ours[size_t(i)] - ff[size_t(j)]));
  }
  std::printf("against FFmpeg: offset %ld samples, mean difference %.3f, largest %d\n", bestOffset, bestErr, worst);
  EXPECT_LE(bestErr, 2.0) << "offset " << bestOffset;
  EXPECT_LE(worst, 8) << "offset " << bestOffset;
}

TEST_F(SpeechDecoderTest, SliceStartingInsideAFrame) {
  // From the middle of a frame: decoding picks up at the next frame header.
  const size_t from = 192 * 10 + 77, count = 192 * 20;
  // The slice starts 77 bytes into a 192-byte frame, so 115 bytes pass before the next header. The
  // other 3725 bytes hold 19 whole frames. Two frames of tolerance allow for a first frame that
  // leans on data kept in frames before the slice.
  const auto pcm = audio::DecodeSpeech(layer3_.data() + from, count, 1 << 24);
  ASSERT_FALSE(pcm.empty());
  EXPECT_NEAR(double(pcm.size() / 2), 19 * 576, 2 * 576);
}

TEST_F(SpeechDecoderTest, OutputIsBounded) {
  const auto pcm = audio::DecodeSpeech(layer3_.data(), layer3_.size(), 1000);
  // The limit counts bytes, so 500 samples remain; reaching it cuts the output instead of failing.
  EXPECT_EQ(pcm.size(), 1000u);
}

TEST(SpeechDecoder, RefusesWhatIsNoSpeech) {
  std::string err;
  const base::Bytes junk(5000, 0x5A);
  EXPECT_TRUE(audio::DecodeSpeech(junk.data(), junk.size(), 1 << 20, 24000, &err).empty());
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(audio::DecodeSpeech(nullptr, 0, 1 << 20).empty());
  // A stream of another rate is not compressed speech.
  const std::string dir = ::testing::TempDir();
  ASSERT_EQ(audiotest::Run("sox -n -r 44100 -b 16 -c 1 " + dir + "/r44.wav synth 0.5 sine 300"), 0);
  ASSERT_EQ(audiotest::Run("lame --quiet -t -b 64 -m m " + dir + "/r44.wav " + dir + "/r44.mp3"), 0);
  const auto mp3 = base::ReadFile(dir + "/r44.mp3");
  EXPECT_TRUE(audio::DecodeSpeech(mp3.data(), mp3.size(), 1 << 20, 24000, &err).empty());
}

TEST(VirtualDevice, PlaysInClockTime) {
  audiotest::InstantClock clock;
  audiotest::ScopedClock use(clock);
  audio::VirtualDevice dev;
  uint64_t pos = 99;
  EXPECT_FALSE(dev.GetPosition(pos));
  EXPECT_FALSE(dev.Open({24000, 3, 16}));
  ASSERT_TRUE(dev.Open({24000, 1, 16}));
  std::vector<uint8_t> second(48000, 0);
  ASSERT_TRUE(dev.Write(second.data(), second.size()));
  // Each advance adds to the earlier ones: 250 ms is 6000 samples, 750 ms is 18000, and from 1000
  // ms on the position stays at the buffer's 24000.
  struct Step { int advance; uint64_t expected; } steps[] = {{0, 0}, {250, 6000}, {500, 18000}, {400, 24000}, {100, 24000}};
  for (auto s : steps) {
    clock.Advance(s.advance);
    ASSERT_TRUE(dev.GetPosition(pos));
    EXPECT_EQ(pos, s.expected);
  }
  // Pause holds the position, restart goes on from it.
  ASSERT_TRUE(dev.Write(second.data(), second.size()));
  // A write after the end counts from 0 again: 100 ms gives 2400, not 26400.
  clock.Advance(100);
  ASSERT_TRUE(dev.Pause());
  clock.Advance(5000);
  dev.GetPosition(pos);
  EXPECT_EQ(pos, 2400u);
  ASSERT_TRUE(dev.Restart());
  clock.Advance(100);
  dev.GetPosition(pos);
  EXPECT_EQ(pos, 4800u);
  dev.SetFailOpens(2);
  EXPECT_FALSE(dev.Open({24000, 1, 16}));
  EXPECT_FALSE(dev.Open({24000, 1, 16}));
  EXPECT_TRUE(dev.Open({24000, 1, 16}));
}

}  // namespace
