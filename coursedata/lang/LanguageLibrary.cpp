/*
 * Converts between the byte image of a language library and a map of string-table blocks, in both
 * directions. Load reads a file and passes the bytes to FromBytes, which checks the header and
 * each directory entry before copying that entry's data. FindBlock then lends pointers into those
 * copies, so a Block must not outlive its library. Build writes the same layout from numbered
 * texts.
 */
#include "coursedata/lang/LanguageLibrary.h"

#include <cstring>
#include <stdexcept>

#include "platform/base/Bytes.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"

namespace {

[[noreturn]] void Bad(const std::string& name) { base::FileException::Throw(base::FileException::invalidFile, name); }

}  // namespace

std::shared_ptr<const LanguageLibrary> LanguageLibrary::FromBytes(const std::vector<uint8_t>& bytes,
                                                                  const std::string& name) {
  std::shared_ptr<LanguageLibrary> lib(new LanguageLibrary);
  lib->name_ = name;
  // The size test comes first, so memcmp never reads past a short buffer; 12 is the magic plus the
  // block count.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) Bad(name);
  base::ByteReader r(bytes, name);
  r.Skip(8);
  uint32_t count = r.U32();
  if (count > kMaxBlock || uint64_t(count) * 16 > r.Left()) Bad(name);
  uint32_t previous = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = r.U32(), offset = r.U32(), size = r.U32();
    uint16_t present = r.U16();
    // Demanding strictly rising ids refuses duplicates as well as an unsorted directory.
    if (r.U16() != 0 || id == 0 || id > kMaxBlock || id <= previous) Bad(name);
    // Subtracting keeps the test free of wrap-around: offset 0xFFFFFFF0 plus size 0x20 would wrap
    // to 0x10 in 32 bits and look valid. Entry lengths inside the block are not checked here, so
    // whoever walks them must stay within Block::size.
    if (size % 2 != 0 || offset > bytes.size() || size > bytes.size() - offset) Bad(name);
    previous = id;
    Stored& stored = lib->blocks_[id];
    stored.present = present;
    std::vector<uint16_t>& units = stored.units;
    units.resize(size / 2);
    for (size_t k = 0; k < units.size(); ++k) units[k] = base::GetU16(bytes.data() + offset + 2 * k);
  }
  return lib;
}

std::shared_ptr<const LanguageLibrary> LanguageLibrary::Load(const std::string& path) {
  return FromBytes(base::ReadFile(path), path);
}

bool LanguageLibrary::FindBlock(uint32_t id, Block& out) const {
  auto it = blocks_.find(id);
  if (it == blocks_.end()) return false;
  out.data = it->second.units.data();
  out.size = it->second.units.size();
  out.present = it->second.present;
  return true;
}

std::vector<uint8_t> LanguageLibrary::Build(const std::map<unsigned, std::u16string>& texts) {
  // Group the texts by block, every block with its 16 entries.
  std::map<uint32_t, Stored> blocks;
  // Checked before anything is narrowed: a length of 65536 would be stored as 0.
  for (auto& [n, s] : texts)
    if (n > 0xFFFF || s.size() > 0xFFFF) throw std::invalid_argument("text " + std::to_string(n) + " out of range");
  for (auto it = texts.begin(); it != texts.end();) {
    // Text 4001 gives block 251, entry 1. The map is sorted, so the 16 steps below consume every
    // text of this block and the iterator always advances.
    uint32_t id = it->first / 16 + 1;
    std::vector<uint16_t>& units = blocks[id].units;
    for (unsigned entry = 0; entry < 16; ++entry) {
      unsigned n = (id - 1) * 16 + entry;
      if (it != texts.end() && it->first == n) {
        const std::u16string& s = it->second;
        units.push_back(uint16_t(s.size()));
        units.insert(units.end(), s.begin(), s.end());
        blocks[id].present |= uint16_t(1u << entry);
        ++it;
      } else {
        units.push_back(0);
      }
    }
  }
  base::ByteWriter w;
  w.Raw(kMagic, sizeof kMagic);
  w.U32(uint32_t(blocks.size()));
  // Data starts right after the directory: with one block at 12 + 16 = 28.
  uint32_t offset = uint32_t(12 + 16 * blocks.size());
  for (auto& [id, b] : blocks) {
    w.U32(id);
    w.U32(offset);
    w.U32(uint32_t(b.units.size() * 2));
    w.U16(b.present);
    w.U16(0);
    offset += uint32_t(b.units.size() * 2);
  }
  // Must follow the same map order as the directory loop, since the offsets were summed in that
  // order.
  for (auto& [id, b] : blocks)
    for (uint16_t u : b.units) w.U16(u);
  return std::move(w.Data());
}
