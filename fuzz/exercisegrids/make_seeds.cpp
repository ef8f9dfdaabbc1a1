// Writes the seeds of the exercise-grid fuzz target with the classes' own writers: an empty
// crossword grid of each side and dictation sentences with answers, typed texts and counts.
#include <cstdio>
#include <string>

#include "content/data/Glossaire.h"
#include "exercises/crossword/MotsCroises.h"
#include "exercises/dictation/UneDictee.h"
#include "platform/base/File.h"
#include "screens/msgbox/Information.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_exercisegrids_seeds <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  SetRepondeurMessages([](const MessageMontre&) { return 1; });
  CGlossaire vide;
  for (int cote : {1, 5, 11}) {
    archive::MemoryStream m;
    const uint8_t tete = 0;
    m.Write(&tete, 1);
    FenMotsCroises f;
    f.SetGlossaire(&vide);
    f.Initialiser(cote, "abc", 1, false);
    archive::Archive ar(m, archive::Archive::store);
    f.Serialize(ar);
    ar.Close();
    base::WriteFileAtomic(dir + "/grid" + std::to_string(cote), m.Data());
  }
  archive::MemoryStream m;
  const uint8_t tete = 1;
  m.Write(&tete, 1);
  for (int i = 0; i < 3; ++i) {
    CUneDictee d;
    d.Check("Bonjour  Marie " + std::to_string(i), i == 1, true);
    archive::Archive ar(m, archive::Archive::store);
    d.Serialize(ar);
    ar.Close();
  }
  base::WriteFileAtomic(dir + "/dictation", m.Data());
  return 0;
}
