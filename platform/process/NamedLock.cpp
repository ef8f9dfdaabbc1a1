/*
 * Turns lock names into single file names and takes the file locks behind them. Acquiring a lock
 * already held succeeds at once.
 */
#include "platform/process/NamedLock.h"

#include "platform/base/Path.h"

namespace process {

std::string RuntimeFileName(const std::string& name) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  // A lone dot or two would name a folder: ".." becomes "_..".
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

std::string NamedLock::LockPath(const std::string& name) {
  return base::RuntimeDir() + RuntimeFileName(name) + ".lock";
}

bool NamedLock::TryAcquire() {
  unavailable_ = false;
  if (lock_.Held()) return true;
  try {
    return lock_.TryLock(LockPath(name_));
  } catch (const base::FileException&) {
    unavailable_ = true;
    return false;
  }
}

}  // namespace process
