#include "platform/ui/MessageWindow.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/base/Path.h"
#include "platform/ui/Display.h"

extern char** environ;

namespace ui {

const char* const kMessageWindowProgram = "vls-message";

int ShowMessageWindowHere(const std::string& title, const std::string& text, UINT style) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (style & 0xF0) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONEXCLAMATION: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  const bool annuler = (style & 0xF) == MB_OKCANCEL;
  SDL_MessageBoxButtonData boutons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | (annuler ? 0u : Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT)), IDOK, "OK"},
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
  if (SDL_ShowMessageBox(&data, &bouton) != 0) return -1;
  return bouton >= 0 ? bouton : annuler ? IDCANCEL : IDOK;
}

namespace {

// SDL's X11 box forks to show itself; a fork taken while another thread of ours holds a lock
// (the allocator's, the loader's) leaves the copy waiting on it for ever. The box therefore
// runs in a program of its own, started by exec, which has a single thread. 0 when that program
// is not there: it is built beside the programs (looked for beside the running one, then in the
// program folder the settings name).
std::string ProgrammeDeLaFenetre() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string p = (exe.parent_path() / kMessageWindowProgram).string();
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  const std::string p = base::ProgramDir() + kMessageWindowProgram;
  return ::access(p.c_str(), X_OK) == 0 ? p : std::string();
}

int DansUnProgrammeAPart(const std::string& title, const std::string& text, UINT style) {
  const std::string programme = ProgrammeDeLaFenetre();
  if (programme.empty()) return 0;
  const std::string genre = std::to_string(style);
  char* argv[] = {const_cast<char*>(programme.c_str()), const_cast<char*>(genre.c_str()),
                  const_cast<char*>(title.c_str()), const_cast<char*>(text.c_str()), nullptr};
  const bool annuler = (style & 0xF) == MB_OKCANCEL;
  int code = -1;
  // A window that could not be shown (status 3) is tried once more: on a loaded machine the
  // display once refused the window's program, and the learner never saw the message.
  for (int essai = 0; essai < 2; ++essai) {
    if (essai > 0) ::usleep(300 * 1000);
    pid_t pid = -1;
    if (::posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv, environ) != 0) return essai == 0 ? 0 : -1;
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0)
      if (errno != EINTR) return -1;
    // Ended from outside (the session closes): as if closed by the window manager.
    if (WIFSIGNALED(statut)) return annuler ? IDCANCEL : IDOK;
    code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    if (code != kNoWindowShown) break;
  }
  return code == IDOK || code == IDCANCEL ? code : -1;
}

}  // namespace

int ShowMessageWindow(const std::string& title, const std::string& text, UINT style) {
  if (!HeadlessRequested()) {
    int r = DansUnProgrammeAPart(title, text, style);
    if (r == 0) r = ShowMessageWindowHere(title, text, style);
    if (r > 0) return r;
  }
  // No display at all: the only place left is the terminal or the session's log.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  return -1;
}

}  // namespace ui
