/*
 * Detaches a listening view from each living recognition front, both when its window is destroyed
 * and in its destructor, so no later notification reaches a dead view.
 */
#include "speech/reco/VueAvecReco.h"

#include "speech/reco/RecoAl.h"

VLS_IMPLEMENT_SERIAL(CVueAvecReco, CVueSprite, 1)

CVueAvecReco::CVueAvecReco() : CVueSprite("", 0) {}

CVueAvecReco::CVueAvecReco(const char* nom, int gabarit) : CVueSprite(nom, gabarit) {}

CVueAvecReco::~CVueAvecReco() { CRecoAl::OublierPartout(this); }

bool CVueAvecReco::OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) {
  return CVueSprite::OnSetCursor(w, hitTest, message);
}

void CVueAvecReco::OnDestroy() {
  CRecoAl::OublierPartout(this);
  CVueSprite::OnDestroy();
}
