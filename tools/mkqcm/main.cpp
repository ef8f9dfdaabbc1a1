// mkqcm DESCRIPTION OUT_FILE: writes a "QcmAnswe.lst" from lines
//   question Q correct R [R...] false Q:R [Q:R...]
// (at most six of each; '#' lines are comments). `questions N` sets the record count (default:
// the highest question). mkqcm --dump FILE prints a file's records.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "content/data/Qcm.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"

namespace {

// Converts between a text description of question records and the binary file that holds them. The
// main path reads the whole description, fills one record per question number, then encodes all
// records and writes them in one go. Dump takes the opposite path and prints a file's records in
// the description's own syntax. A bad description line ends the process in Erreur while the output
// file is still untouched, because writing starts only after the last line has been read.
[[noreturn]] void Erreur(int ligne, const std::string& s) {
  std::fprintf(stderr, "mkqcm: line %d: %s\n", ligne, s.c_str());
  std::exit(1);
}

int Dump(const std::string& fichier) {
  try {
    base::Bytes b = base::ReadFile(fichier);
    // The file size gives the record count, less one because record 0 is no question: `questions
    // N` likewise yields N + 1 records.
    std::vector<CCompreInfo> r = LireQcm(fichier, int(b.size() / CCompreInfo::kTaille) - 1);
    for (size_t q = 0; q < r.size(); ++q) {
      std::printf("question %zu correct", q);
      for (int i = 1; i <= 6; ++i) std::printf(" %u", r[q].v[i]);
      std::printf(" false");
      // False answers lie in two parallel runs, replies in v[7] to v[12] and their questions in
      // v[13] to v[18], so the first pair printed is v[13]:v[7].
      for (int i = 7; i <= 12; ++i) std::printf(" %u:%u", r[q].v[i + 6], r[q].v[i]);
      std::printf("\n");
    }
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "mkqcm: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !std::strcmp(argv[1], "--dump")) return Dump(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkqcm DESCRIPTION OUT_FILE\n       mkqcm --dump FILE\n");
    return 2;
  }
  std::string texte;
  try {
    texte = base::ReadFileText(argv[1]);
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "mkqcm: %s\n", e.what());
    return 1;
  }
  std::vector<CCompreInfo> records(1);
  std::istringstream in(texte);
  std::string l;
  int ligne = 0;
  int nb = 0;
  while (std::getline(in, l)) {
    ++ligne;
    std::istringstream mots(l);
    std::string m;
    if (!(mots >> m) || m[0] == '#') continue;
    if (m == "questions") {
      if (!(mots >> nb) || nb < 0 || nb > 63) Erreur(ligne, "questions takes 0 to 63");
      continue;
    }
    int q;
    if (m != "question" || !(mots >> q) || q < 1 || q > 63) Erreur(ligne, "expected 'question Q ...'");
    // The resize must come before the reference below is taken, since growing the vector may move
    // its records.
    if (size_t(q) >= records.size()) records.resize(size_t(q) + 1);
    CCompreInfo& c = records[size_t(q)];
    int mode = 0, nc = 0, nf = 0;
    while (mots >> m) {
      if (m == "correct") { mode = 1; continue; }
      if (m == "false") { mode = 2; continue; }
      if (mode == 1) {
        if (nc == 6) Erreur(ligne, "at most six correct replies");
        c.v[1 + nc++] = uint16_t(std::atoi(m.c_str()));
      } else if (mode == 2) {
        size_t colon = m.find(':');
        if (colon == std::string::npos) Erreur(ligne, "false answers are Q:R");
        if (nf == 6) Erreur(ligne, "at most six false answers");
        c.v[13 + nf] = uint16_t(std::atoi(m.substr(0, colon).c_str()));
        // The index moves on only here, after both halves are stored: a first "2:5" puts 2 in
        // v[13] and 5 in v[7].
        c.v[7 + nf++] = uint16_t(std::atoi(m.substr(colon + 1).c_str()));
      } else {
        Erreur(ligne, "'correct' or 'false' expected");
      }
    }
  }
  // The count can only grow: with `questions 10` and a highest question of 4, 11 records are
  // written; with `questions 2`, the 5 stay.
  if (size_t(nb) + 1 > records.size()) records.resize(size_t(nb) + 1);
  try {
    base::WriteFileAtomic(argv[2], EncoderQcm(records));
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "mkqcm: %s\n", e.what());
    return 1;
  }
  return 0;
}
