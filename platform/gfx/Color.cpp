/*
 * Finds the table entry closest to a colour and overwrites ranges of palette entries. One template
 * serves both picture tables and logical palettes, and the range writers skip positions outside
 * the palette.
 */
#include "platform/gfx/Color.h"

namespace gfx {

namespace {
template <class E>
int Nearest(const E* t, int n, Color c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < n; ++i) {
    long dr = t[i].red - r, dg = t[i].green - g, db = t[i].blue - b;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the first of equally near entries; -1 marks that nothing has
    // been measured yet.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}
}  // namespace

int NearestQuad(const RgbQuad* table, int n, Color c) { return Nearest(table, n, c); }

int Palette::NearestIndex(Color c) const { return Nearest(entries_.data(), Size(), c); }

int Palette::Animate(int first, int count, const PaletteEntry* from) {
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    int k = first + i;
    if (k < 0 || k >= Size() || !(entries_[k].flags & PC_RESERVED)) continue;
    entries_[k] = from[i];
    // Keeps the entry open to later animation even when the incoming flags lack this bit.
    entries_[k].flags |= PC_RESERVED;
    ++changed;
  }
  return changed;
}

void Palette::Set(int first, int count, const PaletteEntry* from) {
  for (int i = 0; i < count; ++i) {
    int k = first + i;
    if (k >= 0 && k < Size()) entries_[k] = from[i];
  }
}

}  // namespace gfx
