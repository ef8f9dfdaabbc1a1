#pragma once
// A stand-in for the main window: it keeps the commands screens post to it.
#include <algorithm>
#include <vector>

#include "platform/ui/Window.h"

class FenetreCommandes : public ui::Window {
 public:
  std::vector<int> commandes;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND) commandes.push_back(ui::LOWORD(w));
    return ui::Window::WindowProc(msg, w, l);
  }
  bool A(int c) const { return std::find(commandes.begin(), commandes.end(), c) != commandes.end(); }
  int Compte(int c) const { return int(std::count(commandes.begin(), commandes.end(), c)); }
};
