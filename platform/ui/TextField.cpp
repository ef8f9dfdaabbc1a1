/*
 * Edits text held as code-page bytes in the window's own text, with the anchor and caret as byte
 * offsets kept on caret stops. Typing, pasting and deleting change the text through Insert or
 * DeleteRange, and both end in Changed, which scrolls, repaints and notifies the parent.
 * EnsureLayout rebuilds the lines when its inputs differ from the last layout, so code that reads
 * lines_ calls it first. An input method's composition is an overlay: the layout works on the
 * shown text, and ToShown and FromShown convert offsets between the two.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/CodePage.h"
#include "platform/text/Font.h"
#include "platform/text/TextOut.h"
#include "platform/ui/Desktop.h"

namespace ui {

namespace {

// The old character set of a code page, so the default font can show its script.
uint8_t CharsetOfCodePage(unsigned cp) {
  switch (cp) {
    case 932: return 128;
    case 949: return 129;
    case 1361: return 130;
    case 936: return 134;
    case 950: return 136;
    case 1253: return 161;
    case 1254: return 162;
    case 1258: return 163;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1251: return 204;
    case 874: return 222;
    case 1250: return 238;
    default: return 0;
  }
}

// Whether the code-page character at `i` (up to `next`) is a mark drawn on the one before it.
bool IsMarkAt(unsigned cp, const std::string& s, size_t i, size_t next) {
  // A character starting below 0x80 is plain ASCII and no mark, which spares a conversion for most
  // Western text.
  if (static_cast<unsigned char>(s[i]) < 0x80) return false;
  const std::u16string u = base::ToUtf16(cp, s.substr(i, next - i));
  if (u.empty()) return false;
  uint32_t c = u[0];
  if (u.size() == 2 && c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(u[1]) - 0xDC00);
  return text::IsCombiningMark(c);
}

// Starts of the caret stops of a code-page text: characters with the marks typed after them, a
// CR LF pair being one.
std::vector<size_t> Stops(unsigned cp, const std::string& s) {
  // The offsets come out ascending, which the binary searches in Snap, NextPos and PrevPos rely
  // on. "a\r\nb" gives 0, 1, 3.
  std::vector<size_t> v;
  for (size_t i = 0; i < s.size();) {
    size_t next = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? i + 2 : base::NextCharPos(cp, s, i);
    // The first character and one that follows a line end start a stop even if they are marks, as
    // there is nothing before them to be drawn on.
    if (v.empty() || s[v.back()] == '\r' || !IsMarkAt(cp, s, i, next)) v.push_back(i);
    i = next;
  }
  return v;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
// 0xD83D and 0xDE00.
std::u16string CodePointToUtf16(uint32_t ch) {
  if (ch < 0x10000) return std::u16string(1, char16_t(ch));
  ch -= 0x10000;
  return {char16_t(0xD800 + (ch >> 10)), char16_t(0xDC00 + (ch & 0x3FF))};
}

// The characters of a UTF-8 text that the code page holds, converted; the others left out, as
// typing refuses them, rather than put in as question marks. Line ends and tabs stay.
std::string Representable(unsigned cp, const std::string& utf8) {
  const std::u16string u = base::Utf8ToUtf16(utf8);
  std::string r;
  for (size_t i = 0; i < u.size();) {
    // A high surrogate takes the next unit with it, so that a pair is converted and kept or
    // dropped as one character.
    const size_t n = (u[i] >= 0xD800 && u[i] < 0xDC00 && i + 1 < u.size()) ? 2 : 1;
    const std::u16string one = u.substr(i, n);
    i += n;
    const char16_t c = one[0];
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') continue;
    if (c == 0x7F) continue;
    const std::string b = base::FromUtf16(cp, one);
    // A lone "?" counts as a failed conversion unless the source character was itself a question
    // mark.
    if (b.empty() || (b == "?" && c != u'?')) continue;
    r += b;
  }
  return r;
}

// Drops a CR only where an LF follows, so a lone CR stays. Normalise turns the LFs back into CR LF
// when the text is pasted again.
std::string CrLfToLf(std::string s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) r += s[i];
  return r;
}

// Gives a text::Font the FieldFont interface. It shares ownership, so the font lives at least as
// long as the adapter.
class TextFontAdapter final : public FieldFont {
 public:
  explicit TextFontAdapter(std::shared_ptr<const text::Font> f) : font_(std::move(f)) {}
  const text::Metrics& GetMetrics() const override { return font_->GetMetrics(); }
  text::ShapedRun Shape(const std::u16string& s) const override { return font_->Shape(s); }
  void Draw(gfx::Canvas& c, int x, int y, const std::u16string& s, gfx::Color ink) const override {
    text::TextOut(c, *font_, x, y, s, ink);
  }

 private:
  std::shared_ptr<const text::Font> font_;
};

}  // namespace

// A null font gives a null result rather than an adapter around nothing, so FontOrNull can report
// that no font was found.
std::shared_ptr<const FieldFont> TextFont(std::shared_ptr<const text::Font> font) {
  if (!font) return nullptr;
  return std::make_shared<TextFontAdapter>(std::move(font));
}

TextField::TextField() { SetClassCursor(nullptr); }

TextField::~TextField() = default;

// ------------------------------------------------------------------ configuration

void TextField::SetMultiLine(bool multi) {
  // Set before Normalise runs, since Normalise reads it: in single-line mode the text is cut at
  // its first line end, "ab\r\ncd" becoming "ab". The selection is then clamped to what is left.
  multiLine_ = multi;
  if (!multi) {
    const std::string t = Normalise(GetText());
    if (t != GetText()) SetWindowText(t);
    SetSel(std::min(anchor_, t.size()), std::min(caret_, t.size()));
  }
  Invalidate(false);
}

void TextField::SetCodePage(unsigned cp) {
  codePage_ = cp;
  // The default font was created for the old code page's character set; FontOrNull makes a new one
  // when it is next needed.
  defaultFont_.reset();
  // An offset that began a character in the old code page may fall inside a double-byte character
  // of the new one.
  anchor_ = Snap(anchor_);
  caret_ = Snap(caret_);
  Invalidate(false);
}

void TextField::SetFieldFont(std::shared_ptr<const FieldFont> font) {
  font_ = std::move(font);
  Invalidate(false);
}

// A font set with SetFieldFont wins; otherwise the default is created on first use and kept. The
// result may be null, and callers then fall back on fixed sizes, such as a line height of 16, or
// draw no text.
const FieldFont* TextField::FontOrNull() const {
  if (font_) return font_.get();
  if (!defaultFont_)
    defaultFont_ = TextFont(text::Font::Create(text::FontSpec{"Arial", -16, 400, false, 0, CharsetOfCodePage(codePage_)}));
  return defaultFont_.get();
}

std::shared_ptr<const FieldFont> TextField::GetFont() const {
  // Called for its side effect: it fills defaultFont_ if no font has been set.
  FontOrNull();
  return font_ ? font_ : defaultFont_;
}

// Zero stands for the default limit. The limit counts bytes and is applied by Insert; SetText does
// not cut its text to it.
void TextField::SetLimitText(size_t bytes) { limit_ = bytes ? bytes : kDefaultLimit; }

void TextField::SetColors(gfx::Color ink, gfx::Color paper, gfx::Color selectedInk, gfx::Color selectedPaper) {
  ink_ = ink;
  paper_ = paper;
  selInk_ = selectedInk;
  selPaper_ = selectedPaper;
  Invalidate(false);
}

void TextField::SetMargins(int left, int right, int top) {
  marginLeft_ = std::max(0, left);
  marginRight_ = std::max(0, right);
  marginTop_ = std::max(0, top);
  Invalidate(false);
}

// The Hebrew and Arabic code pages. This sets the side lines start from and which way the arrow
// keys go; the direction of single characters comes from shaping.
bool TextField::IsRightToLeft() const { return codePage_ == 1255 || codePage_ == 1256; }

int TextField::LineHeight() const {
  const FieldFont* f = FontOrNull();
  // At least 1, because VisibleLineCount and CharFromPos divide by it.
  return f ? std::max(1, f->GetMetrics().height) : 16;
}

int TextField::InnerWidth() const { return std::max(1, GetClientRect().Width() - marginLeft_ - marginRight_); }

int TextField::VisibleLineCount() const {
  // Counts whole lines: a height of 100 with a top margin of 2 and lines of 16 gives 98 / 16 = 6.
  // It is at least 1, so paging moves even in a very low field.
  return std::max(1, (GetClientRect().Height() - marginTop_) / LineHeight());
}

// ------------------------------------------------------------------ text

std::string TextField::Normalise(const std::string& s) const {
  std::string r;
  r.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    // Stepping by whole characters and then testing n == i + 1 keeps the second byte of a
    // double-byte character from being taken for a control character.
    const size_t n = base::NextCharPos(codePage_, s, i);
    const char c = s[i];
    if (n == i + 1 && (c == '\r' || c == '\n')) {
      if (!multiLine_) break;
      r += "\r\n";
      // CR LF, a lone CR and a lone LF each become one CR LF, so the rest of the class has a
      // single form of line end to look for.
      i = (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? i + 2 : i + 1;
      continue;
    }
    // Control characters other than the tab are nothing a learner can see or type.
    const bool control = n == i + 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) && c != '\t';
    // A lead byte without its trail would join the next character.
    const bool orphan = n == i + 1 && base::IsLeadByte(codePage_, static_cast<uint8_t>(c));
    if (!control && !orphan) r.append(s, i, n - i);
    i = n;
  }
  return r;
}

void TextField::SetText(const std::string& t) {
  SetWindowText(Normalise(t));
  // These values all refer to the old text, so they are reset together. Changed is not called, so
  // this method itself sends the parent no EN_CHANGE.
  anchor_ = caret_ = 0;
  firstLine_ = 0;
  scrollX_ = 0;
  goalX_ = -1;
  mark_.reset();
  composition_.clear();
  Invalidate(false);
  UpdateInputRect();
}

void TextField::SetTextUtf8(const std::string& utf8) { SetText(base::FromUtf8(codePage_, utf8)); }

std::string TextField::GetTextUtf8() const { return base::ToUtf8(codePage_, GetText()); }

// Finds the first stop beyond `pos` and takes the one before it, so an offset inside a character,
// its marks or a CR LF moves back to the start: in "a\r\nb" offset 2 becomes 1. Offsets past the
// end become the text's size.
size_t TextField::Snap(size_t pos) const {
  const std::string& t = GetText();
  if (pos >= t.size()) return t.size();
  const std::vector<size_t> v = Stops(codePage_, t);
  auto it = std::upper_bound(v.begin(), v.end(), pos);
  return it == v.begin() ? 0 : *(it - 1);
}

// The first stop strictly after `pos`, or the text's size from the last one: in "a\r\nb" 1 goes to
// 3, and 3 goes to 4.
size_t TextField::NextPos(size_t pos) const {
  const std::string& t = GetText();
  if (pos >= t.size()) return t.size();
  const std::vector<size_t> v = Stops(codePage_, t);
  auto it = std::upper_bound(v.begin(), v.end(), pos);
  return it == v.end() ? t.size() : *it;
}

size_t TextField::PrevPos(size_t pos) const {
  if (pos == 0) return 0;
  const std::vector<size_t> v = Stops(codePage_, GetText());
  // lower_bound rather than upper_bound, so that a position already on a stop moves to the one
  // before: in "a\r\nb" 3 goes to 1.
  auto it = std::lower_bound(v.begin(), v.end(), pos);
  return it == v.begin() ? 0 : *(it - 1);
}

// Control+Left: back over blanks, then over the word.
size_t TextField::WordStart(size_t pos) const {
  const std::string& t = GetText();
  const std::vector<size_t> v = Stops(codePage_, t);
  auto isWord = [&](size_t k) { return !IsBlank(t[v[k]]) && t[v[k]] != '\r'; };
  // From here on k counts stops, not bytes, and equals v.size() at the end of the text. In "ab cd"
  // the end leads to 3, and 3 leads over the blank to 0.
  size_t k = size_t(std::lower_bound(v.begin(), v.end(), std::min(pos, t.size())) - v.begin());
  while (k > 0 && !isWord(k - 1)) {
    --k;
    if (t[v[k]] == '\r') return v[k];  // a line end is a stop of its own
  }
  while (k > 0 && isWord(k - 1)) --k;
  return k < v.size() ? v[k] : t.size();
}

// Control+Right: over the word, then over the blanks after it.
size_t TextField::WordEnd(size_t pos) const {
  const std::string& t = GetText();
  const std::vector<size_t> v = Stops(codePage_, t);
  auto isWord = [&](size_t k) { return !IsBlank(t[v[k]]) && t[v[k]] != '\r'; };
  size_t k = size_t(std::lower_bound(v.begin(), v.end(), std::min(pos, t.size())) - v.begin());
  // On a line end the caret crosses just that line end, as WordStart does going back: in
  // "ab\r\ncd" 2 goes to 4.
  if (k < v.size() && t[v[k]] == '\r') return k + 1 < v.size() ? v[k + 1] : t.size();
  while (k < v.size() && isWord(k)) ++k;
  while (k < v.size() && IsBlank(t[v[k]])) ++k;
  return k < v.size() ? v[k] : t.size();
}

size_t TextField::CharIndexFromPos(size_t pos) const {
  const std::string& t = GetText();
  return base::CharCount(codePage_, t.substr(0, Snap(pos)));
}

// An index past the end gives the text's size, and the index of a mark gives the start of the
// character that carries it.
size_t TextField::PosFromCharIndex(size_t index) const {
  const std::string& t = GetText();
  size_t p = 0;
  for (size_t i = 0; i < index && p < t.size(); ++i) p = base::NextCharPos(codePage_, t, p);
  return Snap(p);
}

// ------------------------------------------------------------------ selection and editing

std::pair<size_t, size_t> TextField::GetSel() const { return {std::min(anchor_, caret_), std::max(anchor_, caret_)}; }

std::string TextField::GetSelText() const {
  auto [lo, hi] = GetSel();
  return GetText().substr(lo, hi - lo);
}

// The setter for code: it scrolls without EN_VSCROLL, where MoveCaret, used for keys and the
// mouse, lets the parent know.
void TextField::SetSel(size_t anchor, size_t caret) {
  anchor_ = Snap(anchor);
  caret_ = Snap(caret);
  goalX_ = -1;
  ScrollToCaret(false);
  UpdateInputRect();
  Invalidate(false);
}

// Without `extend` the anchor follows and the selection closes. `keepGoal` is for vertical moves,
// which must keep the column they started from; any other move forgets it.
void TextField::MoveCaret(size_t pos, bool extend, bool keepGoal) {
  caret_ = Snap(pos);
  if (!extend) anchor_ = caret_;
  if (!keepGoal) goalX_ = -1;
  ScrollToCaret(true);
  UpdateInputRect();
  Invalidate(false);
}

bool TextField::ReplaceSel(const std::string& t, bool notify) { return Insert(t, notify); }

// Replaces the selection with `cp`; typing, Return, Paste and ReplaceSel all come through here.
// Returns false when nothing changed, and sends EN_MAXTEXT when the text had to be shortened to
// the limit.
bool TextField::Insert(std::string cp, bool userAction) {
  cp = Normalise(cp);
  const std::string& t = GetText();
  auto [lo, hi] = GetSel();
  // The bytes being replaced make room: with a limit of 10, a full text and 3 bytes selected, 7
  // are kept and 3 may go in.
  const size_t kept = t.size() - (hi - lo);
  // A text set from code may be longer than the limit, and the unsigned subtraction would then
  // wrap to a huge number.
  const size_t room = kept >= limit_ ? 0 : limit_ - kept;
  bool cut = false;
  if (cp.size() > room) {
    // Whole characters (and whole line ends) only.
    const std::vector<size_t> stops = Stops(codePage_, cp);
    size_t fit = 0;
    for (size_t k = 0; k < stops.size(); ++k) {
      const size_t next = k + 1 < stops.size() ? stops[k + 1] : cp.size();
      if (next > room) break;
      fit = next;
    }
    cp.resize(fit);
    cut = true;
  }
  // An empty insertion still deletes a selection; with no selection there is nothing to do.
  if (cp.empty() && lo == hi) {
    if (cut) Notify(EN_MAXTEXT);
    return false;
  }
  std::string n = t.substr(0, lo) + cp + t.substr(hi);
  // Both ends must suit the new text before Changed runs, as it scrolls to caret_.
  anchor_ = caret_ = lo + cp.size();
  SetWindowText(n);
  Changed(userAction);
  if (cut) Notify(EN_MAXTEXT);
  return true;
}

// The offsets must lie on character starts, since the bytes are erased as given; the callers pass
// stops. An empty or reversed range does nothing.
void TextField::DeleteRange(size_t from, size_t to, bool userAction) {
  if (to <= from) return;
  std::string t = GetText();
  t.erase(from, to - from);
  anchor_ = caret_ = from;
  SetWindowText(t);
  Changed(userAction);
}

void TextField::Changed(bool userAction) {
  // The mark is an offset into the old text and could now point at another character.
  mark_.reset();
  goalX_ = -1;
  ScrollToCaret(userAction);
  UpdateInputRect();
  Invalidate(false);
  if (userAction) {
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
  }
}

// Sends WM_COMMAND with the control's id in the low word and `code` in the high word. Without a
// parent, or before the window is created, nothing is sent.
void TextField::Notify(int code) {
  if (Window* p = GetParent(); p && IsCreated())
    p->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}

void TextField::Copy() {
  const std::string sel = GetSelText();
  // With nothing selected the clipboard keeps what it holds.
  if (sel.empty() || !Desktop::Current()) return;
  Desktop::Current()->SetClipboardText(CrLfToLf(base::ToUtf8(codePage_, sel)));
}

void TextField::Cut() {
  // Copying comes before the read-only test, so Cut in a read-only field acts as Copy.
  Copy();
  if (readOnly_) return;
  auto [lo, hi] = GetSel();
  DeleteRange(lo, hi, true);
}

void TextField::Paste() {
  if (readOnly_ || !Desktop::Current()) return;
  const std::string utf8 = Desktop::Current()->GetClipboardText();
  if (utf8.empty()) return;
  const std::string cp = Representable(codePage_, utf8);
  // Insert would delete the selection for an empty text, so a paste in which no character fits the
  // code page stops here and leaves the selection alone.
  if (cp.empty()) return;
  Insert(cp, true);
}

// ------------------------------------------------------------------ layout

const std::string& TextField::Shown() {
  // While composing, the composition stands in place of the selection: "abcdef" with 2 to 4
  // selected and "xyz" being composed shows "abxyzef". The window's text itself is unchanged.
  if (composition_.empty()) {
    shown_ = GetText();
  } else {
    auto [lo, hi] = GetSel();
    shown_ = GetText().substr(0, lo) + composition_ + GetText().substr(hi);
  }
  return shown_;
}

// Maps a text offset to the shown text. With "abcdef", 2 to 4 selected and "xyz" composed, 5
// becomes 5 - 2 + 3 = 6, and 3, inside the hidden selection, becomes 2.
size_t TextField::ToShown(size_t pos) const {
  if (composition_.empty()) return pos;
  auto [lo, hi] = GetSel();
  if (pos <= lo) return pos;
  if (pos >= hi) return pos - (hi - lo) + composition_.size();
  return lo;
}

// The reverse of ToShown: in the same example 6 goes back to 5, and an offset inside the
// composition gives its start, 2.
size_t TextField::FromShown(size_t s) const {
  if (composition_.empty()) return s;
  auto [lo, hi] = GetSel();
  if (s <= lo) return s;
  if (s >= lo + composition_.size()) return s - composition_.size() + (hi - lo);
  return lo;
}

void TextField::EnsureLayout() {
  auto [lo, hi] = GetSel();
  const int width = GetClientRect().Width();
  const FieldFont* font = FontOrNull();
  // The selection is compared just while a composition is shown, since only then does it change
  // what is laid out; moving the caret otherwise costs no new layout.
  if (laidValid_ && laidText_ == GetText() && laidComposition_ == composition_ &&
      (composition_.empty() || (laidSelLo_ == lo && laidSelHi_ == hi)) && laidWidth_ == width && laidFont_ == font &&
      laidMulti_ == multiLine_ && laidCodePage_ == codePage_)
    return;
  if (laidText_ != GetText()) {
    // Text set from outside (SetWindowText): its line ends too are made CR LF.
    const std::string t = Normalise(GetText());
    if (t != GetText()) SetWindowText(t);
    anchor_ = Snap(anchor_);
    caret_ = Snap(caret_);
  }
  // Recorded after the text was normalised, or the next call would see a difference again and
  // repeat the work.
  laidText_ = GetText();
  laidComposition_ = composition_;
  std::tie(laidSelLo_, laidSelHi_) = GetSel();
  laidWidth_ = width;
  laidFont_ = font;
  laidMulti_ = multiLine_;
  laidCodePage_ = codePage_;
  laidValid_ = true;
  Relayout();
}

// Fills one line from its byte range: a Unit per character with its offset in `s`, its index in
// the UTF-16 text and its left and right pixel edges. Relayout uses it first to measure whole
// paragraphs and again for each finished line.
void TextField::BuildLine(Line& l, const std::string& s) {
  const std::string part = s.substr(l.start, l.end - l.start);
  l.units.clear();
  l.u16.clear();
  for (size_t i = 0; i < part.size(); i = base::NextCharPos(codePage_, part, i)) l.units.push_back(Unit{l.start + i, 0});
  std::u16string whole = base::ToUtf16(codePage_, part);
  if (whole.size() == l.units.size()) {
    for (size_t k = 0; k < l.units.size(); ++k) l.units[k].u16 = uint32_t(k);
    l.u16 = std::move(whole);
  } else {
    // Not one UTF-16 unit per character (a damaged double-byte text): one character at a time.
    for (size_t k = 0; k < l.units.size(); ++k) {
      const size_t a = l.units[k].pos - l.start;
      const size_t b = k + 1 < l.units.size() ? l.units[k + 1].pos - l.start : part.size();
      l.units[k].u16 = uint32_t(l.u16.size());
      std::u16string one = base::ToUtf16(codePage_, part.substr(a, b - a));
      l.u16 += one.empty() ? std::u16string(u"?") : one;
    }
  }
  l.width = 0;
  const FieldFont* font = FontOrNull();
  // Without a font the width stays 0, so lines are not wrapped but still split at line ends.
  if (!font || l.units.empty()) return;
  const text::ShapedRun run = font->Shape(l.u16);
  l.width = run.width;
  std::vector<bool> seen(l.units.size(), false);
  for (const text::Glyph& g : run.glyphs) {
    // A glyph names the UTF-16 index it came from; it belongs to the last unit starting at or
    // before that index.
    auto it = std::upper_bound(l.units.begin(), l.units.end(), g.cluster,
                               [](uint32_t c, const Unit& u) { return c < u.u16; });
    if (it == l.units.begin()) continue;
    const size_t k = size_t(it - l.units.begin()) - 1;
    // Glyph positions are in 64ths of a pixel; adding 32 rounds to the nearest pixel, so 544 (8.5
    // pixels) gives 576 >> 6 = 9.
    const int left = (g.x + 32) >> 6, right = (g.x + g.advance + 32) >> 6;
    Unit& u = l.units[k];
    if (!seen[k]) {
      u.left = std::min(left, right);
      u.right = std::max(left, right);
      seen[k] = true;
    } else {
      // Further glyphs of the same character, such as a separate mark, widen its box to cover them
      // all.
      u.left = std::min({u.left, left, right});
      u.right = std::max({u.right, left, right});
    }
  }
  for (size_t k = 0; k < l.units.size(); ++k) {
    Unit& u = l.units[k];
    // An odd bidi level means the character runs right to left, so its leading edge is the right
    // one.
    u.rtl = u.u16 < run.levels.size() && (run.levels[u.u16] & 1);
    if (!seen[k]) {
      // Joined into the glyph of the character before it: no width of its own.
      const int x = k == 0 ? (u.rtl ? l.width : 0) : (u.rtl ? l.units[k - 1].left : l.units[k - 1].right);
      u.left = u.right = x;
    }
  }
}

// Splits the shown text at CR LF into paragraphs and, in multi-line mode, fills each line with as
// many characters as fit. Even an empty text gives one empty line, and so does a line end at the
// very end; clamping and indexing lines_ elsewhere depend on there being at least one.
void TextField::Relayout() {
  const std::string& s = Shown();
  lines_.clear();
  const int avail = InnerWidth();
  const bool dbcs = base::IsDoubleByteCodePage(codePage_);
  size_t p = 0;
  for (;;) {
    size_t q = s.find("\r\n", p);
    const bool last = q == std::string::npos;
    if (last) q = s.size();
    Line para;
    para.start = p;
    para.end = q;
    BuildLine(para, s);
    const size_t n = para.units.size();
    auto IsWide = [&](size_t k) { return (k + 1 < n ? para.units[k + 1].pos : q) - para.units[k].pos > 1; };
    size_t i = 0;
    do {
      size_t j = i, cut = 0;
      if (multiLine_) {
        int w = 0;
        while (j < n) {
          const Unit& u = para.units[j];
          const int uw = u.right - u.left;
          if (IsBlank(s[u.pos])) {
            // Blanks hang at the end of the line.
            w += uw;
            ++j;
            cut = j;
            continue;
          }
          // The j > i test puts at least one character on each line, so the loop ends even if a
          // character is wider than the field.
          if (j > i && w + uw > avail) break;
          // A line may break before or after any double-byte character.
          if (j > i && dbcs && (IsWide(j) || IsWide(j - 1))) cut = j;
          w += uw;
          ++j;
        }
      } else {
        j = n;
      }
      size_t e = j;
      // On overflow the line goes back to the last allowed break, or splits the word if there was
      // none. With 10-pixel characters and 50 to fill, "abc defgh" overflows at "e" and breaks
      // after the blank, giving "abc " and "defgh".
      if (j < n && cut > i) e = cut;
      Line l;
      l.start = i < n ? para.units[i].pos : q;
      l.end = e < n ? para.units[e].pos : q;
      // Equal to `end` for a wrapped line, and 2 more for a line closed by CR LF. The End key
      // tells the two apart by this.
      l.next = e < n ? l.end : (last ? q : q + 2);
      lines_.push_back(std::move(l));
      i = e;
    } while (i < n);
    if (last) break;
    p = q + 2;
  }
  const int cx = GetClientRect().Width();
  for (Line& l : lines_) {
    // Each line is shaped afresh, as joining and bidi order depend on where the line was cut; the
    // paragraph's edges cannot be reused.
    BuildLine(l, s);
    l.x = IsRightToLeft() ? cx - marginRight_ - l.width : marginLeft_;
  }
  const int count = int(lines_.size());
  // The text may have become shorter than the scroll position.
  firstLine_ = std::clamp(firstLine_, 0, std::max(0, count - 1));
}

// The last line starting at or before `spos`, so an offset where a line wraps counts as the start
// of the following line.
int TextField::LineOfShown(size_t spos) {
  EnsureLayout();
  int best = 0;
  for (int i = 0; i < int(lines_.size()); ++i)
    if (lines_[size_t(i)].start <= spos) best = i;
  return best;
}

// Gives the client x of the caret before the character at `spos`: its left edge, or its right edge
// if it runs right to left. Beyond the last character it is that one's far edge.
int TextField::CaretX(const Line& l, size_t spos) const {
  int x;
  auto it = std::lower_bound(l.units.begin(), l.units.end(), spos, [](const Unit& u, size_t p) { return u.pos < p; });
  if (it != l.units.end() && it->pos == spos) x = it->rtl ? it->right : it->left;
  else if (l.units.empty()) x = IsRightToLeft() ? l.width : 0;
  else x = l.units.back().rtl ? l.units.back().left : l.units.back().right;
  return l.x - scrollX_ + x;
}

// Picks the caret position nearest to x rather than the character under it: on a character from 0
// to 10, x = 7 is nearer to 10 and gives the position after it. The result is a shown offset.
size_t TextField::HitLine(const Line& l, int x) const {
  size_t best = l.end;
  int bestD = std::abs(CaretX(l, l.end) - x);
  for (const Unit& u : l.units) {
    const int d = std::abs(CaretX(l, u.pos) - x);
    if (d < bestD) {
      bestD = d;
      best = u.pos;
    }
  }
  return best;
}

int TextField::GetLineCount() {
  EnsureLayout();
  return int(lines_.size());
}

int TextField::LineFromChar(size_t pos) { return LineOfShown(ToShown(Snap(pos))); }

size_t TextField::LineIndex(int line) {
  EnsureLayout();
  line = std::clamp(line, 0, int(lines_.size()) - 1);
  return FromShown(lines_[size_t(line)].start);
}

// The length in bytes without the line end; blanks hanging at a wrap are counted.
size_t TextField::LineLength(int line) {
  EnsureLayout();
  line = std::clamp(line, 0, int(lines_.size()) - 1);
  const Line& l = lines_[size_t(line)];
  return FromShown(l.end) - FromShown(l.start);
}

void TextField::LineScroll(int n) {
  EnsureLayout();
  if (!multiLine_) return;
  // Scrolling may go on until the last line is at the top. No EN_VSCROLL is sent from here;
  // OnMouseWheel sends it after comparing firstLine_.
  firstLine_ = std::clamp(firstLine_ + n, 0, std::max(0, int(lines_.size()) - 1));
  UpdateInputRect();
  Invalidate(false);
}

void TextField::ScrollCaret() { ScrollToCaret(false); }

// Multi-line fields scroll by whole lines and are done; single-line ones scroll sideways by pixels
// through scrollX_.
void TextField::ScrollToCaret(bool userAction) {
  EnsureLayout();
  const size_t spos = ToShown(caret_);
  const int line = LineOfShown(spos);
  if (multiLine_) {
    const int before = firstLine_;
    const int vis = VisibleLineCount();
    if (line < firstLine_) firstLine_ = line;
    else if (line >= firstLine_ + vis) firstLine_ = line - vis + 1;
    if (firstLine_ != before) {
      Invalidate(false);
      if (userAction) Notify(EN_VSCROLL);
    }
    return;
  }
  const int x = CaretX(lines_[size_t(line)], spos);
  // The extra 1 leaves room for the caret's own pixel. A client width of 100 with margins of 2
  // gives 2 to 97, so a caret at 120 scrolls by 23.
  const int lo = marginLeft_, hi = GetClientRect().Width() - marginRight_ - 1;
  if (x < lo) scrollX_ -= lo - x;
  else if (x > hi) scrollX_ += x - hi;
  // No blank space left of a text that fits (right of it when the text runs right to left).
  const Line& l = lines_[size_t(line)];
  if (!IsRightToLeft() && scrollX_ < 0) scrollX_ = 0;
  if (IsRightToLeft() && scrollX_ > 0) scrollX_ = 0;
  if (l.width <= InnerWidth()) scrollX_ = 0;
}

// Gives the character's box in client coordinates. A line end, the end of the text or a character
// without a width of its own gets a box of average width, on the side towards which the text runs.
Rect TextField::CharRect(size_t pos) {
  EnsureLayout();
  const size_t spos = ToShown(Snap(pos));
  const int line = LineOfShown(spos);
  const Line& l = lines_[size_t(line)];
  const int lh = LineHeight();
  const int y = TextTop() + (line - firstLine_) * lh;
  auto it = std::lower_bound(l.units.begin(), l.units.end(), spos, [](const Unit& u, size_t p) { return u.pos < p; });
  if (it != l.units.end() && it->pos == spos && it->right > it->left)
    return {l.x - scrollX_ + it->left, y, l.x - scrollX_ + it->right, y + lh};
  const FieldFont* f = FontOrNull();
  const int w = std::max(1, f ? f->GetMetrics().aveCharWidth : 8);
  const int x = CaretX(l, spos);
  const bool leftward = it != l.units.end() && it->pos == spos ? it->rtl : (l.units.empty() ? IsRightToLeft() : l.units.back().rtl);
  return leftward ? Rect{x - w, y, x, y + lh} : Rect{x, y, x + w, y + lh};
}

Point TextField::PosFromChar(size_t pos) {
  EnsureLayout();
  const size_t spos = ToShown(Snap(pos));
  const int line = LineOfShown(spos);
  return {CaretX(lines_[size_t(line)], spos), TextTop() + (line - firstLine_) * LineHeight()};
}

size_t TextField::CharFromPos(Point p) {
  EnsureLayout();
  const int lh = LineHeight();
  const int dy = p.y - TextTop();
  // Above the text the division must round away from zero: with lines of 16, dy = -1 gives -(16 /
  // 16) = -1, the line above, where plain division would give the first line.
  int line = firstLine_ + (dy >= 0 ? dy / lh : -((-dy + lh - 1) / lh));
  line = std::clamp(line, 0, int(lines_.size()) - 1);
  return Snap(FromShown(HitLine(lines_[size_t(line)], p.x)));
}

int TextField::TextWidth(const std::string& cp) const {
  const FieldFont* f = FontOrNull();
  return f && !cp.empty() ? f->Shape(base::ToUtf16(codePage_, cp)).width : 0;
}

Rect TextField::MarkRect() {
  if (!mark_) return {};
  // An ellipse through the corners of the character's box and 2 pixels out, so that the ring
  // goes round the character and never over it; at least half as wide as high.
  const Rect ch = CharRect(*mark_);
  const double a = ch.Width() / 2.0, b = ch.Height() / 2.0;
  // 1.415 is just over the square root of two, the factor that takes an ellipse through its box's
  // corners. A 10 by 16 box gives rx = 8 + 2 = 10 and ry = 12 + 2 = 14.
  const int rx = int(std::ceil(std::max(a * 1.415, b * 0.7))) + 2, ry = int(std::ceil(b * 1.415)) + 2;
  const int cx = (ch.left + ch.right) / 2, cy = (ch.top + ch.bottom) / 2;
  return {cx - rx, cy - ry, cx + rx + 1, cy + ry + 1};
}

void TextField::SetMark(std::optional<size_t> pos) {
  if (pos) pos = Snap(*pos);
  mark_ = pos;
  Invalidate(false);
}

void TextField::UpdateInputRect() {
  Desktop* d = Desktop::Current();
  // A field without the focus must not move the input rectangle of the one that has it.
  if (!d || !IsCreated() || GetFocus() != this) return;
  // The start of the selection is where a composition is shown, so this is used rather than the
  // caret.
  const Point p = PosFromChar(GetSel().first);
  d->SetTextInputRect(ClientToScreen(Rect(p.x, p.y, p.x + 1, p.y + LineHeight())));
}

// ------------------------------------------------------------------ painting

void TextField::OnPaint() {
  PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  const Rect client = GetClientRect();
  c.FillSolidRect(client, paper_);
  EnsureLayout();
  const FieldFont* font = FontOrNull();
  const int lh = LineHeight();
  // A second canvas with its own clip: text, selection and caret stay inside the border, while the
  // mark and the frame are drawn on `c` itself.
  gfx::Canvas inner(c);
  inner.IntersectClip(border_ ? client.Inflate(-1, -1) : client);
  const gfx::Color ink = IsWindowEnabled() ? ink_ : gfx::RGB(128, 128, 128);
  // Selection and composition, in shown positions.
  auto [lo, hi] = GetSel();
  size_t slo = lo, shi = hi, clo = 0, chi = 0;
  if (!composition_.empty()) {
    // The composition hides the selection, so the highlighted range is made empty and the
    // underlined range takes over.
    slo = shi = 0;
    clo = lo;
    chi = lo + composition_.size();
  }
  const bool focused = GetFocus() == this;
  const int vis = VisibleLineCount();
  // One line beyond the whole ones is drawn too, as the bottom line may be partly visible.
  for (int i = firstLine_; i < int(lines_.size()) && i <= firstLine_ + vis; ++i) {
    const Line& l = lines_[size_t(i)];
    const int y = TextTop() + (i - firstLine_) * lh;
    const int x0 = l.x - scrollX_;
    std::vector<Rect> selected;
    for (const Unit& u : l.units)
      if (u.pos >= slo && u.pos < shi) selected.push_back({x0 + u.left, y, x0 + u.right, y + lh});
    for (const Rect& r : selected) inner.FillSolidRect(r, selPaper_);
    if (font && !l.u16.empty()) {
      font->Draw(inner, x0, y, l.u16, ink);
      // The whole line is drawn again, clipped to each selected box, instead of drawing the
      // selected characters alone; joined letters and their positions thus stay the same.
      for (const Rect& r : selected) {
        gfx::Canvas sc(inner);
        sc.IntersectClip(r);
        font->Draw(sc, x0, y, l.u16, selInk_);
      }
    }
    if (font)
      for (const Unit& u : l.units)
        if (u.pos >= clo && u.pos < chi) {
          const int base = y + font->GetMetrics().ascent + 1;
          inner.FillSolidRect({x0 + u.left, base, x0 + u.right, base + 1}, ink);
        }
  }
  if (focused && IsWindowEnabled()) {
    size_t spos = ToShown(caret_);
    if (!composition_.empty()) {
      // The input method's own caret inside its composition.
      size_t k = 0, at = 0;
      // A cursor of -1 becomes the largest count, so the walk runs to the composition's end. The
      // cursor counts characters, so bytes are skipped a character at a time.
      const size_t want = compCursor_ < 0 ? std::string::npos : size_t(compCursor_);
      while (at < composition_.size() && k < want) {
        at = base::NextCharPos(codePage_, composition_, at);
        ++k;
      }
      spos = lo + at;
    }
    const int line = LineOfShown(spos);
    const int y = TextTop() + (line - firstLine_) * lh;
    int x = CaretX(lines_[size_t(line)], spos);
    // Keeps the caret visible when hanging blanks carry its position past the edge.
    x = std::clamp(x, 0, std::max(0, client.Width() - 2));
    inner.FillSolidRect({x, y, x + 1, y + lh}, ink);
  }
  if (mark_) {
    const Rect r = MarkRect();
    gfx::Pen old = c.SelectPen(gfx::Pen{gfx::PS_SOLID, 2, gfx::RGB(255, 0, 0)});
    gfx::Brush oldBrush = c.SelectBrush(gfx::Brush::Hollow());
    c.Ellipse(r);
    c.SelectPen(old);
    c.SelectBrush(oldBrush);
  }
  if (border_) c.FrameRect(client, gfx::Brush::Solid(ink_));
}

// ------------------------------------------------------------------ input

int TextField::OnCreate() {
  // Text given before the window was created may hold other line ends or control characters.
  const std::string t = Normalise(GetText());
  if (t != GetText()) SetWindowText(t);
  return 0;
}

void TextField::OnSize(int, int) {
  // A repaint is enough: EnsureLayout compares the width and wraps again if it changed.
  Invalidate(false);
}

bool TextField::PreTranslateMessage(MSG* msg) {
  // Return makes a new line here rather than ending the dialog around the field.
  if (msg->hwnd == GetSafeHwnd() && msg->message == WM_KEYDOWN && msg->wParam == WPARAM(VK_RETURN) && multiLine_ &&
      !readOnly_ && IsWindowEnabled()) {
    // During a composition Return adds no line, but it is still taken here so that the dialog does
    // not act on it.
    if (composition_.empty()) Insert("\r\n", true);
    return true;
  }
  return false;
}

void TextField::OnKeyDown(UINT vk, UINT, UINT) {
  if (!composition_.empty()) return;  // the input method has the keys
  const unsigned mods = Desktop::Current() ? Desktop::Current()->KeyModifiers() : 0;
  const bool shift = mods & MK_SHIFT, ctrl = mods & MK_CONTROL;
  EnsureLayout();
  auto [lo, hi] = GetSel();
  const size_t size = GetText().size();
  switch (int(vk)) {
    case VK_LEFT:
    case VK_RIGHT: {
      // "Forward" is towards the end of the text: in a right-to-left field that is the Left key.
      const bool forward = (int(vk) == VK_RIGHT) != IsRightToLeft();
      // A plain arrow with a selection just closes it, at the end lying in the arrow's direction.
      if (!shift && lo != hi && !ctrl) {
        MoveCaret(forward ? hi : lo, false);
        break;
      }
      const size_t to = ctrl ? (forward ? WordEnd(caret_) : WordStart(caret_)) : (forward ? NextPos(caret_) : PrevPos(caret_));
      MoveCaret(to, shift);
      break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // No conversion with ToShown is needed in this method: it returned above if a composition is
      // active, so text and shown offsets are the same.
      const int line = LineOfShown(caret_);
      const int step = (int(vk) == VK_UP || int(vk) == VK_DOWN) ? 1 : VisibleLineCount();
      const int dir = (int(vk) == VK_UP || int(vk) == VK_PRIOR) ? -1 : 1;
      const int target = std::clamp(line + dir * step, 0, int(lines_.size()) - 1);
      if (target == line) {
        if (!shift && lo != hi) MoveCaret(caret_, false);
        break;
      }
      // Remembered at the first vertical move and used for those that follow, so passing through a
      // short line does not pull the caret to the left for good.
      if (goalX_ < 0) goalX_ = CaretX(lines_[size_t(line)], caret_);
      const int goal = goalX_;
      if (step > 1) {
        // Page keys move the view by as many lines as the caret, which keeps the caret at about
        // the same height in the field.
        firstLine_ = std::clamp(firstLine_ + (target - line), 0, std::max(0, int(lines_.size()) - 1));
        Notify(EN_VSCROLL);
      }
      MoveCaret(HitLine(lines_[size_t(target)], goal), shift, true);
      goalX_ = goal;
      break;
    }
    case VK_HOME:
    case VK_END: {
      if (ctrl) {
        MoveCaret(int(vk) == VK_HOME ? 0 : size, shift);
        break;
      }
      const Line& l = lines_[size_t(LineOfShown(caret_))];
      size_t to = l.start;
      if (int(vk) == VK_END) {
        // A wrapped line ends where the next begins: stay before its last character.
        to = (l.end == l.next && l.end < size) ? PrevPos(l.end) : l.end;
      }
      MoveCaret(to, shift);
      break;
    }
    case VK_BACK:
      if (readOnly_) break;
      if (lo != hi) DeleteRange(lo, hi, true);
      else if (caret_ > 0) DeleteRange(ctrl ? WordStart(caret_) : PrevPos(caret_), caret_, true);
      break;
    case VK_DELETE:
      // Comes before the read-only test because Cut does its own and still copies.
      if (shift) Cut();
      else if (readOnly_) break;
      else if (lo != hi) DeleteRange(lo, hi, true);
      else if (caret_ < size) DeleteRange(caret_, ctrl ? WordEnd(caret_) : NextPos(caret_), true);
      break;
    case VK_INSERT:
      if (ctrl) Copy();
      else if (shift) Paste();
      break;
    default:
      if (!ctrl) break;
      if (vk == 'A') SelectAll();
      else if (vk == 'C') Copy();
      else if (vk == 'X') Cut();
      else if (vk == 'V') Paste();
      break;
  }
}

void TextField::OnChar(UINT ch, UINT, UINT) {
  // The committed text of a composition ends it.
  if (!composition_.empty()) {
    composition_.clear();
    Invalidate(false);
  }
  // Control characters, lone surrogates and values beyond Unicode are refused. Return does not
  // come in this way; PreTranslateMessage inserts the line end.
  if (readOnly_ || ch < 0x20 || ch == 0x7F || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return;
  const std::string cp = base::FromUtf16(codePage_, CodePointToUtf16(ch));
  // What the code page cannot hold is refused rather than typed as a question mark.
  if (cp.empty() || (cp == "?" && ch != '?')) return;
  Insert(cp, true);
}

void TextField::OnImeComposition(const Composition& c) {
  if (readOnly_) return;
  // The text stays as it is; an empty composition ends the overlay. The layout follows by itself,
  // as EnsureLayout compares composition_.
  composition_ = c.utf8.empty() ? std::string() : base::FromUtf8(codePage_, c.utf8);
  compCursor_ = c.cursor;
  Invalidate(false);
  UpdateInputRect();
}

void TextField::OnSetFocus(Window*) {
  Invalidate(false);
  UpdateInputRect();
  Notify(EN_SETFOCUS);
}

void TextField::OnKillFocus(Window*) {
  // An unfinished composition is dropped, not inserted, and the selection it covered shows again.
  composition_.clear();
  dragging_ = false;
  Invalidate(false);
  Notify(EN_KILLFOCUS);
}

void TextField::OnCaptureChanged(Window*) { dragging_ = false; }

void TextField::OnLButtonDown(UINT flags, Point p) {
  if (GetFocus() != this) SetFocus();
  MoveCaret(CharFromPos(p), (flags & MK_SHIFT) != 0);
  dragging_ = true;
  // With the mouse captured, moves outside the field still arrive, which lets OnMouseMove scroll
  // while dragging.
  SetCapture();
}

void TextField::OnMouseMove(UINT, Point p) {
  if (!dragging_) return;
  // Each mouse move above or below the field scrolls one line, before the position is looked up,
  // so the selection grows into the line just revealed.
  if (multiLine_ && p.y < 0 && firstLine_ > 0) LineScroll(-1);
  else if (multiLine_ && p.y >= GetClientRect().Height()) LineScroll(1);
  const size_t pos = CharFromPos(p);
  if (pos != caret_) MoveCaret(pos, true);
}

void TextField::OnLButtonUp(UINT, Point) {
  if (!dragging_) return;
  dragging_ = false;
  if (GetCapture() == this) ReleaseCapture();
}

void TextField::OnLButtonDblClk(UINT, Point p) {
  // The word (or the run of blanks) under the point.
  const std::string& t = GetText();
  const size_t pos = CharFromPos(p);
  // A point past the text or on a line end selects nothing.
  if (pos >= t.size() || t[pos] == '\r') return;
  const std::vector<size_t> v = Stops(codePage_, t);
  size_t k = size_t(std::lower_bound(v.begin(), v.end(), pos) - v.begin());
  const bool blank = IsBlank(t[v[k]]);
  // Blanks match blanks and other characters match each other, but not line ends: in "ab  cd" a
  // double click at 2 selects 2 to 4.
  auto same = [&](size_t j) { return t[v[j]] != '\r' && IsBlank(t[v[j]]) == blank; };
  size_t a = k, b = k;
  while (a > 0 && same(a - 1)) --a;
  while (b < v.size() && same(b)) ++b;
  anchor_ = v[a];
  caret_ = b < v.size() ? v[b] : t.size();
  goalX_ = -1;
  ScrollToCaret(true);
  UpdateInputRect();
  Invalidate(false);
}

bool TextField::OnMouseWheel(UINT, int delta, Point) {
  if (!multiLine_) return false;
  const int before = firstLine_;
  // Three lines for each 120 of delta; a positive delta scrolls back towards the start.
  LineScroll(-(delta / 120) * 3);
  if (firstLine_ != before) Notify(EN_VSCROLL);
  return true;
}

}  // namespace ui
