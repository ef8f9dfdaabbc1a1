#pragma once
// One running instance per name. The first instance holds the named lock "<name>" (see NamedLock)
// and listens on the Unix socket "<name>.sock" in the runtime folder. A later instance fails to take
// the lock, connects to that socket and sends one line, "activate", which the first instance picks
// up from its event loop (PollActivation, or poll() on Descriptor()) to bring its window forward.
// The socket file is made only while the lock is held, so a stale one from a crashed instance is
// simply replaced. Descriptors are close-on-exec and nonblocking; nothing here blocks for long.
#include <string>

#include "platform/process/NamedLock.h"

namespace process {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is now the first instance of `name` (lock held, socket listening), or
  // when no lock can be made at all (the runtime folder unusable): nobody else holds it then.
  bool Acquire(const std::string& name);
  // Closes the socket and releases the lock (also done by the destructor).
  void Release();
  bool IsFirst() const { return listenFd_ >= 0; }
  // Answers true once for every "activate" message received since the last call.
  bool PollActivation();
  // The listening socket, for callers that wait on it; -1 when not the first instance.
  int Descriptor() const { return listenFd_; }

  // From a second instance: asks the first instance of `name` to come forward. False when no first
  // instance listens.
  static bool SignalFirstInstance(const std::string& name);
  static std::string SocketPath(const std::string& name);

 private:
  NamedLock lock_;
  int listenFd_ = -1;
  std::string socketPath_;
};

}  // namespace process
