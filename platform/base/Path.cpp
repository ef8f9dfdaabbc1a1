/*
 * Makes paths written the Windows way usable on a case-sensitive disk, takes paths apart, and
 * finds the program's and the user's folders. NormalizeSeparators changes only the text;
 * ResolvePath builds on it and looks at the disk to correct upper and lower case, and the
 * existence tests go through ResolvePath. The user folders share UserDir, which tries an override
 * variable, then the XDG variable, then a folder under the home, or the private runtime folder
 * where no home folder is named.
 */
#include "platform/base/Path.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace base {

namespace {

bool IEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<std::string> SplitComponents(const std::string& p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A `kind` of 0 accepts whatever exists. stat follows links, so a link to a missing target counts
// as absent.
bool StatIs(const std::string& p, mode_t kind) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  return kind == 0 || (st.st_mode & S_IFMT) == kind;
}

}  // namespace

// Drops a drive letter and folds runs of separators into one: "C:\Data\\x" becomes "/Data/x",
// while "C:x" becomes the relative "x".
std::string NormalizeSeparators(const std::string& in) {
  std::string p = in;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p = p.substr(2);
  std::string out;
  out.reserve(p.size());
  for (char c : p) {
    char d = c == '\\' ? '/' : c;
    if (d == '/' && !out.empty() && out.back() == '/') continue;
    out += d;
  }
  return out;
}

// Walks the path one component at a time, replacing each that is not found as spelled with the
// folder's entry that differs only in case. With "/data/Foo" on disk, "/data/foo/new.txt" gives
// "/data/Foo/new.txt" even if the file does not exist yet. An absolute `in` ignores `baseDir`.
std::string ResolvePath(const std::string& in, const std::string& baseDir) {
  std::string p = NormalizeSeparators(in);
  std::string root;
  if (!p.empty() && p[0] == '/') {
    root = "/";
  } else if (!baseDir.empty()) {
    root = NormalizeSeparators(baseDir);
    // A base that is relative or not found as spelled is resolved first, so its case is corrected
    // too.
    if (!IsAbsolutePath(root) || !StatIs(root, S_IFDIR)) root = ResolvePath(root);
    if (root.empty() || root.back() != '/') root += '/';
  }
  std::string cur = root;
  auto parts = SplitComponents(p);
  bool exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = cur + part;
    // The exact spelling wins, and the folder is searched only when it is missing. "." and ".."
    // are kept as they are, not folded away.
    if (exists && part != "." && part != ".." && !StatIs(candidate, 0)) {
      // Look for a case-insensitive match in the folder.
      std::string dir = cur.empty() ? "." : cur;
      bool found = false;
      if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
          if (IEquals(e->d_name, part)) {
            candidate = cur + e->d_name;
            found = true;
            break;
          }
        }
        ::closedir(d);
      }
      // Below a missing component nothing can be looked up, so the remaining ones are added as
      // given; this lets a caller resolve a path it is about to create.
      if (!found) exists = false;
    }
    cur = candidate;
    if (i + 1 < parts.size()) cur += '/';
  }
  // No components means the input was empty or only separators: the answer is the root or the base
  // folder, or an empty text if there is neither.
  if (parts.empty()) return root.empty() ? p : root;
  // Splitting loses a final separator, so it is put back.
  if (!p.empty() && p.back() == '/' && cur.back() != '/') cur += '/';
  return cur;
}

bool FileExists(const std::string& p) { return StatIs(ResolvePath(p), S_IFREG); }
bool FolderExists(const std::string& p) { return StatIs(ResolvePath(p), S_IFDIR); }
bool PathExists(const std::string& p) { return StatIs(ResolvePath(p), 0); }

// `b` is appended even when it starts with a separator: "a/" and "/b" give "a/b". Existing
// separators are not converted.
std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  bool aSep = a.back() == '/' || a.back() == '\\';
  bool bSep = b.front() == '/' || b.front() == '\\';
  if (aSep && bSep) return a + b.substr(1);
  if (aSep || bSep) return a + b;
  return a + "/" + b;
}

// Keeps the final separator, so that FolderOf(p) + FileNameOf(p) is `p` again.
std::string FolderOf(const std::string& p) {
  auto pos = p.find_last_of("/\\");
  return pos == std::string::npos ? std::string() : p.substr(0, pos + 1);
}

std::string FileNameOf(const std::string& p) {
  auto pos = p.find_last_of("/\\");
  return pos == std::string::npos ? p : p.substr(pos + 1);
}

// Only the last dot counts, and a leading one does not: "a.tar.gz" gives "a.tar", ".profile" stays
// whole. ExtensionOf cuts at the same place, so the two together make up the file name.
std::string StemOf(const std::string& p) {
  std::string n = FileNameOf(p);
  auto dot = n.rfind('.');
  return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
}

std::string ExtensionOf(const std::string& p) {
  std::string n = FileNameOf(p);
  auto dot = n.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : n.substr(dot);
}

// An empty path stays empty, as a separator would turn it into the root. Without a '/' in the path
// a backslash is added: "C:\x" becomes "C:\x\".
std::string WithTrailingSeparator(const std::string& p) {
  if (p.empty() || p.back() == '/' || p.back() == '\\') return p;
  return p + (p.find('/') != std::string::npos ? "/" : "\\");
}

bool IsAbsolutePath(const std::string& p) {
  if (p.empty()) return false;
  if (p[0] == '/' || p[0] == '\\') return true;
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  // A std::string can hold a NUL, but system calls stop at it and would use a shorter name than
  // the one tested.
  if (name.find('\0') != std::string::npos) return false;
  return !(name.size() >= 2 && name[1] == ':');
}

std::string ProgramDir() {
  if (const char* e = std::getenv("VLS_PROGRAM_DIR"); e && *e) {
    std::string d = NormalizeSeparators(e);
    if (d.back() != '/') d += '/';
    return d;
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

namespace {

// The runtime folder when the session gives none: /tmp/vls-UID, ours alone. Another account may
// have made that name first (or put a link there), which would let it refuse or watch our starts:
// then a folder of this run's own, made afresh.
std::string PrivateRuntimeFolder() {
  // Decided once per process: a folder from mkdtemp has a new name each time, so later calls must
  // get the first answer.
  static const std::string folder = [] {
    const std::string d = "/tmp/vls-" + std::to_string(::getuid());
    ::mkdir(d.c_str(), 0700);
    struct stat st;
    // lstat does not follow a link, so a link by this name fails the folder test. The result of
    // mkdir is not needed, since an existing folder is the usual case and is judged here.
    if (::lstat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      // mkdir leaves the mode of an existing folder alone, so access for group and others is
      // removed here.
      if ((st.st_mode & 077) != 0) ::chmod(d.c_str(), 0700);
      return d;
    }
    std::string own = d + "-XXXXXX";
    if (::mkdtemp(own.data()) != nullptr) {
      std::fprintf(stderr, "vls: %s is not this account's own: %s is used instead\n", d.c_str(), own.c_str());
      return own;
    }
    return d;
  }();
  return folder;
}

}  // namespace

// With no HOME every account would otherwise share one folder under /tmp.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  // Holds the texts that `entry` points to; the folder is copied into the returned string before
  // it goes.
  std::vector<char> buffer(16384);
  struct passwd entry, *found = nullptr;
  // getpwuid_r also returns 0 when the account has no entry; `found` is then null.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return PrivateRuntimeFolder();
}

namespace {

// The override is used as it stands, while the XDG folder gets "/vls" added. With neither variable
// set and HOME=/home/u, StateDir gives "/home/u/.local/state/vls/".
std::string UserDir(const char* override, const char* xdg, const char* fallback) {
  std::string d;
  if (const char* e = std::getenv(override); e && *e) {
    // A relative folder is made absolute here, so that the paths built on it do not take it
    // against another base (the tracking's relative folders are taken against the data folder).
    std::error_code ec;
    d = std::filesystem::absolute(e, ec).string();
    if (ec) d = e;
  } else if (const char* x = std::getenv(xdg); x && *x == '/') {
    // A relative value is no base folder at all and is ignored, as the XDG folders' rules ask.
    d = std::string(x) + "/vls";
  } else if (fallback) {
    d = HomeFolder() + fallback;
  } else {
    d = PrivateRuntimeFolder();
  }
  // Callers can append a file name directly because the result ends in '/'.
  if (d.back() != '/') d += '/';
  MakeFolders(d);
  return d;
}

}  // namespace

std::string StateDir() { return UserDir("VLS_STATE_DIR", "XDG_STATE_HOME", "/.local/state/vls"); }
std::string DataDir() { return UserDir("VLS_DATA_DIR", "XDG_DATA_HOME", "/.local/share/vls"); }
std::string ConfigDir() { return UserDir("VLS_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/vls"); }
std::string RuntimeDir() { return UserDir("VLS_RUNTIME_DIR", "XDG_RUNTIME_DIR", nullptr); }

// True means that the folder is there afterwards, whether or not this call made it.
bool MakeFolders(const std::string& p) {
  std::error_code ec;
  std::filesystem::create_directories(NormalizeSeparators(p), ec);
  return !ec && StatIs(NormalizeSeparators(p), S_IFDIR);
}

}  // namespace base
