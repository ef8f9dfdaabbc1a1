#pragma once
// The options screen's working copy of the learner's settings: read from the registry profile with
// the limits of each key, written back member by member. Reading and writing are plain functions
// of the settings object so that the screen, its pages and the tests share one set of rules.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CPreferences;

struct ReglagesOptions {
  bool reconnaissance = false;  // spoken answers on
  bool tonalite = false;        // tone before recording
  int16_t acceptation = 1;      // 1..7
  bool sonsReponse = true;      // feedback sounds
  int16_t volume = 0;           // 0..10
  bool voixLente = false;
  int32_t vitesse = 7;  // 0..7
  bool identification = false;
  bool dialoguesQcm = false;
  int32_t nbFausses = 1;  // 1..4
  int32_t affichageCourbe = 1;  // 1..3
  int32_t formatVideo = 0;  // 0 AVI, 1 MPEG
  bool exercicesMinutes = false;
  int32_t facteurTemps = 2;  // 2..20
  bool imageMotOral = true;
  int32_t nbImages = 2;  // 2..4
  bool dictee = false;

  bool operator==(const ReglagesOptions&) const = default;

  // Reads every member from `prefs`.
  void Lire(CPreferences& prefs);
  // Writes every member, in a fixed order. `volumeMixer` receives the playback volume when the
  // mixer adaptation is on; with it off neither MAIN/Volume nor the machine's mixer is touched.
  // With `avant` (the copy last written), only the members that differ from it are written, so a
  // change of one control leaves the other keys, DialogMode among them, as they are stored.
  void Ecrire(CPreferences& prefs, const std::function<void(int)>& volumeMixer,
              const ReglagesOptions* avant = nullptr) const;
};

// The stored values of every key the options write, as found (absent ones included): cancel puts
// exactly these back and touches no other key.
struct ValeursStockees {
  std::vector<std::optional<int>> valeurs;

  void Lire(CPreferences& prefs);
  // Writes back the keys whose stored value differs from the one found; a key that was absent
  // gets the value its readers took for it (their default), which they read the same way.
  void Retablir(CPreferences& prefs) const;
};
