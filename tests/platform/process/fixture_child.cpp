// A program for tests of program starting: appends one line describing how it was started to the
// file named by VLS_FIXTURE_LOG:  name|arg|arg...|cwd=<folder>|fds=<open descriptors above 2>
// "--exit N" ends with code N, "--sleep MS" sleeps first, "--print" writes "out" and "err" to the
// standard streams. A file name containing "fail" exits 7,
// one containing "slow" sleeps 3 s (or VLS_FIXTURE_SLEEP_MS), so copies of it behave differently under fixed arguments.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string name = argv[0];
  if (auto p = name.rfind('/'); p != std::string::npos) name = name.substr(p + 1);
  int code = name.find("fail") != std::string::npos ? 7 : 0;
  int sleepMs = name.find("slow") != std::string::npos ? 3000 : 0;
  if (const char* e = std::getenv("VLS_FIXTURE_SLEEP_MS")) sleepMs = std::atoi(e);
  std::string line = name;
  for (int i = 1; i < argc; ++i) {
    line += "|";
    line += argv[i];
    if (!std::strcmp(argv[i], "--exit") && i + 1 < argc) code = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--sleep") && i + 1 < argc) sleepMs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--print")) {
      std::fputs("out\n", stdout);
      std::fputs("err\n", stderr);
    }
  }
  char cwd[4096] = "?";
  if (!::getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  line += std::string("|cwd=") + cwd + "|fds=";
  if (DIR* d = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(d);
    std::string fds;
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != own) fds += (fds.empty() ? "" : ",") + std::to_string(fd);
    }
    ::closedir(d);
    line += fds;
  }
  if (const char* log = std::getenv("VLS_FIXTURE_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
  if (sleepMs > 0) ::usleep(static_cast<useconds_t>(sleepMs) * 1000);
  return code;
}
