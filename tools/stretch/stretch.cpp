// stretch IN.wav OUT.wav STEP: writes IN as it is played at speed step STEP (0 slowest, 7 normal).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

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
    wave::Pcm16 in = wave::ReadWavePcm16(argv[1]);
    const double factor = (15.0 + double(step)) / 22.0;
    if (step == 7) {
      wave::WriteWavePcm16(argv[2], in.rate, in.samples);
    } else {
      TS ts;
      ts.SetRatio(1.0 / factor);
      wave::WriteWavePcm16(argv[2], in.rate, ts.Traiter(in.samples, true));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stretch: %s\n", e.what());
    return 1;
  }
  return 0;
}
