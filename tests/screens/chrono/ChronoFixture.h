#pragma once
// A headless desktop on the real clock (the clock's worker waits in real time) and a screen that
// writes down what the clock asks of it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/chrono/Chrono.h"

class EcranTest : public ui::Window, public IEcranChrono {
 public:
  struct Zone {
    gfx::Rect r;
    int64_t ms;
  };
  std::vector<Zone> zones;
  std::vector<int64_t> fins;
  ui::Window* GetFenetreEcran() override { return this; }
  void InvaliderZone(const gfx::Rect& r) override { zones.push_back({r, base::clock().NowMs()}); }
  void OnControle(CChrono*, int code) override {
    if (code == 0) fins.push_back(base::clock().NowMs());
    if (quitAtFin) ui::Desktop::Current()->PostQuit(0);
  }
  // Ticks seen: invalidations of the time bar.
  std::vector<int64_t> Ticks(const gfx::Rect& barre) const {
    std::vector<int64_t> t;
    for (const Zone& z : zones)
      if (z.r == barre) t.push_back(z.ms);
    return t;
  }
  bool quitAtFin = true;

 protected:
  void OnTimer(ui::UINT) override { ui::Desktop::Current()->PostQuit(0); }
};

class ChronoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(nullptr);
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 16,
                                         std::make_unique<ui::HeadlessBackend>(nullptr, 20000));
    ASSERT_TRUE(ecran.Create(nullptr, {0, 0, 640, 480}, 0, "ecran"));
  }
  void TearDown() override {
    chrono.reset();
    ecran.DestroyWindow();
    desk.reset();
  }
  // Runs the loop until the screen's time-up (when it quits there) or `ms` of real time.
  void Boucle(int ms) {
    ecran.SetTimer(1, static_cast<ui::UINT>(ms));
    desk->Run();
    ecran.KillTimer(1);
  }
  void Poser() {
    chrono = std::make_unique<CChrono>();
    ASSERT_TRUE(chrono->SetVue(&ecran));
    chrono->SetLayout({100, 400, 300, 440}, {10, 5, 110, 15}, {120, 5, 190, 15}, {10, 25, 110, 35}, {120, 25, 190, 35});
  }
  EcranTest ecran;
  std::unique_ptr<ui::Desktop> desk;
  std::unique_ptr<CChrono> chrono;
  CEvenement stop;
};
