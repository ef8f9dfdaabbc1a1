// A full-screen back-buffer copy and present, as every screen refresh of 1024 x 768 does, at the
// two display depths (8 bits through the emulated palette, 16 bits 5-6-5).
#include <benchmark/benchmark.h>

#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {
void BlitAndPresent(benchmark::State& state) {
  int depth = int(state.range(0));
  ui::Desktop desk({1024, 768}, depth, std::make_unique<ui::HeadlessBackend>());
  gfx::Img buffer(1024, 768, depth);
  if (depth <= 8) buffer.SetPalette(desk.Framebuffer().GetPalette());
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) buffer.SetValue(x, y, uint32_t((x ^ y) * 37) & (depth == 8 ? 0xFF : 0xFFFF));
  desk.UpdateWindows();
  for (auto _ : state) {
    {
      ui::ClientDC dc(&desk.Root());
      dc->BitBlt(0, 0, 1024, 768, buffer, 0, 0);
    }
    desk.Present();
  }
  state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BlitAndPresent)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
