// Skin containers of any content: ZBmp and AniEcr read them, and every frame is fetched or
// played; the same bytes as both help-map streams. A file exception for anything damaged and
// never a crash.
#include <cstdint>

#include "coursedata/storage/CStream.h"
#include "screens/skin/AniEcr.h"
#include "screens/skin/CarteAides.h"
#include "screens/skin/ZBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cfb::Ref<cfb::Storage> root;
  cfb::CreateInMemory(root);
  CStream s;
  s.Creer(root.get(), "X");
  s.Write(data, size);
  try {
    s.SeekToBegin();
    ZBmp z;
    z.Lire(s);
    gfx::Img img;
    for (int i = 0; i < z.GetNombreFrames(); ++i) z.GetFrame(i, img);
  } catch (const base::FileException&) {
  }
  try {
    s.SeekToBegin();
    AniEcr a;
    a.Lire(s);
    for (int i = 0; i <= a.GetNombreFrames(); ++i) ++a;
  } catch (const base::FileException&) {
  }
  try {
    for (const char* nom : {"MCTRL", "VRECT"}) {
      CStream t;
      t.Creer(root.get(), nom);
      t.Write(data, size);
    }
    skin::LireTablesAides(root.get());
  } catch (const base::FileException&) {
  }
  return 0;
}
