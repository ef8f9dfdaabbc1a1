#include "platform/ui/MessageWindow.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/text/Font.h"
#include "platform/ui/Display.h"
#include "platform/ui/sdl/SdlBackend.h"

extern char** environ;

namespace ui {

const char* const kMessageWindowProgram = "vls-message";

namespace {

// The look's colours (0xRRGGBB).
constexpr uint32_t kInk = 0x1b4965, kSky = 0x5fa8d3, kMist = 0xcae9ff, kWhite = 0xffffff, kSun = 0xffd166,
                   kText = 0x14213d;

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A cut inside `word` that splits no character: not inside a surrogate pair, not before a mark.
size_t CutAt(const std::u16string& word, size_t k) {
  while (k > 1 && k < word.size() &&
         ((word[k] >= 0xDC00 && word[k] <= 0xDFFF) || text::IsCombiningMark(word[k])))
    --k;
  return k;
}

// The window's picture, 32-bit 0xRRGGBB pixels.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  void Fill(int x, int y, int cw, int ch, uint32_t c) {
    for (int j = std::max(0, y); j < std::min(h, y + ch); ++j)
      for (int i = std::max(0, x); i < std::min(w, x + cw); ++i) px[size_t(j) * size_t(w) + size_t(i)] = c;
  }
  void Outline(int x, int y, int cw, int ch, int t, uint32_t c) {
    Fill(x, y, cw, t, c);
    Fill(x, y + ch - t, cw, t, c);
    Fill(x, y, t, ch, c);
    Fill(x + cw - t, y, t, ch, c);
  }
  void Text(const text::Font& f, const std::u16string& s, int x, int y, uint32_t c) {
    f.Render(s, x, y, 0, text::RenderMode::Gray, [&](int px_, int py, uint8_t a) {
      if (px_ < 0 || py < 0 || px_ >= w || py >= h || a == 0) return;
      uint32_t& d = px[size_t(py) * size_t(w) + size_t(px_)];
      auto mix = [&](int sh) {
        const uint32_t fg = (c >> sh) & 0xFF, bg = (d >> sh) & 0xFF;
        return ((fg * a + bg * (255u - a)) / 255u) << sh;
      };
      d = mix(16) | mix(8) | mix(0);
    });
  }
};

std::u16string CutAtStart(const text::Font& f, std::u16string s, int width) {
  if (f.MeasureWidth(s) <= width) return s;
  while (!s.empty() && f.MeasureWidth(u"..." + s) > width) s.erase(0, CutAt(s, 1));
  return u"..." + s;
}

}  // namespace

std::vector<std::u16string> WrapMessage(const std::u16string& text, int width,
                                        const std::function<int(const std::u16string&)>& measure) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find(u'\n', from);
    std::u16string paragraph = text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    std::u16string line;
    size_t at = 0;
    while (at <= paragraph.size()) {
      size_t blank = paragraph.find(u' ', at);
      if (blank == std::u16string::npos) blank = paragraph.size();
      std::u16string word = paragraph.substr(at, blank - at);
      at = blank + 1;
      if (word.empty() && line.empty()) continue;
      const std::u16string joined = line.empty() ? word : line + u' ' + word;
      if (measure(joined) <= width) {
        line = joined;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      // A word wider than a line (a path): cut after the last separator that fits, else where
      // the line is full.
      while (word.size() > 1 && measure(word) > width) {
        size_t fit = 0, separator = 0;
        for (size_t k = 1; k <= word.size() && measure(word.substr(0, k)) <= width; ++k) {
          fit = k;
          if (IsSeparator(word[k - 1])) separator = k;
        }
        const size_t cut = CutAt(word, std::max<size_t>(separator > 0 ? separator : fit, 1));
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line = word;
    }
    lines.push_back(line);
    if (end == std::u16string::npos) break;
    from = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

// The box is drawn here rather than left to SDL's own: that one is as wide as the text's longest
// line (a path ran off a 640 x 480 screen with its button), draws with the X server's core fonts
// (other alphabets came out as another code page's letters) and never takes the keyboard's focus,
// so with no window manager Return and Escape went to whatever lay under the pointer.
int ShowMessageWindowHere(const std::string& title, const std::string& message, UINT style) {
  if (!StartSdlVideo(nullptr)) return -1;
  // A box on a driver that draws nowhere (even one asked for) would wait for an answer nobody
  // can give.
  if (const char* d = SDL_GetCurrentVideoDriver();
      !d || SDL_strcasecmp(d, "offscreen") == 0 || SDL_strcasecmp(d, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  const bool annuler = (style & 0xF) == MB_OKCANCEL;
  const auto corps = text::Font::Create({"Arial", -15, 400});
  const auto gras = text::Font::Create({"Arial", -15, 700});
  if (!corps || !gras) return -1;
  SDL_Rect ecran{0, 0, 640, 480};
  SDL_GetDisplayUsableBounds(0, &ecran);
  constexpr int kMarge = 20, kBande = 34, kBoutonL = 96, kBoutonH = 32, kEcart = 12;
  const int ligneH = corps->GetMetrics().height + 3;
  const int largeurMax = std::max(160, std::min(520, ecran.w - 2 * kMarge - 16));
  std::vector<std::u16string> lignes =
      WrapMessage(base::Utf8ToUtf16(message), largeurMax, [&](const std::u16string& s) { return corps->MeasureWidth(s); });
  // A text taller than the screen keeps the lines that fit.
  const int lignesMax = std::max(1, (ecran.h - 16 - kBande - 3 * kMarge - kBoutonH) / ligneH);
  if (int(lignes.size()) > lignesMax) {
    lignes.resize(size_t(lignesMax));
    lignes.back() += u"...";
  }
  const int n = annuler ? 2 : 1;
  int largeurTexte = 0;
  for (const auto& l : lignes) largeurTexte = std::max(largeurTexte, corps->MeasureWidth(l));
  const int largeur = std::max({largeurTexte, n * kBoutonL + (n - 1) * kEcart, 280}) + 2 * kMarge;
  const int hauteur = kBande + kMarge + int(lignes.size()) * ligneH + kMarge + kBoutonH + kMarge;
  const std::u16string titre = CutAtStart(*gras, base::Utf8ToUtf16(title), largeur - 24);
  const std::u16string legendes[2] = {u"OK", u"Cancel"};
  const int reponses[2] = {IDOK, IDCANCEL};
  const int fermeture = annuler ? IDCANCEL : IDOK;  // closed by the window manager, or Escape
  // The buttons side by side in the middle, as in the program's own boxes.
  auto bouton = [&](int i) {
    const int rangee = n * kBoutonL + (n - 1) * kEcart;
    return SDL_Rect{(largeur - rangee) / 2 + i * (kBoutonL + kEcart), hauteur - kMarge - kBoutonH, kBoutonL, kBoutonH};
  };

  // The window's own surface, drawn by the X server: an accelerated one would make SDL replace
  // the window with another at the first drawing, under the eyes of whoever looks for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* fenetre = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, largeur, hauteur,
                                         SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!fenetre) return -1;
  // A screen SDL cannot draw on (an 8-bit X visual) gives the window no surface: SDL's own box,
  // drawn by the X server, can still be read there.
  if (!SDL_GetWindowSurface(fenetre)) {
    SDL_DestroyWindow(fenetre);
    const SDL_MessageBoxButtonData seul{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                        IDOK, "OK"};
    const SDL_MessageBoxButtonData deux[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                                              {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
    const SDL_MessageBoxData boite{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), message.c_str(), n,
                                   annuler ? deux : &seul, nullptr};
    int bouton = -1;
    if (SDL_ShowMessageBox(&boite, &bouton) != 0) return -1;
    return bouton == IDOK || bouton == IDCANCEL ? bouton : fermeture;
  }
  int focus = 0, survol = -1, presse = -1;
  Picture image;
  image.w = largeur;
  image.h = hauteur;
  image.px.assign(size_t(largeur) * size_t(hauteur), kWhite);
  auto dessiner = [&] {
    image.Fill(0, 0, largeur, hauteur, kWhite);
    image.Fill(0, 0, largeur, kBande, kInk);
    image.Text(*gras, titre, 12, (kBande - gras->GetMetrics().height) / 2, kWhite);
    image.Outline(0, 0, largeur, hauteur, 2, kInk);
    int y = kBande + kMarge;
    for (const auto& l : lignes) {
      image.Text(*corps, l, kMarge, y, kText);
      y += ligneH;
    }
    for (int i = 0; i < n; ++i) {
      const SDL_Rect r = bouton(i);
      const bool enfonce = presse == i && survol == i;
      const int d = enfonce ? 1 : 0;
      image.Fill(r.x + d, r.y + d, r.w, r.h, enfonce ? kInk : survol == i ? kMist : focus == i ? kSun : kWhite);
      image.Outline(r.x + d, r.y + d, r.w, r.h, survol == i && !enfonce ? 3 : 2, survol == i && !enfonce ? kSky : kInk);
      const int l = corps->MeasureWidth(legendes[i]);
      image.Text(*corps, legendes[i], r.x + d + (r.w - l) / 2, r.y + d + (r.h - corps->GetMetrics().height) / 2,
                 enfonce ? kWhite : kInk);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(fenetre);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(image.px.data(), largeur, hauteur, 32, largeur * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (surface && source) {
      SDL_BlitSurface(source, nullptr, surface, nullptr);
      SDL_UpdateWindowSurface(fenetre);
    }
    if (source) SDL_FreeSurface(source);
  };
  auto sous = [&](int x, int y) {
    for (int i = 0; i < n; ++i) {
      const SDL_Rect r = bouton(i);
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return i;
    }
    return -1;
  };
  // Raised and given the keyboard: with no window manager nobody else does it. Asked again until
  // the focus comes, since a window not yet mapped cannot take it.
  bool aLeFocus = false;
  int demandes = 0;
  auto demanderFocus = [&] {
    if (aLeFocus || demandes >= 40) return;
    ++demandes;
    SDL_RaiseWindow(fenetre);
    SDL_SetWindowInputFocus(fenetre);
  };
  dessiner();
  demanderFocus();
  int reponse = 0;
  while (reponse == 0) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 250)) {
      demanderFocus();
      continue;
    }
    switch (e.type) {
      case SDL_QUIT: reponse = fermeture; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: reponse = fermeture; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: aLeFocus = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: aLeFocus = false; break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            dessiner();
            demanderFocus();
            break;
          case SDL_WINDOWEVENT_LEAVE: survol = -1; dessiner(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_SPACE: reponse = reponses[focus]; break;
          case SDLK_ESCAPE: reponse = fermeture; break;
          case SDLK_TAB: case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
            focus = (focus + 1) % n;
            dessiner();
            break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (const int s = sous(e.motion.x, e.motion.y); s != survol) {
          survol = s;
          dessiner();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          presse = survol = sous(e.button.x, e.button.y);
          if (presse >= 0) focus = presse;
          dessiner();
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          if (presse >= 0 && sous(e.button.x, e.button.y) == presse) reponse = reponses[presse];
          presse = -1;
          dessiner();
        }
        break;
      default: break;
    }
  }
  SDL_DestroyWindow(fenetre);
  return reponse;
}

namespace {

// SDL's X11 box forks to show itself; a fork taken while another thread of ours holds a lock
// (the allocator's, the loader's) leaves the copy waiting on it for ever. The box therefore
// runs in a program of its own, started by exec, which has a single thread. 0 when that program
// is not there: it is built beside the programs (looked for beside the running one, then in the
// program folder the settings name).
std::string ProgrammeDeLaFenetre() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string p = (exe.parent_path() / kMessageWindowProgram).string();
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  const std::string p = base::ProgramDir() + kMessageWindowProgram;
  return ::access(p.c_str(), X_OK) == 0 ? p : std::string();
}

int DansUnProgrammeAPart(const std::string& title, const std::string& text, UINT style) {
  const std::string programme = ProgrammeDeLaFenetre();
  if (programme.empty()) return 0;
  const std::string genre = std::to_string(style);
  char* argv[] = {const_cast<char*>(programme.c_str()), const_cast<char*>(genre.c_str()),
                  const_cast<char*>(title.c_str()), const_cast<char*>(text.c_str()), nullptr};
  const bool annuler = (style & 0xF) == MB_OKCANCEL;
  int code = -1;
  // A window that could not be shown (status 3) is tried once more: on a loaded machine the
  // display once refused the window's program, and the learner never saw the message.
  for (int essai = 0; essai < 2; ++essai) {
    if (essai > 0) ::usleep(300 * 1000);
    pid_t pid = -1;
    if (::posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv, environ) != 0) return essai == 0 ? 0 : -1;
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0)
      if (errno != EINTR) return -1;
    // Ended from outside (the session closes): as if closed by the window manager.
    if (WIFSIGNALED(statut)) return annuler ? IDCANCEL : IDOK;
    code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    if (code != kNoWindowShown) break;
  }
  return code == IDOK || code == IDCANCEL ? code : -1;
}

}  // namespace

int ShowMessageWindow(const std::string& title, const std::string& text, UINT style) {
  if (!HeadlessRequested()) {
    int r = DansUnProgrammeAPart(title, text, style);
    if (r == 0) r = ShowMessageWindowHere(title, text, style);
    if (r > 0) return r;
  }
  // No display at all: the only place left is the terminal or the session's log.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  return -1;
}

}  // namespace ui
