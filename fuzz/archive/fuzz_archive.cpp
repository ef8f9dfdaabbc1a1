// Reads records of every kind the archive carries; damaged data must end in a file exception.
#include <cstdint>

#include "coursedata/context/Contexte.h"
#include "fuzz/archive/FuzzNode.h"

namespace {

void ReadRecord(archive::MemoryStream& m) {
  archive::Archive ar(m, archive::Archive::load);
  uint8_t kind;
  ar >> kind;
  // The remainder maps each selector byte to a case: 7 gives 2, fuzzContexte.
  switch (kind % 5) {
    case fuzzTree: {
      std::vector<std::unique_ptr<CFuzzNode>> roots;
      archive::SerializeObjects(ar, roots);
      break;
    }
    case fuzzStrings:
      for (int i = 0; i < 4; ++i) {
        std::string s;
        ar >> s;
      }
      break;
    case fuzzContexte: {
      // This is the first object a new archive reads, so it cannot be a back-reference and the
      // unique_ptr may own it.
      std::unique_ptr<archive::Object> c(ar.ReadObject(VLS_RUNTIME_CLASS(CContexte)));
      break;
    }
    case fuzzPronon: {
      CContextePronon p;
      p.Serialize(ar);
      (void)DecrireContexte(&p);
      break;
    }
    case fuzzCount: {
      uint64_t n = ar.ReadCount(12);
      for (uint64_t i = 0; i < n; ++i) {
        archive::DateTime d;
        ar >> d;
        int y, mo, day, h, mi, s;
        (void)d.GetParts(y, mo, day, h, mi, s);
      }
      break;
    }
  }
  ar.Close();
}

}  // namespace

// Takes records back to back until the input ends. The first file exception drops the rest and
// counts as a normal result; an exception of another type escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive::MemoryStream m(data, size, "fuzz.ser");
  try {
    while (m.GetPosition() < m.GetLength()) ReadRecord(m);
  } catch (const base::FileException&) {
  }
  return 0;
}
