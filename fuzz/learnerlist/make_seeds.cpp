// Writes the seeds of the learner-list fuzz target with the list's own writers.
#include <cstdio>
#include <string>

#include "platform/base/File.h"
#include "tracking/names/ListeEleves.h"

// Writes one name map in both list forms, plus an empty case of each. The lead byte picks the
// reader in the fuzz target: even for the serial map, odd for the text list.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_learnerlist_seeds <folder>\n");
    return 2;
  }
  const std::string d = argv[1];
  const std::map<std::string, std::string> codes = {
      {"ANNE00", "Anne"}, {"_LODIE00", "\xC9lodie"}, {"BOB01", "Bob"}, {"ABC_DE00", "abc-def ghi"}};
  auto ecrire = [&](const std::string& nom, char tete, const std::string& corps) {
    // The count-and-character constructor keeps a zero lead byte, which a C string would drop.
    std::string s(1, tete);
    s += corps;
    base::WriteFileAtomic(d + "/" + nom, base::Bytes(s.begin(), s.end()));
  };
  ecrire("serie", 0, Eleves::EcrireSerie(codes));
  ecrire("serie-vide", 0, Eleves::EcrireSerie({}));
  ecrire("liste", 1, Eleves::TexteListe(codes));
  ecrire("liste-vide", 1, Eleves::TexteListe({}));
  return 0;
}
