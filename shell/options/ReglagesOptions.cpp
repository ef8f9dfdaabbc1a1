#include "shell/options/ReglagesOptions.h"

#include <algorithm>

#include "coursedata/config/Preferences.h"

namespace {
int Borne(int v, int bas, int haut) { return std::clamp(v, bas, haut); }
}  // namespace

void ReglagesOptions::Lire(CPreferences& p) {
  identification = p.GetBool("MAIN", "IdentificationEleve", false);
  imageMotOral = p.GetBool("EXERCISES", "ImageWordMode", true);
  nbImages = Borne(p.GetInt("EXERCISES", "ImageWordNbActif", 0), 2, 4);
  dictee = p.GetBool("EXERCISES", "DictationMode", false);
  exercicesMinutes = p.GetTimingEnable();
  facteurTemps = p.GetTiming();
  dialoguesQcm = p.GetBool("EXERCISES", "DialogQCMEnable", false);
  nbFausses = Borne(p.GetInt("EXERCISES", "DialogNbFalse", 0), 1, 4);
  volume = int16_t(p.GetVolume());
  sonsReponse = p.GetHangman();
  vitesse = p.GetVoiceSpeed();
  voixLente = vitesse != 7;
  formatVideo = p.GetBool("MAIN", "VideoType", false) ? 1 : 0;
  reconnaissance = p.GetRecoEnable();
  tonalite = p.GetBool("MAIN", "ToneEnable", false);
  acceptation = int16_t(p.GetSeuilAcceptation());
  const int courbe = p.GetInt("MAIN", "VoiceDisplayMode", 0);
  affichageCourbe = courbe >= 1 && courbe <= 3 ? courbe : 1;
}

void ReglagesOptions::Ecrire(CPreferences& p, const std::function<void(int)>& volumeMixer) const {
  p.SetBool("MAIN", "IdentificationEleve", identification);
  p.SetBool("EXERCISES", "ImageWordMode", imageMotOral);
  p.SetInt("EXERCISES", "ImageWordNbActif", Borne(nbImages, 2, 4));
  p.SetBool("EXERCISES", "DictationMode", dictee);
  p.SetTimingEnable(exercicesMinutes);
  p.SetTiming(Borne(facteurTemps, 2, 20));
  p.SetDialogQCMEnable(dialoguesQcm);
  p.SetDialogNbFalse(Borne(nbFausses, 1, 4));
  if (p.GetAdaptMixer()) {
    const int v = Borne(volume, 0, 10);
    p.SetInt("MAIN", "Volume", v);
    if (volumeMixer) volumeMixer(v);
  }
  p.SetBool("MAIN", "Hangman", sonsReponse);
  p.SetBool("MAIN", "Good", sonsReponse);
  p.SetBool("MAIN", "Bad", sonsReponse);
  const int v = voixLente ? vitesse : 7;
  p.SetInt("MAIN", "VoiceSpeed", v >= 0 && v <= 7 ? v : 7);
  p.SetBool("MAIN", "VideoType", formatVideo == 1);
  p.SetRecoEnable(reconnaissance);
  p.SetDialogMode(!reconnaissance);
  p.SetToneEnable(tonalite);
  const int mini = p.GetInt("PRO", "AcceptLevelMini", 0);
  p.SetInt("MAIN", "AcceptLevel", std::max(mini, Borne(acceptation, 1, 7)));
  p.SetInt("MAIN", "VoiceDisplayMode", affichageCourbe >= 1 && affichageCourbe <= 3 ? affichageCourbe : 1);
}
