// Damaged help files: the reader refuses them whole or keeps a file that writes back to exactly
// the bytes it read, and the keyword search works on what it kept. Half the inputs get their
// checksum made right, so the mutations reach the reading of the topics behind it.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "shell/help/FichierAide.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string octets(reinterpret_cast<const char*>(data), size);
  if (size >= 4 && (data[size - 1] & 1)) {
    octets.resize(size - 4);
    const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(octets.data()), uInt(octets.size())));
    for (int i = 0; i < 4; ++i) octets.push_back(char((crc >> (8 * i)) & 0xFF));
  }
  CFichierAide f;
  if (!f.Lire(octets)) {
    if (!f.IsVide()) __builtin_trap();
    return 0;
  }
  if (f.Ecrire() != octets) __builtin_trap();
  for (const MotCleAide& m : f.ChercherMotsCles("a"))
    if (!f.Trouver(m.sujet)) __builtin_trap();
  return 0;
}
