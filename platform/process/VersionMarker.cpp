/*
 * Finds a version record in a 64-bit little-endian ELF image by walking its section headers and
 * comparing section names. Reads of the image go through At, which checks the range and copies
 * into a local struct, so the bytes need no alignment. The first section with the right name
 * decides the result.
 */
#include "platform/process/VersionMarker.h"

#include <elf.h>

#include <cstdio>
#include <cstring>

#include "platform/base/File.h"

namespace process {

std::string ProductVersion::Text() const {
  char buf[48];
  // The longest text, 4294967295.65535.65535, has 22 characters and fits the buffer.
  std::snprintf(buf, sizeof buf, "%lu.%02u.%02u", static_cast<unsigned long>(Major()), Minor(), Patch());
  return buf;
}

namespace {

// Copies `n` bytes at `off` when they lie inside `data`.
struct Span {
  const uint8_t* p;
  size_t n;
  size_t size() const { return n; }
  const uint8_t* data() const { return p; }
};

bool At(const Span& data, uint64_t off, void* out, uint64_t n) {
  // Subtracting only after `off` is known to be inside avoids wrap-around: with 100 bytes, offset
  // 90 and n 20, 20 > 10 refuses.
  if (off > data.size() || n > data.size() - off) return false;
  std::memcpy(out, data.data() + off, n);
  return true;
}

}  // namespace

std::optional<ProductVersion> ReadVersionMarker(const std::string& path) {
  base::Bytes bytes;
  try {
    bytes = base::ReadFile(path);
  } catch (const base::FileException&) {
    return std::nullopt;
  }
  return ParseVersionMarker(bytes.data(), bytes.size());
}

std::optional<ProductVersion> ParseVersionMarker(const uint8_t* bytes, size_t size) {
  const Span data{bytes, size};
  Elf64_Ehdr eh;
  if (!At(data, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return std::nullopt;
  // The index test also refuses a file with no section headers, as any index is >= 0.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum) return std::nullopt;
  Elf64_Shdr names;
  if (!At(data, eh.e_shoff + uint64_t(eh.e_shstrndx) * sizeof(Elf64_Shdr), &names, sizeof names)) return std::nullopt;
  static const char kName[] = ".vls.version";
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!At(data, eh.e_shoff + uint64_t(i) * sizeof sh, &sh, sizeof sh)) return std::nullopt;
    char name[sizeof kName];
    // The size of kName, 13, includes its ending zero, so a longer name that merely starts the
    // same does not match.
    if (sh.sh_name >= names.sh_size || sizeof kName > names.sh_size - sh.sh_name) continue;
    if (!At(data, names.sh_offset + sh.sh_name, name, sizeof name)) continue;
    if (std::memcmp(name, kName, sizeof kName) != 0 || sh.sh_type == SHT_NOBITS) continue;
    VersionRecord rec;
    if (sh.sh_size < sizeof rec || !At(data, sh.sh_offset, &rec, sizeof rec)) return std::nullopt;
    if (std::memcmp(rec.magic, "VLSVER1", 8) != 0) return std::nullopt;
    return ProductVersion{rec.high, rec.low};
  }
  return std::nullopt;
}

}  // namespace process
