#include "speech/signal/CSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SignalTestUtil.h"
#include "speech/signal/WaveFile.h"

namespace {

// Orders and cut-offs of the two filters of the analysis at the course's rates.
TEST(CSignalFilter, DesignTable) {
  struct Row { int rate; int hpOrder; double hpCut; int lpOrder; double lpCut; };
  const Row rows[] = {
      {8000, 3, 71.94, 10, 822.95},  {11025, 3, 71.94, 10, 822.82}, {16000, 3, 71.94, 11, 822.74},
      {22050, 3, 71.94, 11, 822.71}, {24000, 3, 71.94, 11, 822.70},
  };
  for (const Row& r : rows) {
    auto hp = CSignal::ConcevoirButterworth(80, 40, r.rate);
    EXPECT_TRUE(hp.highPass);
    EXPECT_EQ(hp.order, r.hpOrder) << r.rate;
    EXPECT_NEAR(hp.cutoff * r.rate, r.hpCut, 0.05) << r.rate;
    auto lp = CSignal::ConcevoirButterworth(800, 960, r.rate);
    EXPECT_FALSE(lp.highPass);
    EXPECT_EQ(lp.order, r.lpOrder) << r.rate;
    EXPECT_NEAR(lp.cutoff * r.rate, r.lpCut, 0.05) << r.rate;
  }
  EXPECT_EQ(CSignal::ConcevoirButterworth(500, 500, 22050).order, 0);  // equal edges: no filter
}

double GainAt(const CSignal::Filtre& f, int rate, double hz) {
  const int n = rate * 2;
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[size_t(i)] = std::sin(2 * M_PI * hz * i / rate);
  CSignal::AppliquerButterworth(f, x);
  // RMS of the settled second half against the input's (1 / sqrt 2): sample peaks miss the crest.
  double sum = 0;
  for (int i = n / 2; i < n; ++i) sum += x[size_t(i)] * x[size_t(i)];
  return std::sqrt(2 * sum / (n - n / 2));
}

TEST(CSignalFilter, MeasuredGainsHoldAtTheEdges) {
  for (int rate : {8000, 11025, 16000, 22050, 24000}) {
    auto hp = CSignal::ConcevoirButterworth(80, 40, rate);
    EXPECT_GE(GainAt(hp, rate, 80), 0.8) << rate;
    EXPECT_LE(GainAt(hp, rate, 40), 0.2) << rate;
    EXPECT_NEAR(GainAt(hp, rate, 1000), 1.0, 0.01) << rate;
    auto lp = CSignal::ConcevoirButterworth(800, 960, rate);
    EXPECT_GE(GainAt(lp, rate, 800), 0.8) << rate;
    EXPECT_LE(GainAt(lp, rate, 960), 0.2) << rate;
    EXPECT_NEAR(GainAt(lp, rate, 200), 1.0, 0.01) << rate;
  }
}

TEST(CSignal, SilenceGivesEmptyCurves) {
  std::vector<int16_t> zero(22050, 0);
  int start = 1234, end = 5678;
  CSignal sig(22050, zero.data(), long(zero.size()), false, &start, &end);
  EXPECT_EQ(sig.GetNombreTrames(), 0);
  std::vector<uint8_t> amp(300, 9), pitch(300, 9);
  EXPECT_EQ(sig.GetCourbeEnergie(amp.data(), 300, 100), 1);
  EXPECT_EQ(sig.GetCourbeHauteur(pitch.data(), 300, 100), 0);
  EXPECT_EQ(std::count(amp.begin(), amp.end(), 0), 300);
  EXPECT_EQ(std::count(pitch.begin(), pitch.end(), 0), 300);
  EXPECT_EQ(start, 1234);
  EXPECT_EQ(end, 5678);
}

TEST(CSignal, UnsupportedInputIsEmpty) {
  const auto tone = sigtest::Tone(3000, 1.0, 200);
  std::vector<uint8_t> buf(100, 7);
  for (CSignal* s : {new CSignal(3000, tone.data(), long(tone.size())), new CSignal(22050, nullptr, 0),
                     new CSignal(0, tone.data(), long(tone.size()))}) {
    EXPECT_EQ(s->GetNombreTrames(), 0);
    EXPECT_EQ(s->GetCourbeEnergie(buf.data(), 100, 50), 0);
    EXPECT_EQ(s->GetCourbeHauteur(buf.data(), 100, 50), 0);
    delete s;
  }
}

TEST(CSignal, EdgeFramesNeverVoiced) {
  const auto tone = sigtest::Tone(22050, 1.0, 180);
  CSignal sig(22050, tone.data(), long(tone.size()));
  const int F = sig.GetCapacite();
  ASSERT_GT(F, 20);
  for (int k = 0; k < F; ++k) EXPECT_EQ(sig.EstVoisee(k), k >= 5 && k < F - 5) << k;
}

// A tone between stretches of Nyquist-rate noise (many sign changes): exactly `frames` frames voiced.
std::vector<int16_t> VoicedRun(int rate, int firstFrame, int frames) {
  std::vector<int16_t> s(size_t(rate), 0);
  for (size_t i = 0; i < s.size(); ++i) s[i] = (i & 1) ? 12000 : -12000;
  const auto tone = sigtest::Tone(rate, 1.0, 200);
  const long a = 200L * firstFrame - 176, b = 200L * (firstFrame + frames - 1) + 176;
  for (long i = a; i < b; ++i) s[size_t(i)] = tone[size_t(i)];
  return s;
}

TEST(CSignal, ShortVoicedStretches) {
  struct Case { int rate; int frames; bool kept; };
  const Case cases[] = {{22050, 4, false}, {22050, 5, true}, {11025, 4, true}, {11025, 3, false}};
  for (auto c : cases) {
    const auto s = VoicedRun(c.rate, 20, c.frames);
    CSignal sig(c.rate, s.data(), long(s.size()));
    int voiced = 0;
    for (int k = 0; k < sig.GetCapacite(); ++k) voiced += sig.EstVoisee(k);
    EXPECT_EQ(voiced, c.kept ? c.frames : 0) << c.rate << " " << c.frames;
    if (c.kept) {
      EXPECT_EQ(sig.GetPremierVoise(), 20);
      EXPECT_EQ(sig.GetDernierVoise(), 20 + c.frames - 1);
    }
  }
}

TEST(CSignal, VoicedPartInTenThousandths) {
  // Tone from 0.5 s to 1.5 s of 2 s: the links come back near 2500 and 7500.
  auto s = sigtest::Tone(22050, 2.0, 160);
  for (size_t i = 0; i < s.size(); ++i)
    if (i < 11025 || i >= 33075) s[i] = 0;
  int start = 0, end = 0;
  CSignal sig(22050, s.data(), long(s.size()), false, &start, &end);
  ASSERT_GT(sig.GetNombreTrames(), 0);
  EXPECT_NEAR(start, 2500, 150);
  EXPECT_NEAR(end, 7500, 150);
  std::vector<uint8_t> amp(200);
  ASSERT_EQ(sig.GetCourbeEnergie(amp.data(), 200, 80), 1);
  EXPECT_EQ(*std::max_element(amp.begin(), amp.end()), 80);
  for (int i = 0; i < 40; ++i) EXPECT_LT(amp[size_t(i)], 8) << i;
  for (int i = 60; i < 140; ++i) EXPECT_GT(amp[size_t(i)], 40) << i;
}

TEST(CSignal, GlideGivesARisingTrack) {
  for (int rate : {22050, 24000, 16000}) {
    const double seconds = 2.0;
    const auto s = sigtest::Glide(rate, seconds, 100, 250);
    CSignal sig(rate, s.data(), long(s.size()));
    std::vector<uint8_t> pitch(150);
    ASSERT_EQ(sig.GetCourbeHauteur(pitch.data(), 150, 100), 1) << rate;
    const auto& track = sig.GetPisteHauteur();
    int voiced = 0, prev = 0;
    for (size_t j = 0; j < track.size(); ++j) {
      if (track[j] <= 0) continue;
      ++voiced;
      const double t = sig.GetTempsTrameMs(int(j)) / 1000;
      const double expected = (100 + 150 * t / seconds) / sig.GetHzParBin();
      EXPECT_NEAR(track[j], expected, 2.0) << rate << " frame " << j;
      EXPECT_GE(track[j], prev - 2) << rate << " frame " << j;
      prev = std::max(prev, track[j]);
    }
    EXPECT_GT(voiced, int(track.size() * 8 / 10)) << rate;
    // The drawn curve rises too: its second half lies above its first.
    int lowHalf = 0, highHalf = 0;
    for (int i = 20; i < 70; ++i) lowHalf += pitch[size_t(i)];
    for (int i = 80; i < 130; ++i) highHalf += pitch[size_t(i)];
    EXPECT_GT(highHalf, lowHalf) << rate;
  }
}

TEST(CSignal, ConstantPitchDrawsAFlatLine) {
  const auto s = sigtest::Tone(22050, 1.5, 200);
  CSignal sig(22050, s.data(), long(s.size()));
  std::vector<uint8_t> pitch(120);
  ASSERT_EQ(sig.GetCourbeHauteur(pitch.data(), 120, 90), 1);
  int drawn = 0;
  for (uint8_t v : pitch)
    if (v) {
      EXPECT_EQ(v, 90);
      ++drawn;
    }
  EXPECT_GT(drawn, 90);
}

// Two partials: at bins 20 and 40 the frame is an anchor and the pitch is the lower; at 20 and 44 no
// frame anchors the track and no pitch is found: the curve is flat, which is still a curve.
TEST(CSignal, AnchorNeedsAnOctave) {
  for (int upper : {40, 44}) {
    const int rate = 22050;
    CSignal probe(rate, nullptr, 0);
    const double hzPerBin = probe.GetHzParBin();
    const auto a = sigtest::Tone(rate, 1.5, 20 * hzPerBin, 8000), b = sigtest::Tone(rate, 1.5, upper * hzPerBin, 8000);
    std::vector<int16_t> s(a.size());
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(a[i] + b[i]);
    CSignal sig(rate, s.data(), long(s.size()));
    std::vector<uint8_t> pitch(100, 7);
    const int ok = sig.GetCourbeHauteur(pitch.data(), 100, 100);
    const auto& track = sig.GetPisteHauteur();
    const long at20 = std::count(track.begin(), track.end(), 20);
    const long any = std::count_if(track.begin(), track.end(), [](int v) { return v > 0; });
    if (upper == 40) {
      EXPECT_EQ(ok, 1);
      EXPECT_GT(at20, long(track.size() * 8 / 10));
      EXPECT_EQ(any, at20);
    } else {
      EXPECT_EQ(ok, 1);
      EXPECT_EQ(any, 0);
      EXPECT_EQ(std::count(pitch.begin(), pitch.end(), 0), 100);
    }
  }
}

// Partials first to last harmonic of a fundamental at `bins`, each of the same amplitude, from
// sample `from` to sample `to` of `s`.
void AddHarmonics(std::vector<int16_t>& s, int rate, double bins, int first, int last, size_t from, size_t to) {
  CSignal probe(rate, nullptr, 0);
  const double f = bins * probe.GetHzParBin();
  for (size_t i = from; i < to && i < s.size(); ++i) {
    double v = 0;
    for (int h = first; h <= last; ++h) v += 2500 * std::sin(2 * M_PI * h * f * double(i) / rate);
    s[i] = int16_t(std::lround(v));
  }
}

// A voice whose fundamental lies under the spectrum's floor while its harmonics stand above it: the
// first peak is the second or third harmonic, no frame shows an octave over its first peak, yet the
// harmonics' spacing gives the pitch and the track spans the stretch.
TEST(CSignal, HarmonicsGiveAFundamentalTheSpectrumHides) {
  struct Case { int rate; double bins; int first, last; };
  const Case cases[] = {{22050, 12, 2, 5}, {22050, 14, 2, 5}, {22050, 12, 3, 6}, {24000, 13, 2, 4}, {16000, 11, 2, 5}};
  for (auto c : cases) {
    std::vector<int16_t> s(size_t(c.rate), 0);
    AddHarmonics(s, c.rate, c.bins, c.first, c.last, 0, s.size());
    CSignal sig(c.rate, s.data(), long(s.size()));
    std::vector<uint8_t> pitch(100, 7);
    ASSERT_EQ(sig.GetCourbeHauteur(pitch.data(), 100, 100), 1);
    const auto& track = sig.GetPisteHauteur();
    const long on = std::count(track.begin(), track.end(), int(c.bins));
    const long any = std::count_if(track.begin(), track.end(), [](int v) { return v > 0; });
    EXPECT_GT(on, long(track.size() * 8 / 10)) << c.rate << " " << c.bins << " " << c.first;
    EXPECT_EQ(any, on) << c.rate << " " << c.bins << " " << c.first;
    EXPECT_GT(std::count_if(pitch.begin(), pitch.end(), [](uint8_t v) { return v > 0; }), 80) << c.rate << " " << c.bins;
  }
}

TEST(CSignal, LineUpOnlyShortens) {
  // Voiced from 0.2 s to 1.2 s of 2 s; the model's voiced part is 30 % to 90 %: the take begins
  // earlier than the model, so nothing is cut at the front and the end is trimmed.
  auto s = sigtest::Tone(22050, 2.0, 170);
  for (size_t i = 0; i < s.size(); ++i)
    if (i < 4410 || i >= 26460) s[i] = 0;
  int start = 3000, end = 9000;
  CSignal sig(22050, s.data(), long(s.size()), true, &start, &end);
  std::vector<uint8_t> amp(100);
  ASSERT_EQ(sig.GetCourbeEnergie(amp.data(), 100, 50), 1);
  EXPECT_EQ(start, 0);
  EXPECT_LT(end, long(s.size()));
  EXPECT_GT(end, 200 * sig.GetDernierVoise());
  // The voiced part now ends at about 90 % of the curve.
  int lastLoud = 0;
  for (int i = 0; i < 100; ++i)
    if (amp[size_t(i)] > 10) lastLoud = i;
  EXPECT_NEAR(lastLoud, 90, 4);
}

TEST(CSignal, LineUpWithEqualModelBoundsChangesNothing) {
  const auto s = sigtest::Tone(22050, 1.0, 170);
  int start = 5000, end = 5000;
  CSignal sig(22050, s.data(), long(s.size()), true, &start, &end);
  std::vector<uint8_t> amp(100), pitch(100);
  EXPECT_EQ(sig.GetCourbeEnergie(amp.data(), 100, 50), 1);
  EXPECT_EQ(sig.GetCourbeHauteur(pitch.data(), 100, 50), 1);
  EXPECT_EQ(start, 5000);
  EXPECT_EQ(end, 5000);
}

// Praat's track of the same file, as time (s) and Hz (0 = unvoiced).
double AgreementWithPraat(const std::string& voice, double* voicedShare) {
  const auto pcm = wave::ReadWavePcm16(sigtest::RefPath(voice + ".wav"));
  const auto praat = sigtest::ReadTable(sigtest::RefPath(voice + ".pitch"));
  CSignal sig(int(pcm.rate), pcm.samples.data(), long(pcm.samples.size()));
  std::vector<uint8_t> curve(200);
  EXPECT_EQ(sig.GetCourbeHauteur(curve.data(), 200, 100), 1);
  int ours = 0, both = 0, close = 0;
  const auto& track = sig.GetPisteHauteur();
  for (size_t j = 0; j < track.size(); ++j) {
    if (track[j] <= 0) continue;
    ++ours;
    const double t = sig.GetTempsTrameMs(int(j)) / 1000;
    auto near = std::min_element(praat.begin(), praat.end(), [t](const auto& a, const auto& b) {
      return std::fabs(a.at(0) - t) < std::fabs(b.at(0) - t);
    });
    if (near == praat.end() || std::fabs(near->at(0) - t) > 0.006 || near->at(1) <= 0) continue;
    ++both;
    if (std::fabs(track[j] * sig.GetHzParBin() - near->at(1)) <= 2 * sig.GetHzParBin()) ++close;
  }
  *voicedShare = ours ? double(both) / ours : 0;
  EXPECT_GT(both, 50) << voice;
  return both ? double(close) / both : 0;
}

TEST(CSignal, FemaleVoiceFollowsPraat) {
  double voicedShare = 0;
  EXPECT_GE(AgreementWithPraat("female", &voicedShare), 0.9);
  EXPECT_GE(voicedShare, 0.85);
}

TEST(CSignal, MaleVoiceMostlyFollowsPraat) {
  // Harmonics 100 Hz apart are not resolved by the short analysis window: only a looser bound.
  double voicedShare = 0;
  EXPECT_GE(AgreementWithPraat("male", &voicedShare), 0.7);
  EXPECT_GE(voicedShare, 0.85);
}

}  // namespace
