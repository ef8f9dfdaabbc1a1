#pragma once
// A text field: one or several lines of text the learner types, with a caret, a selection, the
// desktop's clipboard and the desktop's input methods.
//
// Model.
// - The text is a byte string in the field's code page (`SetCodePage`; 1252 by default), the form
//   every course text has inside the system. Line ends are always CR LF in it, whatever was
//   typed, pasted or set. Positions (`SetSel`, `GetSel`, `LineIndex`, `CharRect`...) are byte
//   offsets in that text, as the comparisons of typed answers count them; the field only ever
//   puts them on a character boundary, so a double-byte character (code pages 932, 936, 949, 950,
//   1361) and a CR LF pair are never split by the caret, a deletion, the selection or the mark.
//   `CharIndexFromPos` and `PosFromCharIndex` convert to and from character indices.
// - Input: typed characters come as WM_CHAR (from SDL's text input, so dead keys and input
//   methods work); those the code page cannot hold are refused, and left out of pasted text. While an input method composes,
//   its text is shown at the caret, underlined, in place of the selection, without being part of
//   the text; the committed text then replaces the selection. Keys: arrows, Home, End, Page Up and
//   Down (with Shift to select, Control for words and for the whole text), Backspace, Delete,
//   Return (several lines only), Control+A, C, X, V and Shift+Delete, Control+Insert,
//   Shift+Insert. The mouse puts the caret, drags a selection, and a double click selects a word.
// - The limit (`SetLimitText`, bytes) holds for typing and pasting: text beyond it is cut at a
//   character boundary and EN_MAXTEXT is sent. `SetText` is not cut.
// - Layout: drawn with a font of the text library (`SetFont`; a 16-pixel Arial for the code
//   page's script until one is set), one line per font height from the top. With several lines,
//   lines wrap at blanks (anywhere between double-byte characters, inside a word too long for a
//   line) and the field scrolls vertically to keep the caret in view; one line scrolls
//   sideways. Each line is shaped as the text library lays out text (right-to-left runs in visual
//   order); in a Hebrew or Arabic code page (1255, 1256) lines are aligned on the right and the
//   arrow keys follow the reading direction.
// - Notifications go to the parent as WM_COMMAND (MAKEWPARAM(id, code), handle): EN_UPDATE and
//   then EN_CHANGE after every change the learner makes (typing, deleting, cutting, pasting,
//   compositions committed), EN_VSCROLL when the learner's action scrolled the lines, EN_MAXTEXT,
//   EN_SETFOCUS and EN_KILLFOCUS. Changes made through the calls below (`SetText`, `ReplaceSel`
//   unless asked, `SetSel`, `LineScroll`) send none, so a page that compares after its own change
//   compares once.
//
// For a dictation page: `SetText`/`GetText` in the code page; EN_UPDATE to compare after every
// change; `ReplaceSel` for an on-screen letter key; `SetSel(p, p)` to put the caret on the first
// wrong character and `CharRect(p)` for the rectangle a circle is centred on (`LineFromChar`,
// `GetFirstVisibleLine`, `LineScroll` to bring its line into view); `SetMark` draws a red ring
// round a character in the field itself; `SetFont` or `SetFieldFont` for the page's font.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/Font.h"
#include "platform/ui/Window.h"

namespace ui {

// Notification codes (high word of WM_COMMAND's wParam).
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_UPDATE = 0x0400;
constexpr int EN_MAXTEXT = 0x0501;
constexpr int EN_VSCROLL = 0x0602;

// What the field needs of a font: metrics, shaping and drawing. `TextFont` makes one of a font of
// the text library; the screens make one of each of their own fonts, so a page draws its field in
// the font it chose and their tests can use fixed-advance faces.
class FieldFont {
 public:
  virtual ~FieldFont() = default;
  virtual const text::Metrics& GetMetrics() const = 0;
  // Glyphs in visual order, each with the UTF-16 offset of its character, and the bidi levels.
  virtual text::ShapedRun Shape(const std::u16string& s) const = 0;
  // Draws `s` with its cell's top-left corner at (x, y).
  virtual void Draw(gfx::Canvas& c, int x, int y, const std::u16string& s, gfx::Color ink) const = 0;
};
// Null for a null font.
std::shared_ptr<const FieldFont> TextFont(std::shared_ptr<const text::Font> font);

class TextField : public Window {
 public:
  static constexpr size_t kDefaultLimit = 32767;

  TextField();
  ~TextField() override;

  // --- configuration (any time)
  void SetMultiLine(bool multi);
  bool IsMultiLine() const { return multiLine_; }
  void SetCodePage(unsigned codePage);
  unsigned GetCodePage() const { return codePage_; }
  // Null: the default font again.
  void SetFont(std::shared_ptr<const text::Font> font) { SetFieldFont(TextFont(std::move(font))); }
  void SetFieldFont(std::shared_ptr<const FieldFont> font);
  // The font in use (null only when the machine has no font at all: nothing is drawn).
  std::shared_ptr<const FieldFont> GetFont() const;
  void SetLimitText(size_t bytes);
  size_t GetLimitText() const { return limit_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsReadOnly() const { return readOnly_; }
  void SetColors(gfx::Color ink, gfx::Color paper, gfx::Color selectedInk, gfx::Color selectedPaper);
  // Blank space between the edge and the text, in pixels.
  void SetMargins(int left, int right, int top);
  // A one-pixel frame in the ink colour round the field (none by default: pages draw their own).
  void SetBorder(bool border) { border_ = border; Invalidate(false); }
  bool IsRightToLeft() const;

  // --- text
  // Replaces the whole text (line ends made CR LF; a single-line field keeps the first line);
  // caret at the start, no selection, scrolled to the top.
  void SetText(const std::string& codePageText);
  const std::string& GetText() const { return GetWindowText(); }
  void SetTextUtf8(const std::string& utf8);
  std::string GetTextUtf8() const;
  size_t GetTextLength() const { return GetText().size(); }

  // --- selection and caret (byte positions, put on character boundaries; npos: the end)
  // `anchor` stays, `caret` moves; equal: no selection. Scrolls the caret into view.
  void SetSel(size_t anchor, size_t caret);
  void SelectAll() { SetSel(0, std::string::npos); }
  // Lower and upper end of the selection.
  std::pair<size_t, size_t> GetSel() const;
  size_t GetCaret() const { return caret_; }
  size_t GetAnchor() const { return anchor_; }
  std::string GetSelText() const;
  // The text typed in place of the selection: line ends made CR LF, cut at the limit. The caret
  // goes after it. With `notify`, EN_UPDATE and EN_CHANGE are sent as for typing. False when
  // nothing could be put in.
  bool ReplaceSel(const std::string& codePageText, bool notify = false);
  size_t CharIndexFromPos(size_t pos) const;
  size_t PosFromCharIndex(size_t index) const;
  size_t GetCaretCharIndex() const { return CharIndexFromPos(caret_); }
  void SetCaretCharIndex(size_t index) { size_t p = PosFromCharIndex(index); SetSel(p, p); }

  // --- clipboard (the desktop's, as UTF-8)
  void Copy();
  void Cut();
  void Paste();

  // --- lines (as laid out, wrapped lines counting as lines)
  int GetLineCount();
  int LineFromChar(size_t pos);
  size_t LineIndex(int line);   // position of the line's first character
  size_t LineLength(int line);  // bytes, its line end left out
  int GetFirstVisibleLine() const { return firstLine_; }
  int VisibleLineCount() const;
  // Scrolls by `lines` (positive: down), kept within the text.
  void LineScroll(int lines);
  void ScrollCaret();

  // --- geometry (client coordinates)
  int LineHeight() const;
  // The box of the character at `pos` as drawn: its line's height by its width (the average
  // character width at a line end or the end of the text). It lies outside the client area when
  // its line is scrolled out of view.
  Rect CharRect(size_t pos);
  // The place of the red ring round the marked character; empty without a mark.
  Rect MarkRect();
  // Where the caret stands before the character at `pos` (top of the line).
  Point PosFromChar(size_t pos);
  // The nearest character boundary to a point.
  size_t CharFromPos(Point p);
  // Width of a code-page text in the field's font.
  int TextWidth(const std::string& codePageText) const;
  // A red ring round the character at `pos` (none: no ring). Any change of the text removes it.
  void SetMark(std::optional<size_t> pos);
  std::optional<size_t> GetMark() const { return mark_; }

  // --- input method state (for tests and the page)
  const std::string& GetComposition() const { return composition_; }

 protected:
  int OnCreate() override;
  void OnPaint() override;
  void OnSize(int cx, int cy) override;
  void OnLButtonDown(UINT flags, Point p) override;
  void OnLButtonUp(UINT flags, Point p) override;
  void OnLButtonDblClk(UINT flags, Point p) override;
  void OnMouseMove(UINT flags, Point p) override;
  bool OnMouseWheel(UINT flags, int delta, Point p) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnImeComposition(const Composition& c) override;
  void OnSetFocus(Window* old) override;
  void OnKillFocus(Window* next) override;
  void OnCaptureChanged(Window* next) override;
  bool PreTranslateMessage(MSG* msg) override;

 private:
  struct Unit {
    size_t pos;    // byte offset in the shown text
    uint32_t u16;  // offset of its first UTF-16 unit in the line's UTF-16 text
    int left = 0, right = 0;  // visual span, pixels from the line's origin
    bool rtl = false;
  };
  struct Line {
    size_t start = 0, end = 0;  // shown text; `end` before its line end
    size_t next = 0;            // start of the next line
    std::u16string u16;
    std::vector<Unit> units;
    int width = 0;
    int x = 0;  // origin of the text, client x, before the horizontal scroll
  };

  // The text as shown: the composition in place of the selection.
  const std::string& Shown();
  size_t ToShown(size_t pos) const;
  size_t FromShown(size_t pos) const;
  void Relayout();
  void EnsureLayout();
  void BuildLine(Line& l, const std::string& s);
  int LineOfShown(size_t shownPos);
  int CaretX(const Line& l, size_t shownPos) const;
  size_t HitLine(const Line& l, int x) const;
  size_t Snap(size_t pos) const;
  size_t NextPos(size_t pos) const;
  size_t PrevPos(size_t pos) const;
  size_t WordStart(size_t pos) const;
  size_t WordEnd(size_t pos) const;
  void MoveCaret(size_t pos, bool extend, bool keepGoal = false);
  // Inserts in place of the selection, cut at the limit. Returns whether anything changed.
  bool Insert(std::string cp, bool userAction);
  void DeleteRange(size_t from, size_t to, bool userAction);
  void Changed(bool userAction);
  void Notify(int code);
  void ScrollToCaret(bool userAction);
  void UpdateInputRect();
  std::string Normalise(const std::string& cp) const;
  int TextTop() const { return marginTop_; }
  int InnerWidth() const;

  unsigned codePage_ = 1252;
  bool multiLine_ = true;
  bool readOnly_ = false;
  size_t limit_ = kDefaultLimit;
  std::shared_ptr<const FieldFont> font_;
  mutable std::shared_ptr<const FieldFont> defaultFont_;
  gfx::Color ink_ = gfx::RGB(0, 0, 0), paper_ = gfx::RGB(255, 255, 255);
  gfx::Color selInk_ = gfx::RGB(255, 255, 255), selPaper_ = gfx::RGB(0, 0, 128);
  int marginLeft_ = 3, marginRight_ = 3, marginTop_ = 2;
  bool border_ = false;

  size_t anchor_ = 0, caret_ = 0;
  int goalX_ = -1;  // column kept by Up and Down
  int firstLine_ = 0;
  int scrollX_ = 0;
  bool dragging_ = false;
  std::optional<size_t> mark_;
  std::string composition_;  // code page
  int compCursor_ = -1;      // characters of the composition

  // Layout cache.
  std::string shown_;
  std::string laidText_, laidComposition_;
  size_t laidSelLo_ = 0, laidSelHi_ = 0;
  int laidWidth_ = -1;
  const FieldFont* laidFont_ = nullptr;
  const FieldFont* FontOrNull() const;
  bool laidMulti_ = true;
  unsigned laidCodePage_ = 0;
  bool laidValid_ = false;
  std::vector<Line> lines_;
};

}  // namespace ui
