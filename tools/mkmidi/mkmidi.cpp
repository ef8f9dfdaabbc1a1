// mkmidi: a Standard MIDI File (format 0, 480 ticks a beat) from a readable list of notes.
//
//   mkmidi NOTES.txt OUT.mid
//
// One or more words a line, `#` starts a comment:
//   tempo BPM         beats per minute (default 120), from here on
//   program N         General MIDI instrument 0..127 (default 0, the piano), from here on
//   velocity N        loudness of the next notes, 1..127 (default 96)
//   NOTE DURATION     a note (C4 is middle C; a sharp "C#4", a flat "Db4"), or several played
//                     together ("C4+E4+G4"), or "r" for a rest; the duration in beats, whole
//                     ("2") or a fraction ("1/2"); several pairs may share a line
// An error names the line; nothing is written then.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 480;

struct Erreur {
  std::string texte;
};

int Note(const std::string& nom) {
  static const int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (nom.size() < 2) throw Erreur{"bad note '" + nom + "'"};
  const char l = char(std::toupper(static_cast<unsigned char>(nom[0])));
  if (l < 'A' || l > 'G') throw Erreur{"bad note '" + nom + "'"};
  int n = kBase[l - 'A'];
  size_t i = 1;
  if (nom[i] == '#') {
    ++n;
    ++i;
  } else if (nom[i] == 'b') {
    --n;
    ++i;
  }
  if (i >= nom.size()) throw Erreur{"note '" + nom + "' without octave"};
  int octave = 0;
  try {
    size_t fin = 0;
    octave = std::stoi(nom.substr(i), &fin);
    if (i + fin != nom.size()) throw Erreur{"bad note '" + nom + "'"};
  } catch (const std::logic_error&) {
    throw Erreur{"bad note '" + nom + "'"};
  }
  const int cle = (octave + 1) * 12 + n;
  if (cle < 0 || cle > 127) throw Erreur{"note '" + nom + "' out of range"};
  return cle;
}

int Duree(const std::string& d) {
  int num = 0, den = 1;
  char barre = 0;
  std::istringstream in(d);
  if (d.find('/') != std::string::npos) {
    if (!(in >> num >> barre >> den) || barre != '/' || den <= 0) throw Erreur{"bad duration '" + d + "'"};
  } else if (!(in >> num)) {
    throw Erreur{"bad duration '" + d + "'"};
  }
  std::string reste;
  if (in >> reste || num <= 0) throw Erreur{"bad duration '" + d + "'"};
  const long ticks = long(num) * kTicks / den;
  if (ticks <= 0 || ticks > 1000L * kTicks) throw Erreur{"bad duration '" + d + "'"};
  return int(ticks);
}

int Entier(std::istringstream& in, int min, int max, const char* quoi) {
  int v = 0;
  if (!(in >> v) || v < min || v > max) throw Erreur{std::string("bad ") + quoi};
  return v;
}

void Vlq(std::vector<uint8_t>& o, uint32_t v) {
  uint8_t b[5];
  int n = 0;
  b[n++] = uint8_t(v & 0x7F);
  while (v >>= 7) b[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) o.push_back(b[--n]);
}

struct Piste {
  std::vector<uint8_t> octets;
  uint32_t attente = 0;  // ticks since the last event
  void Evenement(std::initializer_list<uint8_t> e) {
    Vlq(octets, attente);
    attente = 0;
    octets.insert(octets.end(), e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkmidi NOTES.txt OUT.mid\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "mkmidi: %s: cannot be read\n", argv[1]);
    return 1;
  }
  Piste p;
  int velocite = 96;
  std::string ligne;
  int numero = 0;
  try {
    while (std::getline(in, ligne)) {
      ++numero;
      if (const size_t d = ligne.find('#'); d != std::string::npos) ligne.erase(d);
      std::istringstream mots(ligne);
      std::string mot;
      while (mots >> mot) {
        if (mot == "tempo") {
          const uint32_t us = uint32_t(60000000 / Entier(mots, 20, 400, "tempo"));
          p.Evenement({0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
        } else if (mot == "program") {
          p.Evenement({0xC0, uint8_t(Entier(mots, 0, 127, "program"))});
        } else if (mot == "velocity") {
          velocite = Entier(mots, 1, 127, "velocity");
        } else {
          std::string duree;
          if (!(mots >> duree)) throw Erreur{"'" + mot + "' without duration"};
          const int ticks = Duree(duree);
          std::vector<int> notes;
          if (mot != "r") {
            std::istringstream accord(mot);
            std::string n;
            while (std::getline(accord, n, '+')) notes.push_back(Note(n));
          }
          for (int n : notes) p.Evenement({0x90, uint8_t(n), uint8_t(velocite)});
          p.attente += uint32_t(ticks);
          for (int n : notes) p.Evenement({0x80, uint8_t(n), 0});
        }
      }
    }
  } catch (const Erreur& e) {
    std::fprintf(stderr, "mkmidi: %s:%d: %s\n", argv[1], numero, e.texte.c_str());
    return 1;
  }
  p.Evenement({0xFF, 0x2F, 0x00});
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(kTicks >> 8), uint8_t(kTicks & 0xFF),
                            'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(p.octets.size());
  f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  f.insert(f.end(), p.octets.begin(), p.octets.end());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "mkmidi: %s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
