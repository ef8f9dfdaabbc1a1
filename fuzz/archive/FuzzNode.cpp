/*
 * Writes and reads a node's fields in one fixed order.
 */
#include "fuzz/archive/FuzzNode.h"

VLS_IMPLEMENT_SERIAL(CFuzzNode, archive::Object, 1)

void CFuzzNode::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar << value << name << when;
    archive::SerializeObjects(ar, children);
    ar.WriteObject(peer);
  } else {
    ar >> value >> name >> when;
    archive::SerializeObjects(ar, children);
    bool fresh = false;
    peer = ar.ReadObject(nullptr, &fresh);
    // A back-reference gives an object that already has an owner, so only a fresh one is kept.
    if (fresh) ownedPeer.reset(peer);
  }
}
