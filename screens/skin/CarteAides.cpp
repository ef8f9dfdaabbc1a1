/*
 * Reads the two help tables of a skin storage into memory: a map from control to topic, and a list
 * of rectangles with their topics. OuvrirTable checks each count against the stream length before
 * the loops read a record.
 */
#include "screens/skin/CarteAides.h"

#include "coursedata/storage/CStream.h"
#include "screens/skin/SkinIo.h"

namespace skin {
namespace {

// Opens a help stream and reads its count; a count the stream cannot hold is a damaged stream.
int32_t OuvrirTable(CStream& flux, cfb::Storage* mapid, const char* nom, uint64_t tailleRecord) {
  flux.Ouvrir(mapid, nom);
  const int32_t n = ReadI32(flux);
  // The 4 is the count just read, so the subtraction cannot wrap. A 20-byte MCTRL has room for (20
  // - 4) / 8 = 2 records; a count of 3 is refused.
  if (n < 0 || uint64_t(n) * tailleRecord > flux.GetLength() - 4) Bad(flux);
  return n;
}

}  // namespace

CarteAides LireCarteAides(const CStorage& stockage) {
  CStorage mapid;
  mapid.OuvrirSousStockage(stockage, "MAPID", false, true);
  return LireTablesAides(mapid.GetStorage());
}

CarteAides LireTablesAides(cfb::Storage* mapid) {
  CarteAides carte;
  CStream mctrl;
  for (int32_t i = 0, n = OuvrirTable(mctrl, mapid, "MCTRL", 8); i < n; ++i) {
    const int32_t controle = ReadI32(mctrl);
    carte.controles[controle] = uint32_t(ReadI32(mctrl));
  }
  CStream vrect;
  for (int32_t i = 0, n = OuvrirTable(vrect, mapid, "VRECT", 20); i < n; ++i) {
    ZoneAide z;
    z.rect.left = ReadI32(vrect);
    z.rect.top = ReadI32(vrect);
    z.rect.right = ReadI32(vrect);
    z.rect.bottom = ReadI32(vrect);
    z.aide = uint32_t(ReadI32(vrect));
    carte.zones.push_back(z);
  }
  return carte;
}

}  // namespace skin
