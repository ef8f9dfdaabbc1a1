// The SDL backend with SDL's dummy video driver: what SDL reports of typing (text, an input
// method's composition, keys with their modifiers) and of the window's activation becomes the
// kit's input events, and the clipboard goes through SDL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/ui/Messages.h"
#include "platform/ui/sdl/SdlBackend.h"
#include "tests/support/EnvVar.h"

namespace {

class SdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b = ui::CreateSdlBackend();
    if (!b->Open({320, 240})) GTEST_SKIP() << "no SDL video driver here";
    while (b->PollInput()) {
    }
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  std::unique_ptr<ui::Backend> b;
};

TEST_F(SdlTest, TypingAndCompositionsBecomeInputEvents) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::strcpy(e.edit.text, "\xE3\x81\xAB\xE3\x81\xBB");  // にほ
  e.edit.start = 1;
  e.edit.length = 1;
  Push(e);
  // A long composition comes with its own copy of the text.
  const std::string longue(60, 'k');
  e = {};
  e.type = SDL_TEXTEDITING_EXT;
  e.editExt.text = SDL_strdup(longue.c_str());
  e.editExt.start = -1;
  Push(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "\xE6\x97\xA5");  // 日
  Push(e);
  SDL_SetModState(KMOD_LCTRL);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_INSERT;
  Push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_PAUSE;  // the video's play and pause
  Push(e);

  auto a = b->PollInput();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ui::InputEvent::composition);
  EXPECT_EQ(a->utf8, "\xE3\x81\xAB\xE3\x81\xBB");
  EXPECT_EQ(a->compCursor, 1);
  EXPECT_EQ(a->compLength, 1);
  a = b->PollInput();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ui::InputEvent::composition);
  EXPECT_EQ(a->utf8, longue);
  EXPECT_EQ(a->compCursor, -1);
  a = b->PollInput();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ui::InputEvent::text);
  EXPECT_EQ(a->utf8, "\xE6\x97\xA5");
  a = b->PollInput();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ui::InputEvent::keyDown);
  EXPECT_EQ(a->vk, ui::VK_INSERT);
  EXPECT_EQ(a->modifiers, unsigned(ui::MK_CONTROL));
  a = b->PollInput();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ui::InputEvent::keyDown);
  EXPECT_EQ(a->vk, ui::VK_PAUSE);
  SDL_SetModState(KMOD_NONE);
}

// A key is named by its layout's Latin letter or digit where it has one (AZERTY's A key is 'A'),
// else by its place: the Cyrillic or Greek letters on the D and E keys are still Ctrl+D and
// Ctrl+E, AZERTY's digit row still the digits.
TEST_F(SdlTest, KeysWithoutALatinLetterAreNamedByTheirPlace) {
  struct Cas {
    SDL_Keycode sym;
    SDL_Scancode place;
    int vk;
  };
  const Cas cas[] = {
      {0x432, SDL_SCANCODE_D, 'D'},            // Russian в
      {0x3B5, SDL_SCANCODE_E, 'E'},            // Greek ε
      {SDLK_a, SDL_SCANCODE_Q, 'A'},           // AZERTY
      {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},   // AZERTY's 1 key
      {SDLK_AMPERSAND, SDL_SCANCODE_0, '0'},
      {SDLK_F1, SDL_SCANCODE_F1, ui::VK_F1},
      {0x439, SDL_SCANCODE_SEMICOLON, 0},      // a letter on no Latin letter's place
      {SDLK_b, SDL_SCANCODE_B, 'B'},
  };
  SDL_SetModState(KMOD_LCTRL);
  for (const Cas& c : cas) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.sym;
    e.key.keysym.scancode = c.place;
    Push(e);
  }
  for (const Cas& c : cas) {
    if (c.vk == 0) continue;  // dropped
    auto a = b->PollInput();
    ASSERT_TRUE(a) << c.sym;
    EXPECT_EQ(a->kind, ui::InputEvent::keyDown);
    EXPECT_EQ(a->vk, c.vk) << c.sym;
    EXPECT_EQ(a->modifiers, unsigned(ui::MK_CONTROL));
  }
  EXPECT_FALSE(b->PollInput());
  SDL_SetModState(KMOD_NONE);
}

// The window's focus and minimise events tell the program it is active or not; a screen event
// tells it the display changed.
TEST_F(SdlTest, FocusMinimiseAndDisplayEventsBecomeActivationEvents) {
  struct Cas {
    Uint32 type;
    Uint8 evenement;
    ui::InputEvent::Kind kind;
    bool actif;
  };
  const Cas cas[] = {
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, ui::InputEvent::activate, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, ui::InputEvent::activate, false},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, ui::InputEvent::activate, true},
      {SDL_DISPLAYEVENT, SDL_DISPLAYEVENT_CONNECTED, ui::InputEvent::displayChange, true},
  };
  for (const Cas& c : cas) {
    SDL_Event e{};
    e.type = c.type;
    if (c.type == SDL_WINDOWEVENT) e.window.event = c.evenement;
    else e.display.event = c.evenement;
    Push(e);
    // SDL may hand a pushed window event over one pump later.
    std::optional<ui::InputEvent> a;
    for (int i = 0; i < 10 && !a; ++i) a = b->PollInput();
    ASSERT_TRUE(a) << int(c.evenement);
    EXPECT_EQ(a->kind, c.kind) << int(c.evenement);
    if (c.kind == ui::InputEvent::activate) EXPECT_EQ(a->active, c.actif) << int(c.evenement);
  }
}

TEST_F(SdlTest, ClipboardGoesThroughSdl) {
  b->SetClipboardText("caf\xC3\xA9\nau lait");
  EXPECT_EQ(b->GetClipboardText(), "caf\xC3\xA9\nau lait");
  char* t = SDL_GetClipboardText();
  EXPECT_STREQ(t, "caf\xC3\xA9\nau lait");
  SDL_free(t);
  b->SetTextInputRect({10, 20, 11, 40});  // where the candidates go; nothing to see with this driver
  b->ShowDisplay(false);
  b->ShowDisplay(true);
}

// With no screen to reach, SDL falls back to a driver that draws nowhere: the program would run
// unseen (and hold its one instance). The backend refuses it, unless it was asked for by name.
TEST(SdlNoScreen, ADriverThatDrawsNowhereIsTakenOnlyWhenAskedFor) {
  testsupport::EnvVar driver("SDL_VIDEODRIVER", nullptr), wayland("WAYLAND_DISPLAY", nullptr), display("DISPLAY", ":64999");
  {
    auto b = ui::CreateSdlBackend();
    const bool opened = b->Open({320, 240});
    if (opened && SDL_strcasecmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0 &&
        SDL_strcasecmp(SDL_GetCurrentVideoDriver(), "dummy") != 0)
      GTEST_SKIP() << "this machine has a screen of its own: " << SDL_GetCurrentVideoDriver();
    EXPECT_FALSE(opened) << "opened on " << SDL_GetCurrentVideoDriver();
  }
  for (const char* asked : {"offscreen", "dummy"}) {
    testsupport::EnvVar named("SDL_VIDEODRIVER", asked);
    auto b = ui::CreateSdlBackend();
    ASSERT_TRUE(b->Open({320, 240})) << asked;
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), asked);
  }
}

}  // namespace
