/*
 * Runs a dialog on the caller's own stack: DoModal nests a message loop until EndDialog stops it.
 * Keys and button commands meet in OnOK and OnCancel, so overriding those two covers both.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"

namespace ui {

int Dialog::DoModal(Window* owner) {
  Desktop* d = Desktop::Current();
  if (!d) return -1;
  if (!owner && Application::Get()) owner = Application::Get()->m_pMainWnd;
  Rect r = placement_;
  if (!placed_) {
    Size s = d->LogicalSize();
    r = Rect((s.cx - 320) / 2, (s.cy - 200) / 2, (s.cx + 320) / 2, (s.cy + 200) / 2);
  }
  if (!IsCreated() && !Create(nullptr, r, 0, GetWindowText(), true)) return -1;
  SetOwner(owner);
  // The owner may be a child control; the climb finds its top-level window, the one just under the
  // root.
  Window* top = owner;
  while (top && top->GetParent() && top->GetParent() != &d->Root()) top = top->GetParent();
  // Stays false when the owner was already disabled, so a nested dialog does not enable a window
  // that an outer one still blocks.
  bool disabled = false;
  if (top && top->IsCreated() && top->IsWindowEnabled() && top != this) {
    top->EnableWindow(false);
    disabled = true;
  }
  // Handling WM_INITDIALOG may destroy the window. The handle then no longer leads to this dialog,
  // so the loop is skipped and the result is -1.
  Hwnd h = GetSafeHwnd();
  if (SendMessage(WM_INITDIALOG) && Window::FromHandle(h) == this) {
    Window* f = GetFocus();
    bool inside = false;
    for (Window* x = f; x; x = x->GetParent()) inside = inside || x == this;
    if (!inside) SetFocus();
  }
  int result = Window::FromHandle(h) == this ? RunModalLoop() : -1;
  if (disabled && top->IsCreated()) top->EnableWindow(true);
  DestroyWindow();
  if (top && top->IsCreated()) top->SetFocus();
  return result;
}

void Dialog::EndDialog(int result) {
  if (ContinueModal()) EndModalLoop(result);
  else DestroyWindow();
}

bool Dialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    if (msg->wParam == WPARAM(VK_RETURN)) { OnOK(); return true; }
    if (msg->wParam == WPARAM(VK_ESCAPE)) { OnCancel(); return true; }
  }
  return false;
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
  if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    if (LOWORD(w) == IDOK) { OnOK(); return 1; }
    if (LOWORD(w) == IDCANCEL) { OnCancel(); return 1; }
  }
  return Window::WindowProc(msg, w, l);
}

}  // namespace ui
