// Renders sample words of several scripts with the program's font table faces, one line per
// character set, into a PNG: a quick look at whether every script the courses use can be shown.
//   textdemo --out t.png [--depth 8|16]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Picture.h"
#include "screens/fonts/Police.h"

namespace {
// Draws a table of sample words into a picture, one row per character set, and saves it as PNG.
// Each row has a label on the left and, on the right, the word in a face asked for with that
// character set. A set for which the machine has no face is reported and counted, but the run goes
// on and still ends with code 0.
struct Sample {
  uint8_t charset;
  const char* label;
  const char* utf8;
};
// The picture's height and the printed total follow the length of this table, so a new script
// needs only a new entry.
const Sample kSamples[] = {
    {0, "ANSI", "Caf\xC3\xA9 na\xC3\xAFve \xC3\x9F"},
    {161, "Greek", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
    {177, "Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    {178, "Arabic", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
    {204, "Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    {222, "Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
    {128, "Japanese", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
    {134, "Chinese", "\xE4\xBD\xA0\xE5\xA5\xBD"},
};
}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int depth = 16;
  for (int i = 1; i < argc; ++i) {
    // A depth that is not a number becomes 0 through atoi and is refused by the check below.
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--depth") && i + 1 < argc) depth = std::atoi(argv[++i]);
  }
  if (out.empty() || (depth != 8 && depth != 16)) {
    std::fprintf(stderr, "usage: textdemo --out FILE.png [--depth 8|16]\n");
    return 2;
  }
  const int lineHeight = 40;
  // Eight rows of 40 give 320, and the extra 8 leaves a margin of 4 above and below, as y starts
  // at 4.
  gfx::Img img(480, lineHeight * int(std::size(kSamples)) + 8, depth == 8 ? 24 : 16);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), gfx::RGB(255, 255, 255));
  int y = 4, missing = 0;
  for (const Sample& s : kSamples) {
    CPolice label, word;
    label.Creer(true, FaceEntry{"Arial", 1.0f, 0}, 10, false, false, false);
    word.Creer(false, FaceEntry{"Arial", 1.0f, s.charset}, 16, false, false, false);
    label.Dessiner(dc, 8, y + 8, s.label, 0, gfx::RGB(80, 80, 80));
    // The face found may carry another character set than the one asked for. The word is then left
    // out, but the row keeps its label and its height.
    if (word.GetCharset() != s.charset) {
      std::fprintf(stderr, "textdemo: no face for character set %d (%s) on this machine, skipped\n", s.charset, s.label);
      ++missing;
    } else {
      // The samples are kept as UTF-8 and converted to the code page of their character set before
      // drawing.
      const unsigned cp = CodePageDuCharset(s.charset);
      word.Dessiner(dc, 120, y, base::FromUtf8(cp, s.utf8), 0, gfx::RGB(0, 0, 128));
    }
    y += lineHeight;
  }
  gfx::WritePng(img, out);
  std::printf("%s: %zu scripts, %d without a face\n", out.c_str(), std::size(kSamples), missing);
  return 0;
}
