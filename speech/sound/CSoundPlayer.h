#pragma once
// CSoundPlayer: the one process-wide wave player. It plays one CSound at a time, so starting a
// sound stops the one before.
//
// Model: the device is given the whole PCM of the range as one buffer and no callback; the end is
// noticed by the end check (`VerifierFin`), which sees that the position has not moved since the
// previous check and then closes the device and frees the sound's data. The end check runs from a
// 100 ms timer of the user-interface thread (MinuterieSon.h: a window-kit timer that InitialiserSon
// starts when a desktop exists; without one, the loop's owner calls `MinuterieSon()`). A waiting
// play sleeps 100 ms at a time on base::clock() and runs the check itself.
// User-interface thread only.
#include <cstdint>
#include <memory>

#include "platform/audio/Device.h"

class CSound;

class CSoundPlayer {
 public:
  static CSoundPlayer& Global();

  CSoundPlayer();
  ~CSoundPlayer();
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  // Plays `son` (see CSound::Jouer).
  bool Jouer(CSound* son, bool attendre);
  // Stops the current sound, if any. True.
  bool Arreter();
  bool Pause();
  // Sample frames played of the current sound while it plays, else 0.
  uint64_t GetPosition();
  void VerifierFin();
  CSound* GetSonCourant() const { return courant_; }
  // Whether the output could take mono PCM of `rate` samples per second, `bytesPerSample` bytes
  // each, now: the machine has a sound output and no sound of ours holds it.
  bool IsSortieDisponible(int rate, int bytesPerSample);
  int GetDernierResultat() const { return resultat_; }

  // The output device; null restores the SDL device. The player does not own it. Only while no
  // sound plays.
  void SetDevice(audio::Device* device);

 private:
  void Stopper();

  std::unique_ptr<audio::Device> sdl_;
  audio::Device* device_ = nullptr;
  CSound* courant_ = nullptr;
  int resultat_ = 0;
  int64_t dernierePosition_ = -1;  // -1: no check yet for this sound
};

// The 100 ms timer's procedure: the end check of the global player.
void MinuterieSon();
