// Phonetic tables of any content: the parser keeps rows or refuses the text, and what it keeps is
// exported and read back as the same rows.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "speech/phonetic/Phonetic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string texte(reinterpret_cast<const char*>(data), size);
  CPhonetic t;
  const bool lue = t.Analyser(texte);
  if (lue != (t.GetNbLignes() > 0)) std::abort();
  if (!lue) {
    if (!t.GetAPI(1).empty() || t.GetNumeroLabel(14, "T") != 0) std::abort();
    return 0;
  }
  const long n = t.GetNbLignes();
  if (!t.GetAPI(0).empty() || !t.GetAPI(n + 1).empty()) std::abort();
  for (long i = 1; i <= n; ++i)
    if (t.GetAPI(i).find_first_of(",;\r\n") != std::string::npos) std::abort();
  static const std::string chemin = "/tmp/fuzz_phonetic_" + std::to_string(::getpid()) + ".dat";
  if (!t.Exporter(chemin)) std::abort();
  CPhonetic relue;
  if (!relue.ChargerFichier(chemin) || relue.GetNbLignes() != n) std::abort();
  for (long i = 1; i <= n; ++i) {
    if (relue.GetAPI(i) != t.GetAPI(i)) std::abort();
    for (int langue : {13, 14, 15, 17, 18, 23, 33})
      if (relue.GetLabel(langue, i) != t.GetLabel(langue, i)) std::abort();
  }
  ::unlink(chemin.c_str());
  return 0;
}
