/*
 * Drives a Win32-style window system without a real screen and checks what windows receive and
 * what gets painted. Tests queue input on head, and desk turns it into window messages when it is
 * pumped, so a click or key has no effect until ProcessPending, PumpMessage or a modal loop runs.
 * Recorder windows log each message as a short string, and most checks compare those logs. The
 * small classes defined between the tests override one or two handlers to end loops, route
 * commands or paint. Paint checks follow a parallel path: UpdateWindows runs the pending painting,
 * then Snapshot reads back the colours.
 */
#include <thread>

#include "platform/ui/Activation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Frame.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui;

TEST_F(UiTest, MessageNumbersKeepTheirValues) {
  // WM_USER is 0x400, or 1024, so an offset of 20 gives 1044 and 101 gives 1125.
  EXPECT_EQ(WM_USER + 20, 1044u);
  EXPECT_EQ(WM_USER + 101, 1125u);
  EXPECT_EQ(WM_TIMER, 0x113u);
  EXPECT_EQ(WM_LBUTTONDOWN, 0x201u);
  EXPECT_EQ(IDOK, 1);
  EXPECT_EQ(IDCANCEL, 2);
}

TEST_F(UiTest, SendIsImmediatePostIsQueuedInOrder) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}));
  desk->ProcessPending();
  // Drops whatever creation logged, so the exact comparisons below see just the three user
  // messages.
  w.log.clear();
  w.PostMessage(WM_USER + 1, 1);
  w.PostMessage(WM_USER + 2, 2);
  // The answer is computed inside the call: Recorder returns twice the wParam, so 21 gives 42. The
  // two earlier posts are still waiting at this point, which is why the log holds user3 alone.
  EXPECT_EQ(w.SendMessage(WM_USER + 3, 21), 42);
  EXPECT_EQ(w.log, std::vector<std::string>{"user3:21"});
  desk->ProcessPending();
  EXPECT_EQ(w.log, (std::vector<std::string>{"user3:21", "user1:1", "user2:2"}));
}

// Window procedures run on the thread that pumps, here the test's own thread. The worker's Send
// blocks until that thread has served message 6, so the worker can't post message 7 before then.
TEST_F(UiTest, PostFromAnotherThreadWakesTheLoopAndSendWaitsForTheAnswer) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}));
  Hwnd h = w.GetSafeHwnd();
  LRESULT answer = 0;
  std::thread t([&] {
    desk->Post(h, WM_USER + 5, 7);
    answer = desk->Send(h, WM_USER + 6, 8);
    desk->Post(h, WM_USER + 7, 9);
  });
  while (w.log.size() < 3) ASSERT_TRUE(desk->PumpMessage());
  // Joining before reading answer matters: the worker writes it after its Send returns, which can
  // be later than the log entry that Send produced.
  t.join();
  EXPECT_EQ(answer, 16);
  // Posts keep their order; a sent message may overtake posts still queued (it is served first).
  auto at = [&](const std::string& s) { return std::find(w.log.begin(), w.log.end(), s) - w.log.begin(); };
  // The order of user5 and user6 is left unchecked, since either may come first. Both must precede
  // user7, which is posted after Send has returned.
  EXPECT_LT(at("user5:7"), at("user7:9"));
  EXPECT_LT(at("user6:8"), at("user7:9"));
  EXPECT_EQ(w.log.size(), 3u);
}

TEST_F(UiTest, PostToADestroyedWindowIsDropped) {
  auto w = std::make_unique<Recorder>();
  ASSERT_TRUE(w->Create(nullptr, {0, 0, 10, 10}));
  // The handle is saved as a value because the window object is gone by the time it is compared.
  Hwnd h = w->GetSafeHwnd();
  desk->Post(h, WM_USER + 1);
  w.reset();
  auto again = std::make_unique<Recorder>();  // may reuse the memory, never the handle
  ASSERT_TRUE(again->Create(nullptr, {0, 0, 10, 10}));
  EXPECT_NE(again->GetSafeHwnd(), h);
  desk->ProcessPending();
  // rfind with position 0 can match at the start only, so this is a prefix test: no entry may
  // begin with "user". Creation messages may still be in the log.
  for (auto& e : again->log) EXPECT_EQ(e.rfind("user", 0), std::string::npos);
}

// Ends a modal loop after `n` timer ticks.
class Ticker : public Recorder {
 public:
  // Counts ticks of all the window's timers together, not per timer.
  int left = 3;

 protected:
  void OnTimer(UINT id) override {
    // Logs the tick before the loop can end, so the third tick also appears in the log.
    Recorder::OnTimer(id);
    if (--left == 0) EndModalLoop(7);
  }
};

TEST_F(UiTest, TimersFireOnTheVirtualClock) {
  Ticker w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}));
  w.SetTimer(20, 100);
  w.SetTimer(21, 250);
  EXPECT_EQ(w.RunModalLoop(), 7);
  std::vector<std::string> ticks;
  for (auto& e : w.log)
    if (e.rfind("timer", 0) == 0) ticks.push_back(e);
  // The virtual clock starts at 1000. Timer 20 repeats every 100 and timer 21 is due after 250, so
  // the third tick is timer 21 at 1250, ahead of timer 20's next one at 1300.
  EXPECT_EQ(ticks, (std::vector<std::string>{"timer20@1100", "timer20@1200", "timer21@1250"}));
  EXPECT_TRUE(w.KillTimer(20));
  EXPECT_FALSE(w.KillTimer(20));
  w.DestroyWindow();
  EXPECT_FALSE(w.KillTimer(21));  // timers go with the window
}

TEST_F(UiTest, MouseGoesToTopmostChildInClientCoordinates) {
  Recorder parent, child, sibling;
  ASSERT_TRUE(parent.Create(nullptr, {10, 10, 50, 40}));
  ASSERT_TRUE(child.Create(&parent, {5, 5, 20, 20}));
  ASSERT_TRUE(sibling.Create(&parent, {15, 5, 30, 20}));  // above child where they overlap
  // The added 10 turns parent client coordinates into screen ones. Screen (22,18) is (12,8) in the
  // parent; less the child's origin (5,5) that is (7,3). The second click is (27,8) in the parent,
  // and less the sibling's origin (15,5) that is (12,3).
  head->Click({12 + 10, 8 + 10});
  head->Click({27 + 10, 8 + 10});
  head->Click({2 + 10, 25 + 10});
  desk->ProcessPending();
  auto has = [](const Recorder& r, const std::string& s) { return std::find(r.log.begin(), r.log.end(), s) != r.log.end(); };
  EXPECT_TRUE(has(child, "down 7,3"));
  EXPECT_TRUE(has(sibling, "down 12,3"));
  EXPECT_TRUE(has(parent, "down 2,25"));
  EXPECT_FALSE(has(child, "down 12,3"));
}

TEST_F(UiTest, CaptureTakesTheMouseEverywhere) {
  Recorder a, b;
  ASSERT_TRUE(a.Create(nullptr, {0, 0, 10, 10}));
  ASSERT_TRUE(b.Create(nullptr, {20, 20, 40, 40}));
  // SetCapture returns the previous holder, null here as nothing had the mouse.
  EXPECT_EQ(a.SetCapture(), nullptr);
  EXPECT_EQ(Window::GetCapture(), &a);
  head->MouseDown({30, 30});
  desk->ProcessPending();
  // The point lies inside b, yet a gets it, in a's own client coordinates. Since a starts at
  // (0,0), they equal the screen ones.
  EXPECT_EQ(a.log.back(), "down 30,30");
  Window::ReleaseCapture();
  head->MouseUp({30, 30});
  desk->ProcessPending();
  // With capture released, hit testing applies again: (30,30) less b's origin (20,20) is (10,10).
  EXPECT_EQ(b.log.back(), "up 10,10");
}

TEST_F(UiTest, DoubleClickWithinHalfASecond) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}));
  head->Click({5, 5});
  head->Pause(100);
  head->Click({6, 5});
  head->Pause(600);
  head->Click({6, 5});
  while (!head->ScriptDone()) desk->PumpMessage();
  desk->ProcessPending();
  int dbl = 0, down = 0;
  for (auto& e : w.log) {
    dbl += e == "dbl";
    down += e.rfind("down", 0) == 0;
  }
  EXPECT_EQ(dbl, 1);
  // A double click replaces the second press rather than adding to it. The presses are down, dbl
  // after a pause of 100, then down again after 600, which is too late to pair.
  EXPECT_EQ(down, 2);
}

TEST_F(UiTest, DisabledWindowSwallowsTheMouse) {
  Recorder parent, child;
  ASSERT_TRUE(parent.Create(nullptr, {0, 0, 30, 30}));
  ASSERT_TRUE(child.Create(&parent, {0, 0, 10, 10}));
  // Disabling the parent must also block its enabled child, and the click must not fall through to
  // the parent instead.
  parent.EnableWindow(false);
  head->Click({5, 5});
  desk->ProcessPending();
  for (auto& e : child.log) EXPECT_EQ(e.rfind("down", 0), std::string::npos);
  for (auto& e : parent.log) EXPECT_EQ(e.rfind("down", 0), std::string::npos);
}

TEST_F(UiTest, MouseHookSeesAndMaySwallow) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}));
  std::vector<UINT> seen;
  int id = desk->SetMouseHook([&](const MouseHookEvent& e) {
    seen.push_back(e.message);
    // Returning true swallows the message. Only the press is stopped here, but the hook still sees
    // the move before it and the release after it.
    return e.message == WM_LBUTTONDOWN;
  });
  head->Click({3, 3});
  desk->ProcessPending();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  for (auto& e : w.log) EXPECT_EQ(e.rfind("down", 0), std::string::npos);
  // The callback holds seen by reference, so it is removed while seen still exists. The second
  // click then leaves the count at 3.
  desk->RemoveMouseHook(id);
  head->Click({3, 3});
  desk->ProcessPending();
  EXPECT_EQ(seen.size(), 3u);
}

// Every top-level window hears once of each change of the program's activation, and of a change
// of the display with its depth and size.
TEST_F(UiTest, ActivationAndDisplayChangesReachEveryTopLevelWindow) {
  // Logs the two broadcast messages and passes everything on to the base procedure. For a display
  // change, wParam carries the depth and lParam the width in its low word and the height in its
  // high word.
  class Ecoute : public ui::Window {
   public:
    std::vector<std::string> log;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
      if (msg == ui::WM_ACTIVATEAPP) log.push_back("activate " + std::to_string(w));
      if (msg == ui::WM_DISPLAYCHANGE)
        log.push_back("display " + std::to_string(w) + " " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
      return Window::WindowProc(msg, w, l);
    }
  };
  Ecoute a, b, enfant;
  ASSERT_TRUE(a.Create(nullptr, {0, 0, 10, 10}));
  ASSERT_TRUE(b.Create(nullptr, {20, 0, 30, 10}));
  ASSERT_TRUE(enfant.Create(&a, {0, 0, 5, 5}));
  EXPECT_TRUE(desk->IsAppActive());
  head->Activate(true);  // no change
  head->Activate(false);
  head->Activate(false);  // focus lost, then minimised
  head->Activate(true);
  head->DisplayChange();
  desk->ProcessPending();
  // Five calls give three entries: activating an already active program and deactivating twice add
  // nothing. The child window hears none of them.
  const std::vector<std::string> attendu = {"activate 0", "activate 1", "display 16 64x48"};
  EXPECT_EQ(a.log, attendu);
  EXPECT_EQ(b.log, attendu);
  EXPECT_TRUE(enfant.log.empty());
  EXPECT_TRUE(desk->IsAppActive());
}

TEST_F(UiTest, KeysGoToTheFocusWindow) {
  Recorder a, b;
  ASSERT_TRUE(a.Create(nullptr, {0, 0, 10, 10}));
  ASSERT_TRUE(b.Create(nullptr, {20, 0, 30, 10}));
  a.SetFocus();
  head->Key(VK_LEFT);
  head->Text("é");
  desk->ProcessPending();
  // The left arrow is key code 37. The accented letter arrives as one character, 233 (U+00E9), not
  // as separate UTF-8 bytes.
  EXPECT_EQ(a.log, (std::vector<std::string>{"key 37", "char 233"}));
  EXPECT_TRUE(std::find(b.log.begin(), b.log.end(), "key 37") == b.log.end());
}

// A dialog the tests end with keys.
class TestDialog : public Dialog {
 public:
  bool inited = false;

 protected:
  bool OnInitDialog() override {
    inited = true;
    return true;
  }
};

TEST_F(UiTest, ModalDialogEnterGivesOneEscapeTwo) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  struct Case { int vk; int result; } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (auto c : cases) {
    TestDialog d;
    d.SetPlacement({10, 10, 50, 40});
    // The key is queued first because DoModal doesn't return until the dialog ends; its own loop
    // picks the key up.
    head->Key(c.vk);
    EXPECT_EQ(d.DoModal(&owner), c.result);
    EXPECT_TRUE(d.inited);
    // When DoModal returns, the window is already destroyed and the owner enabled again, while the
    // C++ object lives on and can still be read.
    EXPECT_FALSE(d.IsCreated());
    EXPECT_TRUE(owner.IsWindowEnabled());
  }
}

TEST_F(UiTest, ModalDialogDisablesItsOwnerWhileItRuns) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  class Checker : public Dialog {
   public:
    Recorder* owner = nullptr;
    bool ownerEnabled = true;

   protected:
    bool OnInitDialog() override {
      // Sampled during initialisation, which shows the owner is disabled before the dialog's setup
      // code runs. The pointer must therefore be set before DoModal.
      ownerEnabled = owner->IsWindowEnabled();
      return true;
    }
  } d;
  d.owner = &owner;
  d.SetPlacement({40, 30, 60, 45});
  head->Click({5, 5});  // on the owner: swallowed
  head->Key(VK_ESCAPE);
  EXPECT_EQ(d.DoModal(&owner), IDCANCEL);
  EXPECT_FALSE(d.ownerEnabled);
  for (auto& e : owner.log) EXPECT_EQ(e.rfind("down", 0), std::string::npos);
}

TEST_F(UiTest, ButtonClickSendsCommandToParentDialog) {
  class WithButton : public Dialog {
   public:
    Button ok;

   protected:
    bool OnInitDialog() override {
      ok.Create(this, {5, 5, 25, 15}, IDOK, "OK");
      return true;
    }
  } d;
  d.SetPlacement({10, 10, 50, 40});
  // The button covers (15,15) to (35,25) on screen, its offset (5,5) added to the dialog's
  // (10,10), so this click lands on it. Its id, IDOK, becomes the dialog's result.
  head->Click({20, 20});
  EXPECT_EQ(d.DoModal(), IDOK);
}

TEST_F(UiTest, QuitEndsTheModalLoopAndStaysForTheOuterLoop) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}));
  desk->PostQuit(3);
  // A quit makes the modal loop return -1 without consuming the request, so Run still finds it and
  // returns its code, 3.
  EXPECT_EQ(w.RunModalLoop(), -1);
  EXPECT_EQ(desk->Run(), 3);
}

// A command target that notes each visit in a shared trail, then accepts the ids in handles.
// Returning false lets the command travel on. The trail pointer is used unchecked, so it must be
// set before any command arrives.
class Target : public Window {
 public:
  std::string name;
  std::vector<UINT> handles;
  std::vector<std::string>* trail = nullptr;
  bool OnCmdMsg(UINT id, CmdUI* ui) override {
    trail->push_back(name);
    if (std::find(handles.begin(), handles.end(), id) == handles.end()) return false;
    // ui is set when the caller asks for a command's state, and null when the command is to be
    // carried out.
    if (ui) ui->Enable(false);
    return true;
  }
};

class Frame : public FrameWindow {
 public:
  std::vector<std::string>* trail = nullptr;
  std::vector<UINT> handles;

 protected:
  bool OnFrameCmdMsg(UINT id, CmdUI*) override {
    trail->push_back("frame");
    return std::find(handles.begin(), handles.end(), id) != handles.end();
  }
};

class App : public Application {
 public:
  std::vector<std::string>* trail = nullptr;
  bool OnCmdMsg(UINT id, CmdUI*) override {
    trail->push_back("app");
    return id == 300;
  }
};

TEST_F(UiTest, CommandsRouteViewThenFrameThenApplication) {
  // Declared before the objects that point to it, so it is destroyed after them.
  std::vector<std::string> trail;
  App app;
  app.trail = &trail;
  Frame frame;
  frame.trail = &trail;
  frame.handles = {200};
  Target view;
  view.name = "view";
  view.trail = &trail;
  view.handles = {100};
  ASSERT_TRUE(frame.Create(nullptr, {0, 0, 64, 48}));
  ASSERT_TRUE(view.Create(&frame, {0, 0, 64, 48}));
  frame.SetActiveView(&view);
  struct Case { UINT id; bool handled; std::vector<std::string> trail; } cases[] = {
      {100, true, {"view"}}, {200, true, {"view", "frame"}}, {300, true, {"view", "frame", "app"}},
      {400, false, {"view", "frame", "app"}}};
  // Routing stops at the first taker: 200 is refused by the view and taken by the frame, so the
  // application never sees it. 400 passes all three and nobody takes it.
  for (auto& c : cases) {
    trail.clear();
    frame.PostMessage(WM_COMMAND, MAKEWPARAM(int(c.id), 0));
    desk->ProcessPending();
    EXPECT_EQ(trail, c.trail) << c.id;
  }
  // The view handles 100 and disables it when asked. Nobody answers for 400, and an unanswered
  // command counts as enabled.
  EXPECT_FALSE(frame.IsCommandEnabled(100));
  EXPECT_TRUE(frame.IsCommandEnabled(400));
}

// Fills its client area with one colour.
class Solid : public Window {
 public:
  gfx::Color color = gfx::RGB(255, 0, 0);

 protected:
  void OnPaint() override {
    PaintDC dc(this);
    dc->FillSolidRect(GetClientRect(), color);
  }
};

TEST_F(UiTest, ChildrenPaintOverParentsAndSnapshotShowsIt) {
  Solid parent, child;
  parent.color = gfx::RGB(0, 0, 255);
  child.color = gfx::RGB(0, 255, 0);
  ASSERT_TRUE(parent.Create(nullptr, {10, 10, 40, 40}));
  ASSERT_TRUE(child.Create(&parent, {5, 5, 15, 15}));
  desk->UpdateWindows();
  gfx::Img s = desk->Snapshot();
  // On screen the parent spans 10 to 40 and the child 15 to 25 on both axes. So (12,12) shows the
  // parent, (16,16) the child and (5,5) the black desktop.
  EXPECT_EQ(s.GetColor(12, 12), gfx::RGB(0, 0, 255));
  EXPECT_EQ(s.GetColor(16, 16), gfx::RGB(0, 255, 0));
  EXPECT_EQ(s.GetColor(5, 5), gfx::RGB(0, 0, 0));
  parent.Invalidate();  // the parent repaints; the child must still be on top
  desk->UpdateWindows();
  EXPECT_EQ(desk->Snapshot().GetColor(16, 16), gfx::RGB(0, 255, 0));
  child.ShowWindow(SW_HIDE);
  desk->UpdateWindows();
  EXPECT_EQ(desk->Snapshot().GetColor(16, 16), gfx::RGB(0, 0, 255));
  parent.DestroyWindow();
  desk->UpdateWindows();
  EXPECT_EQ(desk->Snapshot().GetColor(16, 16), gfx::RGB(0, 0, 0));
}

TEST_F(UiTest, EightBitPaletteAnimationChangesTheFrameWithoutRedrawing) {
  // Reopens the display at 8 bits. This has to come before the window is created and the palette
  // realised.
  Open(8);
  Solid w;
  std::vector<gfx::PaletteEntry> e(256);
  // Each entry's red equals its index, so index 42 shows as RGB(42,0,0). PC_RESERVED marks entries
  // that may be animated.
  for (int i = 10; i < 150; ++i) e[i] = {uint8_t(i), 0, 0, gfx::PC_RESERVED};
  gfx::Palette pal(e);
  EXPECT_GT(desk->RealizePalette(pal), 0);
  w.color = gfx::PALETTEINDEX(42);
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 20, 20}));
  desk->UpdateWindows();
  EXPECT_EQ(desk->Snapshot().GetColor(5, 5), gfx::RGB(42, 0, 0));
  std::vector<gfx::PaletteEntry> green(140, {0, 200, 0, gfx::PC_RESERVED});
  Rect update;
  // Replaces 140 entries from index 10, that is 10 to 149, which includes 42.
  EXPECT_EQ(desk->AnimatePalette(pal, 10, 140, green.data()), 140);
  EXPECT_FALSE(w.GetUpdateRect(&update));  // nothing to repaint
  // The stored pixel is still index 42; only the colour that index stands for has changed, so the
  // snapshot turns green with no repaint.
  EXPECT_EQ(desk->Framebuffer().GetValue(5, 5), 42u);
  EXPECT_EQ(desk->Snapshot().GetColor(5, 5), gfx::RGB(0, 200, 0));
  // Static entries never move.
  std::vector<gfx::PaletteEntry> all(256, {9, 9, 9, gfx::PC_RESERVED});
  gfx::Palette wild(all);
  desk->RealizePalette(wild);
  // The 20 static colours sit at both ends of the system palette, so entry 0 is the first and
  // entry 255 the last, even though the new palette asks for all 256. Entry 100 lies between them
  // and takes the requested colour.
  EXPECT_EQ(desk->SystemPalette().Entries()[0], StaticColors()[0]);
  EXPECT_EQ(desk->SystemPalette().Entries()[255], StaticColors()[19]);
  EXPECT_EQ(desk->SystemPalette().Entries()[100].red, 9);
}

TEST_F(UiTest, SixteenBitDisplayHasNoPalette) {
  std::vector<gfx::PaletteEntry> e(256, {1, 2, 3, gfx::PC_RESERVED});
  gfx::Palette pal(e);
  EXPECT_FALSE(desk->IsPaletteDisplay());
  // Zero means no entries were mapped, which is the normal answer on a display without a palette.
  EXPECT_EQ(desk->RealizePalette(pal), 0);
}

TEST_F(UiTest, DepthComesFromTheEnvironment) {
  ::setenv("VLS_DEPTH", "8", 1);
  EXPECT_EQ(DepthFromEnvironment(16), 8);
  ::setenv("VLS_DEPTH", "12", 1);
  // A depth that isn't accepted, such as 12, falls back to the argument, just as an unset variable
  // does.
  EXPECT_EQ(DepthFromEnvironment(16), 16);
  ::unsetenv("VLS_DEPTH");
  EXPECT_EQ(DepthFromEnvironment(16), 16);
}

TEST_F(UiTest, SetCursorReachesTheBackend) {
  // Static because the backend keeps the cursor's address, which must stay valid after the test
  // body returns.
  static const Cursor other(gfx::Img(2, 2, 24), {1, 1});
  // SetCursor returns the cursor it replaces, here the default arrow.
  EXPECT_EQ(desk->SetCursor(&other), &Cursor::Arrow());
  EXPECT_EQ(head->CurrentCursor(), &other);
}

TEST_F(UiTest, CursorFileRoundTrip) {
  const Cursor& a = Cursor::Arrow();
  auto bytes = a.Encode();
  Cursor back = Cursor::Read(bytes.data(), bytes.size(), "arrow.cur");
  EXPECT_EQ(back.Hotspot(), a.Hotspot());
  // Fatal on mismatch, so the pixel loops below can't read outside the decoded image.
  ASSERT_EQ(back.Image().GetSize(), a.Image().GetSize());
  for (int y = 0; y < a.Image().GetHeight(); ++y)
    for (int x = 0; x < a.Image().GetWidth(); ++x) EXPECT_EQ(back.Image().GetColor(x, y), a.Image().GetColor(x, y));
  // Data cut near the start, at 30 bytes or 10 bytes short of the end must raise an exception, not
  // give a partial cursor.
  for (size_t cut : {size_t(5), size_t(30), bytes.size() - 10}) EXPECT_THROW(Cursor::Read(bytes.data(), cut, "c"), gfx::ImgException);
}

TEST_F(UiTest, IdleLoopWithNothingToDoFailsInsteadOfHanging) {
  Recorder w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}));
  // The window has no timer and no input is scripted, so nothing could ever end this loop. The
  // headless backend reports that by throwing.
  EXPECT_THROW(w.RunModalLoop(), HeadlessIdle);
}
