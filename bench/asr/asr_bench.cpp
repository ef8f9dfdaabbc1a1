// One reply recognised by the engine's recogniser (the grammar with its garbage loop and the free
// phone loop) against pocketsphinx_continuous decoding the same file with the same grammar.
// BM_WholeReplyAgainstPocketsphinx does what a whole process of each does, model loading
// included, and reports both times and their ratio (at most 1 is the goal).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/asr/AudioCapture.h"
#include "platform/asr/PsRecogniser.h"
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

// Loads the recogniser, reads the take and recognises it: one reply as a process does it.
bool EngineReply(std::string* error) {
  auto ps = asr::PsRecogniser::Create(error);
  std::vector<int16_t> samples;
  if (!ps || !asr::ReadWaveMono(kTake, asr::PsRecogniser::kRate, &samples, error)) return false;
  std::vector<std::vector<std::string>> alternatives;
  for (const std::string& r : kReplies) alternatives.push_back(ps->Words(r, 65001));
  asr::PsOutcome out;
  return ps->Recognise(samples, alternatives, false, &out) && !out.sequence.empty();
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

void BM_WholeReplyAgainstPocketsphinx(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("no take");
    return;
  }
  double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
  for (auto _ : state) {
    std::string error, hyp;
    double start = SteadyNowMs();
    ProcessTime before = TimeOfThisProcess(start);
    if (!EngineReply(&error)) {
      state.SkipWithError("the engine found no reply");
      return;
    }
    ProcessTime after = TimeOfThisProcess(start);
    ProcessTime ps;
    if (!TimePocketsphinxContinuous(kTake, kGrammar, &ps, &hyp)) {
      state.SkipWithError("pocketsphinx_continuous failed");
      return;
    }
    ours += after.wallMs;
    oursCpu += after.cpuMs - before.cpuMs;
    theirs += ps.wallMs;
    theirsCpu += ps.cpuMs;
  }
  double n = double(state.iterations());
  state.counters["engine_ms"] = ours / n;
  state.counters["pocketsphinx_ms"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
  state.counters["engine_cpu_ms"] = oursCpu / n;
  state.counters["pocketsphinx_cpu_ms"] = theirsCpu / n;
  state.counters["cpu_ratio"] = oursCpu / theirsCpu;
}
BENCHMARK(BM_WholeReplyAgainstPocketsphinx)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
