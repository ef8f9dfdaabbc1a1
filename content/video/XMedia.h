#pragma once
// The video player interface of the course screens, the chooser of a video file and the factory
// of its player. Both players (`CXMMci`, `CXMAmovie`, XMFilm.h) are thin adapters over the one
// film engine (platform/video/Film.h); they differ only where the callers see a difference (speed
// classes, speed figures, the error codes).
//
// All players run on the user-interface thread. The picture is shown in a child window of the
// owner window, at the place given to `Placer`; full-screen play shows it in a window over the
// whole display.
#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"

namespace ui {
class Window;
}

// Display modes of `Jouer` and `SetModeAffichage`.
constexpr int kModePleinEcran = 3;
constexpr int kModeFenetre = 5;

class CXMedia {
 public:
  virtual ~CXMedia();
  virtual int SetFenetre(ui::Window* proprietaire) = 0;
  virtual int Ouvrir(const char* chemin, const gfx::Rect& rect) = 0;
  virtual int Fermer() = 0;
  virtual int InitialiserTemps() = 0;
  virtual int Placer(const gfx::Rect& rect, bool fenetre) = 0;
  virtual void GetErreur(std::string& texte) = 0;
  virtual int Jouer(int mode, bool repeter) = 0;
  virtual int Suspendre() = 0;
  // `position` ms, or -1 for the current position: goes there, then stops.
  virtual int Arreter(long position) = 0;
  virtual uint32_t GetDebut() = 0;
  virtual uint32_t GetDuree() = 0;
  virtual int SetPosition(uint32_t ms) = 0;
  virtual uint32_t GetPosition() = 0;
  // 0 normal, 1 slower, 2 slowest, 3 silent slow motion (the MCI player only).
  virtual int SetVitesse(int classe) = 0;
  virtual int SetModeAffichage(int mode) = 0;

 protected:
  CXMedia() = default;
  ui::Window* m_pProprietaire = nullptr;
  const char* m_pszFichier = nullptr;
};

// Process-wide choice of the chooser, read by the factory.
extern std::string VideoDeviceType;
extern bool UseDirectShow;

// Extends `base` (a path without extension) with ".avi" or ".mpg" as the settings and the files
// present decide, and sets VideoDeviceType and UseDirectShow; `isAvi` becomes true only for ".avi".
void ChooseVideoFile(std::string& base, bool* isAvi);
// A new player of the kind chosen last (owned by the caller, deleted after `Fermer`).
CXMedia* CreateVideoPlayer();

// The placement rule: a video of native size `native` in `r` on a logical screen of `ecran`
// (640 x 480 or 1024 x 768): larger sides are held to the rectangle, smaller ones scaled with the
// screen and centred.
gfx::Rect PlacerVideo(const gfx::Rect& r, gfx::Size native, gfx::Size ecran);

// Error codes of the players (0 = none); `GetErreur` gives their texts.
enum ErreurVideo : int {
  kErreurVideoAucune = 0,
  kErreurVideoFichier = 1,     // the file cannot be found
  kErreurVideoIllisible = 2,   // damaged, or not a video
  kErreurVideoImage = 3,       // no picture that can be shown
  kErreurVideoTaille = 4,      // picture too large
  kErreurVideoFermee = 5,      // no video is open
};
// Text numbers of the error texts, in the interface language.
constexpr unsigned kTexteErreurVideo[] = {0, 5094, 5095, 5096, 5097, 5098};
