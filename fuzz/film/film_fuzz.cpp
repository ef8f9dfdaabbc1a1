// A film of any content: opened, its first picture drawn at two depths, sought into the middle
// and played a little on a clock that leaps. Whatever the bytes, it opens or refuses, and never
// hangs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/audio/VirtualDevice.h"
#include "platform/base/Clock.h"
#include "platform/video/Film.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static base::ManualClock clock(0);
  static const bool installed = (base::SetClock(&clock), true);
  (void)installed;
  const std::string path = "/tmp/vls_fuzz_film_" + std::to_string(getpid()) + ((size & 1) ? ".avi" : ".mpg");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  video::Film film([] { return std::make_unique<audio::VirtualDevice>(); });
  if (film.Open(path)) {
    if (film.Width() <= 0 || film.Height() <= 0 || film.Width() > video::Film::kMaxSide || film.LengthMs() < 0)
      __builtin_trap();
    gfx::Img deep(24, 16, 16), flat(24, 16, 8);
    film.DrawPicture(deep, deep.GetRect(), deep.GetRect());
    film.DrawPicture(flat, flat.GetRect(), flat.GetRect());
    film.Seek(film.LengthMs() / 2);
    film.SetSpeed((size & 2) ? 0.9 : 1.0, (size & 4) == 0);
    film.Play();
    for (int i = 0; i < 8 && !film.AtEnd(); ++i) {
      clock.Advance(250);
      film.UpdatePicture();
      if (film.Position() > film.LengthMs()) __builtin_trap();
    }
    film.Close();
  }
  unlink(path.c_str());
  return 0;
}
