/*
 * Chooses between the headless and SDL backends, and between environment settings and the caller's
 * values.
 */
#include "platform/ui/Display.h"

#include <cstdio>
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

ScreenMode QueryScreenMode(bool headless) {
  ScreenMode m;
  // VLS_DISPLAY wins even when headless: "800x600x16" gives 800 x 600 at 16 bits at once. A
  // partial value such as "800x600" fails the count of three, and the numbers already stored in
  // `m` are overwritten below.
  if (const char* v = std::getenv("VLS_DISPLAY")) {
    if (std::sscanf(v, "%dx%dx%d", &m.width, &m.height, &m.depth) == 3 && m.width > 0 && m.height > 0 && m.depth > 0)
      return m;
  }
  if (headless || HeadlessRequested()) {
    m = {1024, 768, 16};
  } else {
    m = SdlScreenMode();
  }
  m.depth = DepthFromEnvironment(m.depth);
  return m;
}

int ScreenDotsPerInch(bool headless) { return headless || HeadlessRequested() ? 96 : SdlScreenDpi(); }

}  // namespace ui
