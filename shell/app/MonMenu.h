#pragma once
// The right-click menu of the screens: the screen's own entries, help of the screen, help of the
// element under the click and, on screens with a place in the course, a sub-menu of the exercises
// linked to that place that are not yet done.
#include <vector>

#include "screens/widgets/BaseMenu.h"

class CVueBase;

class CMonMenu : public BaseMenu {
 public:
  // Fills `sousMenu` with the exercise types of `ecran`'s place; the main menu gets it when any.
  void Construire(BaseMenu* sousMenu, CVueBase* ecran);

  // The menu of `ecran` at display point (x, y); the menus to delete afterwards go into
  // `aSupprimer` (the returned one among them).
  static ui::Menu* CreerMenuContextuel(int x, int y, ui::Window* fenetre, CVueBase* ecran,
                                       std::vector<ui::Menu*>& aSupprimer);
};
