// stretch IN.wav OUT.wav STEP: writes IN as it is played at speed step STEP (0 slowest, 7 normal).
// The file is streamed block by block, so neither the recording nor its stretch is held whole.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "speech/signal/TS.h"
#include "speech/signal/WaveFile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stretch IN.wav OUT.wav STEP (0 to 7)\n");
    return 2;
  }
  char* endp = nullptr;
  long step = std::strtol(argv[3], &endp, 10);
  if (!endp || *endp || step < 0 || step > 7) {
    std::fprintf(stderr, "stretch: STEP must be 0 to 7\n");
    return 2;
  }
  try {
    wave::Pcm16Reader in(argv[1]);
    const double factor = (15.0 + double(step)) / 22.0;
    wave::Pcm16Writer out(argv[2], in.Rate());
    // Read piece by piece straight into the stretch's window (16-bit mono needs no conversion): one
    // small buffer warm in the cache costs less than entering every page of a mapped file. A file
    // cut while read goes on as silence.
    auto lire = [&](int16_t* dst, size_t k) {
      const size_t got = in.Read(dst, k);
      std::memset(dst + got, 0, (k - got) * sizeof(int16_t));
    };
    if (step == 7) {
      std::vector<int16_t> block(size_t(1) << 15);
      for (size_t left = in.Count(); left > 0;) {
        const size_t k = std::min(left, block.size());
        lire(block.data(), k);
        out.Write(block.data(), k);
        left -= k;
      }
    } else {
      TS ts;
      ts.SetRatio(1.0 / factor);
      ts.TraiterFlux(in.Count(), true, lire, [&](const int16_t* s, size_t k) { out.Write(s, k); });
    }
    out.Finir();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stretch: %s\n", e.what());
    return 1;
  }
  return 0;
}
