/*
 * Backs the run-time class checks and the name lookup: a walk along base-class links and a map
 * from stored name to class record.
 */
#include "platform/archive/Object.h"

namespace archive {

const RuntimeClass Object::classInfo{"CObject", kNoSchema, nullptr, nullptr};

void Object::Serialize(Archive&) {}

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* other) const {
  for (const RuntimeClass* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

Registry& Registry::Instance() {
  // Built on first use, so registrations made during static initialisation of other source files
  // find it ready.
  static Registry r;
  return r;
}

void Registry::Add(const RuntimeClass* c) {
  if (c && c->name) classes_.emplace(c->name, c);
}

const RuntimeClass* Registry::Find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

}  // namespace archive
