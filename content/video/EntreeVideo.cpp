/*
 * Turns mouse and key signals into WM_ENTREE_UTILISATEUR messages posted to one window. A start
 * fills one shared record and sets a desktop mouse hook; the hook and the key signal post through
 * the same function, which is silent while no watch is active. An end removes the hook and resets
 * the record, so click numbers and hover state start afresh.
 */
#include "content/video/EntreeVideo.h"

#include "platform/ui/Desktop.h"

namespace {

struct Surveillance {
  bool active = false;
  int crochet = 0;
  ui::Hwnd surveillee = 0;
  ui::Hwnd notifiee = 0;
  long clics = 0;        // the watched window's clicks so far
  bool dessus = false;   // the mouse is over the watched window
};
Surveillance g_surveillance;

void Signaler(ui::WPARAM w = 0, ui::LPARAM l = 0) {
  if (!g_surveillance.active) return;
  if (ui::Window* f = ui::Window::FromHandle(g_surveillance.notifiee)) f->PostMessage(WM_ENTREE_UTILISATEUR, w, l);
}

// Walks up the parents, so a click on a child of the watched window counts as its own.
bool Concerne(ui::Window* cible) {
  if (g_surveillance.surveillee == 0) return true;
  for (ui::Window* w = cible; w; w = w->GetParent())
    if (w->GetSafeHwnd() == g_surveillance.surveillee) return true;
  return false;
}

}  // namespace

bool StartHookMouseAndKeyboard(ui::Window* surveillee, ui::Window* notifiee) {
  // One watch at a time: the earlier one ends even when the checks below refuse the new one.
  EndHookMouseAndKeyboard();
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !notifiee || !notifiee->IsCreated()) return false;
  g_surveillance.active = true;
  g_surveillance.surveillee = surveillee ? surveillee->GetSafeHwnd() : 0;
  g_surveillance.notifiee = notifiee->GetSafeHwnd();
  g_surveillance.crochet = d->SetMouseHook([](const ui::MouseHookEvent& e) {
    const bool bouton = e.message == ui::WM_LBUTTONDOWN || e.message == ui::WM_RBUTTONDOWN ||
                        e.message == ui::WM_MBUTTONDOWN || e.message == ui::WM_LBUTTONDBLCLK;
    if (g_surveillance.surveillee == 0) {
      if (bouton) Signaler();
      return false;
    }
    // A watched window: its left clicks are numbered, and the mouse coming and going is told.
    const bool dessus = Concerne(e.target);
    if (dessus != g_surveillance.dessus) {
      g_surveillance.dessus = dessus;
      Signaler(kEntreeSurvol, dessus ? 1 : 0);
    }
    // A double-click message takes a number too: a press then a double-click give 1 and 2.
    if (dessus && (e.message == ui::WM_LBUTTONDOWN || e.message == ui::WM_LBUTTONDBLCLK))
      Signaler(kEntreeClic, ++g_surveillance.clics);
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
