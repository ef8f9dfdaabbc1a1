#include "platform/ui/sdl/SdlBackend.h"

#include "platform/ui/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"
#include "platform/gfx/Picture.h"

namespace ui {

namespace {

int VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// A letter or digit key whose layout gives it no Latin letter or digit (a Cyrillic or Greek
// letter, AZERTY's digit row) is named by its place, so that Ctrl+D stays Ctrl+D whatever the
// layout.
int VirtualKey(const SDL_Keysym& key) {
  if (int vk = VirtualKey(key.sym)) return vk;
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) return 'A' + (key.scancode - SDL_SCANCODE_A);
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) return '1' + (key.scancode - SDL_SCANCODE_1);
  if (key.scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

bool DrawsNowhereUnasked() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0)) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !(asked && SDL_strcasestr(asked, driver));
}

// SDL falls back to a driver that draws nowhere when it reaches no screen (no X display set, or
// one that did not answer): the program would then run unseen, holding its one instance. Such a
// driver is taken only when asked for by name (SDL_VIDEODRIVER). An X display named but not
// answered is asked again for a second: on a loaded machine its first connection can fail while
// the next one, a moment later, does not. False with the reason when no screen is reached.
bool StartVideo(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  if (!DrawsNowhereUnasked()) return true;
  const char* display = std::getenv("DISPLAY");
  std::string x11;
  if (display && *display) {
    for (int essai = 0; essai < 10; ++essai) {
      SDL_VideoQuit();
      if (SDL_VideoInit("x11") == 0) return true;
      x11 = SDL_GetError();
      SDL_Delay(100);
    }
  }
  if (why) {
    if (!display || !*display) *why = "no screen to show the window on: no X display is set (DISPLAY)";
    else *why = "no screen to show the window on: the X display \"" + std::string(display) + "\" cannot be used (" + x11 + ")";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

unsigned Modifiers() {
  SDL_Keymod m = SDL_GetModState();
  return ((m & KMOD_SHIFT) ? unsigned(MK_SHIFT) : 0u) | ((m & KMOD_CTRL) ? unsigned(MK_CONTROL) : 0u);
}

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    for (auto& [k, c] : cursors_) SDL_FreeCursor(c);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_Quit();
  }

  bool Open(gfx::Size logical) override {
    std::string why;
    if (!StartVideo(&why)) {
      std::fprintf(stderr, "display: %s\n", why.c_str());
      return false;
    }
    inited_ = true;
    size_ = logical;
    // The frame is composed in memory; the software renderer shows it exactly, also under Xvfb
    // (where the GL renderer showed nothing). SDL_RENDER_DRIVER still chooses another.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // Its frames go to the window through X's shared memory: by default SDL would load OpenGL
    // only to present them, which took longer than all of the rest of opening the display.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    wakeEvent_ = SDL_RegisterEvents(1);
    // The window is made at the whole screen's size at its origin: without a window manager no one
    // would resize it for the full-screen flag, and the frame would be drawn for a screen-sized
    // output into a smaller window.
    SDL_Rect ecran{0, 0, logical.cx, logical.cy};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) ecran = {0, 0, mode.w, mode.h};
    window_ = SDL_CreateWindow("VLS", ecran.x, ecran.y, ecran.w, ecran.h,
                               SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!window_) {
      std::fprintf(stderr, "display: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "display: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer_, logical.cx, logical.cy);  // letterboxed, mouse in logical units
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, logical.cx, logical.cy);
    if (!texture_) {
      std::fprintf(stderr, "display: %s\n", SDL_GetError());
      return false;
    }
    // Compositions longer than the event's 32 bytes (Japanese, Chinese) come whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StartTextInput();
    ModeBureauChange();
    return true;
  }

  std::optional<InputEvent> PollInput() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      InputEvent in;
      in.modifiers = Modifiers();
      switch (e.type) {
        case SDL_QUIT: in.kind = InputEvent::quit; return in;
        case SDL_MOUSEMOTION:
          in.kind = InputEvent::mouseMove;
          in.pos = Clamp(e.motion.x, e.motion.y);
          mouse_ = in.pos;
          return in;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::mouseDown : InputEvent::mouseUp;
          in.pos = Clamp(e.button.x, e.button.y);
          in.button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 3;
          mouse_ = in.pos;
          return in;
        case SDL_MOUSEWHEEL:
          in.kind = InputEvent::wheel;
          in.wheelDelta = e.wheel.y * 120;
          return in;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          in.kind = e.type == SDL_KEYDOWN ? InputEvent::keyDown : InputEvent::keyUp;
          in.vk = VirtualKey(e.key.keysym);
          if (in.vk) return in;
          break;
        case SDL_TEXTINPUT:
          in.kind = InputEvent::text;
          in.utf8 = e.text.text;
          return in;
        case SDL_TEXTEDITING:
          in.kind = InputEvent::composition;
          in.utf8 = e.edit.text;
          in.compCursor = e.edit.start;
          in.compLength = e.edit.length;
          return in;
        case SDL_TEXTEDITING_EXT:
          in.kind = InputEvent::composition;
          if (e.editExt.text) {
            in.utf8 = e.editExt.text;
            SDL_free(e.editExt.text);
          }
          in.compCursor = e.editExt.start;
          in.compLength = e.editExt.length;
          return in;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED: Show(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              Show();
              if (ModeBureauChange()) {
                in.kind = InputEvent::displayChange;
                return in;
              }
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: {
              const bool actif = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED;
              // Restored without the focus (another program keeps it) is not active yet.
              if (e.window.event == SDL_WINDOWEVENT_RESTORED && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) break;
              in.kind = InputEvent::activate;
              in.active = actif;
              return in;
            }
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
              ModeBureauChange();
              in.kind = InputEvent::displayChange;
              return in;
            default: break;
          }
          break;
        case SDL_DISPLAYEVENT:
          ModeBureauChange();
          in.kind = InputEvent::displayChange;
          return in;
        default: break;
      }
    }
    return std::nullopt;
  }

  void Wait(int64_t deadline) override {
    int64_t now = base::clock().NowMs();
    int timeout = deadline < 0 ? 100 : int(std::clamp<int64_t>(deadline - now, 0, 100));
    SDL_WaitEventTimeout(nullptr, timeout);
  }

  void Wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void Present(const std::vector<uint8_t>& rgb, gfx::Size size, const gfx::Rect& dirty) override {
    if (dirty.IsEmpty()) return;
    SDL_Rect r{dirty.left, dirty.top, dirty.Width(), dirty.Height()};
    SDL_UpdateTexture(texture_, &r, rgb.data() + (size_t(dirty.top) * size.cx + dirty.left) * 3, size.cx * 3);
    Show();
  }

  void ShowCursor(const Cursor* c) override {
    if (!c || c->IsEmpty()) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    auto it = cursors_.find(c);
    if (it == cursors_.end()) {
      const gfx::Img& img = c->Image();
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.GetWidth(), img.GetHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
      if (!s) return;
      gfx::Color key = img.GetTransparent();
      for (int y = 0; y < img.GetHeight(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < img.GetWidth(); ++x) {
          gfx::Color col = img.GetColor(x, y);
          bool clear = key != gfx::Img::COPAQUE && col == gfx::PlainRgb(key);
          row[x] = clear ? 0u
                         : 0xFF000000u | (uint32_t(gfx::GetRValue(col)) << 16) | (uint32_t(gfx::GetGValue(col)) << 8) |
                               gfx::GetBValue(col);
        }
      }
      SDL_Cursor* sc = SDL_CreateColorCursor(s, c->Hotspot().x, c->Hotspot().y);
      SDL_FreeSurface(s);
      if (!sc) return;
      it = cursors_.emplace(c, sc).first;
    }
    SDL_SetCursor(it->second);
  }

  gfx::Point MousePosition() const override { return mouse_; }
  void SetClipboardText(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
  std::string GetClipboardText() override {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
  }
  void SetTextInputRect(const gfx::Rect& r) override {
    if (!renderer_) return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderLogicalToWindow(renderer_, float(r.left), float(r.top), &x0, &y0);
    SDL_RenderLogicalToWindow(renderer_, float(r.right), float(r.bottom), &x1, &y1);
    SDL_Rect w{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    SDL_SetTextInputRect(&w);
  }
  void ShowDisplay(bool show) override {
    if (!window_) return;
    if (show) {
      SDL_ShowWindow(window_);
      // Minimised by the learner: back to its size before it comes forward.
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
      SDL_RaiseWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }
  void RaiseDisplay() override {
    if (!window_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    // Raised and focused: the window manager makes it the active window.
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }
  void WarpMouse(gfx::Point p) override {
    if (!window_ || !renderer_) return;
    int x = 0, y = 0;
    SDL_RenderLogicalToWindow(renderer_, float(p.x), float(p.y), &x, &y);
    SDL_WarpMouseInWindow(window_, x, y);
    mouse_ = Clamp(p.x, p.y);
  }
  const char* Name() const override { return "sdl"; }

 private:
  // Whether the desktop's mode differs from the one seen last (which it then becomes).
  bool ModeBureauChange() {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    const bool change = modeBureau_.w != 0 && (m.w != modeBureau_.w || m.h != modeBureau_.h || m.format != modeBureau_.format);
    modeBureau_ = m;
    return change;
  }
  void Show() {
    Compose();
    SDL_RenderPresent(renderer_);
  }
  void Compose() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }

 public:
  bool SaveScreen(const std::string& pngPath) override {
    if (!renderer_) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // The logical size would scale the read-back; the whole output is what the learner sees.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst = Letterbox(w, h);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), w * 3) == 0;
    SDL_RenderSetLogicalSize(renderer_, size_.cx, size_.cy);
    Show();
    if (!ok) return false;
    gfx::Img img(w, h, 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
        img.SetValue(x, y, img.ValueOf(gfx::RGB(p[0], p[1], p[2])));
      }
    gfx::WritePng(img, pngPath);
    return true;
  }

 private:
  // The logical frame scaled to the output with its aspect kept, centred.
  SDL_Rect Letterbox(int w, int h) const {
    const double s = std::min(double(w) / size_.cx, double(h) / size_.cy);
    const int dw = int(size_.cx * s), dh = int(size_.cy * s);
    return {(w - dw) / 2, (h - dh) / 2, dw, dh};
  }
  gfx::Point Clamp(int x, int y) const {
    return {std::clamp(x, 0, size_.cx - 1), std::clamp(y, 0, size_.cy - 1)};
  }

  bool inited_ = false;
  gfx::Size size_;
  Uint32 wakeEvent_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::map<const Cursor*, SDL_Cursor*> cursors_;
  gfx::Point mouse_;
  SDL_DisplayMode modeBureau_{};
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

bool StartSdlVideo(std::string* why) { return StartVideo(why); }

ScreenMode SdlScreenMode() {
  ScreenMode m{640, 480, 8};
  if (!StartVideo(nullptr)) return m;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    m.width = mode.w;
    m.height = mode.h;
    m.depth = int(SDL_BITSPERPIXEL(mode.format));
    if (m.depth == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) m.depth = 32;
    // SDL draws on no colour-mapped (8-bit PseudoColor) X display: the start-up then ends with the
    // "too few colours" message, and this line says why.
    if (mode.format == SDL_PIXELFORMAT_UNKNOWN)
      std::fprintf(stderr, "VLS: this display's pixel format cannot be drawn on; a TrueColor display of 15 bits or more is needed\n");
  }
  // The window follows the question: the video subsystem stays up for it (closing it here and
  // opening it again cost a second connection to the display).
  return m;
}

int SdlScreenDpi() {
  int dpi = 96;
  if (!StartVideo(nullptr)) return dpi;
  float v = 0;
  if (SDL_GetDisplayDPI(0, nullptr, nullptr, &v) == 0 && v >= 24 && v <= 1200) dpi = int(v + 0.5f);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return dpi;
}

}  // namespace ui
