/*
 * Shares one SDL recording device among several readers at once. SDL's audio thread runs the
 * callback, which copies each chunk into the buffer of every registered reader; a reader's owner
 * then drains that buffer with timed reads. One mutex guards the device id, the reader set and the
 * buffers, and its condition variable wakes waiting reads. The device must be open before a reader
 * can be, and closing it ends the readers' reads with false.
 */
#include "platform/asr/Microphone.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "platform/asr/AudioCapture.h"

namespace asr {
namespace {

class Reader;

struct Device {
  std::mutex mutex;
  std::condition_variable cv;
  SDL_AudioDeviceID id = 0;
  // Not owned: a reader adds itself in Open and leaves in Close, which its destructor also calls,
  // so the callback never reaches a destroyed one.
  std::set<Reader*> readers;
};

Device& TheDevice() {
  static Device d;
  return d;
}

// Under the device's lock: SDL stops a device it lost (unplugged, its sound server gone) and
// sends nothing more, which would otherwise read as a quiet room for ever.
bool Lost(const Device& d) { return d.id != 0 && SDL_GetAudioDeviceStatus(d.id) == SDL_AUDIO_STOPPED; }

// A take on the running device: what arrives while it is open, at the rate it asked for.
class Reader : public IAudioCapture {
 public:
  ~Reader() override { Close(); }
  bool Open(int rate, std::string* error) override {
    Close();
    Device& d = TheDevice();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.id) {
      if (error) *error = "no capture device is open";
      return false;
    }
    m_rate = rate > 0 ? rate : kMicrophoneRate;
    m_phase = 0;
    m_buffer.clear();
    m_lost = false;
    d.readers.insert(this);
    m_open = true;
    return true;
  }
  bool Read(std::vector<int16_t>* samples, int waitMs) override {
    Device& d = TheDevice();
    std::unique_lock<std::mutex> lock(d.mutex);
    // Closing the device ends the wait early; a lost one sends no signal, so its loss is noticed
    // only once the wait is over.
    d.cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !m_buffer.empty() || !d.id; });
    // Samples are appended, and handed over even when the result is false, so the tail of a take
    // is kept.
    samples->insert(samples->end(), m_buffer.begin(), m_buffer.end());
    m_buffer.clear();
    if (m_open && Lost(d)) m_lost = true;
    return m_open && d.id != 0 && !m_lost;
  }
  bool IsFinite() const override { return false; }
  bool InputLost() const override { return m_lost; }
  std::unique_ptr<IAudioCapture> MeterReader() override { return std::make_unique<Reader>(); }
  void Close() override {
    Device& d = TheDevice();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.readers.erase(this);
    m_open = false;
  }
  // Under the device's lock.
  void Add(const int16_t* s, size_t n) {
    if (m_rate == kMicrophoneRate) {
      m_buffer.insert(m_buffer.end(), s, s + n);
      return;
    }
    // Picks the sample at or before each position, without filtering. At 8000 the step is 2: a
    // chunk of 5 gives samples 0, 2 and 4, and the phase ends at 6, leaving 1 as the start in the
    // next chunk.
    const double step = double(kMicrophoneRate) / m_rate;
    for (; m_phase < double(n); m_phase += step) m_buffer.push_back(s[size_t(m_phase)]);
    m_phase -= double(n);
  }

 private:
  int m_rate = kMicrophoneRate;
  double m_phase = 0;
  bool m_open = false;
  bool m_lost = false;
  std::vector<int16_t> m_buffer;
};

void Callback(void*, Uint8* stream, int len) {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> lock(d.mutex);
  const auto* s = reinterpret_cast<const int16_t*>(stream);
  for (Reader* r : d.readers) r->Add(s, size_t(len) / 2);
  d.cv.notify_all();
}

bool g_sdl = false;

}  // namespace

bool OpenMicrophone(std::string* error) {
  Device& d = TheDevice();
  SDL_AudioDeviceID lost = 0;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.id && !Lost(d)) return true;
    lost = d.id;
    d.id = 0;
  }
  // A device lost is closed before another is looked for.
  if (lost) SDL_CloseAudioDevice(lost);
  if (!g_sdl) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    g_sdl = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kMicrophoneRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Callback;
  // With no changes allowed, SDL converts to the wanted format itself, so what it reports back
  // needs no check.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (id == 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.id = id;
  }
  // SDL opens devices paused; the callback runs only from here, with the id already stored.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void CloseMicrophone() {
  Device& d = TheDevice();
  SDL_AudioDeviceID id;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    id = d.id;
    d.id = 0;
    d.cv.notify_all();
  }
  // Closed outside the lock: SDL waits for its audio thread, whose callback may be waiting for
  // that same mutex.
  if (id) SDL_CloseAudioDevice(id);
  if (g_sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_sdl = false;
}

bool IsMicrophoneOpen() {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.id != 0 && !Lost(d);
}

std::unique_ptr<IAudioCapture> CreateMicrophoneCapture() { return std::make_unique<Reader>(); }

}  // namespace asr
