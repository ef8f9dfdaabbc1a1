/*
 * Picks which file of a video to play and which player plays it, and computes where the picture
 * goes. ChooseVideoFile leaves its choice in two process-wide variables that CreateVideoPlayer
 * reads, so the choice has to come first. When no usable file is found, the path keeps no
 * extension.
 */
#include "content/video/XMedia.h"

#include <vector>

#include "content/video/XMFilm.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/files/SystemUtils.h"
#include "platform/base/Text.h"

std::string VideoDeviceType = "AVIVIDEO";
bool UseDirectShow = false;

CXMedia::~CXMedia() = default;

void ChooseVideoFile(std::string& base, bool* isAvi) {
  if (base.empty()) return;
  const std::string prefere = ThePreferences().GetVideoDriver();
  std::vector<std::string> noms;
  ListerPilotesVideo(nullptr, &noms);
  UseDirectShow = false;
  if (isAvi) *isAvi = false;
  std::string choisi;
  // A driver whose name contains ActiveMovie wins; otherwise the last one listed serves for .mpg
  // files.
  for (const std::string& n : noms)
    if (base::UpperAscii(n).find("ACTIVEMOVIE") != std::string::npos) {
      choisi = n;
      break;
    }
  if (choisi.empty() && !noms.empty()) choisi = noms.back();
  auto prendreAvi = [&] {
    base += ".avi";
    if (isAvi) *isAvi = true;
    VideoDeviceType = "AVIVIDEO";
    UseDirectShow = false;
  };
  const bool avi = FichierExiste(base + ".avi"), mpg = FichierExiste(base + ".mpg");
  if (noms.empty()) {
    if (avi) prendreAvi();
    return;
  }
  if (ThePreferences().GetBool("MAIN", "VideoType", false)) {
    if (mpg) {
      base += ".mpg";
      const std::string device = base::IEqualsAscii(prefere, "AVIVIDEO") ? choisi : prefere;
      // The whole name must match here, ignoring case; a longer name that only contains it leads
      // to CXMMci.
      UseDirectShow = base::IEqualsAscii(device, "ActiveMovie");
      VideoDeviceType = device;
    } else if (avi) {
      prendreAvi();
    }
  } else if (avi) {
    prendreAvi();
  } else if (mpg) {
    base += ".mpg";
    UseDirectShow = base::IEqualsAscii(choisi, "ActiveMovie");
    VideoDeviceType = choisi;
  }
}

CXMedia* CreateVideoPlayer() {
  if (UseDirectShow) return new CXMAmovie();
  return new CXMMci();
}

gfx::Rect PlacerVideo(const gfx::Rect& r, gfx::Size native, gfx::Size ecran) {
  const int rw = r.Width(), rh = r.Height();
  // On 1024 x 768, a 320 x 240 film in a 600 x 400 rectangle becomes 512 x 384, moved in by 44 and
  // 8. A scaled side that outgrows the rectangle is cut back to it below.
  int w = native.cx > rw ? rw : native.cx * ecran.cx / 640;
  int h = native.cy > rh ? rh : native.cy * ecran.cy / 480;
  int left = r.left, top = r.top;
  if (w < rw) left += (rw - w) / 2;
  else w = rw;
  if (h < rh) top += (rh - h) / 2;
  else h = rh;
  return {left, top, left + w, top + h};
}
