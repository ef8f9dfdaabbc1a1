/*
 * Checks the file and folder helpers against real trees on disk, plus the pure number functions
 * with tables of cases. A test builds its tree with TempTree, calls a helper with Windows-style or
 * native paths, then looks at the disk through std::filesystem rather than through the helpers.
 * Tests that expect or exclude messages hold a RecordingSink, which has to exist before the helper
 * is called. Deletion and copying are also run on trees with symbolic links, whose targets must
 * stay as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "coursedata/files/FileUtils.h"
#include "tests/coursedata/files/TempTree.h"

TEST(FileUtils, ExistenceTests) {
  TempTree t;
  t.Write("Dir/File.TXT", "x");
  // Backslashes, a trailing separator and other letter case must still find the entry on disk. An
  // empty path is neither a file nor a folder.
  struct Case {
    std::string path;
    bool file, folder;
  } cases[] = {
      {t / "Dir/File.TXT", true, false}, {t / "dir\\file.txt", true, false}, {t / "Dir", false, true},
      {t / "DIR\\", false, true},        {t / "missing", false, false},      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FichierExiste(c.path), c.file) << c.path;
    EXPECT_EQ(DossierExiste(c.path), c.folder) << c.path;
  }
}

TEST(FileUtils, CreerDossiersMakesEveryLevel) {
  TempTree t;
  RecordingSink sink;
  EXPECT_TRUE(CreerDossiers(t / "A\\B\\C\\"));
  EXPECT_TRUE(fs::is_directory(t.root / "A/B/C"));
  EXPECT_TRUE(CreerDossiers(t / "a\\b"));  // exists already, without regard to case
  EXPECT_TRUE(CreerDossier(t / "A"));
  EXPECT_TRUE(sink.shown.empty());
}

TEST(FileUtils, CreerDossiersBlockedByAFileReportsEachLevelDeepestFirst) {
  TempTree t;
  t.Write("F", "a file where a folder should be");
  RecordingSink sink;
  std::string f = t / "F";
  EXPECT_FALSE(CreerDossiers(f + "\\A\\B"));
  // The file F blocks the whole path, so F, F/A and F/A/B each give one message, with the blocking
  // level first. The size is asserted because the next lines index into the vector.
  ASSERT_EQ(sink.shown.size(), 3u);
  EXPECT_EQ(sink.shown[0], std::make_pair(4802u, f));
  // Shown with the system's separators, as the folders are named on disk.
  EXPECT_EQ(sink.shown[1], std::make_pair(4802u, f + "/A"));
  EXPECT_EQ(sink.shown[2], std::make_pair(4802u, f + "/A/B"));
  EXPECT_TRUE(fs::is_regular_file(t.root / "F"));
}

TEST(FileUtils, PathWithoutParentFailsSilently) {
  TempTree t;
  t.Write("G", "file");
  fs::path old = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before TempTree deletes the
  // root. The checks in between use EXPECT, which lets the test go on to that line after a
  // failure.
  fs::current_path(t.root);
  RecordingSink sink;
  EXPECT_FALSE(CreerDossiers("G"));
  EXPECT_FALSE(CreerDossiers(""));
  fs::current_path(old);
  EXPECT_TRUE(sink.shown.empty());
}

TEST(FileUtils, SupprimerFichierClearsReadOnlyAndSparesLinkTargets) {
  TempTree t;
  std::string ro = t.Write("ro.txt", "x");
  fs::permissions(ro, fs::perms::owner_read);
  SupprimerFichier(ro);
  EXPECT_FALSE(fs::exists(ro));
  std::string target = t.Write("target.txt", "keep");
  fs::create_symlink(target, t.root / "link");
  SupprimerFichier(t / "link");
  EXPECT_FALSE(fs::is_symlink(t.root / "link"));
  EXPECT_EQ(TempTree::Read(target), "keep");
  SupprimerFichier(t / "never-there");  // silent
}

TEST(FileUtils, SupprimerDossierWithPattern) {
  TempTree t;
  t.Write("D/a.wav", "1");
  t.Write("D/B.WAV", "2");
  t.Write("D/c.txt", "3");
  t.Write("D/sub.wav/inner.txt", "4");
  t.Write("D/keep/x.wav", "5");
  // The pattern ignores case and applies to folders too, so sub.wav goes with the text file inside
  // it. D itself stays because c.txt and keep are left in it.
  SupprimerDossier(t / "D\\", "*.wav");
  EXPECT_FALSE(fs::exists(t.root / "D/a.wav"));
  EXPECT_FALSE(fs::exists(t.root / "D/B.WAV"));
  EXPECT_FALSE(fs::exists(t.root / "D/sub.wav"));
  EXPECT_TRUE(fs::exists(t.root / "D/c.txt"));
  EXPECT_TRUE(fs::exists(t.root / "D/keep/x.wav"));  // only the matching sub-folders go
  // The pattern *.* also takes names without a dot, such as keep. With nothing left inside, D is
  // removed as well.
  SupprimerDossier(t / "D", "*.*");
  EXPECT_FALSE(fs::exists(t.root / "D"));
  SupprimerDossier(t / "D", "*.*");  // nothing happens
}

TEST(FileUtils, TreeDeletionNeverGoesThroughLinks) {
  TempTree t;
  std::string outside = t.Write("outside/precious.txt", "precious");
  t.Write("tree/sub/file.txt", "x");
  fs::create_directory_symlink(t.root / "outside", t.root / "tree/sub/link");
  fs::create_directory_symlink(t.root / "outside", t.root / "toplink");
  SupprimerDossier(t / "tree", "*.*");
  // The link is not deleted either, so the folders above it remain while the plain file beside it
  // goes.
  EXPECT_TRUE(fs::is_symlink(t.root / "tree/sub/link"));
  EXPECT_EQ(TempTree::Read(outside), "precious");
  EXPECT_FALSE(fs::exists(t.root / "tree/sub/file.txt"));
  SupprimerDossier(t / "toplink", "*.*");
  SupprimerFichiersDossier(t / "toplink");
  EXPECT_EQ(TempTree::Read(outside), "precious");
  EXPECT_TRUE(fs::is_symlink(t.root / "toplink"));
}

TEST(FileUtils, SupprimerFichiersDossierKeepsSubFolders) {
  TempTree t;
  t.Write("D/a", "1");
  t.Write("D/b", "2");
  t.Write("D/S/c", "3");
  SupprimerFichiersDossier(t / "D");
  EXPECT_FALSE(fs::exists(t.root / "D/a"));
  EXPECT_FALSE(fs::exists(t.root / "D/b"));
  EXPECT_TRUE(fs::exists(t.root / "D/S/c"));
}

TEST(FileUtils, CopierFichier) {
  TempTree t;
  RecordingSink sink;
  std::string src = t.Write("src.bin", "new content");
  std::string dst = t.Write("dst.bin", "old");
  fs::permissions(dst, fs::perms::owner_read);
  // With false as the last argument an existing destination counts as success and keeps its
  // content. With true it is replaced even though it is read-only, and the source's modification
  // time comes along.
  EXPECT_TRUE(CopierFichier(src, dst, false));
  EXPECT_EQ(TempTree::Read(dst), "old");
  EXPECT_TRUE(CopierFichier(src, dst, true));
  EXPECT_EQ(TempTree::Read(dst), "new content");
  EXPECT_EQ(fs::last_write_time(src), fs::last_write_time(dst));
  EXPECT_TRUE(sink.shown.empty());
  // No leftovers of the temporary file.
  int n = 0;
  for (auto& e : fs::directory_iterator(t.root)) n += e.path().filename().string().find("vlstmp") != std::string::npos;
  EXPECT_EQ(n, 0);

  EXPECT_FALSE(CopierFichier(t / "missing", t / "out.bin", true));
  fs::create_directory(t.root / "folder");
  // A folder in the place of the destination file is a failure. Both messages name the
  // destination, also when it is the source that is missing.
  EXPECT_FALSE(CopierFichier(src, t / "folder", true));
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0], std::make_pair(4803u, t / "out.bin"));
  EXPECT_EQ(sink.shown[1], std::make_pair(4803u, t / "folder"));
  EXPECT_FALSE(fs::exists(t.root / "out.bin"));
}

TEST(FileUtils, CopierDossierCopiesTheTreeButNoLinks) {
  TempTree t;
  t.Write("S/a.txt", "a");
  t.Write("S/x/b.txt", "b");
  t.Write("S/x/y/c.txt", "c");
  fs::create_directories(t.root / "S/empty");
  t.Write("elsewhere/secret", "s");
  fs::create_directory_symlink(t.root / "elsewhere", t.root / "S/link");
  EXPECT_TRUE(CopierDossier(t / "S", t / "T\\deep"));
  EXPECT_EQ(TempTree::Read(t / "T/deep/a.txt"), "a");
  EXPECT_EQ(TempTree::Read(t / "T/deep/x/y/c.txt"), "c");
  EXPECT_TRUE(fs::is_directory(t.root / "T/deep/empty"));
  EXPECT_FALSE(fs::exists(t.root / "T/deep/link"));
  // A missing source is refused before the destination folder is created.
  EXPECT_FALSE(CopierDossier(t / "nope", t / "T2"));
  EXPECT_FALSE(fs::exists(t.root / "T2"));
}

TEST(FileUtils, CopierFichiersDossierWithPattern) {
  TempTree t;
  t.Write("S/a.txt", "a");
  t.Write("S/b.TXT", "b");
  t.Write("S/c.wav", "c");
  t.Write("S/sub/d.txt", "d");
  EXPECT_TRUE(CopierFichiersDossier(t / "S", t / "T", "*.txt"));
  EXPECT_TRUE(fs::exists(t.root / "T/a.txt"));
  EXPECT_TRUE(fs::exists(t.root / "T/b.TXT"));
  EXPECT_FALSE(fs::exists(t.root / "T/c.wav"));
  EXPECT_FALSE(fs::exists(t.root / "T/sub"));
  // No matching file means false, although the destination folder is there afterwards. An empty
  // pattern takes all the files.
  EXPECT_FALSE(CopierFichiersDossier(t / "S", t / "U", "*.mp3"));
  EXPECT_TRUE(fs::is_directory(t.root / "U"));  // created first
  EXPECT_TRUE(CopierFichiersDossier(t / "S", t / "V", ""));
  EXPECT_TRUE(fs::exists(t.root / "V/c.wav"));
  EXPECT_FALSE(CopierFichiersDossier(t / "none", t / "W", ""));
}

TEST(FileUtils, FreeSpace) {
  TempTree t;
  EXPECT_EQ(GetEspaceLibre("\\\\server\\share\\x"), 0u);
  struct statvfs vs;
  ASSERT_EQ(statvfs(t.root.c_str(), &vs), 0);
  // Blocks open to ordinary users times the fragment size give bytes, which are then turned into
  // kilobytes. The path asked for below does not exist, so the answer has to come from a folder
  // above it.
  uint32_t expected = KiloOctetsSatures(uint64_t(vs.f_bavail) * vs.f_frsize);
  uint32_t got = GetEspaceLibre(t / "not\\there\\yet");
  EXPECT_GT(got, 0u);
  // Other tests write meanwhile: allow a little movement.
  EXPECT_LT(std::abs(int64_t(got) - int64_t(expected)), 65536);
}

TEST(FileUtils, FreeSpaceSaturatesAboveFourTebibytes) {
  // Bytes are divided by 1024 and rounded down, so 1023 gives 0. 4398046510080 is 2^42 - 1024 and
  // gives exactly 0xFFFFFFFF, the largest result; 2^42 - 2048 gives one less, and larger inputs
  // stay at the limit.
  struct Case {
    uint64_t bytes;
    uint32_t kb;
  } cases[] = {{0, 0}, {1023, 0}, {1024, 1}, {4398046510080ull, 0xFFFFFFFFu}, {5ull << 40, 0xFFFFFFFFu},
               {UINT64_MAX, 0xFFFFFFFFu}, {(4ull << 40) - 2048, 0xFFFFFFFEu}};
  for (const Case& c : cases) EXPECT_EQ(KiloOctetsSatures(c.bytes), c.kb) << c.bytes;
}

TEST(FileUtils, FormaterNombre) {
  // The widths 3 and 4 pad with zeros, while 10 and 12 pad with blanks: 65535 at width 10 gets
  // five of them. A negative width aligns to the left, and a number longer than its width is not
  // cut.
  struct Case {
    unsigned v;
    int digits;
    const char* out;
  } cases[] = {{7, 3, "007"},      {12345, 3, "12345"}, {0, 4, "0000"},   {5, 0, "5"},
               {5, 1, "5"},        {5, 12, "           5"}, {65535, 10, "     65535"}, {5, -3, "5  "}};
  for (const Case& c : cases) EXPECT_EQ(FormaterNombre(uint16_t(c.v), c.digits), c.out) << c.v << "/" << c.digits;
  // The sign counts in the width, so -7 at width 3 has room for one zero.
  EXPECT_EQ(FormaterNombreLong(-7, 3), "-07");
  EXPECT_EQ(FormaterNombreLong(123456789, 4), "123456789");
  // A huge width is capped, and the text ends at 255 characters.
  EXPECT_EQ(FormaterNombre(1, 100000).size(), 255u);
}
