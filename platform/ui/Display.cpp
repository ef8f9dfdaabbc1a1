#include "platform/ui/Display.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/sdl/SdlBackend.h"

namespace ui {

bool HeadlessRequested() {
  const char* v = std::getenv("VLS_HEADLESS");
  return v && std::strcmp(v, "1") == 0;
}

std::unique_ptr<Desktop> OpenDisplay(Size logical, int depth, bool headless) {
  std::unique_ptr<Backend> b;
  if (headless || HeadlessRequested()) b = std::make_unique<HeadlessBackend>();
  else b = CreateSdlBackend();
  return std::make_unique<Desktop>(logical, DepthFromEnvironment(depth), std::move(b));
}

}  // namespace ui
