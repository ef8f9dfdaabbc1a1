#pragma once
// A serialisable tree that exercises every part of the archive reader: numbers, strings,
// date-times, owned child arrays and references to objects read earlier.
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/DateTime.h"

class CFuzzNode : public archive::Object {
  VLS_DECLARE_SERIAL(CFuzzNode)
 public:
  void Serialize(archive::Archive& ar) override;

  int32_t value = 0;
  std::string name;
  archive::DateTime when;
  std::vector<std::unique_ptr<CFuzzNode>> children;
  archive::Object* peer = nullptr;          // not owned unless ownedPeer holds it
  std::unique_ptr<archive::Object> ownedPeer;
};

// Record kinds of the fuzz input: one selector byte, then the record through a fresh archive.
enum FuzzRecord : uint8_t { fuzzTree = 0, fuzzStrings = 1, fuzzContexte = 2, fuzzPronon = 3, fuzzCount = 4 };
