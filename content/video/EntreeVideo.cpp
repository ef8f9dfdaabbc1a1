#include "content/video/EntreeVideo.h"

#include "platform/ui/Desktop.h"

namespace {

struct Surveillance {
  bool active = false;
  int crochet = 0;
  ui::Hwnd surveillee = 0;
  ui::Hwnd notifiee = 0;
};
Surveillance g_surveillance;

void Signaler() {
  if (!g_surveillance.active) return;
  if (ui::Window* w = ui::Window::FromHandle(g_surveillance.notifiee)) w->PostMessage(WM_ENTREE_UTILISATEUR);
}

bool Concerne(ui::Window* cible) {
  if (g_surveillance.surveillee == 0) return true;
  for (ui::Window* w = cible; w; w = w->GetParent())
    if (w->GetSafeHwnd() == g_surveillance.surveillee) return true;
  return false;
}

}  // namespace

bool StartHookMouseAndKeyboard(ui::Window* surveillee, ui::Window* notifiee) {
  EndHookMouseAndKeyboard();
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !notifiee || !notifiee->IsCreated()) return false;
  g_surveillance.active = true;
  g_surveillance.surveillee = surveillee ? surveillee->GetSafeHwnd() : 0;
  g_surveillance.notifiee = notifiee->GetSafeHwnd();
  g_surveillance.crochet = d->SetMouseHook([](const ui::MouseHookEvent& e) {
    const bool bouton = e.message == ui::WM_LBUTTONDOWN || e.message == ui::WM_RBUTTONDOWN ||
                        e.message == ui::WM_MBUTTONDOWN || e.message == ui::WM_LBUTTONDBLCLK;
    if (bouton && Concerne(e.target)) Signaler();
    return false;
  });
  return true;
}

void EndHookMouseAndKeyboard() {
  if (!g_surveillance.active) return;
  if (ui::Desktop* d = ui::Desktop::Current()) d->RemoveMouseHook(g_surveillance.crochet);
  g_surveillance = Surveillance{};
}

bool IsHookActive() { return g_surveillance.active; }

void SignalerToucheVideo() { Signaler(); }
