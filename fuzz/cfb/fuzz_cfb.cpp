// Compound files of any content: the reader refuses or accepts them without a crash, and what
// it accepts is written back as a file it reads again.
#include <cstdint>
#include <cstdlib>

#include "platform/cfb/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cfb::detail::Node root;
  if (cfb::detail::Parse(data, size, root) != cfb::kOk) return 0;
  const base::Bytes again = cfb::detail::Serialize(root);
  cfb::detail::Node back;
  if (cfb::detail::Parse(again.data(), again.size(), back) != cfb::kOk) std::abort();
  return 0;
}
