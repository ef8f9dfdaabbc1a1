// Setup end to end: the real program in a temporary medium folder, with its registry, lock folder
// and message log redirected, and fixture installer and launcher that log how they were started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process/NamedLock.h"
#include "platform/process/Process.h"
#include "platform/process/VersionMarker.h"
#include "platform/registry/Registry.h"
#include "setup/SetupApp.h"
#include "tests/support/Dossiers.h"

namespace fs = std::filesystem;

namespace {

std::string Build() { return testsupport::DossierBuild(); }

// Each sandbox points the process's environment at its own folder, and a Setup started from a test
// inherits those settings. The destructor deletes the folder but leaves the variables set; the
// next sandbox overwrites the ones set here, so a test that sets a further variable has to unset
// it itself.
struct Sandbox {
  fs::path dir, medium, inst;
  Sandbox() {
    // The process id separates test programs running at the same time, and the clock ticks
    // separate the sandboxes that one process makes in turn.
    dir = fs::temp_directory_path() / ("vls-setup-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    medium = dir / "medium";
    // Only the path is set here, and the folder is not created, so a sandbox starts with nothing
    // installed. The space in it also puts paths with a space through Setup.
    inst = dir / "Program Files" / "VLS";
    fs::create_directories(medium);
    fs::create_directories(dir / "run");
    ::setenv("VLS_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("VLS_USER_REGISTRY", (dir / "user.reg").c_str(), 1);
    ::setenv("VLS_MACHINE_REGISTRY", (dir / "machine.reg").c_str(), 1);
    ::setenv("VLS_MESSAGE_LOG", (dir / "messages.txt").c_str(), 1);
    ::setenv("VLS_MSGBOX_REPONSES", "1", 1);  // no message window, even on a desktop
    ::setenv("VLS_FIXTURE_LOG", (dir / "log.txt").c_str(), 1);
    registry::Registry::ResetDefault();
    fs::copy_file(Build() + "/bin/ANG45.LAN", medium / "ANG45.LAN");
  }
  ~Sandbox() {
    // With the error code, a failed removal is reported there instead of being thrown out of a
    // destructor, which would end the test program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Copy(const std::string& from, const fs::path& to) const {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  // One fixture program plays both installer and launcher. The expected log lines begin with the
  // name it was copied to, which tells the two apart.
  void Program(const fs::path& to) const { Copy(Build() + "/tests/process_fixture_child", to); }
  void Vls(const std::string& version, const fs::path& to) const {
    Copy(Build() + "/tests/setup-fixtures/vls-" + version, to);
  }
  // A file that does not exist reads as an empty string, so expecting "" from the log or the
  // messages also covers the case where nothing ever created the file.
  std::string Read(const fs::path& p) const {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Setup is started with the medium as its working folder, as if from the disc. Its error output
  // goes to err.txt, where a test can check that it stayed silent.
  process::WaitResult Run(const std::vector<std::string>& args) const {
    process::SpawnOptions o;
    o.workingDir = medium.string();
    o.stderrFile = (dir / "err.txt").string();
    return process::RunAndWait(Build() + "/bin/Setup", args, 60000, o);
  }
  // Replaces each three-character marker with the sandbox folder, searching again from the start
  // every time. With the folder /tmp/s, "cwd=@D@/medium" becomes "cwd=/tmp/s/medium". The folder's
  // own path must not contain the marker, or the loop would not end.
  std::string Expand(std::string t) const {
    for (size_t p; (p = t.find("@D@")) != std::string::npos;) t.replace(p, 3, dir.string());
    return t;
  }
};

// The key of the edition that Setup uses when it is started without arguments.
const char kKey[] = "Software\\Dovrane\\Velisandro\\Ver35w";

struct Case {
  const char* what;
  // What the AutoBoot value holds before the run: no value, one over the length limit, a path to a
  // file that does not exist, or a path to a file that does.
  enum { none, tooLong, missing, installed } autoBoot;
  bool upset;
  const char* mediumVls;     // version of the medium's VLS.EXE, null: none
  const char* installedVls;  // version of the installed VLS.EXE, null: none
  // The whole expected start log, with the folder marker still in it; empty means that no program
  // may be started.
  const char* log;
  // Either the whole expected message log, or one of the letters A, B and F, which the test
  // replaces with the full text; empty means no message.
  const char* message;
  bool settingsKept;  // the edition's old settings survive
};

// Nothing follows "fds=", so the row also fails if the started program inherits an open descriptor
// from Setup.
const char kStartInstaller[] = "upset.exe|-FSetup.ins|cwd=@D@/medium|fds=\n";
const char kStartLauncher[] = "launch.exe|cwd=@D@/Program Files/VLS/launch|fds=\n";
// The %s takes the one difference between cases A and B: a space before the file name in A,
// nothing in B.
const char kMissingInstaller[] = "The following file cannot be found:%supset.exe \nInsert the installation disc of Velisandro and start Setup from it.";

const char kMessageF[] =
    "0\t0\tThis disc holds a newer version of Velisandro than the one installed. Uninstall the installed version "
    "first, then start Setup again.\n";

// The rows with 9 and 10 are there because a comparison as text would put "10.0.0" before "9.0.0"
// and give the opposite answer in both directions.
const Case kCases[] = {
    {"A: not installed, installer present", Case::none, true, nullptr, nullptr, kStartInstaller, "", true},
    {"A: not installed, no installer", Case::none, false, nullptr, nullptr, "", "A", true},
    {"A: a value longer than 260 bytes counts as none", Case::tooLong, true, nullptr, nullptr, kStartInstaller, "", true},
    {"B: installation gone, installer present", Case::missing, true, nullptr, nullptr, kStartInstaller, "", false},
    {"B: installation gone, no installer", Case::missing, false, nullptr, nullptr, "", "B", false},
    {"C: medium without VLS.EXE", Case::installed, true, nullptr, "3.5.5", kStartLauncher, "", true},
    {"D: installation without VLS.EXE", Case::installed, true, "3.5.5", nullptr, "",
     "0\t0\tThe following file cannot be found:@D@/Program Files/VLS/VLS.EXE\n", true},
    {"E: same version", Case::installed, true, "3.5.5", "3.5.5", kStartLauncher, "", true},
    {"E: older medium", Case::installed, true, "3.5.5", "3.5.6", kStartLauncher, "", true},
    {"E: 9 is older than 10", Case::installed, true, "9.0.0", "10.0.0", kStartLauncher, "", true},
    {"F: newer medium", Case::installed, true, "3.5.6", "3.5.5", "", kMessageF, true},
    {"F: 10 is newer than 9", Case::installed, true, "10.0.0", "9.0.0", "", "F", true},
};

}  // namespace

TEST(Setup, DecidesEachCaseAsTheTableSays) {
  for (const auto& c : kCases) {
    Sandbox s;
    {
      // The inner block ends this registry object before Setup opens the same files. The checks
      // after the run use a new object, so they see what Setup left behind.
      registry::Registry reg((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
      for (const char* sec : {"ASR", "MAIN", "PRO", "NAVIGATIONS", "EXERCISES"})
        reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\" + sec, "Mark", "1");
      // The value is 301 bytes long. Were it taken as a path, it would name a missing file and the
      // settings would be deleted as in case B; the row expects them kept.
      if (c.autoBoot == Case::tooLong)
        reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\Main", "AutoBoot",
                      "/" + std::string(300, 'x'));
      if (c.autoBoot == Case::missing)
        reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\Main", "AutoBoot",
                      (s.inst / "gone.exe").string());
      // AutoBoot names main.bin, while the launcher lies in the launch folder next to it. Setup
      // therefore has to derive the launcher's path from the folder of the AutoBoot file.
      if (c.autoBoot == Case::installed) {
        s.Program(s.inst / "launch" / "launch.exe");
        fs::create_directories(s.inst);
        std::ofstream(s.inst / "main.bin") << "x";
        reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\Main", "AutoBoot",
                      (s.inst / "main.bin").string());
      }
    }
    if (c.upset) s.Program(s.medium / "upset.exe");
    if (c.mediumVls) s.Vls(c.mediumVls, s.medium / "VLS.EXE");
    if (c.installedVls) s.Vls(c.installedVls, s.inst / "VLS.EXE");
    auto r = s.Run({});
    ASSERT_EQ(r.status, process::WaitResult::exited) << c.what;
    EXPECT_EQ(r.exitCode, 0) << c.what;
    // The whole log is compared, so a second start or an extra argument fails the row as well.
    EXPECT_EQ(s.Read(s.dir / "log.txt"), s.Expand(c.log)) << c.what;
    std::string message = c.message;
    if (message == "A" || message == "B") {
      char buf[512];
      // Case A gives "cannot be found: upset.exe" and case B "cannot be found:upset.exe"; the
      // folder marker is not needed in either.
      std::snprintf(buf, sizeof buf, kMissingInstaller, message == "A" ? " " : "");
      message = std::string("0\t0\t") + buf + "\n";
    } else if (message == "F") {
      message = kMessageF;
    }
    EXPECT_EQ(s.Read(s.dir / "messages.txt"), s.Expand(message)) << c.what;
    registry::Registry after((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
    for (const char* sec : {"ASR", "MAIN", "PRO", "NAVIGATIONS", "EXERCISES"})
      EXPECT_EQ(after.GetString(registry::Root::currentUser, std::string(kKey) + "\\" + sec, "Mark").has_value(),
                c.settingsKept) << c.what << " " << sec;
    // Before a message the settings are initialised, which writes the edition's profile back.
    bool shown = !message.empty();
    // AcceptLevel was not written by the test, so its presence shows that Setup wrote the profile
    // back.
    EXPECT_EQ(after.GetDword(registry::Root::currentUser, std::string(kKey) + "\\MAIN", "AcceptLevel").has_value(),
              shown) << c.what;
    // Case B without an installer deletes the old settings and then writes new ones for its
    // message, so the key exists again. Only a silent run can be checked for a key that is
    // entirely gone.
    if (!shown && !c.settingsKept) {
      EXPECT_FALSE(after.KeyExists(registry::Root::currentUser, kKey)) << c.what;
    }
  }
}

// The window shows the learner's language whole: the library's texts are in its code page, the
// window's program takes UTF-8 (a stand-in writes down what it was given).
TEST(Setup, TheMessageWindowGetsTheLanguagesLettersInUnicode) {
  Sandbox s;
  s.Copy(Build() + "/bin/FRA45.LAN", s.medium / "FRA45.LAN");
  {
    registry::Registry reg((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
    reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\MAIN", "StudentLang", "FRA");
    s.Program(s.inst / "launch" / "launch.exe");
    std::ofstream(s.inst / "main.bin") << "x";
    reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\Main", "AutoBoot", (s.inst / "main.bin").string());
  }
  s.Program(s.medium / "upset.exe");
  s.Vls("3.5.6", s.medium / "VLS.EXE");
  s.Vls("3.5.5", s.inst / "VLS.EXE");
  const fs::path programme = s.dir / "programme";
  fs::create_directories(programme);
  {
    std::ofstream p(programme / "vls-message");
    p << "#!/bin/sh\nprintf '%s' \"$3\" > '" << (s.dir / "shown.txt").string() << "'\nexit 1\n";
  }
  fs::permissions(programme / "vls-message", fs::perms::owner_all);
  // The window's program is looked for beside Setup: a copy of Setup stands beside the stand-in.
  s.Copy(Build() + "/bin/Setup", programme / "Setup");
  fs::permissions(programme / "Setup", fs::perms::owner_all);
  ::unsetenv("VLS_MSGBOX_REPONSES");
  ::unsetenv("VLS_HEADLESS");
  process::SpawnOptions o;
  o.workingDir = s.medium.string();
  const auto r = process::RunAndWait((programme / "Setup").string(), {}, 60000, o);
  ::setenv("VLS_MSGBOX_REPONSES", "1", 1);
  ASSERT_EQ(r.status, process::WaitResult::exited);
  const std::string shown = s.Read(s.dir / "shown.txt");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // "ce" of "cente" would become part of it.
  EXPECT_NE(shown.find("r\xC3\xA9" "cente"), std::string::npos) << shown;  // "récente"
  // The single byte E9 is the same letter in the Western code page; finding it would mean the text
  // was passed on unconverted.
  EXPECT_EQ(shown.find("r\xE9" "cente"), std::string::npos) << shown;
}

// An edition with a line end in it would write a broken key line into the settings file.
TEST(Setup, AnEditionWithAControlCharacterIsRefused) {
  Sandbox s;
  s.Program(s.medium / "upset.exe");
  for (const char* edition : {"Ver\n35", "Ver35\r", "Ver\t35"}) {
    ASSERT_TRUE(s.Run({edition}).Succeeded()) << edition;
    EXPECT_EQ(s.Read(s.dir / "log.txt"), "") << "nothing started for " << edition;
    // The test itself writes no registry here, so the file could only come from Setup.
    EXPECT_FALSE(fs::exists(s.dir / "user.reg")) << "settings written for " << edition;
  }
}

TEST(Setup, TheEditionComesFromTheFirstPlainArgument) {
  Sandbox s;
  s.Program(s.medium / "upset.exe");
  {
    registry::Registry reg((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
    reg.SetString(registry::Root::currentUser, "Software\\Dovrane\\Velisandro\\Ver35\\Main", "AutoBoot",
                  (s.inst / "gone.exe").string());
  }
  // The arguments starting with "/" and "-" are passed over, Ver35 is taken and Other is ignored.
  // Only Ver35 has an AutoBoot value, naming a missing file, so its key disappears only if that
  // edition was chosen.
  ASSERT_TRUE(s.Run({"/q", "-x", "Ver35", "Other"}).Succeeded());
  registry::Registry after((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
  EXPECT_FALSE(after.KeyExists(registry::Root::currentUser, "Software\\Dovrane\\Velisandro\\Ver35"));
  EXPECT_EQ(s.Read(s.dir / "log.txt"), s.Expand(kStartInstaller));
}

TEST(Setup, FindsALanguageLibraryOrSaysWhichIsMissing) {
  // The learner's language has no library: the first "???45.LAN" of the folder serves.
  {
    Sandbox s;
    {
      registry::Registry reg((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
      reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\MAIN", "StudentLang", "FRA");
    }
    fs::rename(s.medium / "ANG45.LAN", s.medium / "XYZ45.LAN");
    ASSERT_TRUE(s.Run({}).Succeeded());
    EXPECT_NE(s.Read(s.dir / "messages.txt").find("Insert the installation disc of Velisandro"), std::string::npos)
        << s.Read(s.dir / "messages.txt");
  }
  // None in the start folder: the one beside the program speaks, as from the medium.
  {
    Sandbox s;
    // The comma operator runs Setup first and then yields the message log, which serves as the
    // reference for the second run.
    const std::string depuisSupport = (s.Run({}), s.Read(s.dir / "messages.txt"));
    ASSERT_NE(depuisSupport.find("Insert the installation disc of Velisandro"), std::string::npos) << depuisSupport;
    fs::remove(s.dir / "messages.txt");
    fs::remove(s.medium / "ANG45.LAN");
    ASSERT_TRUE(s.Run({}).Succeeded());
    EXPECT_EQ(s.Read(s.dir / "messages.txt"), depuisSupport);
  }
  // None at all: that is said first, and the texts then read "?".
  {
    Sandbox s;
    fs::remove(s.medium / "ANG45.LAN");
    fs::create_directories(s.dir / "programme");
    ::setenv("VLS_PROGRAM_DIR", (s.dir / "programme").c_str(), 1);
    ASSERT_TRUE(s.Run({}).Succeeded());
    ::unsetenv("VLS_PROGRAM_DIR");
    // Two messages are expected: the missing library, then the missing installer of case A. In the
    // second, both library texts are "?" and only the file name and the spacing remain, hence "?
    // upset.exe" and a second "?" on the next line.
    EXPECT_EQ(s.Read(s.dir / "messages.txt"),
              s.Expand("0\t0\tCannot find @D@/medium/ANG45.LAN\n0\t0\t? upset.exe \n?\n"));
  }
  // A file of that name that is no library.
  {
    Sandbox s;
    std::ofstream(s.medium / "ANG45.LAN", std::ios::trunc) << "damaged";
    ASSERT_TRUE(s.Run({}).Succeeded());
    EXPECT_EQ(s.Read(s.dir / "messages.txt"),
              s.Expand("0\t0\tError with @D@/medium/ANG45.LAN\n0\t0\t? upset.exe \n?\n"));
  }
}

TEST(Setup, AnEditionWithASeparatorTouchesNothing) {
  // An empty argument is refused like the ones with separators; it does not fall back to the
  // default edition as a run without arguments does.
  for (const char* edition : {"..\\Other", "Ver35w/MAIN", ""}) {
    Sandbox s;
    s.Program(s.medium / "upset.exe");
    {
      registry::Registry reg((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
      reg.SetString(registry::Root::currentUser, std::string(kKey) + "\\MAIN", "Mark", "1");
    }
    EXPECT_TRUE(s.Run({edition}).Succeeded());
    EXPECT_EQ(s.Read(s.dir / "log.txt"), "") << edition;
    EXPECT_EQ(s.Read(s.dir / "messages.txt"), "") << edition;
    registry::Registry after((s.dir / "user.reg").string(), (s.dir / "machine.reg").string());
    EXPECT_TRUE(after.GetString(registry::Root::currentUser, std::string(kKey) + "\\MAIN", "Mark")) << edition;
  }
}

TEST(Setup, AHeldLockStartsNothingAndShowsNothing) {
  // Either lock alone is enough to stop Setup, so each name is held in a run of its own.
  for (const char* name : {"Sabrovint", "Hostravine"}) {
    Sandbox s;
    s.Program(s.medium / "upset.exe");
    process::NamedLock held(name);
    ASSERT_TRUE(held.TryAcquire());
    auto r = s.Run({});
    EXPECT_TRUE(r.Succeeded()) << name;
    EXPECT_EQ(s.Read(s.dir / "log.txt"), "") << name;
    EXPECT_EQ(s.Read(s.dir / "messages.txt"), "") << name;
    EXPECT_EQ(s.Read(s.dir / "err.txt"), "") << name;
  }
}

TEST(Setup, ARuntimeFolderThatCannotBeMadeHoldsNoLockAndSetupGoesOn) {
  Sandbox s;
  s.Program(s.medium / "upset.exe");
  { std::ofstream(s.dir / "file") << "x"; }
  // The next sandbox names its own runtime folder again.
  ::setenv("VLS_RUNTIME_DIR", (s.dir / "file" / "run").c_str(), 1);
  auto r = s.Run({});
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(s.Read(s.dir / "log.txt"), s.Expand(kStartInstaller));
}

TEST(Setup, LocksAreFreeWhileTheStartedProgramRuns) {
  // The installer's log shows no inherited descriptor; the locks can be taken meanwhile.
  Sandbox s;
  s.Program(s.medium / "upset.exe");
  ::setenv("VLS_FIXTURE_SLEEP_MS", "1500", 1);
  process::Child setup;
  process::SpawnOptions o;
  o.workingDir = s.medium.string();
  ASSERT_TRUE(setup.Start(Build() + "/bin/Setup", {}, o));
  // Polls for at most about two seconds (200 times 10 ms) until the installer has logged its
  // start, so the locks are tried only after that point.
  for (int i = 0; i < 200 && s.Read(s.dir / "log.txt").empty(); ++i) ::usleep(10000);
  EXPECT_EQ(s.Read(s.dir / "log.txt"), s.Expand(kStartInstaller));
  process::NamedLock a("Sabrovint"), b("Hostravine");
  EXPECT_TRUE(a.TryAcquire());
  EXPECT_TRUE(b.TryAcquire());
  EXPECT_TRUE(setup.Wait(60000).Succeeded());
  ::unsetenv("VLS_FIXTURE_SLEEP_MS");
}

TEST(Setup, EndsWhileAProgramThatOutlivesTheWaitRuns) {
  Sandbox s;
  s.Program(s.medium / "upset.exe");
  ::setenv("VLS_FIXTURE_SLEEP_MS", "2000", 1);
  fs::path saved = fs::current_path();
  // Setup runs inside the test process here and takes the current folder as its start folder. The
  // old one is put back afterwards, because the sandbox's folder is deleted at the end.
  fs::current_path(s.medium);
  auto t0 = std::chrono::steady_clock::now();
  {
    CSetupApp app;
    app.m_nWaitMs = 100;
    const char* argv[] = {"Setup"};
    EXPECT_TRUE(app.InitInstance(1, argv));
  }
  // The limit lies between the 100 ms that Setup may wait and the 2000 ms that the installer
  // sleeps, so waiting for the installer to end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
  fs::current_path(saved);
  ::unsetenv("VLS_FIXTURE_SLEEP_MS");
  // It was started and went on running after Setup ended.
  for (int i = 0; i < 300 && s.Read(s.dir / "log.txt").empty(); ++i) ::usleep(10000);
  EXPECT_EQ(s.Read(s.dir / "log.txt"), s.Expand(kStartInstaller));
}

TEST(Setup, VersionsCompareAsNumbers) {
  using V = process::ProductVersion;
  EXPECT_TRUE(VersionPlusRecente(V{10, 0}, V{9, 0}));
  EXPECT_FALSE(VersionPlusRecente(V{9, 0}, V{10, 0}));
  // The second number packs two 16-bit halves: 5 << 16 | 5 is minor 5, patch 5, so together with 3
  // it stands for 3.5.5. An equal version does not count as newer.
  EXPECT_FALSE(VersionPlusRecente(V{3, 5 << 16 | 5}, V{3, 5 << 16 | 5}));
  EXPECT_TRUE(VersionPlusRecente(V{3, 5 << 16 | 6}, V{3, 5 << 16 | 5}));
  // With the version missing on either side, the answer is false.
  EXPECT_FALSE(VersionPlusRecente(std::nullopt, V{3, 0}));
  EXPECT_FALSE(VersionPlusRecente(V{3, 0}, std::nullopt));
  // The low half, 3, is the last part, and the last two parts are padded to two digits, which
  // gives "0.00.03".
  EXPECT_EQ((V{0, 3}.Text()), "0.00.03");
  EXPECT_EQ((V{3, 5 << 16 | 5}.Text()), "3.05.05");
}

TEST(Setup, ReadsTheVersionMarkerOfProgramFiles) {
  Sandbox s;
  EXPECT_EQ(CSetupApp::GetVersionFichier(Build() + "/tests/setup-fixtures/vls-10.0.0"), "10.00.00");
  EXPECT_EQ(CSetupApp::GetVersionFichier(Build() + "/tests/setup-fixtures/vls-3.5.6"), "3.05.06");
  auto own = process::ReadVersionMarker(Build() + "/bin/Setup");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Text(), process::ReadVersionMarker(Build() + "/bin/Zentrask")->Text());
  // No marker, no ELF, cut short: no version (text 4696, "?" before a library is installed).
  std::string full = s.Read(Build() + "/tests/setup-fixtures/vls-3.5.5");
  // The cuts run from an empty file to one lacking just its last byte; even that one must give no
  // version.
  for (size_t cut : {size_t(0), size_t(10), size_t(64), full.size() / 2, full.size() - 1}) {
    std::ofstream(s.dir / "cut", std::ios::binary) << full.substr(0, cut);
    EXPECT_FALSE(process::ReadVersionMarker((s.dir / "cut").string())) << cut;
  }
  EXPECT_FALSE(process::ReadVersionMarker(Build() + "/tests/process_fixture_child"));
  EXPECT_FALSE(process::ReadVersionMarker((s.dir / "missing").string()));
  EXPECT_EQ(CSetupApp::GetVersionFichier((s.dir / "missing").string()), "?");
}

// The result keeps its final separator, and both kinds of slash count. A separator at the very end
// is skipped first, so "C:\VLS\" gives "C:\"; a bare file name gives an empty string.
TEST(Setup, FolderOfAPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\VLS\\VLS.EXE", "C:\\VLS\\"}, {"C:\\VLS\\", "C:\\"}, {"/opt/vls/VLS.EXE", "/opt/vls/"},
      {"VLS.EXE", ""}, {"", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(CSetupApp::DossierDuChemin(in), out) << in;
}
