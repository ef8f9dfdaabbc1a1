#pragma once
// Helpers of the compound-file tests: a scratch folder, programs run with their output captured,
// trees of streams written and read back through the storage API.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <csignal>
#include <string>
#include <vector>

#include "platform/base/Bytes.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/cfb/Storage.h"

namespace cfbtest {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    std::string t = (fs::temp_directory_path() / "vls-cfb-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    path_ = t;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string Bin(const std::string& tool) {
  const char* d = std::getenv("VLS_BIN_DIR");
  return std::string(d ? d : "build/bin") + "/" + tool;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line made of quoted arguments; returns its exit status and output.
inline int RunCommand(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  const int st = ::pclose(p);
  if (out) *out = text;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A program started with its standard output on a pipe; stopped and waited for on destruction.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st;
      ::waitpid(pid_, &st, 0);
    }
    if (out_) std::fclose(out_);
  }
  // One line of its output ("" at the end).
  std::string Line() {
    char buf[256];
    return out_ && std::fgets(buf, sizeof buf, out_) ? std::string(buf) : std::string();
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// A tree of streams: "a/b/c" names stream c in storage b in storage a. Storages come from the
// paths; an empty storage is written as "dir/".
using Tree = std::map<std::string, base::Bytes>;

inline base::Bytes Pattern(size_t n, unsigned seed) {
  base::Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = uint8_t(x >> 16);
  }
  return b;
}

inline void WriteTree(cfb::Storage& root, const Tree& tree) {
  for (auto& [path, data] : tree) {
    cfb::Ref<cfb::Storage> st(&root);
    size_t a = 0;
    for (size_t b; (b = path.find('/', a)) != std::string::npos; a = b + 1) {
      const std::u16string name = base::Utf8ToUtf16(path.substr(a, b - a));
      cfb::Ref<cfb::Storage> sub;
      if (cfb::Failed(st->OpenStorage(name, cfb::readWrite | cfb::shareExclusive, sub)))
        if (cfb::Failed(st->CreateStorage(name, cfb::readWrite | cfb::shareExclusive | cfb::create, sub))) std::abort();
      st = sub;
    }
    if (a == path.size()) continue;  // an empty storage
    cfb::Ref<cfb::Stream> s;
    if (cfb::Failed(st->CreateStream(base::Utf8ToUtf16(path.substr(a)), cfb::readWrite | cfb::shareExclusive | cfb::create, s)))
      std::abort();
    if (cfb::Failed(s->Write(data.data(), data.size()))) std::abort();
  }
}

inline void ReadTreeInto(cfb::Storage& st, const std::string& prefix, Tree& out) {
  std::vector<cfb::ElementInfo> items;
  st.EnumElements(items);
  for (auto& e : items) {
    const std::string path = prefix + base::Utf16ToUtf8(e.name);
    if (e.type == cfb::streamElement) {
      cfb::Ref<cfb::Stream> s;
      if (cfb::Failed(st.OpenStream(e.name, cfb::read | cfb::shareExclusive, s))) std::abort();
      base::Bytes b(size_t(s->Size()));
      size_t got = 0;
      s->Read(b.data(), b.size(), &got);
      b.resize(got);
      out[path] = b;
    } else {
      cfb::Ref<cfb::Storage> sub;
      if (cfb::Failed(st.OpenStorage(e.name, cfb::read | cfb::shareExclusive, sub))) std::abort();
      const size_t before = out.size();
      ReadTreeInto(*sub, path + "/", out);
      if (out.size() == before) out[path + "/"] = {};
    }
  }
}

inline Tree ReadTree(const std::string& file) {
  cfb::Ref<cfb::Storage> root;
  Tree t;
  if (cfb::Failed(cfb::OpenFile(file, cfb::read | cfb::priority, root))) return t;
  ReadTreeInto(*root, "", t);
  return t;
}

// Writes `tree` as files and folders under `dir`.
inline void WriteFolder(const fs::path& dir, const Tree& tree) {
  for (auto& [path, data] : tree) {
    const fs::path p = dir / fs::u8path(path);
    if (!path.empty() && path.back() == '/') {
      fs::create_directories(p);
      continue;
    }
    fs::create_directories(p.parent_path());
    base::WriteFileAtomic(p.string(), data);
  }
}

}  // namespace cfbtest
