#pragma once
// Compound files (structured storage) in place of the system's storage service.
//
// Model. A compound file is a tree: storages (folders) hold storages and streams (byte sequences),
// each named by up to 31 UTF-16 units, looked up without regard to letter case but kept as
// written. Opening a file reads the whole tree into memory; every change stays in memory until the
// file is written. Writing always writes the whole file to a temporary file in the same folder,
// flushes it and renames it over the old one, so an interrupted write never damages the file.
//   - Transacted root (`transacted`): the file is written on `Commit` of the root; a root released
//     without commit leaves the file as it was.
//   - Direct root: the file is written on any `Commit` and when the root's last reference goes.
// A write opening of a file holds an exclusive `flock` on it for the root's life; another opening
// for writing (in this process or another) gets `kShareViolation`. Read openings take no lock: they
// see the file as it was last written.
//
// Objects are reference counted (`AddRef`/`Release`, a new object comes with one reference, `Ref`
// holds one). Every storage and stream holds a reference to the storage above it, so the root
// lives while anything below it is open. An element can be open only once at a time (a stream's
// clones share its opening); opening it again, or replacing or destroying it while it is open,
// fails with `kAccessDenied`.
//
// Not thread-safe: one thread uses a file's objects at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cfb/Status.h"

namespace cfb {

// Opening modes, with the storage service's values.
enum Mode : unsigned {
  read = 0x0,
  write = 0x1,
  readWrite = 0x2,
  shareExclusive = 0x10,
  create = 0x1000,
  transacted = 0x10000,
  priority = 0x40000,
};

class Object {
 public:
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  long RefCount() const { return refs_; }

 protected:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 private:
  long refs_ = 1;
};

// Holds one reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Shares `p` (adds a reference).
  explicit Ref(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller owned.
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset() {
    if (T* p = p_) {
      p_ = nullptr;
      p->Release();
    }
  }
  // Gives up the reference without releasing it.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

namespace detail {
struct Node;
struct Document;
}  // namespace detail

enum ElementType : uint8_t { storageElement = 1, streamElement = 2, rootElement = 5 };

struct ElementInfo {
  std::u16string name;  // a root's name is its file path
  ElementType type = storageElement;
  uint64_t size = 0;  // streams
};

class Stream;

class Storage : public Object {
 public:
  // `mode`: read or readWrite; `create` replaces an element of the same name.
  Status OpenStorage(const std::u16string& name, unsigned mode, Ref<Storage>& out);
  Status CreateStorage(const std::u16string& name, unsigned mode, Ref<Storage>& out);
  Status OpenStream(const std::u16string& name, unsigned mode, Ref<Stream>& out);
  Status CreateStream(const std::u16string& name, unsigned mode, Ref<Stream>& out);
  Status DestroyElement(const std::u16string& name);
  // The elements directly inside, in the format's name order.
  Status EnumElements(std::vector<ElementInfo>& out) const;
  // Writes the file: always for a direct root; for a transacted one, on the root's commit only.
  Status Commit();
  Status Stat(ElementInfo& out) const;
  bool IsWritable() const { return writable_; }
  bool IsRoot() const { return !parent_; }
  // The real path of the compound file that holds this storage.
  const std::string& FilePath() const;

 private:
  friend class Stream;
  friend Status OpenFile(const std::string&, unsigned, Ref<Storage>&);
  friend Status CreateFile(const std::string&, unsigned, Ref<Storage>&);
  friend Status CreateInMemory(Ref<Storage>&);
  Storage(std::shared_ptr<detail::Document> doc, detail::Node* node, Ref<Storage> parent, bool writable);
  ~Storage() override;
  Status Check(const std::u16string& name, unsigned mode) const;
  Status MakeRoom(const std::u16string& name, unsigned mode);
  Status Lookup(const std::u16string& name, unsigned mode, uint8_t type, detail::Node*& found) const;

  std::shared_ptr<detail::Document> doc_;
  detail::Node* node_;
  Ref<Storage> parent_;
  bool writable_;
};

class Stream : public Object {
 public:
  enum Origin { fromBegin = 0, fromCurrent = 1, fromEnd = 2 };
  // Reads up to `n` bytes at the position; `*got` is the count read (0 at the end).
  Status Read(void* buf, size_t n, size_t* got);
  Status Write(const void* buf, size_t n, size_t* written = nullptr);
  // A position before the start fails; one past the end is allowed (a write there fills with zeros).
  Status Seek(int64_t offset, Origin origin, uint64_t* newPos = nullptr);
  Status SetSize(uint64_t size);
  // A new stream on the same data with its own position (starting at this one's) and access.
  Status Clone(Ref<Stream>& out);
  uint64_t Size() const;
  uint64_t Position() const { return pos_; }
  Status Stat(ElementInfo& out) const;
  bool IsWritable() const { return writable_; }

 private:
  friend class Storage;
  Stream(Ref<Storage> parent, detail::Node* node, bool writable);
  ~Stream() override;

  Ref<Storage> parent_;
  detail::Node* node_;
  bool writable_;
  uint64_t pos_ = 0;
};

// Opens an existing compound file. `mode`: read (with or without priority), or readWrite with
// shareExclusive, with or without transacted.
Status OpenFile(const std::string& path, unsigned mode, Ref<Storage>& out);
// Creates a compound file, replacing one of that name (once written). The file exists, as an empty
// compound file, from the moment of the call.
Status CreateFile(const std::string& path, unsigned mode, Ref<Storage>& out);

// A writable root that lives in memory only (tests, decoding bytes already read); commits keep
// the changes in memory.
Status CreateInMemory(Ref<Storage>& out);

// Element names and paths are kept in an ANSI code page inside the system; this is the one used
// to convert them (1252 unless set).
void SetNameCodePage(unsigned codePage);
unsigned NameCodePage();
std::u16string NameFromAnsi(const std::string& name);
std::string NameToAnsi(const std::u16string& name);

}  // namespace cfb
