#pragma once
// The dictd dictionary format (the one of Debian's FreeDict packages): "NAME.index" lists each
// headword with the offset and length of its entry (numbers in dictd's base 64) in "NAME.dict",
// or in "NAME.dict.dz", the same data compressed by dictzip (gzip with a table of independently
// compressed chunks, so one entry is read without inflating the whole file; a gzip file without
// that table is inflated whole).
//
// Every number read is checked: index lines that do not parse are passed over, an entry's range
// is held to the data that exists and to `kMaxEntry`, files larger than the limits are refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dict/Dictionary.h"

namespace dict {

constexpr size_t kMaxIndex = 64u << 20;     // bytes of an index file
constexpr size_t kMaxData = 256u << 20;     // bytes of (inflated) data
constexpr uint32_t kMaxEntry = 1u << 20;    // bytes of one entry

// dictd's base 64 number ("A".."/" are 0..63, most significant first); none when a character is
// not of the alphabet, the text is empty or the value exceeds 32 bits.
std::optional<uint64_t> DecodeBase64Number(std::string_view s);
std::string EncodeBase64Number(uint64_t v);

struct IndexLine {
  std::string headword;
  uint64_t offset = 0;
  uint64_t length = 0;
};
// The lines of an index file that parse ("headword<TAB>offset<TAB>length[<TAB>...]").
std::vector<IndexLine> ParseIndex(std::string_view text);

// The data of a dictionary: plain or dictzip.
class DictData {
 public:
  virtual ~DictData() = default;
  virtual uint64_t Size() const = 0;
  // Bytes [offset, offset + length) held to the data's size; "" when the range starts beyond it
  // or a chunk cannot be inflated.
  virtual std::string Read(uint64_t offset, uint64_t length) const = 0;
};
// A data file image (plain, or gzip / dictzip by its magic bytes); null with `error` when a
// compressed image is damaged.
std::unique_ptr<DictData> OpenDictData(std::string image, std::string* error);

class DictdDictionary : public Provider {
 public:
  // From the images of an index and a data file.
  static std::unique_ptr<DictdDictionary> FromImages(std::string name, std::string_view index, std::string data,
                                                     std::string* error);
  // "<folder>/<name>.index" with "<name>.dict.dz", else "<name>.dict"; null with `error`.
  static std::unique_ptr<DictdDictionary> Open(const std::string& folder, const std::string& name, std::string* error);

  const std::string& Name() const override { return m_name; }
  std::vector<Entry> Lookup(const std::string& word) const override;
  size_t Count() const { return m_index.size(); }
  void SetName(std::string name) { m_name = std::move(name); }

 private:
  std::string m_name;
  std::vector<std::pair<std::string, IndexLine>> m_index;  // by folded headword
  std::unique_ptr<DictData> m_data;
};

// ASCII letters to lower case, other bytes kept: the key the lookups compare.
std::string FoldHeadword(std::string_view s);

}  // namespace dict
