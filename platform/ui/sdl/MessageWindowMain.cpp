// vls-message STYLE TITLE TEXT: the platform's message window for a program that may have other
// threads running (see ShowMessageWindow). Exit status: the button answered (IDOK, IDCANCEL), 3
// when no window could be shown.
#include <cstdlib>
#include <string>

#include "platform/ui/MessageWindow.h"

int main(int argc, char** argv) {
  if (argc != 4) return ui::kNoWindowShown;
  const int r = ui::ShowMessageWindowHere(argv[2], argv[3], ui::UINT(std::strtoul(argv[1], nullptr, 10)));
  return r == ui::IDOK || r == ui::IDCANCEL ? r : ui::kNoWindowShown;
}
