// Writes the view-history record of an exercise page with the page's own writer, and an index.
#include <cstdio>
#include <string>

#include "exercises/page/TypeBase.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"

// A page is a screen: making one starts the font library, whose caches live until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_exercisepage_seeds <folder>\n");
    return 2;
  }
  const std::string dossier = argv[1];
  CTypeBase page;
  archive::MemoryStream m;
  {
    archive::Archive ar(m, archive::Archive::store);
    page.Serialize(ar);
    ar.Close();
  }
  base::WriteFileAtomic(dossier + "/page", m.Data());
  const std::string index = "[Type2]\nNB=3\nQ3=2\nQ4=1\n[Type5]\nNb=2\n[Type9]\nNB=600\nQ1=550\n";
  base::WriteFileAtomic(dossier + "/index", base::Bytes(index.begin(), index.end()));
  return 0;
}
