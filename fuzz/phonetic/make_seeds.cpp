// Writes the seed files of the phonetic-table fuzz target into the folder given, with the table's
// own export: the built-in table and two small ones.
#include <cstdio>
#include <string>

#include "speech/phonetic/Phonetic.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  CPhonetic t;
  if (!t.ChargerRessource(362) || !t.Exporter(dir + "/builtin.dat")) return 1;
  if (!t.Analyser("1;a;A;;;;;;\n2;b\n") || !t.Exporter(dir + "/small.dat")) return 1;
  if (!t.Analyser("1,e,,,E,EE\r2,o,,,O,OO\r4,x") || !t.Exporter(dir + "/commas.dat")) return 1;
  std::printf("phonetic seeds written to %s\n", dir.c_str());
  return 0;
}
