/*
 * Moves the learner's settings between the preferences object and the plain working copy, and
 * separately records the raw stored keys so that they can be put back. Reading brings several
 * values into range at once, and writing applies the limits again because a member may have
 * changed in between. `Ecrire` compares two copies in memory, not the store, to choose what to
 * write. `ValeursStockees` ignores those rules: it works on bare integers, key by key, in the
 * order of `kCles`.
 */
#include "shell/options/ReglagesOptions.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "coursedata/config/Preferences.h"

namespace {
int Borne(int v, int bas, int haut) { return std::clamp(v, bas, haut); }
}  // namespace

void ReglagesOptions::Lire(CPreferences& p) {
  identification = p.GetBool("MAIN", "IdentificationEleve", false);
  imageMotOral = p.GetBool("EXERCISES", "ImageWordMode", true);
  // The default 0 lies below the range on purpose of the clamp: an absent key reads as 2, a stored
  // 9 as 4.
  nbImages = Borne(p.GetInt("EXERCISES", "ImageWordNbActif", 0), 2, 4);
  dictee = p.GetBool("EXERCISES", "DictationMode", false);
  exercicesMinutes = p.GetTimingEnable();
  facteurTemps = p.GetTiming();
  dialoguesQcm = p.GetBool("EXERCISES", "DialogQCMEnable", false);
  nbFausses = Borne(p.GetInt("EXERCISES", "DialogNbFalse", 0), 1, 4);
  volume = int16_t(p.GetVolume());
  sonsReponse = p.GetHangman();
  vitesse = p.GetVoiceSpeed();
  // Speed 7 stands for "not slowed", so the flag is derived from it: a stored 5 gives true, 7
  // gives false.
  voixLente = vitesse != 7;
  formatVideo = p.GetBool("MAIN", "VideoType", false) ? 1 : 0;
  reconnaissance = p.GetRecoEnable();
  tonalite = p.GetBool("MAIN", "ToneEnable", false);
  acceptation = int16_t(p.GetSeuilAcceptation());
  // A mode out of range falls back to 1 instead of the nearest limit: a stored 4 gives 1, not 3.
  const int courbe = p.GetInt("MAIN", "VoiceDisplayMode", 0);
  affichageCourbe = courbe >= 1 && courbe <= 3 ? courbe : 1;
}

void ReglagesOptions::Ecrire(CPreferences& p, const std::function<void(int)>& volumeMixer,
                             const ReglagesOptions* avant) const {
  // Without a previous copy every member is written.
  auto change = [&](auto membre) { return !avant || this->*membre != avant->*membre; };
  if (change(&ReglagesOptions::identification)) p.SetBool("MAIN", "IdentificationEleve", identification);
  if (change(&ReglagesOptions::imageMotOral)) p.SetBool("EXERCISES", "ImageWordMode", imageMotOral);
  if (change(&ReglagesOptions::nbImages)) p.SetInt("EXERCISES", "ImageWordNbActif", Borne(nbImages, 2, 4));
  if (change(&ReglagesOptions::dictee)) p.SetBool("EXERCISES", "DictationMode", dictee);
  if (change(&ReglagesOptions::exercicesMinutes)) p.SetTimingEnable(exercicesMinutes);
  if (change(&ReglagesOptions::facteurTemps)) p.SetTiming(Borne(facteurTemps, 2, 20));
  if (change(&ReglagesOptions::dialoguesQcm)) p.SetDialogQCMEnable(dialoguesQcm);
  if (change(&ReglagesOptions::nbFausses)) p.SetDialogNbFalse(Borne(nbFausses, 1, 4));
  // The store and the mixer get the same clamped number, so 12 becomes 10 for both; an empty
  // function leaves only the store written.
  if (change(&ReglagesOptions::volume) && p.GetAdaptMixer()) {
    const int v = Borne(volume, 0, 10);
    p.SetInt("MAIN", "Volume", v);
    if (volumeMixer) volumeMixer(v);
  }
  if (change(&ReglagesOptions::sonsReponse)) {
    p.SetBool("MAIN", "Hangman", sonsReponse);
    p.SetBool("MAIN", "Good", sonsReponse);
    p.SetBool("MAIN", "Bad", sonsReponse);
  }
  // Two members share one key, so a change of either rewrites it. With `vitesse` 3, a ticked
  // `voixLente` stores 3 and a cleared one stores 7; a speed outside 0..7 also stores 7.
  if (change(&ReglagesOptions::voixLente) || change(&ReglagesOptions::vitesse)) {
    const int v = voixLente ? vitesse : 7;
    p.SetInt("MAIN", "VoiceSpeed", v >= 0 && v <= 7 ? v : 7);
  }
  if (change(&ReglagesOptions::formatVideo)) p.SetBool("MAIN", "VideoType", formatVideo == 1);
  if (change(&ReglagesOptions::reconnaissance)) {
    p.SetRecoEnable(reconnaissance);
    p.SetDialogMode(!reconnaissance);
  }
  if (change(&ReglagesOptions::tonalite)) p.SetToneEnable(tonalite);
  if (change(&ReglagesOptions::acceptation)) {
    // The floor is applied after the clamp and therefore wins: with a minimum of 4, a chosen 2 is
    // stored as 4.
    const int mini = p.GetInt("PRO", "AcceptLevelMini", 0);
    p.SetInt("MAIN", "AcceptLevel", std::max(mini, Borne(acceptation, 1, 7)));
  }
  if (change(&ReglagesOptions::affichageCourbe))
    p.SetInt("MAIN", "VoiceDisplayMode", affichageCourbe >= 1 && affichageCourbe <= 3 ? affichageCourbe : 1);
}

namespace {
struct Cle {
  const char* section;
  const char* nom;
  int defaut;  // what every reader takes when the key is absent
};
// Every key `ReglagesOptions::Ecrire` may write.
constexpr Cle kCles[] = {
    {"MAIN", "IdentificationEleve", 0}, {"EXERCISES", "ImageWordMode", 1}, {"EXERCISES", "ImageWordNbActif", 0},
    {"EXERCISES", "DictationMode", 0},  {"MAIN", "TimingEnable", 0},       {"MAIN", "Timing", 0},
    {"EXERCISES", "DialogQCMEnable", 0}, {"EXERCISES", "DialogNbFalse", 0}, {"MAIN", "Volume", 0},
    {"MAIN", "Hangman", 1},             {"MAIN", "Good", 1},               {"MAIN", "Bad", 1},
    {"MAIN", "VoiceSpeed", 0},          {"MAIN", "VideoType", 0},          {"MAIN", "RecoEnable", 0},
    {"EXERCISES", "DialogMode", 0},     {"MAIN", "ToneEnable", 0},         {"MAIN", "AcceptLevel", 0},
    {"MAIN", "VoiceDisplayMode", 0},
};
// No stored value reads as this (the sections are the learner's own, never the machine's).
constexpr int kAbsente = std::numeric_limits<int>::min();

// Asks with a default that no stored value equals, which tells an absent key from one holding 0.
std::optional<int> Stockee(CPreferences& p, const Cle& c) {
  const int v = p.GetInt(c.section, c.nom, kAbsente);
  if (v == kAbsente) return std::nullopt;
  return v;
}
}  // namespace

// Entry i belongs to `kCles[i]`; `Retablir` relies on that order.
void ValeursStockees::Lire(CPreferences& p) {
  valeurs.clear();
  for (const Cle& c : kCles) valeurs.push_back(Stockee(p, c));
}

// Compares raw values, so a stored number out of range comes back as it was. If "Hangman" was
// absent and now holds 0, it gets 1; if it is still absent, both sides are empty and nothing is
// written. Without an earlier `Lire` the loop does nothing.
void ValeursStockees::Retablir(CPreferences& p) const {
  for (size_t i = 0; i < valeurs.size() && i < std::size(kCles); ++i) {
    const Cle& c = kCles[i];
    const std::optional<int> maintenant = Stockee(p, c);
    if (maintenant == valeurs[i]) continue;
    // A key that was absent gets the value its readers took for it then.
    p.SetInt(c.section, c.nom, valeurs[i].value_or(c.defaut));
  }
}
