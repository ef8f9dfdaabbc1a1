/*
 * Runs the stretcher TS over made signals and reference speech and checks properties of the result
 * rather than exact bytes: its length, its pitch, silence staying silent, the end of the input
 * being heard. Ratios mostly come from one function of a step, larger steps stretching less. A TS
 * carries its positions from one run to the next, so a test builds a new object where a run must
 * start afresh.
 */
#include "speech/signal/TS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "SignalTestUtil.h"
#include "speech/signal/WaveFile.h"

namespace {

// Step 0 gives 22/15, about 1.467 times the input length; step 7 would give exactly 1.
double StepRatio(int step) { return 22.0 / (15.0 + step); }

TEST(TS, Setters) {
  TS ts;
  // Too large a ratio is pulled down to 2.0 and still answered with false, whereas the zero
  // further down is refused and leaves the earlier ratio in place.
  EXPECT_FALSE(ts.SetRatio(3.0));
  EXPECT_DOUBLE_EQ(ts.GetRatio(), 2.0);
  EXPECT_TRUE(ts.SetRatio(22.0 / 15.0));
  EXPECT_DOUBLE_EQ(ts.GetRatio(), 22.0 / 15.0);
  EXPECT_FALSE(ts.SetRatio(0.0));
  EXPECT_DOUBLE_EQ(ts.GetRatio(), 22.0 / 15.0);

  // False does not mean that nothing was stored: 0 becomes 1, while 1, 16 and 31 become 32.
  struct { uint16_t in; uint16_t stored; bool ok; } pas[] = {{0, 1, false}, {1, 32, false}, {16, 32, false},
                                                            {31, 32, false}, {32, 32, true}, {100, 100, true}};
  for (auto c : pas) {
    EXPECT_EQ(ts.SetPas(c.in), c.ok) << c.in;
    EXPECT_EQ(ts.GetPas(), c.stored) << c.in;
  }
  EXPECT_FALSE(ts.SetLongueurFondu(5000));
  EXPECT_EQ(ts.GetLongueurFondu(), 4096);
  EXPECT_FALSE(ts.SetLongueurFondu(0));
  EXPECT_EQ(ts.GetLongueurFondu(), 1);
  EXPECT_TRUE(ts.SetLongueurFondu(256));
  EXPECT_EQ(ts.GetLongueurFondu(), 256);
}

TEST(TS, OutputBoundAndLength) {
  const size_t N = 4096;
  for (int step = 0; step < 7; ++step) {
    for (size_t n : {size_t(0), size_t(1), N - 1, N, N + 1, 2 * N, 3 * N + 17, size_t(50000)}) {
      TS ts(StepRatio(step));
      const double ratio = ts.GetRatio();
      // For n = 4097 at step 0 the bound is 2 * (6008 + 16384) = 44784, while the output checked
      // below is (2 + 2) * 6007 = 24028 samples.
      EXPECT_EQ(ts.GetTailleSortie(n), 2 * (size_t(std::trunc(double(n) * ratio)) + 4 * N));
      std::vector<int16_t> in = sigtest::Tone(22050, double(n) / 22050, 300);
      in.resize(n);
      const auto out = ts.Traiter(in, true);
      // Every block (the last, zero-padded one included) and the two flush blocks.
      const size_t blocks = (n + N - 1) / N;
      const size_t perBlock = size_t(std::trunc(double(N) * ratio));
      EXPECT_EQ(out.size(), (blocks + 2) * perBlock) << "n=" << n << " step=" << step;
      EXPECT_LE(out.size(), ts.GetTailleSortie(n));
      // Cutting the fraction loses less than one sample per block, and the two flush blocks more
      // than make up for it.
      EXPECT_GE(double(out.size()), double(n) * ratio);
    }
  }
}

TEST(TS, SilenceGivesSilence) {
  TS ts(StepRatio(0));
  const auto out = ts.Traiter(std::vector<int16_t>(30000, 0), true);
  // An empty result would pass the loop below without a single check.
  ASSERT_FALSE(out.empty());
  for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST(TS, StretchedToneKeepsItsPitch) {
  for (int step : {0, 3, 6}) {
    const int rate = 22050;
    TS ts(StepRatio(step));
    const auto out = ts.Traiter(sigtest::Tone(rate, 2.0, 150), true);
    // Past the initial lag and before the flush: the steady stretched tone.
    const size_t from = size_t(4000 * ts.GetRatio()), to = size_t(2.0 * rate * ts.GetRatio());
    // Merely playing the samples slower would lower the tone as well, to about 102 Hz at step 0,
    // far outside the 1.5 Hz allowed here.
    const double hz = sigtest::ZeroCrossingHz(out, from, to, rate);
    EXPECT_NEAR(hz, 150.0, 1.5) << "step " << step;
  }
}

TEST(TS, LastIncompleteBlockIsHeard) {
  // Silence, then a short loud tone at the very end: the final consonant must come out.
  const size_t n = 3 * 4096 + 1500;
  std::vector<int16_t> in(n, 0);
  const auto tone = sigtest::Tone(22050, 1.0, 400);
  for (size_t i = n - 1500; i < n; ++i) in[i] = tone[i];
  TS ts(StepRatio(0));
  const auto out = ts.Traiter(in, true);
  double energy = 0;
  for (int16_t s : out) energy += double(s) * s;
  // A sine of peak 12000 has a mean square of 12000 * 12000 / 2, and at step 0 its 1500 samples
  // become 2200.
  const double expected = 1500 * ts.GetRatio() * 12000.0 * 12000.0 / 2;
  EXPECT_GT(energy, 0.5 * expected);
}

TEST(TS, EachObjectKeepsItsOwnPositions) {
  const auto a = sigtest::Glide(22050, 1.3, 120, 300);
  const auto b = sigtest::Glide(22050, 0.9, 250, 180);
  TS first(StepRatio(1));
  first.Traiter(a, true);
  TS second(StepRatio(1));
  const auto afterOther = second.Traiter(b, true);
  TS fresh(StepRatio(1));
  // Were the positions shared between objects, second would start where a ended and fresh where b
  // ended, so the two outputs could differ.
  EXPECT_EQ(afterOther, fresh.Traiter(b, true));
  // And the same object run twice carries its state over, as one engine per stretch expects.
  EXPECT_EQ(first.Traiter(b, true).size(), afterOther.size());
}

TEST(TS, ConvertirFichier) {
  const std::string dir = ::testing::TempDir();
  const std::string in = dir + "/ts_in.wav", out = dir + "/ts_out.wav";
  wave::WriteWavePcm16(in, 22050, sigtest::Tone(22050, 0.5, 200));
  TS ts(StepRatio(0));
  std::string err;
  ASSERT_EQ(ts.ConvertirFichier(in, out, &err), 1) << err;
  const auto pcm = wave::ReadWavePcm16(out);
  EXPECT_EQ(pcm.rate, 22050u);
  // The expected length comes from a new TS, because ts has already moved its positions during the
  // conversion.
  EXPECT_EQ(pcm.samples.size(), TS(StepRatio(0)).Traiter(sigtest::Tone(22050, 0.5, 200), true).size());
  EXPECT_EQ(ts.ConvertirFichier(dir + "/missing.wav", out, &err), 0);
  EXPECT_EQ(err, "Can't open " + dir + "/missing.wav for reading!");
  EXPECT_EQ(ts.ConvertirFichier(in, dir + "/no/such/folder/x.wav", &err), 0);
  EXPECT_EQ(err, "Can't open " + dir + "/no/such/folder/x.wav for writing!");
}

// The envelope of our stretch follows SoundTouch's on the same speech, once our lag is allowed for.
TEST(TS, EnvelopeFollowsSoundTouch) {
  for (const char* voice : {"male", "female"}) {
    const auto pcm = wave::ReadWavePcm16(sigtest::RefPath(std::string(voice) + ".wav"));
    for (int step : {0, 4}) {
      const auto rows = sigtest::ReadTable(sigtest::RefPath(std::string(voice) + "_step" + std::to_string(step) +
                                                            ".soundstretch.env"));
      ASSERT_GT(rows.size(), 100u);
      std::vector<double> ref;
      for (const auto& r : rows) ref.push_back(r.at(0));
      TS ts(StepRatio(step));
      const auto env = sigtest::Envelope(ts.Traiter(pcm.samples, true), int(pcm.rate));
      // Our output starts N/2 + 2L = 3072 input samples late (plus up to the search range).
      const double lagFrames = 3072 * ts.GetRatio() / (pcm.rate / 100.0);
      double best = -1;
      long bestLag = 0;
      // Frames last 10 ms, so at 22050 Hz and step 0 the lag is about 20.4 frames, the search
      // range adds 2.9, and lags 17 to 26 are tried.
      for (long lag = long(lagFrames) - 3; lag <= long(lagFrames + 441 * ts.GetRatio() / 220) + 3; ++lag) {
        const double c = sigtest::Correlation(env, ref, lag);
        if (c > best) {
          best = c;
          bestLag = lag;
        }
      }
      EXPECT_GE(best, 0.9) << voice << " step " << step << " lag " << bestLag;
      std::printf("%s step %d: correlation %.3f at lag %ld frames (ours %.1f)\n", voice, step, best, bestLag, lagFrames);
    }
  }
}

}  // namespace
