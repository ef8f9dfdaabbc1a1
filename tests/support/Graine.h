#pragma once
// VLS_SEED set for a scope, as scripted runs set it: every draw seeded from it repeats.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

struct GraineFixe {
  explicit GraineFixe(uint32_t graine) { ::setenv("VLS_SEED", std::to_string(graine).c_str(), 1); }
  ~GraineFixe() { ::unsetenv("VLS_SEED"); }
  GraineFixe(const GraineFixe&) = delete;
  GraineFixe& operator=(const GraineFixe&) = delete;
};

}  // namespace testsupport
