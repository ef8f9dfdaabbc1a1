/*
 * Keeps one unowned pointer, null at start, and forwards each event through it within the call;
 * null drops the event.
 */
#include "tracking/events/Enregistreur.h"

namespace {
IEnregistreurSuivi* g_enregistreur = nullptr;
}

void SetEnregistreurSuivi(IEnregistreurSuivi* enregistreur) { g_enregistreur = enregistreur; }

IEnregistreurSuivi* GetEnregistreurSuivi() { return g_enregistreur; }

void EnregistrerEvenementSuivi(Evt::Base& evenement) {
  if (g_enregistreur) g_enregistreur->EnregistrerEvenement(evenement);
}
