/*
 * Plays one sound at a time on an audio device and finds its end by polling. Jouer loads the
 * sound's PCM, opens the device and writes the whole buffer; VerifierFin then compares successive
 * positions, and Stopper releases everything once they stand still. courant_ is set from a
 * successful open until Stopper, pauses included, and tells the other methods whether a sound
 * holds the device.
 */
#include "speech/sound/CSoundPlayer.h"

#include "platform/audio/SdlDevice.h"
#include "platform/base/Clock.h"
#include "speech/sound/CSound.h"

namespace {
constexpr int kEssaisOuverture = 10;
constexpr int kAttenteOuvertureMs = 200;
constexpr int kPeriodeMs = 100;
}  // namespace

CSoundPlayer& CSoundPlayer::Global() {
  static CSoundPlayer player;
  return player;
}

CSoundPlayer::CSoundPlayer() : sdl_(std::make_unique<audio::SdlDevice>()), device_(sdl_.get()) {}

CSoundPlayer::~CSoundPlayer() { Stopper(); }

// Stopping comes before the switch because Stopper must close the device that the current sound
// was opened on.
void CSoundPlayer::SetDevice(audio::Device* device) {
  Stopper();
  device_ = device ? device : sdl_.get();
}

void CSoundPlayer::Stopper() {
  if (!courant_) return;
  CSound* son = courant_;
  // A stopped sound is neither playing nor paused, so that it can be played again.
  son->SetEtat(CSound::kJoue | CSound::kPause, false);
  // The device is reset and closed before the PCM is freed, so it is never open on a buffer that
  // has gone.
  device_->Reset();
  device_->Close();
  son->LibererDonnees();
  courant_ = nullptr;
}

bool CSoundPlayer::IsSortieDisponible(int rate, int bytesPerSample) {
  const audio::PcmFormat format{rate, 1, 8 * bytesPerSample};
  return format.Valid() && !courant_ && device_->HasOutput();
}

bool CSoundPlayer::Arreter() {
  Stopper();
  return true;
}

// The previous sound stops even when `son` is then refused. Replaying the current sound also
// passes through Stopper, which frees its PCM before it is loaded again.
bool CSoundPlayer::Jouer(CSound* son, bool attendre) {
  Stopper();
  if (!son || !son->IsValide()) return false;
  if (!son->ChargerDonnees()) return false;
  audio::PcmFormat format;
  format.rate = son->GetEchantillonsParSeconde();
  format.channels = 1;
  format.bits = 16;
  bool ouvert = false;
  for (int essai = 0; essai < kEssaisOuverture && !ouvert; ++essai) {
    ouvert = device_->Open(format);
    if (!ouvert) {
      resultat_ = -1;
      // Only a device that exists is worth waiting for: without one every sound cost 2 s.
      if (!device_->HasOutput()) break;
      base::clock().SleepMs(kAttenteOuvertureMs);
    }
  }
  if (!ouvert) {
    son->LibererDonnees();
    return false;
  }
  // Set before the write, because Stopper does nothing without a current sound and a failed write
  // relies on it to close and free.
  courant_ = son;
  const auto& pcm = son->GetDonnees();
  if (!device_->Write(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * sizeof(int16_t))) {
    resultat_ = -1;
    Stopper();
    return false;
  }
  resultat_ = 0;
  son->SetEtat(CSound::kJoue, true);
  // Each sound starts its own end detection: the previous sound's last position must not end it.
  dernierePosition_ = -1;
  if (!attendre) return true;
  for (;;) {
    base::clock().SleepMs(kPeriodeMs);
    VerifierFin();
    if (son->IsErreur()) return false;
    if (!son->IsJoue()) return true;
  }
}

uint64_t CSoundPlayer::GetPosition() {
  if (!courant_ || !courant_->IsJoue()) return 0;
  uint64_t p = 0;
  return device_->GetPosition(p) ? p : 0;
}

// With checks reading 2205, 4410 and 4410, the third one stops the sound. A paused sound is
// skipped, since its still position would look like the end.
void CSoundPlayer::VerifierFin() {
  if (!courant_ || courant_->IsPause()) return;
  const int64_t p = int64_t(GetPosition());
  if (p == dernierePosition_) Stopper();
  dernierePosition_ = p;
}

// A pause leaves kJoue set, so the same call can resume. A refusal by the device sets kErreur,
// which makes IsValide false and a waiting Jouer return false.
bool CSoundPlayer::Pause() {
  if (!courant_ || !courant_->IsJoue()) return false;
  if (courant_->IsPause()) {
    if (device_->Restart()) {
      courant_->SetEtat(CSound::kPause, false);
      return true;
    }
  } else if (device_->Pause()) {
    courant_->SetEtat(CSound::kPause, true);
    return true;
  }
  resultat_ = -1;
  courant_->SetEtat(CSound::kErreur, true);
  return false;
}

void MinuterieSon() { CSoundPlayer::Global().VerifierFin(); }
