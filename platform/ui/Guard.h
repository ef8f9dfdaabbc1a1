#pragma once
// The message loops' last guard: an exception that escapes a window's handler of a message, of
// input or of its painting goes to the hook (with that window, 0 for input, and whether it was
// painting) and the loop goes on; a window whose painting failed counts as painted. Without a
// hook the exception goes on to the loop's caller.
#include <exception>
#include <functional>

#include "platform/ui/Messages.h"

namespace ui {

using GuardHook = std::function<void(Hwnd window, bool painting, std::exception_ptr error)>;
// One hook for the process's desktop (the loop runs on the user-interface thread); none: cleared.
void SetGuardHook(GuardHook hook);
// Runs `f` under the hook.
void Guarded(Hwnd h, bool painting, const std::function<void()>& f);

}  // namespace ui
