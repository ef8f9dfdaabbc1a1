// voicecurves FILE.wav --pane WIDTH AMPLITUDE [--model MODEL.wav]: the curves as a pane of the
// pronunciation trainer draws them: WIDTH columns scaled to AMPLITUDE (half the pane's height less
// 2), one line per column "column amplitude pitch". With --model the recording is a take, lined
// up on the model's voiced part as the trainer lines a take up on its model.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "speech/signal/CSignal.h"
#include "speech/signal/WaveFile.h"

namespace {

// The samples as the program's sound loads them for its curves: its length is kept in whole
// milliseconds, so the last fraction of a millisecond is not read.
bool Lire(const char* chemin, std::vector<int16_t>& samples, int& rate) {
  try {
    wave::Pcm16Reader in(chemin);
    samples.resize(in.Count());
    samples.resize(in.Read(samples.data(), samples.size()));
    rate = int(in.Rate());
    if (rate > 0) {
      const double octetsParSeconde = double(rate) * 2;
      const double duree = std::trunc(double(samples.size()) * 2 * 1000 / octetsParSeconde);
      int64_t octets = int64_t(std::trunc(duree * 0.001 * octetsParSeconde));
      octets -= octets % 2;
      samples.resize(std::min(samples.size(), size_t(std::max<int64_t>(0, octets) / 2)));
    }
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "voicecurves: %s\n", e.what());
    return false;
  }
}

}  // namespace

int CourbesPane(int argc, char** argv) {
  if ((argc != 5 && argc != 7) || std::strcmp(argv[2], "--pane") != 0 || (argc == 7 && std::strcmp(argv[5], "--model") != 0)) {
    std::fprintf(stderr, "usage: voicecurves FILE.wav [--pane WIDTH AMPLITUDE [--model MODEL.wav]]\n");
    return 2;
  }
  const int largeur = std::atoi(argv[3]), amplitude = std::atoi(argv[4]);
  if (largeur <= 0 || largeur > 100000 || amplitude < 0 || amplitude > 255) {
    std::fprintf(stderr, "voicecurves: a width of 1 to 100000 columns and an amplitude of 0 to 255\n");
    return 2;
  }
  // The model's voiced part, in ten-thousandths, as its own curves leave it.
  bool aligne = false;
  int debut = 0, fin = 0;
  if (argc == 7) {
    std::vector<int16_t> modele;
    int rate = 0;
    if (!Lire(argv[6], modele, rate)) return 1;
    std::vector<uint8_t> e(size_t(largeur), 1);
    CSignal s(rate, modele.data(), long(modele.size()), false, &debut, &fin);
    s.GetCourbeEnergie(e.data(), largeur, amplitude);
    aligne = fin != 0;
  }
  std::vector<int16_t> samples;
  int rate = 0;
  if (!Lire(argv[1], samples, rate)) return 1;
  std::vector<uint8_t> energie(size_t(largeur), 1), hauteur(size_t(largeur), 1);
  {
    CSignal s(rate, samples.data(), long(samples.size()), aligne, &debut, &fin);
    s.GetCourbeEnergie(energie.data(), largeur, amplitude);
    s.GetCourbeHauteur(hauteur.data(), largeur, amplitude);
  }
  std::printf("# %s: %d columns, amplitude %d%s\n", argv[1], largeur, amplitude, aligne ? ", lined up on the model" : "");
  for (int i = 0; i < largeur; ++i) std::printf("%d %d %d\n", i, energie[size_t(i)], hauteur[size_t(i)]);
  return 0;
}
