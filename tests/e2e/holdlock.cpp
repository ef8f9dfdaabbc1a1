// holdlock NAME SECONDS: holds the named lock of another program (as a running edition would) for a
// while, so a test can start VLS beside it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/process/NamedLock.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  process::NamedLock lock;
  if (!lock.TryAcquire(argv[1])) {
    std::fprintf(stderr, "holdlock: %s is held already\n", argv[1]);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
  return 0;
}
