// Damaged rich texts: the reader accepts or refuses them whole, within its limits, and what it
// accepts lays out and draws inside the box.
#include <cstdint>
#include <string_view>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Img.h"
#include "platform/text/Rtf.h"
#include "screens/fonts/Police.h"
#include "screens/richtext/TexteRiche.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool faces = [] {
    SetPoliceFactory(FacesAAvanceFixe());
    return true;
  }();
  (void)faces;
  text::RtfLimits limites;
  limites.maxText = 1 << 14;
  limites.maxParagraphs = 512;
  text::RtfDocument doc;
  std::string erreur;
  if (!text::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size), doc, &erreur, limites)) return 0;
  CTexteRiche t;
  t.Composer(doc, 120);
  gfx::Img img(128, 64, 16);
  gfx::Canvas dc(img);
  t.Dessiner(dc, 4, 4, img.GetRect());
  return 0;
}
