/*
 * Holds the process's application pointer and passes commands and update queries along view, frame
 * and application until one answers.
 */
#include "platform/ui/Frame.h"

#include "platform/ui/Desktop.h"

namespace ui {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }
Application::~Application() {
  if (g_app == this) g_app = nullptr;
}
Application* Application::Get() { return g_app; }

int Application::Run() {
  // A failed InitInstance skips the loop, but ExitInstance still runs and gives the return value.
  if (!InitInstance()) return ExitInstance();
  Desktop* d = Desktop::Current();
  if (d) d->Run();
  return ExitInstance();
}

bool FrameWindow::OnCmdMsg(UINT id, CmdUI* ui) {
  auto done = [&] {
    if (ui) ui->handled = true;
    return true;
  };
  if (view_ && view_->IsCreated() && view_->OnCmdMsg(id, ui)) return done();
  if (OnFrameCmdMsg(id, ui)) return done();
  if (Application* a = Application::Get(); a && a->OnCmdMsg(id, ui)) return done();
  return false;
}

bool FrameWindow::IsCommandEnabled(UINT id) {
  // `enabled` starts true, so a command that no handler touches counts as enabled.
  CmdUI ui;
  ui.id = id;
  OnCmdMsg(id, &ui);
  return ui.enabled;
}

bool FrameWindow::PreTranslateMessage(MSG* msg) {
  Application* a = Application::Get();
  return a && a->PreTranslateMessage(msg);
}

}  // namespace ui
