#pragma once
// The program's last guard over its message loop: an exception that escapes a screen's command,
// timer, input or paint handler shows the file error (or the numbered error) box and leaves the
// learner on a working screen instead of ending the program. A screen that cannot paint itself, or
// that fails a second time, is left for the home screen.
#include <exception>

#include "platform/ui/Messages.h"

class CMainFrame;
class CVueBase;

class CGardeBoucle {
 public:
  // The error box's number for a failure that names no file.
  static constexpr int kErreurEcran = 1;

  explicit CGardeBoucle(CMainFrame& frame) : m_frame(frame) {}
  // Makes this the message loop's guard, until `Retirer`.
  void Installer();
  static void Retirer();
  // What the guard does with an exception that escaped the handler of `fenetre` (0: input).
  void Traiter(ui::Hwnd fenetre, bool peinture, std::exception_ptr erreur);

 private:
  CMainFrame& m_frame;
  const CVueBase* m_pEcranEchoue = nullptr;  // the screen that failed last
  bool m_bEnMessage = false;                 // a box of the guard is shown
};
