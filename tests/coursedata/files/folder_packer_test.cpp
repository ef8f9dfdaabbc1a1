/*
 * Packs folder trees into a single file, unpacks them again and compares the result, the return
 * code and the disk. PackWriter builds packs record by record; its bytes serve both as the
 * expected layout and as damaged input that Empaqueter would not write. Most checks hang on the
 * codes: 0 is success, and the other values tell apart where the work stopped. The last tests
 * cover ViderDossier, which empties a folder but keeps the folder itself.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "coursedata/files/FolderPacker.h"
#include "coursedata/files/Listing.h"
#include "platform/base/Bytes.h"
#include "tests/coursedata/files/TempTree.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// `diff -r a b` answers 0 when the trees are identical.
int DiffR(const std::string& a, const std::string& b) {
  std::vector<std::string> args = {"/usr/bin/diff", "-r", a, b};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the process has
  // been started.
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // diff answers 1 for a difference and 2 for trouble; -1 here means that it did not start or did
  // not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pack records written by hand, for the hostile cases.
struct PackWriter {
  base::ByteWriter w;
  PackWriter() { w.Raw("SF"); }
  // A file record is F, a 16-bit name length, the name with a closing zero, a 32-bit data size and
  // the data. The length counts the zero, so the name f is stored with length 2.
  PackWriter& File(const std::string& name, const std::string& data) {
    w.U8('F');
    w.U16(uint16_t(name.size() + 1));
    w.Raw(name);
    w.U8(0);
    w.U32(uint32_t(data.size()));
    w.Raw(data);
    return *this;
  }
  // Opens a folder: the records that follow belong inside it until an Up record closes it. It
  // carries no data size.
  PackWriter& Folder(const std::string& name) {
    w.U8('R');
    w.U16(uint16_t(name.size() + 1));
    w.Raw(name);
    w.U8(0);
    return *this;
  }
  PackWriter& Up() {
    w.U8('r');
    return *this;
  }
  std::string Bytes() const { return std::string(w.Data().begin(), w.Data().end()); }
};

// Every path below `root`, sorted.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(FolderPacker, PackThenUnpackIsIdentical) {
  TempTree t;
  t.Write("src/a.txt", "alpha");
  // The two sizes are 16 KB exactly and one byte more, so that a block boundary falls at the end
  // of one file and inside the other.
  t.Write("src/Sub/b.bin", std::string(16384, 'b'));
  t.Write("src/Sub/c.bin", std::string(16385, 'c'));
  t.Write("src/Sub/Deeper/empty.dat", "");
  // These bytes are not valid UTF-8, so the name only survives if it is carried byte for byte.
  t.Write("src/Sub/Deeper/\xE9t\xE9.txt", "latin-1 name");
  fs::create_directories(t.root / "src/Empty");
  FolderPacker p;
  EXPECT_EQ(p.Empaqueter(t / "src", t / "pack.sf"), 0);
  EXPECT_EQ(p.Deballer(t / "pack.sf", t / "out\\deep\\"), 0);
  EXPECT_EQ(DiffR(t / "src", t / "out/deep"), 0);
  EXPECT_TRUE(fs::is_directory(t.root / "out/deep/Empty"));
}

TEST(FolderPacker, RecordLayout) {
  TempTree t;
  fs::create_directories(t.root / "empty");
  FolderPacker p;
  EXPECT_EQ(p.Empaqueter(t / "empty", t / "e.sf"), 0);
  EXPECT_EQ(TempTree::Read(t / "e.sf"), "SF");
  EXPECT_EQ(p.Deballer(t / "e.sf", t / "x/y/z"), 0);
  EXPECT_TRUE(fs::is_directory(t.root / "x/y/z"));
  EXPECT_TRUE(fs::is_empty(t.root / "x/y/z"));

  fs::create_directories(t.root / "one/Sub");
  t.Write("one/f", "hi");
  EXPECT_EQ(p.Empaqueter(t / "one", t / "one.sf"), 0);
  // Sub-folders are written before the files of the same folder, and the packed folder itself gets
  // no record.
  EXPECT_EQ(TempTree::Read(t / "one.sf"), PackWriter().Folder("Sub").Up().File("f", "hi").Bytes());
}

TEST(FolderPacker, PackingLeavesOutLinksSpecialFilesAndItself) {
  TempTree t;
  t.Write("src/real.txt", "r");
  t.Write("outside/secret.txt", "s");
  fs::create_directory_symlink(t.root / "outside", t.root / "src/dirlink");
  fs::create_symlink(t.root / "outside/secret.txt", t.root / "src/filelink");
  // Opening a pipe for reading would block for want of a writer, so it must be left out without
  // being opened.
  ASSERT_EQ(mkfifo((t / "src/fifo").c_str(), 0600), 0);
  FolderPacker p;
  EXPECT_EQ(p.Empaqueter(t / "src", t / "src/self.sf"), 0);
  EXPECT_EQ(TempTree::Read(t / "src/self.sf"), PackWriter().File("real.txt", "r").Bytes());
}

TEST(FolderPacker, UnlistableFolderAnswersThreeAndWritesNoPack) {
  TempTree t;
  t.Write("src/a", "a");
  t.Write("src/locked/b", "b");
  std::string old = t.Write("pack.sf", "previous pack");
  std::string locked = (t.root / "src/locked").string();
  // Makes the listing fail for this one folder. The lambda refers to a local variable, so the hook
  // is cleared before the test ends.
  files::SetListingFault([&](const std::string& dir) { return dir == locked; });
  FolderPacker p;
  EXPECT_EQ(p.Empaqueter(t / "src", t / "pack.sf"), 3);
  files::SetListingFault(nullptr);
  EXPECT_EQ(TempTree::Read(old), "previous pack");
  // The full listing also proves that no half-written or temporary pack stays behind.
  EXPECT_EQ(Listing(t.root), (std::vector<std::string>{"pack.sf", "src", "src/a", "src/locked", "src/locked/b"}));
  EXPECT_EQ(p.Empaqueter(t / "missing", t / "pack.sf"), 2);
}

TEST(FolderPacker, UnpackCodes) {
  TempTree t;
  FolderPacker p;
  EXPECT_EQ(p.Deballer(t / "none.sf", t / "out"), 1);
  t.Write("bad.sf", "XF");
  EXPECT_EQ(p.Deballer(t / "bad.sf", t / "out"), 2);
  t.Write("short.sf", "S");
  EXPECT_EQ(p.Deballer(t / "short.sf", t / "out"), 2);
  t.Write("kind.sf", PackWriter().File("a", "1").Bytes() + "X");
  // Code 4 is for an unknown record kind. Records before it have already been carried out, so the
  // file a is on disk.
  EXPECT_EQ(p.Deballer(t / "kind.sf", t / "out"), 4);
  EXPECT_EQ(TempTree::Read(t / "out/a"), "1");
}

TEST(FolderPacker, TruncatedPackGivesTwoAndKeepsThePartialFile) {
  TempTree t;
  std::string full = PackWriter().File("big", std::string(20000, 'z')).Bytes();
  t.Write("cut.sf", full.substr(0, full.size() - 100));
  FolderPacker p;
  EXPECT_EQ(p.Deballer(t / "cut.sf", t / "out"), 2);
  EXPECT_EQ(TempTree::Read(t / "out/big"), std::string(20000 - 100, 'z'));
  // Cut in every header field.
  std::string rec = PackWriter().Folder("d").File("f", "data").Bytes();
  // Starts at 3 because the two header bytes alone are a valid, empty pack. The folder record ends
  // at 2 + 1 + 2 + 2 = 7 bytes; a pack cut there is accepted although the folder is not closed.
  for (size_t n = 3; n < rec.size(); ++n) {
    if (n == 7) continue;  // ends right after the whole folder record
    t.Write("c.sf", rec.substr(0, n));
    fs::remove_all(t.root / "o");
    EXPECT_EQ(p.Deballer(t / "c.sf", t / "o"), 2) << n;
  }
}

TEST(FolderPacker, HostilePacksWriteNothingOutsideTheTarget) {
  struct Case {
    const char* why;
    std::string pack;
  };
  // Writes the length field as given and adds no closing zero, so the length can be one that
  // PackWriter would not produce.
  auto nameLen = [](uint16_t n, const std::string& name) {
    base::ByteWriter w;
    w.Raw("SF");
    w.U8('F');
    w.U16(n);
    w.Raw(name);
    w.U32(1);
    w.Raw("x");
    return std::string(w.Data().begin(), w.Data().end());
  };
  // Names with separators, a drive colon, dots alone or a zero in the middle must be refused, as
  // must an Up record with no open folder. In the zero case, reading up to the zero would give the
  // harmless-looking name ok.
  std::vector<Case> cases = {
      {"dot-dot file", PackWriter().File("..", "x").Bytes()},
      {"dot file", PackWriter().File(".", "x").Bytes()},
      {"climbing file", PackWriter().File("../evil", "x").Bytes()},
      {"slash", PackWriter().File("a/evil", "x").Bytes()},
      {"backslash", PackWriter().File("a\\evil", "x").Bytes()},
      {"absolute", PackWriter().File("/tmp/evil", "x").Bytes()},
      {"drive", PackWriter().File("C:evil", "x").Bytes()},
      {"empty name", PackWriter().File("", "x").Bytes()},
      {"zero inside", PackWriter().File(std::string("ok\0evil", 7), "x").Bytes()},
      {"climbing folder", PackWriter().Folder("..").File("evil", "x").Bytes()},
      {"up at the top", PackWriter().Up().File("evil", "x").Bytes()},
      {"up twice", PackWriter().Folder("d").Up().Up().File("evil", "x").Bytes()},
      {"zero length", nameLen(0, "")},
      {"length beyond the buffer", nameLen(16385, std::string(16385, 'a'))},
  };
  for (const Case& c : cases) {
    TempTree t;
    fs::create_directories(t.root / "zone/target");
    t.Write("x.sf", c.pack);
    FolderPacker p;
    EXPECT_EQ(p.Deballer(t / "x.sf", t / "zone/target"), 2) << c.why;
    std::vector<std::string> zone = Listing(t.root / "zone");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // file climbing out of the target would show up in zone as evil.
    for (const std::string& e : zone) EXPECT_EQ(e.rfind("target", 0), 0u) << c.why << ": " << e;
    EXPECT_FALSE(fs::exists("/tmp/evil")) << c.why;
  }
}

TEST(FolderPacker, UnpackDoesNotFollowLinksInTheTarget) {
  TempTree t;
  std::string secret = t.Write("outside/secret.txt", "keep");
  fs::create_directories(t.root / "target");
  fs::create_symlink(t.root / "outside/secret.txt", t.root / "target/f");
  fs::create_directory_symlink(t.root / "outside", t.root / "target/d");
  FolderPacker p;
  t.Write("file.sf", PackWriter().File("f", "replaced").Bytes());
  // The link at the file's place is replaced by a real file, and its old target keeps its content.
  EXPECT_EQ(p.Deballer(t / "file.sf", t / "target"), 0);
  EXPECT_EQ(TempTree::Read(secret), "keep");
  EXPECT_FALSE(fs::is_symlink(t.root / "target/f"));
  EXPECT_EQ(TempTree::Read(t / "target/f"), "replaced");
  t.Write("dir.sf", PackWriter().Folder("d").File("secret.txt", "overwritten").Bytes());
  // A link standing where the pack wants a folder is not entered, and the code is 3.
  EXPECT_EQ(p.Deballer(t / "dir.sf", t / "target"), 3);
  EXPECT_EQ(TempTree::Read(secret), "keep");
}

TEST(FolderPacker, ViderDossier) {
  TempTree t;
  FolderPacker p;
  EXPECT_EQ(p.ViderDossier(t / "missing"), 2);
  t.Write("D/a", "1");
  std::string ro = t.Write("D/S/T/b", "2");
  fs::permissions(ro, fs::perms::owner_read);
  EXPECT_EQ(p.ViderDossier(t / "D"), 0);
  EXPECT_TRUE(fs::is_directory(t.root / "D"));
  EXPECT_TRUE(fs::is_empty(t.root / "D"));
  EXPECT_EQ(p.ViderDossier(t / "D"), 0);
}

TEST(FolderPacker, ViderDossierLeavesLinksAndTheirTargets) {
  TempTree t;
  std::string secret = t.Write("outside/secret.txt", "keep");
  t.Write("D/S/a", "1");
  fs::create_directory_symlink(t.root / "outside", t.root / "D/S/link");
  FolderPacker p;
  EXPECT_EQ(p.ViderDossier(t / "D"), 1);  // S holds the link, so it cannot go
  // The failure does not stop the work: the file beside the link has still been deleted.
  EXPECT_FALSE(fs::exists(t.root / "D/S/a"));
  EXPECT_TRUE(fs::is_symlink(t.root / "D/S/link"));
  EXPECT_EQ(TempTree::Read(secret), "keep");
  fs::create_directory_symlink(t.root / "outside", t.root / "toplink");
  // A link given as the folder itself gets the same code as a missing one.
  EXPECT_EQ(p.ViderDossier(t / "toplink"), 2);
  EXPECT_EQ(TempTree::Read(secret), "keep");
}
