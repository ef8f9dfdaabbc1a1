// The player's 100 ms end check on the window kit: a hidden window whose timer calls MinuterieSon.
#include "speech/sound/MinuterieSon.h"

#include <memory>

#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"
#include "speech/sound/CSoundPlayer.h"

namespace {

constexpr ui::UINT kIdMinuterie = 1;
constexpr ui::UINT kPeriodeMinuterieMs = 100;

class FenetreMinuterie final : public ui::Window {
 protected:
  // The identifier is ignored because this window starts only one timer.
  void OnTimer(ui::UINT) override { MinuterieSon(); }
};

std::unique_ptr<FenetreMinuterie> g_fenetre;

}  // namespace

bool DemarrerMinuterieSon() {
  if (g_fenetre && g_fenetre->IsCreated()) return true;
  // Drops a window object that is no longer created, so that a fresh one can take its place.
  g_fenetre.reset();
  if (!ui::Desktop::Current()) return false;
  // The window stays local until its timer runs. A failure on the way destroys it and leaves
  // g_fenetre empty, so IsMinuterieSon does not report a timer that never started.
  auto w = std::make_unique<FenetreMinuterie>();
  if (!w->Create(nullptr, ui::Rect(0, 0, 0, 0), 0, "sound timer", false)) return false;
  if (!w->SetTimer(kIdMinuterie, kPeriodeMinuterieMs)) return false;
  g_fenetre = std::move(w);
  return true;
}

void ArreterMinuterieSon() { g_fenetre.reset(); }

bool IsMinuterieSon() { return g_fenetre && g_fenetre->IsCreated(); }
