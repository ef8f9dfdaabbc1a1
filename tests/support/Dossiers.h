#pragma once
// The build's folders that ctest names to every test (VLS_BIN_DIR, VLS_SOURCE_DIR, VLS_BUILD_DIR):
// a test run by hand without one stops with the name of what is missing.
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {

inline std::string DossierEnv(const char* variable, const char* quoi) {
  const char* v = std::getenv(variable);
  if (!v || !*v)
    throw std::runtime_error(std::string(variable) + " is not set: it names " + quoi +
                             "; ctest sets it (run the test through ctest, or set it by hand)");
  return v;
}

// build/bin: the programs, the tools and the files they read.
inline std::string DossierBin() { return DossierEnv("VLS_BIN_DIR", "the build's program folder"); }
inline std::string DossierSources() { return DossierEnv("VLS_SOURCE_DIR", "the source tree"); }
inline std::string DossierBuild() { return DossierEnv("VLS_BUILD_DIR", "the build folder"); }

}  // namespace testsupport
