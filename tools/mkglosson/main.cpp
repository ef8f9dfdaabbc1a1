// mkglosson IN_TSV OUT_TSV OUT_WAV WAV...: joins one recording per glossary word into the
// glossary's recording "Tout.wav" and writes the glossary list with each word's sound range.
//
// IN_TSV is a list for mkglossary whose sound columns (6 and 7) are left out or empty; its k-th
// word line (comment and blank lines are copied as they are) takes the k-th WAV ("-" for none).
// The recordings must be 16-bit PCM at 22050 Hz (what espeak-ng writes); they are joined with a
// tenth of a second of silence before each, and OUT_TSV gets the start and end sample of each
// word in columns 6 and 7.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/Text.h"
#include "speech/signal/WaveFile.h"

namespace {

[[noreturn]] void Erreur(const std::string& s) {
  std::fprintf(stderr, "mkglosson: %s\n", s.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Erreur("usage: mkglosson IN_TSV OUT_TSV OUT_WAV WAV...");
  const std::string entree = argv[1], sortie = argv[2], son = argv[3];
  std::vector<std::string> wavs(argv + 4, argv + argc);
  std::string texte;
  try {
    texte = base::ReadFileText(entree);
  } catch (const std::exception& e) {
    Erreur(e.what());
  }
  constexpr int kFrequence = 22050;
  std::vector<int16_t> tout;
  std::string resultat;
  size_t k = 0;
  for (std::string ligne : base::Split(texte, '\n')) {
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    if (ligne.empty() || ligne[0] == '#') {
      resultat += ligne + "\n";
      continue;
    }
    if (k >= wavs.size()) Erreur("more words than recordings");
    std::vector<std::string> colonnes = base::Split(ligne, '\t');
    if (colonnes.size() < 7) colonnes.resize(7);
    uint32_t debut = 0, fin = 0;
    if (wavs[k] != "-") {
      wave::Pcm16 pcm;
      try {
        pcm = wave::ReadWavePcm16(wavs[k]);
      } catch (const std::exception& e) {
        Erreur(e.what());
      }
      if (pcm.rate != kFrequence) Erreur(wavs[k] + ": not at 22050 Hz");
      tout.insert(tout.end(), kFrequence / 10, 0);
      debut = uint32_t(tout.size());
      tout.insert(tout.end(), pcm.samples.begin(), pcm.samples.end());
      fin = uint32_t(tout.size());
    }
    ++k;
    colonnes[5] = std::to_string(debut);
    colonnes[6] = std::to_string(fin);
    std::string l;
    for (size_t i = 0; i < colonnes.size(); ++i) l += (i ? "\t" : "") + colonnes[i];
    resultat += l + "\n";
  }
  if (k != wavs.size()) Erreur("more recordings than words");
  try {
    wave::WriteWavePcm16(son, kFrequence, tout);
    base::WriteFileAtomic(sortie, resultat.data(), resultat.size());
  } catch (const std::exception& e) {
    Erreur(e.what());
  }
  return 0;
}
