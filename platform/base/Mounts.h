#pragma once
// The system's mount table, in the kernel's mountinfo format.
#include <string>

namespace base {

struct Mount {
  std::string point, type, source;
};

// The mount table read: /proc/self/mountinfo, or the file VLS_MOUNT_TABLE names (same format), so
// that tests can stand a folder for a network share or a disc.
std::string MountTablePath();

// The mount that holds `path` (canonical): the longest mount point that is a prefix of it; a
// later line at the same point mounts over an earlier one.
bool FindMount(const std::string& path, Mount& best);

}  // namespace base
