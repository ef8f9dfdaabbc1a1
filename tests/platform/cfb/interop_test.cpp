// Files written here are read by outside readers (python3-olefile, libgsf's gsf), and files
// written by gsf are read here, byte for byte.
#include <gtest/gtest.h>

#include "tests/platform/cfb/CfbTestSupport.h"

using namespace cfbtest;

namespace {

// Sizes around the 4096-byte limit, where a stream moves from the mini stream to its own sectors,
// and 8 MiB, which needs more FAT sectors than the header can list. Nested storages and an empty
// one ("Vide/") complete the tree.
Tree SampleTree() {
  Tree t;
  unsigned seed = 10;
  for (size_t n : {size_t(0), size_t(5), size_t(4095), size_t(4096), size_t(4097), size_t(8) << 20})
    t["n" + std::to_string(n)] = Pattern(n, seed++);
  t["IMAGE/Bouton-1/Info"] = Pattern(24, 1);
  t["IMAGE/Bouton-1/Image-0"] = Pattern(6000, 2);
  t["IMAGE/1"] = Pattern(17, 3);
  t["Pages/Fr/Texte0"] = Pattern(300, 4);
  t["Vide/"] = {};
  return t;
}

// The tree as olefile sees it: every stream copied into `out`, every storage made a folder.
const char* kOlefileDump = R"(
import olefile, os, sys
ole = olefile.OleFileIO(sys.argv[1])
out = sys.argv[2]
for path in ole.listdir(streams=True, storages=True):
    p = os.path.join(out, *path)
    if ole.get_type(path) == olefile.STGTY_STORAGE:
        os.makedirs(p, exist_ok=True)
    else:
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, 'wb') as f:
            f.write(ole.openstream(path).read())
)";

// Turns a folder back into the form of the test trees, so the two can be compared directly. Only
// an empty folder gets an entry of its own, ending in a slash; the others show in the paths of
// their files.
Tree ReadFolder(const fs::path& dir) {
  Tree t;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).generic_string();
    if (e.is_directory()) {
      if (fs::is_empty(e.path())) t[rel + "/"] = {};
    } else {
      t[rel] = base::ReadFile(e.path().string());
    }
  }
  return t;
}

TEST(CfbInterop, CfbtoolCreateIsReadByOlefile) {
  ScratchDir dir;
  const Tree tree = SampleTree();
  WriteFolder(dir.path() / "src", tree);
  ASSERT_EQ(RunCommand(Quote(Bin("cfbtool")) + " create " + Quote(dir / "t.cfb") + " " + Quote(dir / "src")), 0);
  base::WriteFileAtomic(dir / "dump.py", std::string(kOlefileDump));
  std::string log;
  // The script's error output goes into the log, so a missing module or a Python exception is
  // shown with the failure.
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + Quote(dir / "dump.py") + " " + Quote(dir / "t.cfb") + " " + Quote(dir / "out") + " 2>&1", &log), 0)
      << log;
  EXPECT_EQ(ReadFolder(dir.path() / "out"), tree);
  // Read with our own reader too: should only one of the two comparisons fail, it tells whether
  // writer or reader is at odds with olefile.
  EXPECT_EQ(ReadTree(dir / "t.cfb"), tree);
}

TEST(CfbInterop, GsfListsWhatWeWrite) {
  ScratchDir dir;
  const Tree tree = SampleTree();
  WriteFolder(dir.path() / "src", tree);
  ASSERT_EQ(RunCommand(Quote(Bin("cfbtool")) + " create " + Quote(dir / "t.cfb") + " " + Quote(dir / "src")), 0);
  std::string listing;
  ASSERT_EQ(RunCommand("gsf list " + Quote(dir / "t.cfb"), &listing), 0);
  for (auto& [path, data] : tree) {
    // An empty storage has no stream size to look for in the listing.
    if (path.back() == '/') continue;
    // Each stream is expected as its size, a space, its path and a line end, for example "24
    // IMAGE/Bouton-1/Info". The line end keeps a longer path with the same beginning from
    // matching.
    EXPECT_NE(listing.find(std::to_string(data.size()) + " " + path + "\n"), std::string::npos) << path;
  }
  std::string big;
  ASSERT_EQ(RunCommand("gsf cat " + Quote(dir / "t.cfb") + " n8388608", &big), 0);
  // The output is compared as bytes, since the pattern may hold zeros.
  EXPECT_EQ(base::Bytes(big.begin(), big.end()), tree.at("n8388608"));
}

TEST(CfbInterop, GsfCreateoleIsReadByCfbtool) {
  ScratchDir dir;
  Tree tree = SampleTree();
  // The empty storage is left out here, so what gsf is given consists of files and the folders
  // that hold them.
  tree.erase("Vide/");
  WriteFolder(dir.path() / "src", tree);
  // Run from inside the scratch folder, so that gsf gets the plain name "src" and the top storage
  // is called that rather than by a longer path.
  ASSERT_EQ(RunCommand("cd " + Quote(dir.path().string()) + " && gsf createole g.ole src >/dev/null 2>&1"), 0);
  // gsf keeps the folder itself as the top storage.
  Tree expected;
  for (auto& [p, d] : tree) expected["src/" + p] = d;
  EXPECT_EQ(ReadTree(dir / "g.ole"), expected);

  std::string listing;
  ASSERT_EQ(RunCommand(Quote(Bin("cfbtool")) + " list " + Quote(dir / "g.ole"), &listing), 0);
  EXPECT_NE(listing.find("storage src/IMAGE/Bouton-1\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("stream src/n4097 4097\n"), std::string::npos) << listing;
  // Both sides of the 4096-byte limit, the largest stream and one in a nested storage, each
  // fetched by its path below "src".
  for (const char* p : {"n4095", "n4096", "n4097", "n8388608", "IMAGE/Bouton-1/Info"}) {
    std::string bytes;
    ASSERT_EQ(RunCommand(Quote(Bin("cfbtool")) + " cat " + Quote(dir / "g.ole") + " " + Quote(std::string("src/") + p), &bytes), 0);
    EXPECT_EQ(base::Bytes(bytes.begin(), bytes.end()), tree.at(p)) << p;
  }
}

TEST(CfbInterop, CfbtoolReportsFailures) {
  ScratchDir dir;
  std::string err;
  // Exit code 1 is for a command that was understood but failed, with the reason on the error
  // output; 2 is for a command cfbtool does not know.
  EXPECT_EQ(RunCommand(Quote(Bin("cfbtool")) + " list " + Quote(dir / "none.cfb") + " 2>&1", &err), 1);
  EXPECT_NE(err.find("file not found"), std::string::npos) << err;
  EXPECT_EQ(RunCommand(Quote(Bin("cfbtool")) + " frob x 2>/dev/null"), 2);
}

}  // namespace
