/*
 * Matches names against DOS patterns and lists the folder entries that fit. The listing resolves
 * the folder, filters by entry kind, then asks the matcher about each name left. The matcher
 * settles the special DOS forms first and leaves the rest to a backtracking comparison.
 */
#include "platform/base/Wildcard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/base/Path.h"

namespace base {

namespace {
// Only the latest star is remembered. On a mismatch it takes one more character and matching
// restarts behind it: for "*ab" on "aab" the star first takes nothing, then "a".
bool Match(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p && *p != '*' && std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // "name.*" also matches "name".
  if (*p == '.' && p[1] == '*' && p[2] == '\0') p += 2;
  return *p == '\0';
}
}  // namespace

bool MatchDos(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // A pattern ending in a lone dot ("*.", "name.") asks for a name without an extension.
  if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.') {
    if (name.find('.') != std::string::npos) return false;
    return Match(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  }
  return Match(pattern.c_str(), name.c_str());
}

std::vector<std::string> ListMatching(const std::string& folder, const std::string& pattern, bool folders) {
  std::vector<std::string> out;
  std::string dir = ResolvePath(folder.empty() ? "." : folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as neither file nor folder and is
    // left out.
    if (::lstat(JoinPath(dir, name).c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    if (isDir != folders) continue;
    if (!folders && !S_ISREG(st.st_mode)) continue;
    if (MatchDos(pattern, name)) out.push_back(name);
  }
  ::closedir(d);
  // readdir gives no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace base
