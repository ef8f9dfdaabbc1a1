// The start tone on the virtual sound device and the test clock.
#include "speech/tone/Tonalite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/VirtualDevice.h"
#include "platform/base/File.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/platform/audio/AudioTestUtil.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

// The player is one object for the whole process, so the fixture lends it a device of its own and
// takes that back afterwards. A case writes `tone.wav`, or leaves it out, before its first
// `Jouer`.
class Tone : public mixertest::SettingsEnv {
 protected:
  void SetUp() override {
    InitialiserSon();
    CSoundPlayer::Global().SetDevice(&device_);
    // The final slash is needed: file names are appended to `prog_` as plain text.
    prog_ = Path("prog") + "/";
    std::filesystem::create_directories(prog_);
  }
  void TearDown() override {
    // Playing stops before the device goes. The pointer is cleared here because `device_` dies
    // with the fixture while the player lives on.
    CSoundPlayer::Global().Arreter();
    CSoundPlayer::Global().SetDevice(nullptr);
  }
  void WriteTone(double seconds = 0.3) {
    std::vector<int16_t> s(size_t(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(2 * M_PI * 880 * double(i) / 22050));
    wave::WriteWavePcm16(prog_ + "tone.wav", 22050, s);
  }

  std::string prog_;
  audiotest::InstantClock clock_;
  // Built from `clock_`, so it must stay declared after it.
  audiotest::ScopedClock useClock_{clock_};
  audio::VirtualDevice device_;
};

TEST_F(Tone, PlaysWithoutWaitingThenWaitingAndIsReleased) {
  WriteTone();
  prefs.SetToneEnable(true);
  Tonalite t(prefs, prog_);
  t.Jouer(kJouerSansAttendre);
  ASSERT_NE(t.GetSon(), nullptr);
  EXPECT_TRUE(t.GetSon()->IsJoue());
  EXPECT_EQ(clock_.NowMs(), 0);
  // All 6615 samples, two bytes each, are already written (13230 bytes) although the clock has not
  // moved.
  EXPECT_EQ(device_.Written().size(), size_t(22050 * 0.3) * 2);
  CSound* son = t.GetSon();
  const int64_t t0 = clock_.NowMs();
  t.Jouer(kJouerEtAttendre);
  EXPECT_EQ(t.GetSon(), son);  // the same sound is kept
  EXPECT_GE(clock_.NowMs() - t0, 300);
  EXPECT_FALSE(son->IsJoue());
  t.Jouer(kLiberer);
  EXPECT_EQ(t.GetSon(), nullptr);
  EXPECT_TRUE(t.IsDisponible());
  t.Jouer(kJouerSansAttendre);  // made again after a release
  EXPECT_NE(t.GetSon(), nullptr);
}

TEST_F(Tone, SwitchedOffReleasesAndPlaysNothing) {
  WriteTone();
  prefs.SetToneEnable(true);
  Tonalite t(prefs, prog_);
  t.Jouer(kJouerSansAttendre);
  ASSERT_NE(t.GetSon(), nullptr);
  CSoundPlayer::Global().Arreter();
  // Counted after the stop, so a later rise can only come from the `Jouer` calls below.
  const int opens = device_.OpenAttempts();
  prefs.SetToneEnable(false);
  // The first mode has to drop the sound still held; the other two start with none.
  for (int mode : {kJouerEtAttendre, kJouerSansAttendre, kLiberer}) {
    t.Jouer(mode);
    EXPECT_EQ(t.GetSon(), nullptr);
    EXPECT_EQ(device_.OpenAttempts(), opens);
  }
  EXPECT_TRUE(t.IsDisponible());
  prefs.SetToneEnable(true);
  t.Jouer(kJouerSansAttendre);
  EXPECT_NE(t.GetSon(), nullptr);
}

TEST_F(Tone, MissingOrUnusableFileSwitchesTheToneOffForTheRun) {
  struct Case {
    const char* what;
    bool write;
    base::Bytes bytes;
  };
  const Case cases[] = {{"missing", false, {}}, {"not a wave file", true, {'R', 'I', 'F', 'F', 1, 2, 3}}};
  for (const auto& k : cases) {
    // The previous case ends by writing a good file, which would hide the fault this one needs.
    std::filesystem::remove(prog_ + "tone.wav");
    if (k.write) base::WriteFileAtomic(prog_ + "tone.wav", k.bytes);
    prefs.SetToneEnable(true);
    Tonalite t(prefs, prog_);
    t.Jouer(kJouerSansAttendre);
    EXPECT_EQ(t.GetSon(), nullptr) << k.what;
    EXPECT_FALSE(t.IsDisponible()) << k.what;
    // A good file that appears later is not looked for again.
    WriteTone();
    t.Jouer(kJouerEtAttendre);
    t.Jouer(kJouerSansAttendre);
    EXPECT_EQ(t.GetSon(), nullptr) << k.what;
    EXPECT_TRUE(device_.Written().empty()) << k.what;
    EXPECT_EQ(clock_.NowMs(), 0);
    // The refusal belongs to the object; the user's stored setting stays on.
    EXPECT_TRUE(prefs.GetBool("MAIN", "ToneEnable", false));
  }
}

TEST_F(Tone, ToneOfTheBuildPlaysWholly) {
  const char* bin = std::getenv("VLS_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string cmd = std::string(bin) + "/mktone '" + prog_ + "tone.wav' 250 660";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  prefs.SetToneEnable(true);
  Tonalite t(prefs, prog_);
  t.Jouer(kJouerEtAttendre);
  ASSERT_NE(t.GetSon(), nullptr);
  // 22050 / 4 in whole numbers is 5512 samples, or 249.98 ms, hence the tolerance.
  EXPECT_NEAR(t.GetSon()->GetDuree(), 250, 2);
  EXPECT_GE(clock_.NowMs(), 250);
  EXPECT_FALSE(t.GetSon()->IsJoue());
  // What played is the tool's tone; it has soft edges and is loud in between.
  const auto tone = wave::ReadWavePcm16(prog_ + "tone.wav");
  ASSERT_EQ(tone.rate, 22050u);
  ASSERT_EQ(tone.samples.size(), 22050u / 4);
  // Leaves out the edges: 5512 samples less 100 and 300 give 5112 to look for in the device's
  // output.
  const std::vector<int16_t> middle(tone.samples.begin() + 100, tone.samples.end() - 300);
  EXPECT_TRUE(audiotest::HoldsPcm(device_.Written(), middle));
  EXPECT_EQ(tone.samples.front(), 0);
  EXPECT_EQ(tone.samples.back(), 0);
  // The bound is a straight rise to 12000 over 220 samples: at sample 20 it is 1090 + 1, so an
  // abrupt start would fail.
  EXPECT_LT(std::abs(tone.samples[20]), 12000 * 20 / 220 + 1);
  int peak = 0;
  // Widened to int first, since `std::max` needs both arguments of one type.
  for (int16_t v : tone.samples) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 11500);
  EXPECT_LE(peak, 12000);
  EXPECT_NE(std::system((std::string(bin) + "/mktone '" + prog_ + "x.wav' 1 >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
