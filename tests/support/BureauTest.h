#pragma once
// A headless desktop on a manual clock, for tests that move the mouse and let time pass without
// waiting: `Ouvrir` installs the clock and the desktop, `Fermer` takes both down again.
#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"

struct BureauTest {
  void Ouvrir(gfx::Size taille, int bpp = 16, int delaiDoubleClic = 2000) {
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, delaiDoubleClic);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(taille, bpp, std::move(b));
  }
  void Fermer() {
    desk.reset();
    head = nullptr;
    base::SetClock(nullptr);
  }
  void Bouger(gfx::Point p) {
    head->MouseMove(p);
    desk->ProcessPending();
  }
  void Attendre(int ms) {
    clock.Advance(ms);
    desk->ProcessPending();
  }

  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
};
