/*
 * Plays one PCM buffer through SDL's audio callback. Write copies the data, rewinds and unpauses;
 * SDL's thread then calls Fill, which hands out the next bytes and advances pos_, from which
 * GetPosition derives the frames played. SDL opens a device paused, so format_ and silence_ are
 * set before Fill runs.
 */
#include "platform/audio/SdlDevice.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace audio {

namespace {

void AlsaSilencieux(const char*, int, const char*, int, const char*, ...) {}

// The output is tried once: a machine without a sound card says so once, not at every sound
// (ALSA's own error blocks stay off the terminal).
bool StartAudio() {
  static const bool ok = [] {
    snd_lib_error_set_handler(&AlsaSilencieux);
    bool pret = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (pret) {
      SDL_AudioSpec want{};
      want.freq = 22050;
      want.format = AUDIO_S16LSB;
      want.channels = 1;
      want.samples = 512;
      SDL_AudioSpec have{};
      // SDL can start its audio system without a device that opens, so one is opened and closed as
      // a trial; 0 means failure.
      const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      pret = id != 0;
      if (id) SDL_CloseAudioDevice(id);
    }
    if (!pret) std::fprintf(stderr, "no sound output: %s\n", SDL_GetError());
    return pret;
  }();
  return ok;
}

}  // namespace

// SDL holds a pointer to this object for its callback, so the device must close before the members
// go.
SdlDevice::~SdlDevice() { Close(); }

bool SdlDevice::HasOutput() { return StartAudio(); }

bool SdlDevice::Open(const PcmFormat& format) {
  Close();
  if (!format.Valid() || !StartAudio()) return false;
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = uint8_t(format.channels);
  want.samples = 512;
  want.callback = &SdlDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware takes.
  id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id_ == 0) return false;
  format_ = format;
  silence_ = have.silence;
  return true;
}

void SdlDevice::Callback(void* self, uint8_t* stream, int len) { static_cast<SdlDevice*>(self)->Fill(stream, len); }

void SdlDevice::Fill(uint8_t* stream, int len) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t want = size_t(len);
  // pos_ never passes the buffer's size, so the subtraction cannot wrap. With 2500 bytes and
  // requests of 1024, the third gets 452 bytes and 572 of silence.
  const size_t n = std::min(want, buffer_.size() - pos_);
  if (n) std::memcpy(stream, buffer_.data() + pos_, n);
  if (n < want) std::memset(stream + n, silence_, want - n);
  pos_ += n;
}

bool SdlDevice::Write(const uint8_t* data, size_t bytes) {
  if (!id_) return false;
  SDL_PauseAudioDevice(id_, 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_.assign(data, data + bytes);
    pos_ = 0;
  }
  paused_ = false;
  SDL_PauseAudioDevice(id_, 0);
  return true;
}

bool SdlDevice::GetPosition(uint64_t& frames) {
  if (!id_) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Open accepts valid formats only, so the divisor is at least 1; 1026 bytes of 16-bit stereo are
  // 256 whole frames.
  frames = pos_ / size_t(format_.FrameBytes());
  return true;
}

bool SdlDevice::Pause() {
  if (!id_) return false;
  SDL_PauseAudioDevice(id_, 1);
  paused_ = true;
  return true;
}

bool SdlDevice::Restart() {
  if (!id_) return false;
  SDL_PauseAudioDevice(id_, 0);
  paused_ = false;
  return true;
}

void SdlDevice::Reset() {
  if (!id_) return;
  SDL_PauseAudioDevice(id_, 1);
  std::lock_guard<std::mutex> lock(mutex_);
  buffer_.clear();
  pos_ = 0;
}

void SdlDevice::Close() {
  if (!id_) return;
  SDL_CloseAudioDevice(id_);  // waits for the audio thread to stop
  id_ = 0;
  // No lock is needed: the callback no longer runs.
  buffer_.clear();
  pos_ = 0;
}

}  // namespace audio
