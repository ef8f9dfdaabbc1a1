// mkbuttons OUT_DIR: draws the program's own dialog-button, blank-button, keyboard-key and
// message-icon pictures into OUT_DIR as BMP files named after their resource ("OK.bmp", ...).
// Buttons hold their four states side by side (normal, pressed, hovered, disabled) and use only
// the fixed static colours of an 8-bit display, so they look the same under every palette table.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/File.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"

namespace fs = std::filesystem;

namespace {

// An 8-bit picture whose table is the 20 static colours at their display indices (others black).
gfx::Img Blank(int w, int h) {
  gfx::Img img(w, h, 8);
  std::vector<gfx::RgbQuad> table(256, gfx::RgbQuad{0, 0, 0, 0});
  const auto& st = ui::StaticColors();
  for (size_t i = 0; i < st.size(); ++i) {
    size_t at = i < 10 ? i : 236 + i;
    table[at] = gfx::RgbQuad{st[i].blue, st[i].green, st[i].red, 0};
  }
  img.SetPalette(table);
  return img;
}

using Glyph = void (*)(gfx::Canvas&, const gfx::Rect&, gfx::Color);

void Check(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, 3, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  c.MoveTo(cx - 7, cy);
  c.LineTo(cx - 2, cy + 6);
  c.LineTo(cx + 8, cy - 7);
}
void Cross(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, 3, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  c.MoveTo(cx - 6, cy - 6);
  c.LineTo(cx + 6, cy + 6);
  c.MoveTo(cx + 6, cy - 6);
  c.LineTo(cx - 6, cy + 6);
}
void Query(gfx::Canvas& c, const gfx::Rect& r, gfx::Color ink) {
  c.SelectPen(gfx::Pen{gfx::PS_SOLID, 3, ink});
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  c.MoveTo(cx - 5, cy - 5);
  c.LineTo(cx - 2, cy - 8);
  c.LineTo(cx + 3, cy - 8);
  c.LineTo(cx + 5, cy - 5);
  c.LineTo(cx, cy);
  c.LineTo(cx, cy + 3);
  c.FillSolidRect({cx - 1, cy + 6, cx + 2, cy + 9}, ink);
}

// One raised (or, pressed, sunken) bevelled cell.
void Cell(gfx::Canvas& c, const gfx::Rect& r, int state) {
  const gfx::Color face = state == 2 ? gfx::RGB(255, 251, 240) : gfx::RGB(192, 192, 192);
  const gfx::Color light = gfx::RGB(255, 255, 255), dark = gfx::RGB(128, 128, 128), black = gfx::RGB(0, 0, 0);
  c.FillSolidRect(r, face);
  bool sunk = state == 1;
  gfx::Color tl = sunk ? black : light, br = sunk ? light : black;
  c.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, tl);
  c.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  c.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, br);
  c.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, br);
  c.FillSolidRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, sunk ? face : dark);
  c.FillSolidRect({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, sunk ? face : dark);
}

gfx::Img Button(int cellW, int h, Glyph g, gfx::Color ink) {
  gfx::Img img = Blank(cellW * 4, h);
  gfx::Canvas c(img);
  for (int s = 0; s < 4; ++s) {
    gfx::Rect r{s * cellW, 0, (s + 1) * cellW, h};
    Cell(c, r, s);
    if (g) {
      gfx::Rect gr = s == 1 ? r.Offset(1, 1) : r;
      g(c, gr, s == 3 ? gfx::RGB(128, 128, 128) : ink);
    }
  }
  return img;
}

// Icons 32 x 32 side by side: information, exclamation, stop, question; the mask is 1 bit, white
// (1) where the icon is transparent.
void Icons(gfx::Img& icons, gfx::Img& mask) {
  icons = Blank(128, 32);
  mask.Create(128, 32, 1);
  gfx::Canvas c(icons), m(mask);
  m.FillSolidRect(mask.GetRect(), gfx::RGB(255, 255, 255));
  const gfx::Color white = gfx::RGB(255, 255, 255), black = gfx::RGB(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    gfx::Rect r{i * 32 + 1, 1, i * 32 + 31, 31};
    gfx::Color fill = i == 0 ? gfx::RGB(0, 0, 255) : i == 1 ? gfx::RGB(255, 255, 0) : i == 2 ? gfx::RGB(255, 0, 0) : gfx::RGB(0, 128, 0);
    c.SelectPen(gfx::Pen{gfx::PS_SOLID, 1, black});
    c.SelectBrush(gfx::Brush::Solid(fill));
    m.SelectPen(gfx::Pen{gfx::PS_SOLID, 1, black});
    m.SelectBrush(gfx::Brush::Solid(black));
    if (i == 1) {
      std::vector<gfx::Point> tri{{r.left + 15, r.top}, {r.right, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left + 15, r.top}};
      c.SelectPen(gfx::Pen{gfx::PS_SOLID, 2, black});
      c.Polyline(tri);
      for (int y = r.top + 2; y < r.bottom - 2; ++y) {
        int half = (y - r.top) / 2;
        c.FillSolidRect({r.left + 15 - half + 1, y, r.left + 15 + half, y + 1}, fill);
        m.FillSolidRect({r.left + 15 - half - 1, y - 1, r.left + 16 + half + 1, y + 1}, black);
      }
      m.FillSolidRect({r.left - 1, r.bottom - 3, r.right + 1, r.bottom}, black);
      c.FillSolidRect({r.left + 14, r.top + 9, r.left + 17, r.top + 20}, black);
      c.FillSolidRect({r.left + 14, r.top + 23, r.left + 17, r.top + 26}, black);
      continue;
    }
    c.Ellipse(r);
    m.Ellipse(r);
    int cx = r.left + 15, cy = r.top + 15;
    if (i == 0) {
      c.FillSolidRect({cx - 2, cy - 3, cx + 2, cy + 9}, white);
      c.FillSolidRect({cx - 2, cy - 9, cx + 2, cy - 5}, white);
    } else if (i == 2) {
      Cross(c, r, white);
    } else {
      Query(c, r, white);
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
    Write(out / "OK.bmp", Button(31, 32, Check, gfx::RGB(0, 128, 0)));
    Write(out / "ANNULER.bmp", Button(31, 32, Cross, gfx::RGB(128, 0, 0)));
    Write(out / "AIDE.bmp", Button(31, 32, Query, gfx::RGB(0, 0, 128)));
    for (int k = 1; k <= 3; ++k) Write(out / ("BTNVIDE" + std::to_string(k) + ".bmp"), Button(31 * k, 32, nullptr, 0));
    for (const char* s : {"", "_L"}) {
      Write(out / ("TOUCHE_CLAVIER" + std::string(s) + ".bmp"), Button(24, 20, nullptr, 0));
      Write(out / ("TOUCHE_CLAVIER10" + std::string(s) + ".bmp"), Button(41, 32, nullptr, 0));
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
