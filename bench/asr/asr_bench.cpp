// One reply recognised by the engine's recogniser (grammar pass and phone-loop pass) against
// pocketsphinx_continuous decoding the same file with the same grammar.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/asr/AudioCapture.h"
#include "platform/asr/PsRecogniser.h"

namespace {

const std::string kDir = "/tmp/vls_asr_bench";
const std::string kTake = kDir + "/take.wav";
const std::string kGrammar = kDir + "/reply.gram";
const char* const kReplies[] = {"I would like to visit the museum", "Let's go to the beach", "Nowhere I am too tired",
                                "Can we see a film at the cinema", "The park please"};

bool Prepare() {
  static bool done = [] {
    std::system(("mkdir -p " + kDir).c_str());
    std::string cmd = "espeak-ng -v en-us -w " + kDir + "/raw.wav \"" + kReplies[3] + "\" && sox " + kDir +
                      "/raw.wav -r 16000 -c 1 -b 16 " + kTake;
    if (std::system(cmd.c_str()) != 0) return false;
    std::ofstream g(kGrammar);
    g << "#JSGF V1.0;\ngrammar reply;\npublic <take> = (i would like to visit the museum) | (let's go to the "
         "beach) | (nowhere i am too tired) | (can we see a film at the cinema) | (the park please);\n";
    return bool(g);
  }();
  return done;
}

void BM_EngineOneReply(benchmark::State& state) {
  std::string error;
  auto ps = asr::PsRecogniser::Create(&error);
  std::vector<int16_t> samples;
  if (!Prepare() || !ps || !asr::ReadWaveMono(kTake, 16000, &samples, &error)) {
    state.SkipWithError("no recogniser or take");
    return;
  }
  std::vector<std::vector<std::string>> alternatives;
  for (const char* r : kReplies) alternatives.push_back(ps->Words(r, 1252));
  for (auto _ : state) {
    asr::PsOutcome out;
    ps->Recognise(samples, alternatives, false, &out);
    benchmark::DoNotOptimize(out.score);
  }
}
BENCHMARK(BM_EngineOneReply)->Unit(benchmark::kMillisecond);

// Includes the program's model loading, which the engine does once per course.
void BM_PocketsphinxContinuous(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("no take");
    return;
  }
  const std::string m = "/usr/share/pocketsphinx/model/en-us";
  std::string cmd = "pocketsphinx_continuous -hmm " + m + "/en-us -dict " + m + "/cmudict-en-us.dict -jsgf " +
                    kGrammar + " -fsgusefiller no -infile " + kTake + " -logfn /dev/null >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pocketsphinx_continuous failed");
      return;
    }
  }
}
BENCHMARK(BM_PocketsphinxContinuous)->Unit(benchmark::kMillisecond);

}  // namespace
