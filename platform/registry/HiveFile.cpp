#include "platform/registry/HiveFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Path.h"

namespace registry {

namespace {
// A settings hive is small; anything larger is not one of ours and is left alone.
constexpr unsigned long long kMaxHiveSize = 16ull << 20;
}  // namespace

HiveFile::HiveFile(std::string path, bool writable) : path_(std::move(path)), writable_(writable) {}

HiveFile::Stamp HiveFile::StampOf(const std::string& path) {
  Stamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    s.err = errno;
    return s;
  }
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = (unsigned long long)st.st_size;
  s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
  return s;
}

void HiveFile::Refresh() {
  // Inside a batch we hold the file lock and our copy is the newest.
  if (batchDepth_ > 0 && loaded_) return;
  Stamp now = StampOf(path_);
  if (loaded_ && now == stamp_) return;
  loaded_ = true;
  stamp_ = now;
  hive_ = Hive();
  report_ = Hive::ParseReport();
  unreadable_ = damaged_ = false;
  damagedText_.clear();
  if (!now.exists) {
    // A missing file is an empty hive, unless something is in the way of reading it.
    if (now.err != ENOENT && now.err != ENOTDIR) {
      unreadable_ = true;
      error_ = path_ + ": " + std::strerror(now.err);
    }
    return;
  }
  if (now.size > kMaxHiveSize) {
    unreadable_ = true;
    error_ = path_ + ": too large for a settings hive";
    return;
  }
  std::string text;
  try {
    text = base::ReadFileText(path_);
  } catch (const base::FileException& e) {
    unreadable_ = true;
    error_ = e.what();
    return;
  }
  if (text.size() > kMaxHiveSize) {
    unreadable_ = true;
    error_ = path_ + ": too large for a settings hive";
    return;
  }
  hive_ = Hive::Parse(text, &report_);
  bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!report_.Clean() && !blank) {
    damaged_ = true;
    damagedText_ = std::move(text);
    error_ = path_ + ": damaged at line " + std::to_string(report_.firstBadLine);
  }
}

bool HiveFile::Store() {
  try {
    if (damaged_) {
      // Keep what we could not read before it is replaced.
      base::WriteFileAtomic(path_ + ".bad", damagedText_);
      damaged_ = false;
      damagedText_.clear();
    }
    base::WriteFileAtomic(path_, hive_.Serialize());
  } catch (const base::FileException& e) {
    error_ = e.what();
    loaded_ = false;  // read the file again: our copy holds a change that was not stored
    return false;
  }
  stamp_ = StampOf(path_);
  report_ = Hive::ParseReport{true, 0, 0};
  return true;
}

void HiveFile::Begin() {
  mutex_.lock();
  if (batchDepth_++ > 0) return;
  batchOk_ = true;
  dirty_ = false;
  if (writable_) {
    try {
      base::MakeFolders(base::FolderOf(path_));
      lock_.Lock(path_ + ".lock");
    } catch (const base::FileException& e) {
      error_ = e.what();
      batchOk_ = false;
    }
  }
  loaded_ = false;  // read again under the lock
  Refresh();
}

bool HiveFile::End() {
  bool ok = true;
  if (--batchDepth_ == 0) {
    if (dirty_) ok = batchOk_ && !unreadable_ && Store();
    ok = ok && batchOk_;
    dirty_ = false;
    lock_.Unlock();
  }
  mutex_.unlock();
  return ok;
}

template <class F>
bool HiveFile::Change(F f) {
  if (!writable_) {
    error_ = path_ + ": read-only hive";
    return false;
  }
  std::lock_guard<std::recursive_mutex> g(mutex_);
  bool outer = batchDepth_ == 0;
  if (outer) Begin();
  bool ok = batchOk_ && !unreadable_;
  if (ok && f(hive_)) dirty_ = true;
  if (outer) ok = End() && ok;
  return ok;
}

std::optional<Value> HiveFile::Get(const std::string& keyPath, const std::string& name) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  return hive_.Get(keyPath, name);
}

bool HiveFile::KeyExists(const std::string& keyPath) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  return hive_.FindKey(keyPath) != nullptr;
}

std::vector<std::string> HiveFile::SubKeys(const std::string& keyPath) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  std::vector<std::string> out;
  if (const Key* k = hive_.FindKey(keyPath))
    for (const auto& c : k->Children()) out.push_back(c->Name());
  return out;
}

std::vector<Value> HiveFile::Values(const std::string& keyPath) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  if (const Key* k = hive_.FindKey(keyPath)) return k->Values();
  return {};
}

std::string HiveFile::Dump(const std::string& keyPath) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  return keyPath.empty() ? hive_.Serialize() : hive_.Serialize(keyPath);
}

const Hive::ParseReport& HiveFile::Report() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  Refresh();
  return report_;
}

bool HiveFile::Set(const std::string& keyPath, Value v) {
  if (SplitKeyPath(keyPath).empty()) return false;  // values live in keys, not above the roots
  return Change([&](Hive& h) {
    // A value stored again as it stands leaves the file alone: start-up stores several, and each
    // write waits for the disk twice.
    if (const Key* k = h.FindKey(keyPath))
      if (const Value* old = k->Find(v.name);
          old && old->name == v.name && old->type == v.type && old->text == v.text && old->number == v.number)
        return false;
    h.Set(keyPath, std::move(v));
    return true;
  });
}

bool HiveFile::DeleteValue(const std::string& keyPath, const std::string& name) {
  bool found = false;
  bool ok = Change([&](Hive& h) { return found = h.DeleteValue(keyPath, name); });
  return ok && found;
}

bool HiveFile::CreateKey(const std::string& keyPath) {
  return Change([&](Hive& h) {
    bool isNew = !h.FindKey(keyPath);
    h.CreateKey(keyPath);
    return isNew;
  });
}

bool HiveFile::DeleteKey(const std::string& keyPath, bool recursive) {
  bool found = false;
  bool ok = Change([&](Hive& h) { return found = h.DeleteKey(keyPath, recursive); });
  return ok && found;
}

}  // namespace registry
