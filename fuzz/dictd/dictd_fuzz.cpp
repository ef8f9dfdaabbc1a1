// Damaged dictionaries: an input is cut in two at its first NUL byte, the index before and the data
// after (plain or dictzip); every lookup stays inside the data and the entry limit.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dict/Dictd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* p = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(p, 0, size);
  const size_t cut = nul ? size_t(static_cast<const char*>(nul) - p) : size;
  const std::string index(p, cut);
  std::string image = cut < size ? std::string(p + cut + 1, size - cut - 1) : std::string();
  std::string erreur;
  auto d = dict::DictdDictionary::FromImages("fuzz", index, std::move(image), &erreur);
  if (!d) return 0;
  for (const auto& l : dict::ParseIndex(index)) {
    for (const auto& e : d->Lookup(l.headword))
      if (e.definition.size() > dict::kMaxEntry) __builtin_trap();
  }
  d->Lookup("cat");
  return 0;
}
