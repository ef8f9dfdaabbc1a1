#pragma once
// A reader of the rich-text (RTF) subset that the grammar pages are written in.
//
// Model. A document is a list of paragraphs; a paragraph is a list of runs of one character
// format and carries its own indents (twips), tab stops (twips) and alignment. What is read:
// groups, \par and \line, \pard and \plain, \b \i \ul (\ul0, \ulnone), \fs (half-points), \cf
// (colour table index), \f (font table index), \li \fi \ri, \tx and \tab, \ql \qc \qr \qj, the
// font and colour tables, \ansicpg (the code page of 8-bit text), escaped characters (\\ \{ \}
// \'hh \~ \- \_), \u with \uc, and the usual named quotes and dashes. Other destinations (\*,
// \stylesheet, \info, pictures...) are skipped with their groups, \bin's raw bytes with them; other
// control words are ignored.
//
// Damaged input is refused as a whole: no "{\rtf" header, unbalanced braces, a control word or
// parameter too long, a bad \'hh, a group nested deeper or a text, table or paragraph count
// larger than the limits. The reader never reads past its input and its memory stays within the
// limits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Color.h"

namespace text {

struct RtfCharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;  // \fs
  int font = 0;         // \f: a number of the font table
  int color = 0;        // \cf: index of the colour table, 0 the automatic colour
  bool operator==(const RtfCharFormat&) const = default;
};

struct RtfRun {
  RtfCharFormat format;
  std::u16string text;  // '\t' tab, '\n' line break inside the paragraph
};

enum class RtfAlign { Left, Centre, Right, Justify };

struct RtfParagraph {
  std::vector<RtfRun> runs;
  int leftIndent = 0;   // twips
  int firstIndent = 0;  // twips, added to the left indent on the first line (may be negative)
  int rightIndent = 0;  // twips
  std::vector<int> tabs;  // twips from the left edge, ascending
  RtfAlign align = RtfAlign::Left;
};

struct RtfFont {
  int number = 0;
  std::string name;  // UTF-8
  int charset = 0;
};

struct RtfDocument {
  std::vector<RtfFont> fonts;
  std::vector<gfx::Color> colors;  // entry 0 is the automatic colour (RGB 0, 0, 0 when left empty)
  std::vector<RtfParagraph> paragraphs;
  unsigned codePage = 1252;
  // The font of a number (the first font when the number is unknown, an empty name without fonts).
  const RtfFont* Font(int number) const;
  // The colour of a \cf index; `automatic` for 0 or an index outside the table.
  gfx::Color Color(int index, gfx::Color automatic) const;
};

struct RtfLimits {
  size_t maxInput = 4u << 20;       // bytes
  int maxDepth = 64;                // nested groups
  size_t maxText = 1u << 20;        // UTF-16 units of text
  size_t maxParagraphs = 20000;
  size_t maxTableEntries = 1024;    // fonts, colours, tab stops of a paragraph
  size_t maxRunsPerParagraph = 4096;
};

// Reads `in` into `out`; false with the reason in `error` (and `out` emptied) when the input is
// damaged or beyond the limits.
bool ReadRtf(std::string_view in, RtfDocument& out, std::string* error = nullptr, const RtfLimits& limits = {});

}  // namespace text
