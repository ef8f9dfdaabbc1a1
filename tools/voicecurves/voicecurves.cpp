// voicecurves FILE.wav: prints the voiced part of a recording and, one line per analysis frame,
// the time in ms, the tracked pitch in Hz (0 when none) and the amplitude (0 to 255).
// voicecurves FILE.wav --pane ...: the curves of a trainer's pane (pane.cpp).
#include <charconv>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "speech/signal/CSignal.h"
#include "speech/signal/WaveFile.h"

int CourbesPane(int argc, char** argv);

int main(int argc, char** argv) {
  if (argc > 2) return CourbesPane(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: voicecurves FILE.wav\n");
    return 2;
  }
  std::unique_ptr<wave::Pcm16Reader> in;
  std::vector<int16_t> own;
  const int16_t* samples = nullptr;
  size_t count = 0;
  try {
    in = std::make_unique<wave::Pcm16Reader>(argv[1]);
    count = in->Count();
    // 16-bit mono files are analysed in place; others are converted first.
    samples = in->Map();
    if (!samples) {
      own.resize(count);
      own.resize(in->Read(own.data(), own.size()));
      count = own.size();
      samples = own.data();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "voicecurves: %s\n", e.what());
    return 1;
  }
  const unsigned rate = in->Rate();
  int start = 0, end = 0;
  CSignal sig(int(rate), samples, long(count), false, &start, &end);
  const int frames = sig.GetCapacite();
  std::printf("# %s: %u Hz, %zu samples, %d frames\n", argv[1], rate, count, frames);
  if (sig.GetNombreTrames() == 0) {
    std::printf("# voiced: none\n");
  } else {
    std::printf("# voiced: frames %d to %d (%d to %d in ten-thousandths)\n", sig.GetPremierVoise(),
                sig.GetDernierVoise(), start, end);
  }
  if (frames <= 0) return 0;
  std::vector<uint8_t> amplitude(size_t(frames), 0), pitch(size_t(frames), 0);
  sig.GetCourbeEnergie(amplitude.data(), frames, 255);
  sig.GetCourbeHauteur(pitch.data(), frames, 255);
  const auto& track = sig.GetPisteHauteur();
  std::printf("# time_ms pitch_hz amplitude pitch_curve\n");
  // The frame lines are formatted into one buffer and written at once; to_chars with one decimal
  // gives the correctly rounded text printf's "%.1f" gives, at a fraction of its cost.
  std::string text;
  text.reserve(size_t(frames) * 32);
  char line[128];
  for (int j = 0; j < frames; ++j) {
    const int bin = size_t(j) < track.size() ? track[size_t(j)] : 0;
    char* p = line;
    char* const end = line + sizeof line;
    p = std::to_chars(p, end, sig.GetTempsTrameMs(j), std::chars_format::fixed, 1).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, bin * sig.GetHzParBin(), std::chars_format::fixed, 1).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, int(amplitude[size_t(j)])).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, int(pitch[size_t(j)])).ptr;
    *p++ = '\n';
    text.append(line, size_t(p - line));
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
