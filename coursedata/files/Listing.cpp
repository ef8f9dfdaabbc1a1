/*
 * Reads folders into sorted entry lists and supplies the path helpers the file functions build on.
 * List expects a path that Real has already resolved, and Join extends such a path by an entry's
 * name. The only shared state is the test hook, guarded by a mutex.
 */
#include "coursedata/files/Listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "platform/base/Path.h"
#include "platform/base/Wildcard.h"

namespace files {

namespace {
std::mutex gFaultMutex;
std::function<bool(const std::string&)> gFault;
}  // namespace

void SetListingFault(std::function<bool(const std::string& dir)> fails) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFault = std::move(fails);
}

bool List(const std::string& dir, const std::string& pattern, std::vector<Entry>& out) {
  out.clear();
  {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    // Runs with the mutex held, so the hook must not call List or SetListingFault itself.
    if (gFault && gFault(dir)) return false;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  // Belongs to the directory stream and is closed with it. Checking names against it avoids
  // building paths.
  int fd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!pattern.empty() && !base::MatchDos(pattern, name)) continue;
    struct stat st;
    // Remains when the entry vanished or cannot be examined; the caller still sees the name.
    Kind kind = Kind::other;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) kind = Kind::link;
      else if (S_ISDIR(st.st_mode)) kind = Kind::folder;
      else if (S_ISREG(st.st_mode)) kind = Kind::file;
    }
    out.push_back({std::move(name), kind});
  }
  ::closedir(d);
  // Compares bytes, so the order does not depend on the locale or on the file system.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

std::string Real(const std::string& path) {
  std::string r = base::ResolvePath(path);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsFolderNoFollow(const std::string& real) {
  struct stat st;
  return ::lstat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace files
