// Reads event records at the version the first byte selects, then summary records of every
// exercise type; damaged data must end in a file exception, never in a large allocation.
#include <cstdint>

#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int version = data[0] & 1;
  bool suivis = (data[0] & 2) != 0;
  archive::MemoryStream m(data + 1, size - 1, "fuzz.log");
  try {
    archive::Archive ar(m, archive::Archive::load);
    if (suivis) {
      for (int type = 1; ar.Remaining() > 0; type = type % 11 + 1) CreerSuiviExo(type)->Lire(ar, version);
    } else {
      while (ar.Remaining() > 0) {
        auto ev = Evt::LireEvenement(ar, version);
        if (!ev && version == 0) break;  // a version-0 stream cannot go past an unknown code
        if (ev)
          for (auto* mb : ev->Membres()) (void)mb->Decrire();
      }
    }
  } catch (const base::FileException&) {
  }
  return 0;
}
