/*
 * Starts a small helper program, loads a small library and takes named locks to check the process
 * classes against the real system. The helper appends its name, arguments, working folder and open
 * descriptors to a log, and the tests read that line back to see what the child really received.
 * Sandbox gives a test its own folder and points the log and the runtime folder there through
 * environment variables, so it has to exist before a child starts or a lock is taken.
 * SingleInstance is tested both with two objects in one process and across a fork.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process/NamedLock.h"
#include "platform/process/Process.h"
#include "platform/process/SharedLibrary.h"
#include "platform/process/SingleInstance.h"

namespace fs = std::filesystem;
using namespace process;

namespace {

std::string BinDir() {
  // Without the variable the helper files are looked for in the current folder.
  const char* b = std::getenv("VLS_BUILD_DIR");
  return b ? std::string(b) + "/tests/" : std::string("./");
}
std::string Fixture() { return BinDir() + "process_fixture_child"; }

// A fresh folder for one test, named by process id and clock so that runs do not meet, and deleted
// with all its content at the end. The variables it sets belong to the whole process and are
// inherited by started children.
struct Sandbox {
  fs::path dir;
  Sandbox() {
    dir = fs::temp_directory_path() / ("vls-process-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "run");
    ::setenv("VLS_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("VLS_FIXTURE_LOG", (dir / "log.txt").c_str(), 1);
  }
  ~Sandbox() { fs::remove_all(dir); }
  // Returns the whole log, or an empty string if no child has written one.
  std::string Log() const {
    std::ifstream f(dir / "log.txt");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST(Process, PassesArgumentsAsWrittenWithoutAShell) {
  Sandbox s;
  auto r = RunAndWait(Fixture(), {"a b", "$(touch x)", "*", "'q'"}, 10000);
  ASSERT_EQ(r.status, WaitResult::exited);
  EXPECT_EQ(r.exitCode, 0);
  // A shell would have split "a b", run the command, expanded the star and dropped the quotes. The
  // empty fds field means that nothing above descriptor 2 was open in the child.
  EXPECT_EQ(s.Log(), "process_fixture_child|a b|$(touch x)|*|'q'|cwd=" + fs::current_path().string() + "|fds=\n");
}

TEST(Process, ReportsExitCodesAndStartFailures) {
  Sandbox s;
  // A program that cannot be started has a status of its own with code -1 and a system error, so
  // it cannot be mistaken for one that ran and returned a high exit code.
  struct Case { std::string program; std::vector<std::string> args; WaitResult::Status status; int code; };
  const Case cases[] = {
      {Fixture(), {"--exit", "0"}, WaitResult::exited, 0},
      {Fixture(), {"--exit", "3"}, WaitResult::exited, 3},
      {Fixture(), {"--exit", "255"}, WaitResult::exited, 255},
      {(s.dir / "missing").string(), {}, WaitResult::failedToStart, -1},
      {s.dir.string(), {}, WaitResult::failedToStart, -1},
  };
  for (const auto& c : cases) {
    auto r = RunAndWait(c.program, c.args, 10000);
    EXPECT_EQ(r.status, c.status) << c.program;
    EXPECT_EQ(r.exitCode, c.code) << c.program;
    if (c.status == WaitResult::failedToStart) {
      EXPECT_NE(r.error, 0);
    }
  }
}

TEST(Process, UsesTheChosenWorkingFolderAndRefusesAMissingOne) {
  Sandbox s;
  fs::create_directories(s.dir / "work dir");
  SpawnOptions o;
  o.workingDir = (s.dir / "work dir").string();
  auto r = RunAndWait(Fixture(), {}, 10000, o);
  ASSERT_TRUE(r.Succeeded());
  EXPECT_NE(s.Log().find("|cwd=" + o.workingDir + "|"), std::string::npos) << s.Log();
  o.workingDir = (s.dir / "nowhere").string();
  // A missing folder stops the start; the program must not run in the caller's folder instead.
  EXPECT_EQ(RunAndWait(Fixture(), {}, 10000, o).status, WaitResult::failedToStart);
}

TEST(Process, RedirectsTheStandardStreamsToFiles) {
  Sandbox s;
  SpawnOptions o;
  o.stdoutFile = (s.dir / "out.txt").string();
  o.stderrFile = (s.dir / "err.txt").string();
  ASSERT_TRUE(RunAndWait(Fixture(), {"--print"}, 10000, o).Succeeded());
  std::ifstream out(o.stdoutFile), err(o.stderrFile);
  std::string a, b;
  std::getline(out, a);
  std::getline(err, b);
  EXPECT_EQ(a, "out");
  EXPECT_EQ(b, "err");
  // The opened files may exist in the child only as descriptors 1 and 2, with no spare copies left
  // behind.
  EXPECT_NE(s.Log().find("|fds=\n"), std::string::npos);
}

TEST(Process, NoDescriptorLeaksIntoTheChild) {
  Sandbox s;
  // Opened without close-on-exec on purpose.
  int fd = ::open((s.dir / "leak").c_str(), O_RDWR | O_CREAT, 0644);
  // The helper lists only descriptors above 2, so a lower number here would prove nothing.
  ASSERT_GE(fd, 3);
  NamedLock lock("held");
  ASSERT_TRUE(lock.TryAcquire());
  ASSERT_TRUE(RunAndWait(Fixture(), {}, 10000).Succeeded());
  ::close(fd);
  EXPECT_NE(s.Log().find("|fds=\n"), std::string::npos) << s.Log();
}

TEST(Process, TimedOutChildKeepsRunningAndCanBeWaitedAgain) {
  Sandbox s;
  Child c;
  ASSERT_TRUE(c.Start(Fixture(), {"--sleep", "1500", "--exit", "4"}));
  // Running out of time only ends the waiting. The child is neither killed nor given up, so a
  // later Wait can still collect its exit code.
  auto r = c.Wait(50);
  EXPECT_EQ(r.status, WaitResult::timedOut);
  EXPECT_TRUE(c.Running());
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(c.Pid(), 0), 0);
  // A negative time waits without limit.
  r = c.Wait(-1);
  EXPECT_EQ(r.status, WaitResult::exited);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_FALSE(c.Running());
}

TEST(Process, ReportsASignalledChild) {
  Sandbox s;
  Child c;
  ASSERT_TRUE(c.Start(Fixture(), {"--sleep", "5000"}));
  ::kill(c.Pid(), SIGKILL);
  auto r = c.Wait(10000);
  EXPECT_EQ(r.status, WaitResult::signalled);
  // For a child ended by a signal, exitCode holds the signal number.
  EXPECT_EQ(r.exitCode, SIGKILL);
  EXPECT_FALSE(r.Succeeded());
}

TEST(SharedLibrary, LoadsAnAbsolutePathAndFindsItsExports) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.Open(BinDir() + "libprocess_fixture_lib.so")) << lib.Error();
  auto fn = reinterpret_cast<int (*)()>(lib.Symbol("FixtureAnswer"));
  ASSERT_NE(fn, nullptr);
  // The function has to be called before Close, since its code may be unmapped with the library.
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
  EXPECT_NE(lib.Error().find("NoSuchExport"), std::string::npos);
  lib.Close();
  EXPECT_FALSE(lib.IsOpen());
}

TEST(SharedLibrary, RefusesRelativePathsAndFilesThatAreNoLibrary) {
  Sandbox s;
  std::ofstream(s.dir / "text.so") << "not a library";
  SharedLibrary lib;
  // A bare file name would set off the system's library search, so only a full path is accepted.
  EXPECT_FALSE(lib.Open("libprocess_fixture_lib.so"));
  EXPECT_FALSE(lib.Error().empty());
  EXPECT_FALSE(lib.Open((s.dir / "text.so").string()));
  EXPECT_FALSE(lib.Error().empty());
  EXPECT_FALSE(lib.Open((s.dir / "missing.so").string()));
  EXPECT_FALSE(lib.IsOpen());
}

TEST(NamedLock, OneHolderAtATimeAndReleasedLocksAreFree) {
  Sandbox s;
  NamedLock a("Setup mutex"), b("Setup mutex"), other("other");
  EXPECT_TRUE(a.TryAcquire());
  // The lock also excludes a second object in the same process. POSIX record locks, which belong
  // to the process, would let b through.
  EXPECT_FALSE(b.TryAcquire());
  EXPECT_TRUE(other.TryAcquire());
  a.Release();
  EXPECT_TRUE(b.TryAcquire());
  EXPECT_TRUE(fs::exists(s.dir / "run" / "Setup mutex.lock"));
}

TEST(NamedLock, ALockThatCannotBeMadeIsHeldByNobody) {
  // The runtime folder cannot be made (a file stands where it would go): not taken for a lock
  // someone holds, so the single-instance check lets the program start.
  Sandbox s;
  { std::ofstream(s.dir / "file") << "x"; }
  ::setenv("VLS_RUNTIME_DIR", (s.dir / "file" / "run").c_str(), 1);
  NamedLock a("Setup mutex");
  EXPECT_FALSE(a.TryAcquire());
  // TryAcquire returns false both for a lock that is held and for one that cannot be made;
  // Unavailable tells the two apart.
  EXPECT_TRUE(a.Unavailable());
  SingleInstance only;
  // Acquire answers whether the program may go on, IsFirst whether it really holds the place.
  // Without a runtime folder the first is true and the second false.
  EXPECT_TRUE(only.Acquire("VLS instance"));
  EXPECT_FALSE(only.IsFirst()) << "nothing listens for a second start";
  ::setenv("VLS_RUNTIME_DIR", (s.dir / "run").c_str(), 1);
  NamedLock b("Setup mutex"), c("Setup mutex");
  EXPECT_TRUE(b.TryAcquire());
  EXPECT_FALSE(c.TryAcquire());
  EXPECT_FALSE(c.Unavailable()) << "held by b";
}

TEST(NamedLock, NamesCannotLeaveTheRuntimeFolder) {
  Sandbox s;
  NamedLock a("../escape/x");
  EXPECT_TRUE(a.TryAcquire());
  // Slashes turn into underscores, so the name stays a single file in the runtime folder and the
  // dots lead nowhere.
  EXPECT_TRUE(fs::exists(s.dir / "run" / ".._escape_x.lock"));
  EXPECT_FALSE(fs::exists(s.dir / "escape"));
}

TEST(NamedLock, AStartedProgramDoesNotKeepTheLock) {
  Sandbox s;
  NamedLock a("launch");
  ASSERT_TRUE(a.TryAcquire());
  Child c;
  ASSERT_TRUE(c.Start(Fixture(), {"--sleep", "1000"}));
  // If the child had inherited the open lock file, a lock tied to that file could outlive this
  // release for as long as the child sleeps.
  a.Release();
  NamedLock b("launch");
  EXPECT_TRUE(b.TryAcquire());  // the child is still running
  EXPECT_EQ(c.Wait(-1).status, WaitResult::exited);
}

TEST(SingleInstance, SecondInstanceWakesTheFirst) {
  Sandbox s;
  SingleInstance first, second;
  ASSERT_TRUE(first.Acquire("VLS"));
  EXPECT_TRUE(first.IsFirst());
  EXPECT_FALSE(first.PollActivation());
  EXPECT_FALSE(second.Acquire("VLS"));
  EXPECT_TRUE(SingleInstance::SignalFirstInstance("VLS"));
  // Polling takes the activation away, so one signal is reported once and the next poll is false.
  EXPECT_TRUE(first.PollActivation());
  EXPECT_FALSE(first.PollActivation());
  first.Release();
  // With the first instance gone nobody receives the signal, and the place is free for the second.
  EXPECT_FALSE(SingleInstance::SignalFirstInstance("VLS"));
  EXPECT_TRUE(second.Acquire("VLS"));
}

TEST(SingleInstance, AnotherProcessIsTheSecondInstance) {
  Sandbox s;
  SingleInstance first;
  ASSERT_TRUE(first.Acquire("VLS"));
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SingleInstance second;
    // The child leaves through _exit so that no destructors run in it; otherwise its copy of the
    // Sandbox would delete the folder the parent still uses. Code 2 means it wrongly got the
    // place, 3 that the signal failed.
    if (second.Acquire("VLS")) ::_exit(2);
    ::_exit(SingleInstance::SignalFirstInstance("VLS") ? 0 : 3);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  // The activation waits for the first instance even though its sender has already ended.
  EXPECT_TRUE(first.PollActivation());
}

TEST(SingleInstance, AStaleSocketFileIsReplaced) {
  Sandbox s;
  // A leftover under the socket's name would make binding fail, so Acquire has to clear it away
  // before it can listen.
  std::ofstream(s.dir / "run" / "VLS.sock") << "stale";
  SingleInstance first;
  ASSERT_TRUE(first.Acquire("VLS"));
  ASSERT_GE(first.Descriptor(), 0);
  EXPECT_TRUE(SingleInstance::SignalFirstInstance("VLS"));
  EXPECT_TRUE(first.PollActivation());
}
