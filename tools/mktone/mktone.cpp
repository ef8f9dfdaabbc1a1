// Writes the start tone that the program plays before the learner speaks: a short sine beep with
// soft edges, 16-bit mono. Usage: mktone OUTPUT.wav [milliseconds [hertz]].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "speech/signal/WaveFile.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: mktone OUTPUT.wav [milliseconds [hertz]]\n");
    return 2;
  }
  const int ms = argc > 2 ? std::atoi(argv[2]) : 180;
  const double hz = argc > 3 ? std::atof(argv[3]) : 880.0;
  if (ms < 10 || ms > 5000 || hz < 50 || hz > 8000) {
    std::fprintf(stderr, "mktone: length 10..5000 ms, pitch 50..8000 Hz\n");
    return 2;
  }
  constexpr int kRate = 22050;
  const size_t n = size_t(kRate) * size_t(ms) / 1000;
  const size_t edge = std::min(n / 2, size_t(kRate / 100));  // 10 ms in and out, so it does not click
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) {
    double gain = 1.0;
    if (i < edge) gain = double(i) / double(edge);
    if (n - 1 - i < edge) gain = double(n - 1 - i) / double(edge);
    s[i] = int16_t(std::lround(12000.0 * gain * std::sin(2 * M_PI * hz * double(i) / kRate)));
  }
  try {
    wave::WriteWavePcm16(argv[1], kRate, s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mktone: %s\n", e.what());
    return 1;
  }
  return 0;
}
