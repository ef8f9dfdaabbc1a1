/*
 * Tests the registry from its text format up to the command-line dump. The first cases parse and
 * serialize a Hive in memory; the next put a HiveFile on a path in a fresh temporary folder and
 * open further HiveFile objects or processes on it to see what reached the disk. The last go
 * through Registry, Profile and regdump, with two environment variables leading the default
 * registry to such a folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/File.h"
#include "platform/registry/Hive.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "tests/support/Dossiers.h"

namespace fs = std::filesystem;
using registry::Hive;
using registry::HiveFile;
using registry::Root;
using registry::Value;

namespace {

// A folder of its own for one test. The process id and a random number keep test programs running
// side by side apart; the destructor removes the whole tree, also after a failed ASSERT.
struct TempDir {
  fs::path p;
  TempDir() {
    std::random_device rd;
    p = fs::temp_directory_path() / ("vls-registry-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(p);
  }
  ~TempDir() { fs::remove_all(p); }
  std::string operator/(const std::string& name) const { return (p / name).string(); }
};

// Binary mode keeps \r\n as given, and the temporary stream closes at the end of the statement, so
// the text is in the file before a test goes on.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string Read(const std::string& path) { return base::ReadFileText(path); }

// Runs cmd through the shell and returns its standard output; error output is not captured.
// *status gets the raw wait status, to be read with WEXITSTATUS, and stays untouched when popen
// fails, so callers give it a first value.
std::string RunCapture(const std::string& cmd, int* status) {
  std::string out;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  *status = ::pclose(f);
  return out;
}

}  // namespace

// ---- Reading REGEDIT4 text ----

struct ParseCase {
  const char* what;
  const char* text;  // body after the header and a key line "[HKEY_CURRENT_USER\K]"
  const char* name;
  // With a null str, Value::string means that no value is expected at all; the pair serves deleted
  // and refused values.
  Value::Type type;
  const char* str;
  uint32_t num;
  size_t badLines;
};

class ParseValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseValue, ReadsWhatTheFileSays) {
  const ParseCase& c = GetParam();
  Hive::ParseReport rep;
  Hive h = Hive::Parse(std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n") + c.text, &rep);
  EXPECT_EQ(rep.badLines, c.badLines) << c.what;
  EXPECT_TRUE(rep.header);
  auto v = h.Get("HKEY_CURRENT_USER\\K", c.name);
  // Has to return before the checks below, which read through v; these cases expect it empty.
  if (c.str == nullptr && c.type == Value::string) {
    EXPECT_FALSE(v.has_value()) << c.what;
    return;
  }
  ASSERT_TRUE(v.has_value()) << c.what;
  EXPECT_EQ(v->type, c.type) << c.what;
  if (c.type == Value::dword) EXPECT_EQ(v->number, c.num) << c.what;
  else EXPECT_EQ(v->text, c.str) << c.what;
}

// In the case of the root named like a deletion, the key line is refused and no key is open after
// it, so the value below is refused too: 2 bad lines, and A does not land in K, the key opened
// before. In raw data the continuation backslash, line end and blanks drop out: hex:01,02,
// followed by 03 on the next line becomes hex:01,02,03.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseValue,
    ::testing::Values(
        ParseCase{"dword", "\"Level\"=dword:0000000a\n", "Level", Value::dword, "", 10, 0},
        ParseCase{"dword, upper-case hex, short", "\"Level\"=DWORD:FF\n", "level", Value::dword, "", 255, 0},
        ParseCase{"negative as stored", "\"N\"=dword:ffffffff\n", "N", Value::dword, "", 0xffffffffu, 0},
        ParseCase{"text with escapes", "\"P\"=\"C:\\\\A \\\"q\\\"\"\n", "P", Value::string, "C:\\A \"q\"", 0, 0},
        ParseCase{"line breaks", "\"T\"=\"a\\nb\\rc\"\n", "T", Value::string, "a\nb\rc", 0, 0},
        ParseCase{"unknown escape kept", "\"T\"=\"a\\qb\"\n", "T", Value::string, "a\\qb", 0, 0},
        ParseCase{"default value", "@=\"def\"\n", "", Value::string, "def", 0, 0},
        ParseCase{"later wins, name case ignored", "\"A\"=\"1\"\n\"a\"=\"2\"\n", "A", Value::string, "2", 0, 0},
        ParseCase{"deleted", "\"A\"=\"1\"\n\"A\"=-\n", "A", Value::string, nullptr, 0, 0},
        ParseCase{"blanks around =", "\"A\" = dword:1\n", "A", Value::dword, "", 1, 0},
        ParseCase{"hex kept with continuation", "\"B\"=hex:01,02,\\\n  03\n", "B", Value::raw, "hex:01,02,03", 0, 0},
        ParseCase{"hex, blanks and a continuation at the end", "\"B\"=hex:01,\\\r\n 02 \r\r\n", "B", Value::raw, "hex:01,02", 0, 0},
        ParseCase{"nine hex digits", "\"A\"=dword:123456789\n", "A", Value::string, nullptr, 0, 1},
        ParseCase{"unclosed text", "\"A\"=\"abc\n", "A", Value::string, nullptr, 0, 1},
        ParseCase{"unclosed name", "\"A=\"abc\"\n", "A", Value::string, nullptr, 0, 1},
        ParseCase{"garbage data", "\"A\"=maybe\n", "A", Value::string, nullptr, 0, 1},
        ParseCase{"text then junk", "\"A\"=\"x\"y\n", "A", Value::string, nullptr, 0, 1},
        ParseCase{"a root named like a deletion", "[\\-HKEY_CURRENT_USER\\K]\n\"A\"=\"x\"\n", "A", Value::string, nullptr, 0, 2},
        ParseCase{"comment and junk line", "; note\njunk\n\"A\"=\"ok\"\n", "A", Value::string, "ok", 0, 1}));

TEST(Hive, KeysAreOneWhateverTheirCaseAndKeepTheirFirstSpelling) {
  Hive h = Hive::Parse(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Main]\n\"Vol\"=dword:1\n"
      "[hkey_current_user\\SOFTWARE\\MAIN]\n\"VOL\"=dword:2\n\"Other\"=\"x\"\n");
  const registry::Key* k = h.FindKey("HKEY_CURRENT_USER\\software\\main");
  ASSERT_NE(k, nullptr);
  // The second section names the same key, so VOL overwrites Vol in its place and only Other is
  // added: two values, the first still spelled Vol but now 2.
  ASSERT_EQ(k->Values().size(), 2u);
  EXPECT_EQ(k->Values()[0].name, "Vol");
  EXPECT_EQ(k->Values()[0].number, 2u);
  EXPECT_EQ(k->Name(), "Main");
  EXPECT_EQ(h.FindKey("HKEY_CURRENT_USER")->Children().size(), 1u);
  // Trailing and doubled separators name the same key.
  EXPECT_EQ(h.FindKey("HKEY_CURRENT_USER\\Software\\\\MAIN\\"), k);
}

TEST(Hive, DeletesKeysAsAnImportFileDoes) {
  Hive h = Hive::Parse(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\A\\C]\n[-HKEY_CURRENT_USER\\a\\b]\n");
  EXPECT_EQ(h.FindKey("HKEY_CURRENT_USER\\A\\B"), nullptr);
  EXPECT_NE(h.FindKey("HKEY_CURRENT_USER\\A\\C"), nullptr);
  // Without recursion a key with sub-keys stays.
  EXPECT_FALSE(h.DeleteKey("HKEY_CURRENT_USER\\A", false));
  // A still holds C here, which is why the call without recursion had to fail; this one takes both
  // away.
  EXPECT_TRUE(h.DeleteKey("HKEY_CURRENT_USER\\A", true));
  EXPECT_EQ(h.FindKey("HKEY_CURRENT_USER\\A"), nullptr);
}

TEST(Hive, WritesTextThatReadsBackTheSame) {
  Hive h;
  // b is set before a, yet a comes first in the text: keys are written sorted, values in the order
  // they were set. The parent S, never set itself, gets an empty section.
  h.Set("HKEY_CURRENT_USER\\S\\b", Value::String("Path", "C:\\x \"y\"\nz\r"));
  h.Set("HKEY_CURRENT_USER\\S\\a", Value::Dword("N", 0xdeadbeef));
  h.Set("HKEY_CURRENT_USER\\S\\a", Value::String("", "default"));
  // The length 5 carries the null byte into the string; without it the literal would end at ab and
  // the cut at the null byte would go untested.
  h.Set("HKEY_CURRENT_USER\\S\\a", Value::String("Cut", std::string("ab\0cd", 5)));
  std::string text = h.Serialize();
  EXPECT_EQ(text,
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\S]\n\n"
            "[HKEY_CURRENT_USER\\S\\a]\n\"N\"=dword:deadbeef\n@=\"default\"\n\"Cut\"=\"ab\"\n\n"
            "[HKEY_CURRENT_USER\\S\\b]\n\"Path\"=\"C:\\\\x \\\"y\\\"\\nz\\r\"\n\n");
  Hive::ParseReport rep;
  Hive back = Hive::Parse(text, &rep);
  EXPECT_TRUE(rep.Clean());
  EXPECT_EQ(back.Serialize(), text);
  EXPECT_EQ(back.Get("HKEY_CURRENT_USER\\S\\B", "path")->text, "C:\\x \"y\"\nz\r");
  // One key and what lies below it.
  EXPECT_EQ(back.Serialize("hkey_current_user\\s\\B"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\S\\b]\n\"Path\"=\"C:\\\\x \\\"y\\\"\\nz\\r\"\n\n");
}

TEST(Hive, ReportsAMissingHeader) {
  Hive::ParseReport rep;
  Hive::Parse("[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n", &rep);
  EXPECT_FALSE(rep.header);
  EXPECT_FALSE(rep.Clean());
  // The same report is passed again: it can be clean only if the missing header of the first parse
  // does not stay in it. The three bytes in front are a UTF-8 byte order mark, which the parser
  // accepts.
  Hive::Parse("\xEF\xBB\xBFREGEDIT4\n", &rep);
  EXPECT_TRUE(rep.Clean());
}

// ---- Hive files ----

TEST(HiveFile, ChangesOfOneWriterReachAnother) {
  TempDir t;
  std::string path = t / "user.reg";
  // Two objects on one path stand for two programs; true allows writing. The file does not exist
  // yet, and a missing file reads as an empty hive.
  HiveFile a(path, true), b(path, true);
  EXPECT_FALSE(a.Get("HKEY_CURRENT_USER\\K", "v").has_value());
  ASSERT_TRUE(a.Set("HKEY_CURRENT_USER\\K", Value::Dword("v", 1)));
  EXPECT_EQ(b.Get("HKEY_CURRENT_USER\\k", "V")->number, 1u);
  ASSERT_TRUE(b.Set("HKEY_CURRENT_USER\\K", Value::String("w", "two")));
  // a reads the file again: b's change is there and a's value was not lost.
  EXPECT_EQ(a.Get("HKEY_CURRENT_USER\\K", "w")->text, "two");
  ASSERT_TRUE(a.Set("HKEY_CURRENT_USER\\K", Value::Dword("v", 3)));
  EXPECT_EQ(b.Get("HKEY_CURRENT_USER\\K", "w")->text, "two");
  EXPECT_EQ(b.Get("HKEY_CURRENT_USER\\K", "v")->number, 3u);
  EXPECT_TRUE(b.DeleteValue("HKEY_CURRENT_USER\\K", "W"));
  // False because b has already removed w: a goes by the file's present state, not by what it read
  // earlier.
  EXPECT_FALSE(a.DeleteValue("HKEY_CURRENT_USER\\K", "w"));
  EXPECT_EQ(a.Values("HKEY_CURRENT_USER\\K").size(), 1u);
  // No temporary file stays behind.
  for (auto& e : fs::directory_iterator(t.p)) EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos);
}

// Four processes make 25 writes each to one file, each under its own key. If two read the same
// state and wrote it back in turn, the later would wipe out the earlier's value and a key would
// end with fewer than 25.
TEST(HiveFile, ConcurrentProcessesLoseNoWrite) {
  TempDir t;
  std::string path = t / "user.reg";
  constexpr int kProcs = 4, kEach = 25;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child opens its own HiveFile and leaves through _exit, which skips destructors; a normal
    // return would destroy its copy of t and delete the folder under the other processes.
    if (pid == 0) {
      HiveFile h(path, true);
      bool ok = true;
      // Set stands left of && so that it still runs after an earlier failure.
      for (int i = 0; i < kEach; ++i)
        ok = h.Set("HKEY_CURRENT_USER\\P" + std::to_string(p), Value::Dword("v" + std::to_string(i), uint32_t(i))) && ok;
      ::_exit(ok ? 0 : 1);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int st = 0;
    ::waitpid(k, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  HiveFile h(path, true);
  EXPECT_TRUE(h.Report().Clean());
  for (int p = 0; p < kProcs; ++p)
    EXPECT_EQ(h.Values("HKEY_CURRENT_USER\\P" + std::to_string(p)).size(), size_t(kEach)) << p;
}

TEST(HiveFile, ABatchWritesOnceAtItsEnd) {
  TempDir t;
  std::string path = t / "user.reg";
  HiveFile h(path, true);
  {
    // Holds writes back until its destructor runs at the closing brace; meanwhile h answers with
    // the values already set, though no file exists.
    registry::Batch b(h);
    EXPECT_TRUE(h.Set("HKEY_CURRENT_USER\\K", Value::Dword("a", 1)));
    EXPECT_TRUE(h.Set("HKEY_CURRENT_USER\\K", Value::Dword("b", 2)));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(h.Get("HKEY_CURRENT_USER\\K", "a")->number, 1u);
  }
  HiveFile other(path, false);
  EXPECT_EQ(other.Get("HKEY_CURRENT_USER\\K", "b")->number, 2u);
}

TEST(HiveFile, AValueStoredAgainAsItStandsLeavesTheFileAlone) {
  TempDir t;
  std::string path = t / "user.reg";
  HiveFile h(path, true);
  const std::string k = "HKEY_CURRENT_USER\\K";
  ASSERT_TRUE(h.Set(k, Value::Dword("a", 1)));
  ASSERT_TRUE(h.Set(k, Value::String("s", "x")));
  // A write puts a new file in the place of the old one, so a changed inode number shows that one
  // took place and an equal number that the file was left alone. 0 means that stat failed.
  auto inode = [&] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const ino_t first = inode();
  EXPECT_TRUE(h.Set(k, Value::Dword("a", 1)));
  EXPECT_TRUE(h.Set(k, Value::String("s", "x")));
  EXPECT_EQ(inode(), first);
  // Another number, another type or another spelling of the name is a change.
  EXPECT_TRUE(h.Set(k, Value::Dword("a", 2)));
  const ino_t second = inode();
  EXPECT_NE(second, first);
  // The text 2 in place of the number 2: equal digits do not make equal values.
  EXPECT_TRUE(h.Set(k, Value::String("a", "2")));
  const ino_t third = inode();
  EXPECT_NE(third, second);
  EXPECT_TRUE(h.Set(k, Value::String("A", "2")));
  EXPECT_NE(inode(), third);
  HiveFile other(path, false);
  EXPECT_EQ(other.Get(k, "a")->text, "2");
  EXPECT_EQ(other.Get(k, "s")->text, "x");
}

TEST(HiveFile, AReadOnlyHiveRefusesChanges) {
  TempDir t;
  std::string path = t / "machine.reg";
  Write(path, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:00000005\n");
  HiveFile h(path, false);
  EXPECT_EQ(h.Get("HKEY_LOCAL_MACHINE\\K", "v")->number, 5u);
  EXPECT_FALSE(h.Set("HKEY_LOCAL_MACHINE\\K", Value::Dword("v", 6)));
  EXPECT_FALSE(h.DeleteKey("HKEY_LOCAL_MACHINE\\K"));
  // The text lacks the blank line that Serialize puts after a key, so even a rewrite with equal
  // values would show here.
  EXPECT_EQ(Read(path), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=dword:00000005\n");
}

TEST(HiveFile, ADamagedFileIsKeptBeforeItIsRewritten) {
  TempDir t;
  std::string path = t / "user.reg";
  std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"good\"=dword:00000001\n\"bad\"=dword:xyz\n";
  Write(path, damaged);
  HiveFile h(path, true);
  EXPECT_EQ(h.Get("HKEY_CURRENT_USER\\K", "good")->number, 1u);
  EXPECT_EQ(h.Report().badLines, 1u);
  // Lines count from 1 and include the blank one: header, blank, key, good, bad makes 5.
  EXPECT_EQ(h.Report().firstBadLine, 5u);
  ASSERT_TRUE(h.Set("HKEY_CURRENT_USER\\K", Value::Dword("new", 2)));
  // The rewrite drops the unreadable line, so the original text goes to a .bad copy first, byte
  // for byte.
  EXPECT_EQ(Read(path + ".bad"), damaged);
  HiveFile again(path, true);
  EXPECT_TRUE(again.Report().Clean());
  EXPECT_EQ(again.Get("HKEY_CURRENT_USER\\K", "good")->number, 1u);
  EXPECT_EQ(again.Get("HKEY_CURRENT_USER\\K", "new")->number, 2u);
}

TEST(HiveFile, AFileThatCannotBeReadIsNeverOverwritten) {
  TempDir t;
  // A folder where the hive should be: it exists and cannot be read as a file.
  std::string path = t / "user.reg";
  fs::create_directories(path);
  HiveFile h(path, true);
  EXPECT_FALSE(h.Get("HKEY_CURRENT_USER\\K", "v").has_value());
  // Unlike a missing file, one that exists but cannot be read does not count as empty; otherwise
  // this Set would write a hive holding v alone over content it never saw.
  EXPECT_FALSE(h.Set("HKEY_CURRENT_USER\\K", Value::Dword("v", 1)));
  EXPECT_FALSE(h.LastError().empty());
  EXPECT_TRUE(fs::is_directory(path));
}

TEST(HiveFile, AFailedWriteLeavesTheFileAsItWas) {
  TempDir t;
  Write(t / "blocker", "not a folder");
  // The hive's folder cannot be made: the lock and the write fail, the answer is false.
  HiveFile h(t / "blocker/sub/user.reg", true);
  EXPECT_FALSE(h.Set("HKEY_CURRENT_USER\\K", Value::Dword("v", 1)));
  // The refused value does not linger in memory either.
  EXPECT_FALSE(h.Get("HKEY_CURRENT_USER\\K", "v").has_value());
  EXPECT_EQ(Read(t / "blocker"), "not a folder");
}

// ---- The registry and the profile functions ----

class RegistryEnv : public ::testing::Test {
 protected:
  // The paths are set before the reset, so that the default registry opened after it uses this
  // test's files.
  void SetUp() override {
    ::setenv("VLS_USER_REGISTRY", (t / "user.reg").c_str(), 1);
    ::setenv("VLS_MACHINE_REGISTRY", (t / "machine.reg").c_str(), 1);
    registry::Registry::ResetDefault();
  }
  void TearDown() override {
    // The reset comes while t still exists, as members are destroyed after TearDown; the next test
    // does not inherit a registry bound to a deleted folder.
    registry::Registry::ResetDefault();
    ::unsetenv("VLS_USER_REGISTRY");
    ::unsetenv("VLS_MACHINE_REGISTRY");
  }
  TempDir t;
};

TEST_F(RegistryEnv, RootsLiveInTheirOwnHives) {
  Write(t / "machine.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\X]\n\"v\"=\"machine\"\n");
  auto& reg = registry::Registry::Default();
  EXPECT_EQ(reg.GetString(Root::localMachine, "SOFTWARE\\x", "V").value_or(""), "machine");
  EXPECT_FALSE(reg.GetString(Root::currentUser, "Software\\X", "v").has_value());
  EXPECT_TRUE(reg.SetString(Root::currentUser, "Software\\X", "v", "user"));
  EXPECT_FALSE(reg.SetString(Root::localMachine, "Software\\X", "v", "user"));
  EXPECT_EQ(reg.GetString(Root::localMachine, "Software\\X", "v").value_or(""), "machine");
  EXPECT_EQ(Read(t / "user.reg"), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"v\"=\"user\"\n\n");
}

TEST_F(RegistryEnv, KeysAreEnumeratedAndDeletedAsTheLauncherNeeds) {
  auto& reg = registry::Registry::Default();
  for (const char* s : {"MAIN", "PRO", "ASR"}) EXPECT_TRUE(reg.CreateKey(Root::currentUser, std::string("Software\\D\\V\\Ed\\") + s));
  EXPECT_TRUE(reg.CreateKey(Root::currentUser, "Software\\D\\V\\Other"));
  EXPECT_EQ(reg.SubKeys(Root::currentUser, "software\\d\\v"), (std::vector<std::string>{"Ed", "Other"}));
  EXPECT_EQ(reg.SubKeys(Root::currentUser, "Software\\D\\V\\Ed"), (std::vector<std::string>{"ASR", "MAIN", "PRO"}));
  // DeleteKey does not recurse unless told to, so Ed can go only once its three sub-keys are gone.
  EXPECT_FALSE(reg.DeleteKey(Root::currentUser, "Software\\D\\V\\Ed"));
  for (const char* s : {"main", "pro", "asr"}) EXPECT_TRUE(reg.DeleteKey(Root::currentUser, std::string("Software\\D\\V\\Ed\\") + s));
  EXPECT_TRUE(reg.DeleteKey(Root::currentUser, "Software\\D\\V\\ED"));
  EXPECT_FALSE(reg.KeyExists(Root::currentUser, "Software\\D\\V\\Ed"));
  EXPECT_TRUE(reg.KeyExists(Root::currentUser, "Software\\D\\V\\Other"));
  // An empty path names the root itself, which is refused even with recursion.
  EXPECT_FALSE(reg.DeleteKey(Root::currentUser, "", true));
}

TEST_F(RegistryEnv, ProfileFunctionsReadOnlyTheirOwnType) {
  registry::Profile p;
  p.SetRegistryKey("Dovrane");
  p.SetProfileName("Velisandro");
  EXPECT_EQ(p.AppKey(), "Software\\Dovrane\\Velisandro");
  // Nothing is stored yet, so the default comes back. The section's trailing backslash does not
  // matter: a read below finds the same key without it.
  EXPECT_EQ(p.GetProfileInt("Ver35\\MAIN\\", "Volume", 7), 7);
  EXPECT_TRUE(p.WriteProfileInt("Ver35\\MAIN\\", "Volume", -2));
  EXPECT_TRUE(p.WriteProfileString("Ver35\\MAIN\\", "Course", "ANG10001"));
  EXPECT_EQ(p.GetProfileInt("ver35\\main", "VOLUME", 7), -2);
  EXPECT_EQ(p.GetProfileString("Ver35\\MAIN\\", "course", "none"), "ANG10001");
  // A text where a number is asked for (and the other way round) counts as absent.
  EXPECT_EQ(p.GetProfileInt("Ver35\\MAIN\\", "Course", 9), 9);
  EXPECT_EQ(p.GetProfileString("Ver35\\MAIN\\", "Volume", "none"), "none");
  auto v = registry::Registry::Default().GetDword(Root::currentUser, "Software\\Dovrane\\Velisandro\\Ver35\\MAIN", "Volume");
  // -2 is stored as its 32-bit pattern, 2^32 - 2 = 0xfffffffe, and GetProfileInt turns it back
  // into -2.
  EXPECT_EQ(v.value_or(0), 0xfffffffeu);
}

TEST_F(RegistryEnv, RegdumpPrintsTheHiveAsTheProgramsReadIt) {
  Write(t / "user.reg",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\S\\Main]\r\n\"b\"=dword:2\r\n[hkey_current_user\\s\\main]\r\n\"A\"=\"x\"\r\n");
  std::string bin = testsupport::DossierBin() + "/regdump";
  int st = -1;
  std::string out = RunCapture(bin + " " + (t / "user.reg"), &st);
  // The exit code is 0 when the hive was read, 1 when the key asked for does not exist and 2 when
  // the file has bad lines, though what could be read is still printed.
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(out, "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\n[HKEY_CURRENT_USER\\S\\Main]\n\"b\"=dword:00000002\n\"A\"=\"x\"\n\n");
  // The single quotes keep the shell from eating the backslashes. Only the key asked for is
  // printed, without its parent S, and in the spelling of its first section.
  out = RunCapture(bin + " " + (t / "user.reg") + " 'HKEY_CURRENT_USER\\S\\MAIN'", &st);
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(out, "REGEDIT4\n\n[HKEY_CURRENT_USER\\S\\Main]\n\"b\"=dword:00000002\n\"A\"=\"x\"\n\n");
  Write(t / "bad.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"x\"=what\n");
  out = RunCapture(bin + " " + (t / "bad.reg") + " 2>/dev/null", &st);
  EXPECT_EQ(WEXITSTATUS(st), 2);
  EXPECT_EQ(out, "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\n");
  RunCapture(bin + " " + (t / "user.reg") + " 'HKEY_CURRENT_USER\\None' 2>/dev/null", &st);
  EXPECT_EQ(WEXITSTATUS(st), 1);
  // A missing hive is empty.
  out = RunCapture(bin + " " + (t / "none.reg"), &st);
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(out, "REGEDIT4\n\n");
}
