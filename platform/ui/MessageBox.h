#pragma once
// The kit's plain message box: a modal dialog with a caption, the text and an OK button (and
// Cancel for MB_OKCANCEL). Programs and tests may replace it with `SetMessageBoxHandler` (a tool
// without a display, or a test that records what would be shown).
#include <functional>
#include <string>

#include "platform/ui/Window.h"

namespace ui {

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

using MessageBoxHandler = std::function<int(Window* owner, const std::string& text, const std::string& title, UINT style)>;
// Installs `h` (an empty function restores the dialog).
void SetMessageBoxHandler(MessageBoxHandler h);
// IDOK or IDCANCEL; -1 without a display.
int MessageBox(Window* owner, const std::string& text, const std::string& title, UINT style = MB_OK);

}  // namespace ui
