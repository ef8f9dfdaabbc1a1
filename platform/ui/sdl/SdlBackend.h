#pragma once
// The real display: one borderless full-screen SDL2 window showing the logical frame scaled to
// the screen with its aspect kept (letterboxed). Only this folder includes SDL.
#include <memory>
#include <string>

#include "platform/ui/Backend.h"

namespace ui {

struct ScreenMode;

std::unique_ptr<Backend> CreateSdlBackend();

// Starts SDL's video on a driver that reaches a screen (one that draws nowhere only when asked
// for by name); false, with the reason in `why` when given, otherwise.
bool StartSdlVideo(std::string* why);

// The desktop mode of the first display (width, height, bits per pixel); 640 x 480 x 8 when SDL
// cannot tell, so start-up refuses nothing it could have shown.
struct ScreenMode SdlScreenMode();
// The screen's vertical dots per inch, 96 when SDL cannot tell.
int SdlScreenDpi();

}  // namespace ui
