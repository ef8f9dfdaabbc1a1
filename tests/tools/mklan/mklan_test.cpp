/*
 * Runs the built `mklan` and `lanquery` programs as child processes and checks their exit codes,
 * their two outputs and the libraries they leave. Each test writes its text sources into a folder
 * of its own, has `mklan` join them into a library, then reads that back through the program's own
 * classes or through `lanquery`. Some tests query the libraries delivered with the build instead,
 * so those must be built first. The exit codes tell 1, a bad source or an absent text, from 2, a
 * wrong command line or an unreadable library.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "tests/support/Dossiers.h"

// POSIX leaves this declaration to the program. It is handed to the child, so the tools see the
// test's own environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// `status` is the exit code, or -1 when the program ended without exiting, for instance on a
// signal.
struct ToolRun {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as empty text, not as an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Tools : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // Process number and test name together keep tests that run at the same time apart.
    dir = fs::temp_directory_path() / ("vls-mklan-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same number may have left files here.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // tool reads it.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  // Runs a program of the build with an argument vector (no shell).
  ToolRun Tool(const std::string& name, std::vector<std::string> args) {
    std::string exe = testsupport::DossierBin() + "/" + name;
    // Must come before the pointers are taken below: inserting moves the strings, and `argv`
    // points into them.
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    fs::path out = dir / "stdout", err = dir / "stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Truncated on every run, so a second call in a test does not see the first one's output.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // Returns the error number itself; `errno` is not used.
    int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(rc, 0) << exe;
    int status = 0;
    waitpid(pid, &status, 0);
    // The outputs are read only after the wait, when the child has finished writing.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
  }
};

}  // namespace

TEST_F(Tools, MergesSeveralSources) {
  // A comment, a blank line and one CRLF ending, whose carriage return must not end up in the
  // text.
  std::string a = Write("ANG.txt", "# comment\n\n4001\tFrench\r\n4055\tfifty-five\n");
  // A byte order mark opens the file. The literal is split after it because a hex escape would
  // otherwise take the digits 17 as its own.
  std::string b = Write("ANG-x.txt", "\xEF\xBB\xBF" "17\tTab\\there\\nnext \\\\ end\n4056\t\n");
  std::string lan = (dir / "out.LAN").string();
  ToolRun r = Tool("mklan", {a, b, lan});
  ASSERT_EQ(r.status, 0) << r.err;
  ResourceStrings s;
  s.InitialiserTextesCode("ANG", LanguageLibrary::Load(lan));
  EXPECT_EQ(s.ChargerChaine(4001), "French");
  EXPECT_EQ(s.ChargerChaine(4055), "fifty-five");
  EXPECT_EQ(s.ChargerChaine(17), "Tab\there\nnext \\ end");
  // A number given with an empty text is present; the next one, never given, answers "?".
  EXPECT_EQ(s.ChargerChaine(4056), "");
  EXPECT_EQ(s.ChargerChaine(4057), "?");
  // A block holds 16 numbers and is numbered n / 16 + 1: 17 falls in block 2, 4001 in 251, 4055
  // and 4056 in 254.
  EXPECT_EQ(s.GetModule()->BlockCount(), 3u);
}

TEST_F(Tools, RefusesBadSourcesNamingTheLine) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"1\tone\n2\ttwo\n", "b.txt:2: text 2 already given at "},
      {"7 no tab\n", "b.txt:1: expected number<TAB>text"},
      {"x7\tletters\n", "b.txt:1: bad text number \"x7\""},
      {"\n\n70000\tbig\n", "b.txt:3: text number 70000 above 65535"},
      {"8\tbad \xC3(\n", "b.txt:1: text is not valid UTF-8"},
      {"8\tbad \xC0\xAF\n", "b.txt:1: text is not valid UTF-8"},
      {"8\tend \\\n", "b.txt:1: backslash at the end of the text"},
      {"8\tq \\q\n", "b.txt:1: unknown escape \\q"},
      {"\t\n", "b.txt:1: bad text number \"\""},
  };
  // The comment counts as a line, so number 2 stands at a.txt:2, the place the duplicate message
  // has to give.
  std::string a = Write("a.txt", "# first\n2\tzwei\n");
  for (const Case& c : cases) {
    std::string b = Write("b.txt", c.text);
    std::string lan = Write("old.LAN", "old content");
    ToolRun r = Tool("mklan", {a, b, lan});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(lan), "old content") << "a failed build keeps the old library";
  }
  // The duplicate names both places.
  std::string b = Write("b.txt", "2\ttwo\n");
  // With no library there beforehand, the failed run must not leave a new one either.
  ToolRun r = Tool("mklan", {a, b, (dir / "x.LAN").string()});
  EXPECT_NE(r.err.find("a.txt:2"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "x.LAN"));
}

TEST_F(Tools, UsageAndMissingSource) {
  // A single name cannot be both source and output, so this is a usage error, unlike the missing
  // source below.
  EXPECT_EQ(Tool("mklan", {"only-one"}).status, 2);
  ToolRun r = Tool("mklan", {(dir / "none.txt").string(), (dir / "o.LAN").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("none.txt"), std::string::npos);
}

// Another language's sources give the texts a translation does not have yet; its own win.
TEST_F(Tools, FallbackSourcesFillWhatTheTranslationLacks) {
  std::string fra = Write("FRA.txt", "1\tun\n");
  std::string ang = Write("ANG.txt", "1\tone\n2\ttwo\n");
  std::string lan = (dir / "FRA45.LAN").string();
  ToolRun r = Tool("mklan", {fra, "--fallback", ang, lan});
  ASSERT_EQ(r.status, 0) << r.err;
  // Text 1 is in both sources and the translation's wins; text 2 comes from the fallback.
  EXPECT_EQ(Tool("lanquery", {lan, "1"}).out, "un\n");
  EXPECT_EQ(Tool("lanquery", {lan, "2"}).out, "two\n");
  // A fallback is checked as any source: a number twice among them is an error.
  std::string ang2 = Write("ANG-more.txt", "2\tdeux fois\n");
  r = Tool("mklan", {fra, "--fallback", ang, "--fallback", ang2, (dir / "y.LAN").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ANG.txt:2"), std::string::npos) << r.err;
  EXPECT_EQ(Tool("mklan", {"--fallback", ang, lan}).status, 2) << "no source of its own";
}

// The program's French library: its own reference-book texts, and every English text number.
TEST_F(Tools, TheFrenchLibraryHoldsEveryTextOfTheEnglishOne) {
  const std::string bin = testsupport::DossierBin();
  const std::string ang = bin + "/ANG45.LAN", fra = bin + "/FRA45.LAN";
  ASSERT_TRUE(fs::exists(fra));
  EXPECT_EQ(Tool("lanquery", {fra, "5060"}).out, "Dictionnaire\n");
  EXPECT_EQ(Tool("lanquery", {fra, "5200"}).out, "Ce mot n'est pas dans le dictionnaire.\n");
  const auto anglais = LanguageLibrary::Load(ang), francais = LanguageLibrary::Load(fra);
  int blocs = 0;
  for (uint32_t id = 1; id <= LanguageLibrary::kMaxBlock; ++id) {
    LanguageLibrary::Block a, f;
    if (!anglais->FindBlock(id, a)) continue;
    ++blocs;
    ASSERT_TRUE(francais->FindBlock(id, f)) << "block " << id;
    // `present` has one bit per entry. French may hold more than English but not less: English
    // 0101 passes against 0111 and fails against 0011.
    EXPECT_EQ(f.present & a.present, a.present) << "block " << id;
  }
  // Without this, an empty English library would pass by comparing nothing.
  EXPECT_GT(blocs, 10);
}

TEST_F(Tools, LanqueryOnTheProgramsLibrary) {
  std::string lan = testsupport::DossierBin() + "/ANG45.LAN";
  ToolRun r = Tool("lanquery", {"--where", lan, "4055"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 4055 is 253 x 16 + 7, and blocks count from 1.
  EXPECT_EQ(r.out.rfind("block 254 entry 7: ", 0), 0u) << r.out;
  // Longer than the bare prefix and newline, so the text itself is not empty.
  EXPECT_GT(r.out.size(), std::string("block 254 entry 7: \n").size());
  r = Tool("lanquery", {lan, "4057"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "?\n");
  // Every language named by text 4001..4013 has its name.
  for (unsigned n = 4001; n <= 4013; ++n) EXPECT_EQ(Tool("lanquery", {lan, std::to_string(n)}).status, 0) << n;
  for (unsigned n : {4039u, 4696u, 4802u, 4803u}) EXPECT_EQ(Tool("lanquery", {lan, std::to_string(n)}).status, 0) << n;
}

TEST_F(Tools, LanqueryConvertsToTheLanguagesCodePage) {
  std::string src = Write("JPN.txt", "5\t日本語\n6\tcafé\n");
  std::string lan = (dir / "JPN45.LAN").string();
  ASSERT_EQ(Tool("mklan", {src, lan}).status, 0);
  // With `--raw` the output is in the language's code page: two bytes for each of the three
  // characters.
  EXPECT_EQ(Tool("lanquery", {"--raw", lan, "5", "JPN"}).out, "\x93\xfa\x96\x7b\x8c\xea\n");
  EXPECT_EQ(Tool("lanquery", {lan, "5", "JPN"}).out, "日本語\n");
  EXPECT_EQ(Tool("lanquery", {"--raw", lan, "6"}).out, "caf\xe9\n");
  // One question mark for each character, not the single one of an absent text.
  EXPECT_EQ(Tool("lanquery", {lan, "5"}).out, "???\n");  // English library cannot hold it
  EXPECT_EQ(Tool("lanquery", {lan, "5", "QQQ"}).status, 2);
  EXPECT_EQ(Tool("lanquery", {lan, "x5"}).status, 2);
  Write("bad.LAN", "VLSLAN1");
  ToolRun r = Tool("lanquery", {(dir / "bad.LAN").string(), "5"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.LAN"), std::string::npos);
}
