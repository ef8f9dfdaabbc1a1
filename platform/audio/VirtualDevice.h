#pragma once
// A sound device that plays in the time of base::clock() and keeps what it was given (see Device.h
// for the model). Tests drive it with base::ManualClock; `SetFailOpens` makes the next opens fail.
#include <cstdint>
#include <vector>

#include "platform/audio/Device.h"

namespace audio {

class VirtualDevice final : public Device {
 public:
  bool Open(const PcmFormat& format) override;
  bool IsOpen() const override { return open_; }
  bool Write(const uint8_t* data, size_t bytes) override;
  bool GetPosition(uint64_t& frames) override;
  bool Pause() override;
  bool Restart() override;
  void Reset() override;
  void Close() override;

  bool HasOutput() override { return output_; }

  void SetFailOpens(int count) { failOpens_ = count; }
  // A machine without any sound output: every open fails.
  void SetNoOutput(bool none) { output_ = !none; }
  int OpenAttempts() const { return attempts_; }
  const std::vector<uint8_t>& Written() const { return buffer_; }
  const PcmFormat& Format() const { return format_; }
  bool IsPaused() const { return paused_; }

 private:
  uint64_t PlayedMs() const;

  bool open_ = false;
  bool output_ = true;
  int failOpens_ = 0;
  int attempts_ = 0;
  PcmFormat format_;
  std::vector<uint8_t> buffer_;
  bool playing_ = false;
  bool paused_ = false;
  int64_t startMs_ = 0;   // clock time at which playing (re)started
  uint64_t heldMs_ = 0;   // time played before the last pause
};

}  // namespace audio
