#pragma once
// A language library `<code>45.LAN`: the interface texts of one language as string-table blocks,
// the way a Windows string resource holds them. Text n lies in block n / 16 + 1 as entry n % 16;
// a block is 16 entries, each a 16-bit length in characters and that many UTF-16 code units.
//
// File layout (all numbers little-endian):
//   offset 0   8 bytes   magic "VLSLAN1\0"
//   offset 8   u32       number of blocks B
//   offset 12  B x 16    directory, sorted by block id, ids unique:
//                          u32 block id (1..4096), u32 offset of the block data, u32 size in bytes,
//                          u16 mask of the entries the source gave (bit e = entry e), u16 zero
//   ...                  block data: the entries as stored in a string table (u16 length, then
//                        that many u16 characters, 16 times), size always even
// Every directory entry must lie inside the file; `Load` refuses a file that breaks a rule.
// The mask tells a text given as empty ("" ) from a number that has no text at all ("?"), which
// the string-table layout alone cannot.
// The library is immutable once loaded and may be shared between threads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LanguageLibrary {
 public:
  static constexpr char kMagic[8] = {'V', 'L', 'S', 'L', 'A', 'N', '1', '\0'};
  static constexpr uint32_t kMaxBlock = 4096;  // 65536 texts / 16

  // One string-table block: the data in 16-bit units, as the loader gets it.
  struct Block {
    const uint16_t* data = nullptr;
    size_t size = 0;  // in 16-bit units
    uint16_t present = 0;  // bit e: entry e was given
  };

  // Parses a library held in memory; throws base::FileException (invalidFile) naming `name`.
  static std::shared_ptr<const LanguageLibrary> FromBytes(const std::vector<uint8_t>& bytes,
                                                          const std::string& name = {});
  // Reads and parses a file; throws base::FileException.
  static std::shared_ptr<const LanguageLibrary> Load(const std::string& path);

  // Finds block `id` ("#id" in resource terms); false when absent.
  bool FindBlock(uint32_t id, Block& out) const;
  size_t BlockCount() const { return blocks_.size(); }
  const std::string& Name() const { return name_; }

  // Builds the file image from texts (number -> UTF-16 text). Blocks hold every entry 0..15;
  // numbers with no text get length 0. Throws
  // std::invalid_argument for a number above 65535 or a text longer than 65535 units. Used by the mklan tool and the tests.
  static std::vector<uint8_t> Build(const std::map<unsigned, std::u16string>& texts);

 private:
  LanguageLibrary() = default;
  std::string name_;
  struct Stored {
    std::vector<uint16_t> units;
    uint16_t present = 0;
  };
  std::map<uint32_t, Stored> blocks_;
};
