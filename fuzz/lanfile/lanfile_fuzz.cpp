// Damaged language libraries: parsing and every block look-up must stay inside the data.
#include <cstdint>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "platform/base/FileException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  try {
    auto lib = LanguageLibrary::FromBytes(bytes, "fuzz.LAN");
    for (uint32_t id = 0; id < 300; ++id) {
      LanguageLibrary::Block b;
      if (!lib->FindBlock(id, b)) continue;
      volatile uint32_t sum = 0;
      for (size_t i = 0; i < b.size; ++i) sum = sum + b.data[i];
    }
  } catch (const base::FileException&) {
  }
  return 0;
}
