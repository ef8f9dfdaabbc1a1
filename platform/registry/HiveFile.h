#pragma once
// A hive kept in a REGEDIT4 file (see Hive.h for the model).
//
// Readers work on a cached copy that is read again whenever the file changed on disk (another
// process wrote it). Every change takes an exclusive lock on "<file>.lock", reads the file again,
// makes the change and writes the whole hive through a temporary file renamed over the old one,
// so concurrent writers never lose each other's changes and a crash never leaves half a hive.
// Between `Begin` and `End` (see `Batch`) changes are written once, at the end, under one lock.
//
// A damaged file is read as far as it can be; before the first rewrite its original text is kept
// as "<file>.bad". A file that exists but cannot be read is never overwritten: changes then fail.
// A read-only hive (the machine hive) refuses every change.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/registry/Hive.h"

namespace registry {

class HiveFile {
 public:
  HiveFile(std::string path, bool writable);
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  const std::string& Path() const { return path_; }
  bool Writable() const { return writable_; }

  std::optional<Value> Get(const std::string& keyPath, const std::string& name);
  bool KeyExists(const std::string& keyPath);
  std::vector<std::string> SubKeys(const std::string& keyPath);  // stored spelling, sorted
  std::vector<Value> Values(const std::string& keyPath);         // creation order
  std::string Dump(const std::string& keyPath = {});             // REGEDIT4 text

  // Each answers false when the change could not be stored (read-only hive, unreadable file,
  // failed write); a failed write leaves the file as it was.
  bool Set(const std::string& keyPath, Value v);
  bool DeleteValue(const std::string& keyPath, const std::string& name);
  bool CreateKey(const std::string& keyPath);
  bool DeleteKey(const std::string& keyPath, bool recursive = false);

  // Nested batches count; the outermost `End` writes. The calling thread holds the hive meanwhile.
  void Begin();
  bool End();

  // What the last read of the file found.
  const Hive::ParseReport& Report();
  const std::string& LastError() const { return error_; }

 private:
  struct Stamp {
    bool exists = false;
    int err = 0;  // errno of a failed stat
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path);
  void Refresh();  // caller holds mutex_
  bool Store();    // writes hive_; caller holds mutex_ and the file lock
  template <class F>
  bool Change(F f);

  std::string path_;
  bool writable_;
  std::recursive_mutex mutex_;
  Hive hive_;
  Hive::ParseReport report_;
  Stamp stamp_;
  bool loaded_ = false;
  bool unreadable_ = false;  // exists but could not be read: never overwrite
  bool damaged_ = false;     // read with bad lines: keep a copy before rewriting
  std::string damagedText_;
  std::string error_;
  int batchDepth_ = 0;
  bool batchOk_ = true;
  bool dirty_ = false;
  base::FileLock lock_;
};

// Holds a batch for its scope.
class Batch {
 public:
  explicit Batch(HiveFile& h) : h_(h) { h_.Begin(); }
  ~Batch() { h_.End(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  HiveFile& h_;
};

}  // namespace registry
