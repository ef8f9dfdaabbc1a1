// Any bytes through the picture and cursor decoders: they must throw ImgException or give a sane picture.
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/Picture.h"
#include "platform/ui/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ui::Cursor c = ui::Cursor::Read(data, size, "fuzz.cur");
    if (c.Hotspot().x < 0 || c.Hotspot().x >= c.Image().GetWidth() || c.Hotspot().y >= c.Image().GetHeight()) std::abort();
  } catch (const gfx::ImgException&) {
  }
  gfx::Img img;
  try {
    gfx::AnyDecoder::Read(img, data, size, "fuzz");
  } catch (const gfx::ImgException&) {
    return 0;
  }
  if (img.GetWidth() <= 0 || img.GetHeight() <= 0 || img.BitsSize() != size_t(img.GetBytesPerLine()) * img.GetHeight())
    std::abort();
  // Touch every pixel so that a wrong stride shows under the sanitizers.
  volatile uint32_t sum = 0;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) sum = sum + img.GetColor(x, y);
  return 0;
}
