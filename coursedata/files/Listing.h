#pragma once
// Folder listing shared by the file utilities and the packer: entries without "." and "..",
// sorted by name, with their kind taken without following links.
#include <functional>
#include <string>
#include <vector>

namespace files {

enum class Kind { file, folder, link, other };

struct Entry {
  std::string name;
  Kind kind;
};

// Entries of the real folder `dir` (already resolved) whose name matches the DOS `pattern`
// ("" = all). False when the folder cannot be listed.
bool List(const std::string& dir, const std::string& pattern, std::vector<Entry>& out);

// The real path of a user path, without a trailing separator (except "/").
std::string Real(const std::string& path);
std::string Join(const std::string& dir, const std::string& name);
bool IsFolderNoFollow(const std::string& real);

// Tests: folders for which `fails` answers true cannot be listed (as an unreadable folder), since
// permissions do not stop a test that runs as root. Empty function: none.
void SetListingFault(std::function<bool(const std::string& dir)> fails);

}  // namespace files
