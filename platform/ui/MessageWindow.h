#pragma once
// A message window of the platform for the time before the program's own display exists (the
// first steps of start-up, programs without a window such as Setup): the desktop's own message
// box, with the given title, the text and OK (and Cancel for MB_OKCANCEL), drawn in the look of
// the program's own boxes and fitted to the screen. With no display to show it on, the title and
// the text go to standard error.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace ui {

// IDOK or IDCANCEL as the user answered; -1 when no window could be shown (the text then went
// to standard error). Never shown in the headless twin (VLS_HEADLESS=1).
int ShowMessageWindow(const std::string& title, const std::string& text, UINT style = MB_OK);
// The same box shown by this process itself, for a process with one thread (the message window's
// own program); -1 when it could not be shown, nothing on standard error.
int ShowMessageWindowHere(const std::string& title, const std::string& text, UINT style);
// The lines of a message's `text` no wider than `width` pixels as `measure` gives them: broken at
// its line ends, then between words; a word wider than a line after a path separator where one
// fits, or else between two characters.
std::vector<std::u16string> WrapMessage(const std::u16string& text, int width,
                                        const std::function<int(const std::u16string&)>& measure);
// The exit status of the message window's program when it could show no window.
constexpr int kNoWindowShown = 3;

}  // namespace ui
