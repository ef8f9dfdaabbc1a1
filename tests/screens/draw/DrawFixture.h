/*
 * Gives drawing tests a small desktop, a published configuration and a 12 by 10 back buffer, all
 * at the colour depth taken from the test parameter. SetUp calls Open, which a test may call again
 * to change depth; Rows then turns a picture into text that can be compared.
 */
#pragma once
// A headless desktop of a chosen depth and a back buffer, with pictures shown as text rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coursedata/base/BaseConfig.h"
#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"

class TestConfig : public BaseConfig {
 public:
  explicit TestConfig(int depth, bool test = false) : BaseConfig(DisplayMetrics{64, 48, depth}) {
    m_bModeTest = test;
    m_strNomApplication = "VLS";
  }
};

class DrawTest : public ::testing::TestWithParam<int> {
 protected:
  // Parameter 0 stands for 16 bits.
  void SetUp() override { Open(GetParam() ? GetParam() : 16); }
  // Buffer and desktop go first, while the configuration and clock they were built with are still
  // in place.
  void TearDown() override {
    dib.reset();
    desk.reset();
    SetConfigEcran(nullptr);
    base::SetClock(nullptr);
  }
  void Open(int depth) {
    dib.reset();
    desk.reset();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    // head is taken before the move and is valid only as long as desk lives.
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{64, 48}, depth, std::move(b));
    config = std::make_unique<TestConfig>(depth);
    SetConfigEcran(config.get());
    dib = std::make_unique<CDibDC>();
    dib->Creer(12, 10, depth);
    if (depth <= 8) {
      // A palette with distinct colours so that each drawn colour is its own index.
      std::vector<gfx::RgbQuad> t(256);
      t[0] = gfx::RgbQuad::From(gfx::RGB(0, 0, 0));
      t[1] = gfx::RgbQuad::From(gfx::RGB(128, 128, 128));
      t[2] = gfx::RgbQuad::From(gfx::RGB(255, 255, 255));
      t[3] = gfx::RgbQuad::From(gfx::RGB(40, 80, 120));
      // Entries 4 to 255 repeat the background, so a pixel holding one of them reads as '.' in
      // Rows.
      for (int i = 4; i < 256; ++i) t[size_t(i)] = gfx::RgbQuad::From(gfx::RGB(40, 80, 120));
      dib->GetImage().SetPalette(t);
    }
    dib->FillSolidRect(dib->GetImage().GetRect(), gfx::RGB(40, 80, 120));
  }
  // '.' background, 'k' black, 'g' grey, 'w' white, 'r' red, '?' anything else.
  static std::string Rows(const gfx::Img& img) {
    std::string s;
    for (int y = 0; y < img.GetHeight(); ++y) {
      for (int x = 0; x < img.GetWidth(); ++x) {
        gfx::Color c = img.GetColor(x, y);
        // Colours read back from 16 bits are rounded: (40, 80, 120) returns as (41, 81, 123) and
        // grey 128 as (132, 130, 132).
        s += c == gfx::RGB(40, 80, 120) || c == gfx::RGB(41, 81, 123) || c == gfx::RGB(41, 81, 121) ? '.'
             : c == gfx::RGB(0, 0, 0)                                                             ? 'k'
             : (c == gfx::RGB(128, 128, 128) || c == gfx::RGB(132, 130, 132))                      ? 'g'
             : c == gfx::RGB(255, 255, 255)                                                       ? 'w'
             : c == gfx::RGB(255, 0, 0)                                                           ? 'r'
                                                                                                  : '?';
      }
      s += '\n';
    }
    return s;
  }
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  std::unique_ptr<TestConfig> config;
  std::unique_ptr<CDibDC> dib;
};
