// Start-up of VLS to its idle home screen, and one screen switch, headless at 1024 x 768 16-bit:
// whole processes of the real program run through its script driver, in a user folder of their own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/Process.h"

namespace {

const std::string kBin = VLS_BENCH_BIN;
const std::string kDemo = VLS_BENCH_DEMO;

// The user folder the child processes work in. The constructor points the environment at it, and
// the destructor removes it with everything the runs left there.
struct Dossier {
  Dossier() {
    // The process id in the name keeps two benches running at once out of each other's folder.
    racine = std::filesystem::temp_directory_path() / ("vls-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(racine);
    for (auto [var, sous] : {std::pair{"VLS_STATE_DIR", "state"}, {"VLS_DATA_DIR", "data"}, {"VLS_CONFIG_DIR", "config"},
                             {"VLS_RUNTIME_DIR", "run"}})
      setenv(var, (racine / sous).c_str(), 1);
    setenv("VLS_USER_REGISTRY", (racine / "registry.reg").c_str(), 1);
    setenv("VLS_HEADLESS", "1", 1);
    setenv("VLS_DISPLAY", "1024x768x16", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // The profile is made after the variables above are set, so that it lands in this folder and
    // not in the user's own.
    process::RunAndWait(kBin + "/mkprofile", {"Ver35", kDemo}, 10000, {"", "", "/dev/null", ""});
  }
  ~Dossier() {
    std::error_code ec;
    std::filesystem::remove_all(racine, ec);
  }
  std::string Script(const std::string& nom, const std::string& texte) {
    const std::string p = (racine / nom).string();
    // The temporary stream closes at the end of the statement, so the script is completely written
    // before VLS is started on it.
    std::ofstream(p) << texte;
    return p;
  }
  std::filesystem::path racine;
};

Dossier& Env() {
  // Built by the first benchmark that asks and destroyed at exit, so both benchmarks share one
  // profile.
  static Dossier d;
  return d;
}

void Lancer(benchmark::State& state, const std::string& script) {
  for (auto _ : state) {
    auto r = process::RunAndWait(kBin + "/VLS", {"--script", script}, 60000, {"", "", "/dev/null", "/dev/null"});
    if (!r.Succeeded()) state.SkipWithError("VLS did not end cleanly");
  }
}

void BM_DemarrageJusquAccueil(benchmark::State& state) { Lancer(state, Env().Script("a.txt", "idle\nquit\n")); }
void BM_DemarrageEtUnChangementDEcran(benchmark::State& state) {
  // This is the other benchmark's script plus one command and a second wait for idle, so the
  // difference between the two times is the cost of the screen switch.
  Lancer(state, Env().Script("b.txt", "idle\ncommand 5026\nidle\nquit\n"));
}

}  // namespace

BENCHMARK(BM_DemarrageJusquAccueil)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DemarrageEtUnChangementDEcran)->Unit(benchmark::kMillisecond)->Iterations(5);
