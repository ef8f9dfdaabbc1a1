#pragma once
// The compound-file format on disk: a header, a sector allocation table (FAT) reached through the
// DIFAT, a directory of 128-byte entries holding one red-black tree of names per storage, a mini
// stream of 64-byte sectors for streams under 4096 bytes, and the sectors of the larger streams.
//
// `Parse` turns a whole file image into a tree of `Node`s and checks everything it reads: every
// sector number lies inside the file, no chain runs in a loop or shares a sector with another,
// every stream size is covered by its chain, every directory link stays inside the directory and is
// visited once. `Serialize` writes a tree as version 3 (512-byte sectors); version 4 (4096-byte
// sectors) is read too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Bytes.h"
#include "platform/cfb/Status.h"

namespace cfb::detail {

enum NodeType : uint8_t { kEmpty = 0, kStorage = 1, kStream = 2, kRoot = 5 };

inline constexpr size_t kMaxNameLength = 31;   // UTF-16 units, without the terminating zero
inline constexpr size_t kMaxDepth = 64;        // nested storages below the root
inline constexpr uint64_t kMaxStreamSize = 0x7FFFFFFFu;  // what a version 3 file can address

struct Node {
  std::u16string name;
  NodeType type = kStorage;
  uint8_t clsid[16] = {};
  uint32_t stateBits = 0;
  uint64_t created = 0;
  uint64_t modified = 0;
  std::vector<std::unique_ptr<Node>> children;  // storages and the root only
  // A stream's bytes: its own `data`, or, as read from a file, a run of the file's image (which
  // `image` keeps) until the stream first changes. The large pictures of a skin are read without
  // a copy of each.
  base::Bytes data;
  std::shared_ptr<const uint8_t> image;
  size_t viewOffset = 0, viewSize = 0;
  Node* parent = nullptr;
  int openCount = 0;  // storage and stream objects open on this node (clones included)

  bool IsStorage() const { return type == kStorage || type == kRoot; }
  const uint8_t* StreamData() const { return image ? image.get() + viewOffset : data.data(); }
  size_t StreamSize() const { return image ? viewSize : data.size(); }
  // The bytes as the stream's own, for a change.
  base::Bytes& Own();
  Node* Find(const std::u16string& n) const;
  // Adds `child` in name order; the caller has checked that the name is free.
  Node* Add(std::unique_ptr<Node> child);
  void Remove(Node* child);
};

// The format's name order: shorter names first, then code unit by code unit in upper case.
int CompareNames(const std::u16string& a, const std::u16string& b);
// Names the format cannot hold: empty, longer than 31 units, or holding '/', '\', ':' or '!'.
bool IsValidName(const std::u16string& n);

// Parses a file image into `root` (a node of type kRoot). kFileAlreadyExists when the data is no
// compound file; kInvalidHeader or kDocfileCorrupt when it is damaged.
Status Parse(const uint8_t* data, size_t size, Node& root);
// The same; the streams whose sectors follow one another in `image` keep their bytes there.
Status Parse(std::shared_ptr<const uint8_t> image, size_t size, Node& root);
// The version 3 image of a tree.
base::Bytes Serialize(const Node& root);

}  // namespace cfb::detail
