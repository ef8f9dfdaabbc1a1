#pragma once
// The watch on the learner's input during full-screen video, in place of an outside mouse and
// keyboard hook: while it runs, the learner's next mouse button or key press reaches the window
// to notify as WM_USER+32. Only this program's own input is watched (a mouse hook of the desktop,
// and the keys of the window that holds the focus in full screen); nothing of the rest of the
// system is hooked or changed. User-interface thread only.
#include "platform/ui/Window.h"

constexpr ui::UINT WM_ENTREE_UTILISATEUR = ui::WM_USER + 32;

// What the message carries with a watched window: wParam kEntreeClic, lParam the click's number
// (counting from 1); wParam kEntreeSurvol, lParam 1 when the mouse comes over it, 0 when it leaves.
// Without one, any button press of the program posts the message with wParam 0.
constexpr ui::WPARAM kEntreeClic = 1, kEntreeSurvol = 2;

// `surveillee` (may be null: the whole program) is the window whose input counts.
bool StartHookMouseAndKeyboard(ui::Window* surveillee, ui::Window* notifiee);
void EndHookMouseAndKeyboard();
bool IsHookActive();
// A key seen by a window that watches for it (the full-screen picture window).
void SignalerToucheVideo();
