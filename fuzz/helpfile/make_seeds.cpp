// Writes the seeds of the help-file fuzz target: small help files made by the help compiler.
#include <cstdio>
#include <fstream>
#include <string>

#include "shell/help/FichierAide.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dossier = argv[1];
  const char* sources[] = {
      "@topic 1 contents\n@title One\n@keywords alpha; beta\nSome *bold* text.\n\n## Head\n- item\n",
      "@topic 5 popup\n@title A popup\n@keywords alpha\nShort.\n@topic 9 helponhelp\n@title Help\nRead.\n",
  };
  int n = 0;
  for (const char* s : sources) {
    CFichierAide f;
    std::string erreur;
    if (!CompilerSourcesAide({{"seed.txt", s}}, 1252, f, &erreur)) {
      std::fprintf(stderr, "make seeds: %s\n", erreur.c_str());
      return 1;
    }
    std::ofstream(dossier + "/seed" + std::to_string(++n) + ".HLP", std::ios::binary) << f.Ecrire();
  }
  return 0;
}
