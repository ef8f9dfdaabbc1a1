#pragma once
// The splash screen's life: started by the application, written to by the course loading, closed
// by the application. The window kit keeps every window on the user-interface thread, so the
// splash window lives there too: starting makes it and shows it at once, and every status change
// is painted and shown at once, so the splash keeps its face while start-up works without running
// the loop. Closing and the status may be asked from any thread (they are sent to the window).
//
// When the picture cannot be read no window exists; closing then returns at once instead of
// waiting for a creation that will never come.
#include <atomic>
#include <memory>

#include "shell/splash/SplashWnd.h"

class SplashThread {
 public:
  explicit SplashThread(CConfiguration* config = nullptr);
  // Ends a splash still shown. On the user-interface thread.
  ~SplashThread();
  SplashThread(const SplashThread&) = delete;
  SplashThread& operator=(const SplashThread&) = delete;

  // A new splash made and shown (InitInstance run); null off the user-interface thread or
  // without a display.
  static std::unique_ptr<SplashThread> Demarrer(CConfiguration* config = nullptr);

  // Makes the splash window and shows it; true, as the thread keeps running without one.
  bool InitInstance();
  // Closes the splash window (the caller waits until it is gone).
  void Fermer();
  // Text `idTexte` as the status line (0: empty), shown at once.
  void SetStatut(unsigned idTexte);

  // The splash window while it exists, else null (on the user-interface thread).
  SplashWnd* GetMainWnd();
  bool IsCreationEchouee() const { return m_bEchec; }

 private:
  void Montrer();

  SplashWnd m_wnd;
  std::atomic<ui::Hwnd> m_hwnd{0};
  std::atomic<bool> m_bDemarre{false};
  std::atomic<bool> m_bEchec{false};
};
