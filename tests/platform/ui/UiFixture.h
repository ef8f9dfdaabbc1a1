/*
 * Gives window tests a desktop without a screen, on a clock the test owns. UiTest builds the
 * desktop and keeps a plain pointer to its headless backend; Recorder turns messages a window gets
 * into strings, so a test can compare their order with an expected list.
 */
#pragma once
// A headless desktop on a virtual clock, for the window-kit tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(16); }
  void TearDown() override {
    desk.reset();
    base::SetClock(nullptr);
  }
  // Can be called again within a test for another depth or size. The old desktop goes first, and
  // the clock is installed before the new one is built; head is only borrowed and points into the
  // backend that desk now owns.
  void Open(int depth, gfx::Size size = {64, 48}) {
    desk.reset();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(size, depth, std::move(b));
  }
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
};

// A window that writes down what it receives.
class Recorder : public ui::Window {
 public:
  std::vector<std::string> log;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg >= ui::WM_USER) {
      log.push_back("user" + std::to_string(msg - ui::WM_USER) + ":" + std::to_string(w));
      return ui::LRESULT(w) * 2;
    }
    return Window::WindowProc(msg, w, l);
  }
  // A call with ui set is not logged, so the log holds commands carried out, not queries about
  // their state; true claims the command either way.
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* ui) override {
    if (!ui) log.push_back("cmd " + std::to_string(id));
    return true;
  }

 protected:
  void OnTimer(ui::UINT id) override { log.push_back("timer" + std::to_string(id) + "@" + std::to_string(base::clock().NowMs())); }
  void OnLButtonDown(ui::UINT, gfx::Point p) override { log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnLButtonUp(ui::UINT, gfx::Point p) override { log.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnLButtonDblClk(ui::UINT, gfx::Point) override { log.push_back("dbl"); }
  void OnMouseMove(ui::UINT, gfx::Point p) override { log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnKeyDown(ui::UINT vk, ui::UINT, ui::UINT) override { log.push_back("key " + std::to_string(vk)); }
  void OnChar(ui::UINT ch, ui::UINT, ui::UINT) override { log.push_back("char " + std::to_string(ch)); }
  void OnPaint() override {
    ui::PaintDC dc(this);
    if (logPaint) log.push_back("paint");
  }

 public:
  bool logPaint = false;
};
