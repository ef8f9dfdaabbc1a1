/*
 * Reads dictd dictionaries held whole in memory: the index text becomes (folded key, line) pairs
 * sorted by key, and the data image becomes a DictData that answers byte ranges. Open checks the
 * file sizes, reads both files and hands the images to FromImages, where OpenDictData chooses
 * between plain bytes, a gzip file inflated at once and dictzip chunks inflated when read. A
 * lookup folds the word, finds the run of equal keys by binary search and reads the range of each
 * line found. A failed opening gives null, with the reason in `error` when the caller passed one.
 */
#include "platform/dict/Dictd.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

namespace dict {

namespace {

// Digit holds the same order the other way round; changing one without the other would stop
// encoded numbers from decoding to themselves.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Answers 0 when the size cannot be had, so a missing file passes the limit checks in Open and the
// failure is left to the read that follows.
uint64_t Taille(const std::string& chemin) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(chemin, ec);
  return ec ? 0 : uint64_t(n);
}

// Little-endian, as gzip stores its numbers. The caller must have checked that at + 1 lies inside
// `s`.
uint16_t U16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }

class PlainData : public DictData {
 public:
  explicit PlainData(std::string d) : m_data(std::move(d)) {}
  uint64_t Size() const override { return m_data.size(); }
  std::string Read(uint64_t offset, uint64_t length) const override {
    // Tested first because the unsigned m_data.size() - offset below would wrap for an offset past
    // the end.
    if (offset >= m_data.size()) return {};
    return m_data.substr(size_t(offset), size_t(std::min<uint64_t>(length, m_data.size() - offset)));
  }

 private:
  std::string m_data;
};

// Inflates raw deflate data (a dictzip chunk) up to `max` bytes; false on a damaged stream.
bool InflateRaw(const char* in, size_t n, size_t max, std::string& out, int windowBits) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) return false;
  out.clear();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
  z.avail_in = uInt(n);
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_SYNC_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible, so it is not a failure here; the test
    // at the end of the loop decides whether to stop.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      inflateEnd(&z);
      return false;
    }
    const size_t got = sizeof buf - z.avail_out;
    // Checked before the append, so `out` stays within `max` however far the input would expand.
    // For a dictzip chunk `max` is the chunk length from the header.
    if (out.size() + got > max) {
      inflateEnd(&z);
      return false;
    }
    out.append(buf, got);
    // The input is used up (a chunk ends with a flush, not with the stream's end).
    if (got == 0 && (z.avail_in == 0 || rc == Z_BUF_ERROR)) break;
  }
  inflateEnd(&z);
  return true;
}

// Inflates chunks on demand and keeps the last one, so neighbouring entries cost one inflation.
// Mesurer must succeed before Size means anything. Read is const but replaces the cached chunk, so
// threads sharing an object need a lock of their own.
class DictzipData : public DictData {
 public:
  DictzipData(std::string image, uint32_t chunkLength, std::vector<uint64_t> starts)
      : m_image(std::move(image)), m_chunkLength(chunkLength), m_starts(std::move(starts)) {}
  // The real size, from the length of the last chunk; false when that chunk is damaged.
  bool Mesurer() {
    // There is one more start than there are chunks. The chunks before the last are taken as full
    // and only the last is inflated: three chunks of 1000 bytes, the last giving 200, make 2 *
    // 1000 + 200 = 2200.
    const size_t n = m_starts.size() - 1;
    if (n == 0) return true;
    const std::string* last = Chunk(n - 1);
    if (!last) return false;
    m_size = uint64_t(m_chunkLength) * (n - 1) + last->size();
    return true;
  }
  uint64_t Size() const override { return m_size; }
  std::string Read(uint64_t offset, uint64_t length) const override {
    std::string r;
    if (m_chunkLength == 0) return r;
    uint64_t fin = offset + std::min<uint64_t>(length, kMaxEntry);
    // With chunks of 1000 bytes, offset 1500 and length 1000 start in chunk 1 at byte 500, take
    // 500 bytes there and the other 500 from the start of chunk 2.
    size_t chunk = size_t(offset / m_chunkLength);
    while (offset < fin && chunk + 1 < m_starts.size()) {
      const std::string* data = Chunk(chunk);
      // A damaged chunk drops what was gathered so far too, so the caller gets no half entry.
      if (!data) return {};
      const uint64_t base = uint64_t(chunk) * m_chunkLength;
      if (offset - base >= data->size()) break;
      const size_t from = size_t(offset - base);
      const size_t n = size_t(std::min<uint64_t>(fin - offset, data->size() - from));
      r.append(*data, from, n);
      offset += n;
      ++chunk;
      // A short chunk before the last one ends the data.
      if (data->size() < m_chunkLength) break;
    }
    return r;
  }

 private:
  // Needs i + 1 < m_starts.size(). The pointer stays good until another chunk is asked for.
  // Inflating goes into a local string first, so a failure leaves the cached chunk and its number
  // matching.
  const std::string* Chunk(size_t i) const {
    if (m_cachedChunk == i) return &m_cached;
    const uint64_t a = m_starts[i], b = m_starts[i + 1];
    if (b > m_image.size() || a > b) return nullptr;
    std::string out;
    if (!InflateRaw(m_image.data() + a, size_t(b - a), m_chunkLength, out, -15)) return nullptr;
    m_cached = std::move(out);
    m_cachedChunk = i;
    return &m_cached;
  }

  std::string m_image;
  uint32_t m_chunkLength;
  std::vector<uint64_t> m_starts;  // chunk i is [starts[i], starts[i + 1]) of the image
  uint64_t m_size = 0;
  mutable std::string m_cached;
  mutable size_t m_cachedChunk = size_t(-1);
};

// A gzip header: where the compressed data starts, and the dictzip table when there is one.
bool ParseGzipHeader(const std::string& s, size_t& dataStart, uint32_t& chunkLength, std::vector<uint16_t>& sizes,
                     std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  // Ten bytes are the fixed part of the header; the optional fields follow in the order they are
  // tested below, each moving `p` on, so the tests cannot be reordered.
  if (s.size() < 10) return fail("the gzip header is cut short");
  if (uint8_t(s[2]) != 8) return fail("the gzip data is not deflated");
  const uint8_t flags = uint8_t(s[3]);
  size_t p = 10;
  chunkLength = 0;
  sizes.clear();
  if (flags & 4) {
    if (p + 2 > s.size()) return fail("the gzip extra field is cut short");
    const size_t xlen = U16(s, p);
    p += 2;
    const size_t fin = p + xlen;
    if (fin > s.size()) return fail("the gzip extra field is cut short");
    while (p + 4 <= fin) {
      const char si1 = s[p], si2 = s[p + 1];
      const size_t len = U16(s, p + 2);
      p += 4;
      if (p + len > fin) return fail("a gzip extra subfield is cut short");
      // The subfield holds version, chunk length and chunk count, two bytes each, then the
      // compressed size of each chunk in two bytes: 3 chunks need 6 + 3 * 2 = 12 bytes.
      if (si1 == 'R' && si2 == 'A' && len >= 6) {
        const uint16_t ver = U16(s, p);
        const uint16_t chlen = U16(s, p + 2), chcnt = U16(s, p + 4);
        if (ver != 1) return fail("the dictzip table has an unknown version");
        if (6 + size_t(chcnt) * 2 > len) return fail("the dictzip table is cut short");
        if (chlen == 0 && chcnt > 0) return fail("the dictzip chunks have no length");
        chunkLength = chlen;
        for (size_t i = 0; i < chcnt; ++i) sizes.push_back(U16(s, p + 6 + 2 * i));
      }
      p += len;
    }
    // Steps over a tail of fewer than four bytes, too short to be a subfield.
    p = fin;
  }
  auto skipZero = [&]() {
    while (p < s.size() && s[p] != 0) ++p;
    if (p >= s.size()) return false;
    ++p;
    return true;
  };
  if ((flags & 8) && !skipZero()) return fail("the gzip file name is not ended");
  if ((flags & 16) && !skipZero()) return fail("the gzip comment is not ended");
  // The two-byte header checksum is skipped, not compared; the next test catches a file that ends
  // inside it.
  if (flags & 2) p += 2;
  if (p > s.size()) return fail("the gzip header is cut short");
  dataStart = p;
  return true;
}

}  // namespace

// Six digits are at most 36 bits, so `v` cannot overflow before the 32-bit test. "Ck" is 2 * 64 +
// 36 = 164. A longer text is refused even when leading "A"s would keep its value small.
std::optional<uint64_t> DecodeBase64Number(std::string_view s) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    const int d = Digit(c);
    if (d < 0) return std::nullopt;
    v = v * 64 + uint64_t(d);
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return v;
}

// Digits come out lowest first, hence the insertion at the front: 164 gives "k", then "Ck". The
// loop runs once even for 0, which becomes "A" and not an empty text.
std::string EncodeBase64Number(uint64_t v) {
  std::string r;
  do {
    r.insert(r.begin(), kAlphabet[v % 64]);
    v /= 64;
  } while (v);
  return r;
}

std::string FoldHeadword(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// Accepts a last line without a newline, and CR LF endings. Lines with no headword, fewer than two
// tabs or a bad number are skipped, and columns after the length are ignored.
std::vector<IndexLine> ParseIndex(std::string_view text) {
  std::vector<IndexLine> r;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(p, e - p);
    p = e + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t t1 = line.find('\t');
    if (t1 == std::string_view::npos || t1 == 0) continue;
    const size_t t2 = line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) continue;
    size_t t3 = line.find('\t', t2 + 1);
    if (t3 == std::string_view::npos) t3 = line.size();
    const auto off = DecodeBase64Number(line.substr(t1 + 1, t2 - t1 - 1));
    const auto len = DecodeBase64Number(line.substr(t2 + 1, t3 - t2 - 1));
    if (!off || !len) continue;
    r.push_back({std::string(line.substr(0, t1)), *off, *len});
  }
  return r;
}

std::unique_ptr<DictData> OpenDictData(std::string image, std::string* error) {
  if (image.size() >= 2 && uint8_t(image[0]) == 0x1f && uint8_t(image[1]) == 0x8b) {
    size_t start = 0;
    uint32_t chlen = 0;
    std::vector<uint16_t> sizes;
    if (!ParseGzipHeader(image, start, chlen, sizes, error)) return nullptr;
    if (chlen > 0) {
      // Running sums of the compressed sizes: data at 30 with sizes 100 and 200 gives 30, 130,
      // 330. The last sum is the end of the last chunk, so one test against the image covers them
      // all.
      std::vector<uint64_t> starts{start};
      for (uint16_t n : sizes) starts.push_back(starts.back() + n);
      if (starts.back() > image.size()) {
        if (error) *error = "the dictzip chunks run past the end of the file";
        return nullptr;
      }
      auto d = std::make_unique<DictzipData>(std::move(image), chlen, std::move(starts));
      if (!d->Mesurer()) {
        if (error) *error = "the last dictzip chunk is damaged";
        return nullptr;
      }
      return d;
    }
    // A plain gzip file: inflated whole.
    std::string out;
    if (!InflateRaw(image.data() + start, image.size() - start, kMaxData, out, -15)) {
      if (error) *error = "the compressed data is damaged or too large";
      return nullptr;
    }
    return std::make_unique<PlainData>(std::move(out));
  }
  if (image.size() > kMaxData) {
    if (error) *error = "the data file is too large";
    return nullptr;
  }
  return std::make_unique<PlainData>(std::move(image));
}

std::unique_ptr<DictdDictionary> DictdDictionary::FromImages(std::string name, std::string_view index,
                                                             std::string data, std::string* error) {
  if (index.size() > kMaxIndex) {
    if (error) *error = "the index is too large";
    return nullptr;
  }
  auto d = std::unique_ptr<DictdDictionary>(new DictdDictionary);
  d->m_name = std::move(name);
  d->m_data = OpenDictData(std::move(data), error);
  if (!d->m_data) return nullptr;
  for (IndexLine& l : ParseIndex(index)) {
    std::string key = FoldHeadword(l.headword);
    d->m_index.emplace_back(std::move(key), std::move(l));
  }
  // Stable, so headwords that fold to the same key keep the order of the index file, and Lookup
  // answers them in that order.
  std::stable_sort(d->m_index.begin(), d->m_index.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return d;
}

std::unique_ptr<DictdDictionary> DictdDictionary::Open(const std::string& folder, const std::string& name,
                                                       std::string* error) {
  const std::string base = folder + "/" + name;
  try {
    // Sizes are tested before reading, so an oversized file is not loaded into memory first.
    if (Taille(base + ".index") > kMaxIndex) {
      if (error) *error = base + ".index: too large";
      return nullptr;
    }
    const std::string index = base::ReadFileText(base + ".index");
    std::string dataPath = base + ".dict.dz";
    if (!base::FileExists(dataPath)) dataPath = base + ".dict";
    if (Taille(dataPath) > kMaxData) {
      if (error) *error = dataPath + ": too large";
      return nullptr;
    }
    std::string why;
    auto d = FromImages(name, index, base::ReadFileText(dataPath), &why);
    if (!d && error) *error = dataPath + ": " + why;
    return d;
  } catch (const base::FileException& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::vector<Entry> DictdDictionary::Lookup(const std::string& word) const {
  std::vector<Entry> r;
  const std::string key = FoldHeadword(word);
  if (key.empty()) return r;
  auto it = std::lower_bound(m_index.begin(), m_index.end(), key,
                             [](const auto& l, const std::string& k) { return l.first < k; });
  for (; it != m_index.end() && it->first == key; ++it) {
    const IndexLine& l = it->second;
    // Ranges come from the file: held to the data and to one entry's limit.
    if (l.offset >= m_data->Size()) continue;
    // Size 1000, offset 900 and length 300 give 100 bytes. The offset test above keeps the
    // subtraction from wrapping.
    const uint64_t n = std::min<uint64_t>({l.length, kMaxEntry, m_data->Size() - l.offset});
    std::string text = m_data->Read(l.offset, n);
    if (text.empty()) continue;
    r.push_back({l.headword, std::move(text)});
  }
  return r;
}

}  // namespace dict
