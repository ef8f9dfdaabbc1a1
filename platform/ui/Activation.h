#pragma once
// Frame activation: the display sends WM_NCACTIVATE to a top-level window whose frame becomes
// active (wParam 1) or inactive (0) as the focus moves into or out of it.
#include "platform/ui/Messages.h"

namespace ui {
constexpr UINT WM_NCACTIVATE = 0x0086;
}  // namespace ui
