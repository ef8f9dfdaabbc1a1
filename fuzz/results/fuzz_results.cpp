// Reads results streams into a course's list (both sets) and decodes them without a course.
#include <cstdint>

#include "fuzz/results/Forme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CListeExercice forme = ListeDeForme();
  for (int set : {0, 1}) {
    CListeExercice l = forme;
    archive::MemoryStream m(data, size, "results");
    l.LireResultats(m, set);
    (void)l.CalculerScore();
    (void)l.CompterResultats(6, 0, nullptr, false, 1);
  }
  archive::MemoryStream m(data, size, "results");
  try {
    (void)CListeExercice::DecrireResultats(m);
  } catch (const base::FileException&) {
  }
  return 0;
}
