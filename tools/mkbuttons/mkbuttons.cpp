// mkbuttons OUT_DIR: draws the program's own dialog-button, blank-button, keyboard-key and
// message-icon pictures into OUT_DIR as BMP files named after their resource ("OK.bmp", ...).
// Buttons hold their four states side by side (normal, pressed, hovered, disabled). The dialog
// buttons, the blank text buttons, the keys and the icons are flat shapes in the look's colours
// (flat fills land on one palette entry of an 8-bit display).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/File.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Picture.h"

namespace fs = std::filesystem;

namespace {

using Glyph = void (*)(gfx::Canvas&, const gfx::Rect&, gfx::Color, int);

// Glyphs on a cell `r`, strokes `w` pixels wide, drawn at the scale of a 32-pixel cell times s/2.
void Check(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink, int w) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, w, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, k = r.Width() > 40 ? 3 : 2;
  c.MoveTo(cx - 7 * k / 2, cy);
  c.LineTo(cx - k, cy + 3 * k);
  c.LineTo(cx + 4 * k, cy - 7 * k / 2);
}
void Cross(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink, int w) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, w, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = r.Width() > 40 ? 9 : 6;
  c.MoveTo(cx - d, cy - d);
  c.LineTo(cx + d, cy + d);
  c.MoveTo(cx + d, cy - d);
  c.LineTo(cx - d, cy + d);
}
void Query(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink, int w) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, w, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, k = r.Width() > 40 ? 3 : 2;
  c.MoveTo(cx - 5 * k / 2, cy - 5 * k / 2);
  c.LineTo(cx - k, cy - 4 * k);
  c.LineTo(cx + 3 * k / 2, cy - 4 * k);
  c.LineTo(cx + 5 * k / 2, cy - 5 * k / 2);
  c.LineTo(cx, cy);
  c.LineTo(cx, cy + 3 * k / 2);
  c.FillSolidRect({cx - k / 2 - 1, cy + 3 * k, cx + k / 2 + 1, cy + 3 * k + k + 1}, ink);
}

// The look's colours (assets/README.md).
constexpr gfx::Color kInk = gfx::RGB(0x1b, 0x49, 0x65), kSky = gfx::RGB(0x5f, 0xa8, 0xd3),
                     kMist = gfx::RGB(0xca, 0xe9, 0xff), kWhite = gfx::RGB(0xff, 0xff, 0xff),
                     kGrey = gfx::RGB(0x9a, 0xa5, 0xb1), kLine = gfx::RGB(0xdb, 0xe7, 0xf0),
                     kSun = gfx::RGB(0xff, 0xd1, 0x66), kWrong = gfx::RGB(0xd1, 0x49, 0x5b);

// Whether (x, y) lies inside the rounded rectangle `r` with corners of radius `rad`.
bool Inside(const gfx::Rect& r, int rad, double x, double y) {
  if (x < r.left || y < r.top || x >= r.right || y >= r.bottom) return false;
  double cx = std::clamp(x, double(r.left + rad), double(r.right - rad));
  double cy = std::clamp(y, double(r.top + rad), double(r.bottom - rad));
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= double(rad) * rad;
}

// One cell of a command button in the look: a rounded square on the dialog's white, outlined.
void Cell(gfx::Img& img, const gfx::Rect& r, gfx::Color fill, gfx::Color outline, int stroke, int rad) {
  const gfx::Rect shape = r.Inflate(-1, -1);
  const gfx::Rect inner = shape.Inflate(-stroke, -stroke);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      double px = x + 0.5, py = y + 0.5;
      gfx::Color c = kWhite;
      if (Inside(shape, rad, px, py)) c = Inside(inner, std::max(rad - stroke, 1), px, py) ? fill : outline;
      img.SetValue(x, y, img.ValueOf(c));
    }
}

// Four states: normal (white, ink outline), pressed (ink, white glyph moved 1 pixel), hovered
// (mist, sky outline), disabled (line fill, grey outline and glyph).
gfx::Img Button(int cellW, int h, Glyph g) {
  gfx::Img img(cellW * 4, h, 24);
  const bool big = cellW > 40;
  const int rad = big ? 10 : 7, stroke = big ? 3 : 2, line = big ? 4 : 3;
  struct State {
    gfx::Color fill, outline, glyph;
    int stroke;
  };
  const State states[4] = {{kWhite, kInk, kInk, stroke}, {kInk, kInk, kWhite, stroke},
                           {kMist, kSky, kInk, stroke + 1}, {kLine, kGrey, kGrey, stroke}};
  gfx::Canvas c(img);
  for (int s = 0; s < 4; ++s) {
    gfx::Rect r{s * cellW, 0, (s + 1) * cellW, h};
    Cell(img, r, states[s].fill, states[s].outline, states[s].stroke, rad);
    if (g) g(c, s == 1 ? r.Offset(1, 1) : r, states[s].glyph, line);
  }
  return img;
}

// The blank text buttons and keyboard keys: the program draws their caption over each state, black
// on the normal one, white on the pressed and hovered ones, grey on the disabled one, so the fills
// are those that carry it: white, ink, sky, line.
gfx::Img Blank4(int cellW, int h) {
  gfx::Img img(cellW * 4, h, 24);
  const int rad = h >= 32 ? 6 : 4;
  const struct {
    gfx::Color fill, outline;
    int stroke;
  } states[4] = {{kWhite, kInk, 2}, {kInk, kInk, 2}, {kSky, kSky, 3}, {kLine, kGrey, 2}};
  for (int s = 0; s < 4; ++s)
    Cell(img, {s * cellW, 0, (s + 1) * cellW, h}, states[s].fill, states[s].outline, states[s].stroke, rad);
  return img;
}

// Icons 32 x 32 side by side: information, exclamation, stop, question; the mask is 1 bit, white
// (1) where the icon is transparent. Flat shapes in the look's colours.
void Icons(gfx::Img& icons, gfx::Img& mask) {
  icons.Create(128, 32, 24);
  mask.Create(128, 32, 1);
  gfx::Canvas c(icons), m(mask);
  c.FillSolidRect(icons.GetRect(), kWhite);
  m.FillSolidRect(mask.GetRect(), gfx::RGB(255, 255, 255));
  const gfx::Color black = gfx::RGB(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    gfx::Rect r{i * 32 + 1, 1, i * 32 + 31, 31};
    if (i == 1) {
      // A sun triangle with round corners, an ink mark.
      for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        int half = (y - r.top) / 2 + 1;
        c.FillSolidRect({r.left + 15 - half, y, r.left + 15 + half, y + 1}, kSun);
        m.FillSolidRect({r.left + 15 - half, y, r.left + 15 + half, y + 1}, black);
      }
      c.FillSolidRect({r.left + 13, r.top + 9, r.left + 17, r.top + 20}, kInk);
      c.FillSolidRect({r.left + 13, r.top + 22, r.left + 17, r.top + 26}, kInk);
      continue;
    }
    const gfx::Color fill = i == 2 ? kWrong : kInk;
    c.SelectPen(gfx::Pen{gfx::PS_SOLID, 1, fill});
    c.SelectBrush(gfx::Brush::Solid(fill));
    c.Ellipse(r);
    m.SelectPen(gfx::Pen{gfx::PS_SOLID, 1, black});
    m.SelectBrush(gfx::Brush::Solid(black));
    m.Ellipse(r);
    int cx = r.left + 15, cy = r.top + 15;
    if (i == 0) {
      c.FillSolidRect({cx - 2, cy - 3, cx + 2, cy + 9}, kWhite);
      c.FillSolidRect({cx - 2, cy - 9, cx + 2, cy - 5}, kWhite);
    } else if (i == 2) {
      Cross(c, r, kWhite, 3);
    } else {
      Query(c, r, kWhite, 3);
    }
  }
}

void Write(const fs::path& p, const gfx::Img& img) { base::WriteFileAtomic(p.string(), gfx::EncodeBmp(img)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkbuttons OUT_DIR\n");
    return 2;
  }
  fs::path out = argv[1];
  try {
    fs::create_directories(out);
    // The dialog buttons, and larger ones for the 1024-pixel sets ("10" appended).
    const std::pair<const char*, Glyph> dialog[] = {{"OK", Check}, {"ANNULER", Cross}, {"AIDE", Query}};
    for (const auto& [name, glyph] : dialog) {
      Write(out / (std::string(name) + ".bmp"), Button(31, 32, glyph));
      Write(out / (std::string(name) + "10.bmp"), Button(48, 48, glyph));
    }
    for (int k = 1; k <= 3; ++k) Write(out / ("BTNVIDE" + std::to_string(k) + ".bmp"), Blank4(31 * k, 32));
    for (const char* s : {"", "_L"}) {
      Write(out / ("TOUCHE_CLAVIER" + std::string(s) + ".bmp"), Blank4(24, 20));
      Write(out / ("TOUCHE_CLAVIER10" + std::string(s) + ".bmp"), Blank4(41, 32));
    }
    gfx::Img icons, mask;
    Icons(icons, mask);
    Write(out / "ICONSDLG.bmp", icons);
    Write(out / "ICONSDLGMASK.bmp", mask);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkbuttons: %s\n", e.what());
    return 1;
  }
  return 0;
}
