// Reads an exercise page back from a view-history record, then reads the same bytes as an exercise
// index and looks exercises up in it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "exercises/exos/Exos.h"
#include "exercises/page/TypeBase.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CTypeBase page;
    archive::MemoryStream m(data, size, "UNDO.000");
    try {
      archive::Archive ar(m, archive::Archive::load);
      page.Serialize(ar);
      (void)page.ComputeScore();
      (void)page.IsTimeUp();
      page.StoreResult();
    } catch (const archive::ArchiveException&) {
    } catch (const base::FileException&) {
    }
  }
  static const std::string fichier = "/tmp/fuzz_exercisepage_" + std::to_string(::getpid()) + ".ini";
  // A plain write: the index is read back at once and removed.
  std::ofstream(fichier, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CExos exos;
  for (uint16_t type = 0; type <= 12; ++type) {
    std::string f = fichier;
    uint16_t numero = 0, t = type;
    exos.LireIndex(f, numero, t, 0);
    f = fichier;
    uint16_t q = 3;
    t = type;
    exos.LireIndex(f, q, t, 0);
    f = fichier;
    uint16_t un = 1;
    t = type;
    exos.LireIndex(f, un, t, 2);
    uint16_t dernier = 0xFFFF;
    exos.LireIndex(f, dernier, t, 3);
  }
  ::unlink(fichier.c_str());
  return 0;
}
