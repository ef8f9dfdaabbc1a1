#pragma once
// The framework's binary archive, byte for byte.
//
// Model: an `Archive` is bound to one `Stream` in one direction (storing or loading) and moves
// bytes through a buffer (4096 bytes unless told). Numbers are little-endian at the width of their
// C++ type (write `int32_t`, not `long`, which is 64 bits here). Strings have a 1-, 3- or 7-byte
// length prefix; counts are a u16, or 0xFFFF then a u32. Objects are written with a class record
// (0xFFFF, u16 schema, u16 name length, name) the first time their class appears and a class
// reference (0x8000 | index) afterwards; an object written twice becomes an object reference
// (its index). Classes and objects share one index space that starts at 1 (0 is the null object)
// and lives as long as the archive, so records written through fresh archives are plain
// concatenations.
//
// Loading stops exactly after the bytes it used: closing a loading archive gives the unread part
// of its buffer back to the stream. Data that ends too early raises base::FileException endOfFile;
// a count or length larger than what is left in the stream is refused the same way before anything
// is allocated. Malformed class or object tags raise ArchiveException (a FileException of cause
// invalidFile, so callers that report file errors report these too), and so do objects nested
// deeper than kMaxDepth.
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/archive/Object.h"
#include "platform/archive/Stream.h"
#include "platform/base/FileException.h"

namespace archive {

class ArchiveException : public base::FileException {
 public:
  // Values of the framework's archive causes.
  enum Cause { none = 0, genericException = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5,
               badClass = 6, badSchema = 7 };
  ArchiveException(Cause cause, std::string fileName = {});
  Cause m_archiveCause;
  static const char* ArchiveCauseName(Cause c);
  [[noreturn]] static void Throw(Cause cause, const std::string& fileName);
};

template <class T>
concept ArchiveNumber = std::is_arithmetic_v<T>;

class Archive {
 public:
  enum Mode { store = 0, load = 1 };
  static constexpr size_t kBufferSize = 4096;
  // Tags of the object stream.
  static constexpr uint16_t kNullTag = 0;
  static constexpr uint16_t kNewClassTag = 0xFFFF;
  static constexpr uint16_t kClassTag = 0x8000;
  static constexpr uint32_t kBigClassTag = 0x80000000u;
  static constexpr uint16_t kBigObjectTag = 0x7FFF;
  static constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
  // Longest class name a class record may carry.
  static constexpr size_t kMaxClassName = 63;
  // Deepest nesting of objects read inside objects; deeper data is refused rather than
  // exhausting the stack.
  static constexpr int kMaxDepth = 200;

  Archive(Stream& stream, Mode mode, size_t bufferSize = kBufferSize);
  // Closes, swallowing errors; call Close to see them.
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool IsLoading() const { return mode_ == load; }
  bool IsStoring() const { return mode_ == store; }
  Stream& GetFile() { return stream_; }
  const std::string& FileName() const { return name_; }

  // Storing: writes the buffer out. Loading: gives the unread buffered bytes back to the stream.
  void Flush();
  void Close();
  // Drops the buffer without writing it.
  void Abort();

  // Raw bytes. Read answers how many bytes it could read; ReadExact raises endOfFile.
  size_t Read(void* buf, size_t n);
  void ReadExact(void* buf, size_t n);
  void Write(const void* buf, size_t n);
  // Bytes left to read (buffer and stream).
  uint64_t Remaining() const;
  // Raises endOfFile unless `n` bytes are left.
  void Need(uint64_t n) const;

  template <ArchiveNumber T>
  Archive& operator<<(T v) {
    uint8_t b[sizeof(T)];
    if constexpr (std::is_same_v<T, bool>) {
      b[0] = v ? 1 : 0;
    } else {
      std::memcpy(b, &v, sizeof(T));  // the host is little-endian
    }
    Write(b, sizeof(T));
    return *this;
  }
  template <ArchiveNumber T>
  Archive& operator>>(T& v) {
    uint8_t b[sizeof(T)];
    ReadExact(b, sizeof(T));
    if constexpr (std::is_same_v<T, bool>) {
      v = b[0] != 0;
    } else {
      std::memcpy(&v, b, sizeof(T));
    }
    return *this;
  }
  Archive& operator<<(std::string_view s) { WriteStringData(s); return *this; }
  Archive& operator<<(const std::string& s) { WriteStringData(s); return *this; }
  Archive& operator<<(const char* s) { WriteStringData(s); return *this; }
  Archive& operator>>(std::string& s) { s = ReadStringData(); return *this; }

  // The framework's string form: length prefix then the bytes, no terminator.
  void WriteStringData(std::string_view s);
  std::string ReadStringData();
  static void WriteStringLength(Archive& ar, uint64_t n);
  // Counts of arrays and lists.
  void WriteCount(uint64_t n);
  uint64_t ReadCount();
  // A count whose elements take at least `minElementBytes` each; refused (endOfFile) when the
  // stream cannot hold that many.
  uint64_t ReadCount(size_t minElementBytes);

  // Objects. WriteObject(nullptr) writes the null tag.
  void WriteObject(const Object* ob);
  // Reads an object of `requested` (or derived; null accepts any). New objects belong to the
  // caller; a back-reference answers the object read earlier through this archive, and `fresh`
  // tells the two apart. The null tag answers nullptr.
  Object* ReadObject(const RuntimeClass* requested, bool* fresh = nullptr);
  // Owning convenience for a reference that must be a new object of class T (or null).
  template <class T>
  std::unique_ptr<T> ReadNewObject() {
    bool fresh = false;
    Object* ob = ReadObject(&T::classInfo, &fresh);
    if (ob && !fresh) ArchiveException::Throw(ArchiveException::badIndex, name_);
    return std::unique_ptr<T>(static_cast<T*>(ob));
  }
  void WriteClass(const RuntimeClass* c);
  const RuntimeClass* ReadClass(const RuntimeClass* requested = nullptr, uint32_t* schema = nullptr,
                                uint32_t* objectTag = nullptr);
  // Schema of the object being read when its class is versionable, else (uint32)-1; reading it
  // resets it, as the framework does.
  uint32_t GetObjectSchema();
  void SetObjectSchema(uint32_t s) { objectSchema_ = s; }

 private:
  void FillBuffer(size_t need);
  void CheckCount();
  void MapStored(const void* p);
  // Writes the tag of a class or object stored earlier; false when it is new to this archive.
  bool WriteReference(const void* p, uint16_t shortFlag, uint32_t longFlag);

  struct LoadEntry {
    const RuntimeClass* cls = nullptr;  // a class entry
    Object* object = nullptr;           // an object entry (null for the null entry)
  };

  Stream& stream_;
  Mode mode_;
  std::string name_;
  std::vector<uint8_t> buf_;
  size_t cur_ = 0;  // next byte to read or write in buf_
  size_t max_ = 0;  // loading: end of valid bytes in buf_
  bool closed_ = false;
  uint32_t mapCount_ = 1;
  uint32_t objectSchema_ = 0xFFFFFFFFu;
  int depth_ = 0;
  std::unordered_map<const void*, uint32_t> storeMap_;
  std::vector<LoadEntry> loadArray_;
};

// Owning array of objects in the framework's form (a count, then each object with its tags).
template <class T>
void SerializeObjects(Archive& ar, std::vector<std::unique_ptr<T>>& items) {
  if (ar.IsStoring()) {
    ar.WriteCount(items.size());
    for (auto& it : items) ar.WriteObject(it.get());
  } else {
    items.clear();
    uint64_t n = ar.ReadCount(2);  // every element takes at least a tag
    items.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) items.push_back(ar.ReadNewObject<T>());
  }
}

}  // namespace archive

using CArchive = archive::Archive;
