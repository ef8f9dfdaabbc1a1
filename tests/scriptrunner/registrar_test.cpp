/*
 * Implements the temporary folder that the script-runner tests work in, then tests the registrar
 * directly, without a script being parsed. A test furnishes the folder with programs and
 * components, makes it the current folder, and calls the registrar's commands. Results are read
 * from two sides: the reports passed to a listener, and the log that the started fixtures append
 * to, whose path they get from an environment variable set when the folder is made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "scriptrunner/ComRegistrar.h"
#include "tests/scriptrunner/Fixtures.h"

namespace fs = std::filesystem;
using zentrask_test::Sandbox;

namespace zentrask_test {

// Without VLS_BUILD_DIR the fixtures are looked for under the current folder, so the tests then
// have to be started from the build folder.
std::string BuildDir() {
  const char* b = std::getenv("VLS_BUILD_DIR");
  return b ? b : ".";
}

Sandbox::Sandbox() {
  // The process id keeps parallel test processes apart, the clock count the successive folders of
  // one process.
  dir = fs::temp_directory_path() / ("vls-zentrask-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  // Symbolic links are resolved because the fixtures log the folder as getcwd gives it, and the
  // tests compare that text with dir.
  dir = fs::canonical(dir);
  ::setenv("VLS_FIXTURE_LOG", (dir / "log.txt").c_str(), 1);
}

// The error_code overload reports a failed removal through ec, where the other one would throw out
// of a destructor.
Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void Sandbox::Program(const std::string& name) const {
  fs::create_directories((dir / name).parent_path());
  // copy_file carries the permissions over, so the copy stays executable.
  fs::copy_file(BuildDir() + "/tests/process_fixture_child", dir / name, fs::copy_options::overwrite_existing);
}

void Sandbox::Component(const std::string& variant, const std::string& name) const {
  fs::create_directories((dir / name).parent_path());
  fs::copy_file(BuildDir() + "/tests/scriptrunner-fixtures/" + variant + ".so", dir / name,
                fs::copy_options::overwrite_existing);
}

void Sandbox::Write(const std::string& name, const std::string& text) const {
  fs::create_directories((dir / name).parent_path());
  std::ofstream(dir / name, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string, so Log() is "" when no fixture has run.
std::string Sandbox::Read(const std::string& name) const {
  std::ifstream f(dir / name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Sandbox::Log() const { return Read("log.txt"); }

std::string Sandbox::Expand(std::string text) const {
  // The search restarts at the beginning after each replacement; it ends because the folder's own
  // path does not contain "@D@".
  for (size_t p; (p = text.find("@D@")) != std::string::npos;) text.replace(p, 3, dir.string());
  return text;
}

}  // namespace zentrask_test

namespace {

struct Recorder : ReportListener {
  std::vector<CommandReport> reports;
  void Notifier(const CommandReport& r) override { reports.push_back(r); }
};

// Declare it after the Sandbox: it is then destroyed first, and the process has left the folder
// before the folder is removed.
struct CurrentFolder {
  fs::path saved = fs::current_path();
  explicit CurrentFolder(const fs::path& p) { fs::current_path(p); }
  ~CurrentFolder() { fs::current_path(saved); }
};

}  // namespace

TEST(ComRegistrar, BaseFolderOfAScript) {
  Sandbox s;
  s.Write("sub/setup.txt", "");
  s.Write("setup.txt", "");
  CurrentFolder here(s.dir);
  struct Case { std::string script, base; };
  const Case cases[] = {
      {"setup.txt", s.dir.string() + "/"},  // a bare name: the current folder, not the root
      {"sub/setup.txt", "sub/"},
      {"sub\\setup.txt", "sub\\"},
      {s.dir.string() + "/sub/setup.txt", s.dir.string() + "/sub/"},
      {"sub", "sub/"},
      {"sub/", "sub/"},
  };
  for (const auto& c : cases) {
    ComRegistrar r;
    // The part up to the last separator of either kind is kept with that separator. "sub" is an
    // existing folder, so it is the base itself and gains a slash.
    r.SetDossierBase(c.script);
    EXPECT_EQ(r.m_strDossierBase, c.base) << c.script;
  }
}

TEST(ComRegistrar, SectionTestIgnoresLetterCase) {
  ComRegistrar r;
  r.m_strRequestedSection = "install";
  for (const char* name : {"install", "INSTALL", "Install"}) {
    r.m_strCurrentSection = name;
    EXPECT_TRUE(r.IsSectionActive()) << name;
  }
  // A longer name, a shorter one and an empty one show that the whole name has to match, not just
  // a prefix.
  for (const char* name : {"install2", "instal", ""}) {
    r.m_strCurrentSection = name;
    EXPECT_FALSE(r.IsSectionActive()) << name;
  }
}

TEST(ComRegistrar, PathsAreTrimmedLookedForHereThenUnderTheBase) {
  Sandbox s;
  s.Program("here.exe");
  s.Program("base/there.exe");
  fs::create_directories(s.dir / "base" / "folder.exe");
  CurrentFolder here(s.dir);
  ComRegistrar r;
  Recorder rec;
  r.m_pListener = &rec;
  r.m_strDossierBase = "base/";
  r.RegisterExeCom("  here.exe\t");
  r.RegisterExeCom("there.exe");
  // Checked before the failing calls, since the flag covers the whole run and not the last
  // command.
  EXPECT_TRUE(r.m_bSuccess);
  r.RegisterExeCom(" missing.exe ");
  r.RegisterExeCom("");
  r.RegisterExeCom("folder.exe");
  EXPECT_FALSE(r.m_bSuccess);
  ASSERT_EQ(rec.reports.size(), 5u);
  // A path that was found is reported trimmed and with the base that led to it; one that was not
  // found is reported as it was given, blanks included. A folder does not count as a program.
  const std::pair<std::string, std::string> expected[] = {
      {"here.exe", ""}, {"base/there.exe", ""}, {" missing.exe ", "Invalid path"}, {"", "Invalid path"},
      {"folder.exe", "Invalid path"}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rec.reports[i].m_strCommand, "RegisterExeCom");
    EXPECT_EQ(rec.reports[i].m_strPath, expected[i].first);
    EXPECT_EQ(rec.reports[i].m_strMessage, expected[i].second);
    EXPECT_NE(rec.reports[i].m_time, 0);
  }
  // Started by absolute path, from the caller's current folder.
  EXPECT_EQ(s.Log(), s.Expand("here.exe|/RegServer|cwd=@D@|fds=\nthere.exe|/RegServer|cwd=@D@|fds=\n"));
}

TEST(ComRegistrar, LibraryCommandsRestoreTheCurrentFolder) {
  Sandbox s;
  s.Component("good", "lib/good.so");
  s.Component("one", "lib/one.so");
  s.Write("lib/text.so", "no library");
  CurrentFolder here(s.dir);
  ComRegistrar r;
  Recorder rec;
  r.m_pListener = &rec;
  r.SetDossierBase("setup.txt");
  for (const char* p : {"lib/good.so", "lib/one.so", "lib/text.so", "lib/missing.so"}) {
    r.RegisterDllCom(p);
    // Holds after failures too: "one.so" fails in its export, "text.so" while loading, and
    // "missing.so" before any loading.
    EXPECT_EQ(fs::current_path(), s.dir) << p;
  }
  r.UnregisterDllCom("lib/good.so");
  EXPECT_EQ(fs::current_path(), s.dir);
  // The component ran in its own folder.
  EXPECT_EQ(s.Log(), s.Expand("good.so|DllRegisterServer|cwd=@D@/lib\none.so|DllRegisterServer|cwd=@D@/lib\n"
                              "good.so|DllUnregisterServer|cwd=@D@/lib\n"));
  ASSERT_EQ(rec.reports.size(), 5u);
  EXPECT_EQ(rec.reports[1].m_strMessage, "DllRegisterServer failed : Permission denied");
  // rfind with position 0 tests for a prefix; what follows it is the loader's own text.
  EXPECT_EQ(rec.reports[2].m_strMessage.rfind("LoadLibrary failed : ", 0), 0u);
  EXPECT_EQ(rec.reports[3].m_strMessage, "Invalid path");
  EXPECT_EQ(rec.reports[4].m_strMessage, "");
  EXPECT_EQ(rec.reports[4].m_strCommand, "UnregisterDllCom");
}

TEST(ComRegistrar, ARelativeLibraryLoadsTheFileThatWasChecked) {
  // "lib/good.so" exists relative to the current folder; after the change into "lib" the same
  // relative name would point at "lib/lib/good.so", a component that fails.
  Sandbox s;
  s.Component("good", "lib/good.so");
  s.Component("one", "lib/lib/good.so");
  CurrentFolder here(s.dir);
  ComRegistrar r;
  r.RegisterDllCom("lib/good.so");
  // Loading the inner file instead would run the variant whose exports return an error, and clear
  // this flag.
  EXPECT_TRUE(r.m_bSuccess);
  EXPECT_EQ(s.Log(), s.Expand("good.so|DllRegisterServer|cwd=@D@/lib\n"));
}

TEST(ComRegistrar, AProgramThatOutlivesTheWaitFailsAndKeepsRunning) {
  Sandbox s;
  s.Program("slow.exe");
  CurrentFolder here(s.dir);
  ComRegistrar r;
  Recorder rec;
  r.m_pListener = &rec;
  r.m_nWaitMs = 100;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(r.LancerProgramme((s.dir / "slow.exe").string(), {"/RegServer"}), ComRegistrar::kStillActive);
  // Well above the 100 ms wait, yet low enough to show that the call did not block until the
  // program ended.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  r.RegisterExeCom("slow.exe");
  EXPECT_FALSE(r.m_bSuccess);
  // The direct LancerProgramme call above sends no report; only the RegisterExeCom command does.
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_EQ(rec.reports[0].m_strMessage, "Invalid result");
  // A program that cannot be started gives -1, distinct from kStillActive.
  EXPECT_EQ(r.LancerProgramme((s.dir / "missing.exe").string(), {}), -1);
}
