#pragma once
// Runtime classes and the object base of everything the archive stores as an object.
//
// Model: every serialisable class has one static `RuntimeClass` (its name, its schema, a factory
// and its base class). Classes with a factory register themselves in the `Registry` when the
// program starts, so an archive can make an object again from the class name it finds in a class
// record. `Object` is the common base: it answers its runtime class and has the `Serialize` hook.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace archive {

class Archive;
class Object;

// Schema flag of classes that accept older schemas; the reader hands the stored schema over
// through `Archive::GetObjectSchema` instead of refusing it.
constexpr uint32_t kVersionableSchema = 0x80000000u;
// Schema of classes that are created at run time but never stored.
constexpr uint32_t kNoSchema = 0xFFFF;

struct RuntimeClass {
  const char* name;
  uint32_t schema;                 // low 16 bits stored; may carry kVersionableSchema
  Object* (*factory)();            // null for classes that cannot be made from their name
  const RuntimeClass* base;        // null for Object itself

  Object* CreateObject() const { return factory ? factory() : nullptr; }
  bool IsDerivedFrom(const RuntimeClass* other) const;
  uint16_t StoredSchema() const { return uint16_t(schema & 0xFFFF); }
  bool Versionable() const { return (schema & kVersionableSchema) != 0; }
};

// Class names to classes; filled before the program's main work begins, then only read.
class Registry {
 public:
  static Registry& Instance();
  // Keeps the first class registered under a name.
  void Add(const RuntimeClass* c);
  const RuntimeClass* Find(std::string_view name) const;

 private:
  std::map<std::string, const RuntimeClass*, std::less<>> classes_;
};

// Registers a class when the program starts (one static instance per class).
struct AutoRegister {
  explicit AutoRegister(const RuntimeClass* c) { Registry::Instance().Add(c); }
};

class Object {
 public:
  virtual ~Object() = default;
  virtual const RuntimeClass* GetRuntimeClass() const { return &classInfo; }
  // Writes or reads the object's own data (no class tag); the default has none.
  virtual void Serialize(Archive& ar);
  bool IsKindOf(const RuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

  static const RuntimeClass classInfo;
};

}  // namespace archive

// The framework's names, so the course code reads as it was designed.
using CObject = archive::Object;
using CRuntimeClass = archive::RuntimeClass;

#define VLS_ARCHIVE_CAT2(a, b) a##b
#define VLS_ARCHIVE_CAT(a, b) VLS_ARCHIVE_CAT2(a, b)

#define VLS_RUNTIME_CLASS(cls) (&cls::classInfo)

// In the class body of a class that has a runtime class.
#define VLS_DECLARE_DYNAMIC(cls)                                 \
 public:                                                         \
  static const ::archive::RuntimeClass classInfo;                \
  const ::archive::RuntimeClass* GetRuntimeClass() const override { return &classInfo; }

// ... of a class that can also be made from its runtime class (and read from an archive).
#define VLS_DECLARE_SERIAL(cls) \
  VLS_DECLARE_DYNAMIC(cls)      \
  static ::archive::Object* CreateObject() { return new cls; }

#define VLS_DECLARE_DYNCREATE(cls) VLS_DECLARE_SERIAL(cls)

// In one source file. `name` is the stored class name (the class's own name without namespace).
#define VLS_IMPLEMENT_DYNAMIC_NAMED(cls, basecls, name) \
  const ::archive::RuntimeClass cls::classInfo{name, ::archive::kNoSchema, nullptr, &basecls::classInfo};

#define VLS_IMPLEMENT_SERIAL_NAMED(cls, basecls, schema, name)                                   \
  const ::archive::RuntimeClass cls::classInfo{name, schema, &cls::CreateObject, &basecls::classInfo}; \
  static const ::archive::AutoRegister VLS_ARCHIVE_CAT(vlsAutoRegister_, __COUNTER__){&cls::classInfo};

#define VLS_IMPLEMENT_DYNAMIC(cls, basecls) VLS_IMPLEMENT_DYNAMIC_NAMED(cls, basecls, #cls)
#define VLS_IMPLEMENT_SERIAL(cls, basecls, schema) VLS_IMPLEMENT_SERIAL_NAMED(cls, basecls, schema, #cls)
#define VLS_IMPLEMENT_DYNCREATE(cls, basecls) VLS_IMPLEMENT_SERIAL_NAMED(cls, basecls, ::archive::kNoSchema, #cls)
