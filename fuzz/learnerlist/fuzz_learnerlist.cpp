// The learner list files: "SUIVI.SER" (first byte even) read as the code-to-name map, which must
// write back to the same map; "LISTE.TXT" (first byte odd) looked up for a few names, which may
// only ever answer a code that is one plain folder name.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/FileException.h"
#include "tracking/names/ListeEleves.h"

namespace {

// One folder for the run, removed at exit (kept on the heap: the exit handler outlives statics).
const std::string& Dossier() {
  static const std::string* d = [] {
    auto* p = new std::string((std::filesystem::temp_directory_path() /
                               ("vls-fuzz-eleves-" + std::to_string(::getpid()))).string() + "/");
    std::filesystem::create_directories(*p);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Dossier(), ec);
    });
    return p;
  }();
  return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string octets(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0) {
    try {
      const auto codes = Eleves::LireSerie(octets, Eleves::kSerie);
      if (Eleves::LireSerie(Eleves::EcrireSerie(codes), Eleves::kSerie) != codes) std::abort();
    } catch (const base::FileException&) {
    }
    return 0;
  }
  std::ofstream(Dossier() + Eleves::kListe, std::ios::binary | std::ios::trunc) << octets;
  Eleves::ListeEleves liste(Dossier());
  liste.SetPause([] {});
  for (const char* nom : {"Anne", "anne", "\xC9lodie", "\xE9LODIE", "Bob", "a=b", "..", "Eleve"}) {
    std::string code;
    if (liste.Chercher(nom, code) == Eleves::ListeEleves::Recherche::trouve) {
      if (code.empty() || code.back() != '\\' || !Eleves::CodeValable(code.substr(0, code.size() - 1))) std::abort();
    }
  }
  return 0;
}
