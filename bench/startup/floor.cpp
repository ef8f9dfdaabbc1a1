// The platform's floor for a start: a program that opens the window VLS opens (full screen,
// borderless, the software renderer presented without OpenGL, a streaming RGB24 texture of the
// display set's size), composes one frame of the display set's depth in memory, converts and shows
// it, then ends.
//   vls_floor WIDTH HEIGHT DEPTH   (DEPTH 8 or 16)
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vls_floor WIDTH HEIGHT DEPTH\n");
    return 2;
  }
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), depth = std::atoi(argv[3]);
  if (w <= 0 || h <= 0 || (depth != 8 && depth != 16)) return 2;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vls_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Rect ecran{0, 0, w, h};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) ecran = {0, 0, mode.w, mode.h};
  SDL_Window* window = SDL_CreateWindow("vls_floor", ecran.x, ecran.y, ecran.w, ecran.h,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "vls_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, w, h);
  // The frame at the display set's depth: 16-bit 5-6-5 pixels, or 8-bit indices into a palette.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  if (depth == 16) {
    std::vector<uint16_t> frame(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) frame[size_t(y) * w + x] = uint16_t(((x >> 3) << 11) | ((y >> 2) << 5) | 0x0f);
    for (size_t i = 0; i < frame.size(); ++i) {
      const uint16_t p = frame[i];
      rgb[i * 3] = uint8_t((p >> 11) << 3);
      rgb[i * 3 + 1] = uint8_t(((p >> 5) & 0x3f) << 2);
      rgb[i * 3 + 2] = uint8_t((p & 0x1f) << 3);
    }
  } else {
    std::vector<uint8_t> frame(size_t(w) * h);
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = uint8_t(i);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) frame[size_t(y) * w + x] = uint8_t(x ^ y);
    for (size_t i = 0; i < frame.size(); ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = palette[frame[i]][c];
  }
  SDL_UpdateTexture(texture, nullptr, rgb.data(), w * 3);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
