#include "platform/process/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/Path.h"

namespace process {

namespace {

constexpr char kActivate[] = "activate\n";

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::SocketPath(const std::string& name) {
  return base::RuntimeDir() + RuntimeFileName(name) + ".sock";
}

bool SingleInstance::Acquire(const std::string& name) {
  Release();
  if (!lock_.TryAcquire(name)) {
    if (!lock_.Unavailable()) return false;
    // No other instance can hold a lock that cannot be made: this one starts, alone or not.
    std::fprintf(stderr, "instance: no lock file can be made in %s: another start will not be refused\n",
                 base::RuntimeDir().c_str());
    return true;
  }
  std::string path = SocketPath(name);
  sockaddr_un addr;
  int fd = -1;
  if (FillAddress(path, &addr)) fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0) {
    ::unlink(path.c_str());  // left by an instance that crashed: we hold the lock now
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    // Without a socket we still are the only instance; a second one just cannot wake us.
    listenFd_ = -1;
    return true;
  }
  listenFd_ = fd;
  socketPath_ = path;
  return true;
}

void SingleInstance::Release() {
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
    listenFd_ = -1;
  }
  socketPath_.clear();
  lock_.Release();
}

bool SingleInstance::PollActivation() {
  if (listenFd_ < 0) return false;
  bool activated = false;
  for (;;) {
    int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The sender writes its line before connecting returns; wait briefly for it.
    char buf[16] = {};
    pollfd p{c, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0) {
      ssize_t n = ::read(c, buf, sizeof buf - 1);
      if (n > 0 && std::strncmp(buf, kActivate, sizeof kActivate - 1) == 0) activated = true;
    }
    ::close(c);
  }
  return activated;
}

bool SingleInstance::SignalFirstInstance(const std::string& name) {
  sockaddr_un addr;
  if (!FillAddress(SocketPath(name), &addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::send(fd, kActivate, sizeof kActivate - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kActivate - 1);
  ::close(fd);
  return ok;
}

}  // namespace process
