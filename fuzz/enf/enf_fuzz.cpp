// Damaged exercise text files: every cyclic search must end and stay inside the lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "coursedata/enf/ENFReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process: every input reuses the same file, and mkstemp gives parallel processes
  // different names.
  static const std::string path = [] {
    char name[] = "/tmp/vls-fuzz-enf-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    // Opening with "wb" has already emptied the file, so an empty input is read as an empty file,
    // not as the previous input.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CENFReader r(path);
  r.ChercherSection("Exercice1", true);
  r.LireValeur("Texte", false);
  r.ChercherSectionNumeroEtSousSection(2, "Mots", true);
  r.LireValeur("Mot2", true);
  r.LireValeurSectionNumero(7, "Phrase", "Nb", false);
  CENFReader::LireEntier(path, 1, "Phrase", "Nb");
  return 0;
}
