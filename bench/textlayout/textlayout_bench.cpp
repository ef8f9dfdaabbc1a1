// Lays out a page of text (about 250 words) in a 600 by 400 window with the real fonts, as a text
// window does each time its text changes, and with the fitting loop.
#include <benchmark/benchmark.h>

#include "screens/fonts/Texte.h"

namespace {
std::string Page() {
  std::string s;
  const char* words[] = {"The", "learner", "answers", "the", "question", "aloud,", "and", "the", "engine", "picks", "a", "reply;"};
  for (int i = 0; i < 250; ++i) {
    s += words[i % 12];
    s += (i % 40 == 39) ? "\n" : " ";
  }
  return s;
}

void BM_ComposerPage(benchmark::State& state) {
  CPolice p;
  p.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 10, false, false, false);
  const std::string page = Page();
  const bool fit = state.range(0) != 0;
  for (auto _ : state) {
    CTexte t;
    t.SetMiseEnPage(600, fit ? 200 : 400, false, 3, false, true);
    benchmark::DoNotOptimize(t.Composer(page, &p, 0, fit));
  }
}
BENCHMARK(BM_ComposerPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
