#pragma once
// Opening the display for a program: the headless backend when VLS_HEADLESS is set to 1 (or
// when asked), else the SDL window; the depth from VLS_DEPTH when set, else the one asked.
#include <memory>

#include "platform/ui/Desktop.h"

namespace ui {

std::unique_ptr<Desktop> OpenDisplay(Size logical, int depth, bool headless = false);
bool HeadlessRequested();

}  // namespace ui
