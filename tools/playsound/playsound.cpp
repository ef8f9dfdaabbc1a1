// playsound FILE [--from MS --to MS] [--speed 0..7]: plays a sound file (".wav" or ".snf") and
// waits for its end. With SDL_AUDIODRIVER=disk, SDL writes what was played to SDL_DISKAUDIOFILE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "speech/sound/CSound.h"

namespace {

// Plays one sound file, or a range of it, at a chosen speed step and reports the outcome as the
// exit code. Number checks every option value before the sound system is started, so a bad command
// line returns through Usage with nothing to shut down. From then on main keeps its result in one
// variable, so that TerminerSon is reached whether the file was refused, failed or played.
bool Number(const char* s, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return end && !*end && end != s && out >= lo && out <= hi;
}

int Usage() {
  std::fprintf(stderr, "usage: playsound FILE [--from MS --to MS] [--speed 0..7]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string file = argv[1];
  // An end of -1 means that no --to was given; it cannot be typed, as Number takes values from 0
  // up.
  long from = 0, to = -1, speed = 7;
  for (int i = 2; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--from") && more) {
      if (!Number(argv[++i], 0, 1L << 30, from)) return Usage();
    } else if (!std::strcmp(argv[i], "--to") && more) {
      if (!Number(argv[++i], 0, 1L << 30, to)) return Usage();
    } else if (!std::strcmp(argv[i], "--speed") && more) {
      if (!Number(argv[++i], 0, 7, speed)) return Usage();
    } else {
      return Usage();
    }
  }
  InitialiserSon();
  int rc = 0;
  {
    // The inner block destroys the sound before TerminerSon runs.
    CSound sound(file);
    if (!sound.IsValide()) {
      std::fprintf(stderr, "playsound: %s: not a sound file that can be played\n", file.c_str());
      rc = 1;
    } else {
      sound.SetVitesse(int(speed));
      sound.SetPlage(from, to);
      char text[1024];
      sound.GetDescription(text, sizeof text);
      std::printf("%s\nrange %ld to %ld ms, speed factor %.3f\n", text, sound.GetPlageDebut(), sound.GetPlageFin(),
                  sound.GetFacteurVitesse());
      if (!sound.Jouer(true)) {
        std::fprintf(stderr, "playsound: %s: could not be played\n", sound.GetNomFichier().c_str());
        rc = 1;
      }
    }
  }
  TerminerSon();
  return rc;
}
