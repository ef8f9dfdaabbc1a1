// Reads course summaries from an archive, bare (as a caller's Serialize reads them) or as objects
// with their class records; damaged data must end in a file exception, never in a crash.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "shell/courses/CoursLst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool objets = data[0] & 1;
  archive::MemoryStream m(data + 1, size - 1, "summary.ser");
  // Objects read fresh live until the end: later back-references answer them again.
  std::vector<std::unique_ptr<archive::Object>> lus;
  try {
    archive::Archive ar(m, archive::Archive::load);
    for (int n = 0; n < 64 && ar.Remaining() > 0; ++n) {
      CResumeCours nu;
      CResumeCours* r = &nu;
      if (objets) {
        bool fresh = false;
        archive::Object* ob = ar.ReadObject(VLS_RUNTIME_CLASS(CResumeCours), &fresh);
        if (fresh) lus.emplace_back(ob);
        r = static_cast<CResumeCours*>(ob);
        if (!r) continue;
      } else {
        nu.Serialize(ar);
      }
      (void)r->GetNom();
      (void)r->GetTitre();
      (void)r->IsSupporte();
    }
  } catch (const base::FileException&) {
  }
  return 0;
}
