// uidemo [--headless --out FILE.png] [--quit-after MS] [--size WxH] [--ready FILE]
// A small screen of the window kit: a back buffer with a few drawn elements, a child window with a
// sunken frame, a red marker circle and a push button. Headless it writes the frame as PNG; with a
// real window it runs until Escape, the button, or --quit-after milliseconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/Picture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Display.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/FenFille.h"

namespace {

constexpr ui::UINT kQuitTimer = 1;

// The demo screen: composes everything in its back buffer and copies it in OnPaint.
class DemoScreen : public ui::Window {
 public:
  explicit DemoScreen(int depth) : depth_(depth) {}

  void Compose() {
    gfx::Rect c = GetClientRect();
    buffer_.Creer(c.Width(), c.Height(), depth_);
    if (depth_ <= 8) buffer_.SetPaletteImage(&ui::Desktop::Current()->SystemPalette());
    for (int y = 0; y < c.Height(); y += 8)
      buffer_.FillSolidRect({0, y, c.Width(), y + 8}, gfx::PALETTERGB(20 + y * 100 / c.Height(), 60, 120));
    gfx::Rect panel{40, 40, c.Width() - 40, c.Height() / 2};
    buffer_.FillSolidRect(panel, gfx::PALETTERGB(192, 192, 192));
    buffer_.DessinerCadre3D(panel);
    buffer_.DessinerBordure({60, 60, 160, 120}, gfx::PALETTERGB(255, 255, 0), 3);
    buffer_.DessinerSeparateur({60, 130, panel.right - 20, 140});
    buffer_.FillSolidRect({200, 60, 300, 120}, gfx::PALETTERGB(255, 255, 255));
    buffer_.Griser({200, 60, 300, 120});
    buffer_.SelectPen({gfx::PS_SOLID, 3, gfx::PALETTERGB(0, 0, 255)});
    buffer_.Arc({320, 60, 400, 120}, {400, 90}, {360, 60});
    buffer_.SelectPen({gfx::PS_DASH, 1, gfx::PALETTERGB(0, 0, 0)});
    buffer_.MoveTo(60, panel.bottom - 20);
    buffer_.LineTo(panel.right - 20, panel.bottom - 20);
  }

 protected:
  void OnPaint() override {
    ui::PaintDC dc(this);
    gfx::Rect r = dc.PaintRect();
    buffer_.Afficher(dc.Canvas(), r, r.TopLeft());
  }
  void OnTimer(ui::UINT id) override {
    if (id == kQuitTimer) ui::Desktop::Current()->PostQuit(0);
  }
  void OnKeyDown(ui::UINT vk, ui::UINT, ui::UINT) override {
    if (vk == ui::UINT(ui::VK_ESCAPE)) ui::Desktop::Current()->PostQuit(0);
  }
  bool OnCommand(ui::WPARAM w, ui::LPARAM) override {
    if (ui::LOWORD(w) == ui::IDOK) ui::Desktop::Current()->PostQuit(0);
    return true;
  }
  int OnCreate() override {
    Compose();
    button_.Create(this, {GetClientRect().Width() / 2 - 40, GetClientRect().Height() - 70,
                          GetClientRect().Width() / 2 + 40, GetClientRect().Height() - 40},
                   ui::IDOK, "OK");
    circle_.Creer(7, this);
    circle_.CentrerSur(GetClientRect().Width() - 100, GetClientRect().Height() - 100);
    child_.SetBordure(true);
    child_.Creer({440, 60, 560, 120}, this, 8);
    child_.Dessiner(&buffer_, 0, 0, nullptr, nullptr);  // its frame, into the buffer
    return 0;
  }

 private:
  int depth_;
  CDibDC buffer_;
  ui::Button button_;
  CCercle circle_;
  CFenFille child_;
};

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string out, ready;
  int quitAfter = -1, w = 640, h = 480;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") headless = true;
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--quit-after" && i + 1 < argc) quitAfter = std::atoi(argv[++i]);
    else if (a == "--ready" && i + 1 < argc) ready = argv[++i];
    else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) {
    } else {
      std::fprintf(stderr, "usage: uidemo [--headless --out FILE.png] [--quit-after MS] [--size WxH] [--ready FILE]\n");
      return 2;
    }
  }
  if (w < 64 || h < 64 || w > 4096 || h > 4096) {
    std::fprintf(stderr, "uidemo: size out of range\n");
    return 2;
  }
  try {
    auto desk = ui::OpenDisplay({w, h}, 16, headless);
    DemoScreen screen(desk->Depth());
    if (!screen.Create(nullptr, {0, 0, w, h})) {
      std::fprintf(stderr, "uidemo: the screen cannot be created\n");
      return 1;
    }
    if (headless) {
      desk->UpdateWindows();
      if (!out.empty()) desk->SaveSnapshot(out);
      return 0;
    }
    if (quitAfter >= 0) screen.SetTimer(kQuitTimer, ui::UINT(quitAfter));
    desk->UpdateWindows();
    if (!ready.empty()) {
      // Tells a waiting test that the first frame is on the screen.
      if (FILE* f = std::fopen(ready.c_str(), "w")) std::fclose(f);
    }
    desk->Run();
    if (!out.empty()) desk->SaveSnapshot(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uidemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
