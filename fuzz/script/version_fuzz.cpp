// Damaged program files through the version-marker reader: every offset and size it follows
// comes from the file.
#include <cstddef>
#include <cstdint>

#include "platform/process/VersionMarker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto v = process::ParseVersionMarker(data, size);
  if (v) (void)v->Text();
  return 0;
}
