#pragma once
// The real display: one borderless full-screen SDL2 window showing the logical frame scaled to
// the screen with its aspect kept (letterboxed). Only this folder includes SDL.
#include <memory>

#include "platform/ui/Backend.h"

namespace ui {

std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace ui
