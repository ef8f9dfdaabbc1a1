// Reads a crossword grid (first byte even) or dictation sentences (odd) from the archive form;
// damaged data must end in a file exception, and a grid that was accepted must be usable.
#include <cstdint>

#include "exercises/crossword/MotsCroises.h"
#include "exercises/dictation/UneDictee.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  archive::MemoryStream m(data + 1, size - 1, "fuzz.ser");
  try {
    archive::Archive ar(m, archive::Archive::load);
    if (data[0] & 1) {
      while (ar.Remaining() > 0) {
        CUneDictee d;
        d.Serialize(ar);
        (void)d.GetAnswer();
        (void)d.Check("un texte", false, true);
      }
    } else {
      FenMotsCroises f;
      f.Serialize(ar);
      // What the page does with a grid read back: no window, so no painting.
      (void)f.GetScore();
      f.Taper('A', 3, 1, false);
      f.Taper(' ', 2, -1, false);
      (void)f.Verifier();
    }
  } catch (const base::FileException&) {
  }
  return 0;
}
