// One reply recognised by the engine's recogniser (the grammar with its garbage loop and the free
// phone loop) against pocketsphinx_continuous decoding the same file with the same grammar.
// BM_WholeProcessAgainstPocketsphinx times whole processes of each (asrcheck, built beside the
// bench) and reports the median times and their ratio (at most 1 is the goal).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/asr/AudioCapture.h"
#include "platform/asr/PsRecogniser.h"
#include "platform/asr/TakeShaping.h"
#include "tools/asrcheck/ProcessTiming.h"

namespace {

const std::string kDir = "/tmp/vls_asr_bench";
const std::string kTake = kDir + "/take.wav";
const std::string kGrammar = kDir + "/reply.gram";
const std::vector<std::string> kReplies = {"I would like to visit the museum", "Let's go to the beach",
                                           "Nowhere I am too tired", "Can we see a film at the cinema",
                                           "The park please"};

bool Prepare() {
  static bool done = [] {
    std::system(("mkdir -p " + kDir).c_str());
    std::string cmd = "espeak-ng -v en-us -w " + kDir + "/raw.wav \"" + kReplies[3] + "\" && sox " + kDir +
                      "/raw.wav -r 16000 -c 1 -b 16 " + kTake;
    return std::system(cmd.c_str()) == 0 && WriteReplyGrammar(kGrammar, kReplies);
  }();
  return done;
}

void BM_EngineDecodeOnly(benchmark::State& state) {
  std::string error;
  auto ps = asr::PsRecogniser::Create(&error);
  std::vector<int16_t> samples;
  if (!Prepare() || !ps || !asr::ReadWaveMono(kTake, 16000, &samples, &error)) {
    state.SkipWithError("no recogniser or take");
    return;
  }
  std::vector<std::vector<std::string>> alternatives;
  for (const std::string& r : kReplies) alternatives.push_back(ps->Words(r, 65001));
  for (auto _ : state) {
    asr::PsOutcome out;
    ps->Recognise(samples, alternatives, false, &out);
    benchmark::DoNotOptimize(out.score);
  }
}
BENCHMARK(BM_EngineDecodeOnly)->Unit(benchmark::kMillisecond);

// What the engine does to a take before its decode: the silence check on the take as recorded,
// then the mains hum taken out (the second argument 1; 0: the check alone); the take with a 60 Hz
// hum 15 dB under it (the first argument 1) and without (0, where the hum's search stops at its
// first look).
void BM_TakeBeforeTheDecode(benchmark::State& state) {
  std::string error;
  std::vector<int16_t> speech;
  if (!Prepare() || !asr::ReadWaveMono(kTake, 16000, &speech, &error)) {
    state.SkipWithError("no take");
    return;
  }
  // A second of the room before and after, as a microphone's take has.
  std::vector<int16_t> take(16000, 0);
  take.insert(take.end(), speech.begin(), speech.end());
  take.insert(take.end(), 16000, 0);
  double power = 0;
  for (int16_t v : speech) power += double(v) * v;
  const double hum = state.range(0) ? std::sqrt(power / double(speech.size())) * std::pow(10, -15 / 20.0) : 0;
  for (size_t i = 0; i < take.size(); ++i)
    take[i] = int16_t(std::clamp(take[i] + hum * std::sin(2 * M_PI * 60 * double(i) / 16000) +
                                     0.5 * hum * std::sin(2 * M_PI * 180 * double(i) / 16000) + (i % 7) - 3.0,
                                 -32768.0, 32767.0));
  for (auto _ : state) {
    std::vector<int16_t> shaped = take;
    const asr::SpeechFinding finding = asr::FindSpeech(shaped, 16000, 0);
    const asr::HumFit fit = state.range(1) ? asr::RemoveMainsHum(&shaped, 16000) : asr::HumFit();
    benchmark::DoNotOptimize(finding.ratio);
    benchmark::DoNotOptimize(fit.removed);
  }
}
BENCHMARK(BM_TakeBeforeTheDecode)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Whole processes, one after the other: asrcheck listening to the take against the replies, and
// pocketsphinx_continuous decoding it with the same replies as its grammar.
void BM_WholeProcessAgainstPocketsphinx(benchmark::State& state) {
  std::string self(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  std::string asrcheck = n > 0 ? std::filesystem::path(self.substr(0, size_t(n))).parent_path().parent_path() / "bin" / "asrcheck" : "";
  if (!Prepare() || !std::filesystem::exists(asrcheck)) {
    state.SkipWithError("no take or no asrcheck beside the bench");
    return;
  }
  std::string replies;
  for (const std::string& r : kReplies) replies += (replies.empty() ? "" : "|") + r;
  std::vector<double> ours, theirs, oursCpu, theirsCpu;
  for (auto _ : state) {
    ProcessTime a, b;
    std::string out, hyp;
    if (!TimeProcess({asrcheck, "--replies", replies, kTake, "--no-compare"}, &a, &out) ||
        out.find("reply 4") == std::string::npos) {
      state.SkipWithError("asrcheck failed or found another reply");
      return;
    }
    if (!TimePocketsphinxContinuous(kTake, kGrammar, &b, &hyp)) {
      state.SkipWithError("pocketsphinx_continuous failed");
      return;
    }
    ours.push_back(a.wallMs);
    oursCpu.push_back(a.cpuMs);
    theirs.push_back(b.wallMs);
    theirsCpu.push_back(b.cpuMs);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["engine_ms"] = median(ours);
  state.counters["pocketsphinx_ms"] = median(theirs);
  state.counters["ratio"] = median(ours) / median(theirs);
  state.counters["engine_cpu_ms"] = median(oursCpu);
  state.counters["pocketsphinx_cpu_ms"] = median(theirsCpu);
  state.counters["cpu_ratio"] = median(oursCpu) / median(theirsCpu);
}
BENCHMARK(BM_WholeProcessAgainstPocketsphinx)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
