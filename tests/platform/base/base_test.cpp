/*
 * Tests the base library: paths, wildcards, code pages, settings files, file writing and locks,
 * byte reading, random numbers, clocks and number parsing. File tests work on real files in a
 * scratch folder that is removed at the end of the test. Several tests change state of the whole
 * process, namely the environment, the current folder, the umask, the installed clock or the
 * random sequence. They therefore can't run side by side in threads of one process, and a new test
 * must put back what it changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <pwd.h>
#include <unistd.h>
#include <atomic>
#include <climits>

#include "platform/base/Bytes.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/Collation.h"
#include "platform/base/File.h"
#include "platform/base/Text.h"
#include "platform/base/IniFile.h"
#include "platform/base/Path.h"
#include "platform/base/Random.h"
#include "platform/base/Seed.h"
#include "platform/base/Wildcard.h"
#include "tests/support/EnvVar.h"
#include "tests/support/Umask.h"

namespace fs = std::filesystem;
using namespace base;

namespace {
// The process id keeps parallel runs apart and Rand() keeps folders of one run apart. Making one
// takes a number from the shared random sequence, so don't make one between Srand and a check of
// the values that follow. Declare it before the files and locks that live in it, so that it is
// destroyed after them.
struct TempDir {
  fs::path p;
  TempDir() {
    p = fs::temp_directory_path() / ("vls-base-" + std::to_string(::getpid()) + "-" + std::to_string(Rand()));
    fs::create_directories(p);
  }
  ~TempDir() { fs::remove_all(p); }
  std::string s() const { return p.string(); }
};
void Touch(const fs::path& p, const std::string& content = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << content;
}
}  // namespace

TEST(Path, ResolvesWindowsPathsWithoutRegardToCase) {
  TempDir t;
  Touch(t.p / "image" / "001_320.pcx");
  Touch(t.p / "Sound" / "A.wav");
  // Separators and case are both settled here: each component takes the spelling found on disk.
  EXPECT_EQ(ResolvePath("Image\\001_320.PCX", t.s()), t.s() + "/image/001_320.pcx");
  // A drive and a leading separator make the path absolute; the base folder no longer applies.
  EXPECT_EQ(ResolvePath("C:\\x\\SOUND", t.s()), "/x/SOUND");
  EXPECT_EQ(ResolvePath(t.s() + "\\SOUND\\a.WAV"), t.s() + "/Sound/A.wav");
  EXPECT_TRUE(FileExists(t.s() + "/IMAGE/001_320.Pcx"));
  EXPECT_FALSE(FileExists(t.s() + "/IMAGE"));
  EXPECT_TRUE(FolderExists(t.s() + "/IMAGE"));
  // A missing component keeps the rest as given.
  EXPECT_EQ(ResolvePath("missing/Image", t.s()), t.s() + "/missing/Image");
}

TEST(Path, ExactMatchWinsOverFoldedOne) {
  TempDir t;
  Touch(t.p / "a.txt", "small");
  Touch(t.p / "A.TXT", "big");
  // Needs a file system that tells case apart; on another one the two files would be one.
  EXPECT_EQ(ResolvePath("A.TXT", t.s()), t.s() + "/A.TXT");
  EXPECT_EQ(ResolvePath("a.txt", t.s()), t.s() + "/a.txt");
}

// Where a learner's files go may not hang on the folder the program was started from, nor be a
// folder every account shares.
TEST(Path, UserFoldersNeverDependOnTheStartingFolderNorFallBackToASharedOne) {
  TempDir t;
  testsupport::EnvVar home("HOME", t.s().c_str());
  testsupport::EnvVar data("VLS_DATA_DIR", nullptr);
  {
    testsupport::EnvVar xdg("XDG_DATA_HOME", "rel");
    // A relative XDG_DATA_HOME is passed over and the folder under HOME is used.
    EXPECT_EQ(DataDir(), t.s() + "/.local/share/vls/");
  }
  const fs::path before = fs::current_path();
  fs::current_path(t.p);
  {
    testsupport::EnvVar own("VLS_DATA_DIR", "mine");
    EXPECT_EQ(DataDir(), t.s() + "/mine/");
  }
  // The current folder belongs to the whole process, so it is put back before the scratch folder
  // is removed.
  fs::current_path(before);
  {
    testsupport::EnvVar noHome("HOME", nullptr);
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Without HOME, the account's entry in the user database decides.
    EXPECT_EQ(HomeFolder(), entry->pw_dir);
  }
  testsupport::EnvVar runtime("VLS_RUNTIME_DIR", nullptr), xdgRuntime("XDG_RUNTIME_DIR", "relative");
  const std::string own = RuntimeDir();
  struct stat st {};
  // lstat doesn't follow a symbolic link, so a link put in the folder's place would fail the
  // directory check below.
  ASSERT_EQ(::lstat(own.c_str(), &st), 0) << own;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_EQ(st.st_mode & 077, 0u) << own;
}

TEST(Path, NameParts) {
  EXPECT_EQ(FolderOf("C:\\P\\x.ece"), "C:\\P\\");
  EXPECT_EQ(FileNameOf("a/b\\c.WAV"), "c.WAV");
  // Only the last extension goes, and a dot in a folder's name, as in the next case, starts none.
  EXPECT_EQ(StemOf("a/b.c.WAV"), "b.c");
  EXPECT_EQ(ExtensionOf("dir.x/file"), "");
  EXPECT_EQ(JoinPath("a/", "/b"), "a/b");
  EXPECT_FALSE(IsPlainFileName("../x"));
  EXPECT_FALSE(IsPlainFileName("a\\b"));
  EXPECT_FALSE(IsPlainFileName(".."));
  EXPECT_TRUE(IsPlainFileName("arial.ttf"));
}

TEST(Wildcard, DosRules) {
  // "*.*" also takes names without a dot, while "*." takes only those. A "?" stands for exactly
  // one character: in "qr2.wav" it uses up the "r", and the "R" of the pattern then meets "2".
  struct Case { const char* pat; const char* name; bool match; } cases[] = {
      {"*.*", "noext", true}, {"*.wav", "A.WAV", true}, {"Q?R*.wav", "q1r22.wav", true},
      {"Q?R*.wav", "qr2.wav", false}, {"*.", "noext", true}, {"*.", "a.b", false},
      {"UNDO.*", "undo.003", true}, {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false},
  };
  for (auto& c : cases) EXPECT_EQ(MatchDos(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST(Wildcard, ListsFilesNotFolders) {
  TempDir t;
  Touch(t.p / "b.WAV");
  Touch(t.p / "a.wav");
  fs::create_directories(t.p / "c.wav");
  // Names come back sorted with their case on disk; the third argument of the next call asks for
  // folders instead of files.
  EXPECT_EQ(ListMatching(t.s(), "*.wav"), (std::vector<std::string>{"a.wav", "b.WAV"}));
  EXPECT_EQ(ListMatching(t.s(), "*", true), (std::vector<std::string>{"c.wav"}));
}

TEST(CodePage, LeadBytesAndConversion) {
  EXPECT_TRUE(IsLeadByte(932, 0x82));
  EXPECT_FALSE(IsLeadByte(932, 0xA0));
  EXPECT_FALSE(IsLeadByte(1252, 0x82));
  // The literal is split because "a" is a hexadecimal digit and would be read as part of the
  // escape before it.
  std::string sjis = "\x82\xA0" "a";  // HIRAGANA A, then 'a'
  EXPECT_EQ(NextCharPos(932, sjis, 0), 2u);
  EXPECT_EQ(CharCount(932, sjis), 2u);
  EXPECT_EQ(ToUtf16(932, sjis), u"\u3042a");
  EXPECT_EQ(FromUtf16(932, u"\u3042a"), sjis);
  // A character the code page lacks becomes "?".
  EXPECT_EQ(FromUtf16(1252, u"caf\u00e9 \u3042"), "caf\xE9 ?");
  EXPECT_EQ(ToUtf8(1255, "\xF9"), "\xD7\xA9");  // shin
  EXPECT_EQ(FromUtf8(1251, "\xD0\x96"), "\xC6");
  // A lead byte at the very end counts as one character.
  EXPECT_EQ(NextCharPos(932, "\x82", 0), 1u);
  // UTF-8: "aŁ李😀" steps over whole characters of 1 to 4 bytes; a lone continuation byte or a
  // lead byte cut short is one character.
  const std::string utf8 = "a\xC5\x81\xE6\x9D\x8E\xF0\x9F\x98\x80";
  std::vector<size_t> pas;
  // The loop ends only because each step moves forward, even over malformed bytes.
  for (size_t p = 0; p < utf8.size(); p = NextCharPos(65001, utf8, p)) pas.push_back(p);
  EXPECT_EQ(pas, (std::vector<size_t>{0, 1, 3, 6}));
  EXPECT_EQ(CharCount(65001, utf8), 4u);
  EXPECT_EQ(NextCharPos(65001, "\x81" "a", 0), 1u);
  EXPECT_EQ(NextCharPos(65001, "\xE6\x9D", 0), 2u);
}

TEST(CodePage, ListOrderIgnoresCaseAndPutsAccentedLettersBesideTheirBase) {
  // Raw bytes would put "Zebra" first and the accented words last.
  std::vector<std::string> mots{"Zebra", "\xE9t\xE9", "apple", "\xC9" "clair", "eclair", "Eclair", "eagle",
                                "\xE6on", "adze", "\x8Aoup", "soup", "banana"};
  std::stable_sort(mots.begin(), mots.end(),
                   [](const std::string& a, const std::string& b) { return CompareForList(1252, a, b) < 0; });
  // The ligature sorts as "ae", between "ad" and "ap". An accent counts only when the letters are
  // otherwise equal, so the accented "clair" word follows "Eclair" but comes before the word with
  // "t".
  EXPECT_EQ(mots, (std::vector<std::string>{"adze", "\xE6on", "apple", "banana", "eagle", "eclair", "Eclair",
                                            "\xC9" "clair", "\xE9t\xE9", "soup", "\x8Aoup", "Zebra"}));
  EXPECT_EQ(CompareForList(1252, "milk", "milk"), 0);
  // Cyrillic capitals sort with their small letters (code page 1251).
  EXPECT_LT(CompareForList(1251, "\xE0\xE1", "\xC1\xE0"), 0);
  EXPECT_LT(CompareForList(1251, "\xC0\xE1", "\xE1\xE0"), 0);
}

TEST(IniFile, WindowsRules) {
  auto ini = IniFile::Parse(
      "; comment\r\n[Main]\r\n Key = value  \r\nkey=second\r\n[other]\nn=12abc\nq=\"quoted\"\n[MAIN]\nlate=1\nnonum=x\n");
  // The first of two equal keys wins, and a section that appears again adds to the earlier one.
  EXPECT_EQ(ini.GetString("MAIN", "KEY"), "value");
  EXPECT_EQ(ini.GetString("main", "late"), "1");
  EXPECT_EQ(ini.GetInt("OTHER", "n", 5), 12);
  EXPECT_EQ(ini.GetInt("OTHER", "missing", 5), 5);
  // The default is for a missing key only; a value without a leading number gives 0.
  EXPECT_EQ(ini.GetInt("main", "nonum", 5), 0);
  EXPECT_EQ(ini.GetString("other", "q"), "quoted");
  EXPECT_EQ(ini.GetString("none", "x", "def"), "def");
  EXPECT_EQ(ini.Keys("main"), (std::vector<std::string>{"Key", "late", "nonum"}));
}

TEST(File, AtomicWriteReplacesWholeFileOrNothing) {
  TempDir t;
  std::string p = t.s() + "/learner.fup";
  WriteFileAtomic(p, std::string("first"));
  WriteFileAtomic(p, std::string("second version"));
  EXPECT_EQ(ReadFileText(p), "second version");
  // A write into a missing folder fails and leaves nothing behind.
  EXPECT_THROW(WriteFileAtomic(t.s() + "/no/such/file", std::string("x")), FileException);
  // A temporary file left by any of the three writes would raise the count above 1.
  size_t n = 0;
  for (auto& e : fs::directory_iterator(t.p)) n += e.is_regular_file();
  EXPECT_EQ(n, 1u);
}

// A class folder shared by a group needs the group's write right where the umask gives it, and a
// umask of 077 keeps a learner's files to the learner: a new file's mode is the umask's, a
// replaced file keeps its own.
TEST(File, NewFilesTakeTheUmasksModeAndReplacedOnesKeepTheirs) {
  for (mode_t mask : {mode_t(002), mode_t(022), mode_t(077), mode_t(0)}) {
    SCOPED_TRACE(mask);
    testsupport::Umask umask(mask);
    TempDir t;
    // For example, a umask of 002 gives 0664 and 077 gives 0600.
    const unsigned expected = 0666 & ~unsigned(mask);
    EXPECT_EQ(NewFileMode(), expected);
    const std::string atomic = t.s() + "/LISTE.TXT", opened = t.s() + "/lock";
    WriteFileAtomic(atomic, std::string("[Eleve]"));
    EXPECT_EQ(testsupport::ModeOf(atomic), expected);
    // The unnamed object is destroyed at the end of the statement, before the mode is read.
    File(opened, File::modeCreate | File::modeWrite);
    EXPECT_EQ(testsupport::ModeOf(opened), expected);
    ::chmod(atomic.c_str(), 0640);
    // 0640 differs from all four modes a new file gets here, so finding it again shows that it was
    // kept.
    WriteFileAtomic(atomic, std::string("[Eleve]\r\n"));
    EXPECT_EQ(testsupport::ModeOf(atomic), 0640u);
  }
}

TEST(File, ExceptionsCarryCauseAndName) {
  try {
    File f("/nonexistent/vls/file", File::modeRead);
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, "/nonexistent/vls/file");
  }
  TempDir t;
  std::string p = t.s() + "/f";
  File w(p, File::modeCreate | File::modeReadWrite);
  w.Write("abc", 3);
  w.Seek(0, File::begin);
  char buf[8];
  // Only three bytes follow the start, so a request for four throws instead of returning fewer.
  EXPECT_THROW(w.ReadExact(buf, 4), FileException);
}

TEST(FileLock, SecondExclusiveHolderIsRefused) {
  TempDir t;
  std::string p = t.s() + "/x.lock";
  FileLock a, b;
  EXPECT_TRUE(a.TryLock(p));
  // Both holders are in one process, so the lock must belong to the object; one held by the
  // process would let the second in.
  EXPECT_FALSE(b.TryLock(p));
  a.Unlock();
  EXPECT_TRUE(b.TryLock(p));
}

TEST(Bytes, ReaderRefusesToReadPastTheEnd) {
  Bytes b{1, 0, 2, 0, 0, 0};
  ByteReader r(b, "f.bin");
  // Values are little-endian: bytes 1, 0 give 1 and 2, 0, 0, 0 give 2. That uses up all six bytes.
  EXPECT_EQ(r.U16(), 1);
  EXPECT_EQ(r.U32(), 2u);
  EXPECT_THROW(r.U8(), FileException);
  ByteReader r2(b);
  EXPECT_THROW(r2.Need(7), FileException);
}

TEST(Random, RepeatsTheRunTimeSequence) {
  Srand(1);
  // The first values of the Microsoft C run time's rand() after srand(1).
  EXPECT_EQ(Rand(), 41);
  EXPECT_EQ(Rand(), 18467);
  EXPECT_EQ(Rand(), 6334);
  for (int i = 0; i < 1000; ++i) {
    int v = Rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandMax);
  }
}

TEST(Random, SeedOfNowIsTheWallTimeUnlessTheEnvironmentNamesOne) {
  ManualClock c(0, 1234567);
  // The clock is a local object, so the test has to uninstall it before returning.
  SetClock(&c);
  ::unsetenv("VLS_SEED");
  EXPECT_EQ(SeedNow(), 1234567u);
  ::setenv("VLS_SEED", "", 1);
  EXPECT_EQ(SeedNow(), 1234567u) << "an empty value names none";
  ::setenv("VLS_SEED", "7", 1);
  EXPECT_EQ(SeedNow(), 7u);
  ::unsetenv("VLS_SEED");
  SetClock(nullptr);
}

TEST(Clock, ManualClockWakesSleepersWhenAdvanced) {
  ManualClock c(100);
  std::atomic<bool> woke{false};
  std::thread th([&] {
    c.SleepMs(50);
    woke = true;
  });
  // Without this wait the clock could move first; a sleep begun at 120 would end at 170, and the
  // join would never return.
  c.WaitForSleepers(1);
  c.Advance(20);
  // Real time, in which a thread woken too early at 120 instead of 150 would show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  c.Advance(30);
  th.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(c.NowMs(), 150);
}

TEST(Text, AtoLReadsTheLeadingNumberAndHoldsAtTheBounds) {
  struct Cas {
    const char* texte;
    long valeur;
  } cas[] = {
      {"  42x", 42},
      {"-17", -17},
      {"+5", 5},
      {"", 0},
      {"abc", 0},
      {"9223372036854775807", LONG_MAX},
      {"77777777777777777777777777777777777777", LONG_MAX},  // a settings value damaged or typed
      {"-77777777777777777777777777777777777777", LONG_MIN},
  };
  // Numbers too large for a long stop at its bounds instead of wrapping; the first LONG_MAX case
  // assumes a 64-bit long.
  for (const auto& c : cas) EXPECT_EQ(base::AtoL(c.texte), c.valeur) << c.texte;
}
