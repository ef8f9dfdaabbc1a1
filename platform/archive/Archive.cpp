/*
 * Moves numbers, strings, counts and object graphs between memory and a stream through one buffer,
 * in a single direction fixed at construction. Storing fills the buffer up to `cur_` and Flush
 * empties it; loading consumes from `cur_` to `max_` and Flush seeks the stream back over what was
 * not used. Classes and objects are numbered in the order they first appear, by `storeMap_` when
 * writing and `loadArray_` when reading, so both sides must register entries at the same points or
 * every later reference goes astray. Close has to come before the stream is used directly again.
 */
#include "platform/archive/Archive.h"

#include <algorithm>

namespace archive {

static_assert(std::endian::native == std::endian::little, "the archive writes host numbers as they are");

namespace {
[[noreturn]] void EndOfFile(const std::string& name) {
  base::FileException::Throw(base::FileException::endOfFile, name);
}
}  // namespace

ArchiveException::ArchiveException(Cause cause, std::string fileName)
    : base::FileException(base::FileException::invalidFile, -1, std::move(fileName)), m_archiveCause(cause) {}

const char* ArchiveException::ArchiveCauseName(Cause c) {
  // Indexed by the numeric value of Cause, so the order must follow the enum.
  static const char* const names[] = {"none",      "genericException", "readOnly", "endOfFile",
                                      "writeOnly", "badIndex",         "badClass", "badSchema"};
  int i = int(c);
  return (i >= 0 && i <= badSchema) ? names[i] : "genericException";
}

void ArchiveException::Throw(Cause cause, const std::string& fileName) { throw ArchiveException(cause, fileName); }

Archive::Archive(Stream& stream, Mode mode, size_t bufferSize)
    : stream_(stream), mode_(mode), name_(stream.GetFilePath()) {
  buf_.resize(std::max<size_t>(bufferSize, 16));
  // With this entry in place the array's size equals `mapCount_`, and the first class or object
  // read lands at index 1, as it did when written.
  if (mode_ == load) loadArray_.push_back({});  // index 0: the null object
}

Archive::~Archive() {
  try {
    Close();
  } catch (...) {
  }
}

void Archive::Flush() {
  if (closed_) return;
  if (mode_ == store) {
    if (cur_) {
      size_t n = cur_;
      // Cleared before the write, so that if the stream throws, the destructor's Close does not
      // send the same bytes again.
      cur_ = 0;
      stream_.Write(buf_.data(), n);
    }
  } else if (max_ > cur_) {
    // If 4096 bytes were buffered and 100 used, the stream moves back by 3996.
    int64_t back = int64_t(max_ - cur_);
    cur_ = max_ = 0;
    stream_.Seek(-back, Stream::current);
  } else {
    cur_ = max_ = 0;
  }
}

void Archive::Close() {
  if (closed_) return;
  Flush();
  closed_ = true;
}

// Marking the archive closed keeps the destructor's Close from flushing or moving the stream.
void Archive::Abort() {
  cur_ = max_ = 0;
  closed_ = true;
}

uint64_t Archive::Remaining() const {
  uint64_t len = stream_.GetLength(), pos = stream_.GetPosition();
  // The comparison guards the unsigned subtraction, which would wrap if the position lay beyond
  // the end.
  return (max_ - cur_) + (len > pos ? len - pos : 0);
}

void Archive::Need(uint64_t n) const {
  // The buffered amount is tested first, so the stream is asked for its length only when the
  // buffer alone does not suffice.
  if (n > max_ - cur_ && n > Remaining()) EndOfFile(name_);
}

// `need` must not exceed the buffer's size. At the end of the stream fewer bytes than `need` may
// be present, without an error; the caller has to check.
void Archive::FillBuffer(size_t need) {
  // Keep the unread tail, then top the buffer up from the stream.
  if (cur_ > 0) {
    std::memmove(buf_.data(), buf_.data() + cur_, max_ - cur_);
    max_ -= cur_;
    cur_ = 0;
  }
  while (max_ < need) {
    size_t got = stream_.Read(buf_.data() + max_, buf_.size() - max_);
    if (got == 0) break;
    max_ += got;
  }
}

size_t Archive::Read(void* out, size_t n) {
  if (mode_ != load) ArchiveException::Throw(ArchiveException::writeOnly, name_);
  auto* p = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    // The stream is touched only when the buffer is used up, so buffered bytes are always
    // delivered before newer ones.
    if (cur_ == max_) {
      size_t left = n - done;
      if (left >= buf_.size()) {  // large reads bypass the buffer
        size_t got = stream_.Read(p + done, left);
        if (got == 0) break;
        done += got;
        continue;
      }
      FillBuffer(1);
      if (cur_ == max_) break;
    }
    size_t k = std::min(n - done, max_ - cur_);
    std::memcpy(p + done, buf_.data() + cur_, k);
    cur_ += k;
    done += k;
  }
  return done;
}

void Archive::ReadExact(void* out, size_t n) {
  if (Read(out, n) != n) EndOfFile(name_);
}

void Archive::Write(const void* in, size_t n) {
  if (mode_ != store) ArchiveException::Throw(ArchiveException::readOnly, name_);
  // Without this check, bytes written after Close would stay in the buffer and be lost silently,
  // since Flush does nothing on a closed archive.
  if (closed_) ArchiveException::Throw(ArchiveException::genericException, name_);
  auto* p = static_cast<const uint8_t*>(in);
  while (n) {
    if (cur_ == buf_.size()) Flush();
    // Going past the buffer is allowed only while it is empty, or the bytes would overtake earlier
    // ones. With a 4096-byte buffer holding 4000, a write of 5000 first adds 96, flushes, then
    // sends the remaining 4904 directly.
    if (cur_ == 0 && n >= buf_.size()) {
      stream_.Write(p, n);
      return;
    }
    size_t k = std::min(n, buf_.size() - cur_);
    std::memcpy(buf_.data() + cur_, p, k);
    cur_ += k;
    p += k;
    n -= k;
  }
}

// A length of 254 takes one byte, and 300 becomes FF 2C 01. 0xFFFE already uses the seven-byte
// form, because ReadStringData takes that 16-bit value for the wide-string mark.
void Archive::WriteStringLength(Archive& ar, uint64_t n) {
  if (n < 255) {
    ar << uint8_t(n);
  } else if (n < 0xFFFE) {
    ar << uint8_t(0xFF) << uint16_t(n);
  } else {
    if (n > 0xFFFFFFFFu) ArchiveException::Throw(ArchiveException::genericException, ar.name_);
    ar << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(n);
  }
}

void Archive::WriteStringData(std::string_view s) {
  WriteStringLength(*this, s.size());
  Write(s.data(), s.size());
}

std::string Archive::ReadStringData() {
  uint8_t b;
  *this >> b;
  uint64_t n = b;
  if (b == 0xFF) {
    uint16_t w;
    *this >> w;
    // 0xFFFE announces a wide-character string, which this system never writes.
    if (w == 0xFFFE) ArchiveException::Throw(ArchiveException::genericException, name_);
    n = w;
    if (w == 0xFFFF) {
      uint32_t d;
      *this >> d;
      n = d;
    }
  }
  // Checked before the allocation, so a damaged length cannot request up to 4 GB.
  Need(n);
  std::string s(size_t(n), '\0');
  ReadExact(s.data(), s.size());
  return s;
}

void Archive::WriteCount(uint64_t n) {
  // 0xFFFF is the escape value, so a count of exactly 65535 needs the long form.
  if (n < 0xFFFF) {
    *this << uint16_t(n);
  } else {
    if (n > 0xFFFFFFFFu) ArchiveException::Throw(ArchiveException::genericException, name_);
    *this << uint16_t(0xFFFF) << uint32_t(n);
  }
}

uint64_t Archive::ReadCount() {
  uint16_t w;
  *this >> w;
  if (w != 0xFFFF) return w;
  uint32_t d;
  *this >> d;
  return d;
}

uint64_t Archive::ReadCount(size_t minElementBytes) {
  uint64_t n = ReadCount();
  // Dividing avoids the overflow that `n * minElementBytes` could have. With 10 bytes left and 2
  // per element, 5 passes and 6 is refused.
  if (minElementBytes && n > Remaining() / minElementBytes) EndOfFile(name_);
  return n;
}

void Archive::CheckCount() {
  if (mapCount_ >= kMaxMapCount) ArchiveException::Throw(ArchiveException::badIndex, name_);
}

// The address is the identity: whatever has been stored must stay alive as long as the archive, or
// a new object at a reused address would be written as a reference to the old one.
void Archive::MapStored(const void* p) {
  CheckCount();
  storeMap_[p] = mapCount_++;
}

bool Archive::WriteReference(const void* p, uint16_t shortFlag, uint32_t longFlag) {
  auto it = storeMap_.find(p);
  if (it == storeMap_.end()) return false;
  uint32_t idx = it->second;
  // From 0x7FFF on, a short tag would collide with `kBigObjectTag` or, with the class bit set,
  // `kNewClassTag`. Class index 3 is written as 0x8003.
  if (idx < kBigObjectTag) {
    *this << uint16_t(shortFlag | idx);
  } else {
    *this << kBigObjectTag << uint32_t(longFlag | idx);
  }
  return true;
}

void Archive::WriteClass(const RuntimeClass* c) {
  if (mode_ != store) ArchiveException::Throw(ArchiveException::readOnly, name_);
  if (!c || !c->name || c->StoredSchema() == kNoSchema)
    ArchiveException::Throw(ArchiveException::badClass, name_);
  if (WriteReference(c, kClassTag, kBigClassTag)) return;
  size_t len = std::strlen(c->name);
  if (len > kMaxClassName) ArchiveException::Throw(ArchiveException::badClass, name_);
  *this << kNewClassTag << c->StoredSchema() << uint16_t(len);
  Write(c->name, len);
  MapStored(c);
}

void Archive::WriteObject(const Object* ob) {
  if (mode_ != store) ArchiveException::Throw(ArchiveException::readOnly, name_);
  if (!ob) {
    *this << kNullTag;
    return;
  }
  if (WriteReference(ob, 0, 0)) return;
  WriteClass(ob->GetRuntimeClass());
  // Registered after its class and before its contents, the order ReadObject follows. A first
  // object thus takes index 2 behind its class at 1, and an object that refers back to itself ends
  // in a reference, not endless recursion.
  MapStored(ob);
  const_cast<Object*>(ob)->Serialize(*this);
}

const RuntimeClass* Archive::ReadClass(const RuntimeClass* requested, uint32_t* schema, uint32_t* objectTag) {
  if (mode_ != load) ArchiveException::Throw(ArchiveException::writeOnly, name_);
  uint16_t tag;
  *this >> tag;
  uint32_t obTag;
  if (tag == kBigObjectTag) {
    *this >> obTag;
  } else {
    // Moves the class bit from bit 15 to bit 31, so short and long tags are tested alike: 0x8003
    // becomes 0x80000003.
    obTag = (uint32_t(tag & kClassTag) << 16) | (tag & ~kClassTag);
  }
  if (!(obTag & kBigClassTag)) {
    if (!objectTag) ArchiveException::Throw(ArchiveException::badIndex, name_);
    *objectTag = obTag;
    return nullptr;
  }
  const RuntimeClass* c = nullptr;
  uint32_t stored = 0;
  if (tag == kNewClassTag) {
    uint16_t s, len;
    *this >> s >> len;
    if (len > kMaxClassName) ArchiveException::Throw(ArchiveException::badClass, name_);
    char nameBuf[kMaxClassName + 1];
    ReadExact(nameBuf, len);
    c = Registry::Instance().Find(std::string_view(nameBuf, len));
    if (!c) ArchiveException::Throw(ArchiveException::badClass, name_);
    stored = s;
    if (c->StoredSchema() != s) {
      if (!c->Versionable()) ArchiveException::Throw(ArchiveException::badSchema, name_);
      objectSchema_ = s;
    }
    CheckCount();
    loadArray_.push_back({c, nullptr});
    ++mapCount_;
  } else {
    uint32_t idx = obTag & ~kBigClassTag;
    // Index 0 and entries that hold an object are refused too, as neither names a class.
    if (idx == 0 || idx >= loadArray_.size() || !loadArray_[idx].cls)
      ArchiveException::Throw(ArchiveException::badIndex, name_);
    c = loadArray_[idx].cls;
    stored = c->StoredSchema();
  }
  if (requested && !c->IsDerivedFrom(requested)) ArchiveException::Throw(ArchiveException::badClass, name_);
  if (schema) *schema = stored;
  return c;
}

Object* Archive::ReadObject(const RuntimeClass* requested, bool* fresh) {
  if (fresh) *fresh = false;
  uint32_t schema = 0, obTag = 0;
  const RuntimeClass* c = ReadClass(requested, &schema, &obTag);
  if (!c) {
    // The mirror check: an object tag must not point at a class entry. The null tag passes, since
    // entry 0 holds neither, and yields nullptr.
    if (obTag >= loadArray_.size() || loadArray_[obTag].cls)
      ArchiveException::Throw(ArchiveException::badIndex, name_);
    Object* ob = loadArray_[obTag].object;
    if (ob && requested && !ob->IsKindOf(requested)) ArchiveException::Throw(ArchiveException::badClass, name_);
    return ob;
  }
  std::unique_ptr<Object> ob(c->CreateObject());
  if (!ob) ArchiveException::Throw(ArchiveException::badClass, name_);
  CheckCount();
  size_t slot = loadArray_.size();
  // Registered before Serialize so that its contents can refer back to it. The array does not own
  // the object: `ob` deletes it if reading fails, and the caller owns it afterwards.
  loadArray_.push_back({nullptr, ob.get()});
  ++mapCount_;
  if (depth_ >= kMaxDepth) ArchiveException::Throw(ArchiveException::genericException, name_);
  // Objects nested inside this one overwrite the schema while they are read, so the outer value is
  // put back afterwards on both paths.
  uint32_t saved = objectSchema_;
  objectSchema_ = c->Versionable() ? schema : 0xFFFFFFFFu;
  ++depth_;
  try {
    ob->Serialize(*this);
  } catch (...) {
    loadArray_[slot].object = nullptr;  // no later reference may reach the deleted object
    objectSchema_ = saved;
    --depth_;
    throw;
  }
  --depth_;
  objectSchema_ = saved;
  if (fresh) *fresh = true;
  return ob.release();
}

uint32_t Archive::GetObjectSchema() {
  uint32_t s = objectSchema_;
  objectSchema_ = 0xFFFFFFFFu;
  return s;
}

}  // namespace archive
