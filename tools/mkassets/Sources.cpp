/*
 * Turns the text sources of palettes, textures and cursors into colour tables, specifications and
 * pictures. The readers load a file as lines, split these into words and check each number and
 * colour, and the first bad one ends the reading with a SourceError. Palette and texture files may
 * hold blank and comment lines, but in a cursor file each line after the first is a row of pixels.
 * MakeTexture paints from a specification alone: it reseeds the shared random generator, so a
 * texture does not depend on those made before it.
 */
#include "tools/mkassets/Sources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/base/Random.h"
#include "platform/ui/Desktop.h"

namespace mkassets {

namespace {
// Blank lines are kept, because the index gives the line number in messages and the row in a
// cursor. A trailing carriage return is dropped, so files with Windows line ends read the same and
// cursors do not gain a column.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SourceError(path + ": cannot be read");
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
  }
  return v;
}

// Only a '#' in the first column empties the line. Elsewhere it is kept, since colours begin with
// it, so a remark after the entries would count as more words.
std::vector<std::string> Words(const std::string& line) {
  std::string s = line.substr(0, line.find('#') == 0 ? 0 : line.size());
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Blank lines count as comments, and a '#' may be indented.
bool Comment(const std::string& l) {
  auto p = l.find_first_not_of(" \t");
  return p == std::string::npos || l[p] == '#';
}

std::string Where(const std::string& path, size_t line) { return path + ":" + std::to_string(line + 1); }

// Accepts a number only if it uses the whole word: stoi alone would read "12x" as 12. A word with
// no digits or a value too large for int makes stoi throw, and that ends in the same error as a
// value outside lo to hi.
int Number(const std::string& s, const std::string& where, int lo, int hi) {
  try {
    size_t used = 0;
    int v = std::stoi(s, &used);
    if (used == s.size() && v >= lo && v <= hi) return v;
  } catch (const std::exception&) {
  }
  throw SourceError(where + ": expected a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found '" + s + "'");
}

// Goes from a at num 0 to b at num equal to den, with each channel truncated: from 0 to 255 at 1
// of 2 gives 127. A den of 0, from a range of one entry, gives a.
gfx::Color Mix(gfx::Color a, gfx::Color b, int num, int den) {
  auto ch = [&](int x, int y) { return den ? x + (y - x) * num / den : x; };
  return gfx::RGB(ch(gfx::GetRValue(a), gfx::GetRValue(b)), ch(gfx::GetGValue(a), gfx::GetGValue(b)),
                  ch(gfx::GetBValue(a), gfx::GetBValue(b)));
}
}  // namespace

gfx::Color ParseColour(const std::string& s, const std::string& where) {
  // Length and digits are checked first, so the conversion below has exactly six hex digits to
  // read.
  if (s.size() != 7 || s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), ::isxdigit))
    throw SourceError(where + ": expected a colour #RRGGBB, found '" + s + "'");
  unsigned v = unsigned(std::stoul(s.substr(1), nullptr, 16));
  return gfx::RGB(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
}

PaletteSet ReadPalettes(const std::string& path) {
  PaletteSet set;
  auto lines = Lines(path);
  for (size_t n = 0; n < lines.size(); ++n) {
    if (Comment(lines[n])) continue;
    auto w = Words(lines[n]);
    std::string where = Where(path, n);
    if (w.size() < 2) throw SourceError(where + ": expected a name and entries");
    // Lines with the same name fill one table, and a later line overwrites the entries it shares
    // with an earlier one. The map sorts by name, so order is what keeps the sequence of the file;
    // mkassets takes the first as its base palette.
    if (!set.tables.count(w[0])) {
      set.order.push_back(w[0]);
      set.tables[w[0]] = {};
    }
    auto& t = set.tables[w[0]];
    if (w[1] == "static") {
      const auto& s = ui::StaticColors();
      // The first ten static colours go to entries 0 to 9 and the other ten to 246 to 255, the two
      // ends that Windows reserves on a 256-colour display.
      for (int i = 0; i < 10; ++i) t[size_t(i)] = s[size_t(i)].ToQuad();
      for (int i = 0; i < 10; ++i) t[size_t(246 + i)] = s[size_t(10 + i)].ToQuad();
      continue;
    }
    auto dash = w[1].find('-');
    if (dash == std::string::npos) throw SourceError(where + ": expected FIRST-LAST, found '" + w[1] + "'");
    // The lower limit for last is first, so a reversed range such as 200-100 is refused.
    int first = Number(w[1].substr(0, dash), where, 0, 255), last = Number(w[1].substr(dash + 1), where, first, 255);
    if (w.size() == 3 && w[2] == "cube") {
      // 4 reds, 6 greens and 4 blues make 96. The steps of 85 and 51 both reach 255 exactly, and
      // blue changes fastest, so the next red begins 24 entries on.
      if (last - first + 1 != 96) throw SourceError(where + ": a cube takes 96 entries");
      int k = first;
      for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 4; ++b) t[size_t(k++)] = gfx::RgbQuad::From(gfx::RGB(r * 85, g * 51, b * 85));
      continue;
    }
    if (w.size() != 3 && w.size() != 4) throw SourceError(where + ": expected one or two colours");
    gfx::Color a = ParseColour(w[2], where), b = w.size() == 4 ? ParseColour(w[3], where) : a;
    // Both ends are included: for 10-14 from black to white, entry 12 gets 255 * 2 / 4 = 127. With
    // a single colour b equals a and the range is flat.
    for (int i = first; i <= last; ++i) t[size_t(i)] = gfx::RgbQuad::From(Mix(a, b, i - first, last - first));
  }
  // Guarantees at least one name in order, which lets a caller take order[0].
  if (set.order.empty()) throw SourceError(path + ": no palette");
  return set;
}

std::vector<TextureSpec> ReadTextures(const std::string& path) {
  std::vector<TextureSpec> v;
  auto lines = Lines(path);
  for (size_t n = 0; n < lines.size(); ++n) {
    if (Comment(lines[n])) continue;
    auto w = Words(lines[n]);
    std::string where = Where(path, n);
    if (w.size() != 6) throw SourceError(where + ": expected NAME WIDTH HEIGHT #COLOUR1 #COLOUR2 SEED");
    TextureSpec t;
    t.name = w[0];
    t.width = Number(w[1], where, 1, 1024);
    t.height = Number(w[2], where, 1, 1024);
    t.c1 = ParseColour(w[3], where);
    t.c2 = ParseColour(w[4], where);
    t.seed = unsigned(Number(w[5], where, 0, 1 << 30));
    v.push_back(t);
  }
  return v;
}

// The random draws are part of the result: one for each row first, then one for each pixel, left
// to right and top to bottom. Changing their number or order changes the picture made from the
// same seed.
gfx::Img MakeTexture(const TextureSpec& t) {
  base::Srand(t.seed);
  std::vector<int> fibre(size_t(t.height));
  for (auto& f : fibre) f = base::Rand() % 100;
  gfx::Img img(t.width, t.height, 24);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      // Three parts of the row's value to two parts of noise give horizontal streaks. A row value
      // of 50 with noise 20 gives (150 + 40) / 5 = 38. The largest result is 99, the denominator
      // passed to Mix, so c2 can be reached but not passed.
      int mix = (fibre[size_t(y)] * 3 + base::Rand() % 100 * 2) / 5;
      img.SetValue(x, y, img.ValueOf(Mix(t.c1, t.c2, mix, 99)));
    }
  return img;
}

ui::Cursor ReadCursor(const std::string& path) {
  auto lines = Lines(path);
  if (lines.empty()) throw SourceError(path + ": empty");
  auto w = Words(lines[0]);
  if (w.size() != 3 || w[0] != "hotspot") throw SourceError(Where(path, 0) + ": expected 'hotspot X Y'");
  // Each line after the hotspot is a row, blank ones included, and the longest row sets the width.
  int h = int(lines.size()) - 1, width = 0;
  for (size_t i = 1; i < lines.size(); ++i) width = std::max(width, int(lines[i].size()));
  // Must precede the hotspot's numbers, whose upper limits are width - 1 and h - 1.
  if (h < 1 || width < 1 || h > 64 || width > 64) throw SourceError(path + ": a cursor is 1 to 64 pixels each way");
  int hx = Number(w[1], Where(path, 0), 0, width - 1), hy = Number(w[2], Where(path, 0), 0, h - 1);
  const gfx::Color key = gfx::RGB(255, 0, 255);
  gfx::Img img(width, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x) {
      const std::string& row = lines[size_t(y) + 1];
      // Rows shorter than the width are filled with blanks, which become transparent below.
      char c = x < int(row.size()) ? row[size_t(x)] : ' ';
      // Any character other than 'X' and '.' gives the key colour, so a mistyped one leaves a
      // transparent pixel and no error.
      img.SetValue(x, y, img.ValueOf(c == 'X' ? gfx::RGB(0, 0, 0) : c == '.' ? gfx::RGB(255, 255, 255) : key));
    }
  img.SetTransparent(key);
  return ui::Cursor(std::move(img), {hx, hy});
}

}  // namespace mkassets
