// The noise level of recorded samples: sine, silence and noise written as wave files by the sound
// code's own writer, read back through a recording input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/asr/AudioCapture.h"
#include "platform/asr/ScriptedEngine.h"
#include "speech/signal/WaveFile.h"
#include "speech/tone/Bruit.h"
#include "speech/tone/MesureBruit.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

std::vector<int16_t> Sine(int rate, double seconds, double amplitude, double hz = 440) {
  std::vector<int16_t> s(size_t(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
  return s;
}

std::vector<int16_t> Noise(int rate, double seconds, int amplitude, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-amplitude, amplitude);
  std::vector<int16_t> s(size_t(rate * seconds));
  for (auto& v : s) v = int16_t(d(gen));
  return s;
}

TEST(SampleLevel, KnownSignals) {
  const int r = MesureCapture::kFrequence;
  struct Case {
    const char* what;
    std::vector<int16_t> samples;
    int frames;
    double level, tolerance;
  };
  const Case cases[] = {
      {"sine 1000", Sine(r, 0.5, 1000), 5, 2 * 1000 / M_PI, 6},
      {"sine 20000", Sine(r, 0.5, 20000, 300), 10, 2 * 20000 / M_PI, 120},
      {"silence", std::vector<int16_t>(size_t(r / 2), 0), 5, 1, 0},
      {"noise 600", Noise(r, 0.5, 600), 5, 300, 15},
      {"full scale negative", std::vector<int16_t>(size_t(r / 2), -32768), 5, 32768, 0},
      {"less than a frame", Sine(r, 0.01, 1000), 5, 0, 0},
      {"no frames asked", Sine(r, 0.5, 1000), 0, 0, 0},
  };
  for (const auto& k : cases) EXPECT_NEAR(NiveauEchantillons(k.samples, r, k.frames), k.level, k.tolerance) << k.what;
}

TEST(SampleLevel, OnlyTheAskedFramesCount) {
  const int r = MesureCapture::kFrequence;
  std::vector<int16_t> s(size_t(r / 50) * 5, 0);  // five silent frames...
  const auto loud = Sine(r, 0.2, 8000);
  s.insert(s.end(), loud.begin(), loud.end());  // ...then a loud part
  EXPECT_EQ(NiveauEchantillons(s, r, 5), 1);
  EXPECT_GT(NiveauEchantillons(s, r, 10), 2000);
}

class CaptureMeter : public mixertest::SettingsEnv {
 protected:
  std::string Wav(const std::string& name, int rate, const std::vector<int16_t>& s) {
    const std::string p = Path(name);
    wave::WriteWavePcm16(p, uint32_t(rate), s);
    return p;
  }
};

TEST_F(CaptureMeter, ReadsTheLevelOfEachTake) {
  // Files at other rates are brought to the meter's rate (white noise would lose its top there).
  std::vector<std::string> files = {Wav("quiet.wav", 22050, Sine(22050, 1.0, 300)),
                                    Wav("silent.wav", 11025, std::vector<int16_t>(11025, 0)),
                                    Wav("noisy.wav", 11025, Noise(11025, 1.0, 4000))};
  MesureCapture meter(std::make_unique<asr::FileQueueCapture>(files));
  ASSERT_TRUE(meter.DemarrerMesure());
  EXPECT_NEAR(meter.GetNiveauBruit(5), 2 * 300 / M_PI, 8);
  EXPECT_NEAR(meter.GetNiveauBruit(5), 2 * 300 / M_PI, 8);  // the take goes on
  meter.ArreterMesure();
  ASSERT_TRUE(meter.DemarrerMesure());
  EXPECT_EQ(meter.GetNiveauBruit(5), 1);
  meter.ArreterMesure();
  ASSERT_TRUE(meter.DemarrerMesure());
  EXPECT_NEAR(meter.GetNiveauBruit(5), 2000, 150);
  meter.ArreterMesure();
  // The queue is used up: the meter does not start.
  EXPECT_FALSE(meter.DemarrerMesure());
  EXPECT_EQ(meter.GetErreur(), MesureCapture::kErreurOuverture);
  EXPECT_FALSE(meter.GetRaison().empty());
  EXPECT_EQ(meter.GetNiveauBruit(5), 0);
}

TEST_F(CaptureMeter, TakeThatEndsBeforeAFrameIsAFailedReading) {
  MesureCapture meter(std::make_unique<asr::FileQueueCapture>(
      std::vector<std::string>{Wav("short.wav", 11025, Sine(11025, 0.1, 1000))}));
  ASSERT_TRUE(meter.DemarrerMesure());
  EXPECT_GT(meter.GetNiveauBruit(5), 0);  // five frames of 20 ms are all it holds
  EXPECT_EQ(meter.GetNiveauBruit(5), 0);
  EXPECT_EQ(meter.GetErreur(), MesureCapture::kErreurSilence);
}

TEST_F(CaptureMeter, DamagedTakeDoesNotStart) {
  const std::string bad = Path("bad.wav");
  wave::WriteWavePcm16(bad, 11025, Sine(11025, 0.1, 1000));
  std::FILE* f = std::fopen(bad.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fputs("JUNK", f);
  std::fclose(f);
  MesureCapture meter(std::make_unique<asr::FileQueueCapture>(std::vector<std::string>{bad}));
  EXPECT_FALSE(meter.DemarrerMesure());
  EXPECT_NE(meter.GetRaison().find("bad.wav"), std::string::npos) << meter.GetRaison();
}

TEST_F(CaptureMeter, EstimatorOverRecordedRoom) {
  prefs.SetNoise(0);
  // Every start of the meter takes the next file: the first serves the filling from the setting.
  std::vector<std::string> files = {Wav("init.wav", 11025, Sine(11025, 0.1, 10)),
                                    Wav("start.wav", 11025, Sine(11025, 0.1, 10)),
                                    Wav("room.wav", 11025, Noise(11025, 2.0, 200))};
  MesureCapture meter(std::make_unique<asr::FileQueueCapture>(files));
  CBruit b(false, meter, prefs);
  EXPECT_EQ(b.GetNiveau(), 0);
  EXPECT_EQ(meter.GetNiveauFixe(), 0);
  b.Mesurer(1);  // the first take: one reading of a faint tone
  EXPECT_EQ(b.GetHistorique().size(), 20u);
  b.Mesurer(20);  // the room: twenty readings of noise near 100 push out every stored zero
  ASSERT_EQ(b.GetHistorique().size(), 20u);
  for (uint16_t e : b.GetHistorique()) EXPECT_NEAR(e, 100, 12);
  EXPECT_NEAR(b.GetNiveau(), 100, 12);
  EXPECT_EQ(meter.GetNiveauFixe(), b.GetNiveau());
  EXPECT_EQ(prefs.GetNoise(), b.GetNiveau());
}

TEST_F(CaptureMeter, EngineMeter) {
  asr::ScriptedEngine engine;
  MesureMoteur meter(engine);
  prefs.SetNoise(0);
  CBruit b(false, meter, prefs);
  // The engine answers the level it was told last; 0 was told, so a reading fails.
  b.Mesurer(1);
  EXPECT_EQ(b.GetHistorique(), std::vector<uint16_t>(20, 0));
  ASSERT_EQ(meter.SetNiveauBruit(90), 0);
  b.Mesurer(2);
  EXPECT_EQ(b.GetHistorique().back(), 90);
  const auto& log = engine.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "GetNoiseLevel 5"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "StartLevelMeter"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "StopLevelMeter"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "GetErrorCode"), log.end());
}

}  // namespace
