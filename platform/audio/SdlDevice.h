#pragma once
// The sound device on SDL2 audio (see Device.h for the model). SDL's audio thread pulls from the
// written buffer; the position counts the frames it has taken, so it runs ahead of what is heard by
// at most one device buffer (about 20 ms).
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/audio/Device.h"

namespace audio {

class SdlDevice final : public Device {
 public:
  SdlDevice() = default;
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  bool Open(const PcmFormat& format) override;
  bool HasOutput() override;
  bool IsOpen() const override { return id_ != 0; }
  bool Write(const uint8_t* data, size_t bytes) override;
  bool GetPosition(uint64_t& frames) override;
  bool Pause() override;
  bool Restart() override;
  void Reset() override;
  void Close() override;

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  void Fill(uint8_t* stream, int len);

  uint32_t id_ = 0;
  PcmFormat format_;
  uint8_t silence_ = 0;
  std::mutex mutex_;  // guards buffer_ and pos_ against SDL's audio thread
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  bool paused_ = false;
};

}  // namespace audio
