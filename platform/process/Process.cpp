/*
 * Starts programs with posix_spawn and collects their exit status. Start stores the process id,
 * Wait blocks for the end or a timeout, and a finished Wait clears the id, so each child is reaped
 * once. RunAndWait joins both steps.
 */
#include "platform/process/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace process {

namespace {

// For a child ended by a signal, `exitCode` holds the signal number.
WaitResult FromStatus(int st) {
  WaitResult r;
  if (WIFEXITED(st)) {
    r.status = WaitResult::exited;
    r.exitCode = WEXITSTATUS(st);
  } else {
    r.status = WaitResult::signalled;
    r.exitCode = WIFSIGNALED(st) ? WTERMSIG(st) : -1;
  }
  return r;
}

// A descriptor that becomes readable when the process ends; -1 when the kernel has none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  // Called by number, so no library wrapper is needed; a kernel without it returns -1.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

Child::~Child() {
  // A child still running is left to run (a tutorial outlives the window that started it); its
  // exit status is collected by nobody.
}

// The source loses its id so that two objects never wait for one process.
Child::Child(Child&& o) noexcept : pid_(o.pid_), error_(o.error_) { o.pid_ = -1; }

Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    pid_ = o.pid_;
    error_ = o.error_;
    o.pid_ = -1;
  }
  return *this;
}

bool Child::Start(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options) {
  pid_ = -1;
  error_ = 0;
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into `storage`, which must stay unchanged until the spawn call.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Whatever a caller forgot to mark close-on-exec stays behind.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The child performs the actions in the order added, so these opens come after the closing of 3
  // and up.
  if (!options.stdinFile.empty())
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinFile.c_str(), O_RDONLY, 0);
  if (!options.stdoutFile.empty())
    posix_spawn_file_actions_addopen(&actions, 1, options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!options.stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  // Added last, so relative redirect paths are taken from the caller's folder, while a relative
  // program path is taken from the new one.
  if (!options.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawn returns its error number and does not report through errno.
    error_ = rc;
    return false;
  }
  pid_ = pid;
  return true;
}

WaitResult Child::Wait(int timeoutMs) {
  WaitResult r;
  if (pid_ <= 0) {
    // Gives the reason Start failed, or ECHILD when nothing was started or the child is already
    // collected.
    r.error = error_ ? error_ : ECHILD;
    return r;
  }
  auto reap = [&](int flags, bool* done) {
    int st = 0;
    pid_t got;
    // A signal handler may interrupt the wait, which says nothing about the child.
    do got = ::waitpid(pid_, &st, flags);
    while (got < 0 && errno == EINTR);
    *done = got == pid_;
    if (got < 0) {
      // Already reaped elsewhere (SIGCHLD ignored): nothing to read.
      *done = true;
      WaitResult e;
      e.status = WaitResult::exited;
      e.exitCode = -1;
      return e;
    }
    return *done ? FromStatus(st) : WaitResult{};
  };
  bool done = false;
  if (timeoutMs < 0) {
    r = reap(0, &done);
  } else {
    int pfd = OpenPidFd(pid_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Checked before the time left, so a timeout of 0 still notices a child that has ended.
      r = reap(WNOHANG, &done);
      if (done) break;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      if (pfd >= 0) {
        // Sleeps until the child ends or time runs out; without a descriptor the loop looks again
        // every 10 ms at most.
        pollfd p{pfd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
      }
    }
    if (pfd >= 0) ::close(pfd);
  }
  // `pid_` is kept on a timeout, so Wait can be called again.
  if (!done) {
    WaitResult t;
    t.status = WaitResult::timedOut;
    return t;
  }
  // The system may give a reaped id to another process, so it must not be waited on again.
  pid_ = -1;
  return r;
}

WaitResult RunAndWait(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                      const SpawnOptions& options) {
  Child c;
  if (!c.Start(program, args, options)) {
    WaitResult r;
    r.error = c.Error();
    return r;
  }
  // After a timeout the child runs on, as destroying `c` does not stop it.
  return c.Wait(timeoutMs);
}

}  // namespace process
