// The wave reader on hostile images, and the analysis on whatever it accepts (kept short so that
// each input stays fast).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/signal/CSignal.h"
#include "speech/signal/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wave::WaveChunks chunks;
  if (wave::FindWaveChunks(data, size, chunks)) {
    if (chunks.fmtOffset + chunks.fmtSize > size || chunks.dataOffset + chunks.dataSize > size) __builtin_trap();
  }
  try {
    wave::Pcm16 pcm = wave::DecodeWavePcm16(data, size, "fuzz.wav");
    if (pcm.samples.size() > 20000) pcm.samples.resize(20000);
    int start = 2000, end = 8000;
    CSignal sig(int(pcm.rate > 200000 ? 22050 : pcm.rate), pcm.samples.data(), long(pcm.samples.size()),
                (size & 1) != 0, &start, &end);
    std::vector<uint8_t> curve(64);
    sig.GetCourbeEnergie(curve.data(), 64, 50);
    sig.GetCourbeHauteur(curve.data(), 64, 50);
  } catch (const wave::WaveError&) {
  }
  return 0;
}
