#pragma once
// Frame activation: the display sends WM_NCACTIVATE to a top-level window whose frame becomes
// active (wParam 1) or inactive (0) as the focus moves into or out of it.
// Program activation: every top-level window gets WM_ACTIVATEAPP (wParam 1 active, 0 not) when the
// program's window on the desktop gains or loses the focus (minimised counts as lost), and
// WM_DISPLAYCHANGE (wParam the depth, lParam the logical width and height) when the screen changes.
#include "platform/ui/Messages.h"

namespace ui {
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
}  // namespace ui
