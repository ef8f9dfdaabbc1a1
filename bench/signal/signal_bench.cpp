// Time stretch and voice analysis on a 10 s recording (the female reference speech, repeated).
// The counter "x_realtime" is the seconds of sound handled per second of computing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "speech/signal/CSignal.h"
#include "speech/signal/TS.h"
#include "speech/signal/WaveFile.h"

namespace {

constexpr double kSeconds = 10.0;

const wave::Pcm16& Recording() {
  // Built on the first call and kept, so reading and repeating the file happens before a timed
  // loop starts, and both benchmarks work on the same samples.
  static const wave::Pcm16 rec = [] {
    wave::Pcm16 one = wave::ReadWavePcm16(VLS_SIGNAL_REF "/female.wav");
    wave::Pcm16 r;
    r.rate = one.rate;
    const size_t n = size_t(kSeconds * one.rate);
    while (r.samples.size() < n) r.samples.insert(r.samples.end(), one.samples.begin(), one.samples.end());
    // The last repeat can run past 10 s; cutting it leaves exactly the length RealTime counts for
    // each iteration.
    r.samples.resize(n);
    return r;
  }();
  return rec;
}

void RealTime(benchmark::State& state) {
  // The library multiplies this by the iterations and divides by the time taken: 10 s of sound
  // handled in 50 ms per iteration reads 200.
  state.counters["x_realtime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TimeStretchSlowest(benchmark::State& state) {
  const auto& rec = Recording();
  for (auto _ : state) {
    // A new object per iteration keeps state from one pass out of the next, and its construction
    // is timed too.
    TS ts(22.0 / 15.0);
    benchmark::DoNotOptimize(ts.Traiter(rec.samples, true));
  }
  RealTime(state);
}

void BM_VoiceCurves(benchmark::State& state) {
  const auto& rec = Recording();
  // 600 is also the size passed with each buffer below, so these numbers must change together.
  std::vector<uint8_t> amp(600), pitch(600);
  for (auto _ : state) {
    CSignal sig(int(rec.rate), rec.samples.data(), long(rec.samples.size()));
    sig.GetCourbeEnergie(amp.data(), 600, 100);
    sig.GetCourbeHauteur(pitch.data(), 600, 100);
    benchmark::DoNotOptimize(pitch.data());
  }
  RealTime(state);
}

BENCHMARK(BM_TimeStretchSlowest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceCurves)->Unit(benchmark::kMillisecond);

}  // namespace
