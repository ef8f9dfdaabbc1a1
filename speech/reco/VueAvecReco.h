#pragma once
// CVueAvecReco: the base of every screen that listens to the learner. The recognition front calls
// OnReco when a listening it asked for ends (0: a result is ready; else the engine's code). A view
// that goes away stops being the front's notified view.
#include "screens/vue/VueSprite.h"

class CVueAvecReco : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueAvecReco)
 public:
  CVueAvecReco();
  explicit CVueAvecReco(const char* nom, int gabarit = kGabaritDefaut);
  ~CVueAvecReco() override;

  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  virtual void OnReco(int code) { (void)code; }

 protected:
  void OnDestroy() override;
};
