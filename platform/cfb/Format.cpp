/*
 * Turns a compound file image into a tree of nodes and a tree back into an image. Parsing goes
 * through the header, the sector table, the directory and then the tree, in that order, since each
 * step uses what the one before it stored. Damage is thrown inside the reader and becomes a status
 * at the parse boundary. Writing numbers the directory entries, counts sectors, assigns chains and
 * only then fills one zeroed buffer. Both directions rely on children being kept sorted by the
 * same name comparison.
 */
#include "platform/cfb/Format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace cfb::detail {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Numbers above this are markers, not sectors. The sector count is capped here, so a test against
// the count also rejects every marker.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kHeaderSize = 512;
constexpr size_t kEntrySize = 128;
constexpr uint32_t kMiniCutoff = 4096;
constexpr size_t kMiniSectorSize = 64;

// Folds case for CompareNames, so a change here alters the order of children and what counts as a
// duplicate. 0xF7 is the division sign and has no capital; 0xFF has its capital outside the block,
// at 0x178. 0x3C2 is left out because subtracting 32 would give 0x3A2, which is no letter.
char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) return (c & 1) ? char16_t(c - 1) : c;  // Latin Extended-A pairs (roughly)
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  return c;
}

// A damaged file: thrown inside the parser, answered as a status by `Parse`.
struct Corrupt {
  Status status = kDocfileCorrupt;
};
[[noreturn]] void Bad(Status s = kDocfileCorrupt) { throw Corrupt{s}; }

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, std::shared_ptr<const uint8_t> image = nullptr)
      : data_(data), size_(size), image_(std::move(image)) {}

  void Header() {
    // The signature comes first: a foreign file gets its own status, while one with the right
    // signature but under 512 bytes is reported as a bad header.
    if (size_ < 8 || std::memcmp(data_, kSignature, 8) != 0) Bad(kFileAlreadyExists);
    if (size_ < kHeaderSize) Bad(kInvalidHeader);
    const uint16_t major = base::GetU16(data_ + 26);
    const uint16_t byteOrder = base::GetU16(data_ + 28);
    const uint16_t shift = base::GetU16(data_ + 30);
    const uint16_t miniShift = base::GetU16(data_ + 32);
    if (byteOrder != 0xFFFE || miniShift != 6) Bad(kInvalidHeader);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) Bad(kInvalidHeader);
    if (base::GetU32(data_ + 56) != kMiniCutoff) Bad(kInvalidHeader);
    version_ = major;
    ss_ = size_t(1) << shift;
    // The header fills sector -1; a short last sector reads as zeros.
    sectors_ = size_ <= ss_ ? 0 : uint32_t(std::min<uint64_t>((size_ - ss_ + ss_ - 1) / ss_, kMaxRegSect));
    // One flag per sector for Claim. A 1300-byte file with 512-byte sectors has (1300 - 512 + 511)
    // / 512 = 2 of them.
    used_.assign(sectors_, false);
  }

  void Fat() {
    const uint32_t nFat = base::GetU32(data_ + 44);
    // Bounds the reservation and the loops below by the real file size before the count is used.
    if (nFat > sectors_) Bad();
    std::vector<uint32_t> fatSectors;
    // The header has room for 109 FAT sector numbers; any further ones come from the DIFAT chain
    // below.
    for (uint32_t i = 0; i < 109 && fatSectors.size() < nFat; ++i) fatSectors.push_back(base::GetU32(data_ + 76 + 4 * i));
    uint32_t difat = base::GetU32(data_ + 68);
    const uint32_t nDifat = base::GetU32(data_ + 72);
    // The last slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors.
    const size_t perDifat = ss_ / 4 - 1;
    for (uint32_t k = 0; fatSectors.size() < nFat; ++k) {
      if (k >= nDifat || difat >= sectors_) Bad();
      Claim(difat);
      const uint8_t* s = Sector(difat);
      for (size_t i = 0; i < perDifat && fatSectors.size() < nFat; ++i) fatSectors.push_back(base::GetU32(s + 4 * i));
      difat = base::GetU32(s + 4 * perDifat);
    }
    fat_.reserve(size_t(nFat) * (ss_ / 4));
    // FAT sectors are appended in listed order, so that `fat_[n]` is the link of sector n.
    for (uint32_t id : fatSectors) {
      if (id >= sectors_) Bad();
      Claim(id);
      const uint8_t* s = Sector(id);
      for (size_t i = 0; i < ss_ / 4; ++i) fat_.push_back(base::GetU32(s + 4 * i));
    }
  }

  void Directory() {
    // The directory is read to the end of its chain, because its length is not taken from the
    // header.
    const base::Bytes dir = ReadChain(base::GetU32(data_ + 48), UINT64_MAX);
    entries_ = dir.size() / kEntrySize;
    dir_ = dir;
    if (entries_ == 0) Bad();
    seen_.assign(entries_, false);
  }

  void Tree(Node& root) {
    const uint8_t* e = Entry(0);
    if (e[66] != kRoot) Bad();
    seen_[0] = true;
    Fill(root, e);
    root.type = kRoot;
    // The mini stream lives in ordinary sectors, named by the root entry.
    mini_ = ReadChain(base::GetU32(e + 116), StreamSize(e));
    // Rounded up to whole mini sectors, 100 bytes becoming 128, so that each flag in `miniUsed_`
    // stands for 64 bytes that exist.
    mini_.resize((mini_.size() + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize, 0);
    miniUsed_.assign(mini_.size() / kMiniSectorSize, false);
    if (base::GetU32(data_ + 64) != 0) {
      const base::Bytes mf = ReadChain(base::GetU32(data_ + 60), UINT64_MAX);
      for (size_t i = 0; i + 4 <= mf.size(); i += 4) miniFat_.push_back(base::GetU32(mf.data() + i));
    }

    // Storages to fill: (node, first child id, depth). Explicit stacks, so hostile trees cannot
    // exhaust the call stack.
    struct Pending {
      Node* node;
      uint32_t child;
      size_t depth;
    };
    // Each storage is taken off this stack once and its children are walked with a second stack,
    // `siblings`.
    std::vector<Pending> storages{{&root, base::GetU32(e + 76), 0}};
    while (!storages.empty()) {
      Pending p = storages.back();
      storages.pop_back();
      std::vector<uint32_t> siblings;
      if (p.child != kNoStream) siblings.push_back(p.child);
      while (!siblings.empty()) {
        const uint32_t id = siblings.back();
        siblings.pop_back();
        // An entry may be reached once only. This ends the walk on circular links and keeps one
        // entry from having two parents.
        if (id >= entries_ || seen_[id]) Bad();
        seen_[id] = true;
        const uint8_t* c = Entry(id);
        // The left and right links are followed merely to collect the siblings; their order and
        // colours are not checked, since Add sorts the nodes again.
        for (uint32_t link : {base::GetU32(c + 68), base::GetU32(c + 72)})
          if (link != kNoStream) siblings.push_back(link);
        auto node = std::make_unique<Node>();
        node->type = NodeType(c[66]);
        if (node->type != kStorage && node->type != kStream) Bad();
        Fill(*node, c);
        // Names differing only in case are duplicates here: "Data" beside "DATA" makes the file
        // corrupt.
        if (p.node->Find(node->name)) Bad();
        if (node->type == kStream) {
          const uint64_t size = StreamSize(c);
          const uint32_t start = base::GetU32(c + 116);
          size_t offset = 0;
          // The size alone decides where the bytes lie: 4095 are in the mini stream, 4096 in
          // ordinary sectors.
          if (size < kMiniCutoff) {
            node->data = ReadMiniChain(start, size);
          } else if (image_ && ViewChain(start, size, offset)) {
            // The shared pointer keeps the image alive for as long as the node reads from it.
            node->image = image_;
            node->viewOffset = offset;
            node->viewSize = size_t(size);
          } else {
            // Scattered chains, and parses without a shared image, get their own copy.
            node->data = ReadChain(start, size);
          }
        }
        // The list now owns the node; the raw pointer stays good when the list grows, as only the
        // owning pointers move.
        Node* added = p.node->Add(std::move(node));
        if (added->type == kStorage) {
          if (p.depth + 1 > kMaxDepth) Bad();
          storages.push_back({added, base::GetU32(c + 76), p.depth + 1});
        }
      }
    }
  }

 private:
  // Sector 0 follows the header, so with 512-byte sectors it starts at byte 512. Callers check
  // `id` first. The result may point into `pad_`, which the next call can overwrite, so use it
  // before asking for another sector.
  const uint8_t* Sector(uint32_t id) {
    const uint64_t off = uint64_t(id + 1) * ss_;
    if (off + ss_ <= size_) return data_ + off;
    // The short last sector: its bytes and then zeros.
    pad_.assign(ss_, 0);
    if (off < size_) std::memcpy(pad_.data(), data_ + off, size_ - off);
    return pad_.data();
  }

  // Gives each sector a single owner. A chain that loops or runs into another one meets a used
  // sector and is refused, which also bounds every chain walk.
  void Claim(uint32_t id) {
    if (id >= sectors_ || used_[id]) Bad();
    used_[id] = true;
  }

  // The bytes of the chain starting at `start`, `size` of them (the whole chain for UINT64_MAX).
  base::Bytes ReadChain(uint32_t start, uint64_t size) {
    base::Bytes out;
    if (size != UINT64_MAX) {
      // Tested before the reservation, so a false size cannot ask for more memory than the file
      // has sectors to fill.
      if (size > uint64_t(sectors_) * ss_) Bad();
      out.reserve(size_t(size));
    }
    uint32_t id = start;
    // An unsized read must reach the end marker. A sized one stops once it has its bytes and
    // ignores the link after the last sector.
    while (size == UINT64_MAX ? id != kEndOfChain : out.size() < size) {
      if (id >= sectors_ || id >= fat_.size()) Bad();
      Claim(id);
      const uint8_t* s = Sector(id);
      const size_t n = size == UINT64_MAX ? ss_ : size_t(std::min<uint64_t>(ss_, size - out.size()));
      out.insert(out.end(), s, s + n);
      id = fat_[id];
    }
    return out;
  }

  // A chain of consecutive sectors lying whole inside the image: claims them as `ReadChain` does
  // and gives where their bytes start. False, with nothing claimed, for any other chain.
  bool ViewChain(uint32_t start, uint64_t size, size_t& offset) {
    const uint64_t n = (size + ss_ - 1) / ss_;
    // The sums are made in 64 bits, as `start` comes from the file and could wrap in 32. An empty
    // stream has nothing to view and is declined.
    if (n == 0 || uint64_t(start) + n > sectors_ || uint64_t(start) + n > fat_.size()) return false;
    // A short last sector is accepted only if the stream's own bytes are all present, because a
    // view cannot supply the zeros that Sector adds.
    if ((uint64_t(start) + 1) * ss_ + size > size_) return false;
    // Start 5 and size 1100 need three sectors: link 5 must be 6 and link 6 must be 7. The link of
    // sector 7 is not looked at, just as in ReadChain.
    for (uint64_t k = 0; k + 1 < n; ++k)
      if (fat_[size_t(start + k)] != start + k + 1) return false;
    // Claiming waits until all tests have passed, or the fallback to ReadChain would find its own
    // sectors taken.
    for (uint64_t k = 0; k < n; ++k) Claim(uint32_t(start + k));
    offset = (size_t(start) + 1) * ss_;
    return true;
  }

  base::Bytes ReadMiniChain(uint32_t start, uint64_t size) {
    base::Bytes out;
    if (size > mini_.size()) Bad();
    out.reserve(size_t(size));
    uint32_t id = start;
    while (out.size() < size) {
      // Without a mini FAT the table is empty, so any stream with bytes is refused here while an
      // empty one never enters the loop.
      if (id >= miniUsed_.size() || id >= miniFat_.size() || miniUsed_[id]) Bad();
      miniUsed_[id] = true;
      const uint8_t* s = mini_.data() + size_t(id) * kMiniSectorSize;
      const size_t n = size_t(std::min<uint64_t>(kMiniSectorSize, size - out.size()));
      out.insert(out.end(), s, s + n);
      id = miniFat_[id];
    }
    return out;
  }

  uint64_t StreamSize(const uint8_t* e) const {
    // Version 3 writers may leave the high half undefined.
    return version_ == 3 ? base::GetU32(e + 120) : base::GetU64(e + 120);
  }

  const uint8_t* Entry(uint32_t id) const { return dir_.data() + size_t(id) * kEntrySize; }

  static void Fill(Node& n, const uint8_t* e) {
    const uint16_t bytes = base::GetU16(e + 64);
    // The count is in bytes and includes the closing zero: 4 is one character, 64 is thirty-one,
    // and "Root Entry" has 22.
    if (bytes < 4 || bytes > 64 || bytes % 2 != 0) Bad();
    n.name.clear();
    for (size_t i = 0; i + 1 < bytes / 2u; ++i) n.name.push_back(char16_t(base::GetU16(e + 2 * i)));
    if (n.name.find(u'\0') != std::u16string::npos) Bad();
    std::memcpy(n.clsid, e + 80, 16);
    n.stateBits = base::GetU32(e + 96);
    n.created = base::GetU64(e + 100);
    n.modified = base::GetU64(e + 108);
  }

  const uint8_t* data_;
  size_t size_;
  std::shared_ptr<const uint8_t> image_;  // shared with the streams read in place
  uint16_t version_ = 3;
  size_t ss_ = 512;
  uint32_t sectors_ = 0;
  std::vector<bool> used_;
  std::vector<uint32_t> fat_;
  base::Bytes dir_;
  size_t entries_ = 0;
  std::vector<bool> seen_;
  base::Bytes mini_;
  std::vector<bool> miniUsed_;
  std::vector<uint32_t> miniFat_;
  base::Bytes pad_;
};

// --- writing ---

struct DirEntry {
  // Borrowed: the tree must outlive the entry list. The links below are indexes into that list,
  // which are also the ids written to the file.
  const Node* node;
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  uint8_t color = 1;  // black
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
};

// Lays out the children of every storage as a balanced search tree. Leaves on the deepest level of
// an incomplete tree are red, all else black: that keeps the red-black rules.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::vector<DirEntry>& entries) : e_(entries) {}

  void AddAll(const Node& root) {
    e_.push_back({&root});
    std::vector<uint32_t> todo{0};
    while (!todo.empty()) {
      const uint32_t id = todo.back();
      todo.pop_back();
      // Refers to the node, not to its entry, so it survives the growth of `e_` in the loop below.
      const Node& n = *e_[id].node;
      if (n.children.empty()) continue;
      std::vector<uint32_t> ids;
      for (auto& c : n.children) {
        ids.push_back(uint32_t(e_.size()));
        e_.push_back({c.get()});
        if (c->IsStorage()) todo.push_back(ids.back());
      }
      // children are kept in name order
      size_t maxDepth = 0;
      // Gives the deepest level. Five children have depths 0 to 2, and as 5 + 1 is not 8 that last
      // level is incomplete.
      for (size_t k = 1; (size_t(1) << k) <= ids.size(); ++k) maxDepth = k;
      const bool full = ids.size() + 1 == (size_t(1) << (maxDepth + 1));
      e_[id].child = Build(ids, 0, ids.size(), 0, maxDepth, full);
    }
  }

 private:
  // Takes the middle of [lo, hi) as the subtree's root, so name order becomes search order. With
  // five children, 2 is on top, 1 and 4 below it, and 0 and 3 on the deepest level, coloured red.
  uint32_t Build(const std::vector<uint32_t>& ids, size_t lo, size_t hi, size_t depth, size_t maxDepth, bool full) {
    if (lo >= hi) return kNoStream;
    const size_t mid = lo + (hi - lo) / 2;
    const uint32_t self = ids[mid];
    const uint32_t l = Build(ids, lo, mid, depth + 1, maxDepth, full);
    const uint32_t r = Build(ids, mid + 1, hi, depth + 1, maxDepth, full);
    DirEntry& dd = e_[self];
    dd.left = l;
    dd.right = r;
    dd.color = (depth == maxDepth && depth > 0 && !full) ? 0 : 1;
    return self;
  }

  std::vector<DirEntry>& e_;
};

}  // namespace

// A binary search, so it works only while `children` stays sorted by CompareNames. Renaming a node
// in place would break that.
Node* Node::Find(const std::u16string& n) const {
  auto it = std::lower_bound(children.begin(), children.end(), n,
                             [](const std::unique_ptr<Node>& c, const std::u16string& k) { return CompareNames(c->name, k) < 0; });
  return (it != children.end() && CompareNames((*it)->name, n) == 0) ? it->get() : nullptr;
}

// Inserts at the sorted place and does not look for an equal name; use Find first, as the reader
// does.
Node* Node::Add(std::unique_ptr<Node> child) {
  child->parent = this;
  auto it = std::lower_bound(children.begin(), children.end(), child->name,
                             [](const std::unique_ptr<Node>& c, const std::u16string& k) { return CompareNames(c->name, k) < 0; });
  return children.insert(it, std::move(child))->get();
}

// Looks for the pointer itself, not the name. Erasing destroys the node with everything below it;
// a pointer that is not a child changes nothing.
void Node::Remove(Node* child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it != children.end()) children.erase(it);
}

// Length decides before letters, as the format orders its directory: "Z" comes before "AA".
int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool IsValidName(const std::u16string& n) {
  if (n.empty() || n.size() > kMaxNameLength) return false;
  for (char16_t c : n)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0) return false;
  return true;
}

base::Bytes& Node::Own() {
  if (image) {
    const uint8_t* p = StreamData();
    // The copy must come before the image is released, since `p` points into it. Afterwards the
    // node no longer depends on the image, and further calls just return `data`.
    data.assign(p, p + viewSize);
    image.reset();
    viewOffset = viewSize = 0;
  }
  return data;
}

namespace {

Status ParseWith(Reader& r, Node& root) {
  try {
    r.Header();
    r.Fat();
    r.Directory();
    // Parsing fills a separate tree, so a failure leaves the caller's `root` as it was.
    Node fresh;
    r.Tree(fresh);
    root.name = std::move(fresh.name);
    root.type = kRoot;
    std::memcpy(root.clsid, fresh.clsid, 16);
    root.stateBits = fresh.stateBits;
    root.created = fresh.created;
    root.modified = fresh.modified;
    root.children = std::move(fresh.children);
    // The children still point at `fresh`, which dies at the end of this block.
    for (auto& c : root.children) c->parent = &root;
    return kOk;
  } catch (const Corrupt& c) {
    return c.status;
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  }
}

}  // namespace

Status Parse(const uint8_t* data, size_t size, Node& root) {
  Reader r(data, size);
  return ParseWith(r, root);
}

Status Parse(std::shared_ptr<const uint8_t> image, size_t size, Node& root) {
  const uint8_t* data = image.get();
  // A null image of size 0 goes on and is refused by the signature test.
  if (!data && size) return kInvalidParameter;
  Reader r(data, size, std::move(image));
  return ParseWith(r, root);
}

// Writes version 3 with 512-byte sectors, in this order: FAT, DIFAT, directory, mini FAT, mini
// stream, large streams. Counts are settled first because the FAT's own length shifts everything
// behind it.
base::Bytes Serialize(const Node& root) {
  constexpr size_t ss = 512;
  constexpr size_t perSector = ss / 4;
  std::vector<DirEntry> entries;
  TreeBuilder(entries).AddAll(root);

  // Small streams go to the mini stream, the others to their own chains.
  base::Bytes mini;
  std::vector<uint32_t> miniFat;
  uint64_t bigSectors = 0;
  for (auto& d : entries) {
    if (d.node->type != kStream) continue;
    d.size = d.node->StreamSize();
    // An empty stream keeps the end marker as its start and takes no sector.
    if (d.size == 0) continue;
    if (d.size < kMiniCutoff) {
      const uint32_t first = uint32_t(mini.size() / kMiniSectorSize);
      const uint32_t n = uint32_t((d.size + kMiniSectorSize - 1) / kMiniSectorSize);
      d.start = first;
      // A 100-byte stream takes two mini sectors: the first links to the second, the second ends
      // the chain, and the data is padded to 128 bytes.
      for (uint32_t k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? first + k + 1 : kEndOfChain);
      mini.insert(mini.end(), d.node->StreamData(), d.node->StreamData() + d.size);
      mini.resize(size_t(first + n) * kMiniSectorSize, 0);
    } else {
      bigSectors += (d.size + ss - 1) / ss;
    }
  }
  const uint64_t dirSectors = (entries.size() * kEntrySize + ss - 1) / ss;
  const uint64_t miniFatSectors = (miniFat.size() + perSector - 1) / perSector;
  const uint64_t miniSectors = (mini.size() + ss - 1) / ss;
  const uint64_t data = dirSectors + miniFatSectors + miniSectors + bigSectors;
  uint64_t nFat = 0, nDifat = 0;
  // The FAT must also describe its own sectors and the DIFAT's, so both counts are recomputed
  // until they hold still. With 128 data sectors, one FAT sector makes 129 in total, which needs
  // two; 130 still fits in two.
  for (;;) {
    const uint64_t total = data + nFat + nDifat;
    const uint64_t f = (total + perSector - 1) / perSector;
    const uint64_t d = f > 109 ? (f - 109 + perSector - 2) / (perSector - 1) : 0;
    if (f == nFat && d == nDifat) break;
    nFat = f;
    nDifat = d;
  }
  const uint64_t total = data + nFat + nDifat;

  std::vector<uint32_t> fat(size_t(nFat * perSector), kFreeSect);
  uint32_t next = 0;
  // Hands out the next `n` sectors as one consecutive chain, or the end marker for none. The order
  // of the calls is the layout of the file, and unbroken runs are what lets ViewChain read large
  // streams in place.
  auto chain = [&](uint64_t n) {
    const uint32_t first = n ? next : kEndOfChain;
    for (uint64_t k = 0; k < n; ++k, ++next) fat[next] = k + 1 < n ? next + 1 : kEndOfChain;
    return first;
  };
  const uint32_t fatStart = next;
  // FAT and DIFAT sectors are marked rather than chained; they are found through the lists written
  // below.
  for (uint64_t k = 0; k < nFat; ++k) fat[next++] = kFatSect;
  const uint32_t difatStart = nDifat ? next : kEndOfChain;
  for (uint64_t k = 0; k < nDifat; ++k) fat[next++] = kDifSect;
  const uint32_t dirStart = chain(dirSectors);
  const uint32_t miniFatStart = chain(miniFatSectors);
  // The root entry carries the mini stream, which is how Tree finds it again.
  entries[0].start = chain(miniSectors);
  entries[0].size = mini.size();
  for (auto& d : entries)
    if (d.node->type == kStream && d.size >= kMiniCutoff) d.start = chain((d.size + ss - 1) / ss);

  base::Bytes out(size_t(kHeaderSize + total * ss), 0);
  auto sector = [&](uint64_t id) { return out.data() + kHeaderSize + id * ss; };
  uint8_t* h = out.data();
  std::memcpy(h, kSignature, 8);
  base::PutU16(h + 24, 0x003E);
  base::PutU16(h + 26, 3);
  base::PutU16(h + 28, 0xFFFE);
  base::PutU16(h + 30, 9);
  base::PutU16(h + 32, 6);
  base::PutU32(h + 44, uint32_t(nFat));
  base::PutU32(h + 48, dirStart);
  base::PutU32(h + 56, kMiniCutoff);
  base::PutU32(h + 60, miniFatStart);
  base::PutU32(h + 64, uint32_t(miniFatSectors));
  base::PutU32(h + 68, difatStart);
  base::PutU32(h + 72, uint32_t(nDifat));
  for (uint64_t i = 0; i < 109; ++i) base::PutU32(h + 76 + 4 * i, i < nFat ? uint32_t(fatStart + i) : kFreeSect);
  for (uint64_t k = 0; k < nDifat; ++k) {
    uint8_t* s = sector(difatStart + k);
    for (uint64_t i = 0; i < perSector - 1; ++i) {
      // The lists continue after the header's 109: the first DIFAT sector starts at FAT sector
      // 109, the second at 236.
      const uint64_t f = 109 + k * (perSector - 1) + i;
      base::PutU32(s + 4 * i, f < nFat ? uint32_t(fatStart + f) : kFreeSect);
    }
    base::PutU32(s + 4 * (perSector - 1), k + 1 < nDifat ? uint32_t(difatStart + k + 1) : kEndOfChain);
  }
  // Slot 300 lands in the third FAT sector at position 44.
  for (size_t i = 0; i < fat.size(); ++i) base::PutU32(sector(fatStart + i / perSector) + 4 * (i % perSector), fat[i]);

  // Directory, padded with empty entries.
  uint8_t* dir = dirSectors ? sector(dirStart) : nullptr;
  // Runs over whole sectors: five entries fill two sectors of four, leaving three blanks that
  // still need their links set to "none", since zero would name the root.
  for (size_t i = 0; i < dirSectors * ss / kEntrySize; ++i) {
    uint8_t* e = dir + i * kEntrySize;
    base::PutU32(e + 68, kNoStream);
    base::PutU32(e + 72, kNoStream);
    base::PutU32(e + 76, kNoStream);
    if (i >= entries.size()) continue;
    const DirEntry& d = entries[i];
    const Node& n = *d.node;
    for (size_t k = 0; k < n.name.size() && k < kMaxNameLength; ++k) base::PutU16(e + 2 * k, n.name[k]);
    // Counts the closing zero, which the zeroed buffer already holds, so Fill reads the same name
    // back.
    base::PutU16(e + 64, uint16_t((std::min(n.name.size(), kMaxNameLength) + 1) * 2));
    e[66] = i == 0 ? kRoot : n.type;
    e[67] = d.color;
    base::PutU32(e + 68, d.left);
    base::PutU32(e + 72, d.right);
    base::PutU32(e + 76, d.child);
    std::memcpy(e + 80, n.clsid, 16);
    base::PutU32(e + 96, n.stateBits);
    if (i != 0) base::PutU64(e + 100, n.created);
    base::PutU64(e + 108, n.modified);
    const bool hasData = i == 0 || n.type == kStream;
    // Storages own no bytes, so both fields are zero for them.
    base::PutU32(e + 116, hasData ? d.start : 0);
    base::PutU64(e + 120, hasData ? d.size : 0);
  }
  // Mini FAT and mini stream.
  for (size_t i = 0; i < miniFatSectors * perSector; ++i)
    base::PutU32(sector(miniFatStart + i / perSector) + 4 * (i % perSector), i < miniFat.size() ? miniFat[i] : kFreeSect);
  // With no mini stream the root's start is the end marker, which is no place to copy to.
  if (!mini.empty()) std::memcpy(sector(entries[0].start), mini.data(), mini.size());
  for (auto& d : entries)
    if (d.node->type == kStream && d.size >= kMiniCutoff) std::memcpy(sector(d.start), d.node->StreamData(), d.node->StreamSize());
  return out;
}

}  // namespace cfb::detail
