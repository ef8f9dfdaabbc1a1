/*
 * Checks CSound and the player it shares with other sounds against a virtual device and a clock
 * moved by hand, so playing times are exact and no real time passes. Test files are synthesised
 * into a directory per test, opened as sounds, and then loaded, played or measured. A play that
 * does not wait advances only when the test moves the clock, and it ends only when MinuterieSon is
 * called afterwards; a waiting play moves the clock itself. The player is global, so each test
 * lends it a device and takes it back at the end.
 */
#include "speech/sound/CSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/audio/VirtualDevice.h"
#include "platform/base/File.h"
#include "speech/signal/TS.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSoundPlayer.h"
#include "tests/platform/audio/AudioTestUtil.h"
#include "tests/speech/signal/WaveImage.h"

namespace {

using wavetest::Image;

// Below 30000 each sample equals its own index, so a loaded value tells where in the file the
// reading began. The modulo keeps longer ramps within 16 bits.
std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(i % 30000);
  return s;
}

std::vector<int16_t> Tone(int rate, double seconds, double hz) {
  std::vector<int16_t> s(size_t(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(9000 * std::sin(2 * M_PI * hz * double(i) / rate));
  return s;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitialiserSon();
    // Named after the running test, so two tests never share files; clearing it first removes what
    // an earlier run left behind.
    dir_ = ::testing::TempDir() + "/sound_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    CSoundPlayer::Global().SetDevice(&device_);
  }
  // The global player outlives the fixture, so it must let go of device_ before that member is
  // destroyed.
  void TearDown() override { CSoundPlayer::Global().SetDevice(nullptr); }

  std::string Wav(const std::string& name, const std::vector<int16_t>& s, uint32_t rate = 24000) {
    const std::string p = dir_ + "/" + name;
    wave::WriteWavePcm16(p, rate, s);
    return p;
  }
  // Writes the bytes exactly as given, for headers that the wave writer in Wav would not produce.
  std::string Raw(const std::string& name, const base::Bytes& b) {
    const std::string p = dir_ + "/" + name;
    base::WriteFileAtomic(p, b);
    return p;
  }
  // The end check every 100 ms until the sound ends or `limitMs` passes; the time it took.
  int64_t TickUntilEnd(CSound& s, int64_t limitMs = 10000) {
    const int64_t t0 = clock_.NowMs();
    // The limit is what lets a test watch a paused sound, which would otherwise keep this loop
    // going for good.
    while (s.IsJoue() && clock_.NowMs() - t0 < limitMs) {
      // Time moves before the check, so the result is a multiple of 100, or 0 if the sound was not
      // playing on entry.
      clock_.Advance(100);
      MinuterieSon();
    }
    return clock_.NowMs() - t0;
  }

  std::string dir_;
  audiotest::InstantClock clock_;
  // Declared after clock_, which it refers to: members are built in this order and destroyed in
  // reverse, so the clock outlives it.
  audiotest::ScopedClock useClock_{clock_};
  audio::VirtualDevice device_;
};

TEST_F(SoundTest, FormatsOfWaveFiles) {
  struct Case {
    const char* name;
    base::Bytes image;
    bool usable;
    long duration;
    size_t formatSize;
  };
  // 22050 samples make 44100 bytes: one second as 22050 Hz mono, and also one second as 11025 Hz
  // stereo, where a frame takes 4 bytes.
  const auto second16 = wavetest::Le16(Tone(22050, 1.0, 300));
  std::vector<Case> cases;
  // The file's format chunk has 16 bytes, but the sound keeps an 18-byte record whose last two
  // bytes, the size of the extra part, are zero.
  cases.push_back({"mono16", Image().Chunk("fmt ", Image::Fmt(1, 1, 22050, 16)).Chunk("data", second16).Done(), true, 1000, 18});
  cases.push_back({"fmt18", Image().Chunk("fmt ", Image::Fmt(1, 1, 22050, 16, 18)).Chunk("data", second16).Done(), true, 1000, 18});
  // Other chunks may stand before the format, so the reader has to walk the chunks instead of
  // relying on fixed offsets.
  cases.push_back({"list first", Image().Chunk("LIST", {1, 2, 3}).Chunk("fmt ", Image::Fmt(1, 1, 22050, 16)).Chunk("data", second16).Done(), true, 1000, 18});
  cases.push_back({"stereo16", Image().Chunk("fmt ", Image::Fmt(1, 2, 11025, 16)).Chunk("data", second16).Done(), true, 1000, 18});
  cases.push_back({"mono8", Image().Chunk("fmt ", Image::Fmt(1, 1, 8000, 8)).Chunk("data", base::Bytes(8000, 128)).Done(), true, 1000, 18});
  cases.push_back({"rate 0", Image().Chunk("fmt ", Image::Fmt(1, 1, 0, 16)).Chunk("data", second16).Done(), false, 0, 0});
  cases.push_back({"rate 3000", Image().Chunk("fmt ", Image::Fmt(1, 1, 3000, 16)).Chunk("data", second16).Done(), false, 0, 0});
  cases.push_back({"float", Image().Chunk("fmt ", Image::Fmt(3, 1, 22050, 32)).Chunk("data", second16).Done(), false, 0, 0});
  cases.push_back({"24-bit", Image().Chunk("fmt ", Image::Fmt(1, 1, 22050, 24)).Chunk("data", second16).Done(), false, 0, 0});
  cases.push_back({"huge fmt", Image().Chunk("fmt ", Image::Fmt(1, 1, 22050, 16, 20000)).Chunk("data", second16).Done(), false, 0, 0});
  cases.push_back({"no data", Image().Chunk("fmt ", Image::Fmt(1, 1, 22050, 16)).Done(), false, 0, 0});
  cases.push_back({"not riff", base::Bytes(100, 'x'), false, 0, 0});
  for (auto& c : cases) {
    CSound s(Raw(std::string(c.name) + ".wav", c.image));
    EXPECT_EQ(s.IsValide(), c.usable) << c.name;
    EXPECT_EQ(s.IsErreur(), !c.usable) << c.name;
    EXPECT_EQ(s.GetDuree(), c.duration) << c.name;
    EXPECT_EQ(s.GetFormatFichier().size(), c.formatSize) << c.name;
    if (c.usable) {
      EXPECT_EQ(base::GetU16(&s.GetFormatFichier()[16]), 0) << c.name;  // PCM: no extra part
      // Without a call to SetPlage the range covers the whole sound.
      EXPECT_EQ(s.GetPlageFin(), c.duration) << c.name;
      // What is played is 16-bit mono.
      EXPECT_EQ(base::GetU16(&s.GetFormatJeu()[2]), 1) << c.name;
      EXPECT_EQ(base::GetU16(&s.GetFormatJeu()[14]), 16) << c.name;
    }
    // Only an unusable file is held to a result here; for a usable one either answer passes. A
    // sound left playing is stopped when s is destroyed at the end of the pass.
    EXPECT_FALSE(s.Jouer(false) && !c.usable) << c.name;
  }
  CSound missing(dir_ + "/missing.wav");
  EXPECT_TRUE(missing.IsErreur());
  EXPECT_FALSE(missing.Jouer(false));
}

TEST_F(SoundTest, StereoAndEightBitAreConvertedOnLoad) {
  // One second of each, repeating a few frames whose mean is known.
  std::vector<int16_t> stereo;
  // 4000 rounds of two frames give 8000 frames, one second. The means are 200 and -200.5; the
  // second is expected as -200, so halves are cut toward zero, not rounded down to -201.
  for (int i = 0; i < 8000 / 2; ++i) stereo.insert(stereo.end(), {100, 300, -100, -301});
  CSound st(Raw("st.wav", Image().Chunk("fmt ", Image::Fmt(1, 2, 8000, 16)).Chunk("data", wavetest::Le16(stereo)).Done()));
  EXPECT_EQ(st.GetDuree(), 1000);
  ASSERT_TRUE(st.ChargerDonnees());
  ASSERT_EQ(st.GetDonnees().size(), 8000u);
  EXPECT_EQ(std::vector<int16_t>(st.GetDonnees().begin(), st.GetDonnees().begin() + 3), (std::vector<int16_t>{200, -200, 200}));
  base::Bytes eight;
  // Eight-bit samples are unsigned with silence at 128, and loading computes (value - 128) * 256:
  // 255 becomes 32512, 0 becomes -32768 and 129 becomes 256.
  for (int i = 0; i < 8000 / 4; ++i) eight.insert(eight.end(), {128, 255, 0, 129});
  CSound e8(Raw("e8.wav", Image().Chunk("fmt ", Image::Fmt(1, 1, 8000, 8)).Chunk("data", eight).Done()));
  ASSERT_TRUE(e8.ChargerDonnees());
  ASSERT_EQ(e8.GetDonnees().size(), 8000u);
  EXPECT_EQ(std::vector<int16_t>(e8.GetDonnees().begin(), e8.GetDonnees().begin() + 4),
            (std::vector<int16_t>{0, 127 * 256, -128 * 256, 256}));
}

// The layout follows from the file size. The last 384 bytes are not data, and 8 bytes last one
// millisecond: 1000 - 384 = 616 bytes, or 77 ms. One byte past 1048576 the data also starts at
// 576, leaving 1048577 - 576 - 384 = 1047617. A file shorter than 384 bytes is refused, while
// exactly 384 is valid and empty.
TEST_F(SoundTest, CompressedSpeechLayout) {
  struct Case { uint64_t size; bool usable; uint32_t offset; uint32_t length; long duration; };
  const Case cases[] = {
      {1048576, true, 0, 1048192, 131024}, {1048577, true, 576, 1047617, 130952},
      {384, true, 0, 0, 0}, {383, false, 0, 0, 0}, {1000, true, 0, 616, 77},
  };
  for (auto c : cases) {
    const std::string p = dir_ + "/s" + std::to_string(c.size) + ".SNF";
    {
      base::File f(p, base::File::modeWrite | base::File::modeCreate);
      // Only the length is set and no speech is written, so the expected figures cannot come from
      // decoding.
      f.SetLength(c.size);
    }
    CSound s(p);
    EXPECT_EQ(s.IsValide(), c.usable) << c.size;
    if (!c.usable) continue;
    EXPECT_EQ(s.GetOffsetDonnees(), c.offset) << c.size;
    EXPECT_EQ(s.GetLongueurDonnees(), c.length) << c.size;
    EXPECT_EQ(s.GetDuree(), c.duration) << c.size;
    // 0x55 is the wave format tag of MP3, whose record is 18 bytes plus 12 extra. The play format
    // is plain PCM: 24000 samples of 2 bytes make 48000 bytes a second.
    EXPECT_EQ(s.GetFormatFichier().size(), 30u);
    EXPECT_EQ(base::GetU16(&s.GetFormatFichier()[0]), 0x55);
    EXPECT_EQ(base::GetU16(&s.GetFormatJeu()[0]), 1);
    EXPECT_EQ(base::GetU32(&s.GetFormatJeu()[8]), 48000u);
  }
}

TEST_F(SoundTest, CompressedSpeechPlaysAndLoadsItsRange) {
  const std::string snf = audiotest::MakeSnf(dir_, 2.0);
  ASSERT_FALSE(snf.empty()) << "sox or lame failed";
  // Named as a wave file that is missing: the compressed file of the same name is used.
  const std::string asWav = snf.substr(0, snf.size() - 4) + ".wav";
  CSound s(asWav);
  EXPECT_EQ(s.GetNomFichier(), snf);
  ASSERT_TRUE(s.IsValide());
  EXPECT_NEAR(s.GetDuree(), 2000, 80);
  ASSERT_TRUE(s.ChargerDonnees());
  // 24 samples make a millisecond at 24000 Hz. An MP3 frame holds 576 samples at this rate, so the
  // decoded length may differ by one frame.
  EXPECT_NEAR(double(s.GetDonnees().size()), s.GetDuree() * 24.0, 576);
  s.LibererDonnees();
  ASSERT_TRUE(s.SetPlage(500, 1000));
  ASSERT_TRUE(s.ChargerDonnees());
  // 500 ms are 12000 samples; the allowance is two frames, as the range has a cut at both ends.
  EXPECT_NEAR(double(s.GetDonnees().size()), 500 * 24.0, 2 * 576);
  s.LibererDonnees();
  const int64_t t0 = clock_.NowMs();
  ASSERT_TRUE(s.Jouer(true));
  EXPECT_GE(clock_.NowMs() - t0, 500);
  EXPECT_LE(clock_.NowMs() - t0, 800);
  // The name is both input and result: its extension is replaced when a compressed file of that
  // name exists, and it stays as it was when the search fails.
  std::string name = dir_ + "/speech.xyz";
  EXPECT_TRUE(ChercherFichierSon(name));
  EXPECT_EQ(name, dir_ + "/speech.snf");
  name = dir_ + "/nothing.wav";
  EXPECT_FALSE(ChercherFichierSon(name));
  EXPECT_EQ(name, dir_ + "/nothing.wav");
}

TEST_F(SoundTest, Ranges) {
  CSound s(Wav("r.wav", Tone(24000, 1.0, 200)));
  ASSERT_EQ(s.GetDuree(), 1000);
  // An end of -1 means the end of the sound. Limits outside the sound are pulled in to 0 or 1000,
  // a start after the end selects the whole sound, and 0 to 0 remains an empty range. SetPlage
  // returns true for all of these.
  struct Case { long from, to, start, end; } cases[] = {
      {300, -1, 300, 1000}, {900, 400, 0, 1000}, {-50, 500, 0, 500}, {200, 5000, 200, 1000}, {0, 0, 0, 0}, {1500, -1, 1000, 1000},
  };
  for (auto c : cases) {
    ASSERT_TRUE(s.SetPlage(c.from, c.to));
    EXPECT_EQ(s.GetPlageDebut(), c.start) << c.from << "," << c.to;
    EXPECT_EQ(s.GetPlageFin(), c.end) << c.from << "," << c.to;
  }
  // The limits are fractions of the duration: 0.25 and 0.5 of 1000 ms give 250 and 500.
  ASSERT_TRUE(s.SetPlageRelative(0.25f, 0.5f));
  EXPECT_EQ(s.GetPlageDebut(), 250);
  EXPECT_EQ(s.GetPlageFin(), 500);
  ASSERT_TRUE(s.Jouer(false));
  EXPECT_FALSE(s.SetPlage(0, 100));  // refused while playing
  s.Arreter();
  EXPECT_TRUE(s.SetPlage(0, 100));
}

TEST_F(SoundTest, SpeedSteps) {
  CSound s(Wav("v.wav", Tone(24000, 0.5, 200)));
  // The factor is (15 + step) / 22 with the step held between 0 and 7, so -3 acts as 0, and 9 acts
  // as 7, which is normal speed.
  struct Case { int step; float factor; } cases[] = {{-3, 15}, {0, 15}, {1, 16}, {4, 19}, {6, 21}, {7, 22}, {9, 22}};
  for (auto c : cases) {
    EXPECT_TRUE(s.SetVitesse(c.step));
    EXPECT_FLOAT_EQ(s.GetFacteurVitesse(), c.factor / 22) << c.step;
  }
  // A factor given directly is refused when out of bounds, not clamped, and the 1.0 left by the
  // last step stays. The 0.5 accepted below is slower than the slowest step, 15 / 22 or about
  // 0.68.
  EXPECT_FALSE(s.SetFacteurVitesse(0.4f));
  EXPECT_FALSE(s.SetFacteurVitesse(1.1f));
  EXPECT_FLOAT_EQ(s.GetFacteurVitesse(), 1.0f);
  EXPECT_TRUE(s.SetFacteurVitesse(0.5f));
}

TEST_F(SoundTest, LoadingReadsOnlyTheRangeOnEvenBytes) {
  const auto ramp = Ramp(22050);
  CSound s(Wav("ramp.wav", ramp, 22050));
  ASSERT_TRUE(s.SetPlage(1, 999));
  ASSERT_TRUE(s.ChargerDonnees());
  // 1 ms is 44.1 bytes: the read starts at byte 44 (sample 22) and takes an even count.
  const auto& pcm = s.GetDonnees();
  EXPECT_EQ(pcm.front(), 22);
  // 998 ms at 44100 bytes a second are 44011.8 bytes, cut to 44011 and halved to 22005 samples.
  // The last one is therefore sample 22026 of the ramp.
  EXPECT_EQ(pcm.size(), size_t(std::trunc(998 * 0.001 * 44100)) / 2);
  EXPECT_EQ(pcm.back(), ramp[22 + pcm.size() - 1]);
  s.LibererDonnees();
  // Slowed down: the range goes through the stretch.
  ASSERT_TRUE(s.SetPlage(0, -1));
  ASSERT_TRUE(s.SetVitesse(0));
  ASSERT_TRUE(s.ChargerDonnees());
  // The stretch ratio is the inverse of the speed factor 15 / 22. Only the sizes are compared,
  // against the same stretch run directly on the whole ramp.
  TS ts(22.0 / 15.0);
  EXPECT_EQ(s.GetDonnees().size(), ts.Traiter(ramp, true).size());
}

TEST_F(SoundTest, WaitingPlayEndsOneCheckAfterTheLastSample) {
  CSound s(Wav("w.wav", Tone(24000, 1.0, 200)));
  const int64_t t0 = clock_.NowMs();
  ASSERT_TRUE(s.Jouer(true));
  const int64_t took = clock_.NowMs() - t0;
  // The sound lasts 1000 ms and its end is noticed by a periodic check, which adds between 100 and
  // 200 ms.
  EXPECT_GE(took, 1100);
  EXPECT_LE(took, 1200);
  EXPECT_FALSE(s.IsJoue());
  // The end of a play also frees the samples and clears the player's current sound, with no call
  // to Arreter.
  EXPECT_TRUE(s.GetDonnees().empty());
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
  EXPECT_EQ(device_.Written().size(), 48000u);
}

TEST_F(SoundTest, TimerEndsASoundAndPauseHoldsIt) {
  CSound s(Wav("t.wav", Tone(24000, 1.0, 200)));
  ASSERT_TRUE(s.Jouer(false));
  EXPECT_TRUE(s.IsJoue());
  const int64_t took = TickUntilEnd(s);
  EXPECT_GE(took, 1100);
  EXPECT_LE(took, 1200);

  ASSERT_TRUE(s.Jouer(false));
  clock_.Advance(300);
  MinuterieSon();
  ASSERT_TRUE(s.Pause());
  EXPECT_TRUE(s.IsPause());
  const long at = s.GetPosition();
  EXPECT_EQ(at, 300);
  // The loop runs into its limit while the checks go on, so a position that stands still must not
  // count as the end during a pause.
  EXPECT_GE(TickUntilEnd(s, 20000), 20000);  // a paused sound never ends by itself
  EXPECT_TRUE(s.IsJoue());
  EXPECT_EQ(s.GetPosition(), at);
  // The same call resumes a paused sound. 700 of the 1000 ms are left, plus one or two checks.
  ASSERT_TRUE(s.Pause());
  EXPECT_FALSE(s.IsPause());
  const int64_t rest = TickUntilEnd(s);
  EXPECT_GE(rest, 700 + 100);
  EXPECT_LE(rest, 700 + 200);
  EXPECT_FALSE(s.Pause());  // nothing plays
}

TEST_F(SoundTest, ANewSoundCutsTheOld) {
  CSound a(Wav("a.wav", Tone(24000, 1.0, 200))), b(Wav("b.wav", Tone(24000, 0.5, 300)));
  ASSERT_TRUE(a.Jouer(false));
  clock_.Advance(200);
  MinuterieSon();
  ASSERT_TRUE(b.Jouer(false));
  EXPECT_FALSE(a.IsJoue());
  EXPECT_TRUE(a.GetDonnees().empty());
  EXPECT_TRUE(b.IsJoue());
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), &b);
  // 24000 bytes are the 12000 samples of b alone. They are all with the device although the clock
  // has not moved since b started.
  EXPECT_EQ(device_.Written().size(), 24000u);
  // Stopping through any sound stops the player.
  EXPECT_TRUE(a.Arreter());
  EXPECT_FALSE(b.IsJoue());
  // The call before this one succeeded although a was not the sound playing; now nothing plays, so
  // there is nothing to stop.
  EXPECT_FALSE(a.Arreter());
}

// No time passes between the two checks. If the position remembered from a were carried over to b,
// b would seem to stand still and would be ended at once.
TEST_F(SoundTest, NewSoundIsNotCutByThePreviousLastPosition) {
  CSound a(Wav("a.wav", Tone(24000, 1.0, 200))), b(Wav("b.wav", Tone(24000, 1.0, 300)));
  ASSERT_TRUE(a.Jouer(false));
  MinuterieSon();  // position 0 seen
  ASSERT_TRUE(b.Jouer(false));
  MinuterieSon();  // position 0 again, but for another sound
  EXPECT_TRUE(b.IsJoue());
  EXPECT_GE(TickUntilEnd(b), 1100);
}

TEST_F(SoundTest, DeviceThatWillNotOpen) {
  CSound s(Wav("d.wav", Tone(24000, 0.5, 200)));
  device_.SetFailOpens(3);
  const int64_t t0 = clock_.NowMs();
  ASSERT_TRUE(s.Jouer(false));  // three refusals, then it opens
  EXPECT_EQ(device_.OpenAttempts(), 4);
  // Each refused opening is followed by a wait of 200 ms, so three refusals cost 600 ms before the
  // fourth attempt succeeds.
  EXPECT_EQ(clock_.NowMs() - t0, 600);
  s.Arreter();
  device_.SetFailOpens(100);
  EXPECT_FALSE(s.Jouer(false));
  EXPECT_FALSE(s.IsJoue());
  EXPECT_TRUE(s.GetDonnees().empty());
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
  // The four attempts of the first play plus ten more: Jouer gives up after ten refusals, frees
  // the samples and leaves no current sound.
  EXPECT_EQ(device_.OpenAttempts(), 14);
  EXPECT_FALSE(s.Jouer(true));
}

TEST_F(SoundTest, MachineWithoutSoundOutputIsNotWaitedFor) {
  CSound s(Wav("n.wav", Tone(24000, 0.5, 200)));
  device_.SetNoOutput(true);
  const int64_t t0 = clock_.NowMs();
  EXPECT_FALSE(s.Jouer(false));
  EXPECT_FALSE(s.Jouer(true));
  // One attempt for each call and no time spent: a missing output is told apart from a device that
  // refuses to open, which is tried again.
  EXPECT_EQ(device_.OpenAttempts(), 2);
  EXPECT_EQ(clock_.NowMs() - t0, 0);
  EXPECT_FALSE(s.IsJoue());
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
}

TEST_F(SoundTest, DataThatWillNotLoad) {
  const std::string p = Wav("gone.wav", Tone(24000, 1.0, 200));
  CSound s(p);
  ASSERT_TRUE(s.IsValide());
  {
    base::File f(p, base::File::modeReadWrite);
    // 44 bytes are the RIFF header, a 16-byte format chunk and the head of the data chunk, so the
    // file still opens but holds no samples.
    f.SetLength(44);  // the data went away after the format was read
  }
  EXPECT_FALSE(s.Jouer(false));
  EXPECT_FALSE(s.IsJoue());
  // The samples are loaded before the device is opened, so a failed load never touches it.
  EXPECT_EQ(device_.OpenAttempts(), 0);
}

TEST_F(SoundTest, PositionsWithoutAModel) {
  struct Case { int step; long from; int64_t advance; } cases[] = {{7, 0, 300}, {7, 200, 500}, {0, 0, 300}, {0, 250, 700}, {3, 100, 450}};
  CSound s(Wav("p.wav", Tone(24000, 2.0, 200)));
  EXPECT_EQ(s.GetPosition(), 0);
  for (auto c : cases) {
    s.SetVitesse(c.step);
    ASSERT_TRUE(s.SetPlage(c.from, -1));
    ASSERT_TRUE(s.Jouer(false));
    clock_.Advance(c.advance);
    const double factor = (15.0 + c.step) / 22;
    // Positions count in the time of the unstretched sound. At step 0 from 250, 700 ms of playing
    // cover 700 * 15 / 22 = 477 ms, which gives 727.
    EXPECT_EQ(s.GetPosition(), long(std::trunc(double(c.advance) * factor)) + c.from) << c.step << " " << c.from;
    // The next case sets a new range, and that is refused while the sound plays.
    s.Arreter();
  }
}

TEST_F(SoundTest, CurvesAndTheModel) {
  // A voiced stretch from 0.3 s to 1.2 s of 1.5 s.
  auto tone = Tone(22050, 1.5, 180);
  // At 22050 Hz samples 6615 to 26460 are 0.3 s to 1.2 s, which is 20 to 80 percent of 1.5 s,
  // hence the 2000 and 8000 expected below.
  for (size_t i = 0; i < tone.size(); ++i)
    if (i < 6615 || i >= 26460) tone[i] = 0;
  CSound model(Wav("model.wav", tone, 22050));
  std::vector<uint8_t> amp(120), pitch(120);
  ASSERT_TRUE(model.GetCourbes(amp.data(), pitch.data(), 120, 1, 60));
  EXPECT_EQ(*std::max_element(amp.begin(), amp.end()), 60);
  EXPECT_EQ(*std::max_element(pitch.begin(), pitch.end()), 60);
  EXPECT_NEAR(model.GetDebutVoise(), 2000, 200);  // ten-thousandths of the frame count
  EXPECT_NEAR(model.GetFinVoise(), 8000, 200);
  // GetCourbes needs the samples but does not keep them: the sound is unloaded again once the
  // curves are made.
  EXPECT_TRUE(model.GetDonnees().empty());
  EXPECT_FALSE(model.GetEtat() & CSound::kCharge);

  // A take lined up with the model: the voiced start and end become samples cut and kept.
  auto early = Tone(22050, 1.5, 200);
  for (size_t i = 0; i < early.size(); ++i)
    if (i < 2205 || i >= 22050) early[i] = 0;
  CSound take(Wav("take.wav", early, 22050));
  // Must come before GetCourbes, which then lines the take up with these bounds and turns
  // GetDebutVoise and GetFinVoise from ten-thousandths into sample counts.
  take.SetModeleVoise(model.GetDebutVoise(), model.GetFinVoise());
  // A curve that is not wanted may be passed as null.
  ASSERT_TRUE(take.GetCourbes(amp.data(), nullptr, 120, 1, 60));
  // The take is voiced from 0.1 s, sooner than the model at 0.3 s, so no samples are cut from its
  // start.
  EXPECT_EQ(take.GetDebutVoise(), 0);
  EXPECT_GT(take.GetFinVoise(), 0);
  EXPECT_LT(take.GetFinVoise(), long(early.size()));
  // Its range and positions now map into the lined-up part.
  ASSERT_TRUE(take.SetPlage(0, -1));
  const long Kms = long(take.GetFinVoise()) * 1000 / 22050;
  EXPECT_EQ(take.GetPlageDebut(), 0);
  EXPECT_EQ(take.GetPlageFin(), Kms);
  ASSERT_TRUE(take.Jouer(false));
  clock_.Advance(400);
  // Playing the kept part, Kms long, is spread over the full duration. If Kms were 1200, 400 ms of
  // a 1500 ms take would be reported as 500.
  EXPECT_EQ(take.GetPosition(), long(int64_t(400) * take.GetDuree() / Kms));
  take.Arreter();

  CSound bad(dir_ + "/none.wav");
  std::fill(amp.begin(), amp.end(), 0);
  // On failure both curves are filled with the fourth argument. The 7 differs from the zeros just
  // put in amp and from the earlier peak of 60 in pitch, so the filling shows.
  EXPECT_FALSE(bad.GetCourbes(amp.data(), pitch.data(), 120, 7, 60));
  EXPECT_EQ(std::count(amp.begin(), amp.end(), 7), 120);
  EXPECT_EQ(std::count(pitch.begin(), pitch.end(), 7), 120);
}

TEST_F(SoundTest, EcrireWav) {
  const auto tone = Tone(24000, 0.3, 250);
  CSound s(Wav("e.wav", tone));
  // EcrireWav writes the samples in memory and does not load them itself, so ChargerDonnees has to
  // come first.
  EXPECT_FALSE(s.EcrireWav(dir_ + "/out.wav"));  // nothing loaded
  ASSERT_TRUE(s.ChargerDonnees());
  ASSERT_TRUE(s.EcrireWav(dir_ + "/out.wav"));
  const auto back = wave::ReadWavePcm16(dir_ + "/out.wav");
  EXPECT_EQ(back.rate, 24000u);
  EXPECT_EQ(back.samples, tone);
  const base::Bytes raw = base::ReadFile(dir_ + "/out.wav");
  EXPECT_EQ(base::GetU32(&raw[16]), 18u);  // the play format record
  EXPECT_FALSE(s.EcrireWav(dir_ + "/no/such/dir/out.wav"));

  const std::string snf = audiotest::MakeSnf(dir_, 0.5);
  ASSERT_FALSE(snf.empty());
  CSound c(snf);
  ASSERT_TRUE(c.ChargerDonnees());
  ASSERT_TRUE(c.EcrireWav(dir_ + "/snf.wav"));
  const base::Bytes w = base::ReadFile(dir_ + "/snf.wav");
  // Bytes 16 to 19 hold the size of the format chunk. It is 30 for a compressed source, against 18
  // above, yet the samples read back equal those loaded.
  EXPECT_EQ(base::GetU32(&w[16]), 30u);
  EXPECT_EQ(wave::ReadWavePcm16(dir_ + "/snf.wav").samples, c.GetDonnees());
}

TEST_F(SoundTest, Description) {
  CSound s(Wav("desc.wav", Tone(22050, 1.0, 250), 22050));
  char text[600];
  s.GetDescription(text, sizeof text);
  EXPECT_STREQ(text,
               "wFormatTag = 1\nnChannels = 1\nnSamplesPerSec = 22050\nnAvgBytesPerSec = 44100\nnBlockAlign = 2\n"
               "wBitsPerSample = 16\ncbSize = 0\n\nFileLength = 44144 octects\nHeaderLength = 16 octets\n"
               "DataLength = 44100 octets\nDataOffset = 44 octets\nDataDuration_ms = 1000 ms\nReal Rate( bps) = 44100 bps");
  char small[60];
  s.GetDescription(small, sizeof small);
  EXPECT_STREQ(small, "Buffer undersized or Data not available");
  // The message has 39 characters and needs 40 bytes with its terminator. In a buffer one byte too
  // short nothing is written, which the first q shows.
  char tiny[39];
  std::memset(tiny, 'q', sizeof tiny);
  s.GetDescription(tiny, sizeof tiny);
  EXPECT_EQ(tiny[0], 'q');
  CSound none(dir_ + "/none.wav");
  none.GetDescription(text, sizeof text);
  EXPECT_STREQ(text, "Buffer undersized or Data not available");
}

TEST_F(SoundTest, DeletingThePlayingSoundStopsThePlayer) {
  auto s = std::make_unique<CSound>(Wav("del.wav", Tone(24000, 1.0, 200)));
  ASSERT_TRUE(s->Jouer(false));
  // The player holds a plain pointer to the current sound, so destroying the sound has to clear
  // it, or the next check would follow a dangling pointer.
  s.reset();
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
  MinuterieSon();  // nothing left to check
}

}  // namespace
