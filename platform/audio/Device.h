#pragma once
// Sound output: one device that plays one whole buffer of PCM at a time.
//
// Model: a `Device` is opened for a PCM format, given one buffer (copied; the caller may free its
// own), and then plays it from the start. Its position is the number of sample frames played since
// the buffer was written; after the last sample it stops moving. `Pause` holds the position,
// `Restart` goes on from it, `Reset` stops and forgets the buffer, `Close` releases the device.
// There is no callback to the caller: whoever plays polls the position (the wave player checks it
// every 100 ms). All calls come from one thread, the user-interface thread.
// Backends: `SdlDevice` (SDL2 audio; SDL's "disk" and "dummy" drivers serve tests) and
// `VirtualDevice`, which plays in the time of base::clock() without any sound system.
#include <cstddef>
#include <cstdint>

namespace audio {

struct PcmFormat {
  int rate = 0;      // samples per second
  int channels = 0;  // 1 or 2
  int bits = 0;      // 8 (unsigned) or 16 (signed, little-endian)
  int FrameBytes() const { return channels * bits / 8; }
  bool Valid() const { return rate >= 1000 && rate <= 192000 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16); }
};

class Device {
 public:
  virtual ~Device() = default;
  // False when the format is refused or no device can be opened.
  virtual bool Open(const PcmFormat& format) = 0;
  // False when the machine has no sound output at all: a busy device may open a moment later,
  // a missing one never will.
  virtual bool HasOutput() { return true; }
  virtual bool IsOpen() const = 0;
  // Starts playing `bytes` of PCM from the start (a copy is kept). False when not open.
  virtual bool Write(const uint8_t* data, size_t bytes) = 0;
  // Sample frames played of the written buffer; false when the device is not open.
  virtual bool GetPosition(uint64_t& frames) = 0;
  virtual bool Pause() = 0;
  virtual bool Restart() = 0;
  // Stops playing and drops the buffer; the device stays open.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

}  // namespace audio
