#pragma once
// DOS wildcards ('*' any run, '?' one character) matched without regard to case, as the file
// patterns of courses and setup scripts are written. "*.*" matches every name, with or without a dot.
#include <string>
#include <vector>

namespace base {

bool MatchDos(const std::string& pattern, const std::string& name);
// Names (not paths) of the entries of `folder` (resolved) that match `pattern`, sorted by name.
// `folders`: list folders instead of files. "." and ".." are never listed.
std::vector<std::string> ListMatching(const std::string& folder, const std::string& pattern, bool folders = false);

}  // namespace base
