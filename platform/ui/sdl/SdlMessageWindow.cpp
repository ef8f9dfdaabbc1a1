#include "platform/ui/MessageWindow.h"

#include <SDL.h>

#include <cstdio>

#include "platform/ui/Display.h"

namespace ui {

int ShowMessageWindow(const std::string& title, const std::string& text, UINT style) {
  if (!HeadlessRequested()) {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    switch (style & 0xF0) {
      case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
      case MB_ICONEXCLAMATION: flags = SDL_MESSAGEBOX_WARNING; break;
      default: break;
    }
    const bool annuler = (style & 0xF) == MB_OKCANCEL;
    SDL_MessageBoxButtonData boutons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | (annuler ? 0u : SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT), IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = annuler ? 2 : 1;
    data.buttons = boutons;
    int bouton = -1;
    // Closed by the window manager: Cancel where there is one.
    if (SDL_ShowMessageBox(&data, &bouton) == 0) return bouton >= 0 ? bouton : annuler ? IDCANCEL : IDOK;
  }
  // No display at all: the only place left is the terminal or the session's log.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  return -1;
}

}  // namespace ui
