#pragma once
// Modal dialogs. `DoModal` creates the dialog as a top-level window at its place, sends
// WM_INITDIALOG (OnInitDialog), disables the owner's top-level window, runs a nested loop until
// `EndDialog`, enables the owner again, destroys the window and returns the result. Enter gives
// OnOK (IDOK, 1) and Escape OnCancel (IDCANCEL, 2), whichever child has the focus; WM_COMMAND
// IDOK / IDCANCEL does the same.
#include "platform/ui/Window.h"

namespace ui {

class Dialog : public Window {
 public:
  Dialog() = default;
  // Place of the dialog on the display; centred 320 x 200 when never set.
  void SetPlacement(const Rect& r) { placement_ = r; placed_ = true; }
  // -1 when the window cannot be created.
  virtual int DoModal(Window* owner = nullptr);
  void EndDialog(int result);
  bool IsModal() const { return ContinueModal(); }

 protected:
  // True: the kit puts the focus on the dialog.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  bool PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  Rect placement_;
  bool placed_ = false;
};

}  // namespace ui
