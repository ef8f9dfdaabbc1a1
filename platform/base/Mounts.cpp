/*
 * Scans the mount table line by line and keeps the deepest mount point that contains a path. The
 * table is read afresh on each call, so mounts made meanwhile are seen.
 */
#include "platform/base/Mounts.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace base {

namespace {

// The three digits are octal: "\040" becomes 32, a space. It must run after the line is split into
// fields, or a blank in a folder's name would cut the mount point short.
std::string Unescape(const std::string& s) {  // mountinfo writes ' ' as \040 and so on
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1])) {
      out += char(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string MountTablePath() {
  if (const char* e = std::getenv("VLS_MOUNT_TABLE"); e && *e) return e;
  return "/proc/self/mountinfo";
}

bool FindMount(const std::string& path, Mount& best) {
  std::ifstream in(MountTablePath());
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, parent, devno, root, point;
    f >> id >> parent >> devno >> root >> point;
    // The number of optional fields before the " - " varies, so type and source are found from
    // that mark and not by counting.
    size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    Mount m;
    tail >> m.type >> m.source;
    m.point = Unescape(point);
    // The character after the prefix must be '/', so that "/mnt/a" does not claim "/mnt/ab".
    bool prefix = path == m.point || m.point == "/" ||
                  (path.compare(0, m.point.size(), m.point) == 0 && path.size() > m.point.size() &&
                   path[m.point.size()] == '/');
    if (prefix && (!found || m.point.size() >= best.point.size())) {
      best = m;
      found = true;
    }
  }
  return found;
}

}  // namespace base
