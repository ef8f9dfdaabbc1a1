// The text field on the headless desktop: caret moves, selection with keys and mouse, the
// clipboard, input-method compositions, double-byte and right-to-left text, the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TextField.h"
#include "tests/support/BureauTest.h"

namespace {

using ui::MK_CONTROL;
using ui::MK_SHIFT;

// The parent writes down the notifications of its field.
class Parent : public ui::Window {
 public:
  std::vector<int> codes;

 protected:
  bool OnCommand(ui::WPARAM w, ui::LPARAM) override {
    if (ui::LOWORD(w) == 1400) codes.push_back(ui::HIWORD(w));
    return true;
  }
};

std::string Sjis(const std::string& utf8) { return base::FromUtf8(932, utf8); }

class TextFieldTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    Ouvrir({320, 240});
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 320, 240}));
    ASSERT_TRUE(field.Create(&parent, kPlace, 1400));
    field.SetFocus();
    Run();
    parent.codes.clear();
  }
  void TearDown() override {
    field.DestroyWindow();
    parent.DestroyWindow();
    Fermer();
  }
  void Run() { desk->ProcessPending(); }
  void Set(const std::string& text, size_t anchor, size_t caret) {
    field.SetText(text);
    field.SetSel(anchor, caret);
    Run();
  }
  std::pair<size_t, size_t> Sel() const { return {field.GetAnchor(), field.GetCaret()}; }
  gfx::Point Screen(gfx::Point client) const { return field.ClientToScreen(client); }
  // The caret's place in display coordinates, a little inside its line.
  gfx::Point At(size_t pos) {
    gfx::Point p = field.PosFromChar(pos);
    return Screen({p.x, p.y + field.LineHeight() / 2});
  }
  int CountPixels(const std::function<bool(gfx::Color)>& want) {
    Run();
    const gfx::Rect r = field.GetWindowRect();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += want(desk->Framebuffer().GetColor(x, y));
    return n;
  }

  static constexpr gfx::Rect kPlace{10, 10, 250, 110};
  Parent parent;
  ui::TextField field;
};

// ------------------------------------------------------------------ caret and selection keys

TEST_F(TextFieldTest, KeysMoveTheCaretAndExtendTheSelection) {
  // a0 b1 c2 _3 d4 e5 f6 CR7 LF8 g9 h10 i11 _12 j13 k14 l15 end16
  const std::string text = "abc def\r\nghi jkl";
  struct Key {
    int vk;
    unsigned mods;
  };
  struct Cas {
    const char* what;
    size_t anchor, caret;
    std::vector<Key> keys;
    size_t wantAnchor, wantCaret;
  } cases[] = {
      {"right", 0, 0, {{ui::VK_RIGHT, 0}}, 1, 1},
      {"right over the line end", 7, 7, {{ui::VK_RIGHT, 0}}, 9, 9},
      {"left over the line end", 9, 9, {{ui::VK_LEFT, 0}}, 7, 7},
      {"left at the start", 0, 0, {{ui::VK_LEFT, 0}}, 0, 0},
      {"right at the end", 16, 16, {{ui::VK_RIGHT, 0}}, 16, 16},
      {"control right: next word", 0, 0, {{ui::VK_RIGHT, MK_CONTROL}}, 4, 4},
      {"control right: stops at the line end", 4, 4, {{ui::VK_RIGHT, MK_CONTROL}}, 7, 7},
      {"control right: over the line end", 7, 7, {{ui::VK_RIGHT, MK_CONTROL}}, 9, 9},
      {"control left: word start", 11, 11, {{ui::VK_LEFT, MK_CONTROL}}, 9, 9},
      {"control left: the line end", 9, 9, {{ui::VK_LEFT, MK_CONTROL}}, 7, 7},
      {"home", 5, 5, {{ui::VK_HOME, 0}}, 0, 0},
      {"end", 1, 1, {{ui::VK_END, 0}}, 7, 7},
      {"end of the second line", 10, 10, {{ui::VK_END, 0}}, 16, 16},
      {"control end", 2, 2, {{ui::VK_END, MK_CONTROL}}, 16, 16},
      {"control home", 12, 12, {{ui::VK_HOME, MK_CONTROL}}, 0, 0},
      {"down keeps the column", 1, 1, {{ui::VK_DOWN, 0}}, 10, 10},
      {"up keeps the column", 10, 10, {{ui::VK_UP, 0}}, 1, 1},
      {"down on the last line", 12, 12, {{ui::VK_DOWN, 0}}, 12, 12},
      {"shift right twice", 0, 0, {{ui::VK_RIGHT, MK_SHIFT}, {ui::VK_RIGHT, MK_SHIFT}}, 0, 2},
      {"shift end", 4, 4, {{ui::VK_END, MK_SHIFT}}, 4, 7},
      {"shift left back over the anchor", 2, 3, {{ui::VK_LEFT, MK_SHIFT}, {ui::VK_LEFT, MK_SHIFT}}, 2, 1},
      {"shift down", 2, 2, {{ui::VK_DOWN, MK_SHIFT}}, 2, 11},
      {"control shift right", 0, 0, {{ui::VK_RIGHT, MK_CONTROL | MK_SHIFT}}, 0, 4},
      {"right collapses a selection to its end", 0, 2, {{ui::VK_RIGHT, 0}}, 2, 2},
      {"left collapses a selection to its start", 3, 1, {{ui::VK_LEFT, 0}}, 1, 1},
      {"control a", 5, 5, {{'A', MK_CONTROL}}, 0, 16},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    Set(text, c.anchor, c.caret);
    for (const Key& k : c.keys) head->Key(k.vk, k.mods);
    Run();
    EXPECT_EQ(Sel(), std::make_pair(c.wantAnchor, c.wantCaret));
    EXPECT_EQ(field.GetText(), text);
  }
  EXPECT_TRUE(parent.codes.empty());  // moving is no change
}

TEST_F(TextFieldTest, ShiftHeldAsAKeyExtendsTheSelection) {
  Set("abcdef", 1, 1);
  head->KeyDown(ui::VK_SHIFT);
  head->Key(ui::VK_RIGHT);
  head->Key(ui::VK_RIGHT);
  head->KeyUp(ui::VK_SHIFT);
  head->Key(ui::VK_RIGHT);
  Run();
  EXPECT_EQ(Sel(), std::make_pair(size_t(3), size_t(3)));  // extended to 1..3, then collapsed at its end
}

// ------------------------------------------------------------------ typing and deleting

TEST_F(TextFieldTest, TypingAndDeletingChangeTheTextAndNotify) {
  struct Cas {
    const char* what;
    std::string text;
    size_t anchor, caret;
    std::function<void(ui::HeadlessBackend&)> act;
    std::string want;
    size_t wantCaret;
  } cases[] = {
      {"typed at the caret", "abc", 1, 1, [](auto& h) { h.Text("xy"); }, "axybc", 3},
      {"typed over the selection", "abcdef", 1, 4, [](auto& h) { h.Text("Z"); }, "aZef", 2},
      {"accented letters in the code page", "", 0, 0, [](auto& h) { h.Text("\xC3\xA9t\xC3\xA9"); }, "\xE9t\xE9", 3},
      {"backspace", "abc", 2, 2, [](auto& h) { h.Key(ui::VK_BACK); }, "ac", 1},
      {"backspace takes a whole line end", "ab\r\ncd", 4, 4, [](auto& h) { h.Key(ui::VK_BACK); }, "abcd", 2},
      {"delete takes a whole line end", "ab\r\ncd", 2, 2, [](auto& h) { h.Key(ui::VK_DELETE); }, "abcd", 2},
      {"delete the selection", "abcdef", 4, 1, [](auto& h) { h.Key(ui::VK_DELETE); }, "aef", 1},
      {"control backspace: the word before", "one two", 7, 7, [](auto& h) { h.Key(ui::VK_BACK, MK_CONTROL); }, "one ", 4},
      {"control delete: the word after", "one two", 0, 0, [](auto& h) { h.Key(ui::VK_DELETE, MK_CONTROL); }, "two", 0},
      {"return makes a line end", "ab", 1, 1, [](auto& h) { h.Key(ui::VK_RETURN); }, "a\r\nb", 3},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    Set(c.text, c.anchor, c.caret);
    parent.codes.clear();
    c.act(*head);
    Run();
    EXPECT_EQ(field.GetText(), c.want);
    EXPECT_EQ(field.GetCaret(), c.wantCaret);
    EXPECT_EQ(field.GetAnchor(), c.wantCaret);
    ASSERT_GE(parent.codes.size(), 2u);
    EXPECT_EQ(parent.codes[parent.codes.size() - 2], ui::EN_UPDATE);
    EXPECT_EQ(parent.codes.back(), ui::EN_CHANGE);
  }
}

TEST_F(TextFieldTest, NothingToDeleteOrUnwritableCharactersChangeNothing) {
  struct Cas {
    const char* what;
    std::function<void(ui::HeadlessBackend&)> act;
  } cases[] = {
      {"backspace at the start", [](auto& h) { h.Key(ui::VK_BACK); }},
      {"a character the code page cannot hold", [](auto& h) { h.Text("\xE6\x97\xA5"); }},
      {"control characters", [](auto& h) { h.Text("\t\x01"); }},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    Set("ab", 0, 0);
    parent.codes.clear();
    c.act(*head);
    Run();
    EXPECT_EQ(field.GetText(), "ab");
    EXPECT_TRUE(parent.codes.empty());
  }
  field.SetReadOnly(true);
  head->Text("x");
  head->Key(ui::VK_DELETE);
  Run();
  EXPECT_EQ(field.GetText(), "ab");
}

TEST_F(TextFieldTest, ChangesMadeByTheProgramSendNothingUnlessAsked) {
  field.SetText("abc");
  field.SetSel(1, 2);
  EXPECT_TRUE(field.ReplaceSel("XY"));
  EXPECT_EQ(field.GetText(), "aXYc");
  EXPECT_EQ(field.GetCaret(), 3u);
  field.LineScroll(1);
  Run();
  EXPECT_TRUE(parent.codes.empty());
  EXPECT_TRUE(field.ReplaceSel("!", true));
  EXPECT_EQ(parent.codes, (std::vector<int>{ui::EN_UPDATE, ui::EN_CHANGE}));
  EXPECT_EQ(field.GetText(), "aXY!c");
}

TEST_F(TextFieldTest, LineEndsOfEveryFormBecomeCrLf) {
  field.SetText("a\nb\rc\r\nd\n\re");
  EXPECT_EQ(field.GetText(), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  field.SetTextUtf8("caf\xC3\xA9\n");
  EXPECT_EQ(field.GetText(), "caf\xE9\r\n");
  EXPECT_EQ(field.GetTextUtf8(), "caf\xC3\xA9\r\n");
  // Text given to the window directly is made the same at its next use.
  field.SetWindowText("x\ny");
  EXPECT_EQ(field.GetLineCount(), 2);
  EXPECT_EQ(field.GetText(), "x\r\ny");
}

// ------------------------------------------------------------------ clipboard

TEST_F(TextFieldTest, ClipboardCopiesCutsAndPastesAsTheDesktopsText) {
  Set("caf\xE9 au\r\nlait", 2, 10);
  head->Key('C', MK_CONTROL);
  Run();
  EXPECT_EQ(head->GetClipboardText(), "f\xC3\xA9 au\nl");  // UTF-8, line feeds
  EXPECT_EQ(field.GetText(), "caf\xE9 au\r\nlait");

  head->Key('X', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), "caait");
  EXPECT_EQ(field.GetCaret(), 2u);

  head->SetClipboardText("1\r2\n3\r\n\xC3\xA8");
  head->Key('V', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), "ca1\r\n2\r\n3\r\n\xE8" "ait");
  EXPECT_EQ(field.GetCaret(), 12u);

  // The other keys of the same commands.
  Set("abcd", 1, 3);
  head->Key(ui::VK_INSERT, MK_CONTROL);
  Run();
  EXPECT_EQ(head->GetClipboardText(), "bc");
  head->Key(ui::VK_DELETE, MK_SHIFT);
  Run();
  EXPECT_EQ(field.GetText(), "ad");
  head->Key(ui::VK_INSERT, MK_SHIFT);
  Run();
  EXPECT_EQ(field.GetText(), "abcd");

  // Nothing selected: the clipboard keeps what it has.
  Set("abcd", 2, 2);
  head->Key('C', MK_CONTROL);
  Run();
  EXPECT_EQ(head->GetClipboardText(), "bc");
}

TEST_F(TextFieldTest, DoubleByteTextGoesThroughTheClipboardWhole) {
  field.SetCodePage(932);
  const std::string text = Sjis("日本語abc");  // characters at 0, 2, 4, then 6, 7, 8
  // A selection asked for inside a character takes the whole character.
  Set(text, 3, 7);
  EXPECT_EQ(field.GetSelText(), Sjis("本語a"));
  head->Key('C', MK_CONTROL);
  Run();
  EXPECT_EQ(head->GetClipboardText(), "\xE6\x9C\xAC\xE8\xAA\x9E" "a");  // 本語a in UTF-8
  head->Key('X', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), Sjis("日bc"));
  EXPECT_EQ(field.GetCaret(), 2u);
  // Pasted back after the last character, then selected with Shift+Home and pasted over.
  head->Key(ui::VK_END);
  head->Key('V', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), Sjis("日bc本語a"));
  EXPECT_EQ(field.GetCaret(), 9u);
  head->Key(ui::VK_HOME, MK_SHIFT);
  Run();
  EXPECT_EQ(field.GetSel(), std::make_pair(size_t(0), size_t(9)));
  head->SetClipboardText("\xE3\x81\x8B\xE3\x81\xAA");  // かな
  head->Key('V', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), Sjis("かな"));
  // Characters the code page cannot hold are left out of a paste, as typing refuses them.
  head->SetClipboardText("x\xC3\xA9y\xE2\x82\xACz?");  // xéy€z? : neither é nor € is in 932
  head->Key('V', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), Sjis("かな") + "xyz?");
  parent.codes.clear();
  head->SetClipboardText("\xC3\xA9");
  head->Key('V', MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetText(), Sjis("かな") + "xyz?");
  EXPECT_TRUE(parent.codes.empty()) << "nothing pasted, nothing changed";
}

TEST_F(TextFieldTest, TheSpaceBarTypesOneBlankThroughTextInput) {
  // A real keyboard gives the key and then its text; only the text types.
  Set("ab", 1, 1);
  head->KeyDown(ui::VK_SPACE);
  head->Text(" ");
  head->KeyUp(ui::VK_SPACE);
  Run();
  EXPECT_EQ(field.GetText(), "a b");
  EXPECT_EQ(field.GetCaret(), 2u);
  // The key alone (an input method that keeps it) types nothing.
  head->Key(ui::VK_SPACE);
  Run();
  EXPECT_EQ(field.GetText(), "a b");
  // While a composition runs, its blank belongs to the input method: committed text only.
  field.SetCodePage(932);
  Set("", 0, 0);
  head->Compose("\xE3\x81\x8B");  // か
  head->Key(ui::VK_SPACE);           // conversion
  head->Compose("\xE8\x9A\x8A");  // 蚊
  head->Text("\xE8\x9A\x8A");
  Run();
  EXPECT_EQ(field.GetText(), Sjis("蚊"));
}

TEST_F(TextFieldTest, PasteBeyondTheLimitIsCutAtACharacterBoundary) {
  struct Cas {
    const char* what;
    unsigned codePage;
    size_t limit;
    std::string text;
    std::string clipboard;
    std::string want;
    bool maxText;
  } cases[] = {
      {"fits", 1252, 10, "ab", "cd", "abcd", false},
      {"cut", 1252, 5, "", "abcdefg", "abcde", true},
      {"a double-byte character is not split", 932, 5, "", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", Sjis("日本"), true},
      {"a line end is not split", 1252, 4, "ab", "c\nd", "abc", true},
      {"no room at all", 1252, 2, "ab", "c", "ab", true},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    field.SetCodePage(c.codePage);
    field.SetLimitText(c.limit);
    Set(c.text, c.text.size(), c.text.size());
    parent.codes.clear();
    head->SetClipboardText(c.clipboard);
    head->Key('V', MK_CONTROL);
    Run();
    EXPECT_EQ(field.GetText(), c.want);
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), ui::EN_MAXTEXT), c.maxText ? 1 : 0);
  }
  // Typing at the limit is refused the same way.
  field.SetCodePage(1252);
  field.SetLimitText(3);
  Set("abc", 3, 3);
  head->Text("d");
  Run();
  EXPECT_EQ(field.GetText(), "abc");
}

TEST_F(TextFieldTest, SingleLineFieldKeepsOneLine) {
  field.SetMultiLine(false);
  Set("first\r\nsecond", 0, 0);
  EXPECT_EQ(field.GetText(), "first");
  head->SetClipboardText("x\ny");
  head->Key(ui::VK_END);
  head->Key('V', MK_CONTROL);
  head->Key(ui::VK_RETURN);
  Run();
  EXPECT_EQ(field.GetText(), "firstx");
  // A long line scrolls sideways so the caret stays in the field.
  field.SetText(std::string(200, 'm'));
  field.SetSel(200, 200);
  const gfx::Point end = field.PosFromChar(200);
  EXPECT_GE(end.x, 0);
  EXPECT_LT(end.x, kPlace.Width());
  field.SetSel(0, 0);
  EXPECT_EQ(field.PosFromChar(0).x, 3);
}

// ------------------------------------------------------------------ mouse

TEST_F(TextFieldTest, MousePutsTheCaretAndSelects) {
  Set("one two three", 0, 0);
  head->Click(At(4));
  Run();
  EXPECT_EQ(Sel(), std::make_pair(size_t(4), size_t(4)));

  // A drag selects from where it started.
  clock.Advance(1000);
  head->MouseDown(At(1));
  head->MouseMove(At(6));
  head->MouseUp(At(6));
  Run();
  EXPECT_EQ(Sel(), std::make_pair(size_t(1), size_t(6)));

  // Shift and a click extend it.
  clock.Advance(1000);
  head->KeyDown(ui::VK_SHIFT);
  head->Click(At(9));
  head->KeyUp(ui::VK_SHIFT);
  Run();
  EXPECT_EQ(Sel(), std::make_pair(size_t(1), size_t(9)));

  // A double click selects the word.
  clock.Advance(1000);
  head->Click(At(10));
  head->Click(At(10));
  Run();
  EXPECT_EQ(field.GetSel(), std::make_pair(size_t(8), size_t(13)));
  EXPECT_EQ(field.GetSelText(), "three");

  // A click in the blank part of a line goes to its end.
  clock.Advance(1000);
  head->Click(Screen({kPlace.Width() - 5, field.PosFromChar(0).y + 2}));
  Run();
  EXPECT_EQ(field.GetCaret(), 13u);
}

TEST_F(TextFieldTest, ClickTakesTheFocus) {
  ui::Window other;
  ASSERT_TRUE(other.Create(&parent, {0, 200, 50, 230}));
  other.SetFocus();
  Run();
  parent.codes.clear();
  head->Click(Screen({5, 5}));
  Run();
  EXPECT_EQ(ui::Window::GetFocus(), &field);
  EXPECT_EQ(parent.codes, std::vector<int>{ui::EN_SETFOCUS});
}

// ------------------------------------------------------------------ input methods

TEST_F(TextFieldTest, CompositionIsShownUntilItsTextIsCommitted) {
  field.SetCodePage(932);
  Set("", 0, 0);
  head->Compose("\xE3\x81\xAB\xE3\x81\xBB", 1);  // にほ, the input method's caret after に
  Run();
  EXPECT_EQ(field.GetText(), "");
  EXPECT_EQ(field.GetComposition(), Sjis("にほ"));
  EXPECT_TRUE(parent.codes.empty());
  // The candidates window goes to where the text is typed.
  EXPECT_TRUE(field.GetWindowRect().Contains(head->TextInputRect().TopLeft()));
  // Keys belong to the input method while it composes.
  head->Key(ui::VK_BACK);
  head->Key(ui::VK_LEFT);
  Run();
  EXPECT_EQ(field.GetComposition(), Sjis("にほ"));
  // Conversion, then the text committed.
  head->Compose("\xE6\x97\xA5\xE6\x9C\xAC");
  head->Compose("");
  head->Text("\xE6\x97\xA5\xE6\x9C\xAC");
  Run();
  EXPECT_EQ(field.GetText(), Sjis("日本"));
  EXPECT_EQ(field.GetComposition(), "");
  EXPECT_EQ(field.GetCaret(), 4u);
  EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), ui::EN_CHANGE), 2);  // one per character
}

TEST_F(TextFieldTest, CompositionTakesThePlaceOfTheSelection) {
  Set("abcd", 1, 3);
  head->Compose("^");  // a dead key waiting for its letter
  Run();
  EXPECT_EQ(field.GetText(), "abcd");
  // Shown where the selection was: what follows it moves by the composition's width.
  const int start = field.PosFromChar(1).x;
  EXPECT_EQ(field.PosFromChar(2).x, start);
  EXPECT_NEAR(field.CharRect(3).left, start + field.TextWidth("^"), 1);
  head->Text("\xC3\xAA");  // ê, without an empty composition first
  Run();
  EXPECT_EQ(field.GetText(), "a\xEA" "d");
  EXPECT_EQ(field.GetComposition(), "");
  EXPECT_NEAR(field.CharRect(2).left, start + field.TextWidth("\xEA"), 1);
}

TEST_F(TextFieldTest, LosingTheFocusDropsTheComposition) {
  ui::Window other;
  ASSERT_TRUE(other.Create(&parent, {0, 200, 50, 230}));
  head->Compose("k");
  Run();
  EXPECT_EQ(field.GetComposition(), "k");
  other.SetFocus();
  Run();
  EXPECT_EQ(field.GetComposition(), "");
  EXPECT_EQ(field.GetText(), "");
}

// ------------------------------------------------------------------ double-byte text

TEST_F(TextFieldTest, DoubleByteCharactersAreNeverSplit) {
  field.SetCodePage(932);
  const std::string text = Sjis("日本語abc");  // characters at 0, 2, 4, then 6, 7, 8
  ASSERT_EQ(text.size(), 9u);
  Set(text, 1, 3);
  EXPECT_EQ(Sel(), std::make_pair(size_t(0), size_t(2)));  // put on the lead bytes
  struct Cas {
    const char* what;
    size_t anchor, caret;
    std::vector<std::pair<int, unsigned>> keys;
    std::string want;
    size_t wantAnchor, wantCaret;
  } cases[] = {
      {"right", 0, 0, {{ui::VK_RIGHT, 0}}, text, 2, 2},
      {"left", 6, 6, {{ui::VK_LEFT, 0}}, text, 4, 4},
      {"shift right", 2, 2, {{ui::VK_RIGHT, MK_SHIFT}}, text, 2, 4},
      {"backspace", 4, 4, {{ui::VK_BACK, 0}}, Sjis("日語abc"), 2, 2},
      {"delete", 0, 0, {{ui::VK_DELETE, 0}}, Sjis("本語abc"), 0, 0},
      {"backspace after ascii", 7, 7, {{ui::VK_BACK, 0}}, Sjis("日本語bc"), 6, 6},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    Set(text, c.anchor, c.caret);
    for (auto [vk, mods] : c.keys) head->Key(vk, mods);
    Run();
    EXPECT_EQ(field.GetText(), c.want);
    EXPECT_EQ(Sel(), std::make_pair(c.wantAnchor, c.wantCaret));
  }
  Set(text, 0, 0);
  EXPECT_EQ(field.CharIndexFromPos(6), 3u);
  EXPECT_EQ(field.CharIndexFromPos(3), 1u);
  EXPECT_EQ(field.PosFromCharIndex(4), 7u);
  field.SetCaretCharIndex(2);
  EXPECT_EQ(field.GetCaret(), 4u);
  EXPECT_EQ(field.GetCaretCharIndex(), 2u);
  EXPECT_EQ(field.CharRect(3), field.CharRect(2));
  EXPECT_GT(field.CharRect(2).Width(), field.CharRect(6).Width());  // a full-width character
  field.SetMark(5);
  EXPECT_EQ(field.GetMark(), std::optional<size_t>(4));
}

TEST_F(TextFieldTest, AMarkTypedAfterItsLetterGoesWithIt) {
  // "Zoe" with a combining diaeresis, then "l": the letter and its mark are one character to the
  // caret, so Back after it leaves no mark on the letter before.
  field.SetCodePage(65001);
  const std::string text = "Zoe\xCC\x88l";  // Z o e, the mark at 3, l at 5
  struct Cas {
    const char* what;
    size_t caret;
    int vk;
    std::string want;
    size_t wantCaret;
  } cases[] = {
      {"left over the marked letter", 5, ui::VK_LEFT, text, 2},
      {"right over it", 2, ui::VK_RIGHT, text, 5},
      {"backspace after it", 5, ui::VK_BACK, "Zol", 2},
      {"backspace after the letter before", 2, ui::VK_BACK, "Ze\xCC\x88l", 1},
      {"delete before it", 2, ui::VK_DELETE, "Zol", 2},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.what);
    Set(text, c.caret, c.caret);
    head->Key(c.vk, 0);
    Run();
    EXPECT_EQ(field.GetText(), c.want);
    EXPECT_EQ(Sel(), std::make_pair(c.wantCaret, c.wantCaret));
  }
  Set(text, 3, 3);
  EXPECT_EQ(field.GetCaret(), 2u) << "a place between the letter and its mark is none";
  // Cut at the limit, a letter is not parted from its mark.
  Set("", 0, 0);
  field.SetLimitText(4);
  field.ReplaceSel(text);
  EXPECT_EQ(field.GetText(), "Zo");
}

TEST_F(TextFieldTest, DoubleByteTextWrapsBetweenCharacters) {
  field.SetCodePage(932);
  field.MoveWindow(10, 10, 60, 100);
  const std::string text = Sjis("日本語の文章を書きます");
  Set(text, 0, 0);
  ASSERT_GT(field.GetLineCount(), 1);
  size_t total = 0;
  for (int i = 0; i < field.GetLineCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(field.LineIndex(i) % 2, 0u);  // every character is two bytes
    EXPECT_EQ(field.LineIndex(i), total);
    EXPECT_GT(field.LineLength(i), 0u);
    total += field.LineLength(i);
    EXPECT_EQ(field.LineFromChar(field.LineIndex(i)), i);
  }
  EXPECT_EQ(total, text.size());
}

// ------------------------------------------------------------------ lines and scrolling

TEST_F(TextFieldTest, LongLinesWrapAtBlanks) {
  field.MoveWindow(10, 10, 100, 100);
  const std::string text = "aaaa bbbb cccc dddd eeee ffff";
  Set(text, 0, 0);
  ASSERT_GT(field.GetLineCount(), 1);
  for (int i = 1; i < field.GetLineCount(); ++i) {
    SCOPED_TRACE(i);
    const size_t start = field.LineIndex(i);
    EXPECT_EQ(text[start - 1], ' ');
    EXPECT_NE(text[start], ' ');
    EXPECT_EQ(field.PosFromChar(start).x, field.PosFromChar(0).x);
    EXPECT_GT(field.PosFromChar(start).y, field.PosFromChar(field.LineIndex(i - 1)).y);
  }
  // A word longer than the line is cut inside.
  Set(std::string(60, 'w'), 0, 0);
  EXPECT_GT(field.GetLineCount(), 1);
}

TEST_F(TextFieldTest, TypingBelowTheLastVisibleLineScrolls) {
  const int visible = field.VisibleLineCount();
  ASSERT_GE(visible, 2);
  for (int i = 0; i < visible + 2; ++i) {
    head->Text("line");
    head->Key(ui::VK_RETURN);
  }
  Run();
  EXPECT_EQ(field.GetLineCount(), visible + 3);
  EXPECT_EQ(field.GetFirstVisibleLine(), 3);
  EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), ui::EN_VSCROLL), 3);
  const gfx::Point caret = field.PosFromChar(field.GetCaret());
  EXPECT_LT(caret.y + field.LineHeight(), kPlace.Height() + 1);
  // Control home brings the first line back.
  head->Key(ui::VK_HOME, MK_CONTROL);
  Run();
  EXPECT_EQ(field.GetFirstVisibleLine(), 0);
  // The program scrolls without notifying; the character boxes follow.
  parent.codes.clear();
  const gfx::Rect r = field.CharRect(field.LineIndex(2));
  field.LineScroll(2);
  EXPECT_EQ(field.GetFirstVisibleLine(), 2);
  EXPECT_EQ(field.CharRect(field.LineIndex(2)), r.Offset(0, -2 * field.LineHeight()));
  EXPECT_TRUE(parent.codes.empty());
  field.LineScroll(-100);
  EXPECT_EQ(field.GetFirstVisibleLine(), 0);
  // The wheel scrolls and tells.
  head->MouseMove(Screen({20, 20}));
  Run();
  desk->Send(field.GetSafeHwnd(), ui::WM_MOUSEWHEEL, ui::MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(field.GetFirstVisibleLine(), 3);
  EXPECT_EQ(parent.codes, std::vector<int>{ui::EN_VSCROLL});
}

// ------------------------------------------------------------------ right to left

TEST_F(TextFieldTest, HebrewRunsFromTheRight) {
  field.SetCodePage(1255);
  const std::string text = base::FromUtf8(1255, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // שלום
  ASSERT_EQ(text.size(), 4u);
  Set(text, 0, 0);
  EXPECT_TRUE(field.IsRightToLeft());
  // The first character is the rightmost, against the right edge.
  EXPECT_GT(field.CharRect(0).left, field.CharRect(1).left);
  EXPECT_GT(field.CharRect(1).left, field.CharRect(3).left);
  EXPECT_GT(field.PosFromChar(0).x, field.PosFromChar(4).x);
  EXPECT_GE(field.PosFromChar(0).x, kPlace.Width() - 6);
  EXPECT_EQ(field.PosFromChar(0).x, field.CharRect(0).right);
  // Left reads on.
  head->Key(ui::VK_LEFT);
  Run();
  EXPECT_EQ(field.GetCaret(), 1u);
  // A click on the left of the text is its end.
  head->Click(Screen({5, field.PosFromChar(0).y + 3}));
  Run();
  EXPECT_EQ(field.GetCaret(), 4u);
  // Typed Hebrew goes in the code page; Latin letters typed in it keep their order.
  Set("", 0, 0);
  head->Text("\xD7\x90" "ab");
  Run();
  EXPECT_EQ(field.GetText(), base::FromUtf8(1255, "\xD7\x90") + "ab");
  EXPECT_LT(field.CharRect(1).left, field.CharRect(2).left);
  EXPECT_GT(field.CharRect(0).left, field.CharRect(2).left);
  // The end of the text stands after the Latin run, between it and the Hebrew letter.
  EXPECT_EQ(field.PosFromChar(3).x, field.CharRect(2).right);
  EXPECT_EQ(field.PosFromChar(1).x, field.CharRect(1).left);
}

// ------------------------------------------------------------------ drawing

TEST_F(TextFieldTest, DrawsTextSelectionCaretAndMark) {
  auto dark = [](gfx::Color c) { return gfx::GetRValue(c) < 64 && gfx::GetGValue(c) < 64 && gfx::GetBValue(c) < 64; };
  auto navy = [](gfx::Color c) { return gfx::GetBValue(c) > 100 && gfx::GetRValue(c) < 40 && gfx::GetGValue(c) < 40; };
  auto red = [](gfx::Color c) { return gfx::GetRValue(c) > 200 && gfx::GetGValue(c) < 60 && gfx::GetBValue(c) < 60; };
  Set("", 0, 0);
  const int caretOnly = CountPixels(dark);
  EXPECT_EQ(caretOnly, field.LineHeight());
  head->Text("Bonjour");
  const int typed = CountPixels(dark);
  EXPECT_GT(typed, caretOnly + 20);
  EXPECT_EQ(CountPixels(navy), 0);
  field.SetSel(0, 3);
  const int selected = CountPixels(navy);
  const gfx::Rect r0 = field.CharRect(0), r2 = field.CharRect(2);
  EXPECT_GT(selected, (r2.right - r0.left) * field.LineHeight() / 2);
  field.SetSel(7, 7);
  EXPECT_EQ(CountPixels(red), 0);
  field.SetMark(3);
  EXPECT_GT(CountPixels(red), 10);
  {
    // The ring goes round the marked character: none of it over the character's box, some of it
    // on each side of the box's middle row.
    const gfx::Rect ch = field.CharRect(3), w = field.GetWindowRect();
    auto rouge = [&](int x, int y) { return red(desk->Framebuffer().GetColor(w.left + x, w.top + y)); };
    int dessus = 0, gauche = 0, droite = 0;
    for (int y = ch.top; y < ch.bottom; ++y)
      for (int x = ch.left; x < ch.right; ++x) dessus += rouge(x, y);
    const int milieu = (ch.top + ch.bottom) / 2;
    for (int x = std::max(0, ch.left - 12); x < ch.left; ++x) gauche += rouge(x, milieu);
    for (int x = ch.right; x < ch.right + 12; ++x) droite += rouge(x, milieu);
    EXPECT_EQ(dessus, 0);
    EXPECT_GT(gauche, 0);
    EXPECT_GT(droite, 0);
    EXPECT_TRUE(field.MarkRect().Contains({ch.left, ch.top}));
  }
  head->Text("!");
  EXPECT_EQ(CountPixels(red), 0);  // gone with the change
  EXPECT_FALSE(field.GetMark());
  // Without the focus there is no caret.
  ui::Window other;
  ASSERT_TRUE(other.Create(&parent, {0, 200, 50, 230}));
  Set("", 0, 0);
  other.SetFocus();
  EXPECT_EQ(CountPixels(dark), 0);
}

TEST_F(TextFieldTest, DrawsOnAPaletteDisplay) {
  field.DestroyWindow();
  parent.DestroyWindow();
  Fermer();
  Ouvrir({320, 240}, 8);
  ASSERT_TRUE(parent.Create(nullptr, {0, 0, 320, 240}));
  ASSERT_TRUE(field.Create(&parent, kPlace, 1400));
  field.SetFocus();
  head->Text("abc");
  auto black = [](gfx::Color c) { return c == gfx::RGB(0, 0, 0); };
  EXPECT_GT(CountPixels(black), field.LineHeight() + 10);
}

// ------------------------------------------------------------------ in a dialog

class FieldDialog : public ui::Dialog {
 public:
  ui::TextField field;

 protected:
  bool OnInitDialog() override {
    field.Create(this, {10, 10, 200, 80}, 1400);
    field.SetFocus();
    return false;
  }
};

TEST_F(TextFieldTest, ReturnInAMultiLineFieldStaysInTheField) {
  FieldDialog dlg;
  head->Text("a");
  head->Key(ui::VK_RETURN);
  head->Text("b");
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(dlg.field.GetText(), "a\r\nb");
}

TEST_F(TextFieldTest, ReturnInASingleLineFieldEndsTheDialog) {
  FieldDialog dlg;
  dlg.field.SetMultiLine(false);
  head->Text("a");
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.field.GetText(), "a");
}

}  // namespace
