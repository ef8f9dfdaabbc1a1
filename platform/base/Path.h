#pragma once
// Paths as the course data writes them. Data made on Windows says `Image\001_320.PCX`; on Linux the
// real folder may hold `image/001_320.pcx`. `ResolvePath` accepts '\' and '/' alike and resolves
// each component against the real file system without regard to case (an exact match wins).
// Drive letters ("C:") are dropped. Paths that do not exist keep their unresolved tail.
#include <string>
#include <vector>

namespace base {

// '\' to '/', drops a leading drive letter, folds repeated separators. No file-system access.
std::string NormalizeSeparators(const std::string& p);
// The real path of `p` (case-insensitive per component). When `p` is relative it is taken relative
// to `baseDir` (or the current folder when empty). The result uses '/'.
std::string ResolvePath(const std::string& p, const std::string& baseDir = {});
bool FileExists(const std::string& p);       // a regular file (resolved)
bool FolderExists(const std::string& p);     // a folder (resolved)
bool PathExists(const std::string& p);
// Joins with '/', adding one separator where needed.
std::string JoinPath(const std::string& a, const std::string& b);
// Folder part with a trailing separator ('/' or '\' as found), "" when none.
std::string FolderOf(const std::string& p);
// Last component, accepting both separators.
std::string FileNameOf(const std::string& p);
// File name without its extension.
std::string StemOf(const std::string& p);
// Extension with its dot, "" when none.
std::string ExtensionOf(const std::string& p);
// Adds a trailing '\' (or '/' when `p` uses '/') when missing; "" stays "".
std::string WithTrailingSeparator(const std::string& p);
bool IsAbsolutePath(const std::string& p);
// True when `name` is a plain file name: no separator, not "." or "..", no drive, not empty.
bool IsPlainFileName(const std::string& name);

// The running program's folder, ending in '/'. VLS_PROGRAM_DIR overrides it (tests).
std::string ProgramDir();
// Per-user folders, created on first use: VLS_STATE_DIR or $XDG_STATE_HOME/vls,
// VLS_DATA_DIR or $XDG_DATA_HOME/vls, VLS_CONFIG_DIR or $XDG_CONFIG_HOME/vls (else under the home
// folder), VLS_RUNTIME_DIR or $XDG_RUNTIME_DIR/vls (else /tmp/vls-<uid>, 0700, when it is this
// account's own). A relative VLS_ value is taken from the current folder; a relative XDG value
// is ignored. Each ends in '/'.
std::string StateDir();
std::string DataDir();
std::string ConfigDir();
std::string RuntimeDir();
// $HOME, else the account's home from the user database.
std::string HomeFolder();
// mkdir -p; false on failure.
bool MakeFolders(const std::string& p);

}  // namespace base
