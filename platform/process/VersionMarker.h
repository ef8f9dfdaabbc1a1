#pragma once
// Program version readable from the file without running it, in place of a version resource.
// A program embeds one marker with VLS_VERSION_MARKER: a 16-byte record in its own ELF section
// ".vls.version": the magic "VLSVER1\0", then the product version as two little-endian u32, the
// high word (major, taken whole) and the low word (minor << 16 | patch). `ReadVersionMarker` finds
// that section through the ELF section headers, every offset and size checked against the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace process {

struct ProductVersion {
  uint32_t high = 0;  // major
  uint32_t low = 0;   // minor << 16 | patch
  uint32_t Major() const { return high; }
  uint32_t Minor() const { return low >> 16; }
  uint32_t Patch() const { return low & 0xFFFF; }
  // "%ld.%02d.%02d": 3.05.05
  std::string Text() const;
  auto operator<=>(const ProductVersion&) const = default;
};

struct VersionRecord {
  char magic[8];
  uint32_t high;
  uint32_t low;
};

// The marker of the ELF file `path`; nothing when the file cannot be read, is no ELF file or
// carries no well-formed marker.
std::optional<ProductVersion> ReadVersionMarker(const std::string& path);
// The same over a file's bytes.
std::optional<ProductVersion> ParseVersionMarker(const uint8_t* data, size_t size);

}  // namespace process

// Embeds the marker in the program that expands it (once, at namespace scope).
#define VLS_VERSION_MARKER(major, minor, patch)                                                   \
  extern "C" __attribute__((section(".vls.version"), used, aligned(4)))                           \
  const ::process::VersionRecord vls_version_marker = {{'V', 'L', 'S', 'V', 'E', 'R', '1', '\0'}, \
                                                       (major), ((minor) << 16) | (patch)}
