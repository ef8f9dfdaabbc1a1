#pragma once
// Opening the display for a program: the headless backend when VLS_HEADLESS is set to 1 (or
// when asked), else the SDL window; the depth from VLS_DEPTH when set, else the one asked.
#include <memory>

#include "platform/ui/Desktop.h"

namespace ui {

std::unique_ptr<Desktop> OpenDisplay(Size logical, int depth, bool headless = false);
bool HeadlessRequested();

// The real screen the program would open on, before any window: VLS_DISPLAY "WxHxD" when set;
// headless, 1024 x 768; else the desktop mode of the SDL display. The depth is VLS_DEPTH when set.
struct ScreenMode {
  int width = 0;
  int height = 0;
  int depth = 0;
};
ScreenMode QueryScreenMode(bool headless = false);
// The real screen's vertical resolution in dots per inch: 96 headless or when it cannot be told.
int ScreenDotsPerInch(bool headless = false);

}  // namespace ui
