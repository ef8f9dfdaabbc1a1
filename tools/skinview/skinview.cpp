// skinview SKIN.ECE --set E10|E06|L10|L06 --out F.png [--hover X,Y] [--press X,Y]
// Loads one screen of a skin file into a sprite screen on the headless display of a display set
// and writes the frame as PNG. E sets are 16-bit, L sets 8-bit with the system palette; 10 sets
// are 1024 x 768, 06 sets 640 x 480. --hover moves the mouse to a point of the screen first;
// --press also holds the left button down there (the pressed look; no command is sent).
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "screens/vue/VueSprite.h"

namespace {

struct JeuAffichage {
  int largeur = 0, hauteur = 0, profondeur = 0;
};

std::optional<JeuAffichage> LireJeu(const std::string& s) {
  if (s.size() != 3 || (s[0] != 'E' && s[0] != 'L')) return std::nullopt;
  JeuAffichage j;
  j.profondeur = s[0] == 'E' ? 16 : 8;
  const std::string tag = s.substr(1);
  if (tag == "10") {
    j.largeur = 1024;
    j.hauteur = 768;
  } else if (tag == "06") {
    j.largeur = 640;
    j.hauteur = 480;
  } else {
    return std::nullopt;
  }
  return j;
}

std::optional<gfx::Point> LirePoint(const char* s) {
  int x = 0, y = 0;
  char fin = 0;
  if (std::sscanf(s, "%d,%d%c", &x, &y, &fin) != 2) return std::nullopt;
  return gfx::Point{x, y};
}

int Usage() {
  std::fprintf(stderr, "usage: skinview SKIN.ECE --set E10|E06|L10|L06 --out F.png [--hover X,Y] [--press X,Y]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string skin, out;
  std::optional<JeuAffichage> jeu;
  std::optional<gfx::Point> survol, appui;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--set" && i + 1 < argc) {
      jeu = LireJeu(argv[++i]);
      if (!jeu) return Usage();
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if ((a == "--hover" || a == "--press") && i + 1 < argc) {
      auto p = LirePoint(argv[++i]);
      if (!p) return Usage();
      (a == "--hover" ? survol : appui) = p;
    } else if (!a.empty() && a[0] != '-' && skin.empty()) {
      skin = a;
    } else {
      return Usage();
    }
  }
  if (skin.empty() || out.empty() || !jeu) return Usage();

  try {
    // Virtual time: nothing moves unless asked, so the frame is the same at every run.
    base::ManualClock horloge(1000);
    base::SetClock(&horloge);
    auto backend = std::make_unique<ui::HeadlessBackend>(&horloge, 2000);
    ui::HeadlessBackend* tete = backend.get();
    auto desk = std::make_unique<ui::Desktop>(gfx::Size{jeu->largeur, jeu->hauteur}, jeu->profondeur,
                                              std::move(backend));
    CDibDC buffer;
    buffer.Creer(jeu->largeur, jeu->hauteur, jeu->profondeur);
    if (jeu->profondeur <= 8) buffer.SetPaletteImage(&desk->SystemPalette());
    int rc = 0;
    {
      CVueSprite ecran;
      const gfx::Rect place{0, 0, jeu->largeur, jeu->hauteur};
      if (!ecran.Create(&desk->Root(), place)) {
        std::fprintf(stderr, "skinview: the screen cannot be created\n");
        return 1;
      }
      ecran.Placer(&buffer, 0, 0, place.right, place.bottom, 0, 0);
      try {
        ecran.Charger(skin);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "skinview: %s\n", e.what());
        rc = 1;
      }
      if (rc == 0) {
        desk->ProcessPending();
        if (survol) {
          tete->MouseMove(*survol);
          desk->ProcessPending();
        }
        if (appui) {
          tete->MouseMove(*appui);
          tete->MouseDown(*appui);
          desk->ProcessPending();
        }
        ecran.InvaliderTout();
        desk->ProcessPending();
        desk->UpdateWindows();
        desk->SaveSnapshot(out);
      }
      ecran.DestroyWindow();
    }
    desk.reset();
    base::SetClock(nullptr);
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skinview: %s\n", e.what());
    return 1;
  }
}
