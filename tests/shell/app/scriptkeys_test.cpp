// The keys of a script's "key" lines reach a text field on the headless desktop as a learner's
// keyboard sends them: the key, the text it types, the key's release.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/TextField.h"
#include "shell/app/ScriptDriver.h"
#include "tests/support/BureauTest.h"

namespace {

// Turns key names into input events with FrappeTouche, then checks the events themselves and what
// they do to a text field. Each test gets a new desktop holding a parent window and a focused
// field. Frapper injects one key's events and has the desktop process them before it returns, so
// text and caret can be read straight afterwards.
class ScriptKeys : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    Ouvrir({320, 240});
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 320, 240}));
    ASSERT_TRUE(field.Create(&parent, {10, 10, 250, 110}, 1400));
    field.SetFocus();
    desk->ProcessPending();
  }
  void TearDown() override {
    // The child goes before its parent, and both before the desktop closes.
    field.DestroyWindow();
    parent.DestroyWindow();
    Fermer();
  }
  void Frapper(const std::string& nom) {
    const std::vector<ui::InputEvent> frappe = FrappeTouche(nom);
    // An unknown name yields no events; the assertion ends only this helper, so the caller's loop
    // goes on.
    ASSERT_FALSE(frappe.empty()) << nom;
    for (const ui::InputEvent& e : frappe) desk->InjectInput(e);
    desk->ProcessPending();
  }
  ui::Window parent;
  ui::TextField field;
};

TEST_F(ScriptKeys, KeysTypeAndEditAsOnAKeyboard) {
  struct Cas {
    const char* what;
    std::string text;
    size_t caret;
    std::vector<std::string> keys;
    std::string want;
    // A line break counts as two: Return at 1 in "ab" gives 1 + 2 = 3. In the moves case the caret
    // goes from 1 to 2, 3, 0, and Left stays at 0.
    size_t wantCaret;
  } cases[] = {
      {"the space bar types one blank", "ab", 1, {"Space"}, "a b", 2},
      {"blanks between words", "", 0, {"a", "Space", "b", "Space", "Space"}, "a b  ", 5},
      {"a letter", "", 0, {"x"}, "x", 1},
      {"punctuation", "ok", 2, {"."}, "ok.", 3},
      {"back deletes before the caret", "abc", 3, {"Back"}, "ab", 2},
      {"delete after it", "abc", 0, {"Delete"}, "bc", 0},
      {"return makes a line", "ab", 1, {"Return"}, "a\r\nb", 3},
      {"moves type nothing", "abc", 1, {"Right", "End", "Home", "Left"}, "abc", 0},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    field.SetText(c.text);
    // Equal ends select nothing, so Back and Delete remove one character.
    field.SetSel(c.caret, c.caret);
    for (const std::string& k : c.keys) Frapper(k);
    EXPECT_EQ(field.GetText(), c.want);
    EXPECT_EQ(field.GetCaret(), c.wantCaret);
  }
}

TEST_F(ScriptKeys, TheSpaceBarIsAKeyWithItsText) {
  const std::vector<ui::InputEvent> f = FrappeTouche("Space");
  // Fatal, because the lines below index three events.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].kind, ui::InputEvent::keyDown);
  EXPECT_EQ(f[0].vk, ui::VK_SPACE);
  EXPECT_EQ(f[1].kind, ui::InputEvent::text);
  EXPECT_EQ(f[1].utf8, " ");
  EXPECT_EQ(f[2].kind, ui::InputEvent::keyUp);
  // Keys that type nothing send no text; unknown names nothing at all.
  for (const char* nom : {"Return", "Back", "Left", "F1"}) {
    SCOPED_TRACE(nom);
    for (const ui::InputEvent& e : FrappeTouche(nom)) EXPECT_NE(e.kind, ui::InputEvent::text);
  }
  EXPECT_TRUE(FrappeTouche("Spacebar").empty());
  EXPECT_TRUE(FrappeTouche("").empty());
}

}  // namespace
