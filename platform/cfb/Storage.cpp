/*
 * Opens, edits and saves compound files as a tree of nodes in memory. OpenFile reads and parses a
 * file into a Document, while CreateFile and CreateInMemory start from an empty root. Storage
 * objects share that Document, and Stream objects reach it through their storage. Each object
 * raises its node's openCount, by which elements in use are refused to others. Changes touch the
 * tree and set `dirty`; Document::Save then writes a new file, locks it and renames it over the
 * old one.
 */
#include "platform/cfb/Storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/cfb/Format.h"

namespace cfb {
namespace detail {

// One open compound file: its tree and, for a write opening, the descriptor holding the lock.
struct Document {
  std::string path;
  // Stays open for the life of a write opening, because closing it releases the flock; -1 for read
  // openings and trees in memory.
  int fd = -1;
  bool writable = false;
  bool transacted = false;
  bool dirty = false;
  Node root;

  ~Document() {
    if (fd >= 0) ::close(fd);
  }
  Status Save();
};

namespace {

// Loops because write may take fewer bytes than asked or be interrupted by a signal before it
// takes any.
Status WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? kWriteFault : StatusFromErrno(errno);
    }
    p += r;
    n -= size_t(r);
  }
  return kOk;
}

// The folder whose entry a rename changes: "a.dat" gives ".", "/a.dat" gives "/", and "/d/a.dat"
// gives "/d".
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Locks `fd` and checks that it is still the file named `path` (a writer may have renamed a new
// file over it meanwhile); reopens and tries again when not.
Status LockFile(int& fd, const std::string& path, int flags) {
  // Each failing return leaves `fd` closed and set to a negative value, so callers just pass the
  // status on. After eight rounds of losing the race the file counts as shared.
  for (int tries = 0; tries < 8; ++tries) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, since close may overwrite errno.
      const int err = errno;
      ::close(fd);
      fd = -1;
      return err == EWOULDBLOCK ? kShareViolation : StatusFromErrno(err);
    }
    struct stat held, named;
    // Device and inode together identify a file. If they differ, or the name is gone, the lock is
    // on a file that no longer has this name, and saving would overwrite someone else's newer one.
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return kOk;
    ::close(fd);
    fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return StatusFromErrno(errno);
  }
  ::close(fd);
  fd = -1;
  return kShareViolation;
}

// The whole file into memory of its own. The memory is mapped with its pages already in place:
// filling a fresh buffer page by page cost more than the read itself (a skin is several MB).
Status ReadAll(int fd, std::shared_ptr<const uint8_t>& out, size_t& size) {
  out.reset();
  size = 0;
  struct stat st;
  if (::fstat(fd, &st) != 0) return StatusFromErrno(errno);
  // A directory can be opened for reading, so open alone does not rule it out.
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  // An empty file succeeds with a null pointer and size 0, which leaves the verdict to Parse.
  if (st.st_size <= 0) return kOk;
  if (uint64_t(st.st_size) > SIZE_MAX / 2) return kInsufficientMemory;
  const size_t length = size_t(st.st_size);
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) return kInsufficientMemory;
  auto* bytes = static_cast<uint8_t*>(p);
  try {
    out = std::shared_ptr<const uint8_t>(bytes, [length](const uint8_t* q) { ::munmap(const_cast<uint8_t*>(q), length); });
  } catch (const std::bad_alloc&) {
    ::munmap(p, length);
    return kInsufficientMemory;
  }
  size_t got = 0;
  while (got < length) {
    // pread may return less than asked, so each round continues at `got`; it does not move the
    // descriptor's own position.
    ssize_t r = ::pread(fd, bytes + got, length - got, off_t(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      out.reset();
      return kReadFault;
    }
    if (r == 0) break;
    got += size_t(r);
  }
  size = got;  // a file that shrank meanwhile: what it still held
  return kOk;
}

// Shared by all name conversions in the process. A change affects later conversions only; names
// already in a tree are UTF-16 and stay as they are.
unsigned g_codePage = 1252;

}  // namespace

// Until the rename succeeds, the old file, its lock and `dirty` are untouched, so a failed save
// can be tried again.
Status Document::Save() {
  if (path.empty()) {  // in memory only
    dirty = false;
    return kOk;
  }
  base::Bytes image;
  try {
    image = Serialize(root);
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  }
  // The temporary file sits beside the target because rename works only within one file system.
  // mkostemp replaces the X's in `tmp` itself, which then holds the real name.
  std::string tmp = path + ".tmp-XXXXXX";
  int t = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (t < 0) return StatusFromErrno(errno);
  // mkostemp creates files with mode 0600, so the permission bits are taken from the file being
  // replaced.
  struct stat st;
  ::fchmod(t, (fd >= 0 && ::fstat(fd, &st) == 0) ? (st.st_mode & 07777) : base::NewFileMode());
  // Each step runs only if the ones before it succeeded. The data is flushed before the rename, so
  // the name never points to contents that are not yet on disk.
  Status s = WriteAll(t, image.data(), image.size());
  if (Succeeded(s) && ::fsync(t) != 0) s = errno == EIO ? kWriteFault : StatusFromErrno(errno);
  // The new file is locked before it takes the name, so no other writer slips in between.
  if (Succeeded(s) && ::flock(t, LOCK_EX | LOCK_NB) != 0) s = StatusFromErrno(errno);
  if (Succeeded(s) && ::rename(tmp.c_str(), path.c_str()) != 0) s = StatusFromErrno(errno);
  if (Failed(s)) {
    ::close(t);
    ::unlink(tmp.c_str());
    return s;
  }
  // Flushing the folder makes the rename itself durable. The new file is already in place by now,
  // so this step does not affect the result.
  int d = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  // The old lock goes only after the new file is locked and named. A writer that opened the old
  // file and now gets its lock sees another inode under the name in LockFile, and reopens.
  if (fd >= 0) ::close(fd);
  fd = t;
  dirty = false;
  return kOk;
}

}  // namespace detail

using detail::Node;

// --- Storage ---

Storage::Storage(std::shared_ptr<detail::Document> doc, Node* node, Ref<Storage> parent, bool writable)
    : doc_(std::move(doc)), node_(node), parent_(std::move(parent)), writable_(writable) {
  // Pairs with the decrement in the destructor. The node pointer is not owned; it stays valid
  // because `doc_` keeps the tree and nodes with a nonzero count are not removed.
  ++node_->openCount;
}

// Only a direct root saves here. Everything opened below holds a reference up to the root, so this
// runs after the last of them has closed and the tree is final. A transacted root drops its
// uncommitted changes with the tree.
Storage::~Storage() {
  --node_->openCount;
  if (!parent_ && doc_->writable && !doc_->transacted && doc_->dirty) doc_->Save();  // nobody to tell on failure
}

const std::string& Storage::FilePath() const { return doc_->path; }

Status Storage::Check(const std::u16string& name, unsigned mode) const {
  if (!detail::IsValidName(name)) return kInvalidName;
  // Access can only narrow on the way down: a read-only storage hands out no writable element.
  if ((mode & (write | readWrite)) && !writable_) return kAccessDenied;
  return kOk;
}

// Clears the way for a new element of `name`: fails when one is there without `create` or open.
Status Storage::MakeRoom(const std::u16string& name, unsigned mode) {
  if (!writable_) return kAccessDenied;
  if (Node* old = node_->Find(name)) {
    if (!(mode & create)) return kFileAlreadyExists;
    // Checking this one node covers its whole subtree, since anything open below keeps the
    // storages above it open too.
    if (old->openCount > 0) return kAccessDenied;
    node_->Remove(old);
    doc_->dirty = true;
  }
  return kOk;
}

// An element of the other type counts as not found. `found` is null unless the call succeeds.
Status Storage::Lookup(const std::u16string& name, unsigned mode, uint8_t type, Node*& found) const {
  found = nullptr;
  if (Status s = Check(name, mode); Failed(s)) return s;
  Node* n = node_->Find(name);
  if (!n || n->type != type) return kFileNotFound;
  if (n->openCount > 0) return kAccessDenied;
  found = n;
  return kOk;
}

Status Storage::OpenStorage(const std::u16string& name, unsigned mode, Ref<Storage>& out) {
  // Whatever `out` held is released first; if that was the only opening of this same element, it
  // can be opened again into the same variable.
  out.Reset();
  Node* n;
  if (Status s = Lookup(name, mode, detail::kStorage, n); Failed(s)) return s;
  // A new object starts with one reference, which Adopt takes over; the Ref constructor would add
  // a second one that nobody releases. Ref<Storage>(this) does add one, for the child to hold its
  // parent.
  out = Ref<Storage>::Adopt(new Storage(doc_, n, Ref<Storage>(this), (mode & (write | readWrite)) != 0));
  return kOk;
}

Status Storage::CreateStorage(const std::u16string& name, unsigned mode, Ref<Storage>& out) {
  out.Reset();
  if (Status s = Check(name, mode); Failed(s)) return s;
  // Counts the steps up to the root, which is level 0, so a storage at level 64 can hold no
  // further storage. This comes before MakeRoom, so a refused call does not delete the element it
  // would have replaced.
  size_t depth = 0;
  for (Node* p = node_; p->parent; p = p->parent) ++depth;
  if (depth >= detail::kMaxDepth) return kInvalidFunction;
  if (Status s = MakeRoom(name, mode); Failed(s)) return s;
  auto n = std::make_unique<Node>();
  n->name = name;
  n->type = detail::kStorage;
  Node* added = node_->Add(std::move(n));
  doc_->dirty = true;
  // A created element is writable whatever `mode` says, as MakeRoom has already required a
  // writable storage.
  out = Ref<Storage>::Adopt(new Storage(doc_, added, Ref<Storage>(this), true));
  return kOk;
}

Status Storage::OpenStream(const std::u16string& name, unsigned mode, Ref<Stream>& out) {
  out.Reset();
  Node* n;
  if (Status s = Lookup(name, mode, detail::kStream, n); Failed(s)) return s;
  out = Ref<Stream>::Adopt(new Stream(Ref<Storage>(this), n, (mode & (write | readWrite)) != 0));
  return kOk;
}

Status Storage::CreateStream(const std::u16string& name, unsigned mode, Ref<Stream>& out) {
  out.Reset();
  if (Status s = Check(name, mode); Failed(s)) return s;
  if (Status s = MakeRoom(name, mode); Failed(s)) return s;
  auto n = std::make_unique<Node>();
  n->name = name;
  n->type = detail::kStream;
  Node* added = node_->Add(std::move(n));
  doc_->dirty = true;
  out = Ref<Stream>::Adopt(new Stream(Ref<Storage>(this), added, true));
  return kOk;
}

Status Storage::DestroyElement(const std::u16string& name) {
  if (!writable_) return kAccessDenied;
  if (!detail::IsValidName(name)) return kInvalidName;
  Node* n = node_->Find(name);
  if (!n) return kFileNotFound;
  if (n->openCount > 0) return kAccessDenied;
  node_->Remove(n);
  doc_->dirty = true;
  return kOk;
}

Status Storage::EnumElements(std::vector<ElementInfo>& out) const {
  out.clear();
  // Children are kept in name order by Node::Add, so no sorting is needed. The entries are copies
  // and stay valid when the tree changes.
  for (auto& c : node_->children)
    out.push_back({c->name, c->type == detail::kStream ? streamElement : storageElement, c->StreamSize()});
  return kOk;
}

Status Storage::Commit() {
  // A commit through a read-only object has nothing to write and counts as success.
  if (!doc_->writable || !writable_) return kOk;
  if (parent_ && doc_->transacted) return kOk;  // the root's commit writes it
  // Writes the whole tree, not just this storage's part, and does so even when `dirty` is clear.
  return doc_->Save();
}

Status Storage::Stat(ElementInfo& out) const {
  if (!parent_) {
    out = {base::Utf8ToUtf16(doc_->path), rootElement, 0};
  } else {
    out = {node_->name, storageElement, 0};
  }
  return kOk;
}

// --- Stream ---

Stream::Stream(Ref<Storage> parent, Node* node, bool writable) : parent_(std::move(parent)), node_(node), writable_(writable) {
  ++node_->openCount;
}

Stream::~Stream() { --node_->openCount; }

uint64_t Stream::Size() const { return node_->StreamSize(); }

Status Stream::Read(void* buf, size_t n, size_t* got) {
  const size_t size = node_->StreamSize();
  // At or past the end this gives 0 and still succeeds. With 100 bytes, position 90 and n = 20, it
  // reads 10 and moves to 100.
  size_t k = pos_ >= size ? 0 : std::min<uint64_t>(n, size - pos_);
  if (k) std::memcpy(buf, node_->StreamData() + pos_, k);
  pos_ += k;
  if (got) *got = k;
  return kOk;
}

Status Stream::Write(const void* buf, size_t n, size_t* written) {
  if (written) *written = 0;
  if (!writable_) return kAccessDenied;
  if (n == 0) return kOk;
  // The position is tested first so that the subtraction cannot wrap below zero.
  if (pos_ > detail::kMaxStreamSize || n > detail::kMaxStreamSize - pos_) return kMediumFull;
  try {
    auto& d = node_->Own();
    // Grows but never shrinks. With 10 bytes, position 15 and n = 5, the size becomes 20 and bytes
    // 10 to 14 are zero.
    if (pos_ + n > d.size()) d.resize(size_t(pos_ + n), 0);
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  }
  std::memcpy(node_->data.data() + pos_, buf, n);
  pos_ += n;
  parent_->doc_->dirty = true;
  if (written) *written = n;
  return kOk;
}

Status Stream::Seek(int64_t offset, Origin origin, uint64_t* newPos) {
  int64_t base = origin == fromBegin ? 0 : origin == fromCurrent ? int64_t(pos_) : int64_t(node_->StreamSize());
  if (origin != fromBegin && origin != fromCurrent && origin != fromEnd) return kInvalidFunction;
  // `base` is never negative, so adding a negative offset cannot overflow, and a positive one is
  // compared by subtraction. In a stream of 100 bytes, -10 from the end gives 90 and -101 fails,
  // leaving the position as it was.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base)) return kInvalidFunction;
  pos_ = uint64_t(base + offset);
  if (newPos) *newPos = pos_;
  return kOk;
}

// Positions are not adjusted. After a cut from 100 bytes to 50, a stream at 80 reads nothing, and
// a write of 10 there makes the size 90 with zeros from 50 to 79.
Status Stream::SetSize(uint64_t size) {
  if (!writable_) return kAccessDenied;
  if (size > detail::kMaxStreamSize) return kMediumFull;
  try {
    node_->Own().resize(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  }
  parent_->doc_->dirty = true;
  return kOk;
}

Status Stream::Clone(Ref<Stream>& out) {
  // Raises openCount again, so the element stays in use until the last clone is released. Clones
  // share one node and see each other's writes at once.
  out = Ref<Stream>::Adopt(new Stream(parent_, node_, writable_));
  out->pos_ = pos_;
  return kOk;
}

Status Stream::Stat(ElementInfo& out) const {
  out = {node_->name, streamElement, node_->StreamSize()};
  return kOk;
}

// --- files ---

Status OpenFile(const std::string& path, unsigned mode, Ref<Storage>& out) {
  out.Reset();
  const bool writable = (mode & (write | readWrite)) != 0;
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return StatusFromErrno(errno);
  if (writable) {
    if (Status s = detail::LockFile(fd, path, flags); Failed(s)) return s;
  }
  // From here on the Document owns the descriptor, and its destructor closes it on the error
  // returns below.
  auto doc = std::make_shared<detail::Document>();
  doc->fd = fd;
  doc->path = path;
  doc->writable = writable;
  doc->transacted = (mode & transacted) != 0;
  std::shared_ptr<const uint8_t> image;
  size_t size = 0;
  if (Status s = detail::ReadAll(fd, image, size); Failed(s)) return s;
  if (Status s = detail::Parse(std::move(image), size, doc->root); Failed(s)) return s;
  // The contents are in memory now, so a read opening no longer needs the descriptor; a write
  // opening keeps it for the lock.
  if (!writable) {
    ::close(doc->fd);
    doc->fd = -1;
  }
  // Taken before `doc` is moved from. The Document itself does not move, so the address stays
  // good.
  Node* root = &doc->root;
  out = Ref<Storage>::Adopt(new Storage(std::move(doc), root, nullptr, writable));
  return kOk;
}

Status CreateFile(const std::string& path, unsigned mode, Ref<Storage>& out) {
  out.Reset();
  // With O_CREAT among the flags, LockFile can also create the file anew if the name vanishes
  // before the lock is confirmed.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return StatusFromErrno(errno);
  if (Status s = detail::LockFile(fd, path, flags); Failed(s)) return s;
  auto doc = std::make_shared<detail::Document>();
  doc->fd = fd;
  doc->path = path;
  doc->writable = true;
  doc->transacted = (mode & transacted) != 0;
  doc->dirty = true;  // a direct root replaces the old file even when nothing is added
  doc->root.type = detail::kRoot;
  doc->root.name = u"Root Entry";
  struct stat st;
  // Existing contents are left alone until a save replaces them, so a transacted root released
  // without commit keeps the old file.
  if (::fstat(fd, &st) == 0 && st.st_size == 0) {
    // A new file is a valid, empty compound file at once.
    const base::Bytes empty = detail::Serialize(doc->root);
    Status s = detail::WriteAll(fd, empty.data(), empty.size());
    if (Failed(s)) return s;
  }
  Node* root = &doc->root;
  out = Ref<Storage>::Adopt(new Storage(std::move(doc), root, nullptr, true));
  return kOk;
}

Status CreateInMemory(Ref<Storage>& out) {
  auto doc = std::make_shared<detail::Document>();
  doc->writable = true;
  // Keeps the destructor from saving; an explicit Commit reaches Save, which only clears `dirty`
  // when there is no path.
  doc->transacted = true;
  doc->root.type = detail::kRoot;
  doc->root.name = u"Root Entry";
  Node* root = &doc->root;
  out = Ref<Storage>::Adopt(new Storage(std::move(doc), root, nullptr, true));
  return kOk;
}

void SetNameCodePage(unsigned codePage) { detail::g_codePage = codePage; }
unsigned NameCodePage() { return detail::g_codePage; }
std::u16string NameFromAnsi(const std::string& name) { return base::ToUtf16(detail::g_codePage, name); }
std::string NameToAnsi(const std::u16string& name) { return base::FromUtf16(detail::g_codePage, name); }

}  // namespace cfb
