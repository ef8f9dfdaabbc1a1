// cfbtool: inspect and make compound files.
//   cfbtool list FILE              one line per element: "storage PATH" or "stream PATH SIZE"
//   cfbtool cat FILE PATH/IN/TREE  writes a stream's bytes to standard output
//   cfbtool create FILE FOLDER     the folder's tree becomes storages (folders) and streams (files)
//   cfbtool hold FILE SECONDS      keeps a write opening of FILE (prints "held" once it has it)
// Names are shown and taken in UTF-8. Exit status 0 on success, 1 on failure, 2 on bad usage.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/cfb/Storage.h"

namespace {

namespace fs = std::filesystem;

// Carries a message up to main, which prints it and exits with 1. It does not derive from
// std::exception, so main needs a handler for each.
struct Failure {
  std::string what;
};

// Turns a failed status into a Failure, so the callers below need no error paths of their own;
// `what` says which file or element it was.
void Check(cfb::Status s, const std::string& what) {
  if (cfb::Failed(s)) throw Failure{what + ": " + cfb::StatusText(s)};
}

// `prefix` is empty at the root and otherwise ends in "/", so a path is just prefix and name. A
// storage is printed before its contents: "storage a" comes ahead of "stream a/b 10".
void List(cfb::Storage& st, const std::string& prefix) {
  std::vector<cfb::ElementInfo> items;
  Check(st.EnumElements(items), prefix.empty() ? "root" : prefix);
  for (auto& e : items) {
    const std::string path = prefix + base::Utf16ToUtf8(e.name);
    if (e.type == cfb::streamElement) {
      std::printf("stream %s %llu\n", path.c_str(), static_cast<unsigned long long>(e.size));
    } else {
      std::printf("storage %s\n", path.c_str());
      cfb::Ref<cfb::Storage> sub;
      Check(st.OpenStorage(e.name, cfb::read | cfb::shareExclusive, sub), path);
      List(*sub, path + "/");
    }
  }
}

void Cat(cfb::Storage& root, const std::string& path) {
  std::vector<std::string> parts;
  // Empty parts are dropped, so "/a//b" gives "a" and "b". For "a/b" the positions run 0, 2, 4:
  // the last part ends at the path's size, and the step past it ends the loop.
  for (size_t a = 0; a <= path.size();) {
    size_t b = path.find('/', a);
    if (b == std::string::npos) b = path.size();
    if (b > a) parts.push_back(path.substr(a, b - a));
    a = b + 1;
  }
  // Reached by "" and by "/" alone.
  if (parts.empty()) throw Failure{"no stream named"};
  cfb::Ref<cfb::Storage> st(&root);
  // Every part but the last has to be a storage; `st` ends as the one that holds the stream.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    cfb::Ref<cfb::Storage> sub;
    Check(st->OpenStorage(base::Utf8ToUtf16(parts[i]), cfb::read | cfb::shareExclusive, sub), parts[i]);
    st = sub;
  }
  cfb::Ref<cfb::Stream> s;
  Check(st->OpenStream(base::Utf8ToUtf16(parts.back()), cfb::read | cfb::shareExclusive, s), path);
  std::vector<char> buf(65536);
  // Copies in pieces of up to 64 KB, so a large stream is not held whole in memory; a read of 0
  // bytes marks its end.
  for (size_t got; cfb::Succeeded(s->Read(buf.data(), buf.size(), &got)) && got > 0;)
    if (std::fwrite(buf.data(), 1, got, stdout) != got) throw Failure{"standard output: write failed"};
}

void Fill(cfb::Storage& st, const fs::path& folder) {
  std::vector<fs::path> entries;
  for (auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  // A directory iterator promises no order; sorting makes the elements in the same order on each
  // run.
  std::sort(entries.begin(), entries.end());
  for (auto& p : entries) {
    const std::u16string name = base::Utf8ToUtf16(p.filename().string());
    if (fs::is_directory(p)) {
      cfb::Ref<cfb::Storage> sub;
      Check(st.CreateStorage(name, cfb::readWrite | cfb::shareExclusive | cfb::create, sub), p.string());
      Fill(*sub, p);
    } else {
      // The whole file is in memory before its stream is created, and goes out in one write.
      const base::Bytes data = base::ReadFile(p.string());
      cfb::Ref<cfb::Stream> s;
      Check(st.CreateStream(name, cfb::readWrite | cfb::shareExclusive | cfb::create, s), p.string());
      Check(s->Write(data.data(), data.size()), p.string());
    }
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: cfbtool list FILE\n"
               "       cfbtool cat FILE PATH/IN/TREE\n"
               "       cfbtool create FILE FOLDER\n"
               "       cfbtool hold FILE SECONDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1], file = argv[2];
  try {
    cfb::Ref<cfb::Storage> root;
    if (cmd == "list" && argc == 3) {
      Check(cfb::OpenFile(file, cfb::read | cfb::priority, root), file);
      List(*root, "");
    } else if (cmd == "cat" && argc == 4) {
      Check(cfb::OpenFile(file, cfb::read | cfb::priority, root), file);
      Cat(*root, argv[3]);
    } else if (cmd == "create" && argc == 4) {
      // Tested before CreateFile, so a mistyped folder leaves an existing FILE untouched.
      if (!fs::is_directory(argv[3])) throw Failure{std::string(argv[3]) + ": not a folder"};
      Check(cfb::CreateFile(file, cfb::readWrite | cfb::shareExclusive | cfb::create | cfb::transacted, root), file);
      Fill(*root, argv[3]);
      // The root is transacted: what Fill made is kept only by this commit. A Failure thrown in
      // Fill passes it by.
      Check(root->Commit(), file);
    } else if (cmd == "hold" && argc == 4) {
      const long secs = std::strtol(argv[3], nullptr, 10);
      Check(cfb::OpenFile(file, cfb::readWrite | cfb::shareExclusive | cfb::transacted, root), file);
      std::printf("held\n");
      // Standard output to a pipe is buffered, so without the flush a waiting script would see
      // "held" only after the sleep.
      std::fflush(stdout);
      ::sleep(unsigned(std::max(0L, secs)));
    } else {
      // A known command with the wrong number of arguments ends here too, as "list" with two files
      // does.
      return Usage();
    }
  } catch (const Failure& f) {
    std::fprintf(stderr, "cfbtool: %s\n", f.what.c_str());
    return 1;
  } catch (const std::exception& e) {
    // Takes what the standard library throws, such as a folder that directory_iterator cannot
    // open.
    std::fprintf(stderr, "cfbtool: %s\n", e.what());
    return 1;
  }
  return 0;
}
