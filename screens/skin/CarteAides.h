#pragma once
// The help-topic maps of a skin storage (screens and the tool bar): sub-storage "MAPID" with the
// stream "MCTRL" (count, then control id and topic, 8 bytes each; control 0 is the screen itself)
// and the stream "VRECT" (count, then left, top, right, bottom and topic, 20 bytes each).
#include <cstdint>
#include <map>
#include <vector>

#include "coursedata/storage/CStorage.h"
#include "platform/gfx/Geometry.h"

namespace skin {

struct ZoneAide {
  gfx::Rect rect;  // client coordinates
  uint32_t aide = 0;
};

struct CarteAides {
  std::map<int, uint32_t> controles;  // a later pair of the same control replaces the earlier one
  std::vector<ZoneAide> zones;        // in file order
};

// Raises base::FileException when "MAPID" or one of its streams is missing, or a count does not
// fit its stream.
CarteAides LireCarteAides(const CStorage& stockage);
// The two streams of an open "MAPID".
CarteAides LireTablesAides(cfb::Storage* mapid);

}  // namespace skin
