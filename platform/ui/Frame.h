#pragma once
// The application object, frame windows and views, and the routing of commands.
//
// A command (WM_COMMAND with an id in the low word, as screen buttons post them) that reaches a
// `FrameWindow` goes first to its active view, then to the frame itself, then to the
// `Application`, each asked through `OnCmdMsg`; the first that answers true handles it. The same
// road answers update queries (`CmdUI`: may the command run, is it checked).
#include <string>

#include "platform/ui/Window.h"

namespace ui {

// An update query: the handler fills `enabled` / `checked` and the router sets `handled`.
struct CmdUI {
  UINT id = 0;
  bool enabled = true;
  bool checked = false;
  bool handled = false;
  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
};

class Application {
 public:
  Application();
  virtual ~Application();
  // The one application object of the process, or null before it exists.
  static Application* Get();

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return 0; }
  // InitInstance, the desktop's main loop, ExitInstance.
  virtual int Run();
  virtual bool OnCmdMsg(UINT id, CmdUI* ui) { (void)id; (void)ui; return false; }
  virtual bool PreTranslateMessage(MSG* msg) { (void)msg; return false; }

  Window* m_pMainWnd = nullptr;
  std::string m_pszAppName;
};

class FrameWindow : public Window {
 public:
  void SetActiveView(Window* view) { view_ = view; }
  Window* GetActiveView() const { return view_; }
  // View, frame (OnFrameCmdMsg), application.
  bool OnCmdMsg(UINT id, CmdUI* ui) override;
  // Asks the same road whether `id` is enabled (true when nobody answers).
  bool IsCommandEnabled(UINT id);

 protected:
  // The frame's own commands.
  virtual bool OnFrameCmdMsg(UINT id, CmdUI* ui) { (void)id; (void)ui; return false; }
  bool PreTranslateMessage(MSG* msg) override;

 private:
  Window* view_ = nullptr;
};

}  // namespace ui
