// mkphonetic: the phonetic table file "table.dat" of a course from a readable source.
//
//   mkphonetic SOURCE.txt table.dat   the source in UTF-8, in the table's text format; the symbols
//                                     are written in the phonetic face's code points
//   mkphonetic --builtin table.dat    the table built into the program
//   mkphonetic --dump table.dat       the rows of a table file, symbols in UTF-8
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/File.h"
#include "speech/phonetic/CodePhonetique.h"
#include "speech/phonetic/Phonetic.h"
#include "speech/phonetic/Ressources.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: mkphonetic SOURCE.txt table.dat | --builtin table.dat | --dump table.dat\n");
  return 2;
}

int Exporter(const CPhonetic& t, const std::string& sortie) {
  if (!t.Exporter(sortie)) {
    std::fprintf(stderr, "mkphonetic: cannot write %s\n", sortie.c_str());
    return 1;
  }
  std::printf("%s: %ld rows\n", sortie.c_str(), t.GetNbLignes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string a = argv[1], b = argv[2];
  CPhonetic t;
  if (a == "--builtin") {
    if (!t.ChargerRessource(kRessourcePhonetique)) return 1;
    return Exporter(t, b);
  }
  if (a == "--dump") {
    if (!t.ChargerFichier(b)) {
      std::fprintf(stderr, "mkphonetic: %s: no table rows\n", b.c_str());
      return 1;
    }
    for (long n = 1; n <= t.GetNbLignes(); ++n) {
      std::printf("%ld;%s", n, PhonetiqueVersUtf8(t.GetAPI(n)).c_str());
      for (int langue : {14, 15, 23, 18, 17, 33, 13}) std::printf(";%s", t.GetLabel(langue, n).c_str());
      std::printf("\n");
    }
    return 0;
  }
  std::string source;
  try {
    source = base::ReadFileText(a);
  } catch (const base::FileException& e) {
    std::fprintf(stderr, "mkphonetic: %s\n", e.what());
    return 1;
  }
  bool complet = true;
  const std::string octets = Utf8VersPhonetique(source, &complet);
  if (!complet) {
    std::fprintf(stderr, "mkphonetic: %s: a character the phonetic face does not have\n", a.c_str());
    return 1;
  }
  if (!t.Analyser(octets)) {
    std::fprintf(stderr, "mkphonetic: %s: no table rows\n", a.c_str());
    return 1;
  }
  return Exporter(t, b);
}
