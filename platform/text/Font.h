#pragma once
// Fonts: faces found by name, sized and measured the way the screens expect, shaped and drawn.
//
// Model. A `Font` is one face at one size and style, made from a `FontSpec` in the terms of the old
// logical-font description: a face name ("Arial", "Times New Roman", ...; metric-compatible
// Liberation and DejaVu faces stand in for the Windows ones), a height (negative: the em height in
// pixels; positive: the cell height, ascent plus descent), a weight (400 normal, 700 bold), italic,
// an escapement in tenths of a degree and a character set (which picks a face able to show that
// script). `Metrics` are those of the old text metrics: ascent, descent, height, internal and
// external leading, average and maximum character width, all in pixels.
//
// Text comes in as UTF-16 (callers convert their code-page bytes with base::ToUtf16). `Shape` runs
// FriBidi for the visual order and HarfBuzz for joining and positioning, and answers glyphs with
// pen positions; `Render` turns them into coverage values (0..255) handed to a callback, so any
// drawing surface can blend them. Fonts are immutable after creation and may be shared; they are
// not thread-safe (use them from the user-interface thread).
//
// Characters the face has no glyph for are drawn with another installed face that has them, found
// through fontconfig by the characters' coverage, at the same em size and style, on the same
// baseline; their widths are that face's. The font's metrics stay its own face's. Only a character
// that no installed face shows is drawn as the face's missing-glyph box.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace text {

struct FontSpec {
  std::string face = "Arial";
  int height = -16;  // < 0: em height in pixels; > 0: cell height (ascent + descent)
  int weight = 400;
  bool italic = false;
  int escapement = 0;  // tenths of a degree, counter-clockwise
  uint8_t charset = 0; // the old character-set numbers: 0 ANSI, 128 Shift-JIS, 177 Hebrew, 178 Arabic...
};

struct Metrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};

struct Glyph {
  uint32_t index = 0;    // glyph index in the face
  uint32_t cluster = 0;  // offset of the first UTF-16 unit of its character in the logical text
  int x = 0;             // pen position of the glyph origin, 26.6 fixed point, from the run's start
  int y = 0;
  int advance = 0;       // 26.6
  uint8_t face = 0;      // 0: the font's own face; k: the k-th face standing in for characters it lacks
};

struct ShapedRun {
  std::vector<Glyph> glyphs;  // in visual order, left to right
  int width = 0;              // advance of the whole run in pixels (rounded)
  bool rightToLeft = false;   // base direction of the paragraph
  std::vector<uint8_t> levels;  // bidi embedding level of each UTF-16 unit, logical order (odd: right to left)
};

enum class RenderMode { Mono, Gray };

class Font {
 public:
  // Opens the face that best matches `spec`; nullptr only when fontconfig finds no face at all.
  // The fonts made last are kept and given again for an equal FontSpec.
  static std::shared_ptr<Font> Create(const FontSpec& spec);
  ~Font();

  const FontSpec& Spec() const { return spec_; }
  const Metrics& GetMetrics() const { return metrics_; }
  // The family that was actually opened ("Liberation Sans" for "Arial").
  const std::string& FamilyName() const { return family_; }
  const std::string& FilePath() const { return file_; }
  // The character set the opened face can show: the requested one, or 0 (ANSI) when no face for
  // that script was found and a Latin face stands in.
  uint8_t ObtainedCharset() const { return obtainedCharset_; }
  // True when the face has a glyph for every character of `s`.
  bool Covers(const std::u16string& s) const;
  // True when every character of `s` is drawn with a glyph, the font's own or a stand-in face's,
  // none of them the missing-glyph box.
  bool Shows(const std::u16string& s) const;
  // The family of the face that draws `c`: the font's own, a stand-in's, or the own one when no
  // installed face has it.
  std::string FamilyFor(char32_t c) const;

  // Shapes `s`; `extra` pixels are added after every character (letter spacing).
  ShapedRun Shape(const std::u16string& s, int extra = 0) const;
  int MeasureWidth(const std::u16string& s, int extra = 0) const { return Shape(s, extra).width; }
  // Width of each UTF-16 unit's character when drawn alone (the old per-character widths).
  int CharWidth(char16_t c) const;

  // Renders `s` with its top-left cell corner at (x, y) (the baseline lies `ascent` below y),
  // rotated by the escapement around that corner. `plot(px, py, coverage)` is called for every
  // touched pixel.
  void Render(const std::u16string& s, int x, int y, int extra, RenderMode mode,
              const std::function<void(int, int, uint8_t)>& plot) const;

 private:
  Font() = default;
  static std::shared_ptr<Font> Open(const FontSpec& spec);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  FontSpec spec_;
  Metrics metrics_;
  std::string family_;
  std::string file_;
  uint8_t obtainedCharset_ = 0;
};

// The face name that stands in for a Windows face name (the name itself when none is known).
std::string SubstituteFaceName(const std::string& windowsFace);
// Makes a font file available to this program only (not to the rest of the system). False when
// the file is no font.
bool RegisterApplicationFont(const std::string& path);

struct InstalledFace {
  std::string family;
  std::string file;
  int weight = 400;  // old weight scale
  bool italic = false;
};
// Faces of a family (after substitution) that can show the character set.
std::vector<InstalledFace> FindFaces(const std::string& face, uint8_t charset);
// The fontconfig language tag for an old character set ("ja" for 128...), "" for ANSI.
std::string LanguageOfCharset(uint8_t charset);
// A mark drawn on the character before it (an accent typed after its letter, a vowel sign): one
// character with it for the caret and for a font's choice.
bool IsCombiningMark(uint32_t c);
// UTF-8 text with each letter and the marks typed after it made one character where Unicode has
// one ("e" and a combining diaeresis become "ë"); what has none is left as it is.
std::string ComposeMarks(const std::string& utf8);

}  // namespace text
