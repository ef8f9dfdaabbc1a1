#pragma once
// Colours and palettes.
//
// A `Color` is a Windows COLORREF: 0x00BBGGRR. The high byte is a flag: 0x02 marks a
// palette-relative colour (PALETTERGB), which on a picture with a colour table maps to the nearest
// entry, exactly as a plain RGB value does here; 0x01 (PALETTEINDEX) names an entry by its index.
// `COPAQUE` / `CLR_INVALID` (0xFFFFFFFF) is "no colour".
//
// A `Palette` is a logical palette: up to 256 `PaletteEntry` (red, green, blue, flags) where the
// flag PC_RESERVED marks entries that may be animated. `RgbQuad` is the colour-table entry of a
// picture, in the DIB's byte order (blue, green, red, reserved).
#include <cstdint>
#include <vector>

namespace gfx {

using Color = uint32_t;

constexpr Color RGB(int r, int g, int b) { return Color(uint8_t(r)) | (Color(uint8_t(g)) << 8) | (Color(uint8_t(b)) << 16); }
constexpr Color PALETTERGB(int r, int g, int b) { return 0x02000000u | RGB(r, g, b); }
constexpr Color PALETTEINDEX(int i) { return 0x01000000u | Color(uint16_t(i)); }
constexpr uint8_t GetRValue(Color c) { return uint8_t(c); }
constexpr uint8_t GetGValue(Color c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(Color c) { return uint8_t(c >> 16); }
constexpr Color CLR_INVALID = 0xFFFFFFFFu;
constexpr bool IsPaletteIndex(Color c) { return (c & 0xFF000000u) == 0x01000000u; }
// The colour without its flag byte.
constexpr Color PlainRgb(Color c) { return c & 0x00FFFFFFu; }

struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  constexpr bool operator==(const RgbQuad&) const = default;
  constexpr Color ToColor() const { return RGB(red, green, blue); }
  static constexpr RgbQuad From(Color c) { return {GetBValue(c), GetGValue(c), GetRValue(c), 0}; }
};

constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  constexpr bool operator==(const PaletteEntry&) const = default;
  constexpr Color ToColor() const { return RGB(red, green, blue); }
  static constexpr PaletteEntry From(Color c, uint8_t flags = 0) { return {GetRValue(c), GetGValue(c), GetBValue(c), flags}; }
  static constexpr PaletteEntry From(RgbQuad q, uint8_t flags = 0) { return {q.red, q.green, q.blue, flags}; }
  constexpr RgbQuad ToQuad() const { return {blue, green, red, 0}; }
};

class Palette {
 public:
  Palette() = default;
  explicit Palette(std::vector<PaletteEntry> e) : entries_(std::move(e)) {}
  int Size() const { return int(entries_.size()); }
  const std::vector<PaletteEntry>& Entries() const { return entries_; }
  std::vector<PaletteEntry>& Entries() { return entries_; }
  // Copies `count` entries from `from` into [first, first + count) where they fall inside the
  // palette, as AnimatePalette: only entries marked PC_RESERVED change. Returns the number changed.
  int Animate(int first, int count, const PaletteEntry* from);
  // Sets entries regardless of their flags (SetPaletteEntries).
  void Set(int first, int count, const PaletteEntry* from);
  // Index of the nearest entry to `c` (squared distance in RGB; the lowest index wins ties).
  int NearestIndex(Color c) const;

 private:
  std::vector<PaletteEntry> entries_;
};

// Nearest colour among `n` entries (squared RGB distance, lowest index on ties); 0 when n is 0.
int NearestQuad(const RgbQuad* table, int n, Color c);

}  // namespace gfx
