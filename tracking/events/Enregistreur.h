#pragma once
// The one place where every screen hands its tracking events: the program's tracking recorder,
// installed by the application at start-up. Screens sit above the recorder's owner, so they reach it
// through this slot; with no recorder installed (tests, no tracking) events are dropped.
//
// The raiser builds the event on its stack, calls EnregistrerEvenementSuivi and destroys the event
// when the call returns. The slot is read and set on the user-interface thread only.
#include "tracking/events/Evenements.h"

class IEnregistreurSuivi {
 public:
  virtual ~IEnregistreurSuivi() = default;
  virtual void EnregistrerEvenement(Evt::Base& evenement) = 0;
};

// The caller keeps ownership; null removes the recorder.
void SetEnregistreurSuivi(IEnregistreurSuivi* enregistreur);
IEnregistreurSuivi* GetEnregistreurSuivi();

// Hands the event to the installed recorder, if any.
void EnregistrerEvenementSuivi(Evt::Base& evenement);
