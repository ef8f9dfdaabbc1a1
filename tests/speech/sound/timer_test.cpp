// The end check driven by the window kit's timer on a headless desktop and a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/audio/VirtualDevice.h"
#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "speech/sound/MinuterieSon.h"

namespace {

class SoundTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock_);
    desk_ = std::make_unique<ui::Desktop>(gfx::Size{64, 48}, 16, std::make_unique<ui::HeadlessBackend>(&clock_, 2000));
    CSoundPlayer::Global().SetDevice(&device_);
    std::vector<int16_t> s(24000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(double(i) * 0.06));
    wav_ = ::testing::TempDir() + "/timer_one_second.wav";
    wave::WriteWavePcm16(wav_, 24000, s);
  }
  void TearDown() override {
    CSoundPlayer::Global().SetDevice(nullptr);
    TerminerSon();
    desk_.reset();
    base::SetClock(nullptr);
  }
  // Lets the loop run in 100 ms steps while the sound plays; the time it took.
  int64_t RunWhilePlaying(CSound& s, int64_t limitMs) {
    const int64_t t0 = clock_.NowMs();
    while (s.IsJoue() && clock_.NowMs() - t0 < limitMs) {
      clock_.Advance(100);
      desk_->ProcessPending();
    }
    return clock_.NowMs() - t0;
  }

  base::ManualClock clock_{5000};
  std::unique_ptr<ui::Desktop> desk_;
  audio::VirtualDevice device_;
  std::string wav_;
};

TEST_F(SoundTimerTest, TimerOfTheDesktopEndsTheSound) {
  InitialiserSon();
  ASSERT_TRUE(IsMinuterieSon());
  CSound s(wav_);
  ASSERT_TRUE(s.Jouer(false));
  const int64_t took = RunWhilePlaying(s, 5000);
  EXPECT_GE(took, 1100);
  EXPECT_LE(took, 1200);
  EXPECT_FALSE(s.IsJoue());
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);

  // Once the library has ended, nothing ends the sound any more by itself.
  TerminerSon();
  EXPECT_FALSE(IsMinuterieSon());
  ASSERT_TRUE(s.Jouer(false));
  EXPECT_GE(RunWhilePlaying(s, 3000), 3000);
  EXPECT_TRUE(s.IsJoue());
  s.Arreter();
}

TEST(SoundTimerWithoutDesktop, NoTimer) {
  EXPECT_FALSE(DemarrerMinuterieSon());
  EXPECT_TRUE(InitialiserSon());
  EXPECT_FALSE(IsMinuterieSon());
}

}  // namespace
