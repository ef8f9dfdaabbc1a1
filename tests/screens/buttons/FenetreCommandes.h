#pragma once
// A window that writes down the commands that reach it (posted ones arrive through the loop).
#include <vector>

#include "platform/ui/Window.h"

class FenetreCommandes : public ui::Window {
 public:
  std::vector<int> commandes;
  std::vector<ui::LPARAM> lparams;

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override {
    commandes.push_back(ui::LOWORD(w));
    lparams.push_back(l);
    return true;
  }
};
