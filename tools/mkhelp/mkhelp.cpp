// mkhelp: compiles the readable help sources of one interface language into its help file.
//   mkhelp --lang CODE OUT.HLP SOURCE.txt...
// The sources are UTF-8 (syntax in assets/help/README.md); titles and keywords are stored in the
// code page of the language CODE. On any fault nothing is written and the status is 1.
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "coursedata/lang/LanguageTable.h"
#include "platform/base/File.h"
#include "shell/help/FichierAide.h"

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[1]) != "--lang") {
    std::fprintf(stderr, "usage: mkhelp --lang CODE OUT.HLP SOURCE.txt...\n");
    return 2;
  }
  const std::string code = argv[2];
  const int langue = GetIndexLangue(code);
  if (langue <= 0) {
    std::fprintf(stderr, "mkhelp: unknown language code '%s'\n", code.c_str());
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> sources;
  try {
    for (int i = 4; i < argc; ++i) sources.emplace_back(argv[i], base::ReadFileText(argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkhelp: %s\n", e.what());
    return 1;
  }
  CFichierAide aide;
  std::string erreur;
  if (!CompilerSourcesAide(sources, GetCodePageLangue(langue), aide, &erreur)) {
    std::fprintf(stderr, "mkhelp: %s\n", erreur.c_str());
    return 1;
  }
  try {
    base::WriteFileAtomic(argv[3], aide.Ecrire());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkhelp: %s\n", e.what());
    return 1;
  }
  return 0;
}
