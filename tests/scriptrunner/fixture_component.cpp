// A self-registering component for the script-runner tests. Each call appends
// "<file name>|<export>|cwd=<folder>" to the file named by VLS_FIXTURE_LOG. Built three ways:
// FIXTURE_STATUS is what the exports return (with errno set to EACCES when it is not 0), and
// FIXTURE_EXPORTS=0 leaves both exports out.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t Log(const char* exportName) {
  Dl_info info{};
  std::string name = "?";
  if (::dladdr(reinterpret_cast<void*>(&Log), &info) && info.dli_fname) {
    name = info.dli_fname;
    if (auto p = name.rfind('/'); p != std::string::npos) name = name.substr(p + 1);
  }
  char cwd[4096] = "?";
  if (!::getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  if (const char* log = std::getenv("VLS_FIXTURE_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s|%s|cwd=%s\n", name.c_str(), exportName, cwd);
      std::fclose(f);
    }
  }
  if (FIXTURE_STATUS != 0) errno = EACCES;
  return FIXTURE_STATUS;
}

}  // namespace

#if FIXTURE_EXPORTS
extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() { return Log("DllRegisterServer"); }
extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() { return Log("DllUnregisterServer"); }
#else
extern "C" __attribute__((visibility("default"))) int32_t SomethingElse() { return Log("SomethingElse"); }
#endif
