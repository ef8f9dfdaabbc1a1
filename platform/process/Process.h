#pragma once
// Starting other programs. A program is started from one exact file (an absolute path is expected;
// nothing is searched for on PATH) with an argument vector, never through a shell, so no text of
// the caller can change what runs. The child gets the caller's environment and either the caller's
// current folder or a chosen one. Every descriptor above standard error is closed in the child
// whatever its close-on-exec flag, so lock files, scripts and sockets never leak into it.
//
// `Child` owns a started process until it is waited for. A wait that times out leaves the process
// running (it is not killed), as callers that start installers expect.
#include <sys/types.h>

#include <string>
#include <vector>

namespace process {

struct SpawnOptions {
  std::string workingDir;  // empty: the caller's current folder
  // Files that replace the standard streams (created or truncated for output); empty: inherited.
  std::string stdinFile, stdoutFile, stderrFile;
};

struct WaitResult {
  enum Status { exited, signalled, timedOut, failedToStart };
  Status status = failedToStart;
  int exitCode = -1;  // exit status for `exited`, signal number for `signalled`
  int error = 0;      // errno for `failedToStart`
  bool Succeeded() const { return status == exited && exitCode == 0; }
};

class Child {
 public:
  Child() = default;
  ~Child();
  Child(Child&& o) noexcept;
  Child& operator=(Child&& o) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts `program` with argv[0] = program and then `args`. False with `error` (errno) set when
  // it cannot be started (missing file, not executable, bad working folder).
  bool Start(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {});
  // Waits up to `timeoutMs` (negative: no limit). After `exited`/`signalled` the child is reaped.
  WaitResult Wait(int timeoutMs);
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int error_ = 0;
};

// Start and wait in one call.
WaitResult RunAndWait(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                      const SpawnOptions& options = {});

}  // namespace process
