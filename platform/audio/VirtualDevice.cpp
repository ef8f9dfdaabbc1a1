/*
 * Simulates playback by arithmetic on the clock: no sound is made, and the position is worked out
 * when asked for, from the time since Write or Restart plus the time held at a pause. Open has to
 * succeed before Write, GetPosition, Pause or Restart will.
 */
#include "platform/audio/VirtualDevice.h"

#include <algorithm>

#include "platform/base/Clock.h"

namespace audio {

bool VirtualDevice::Open(const PcmFormat& format) {
  ++attempts_;
  if (!output_) return false;
  if (failOpens_ > 0) {
    --failOpens_;
    return false;
  }
  if (!format.Valid()) return false;
  format_ = format;
  open_ = true;
  playing_ = paused_ = false;
  return true;
}

bool VirtualDevice::Write(const uint8_t* data, size_t bytes) {
  if (!open_) return false;
  buffer_.assign(data, data + bytes);
  playing_ = true;
  paused_ = false;
  heldMs_ = 0;
  startMs_ = base::clock().NowMs();
  return true;
}

uint64_t VirtualDevice::PlayedMs() const {
  if (!playing_) return 0;
  if (paused_) return heldMs_;
  return heldMs_ + uint64_t(std::max<int64_t>(0, base::clock().NowMs() - startMs_));
}

bool VirtualDevice::GetPosition(uint64_t& frames) {
  if (!open_) return false;
  const uint64_t total = buffer_.size() / size_t(format_.FrameBytes());
  // At 24000 Hz, 500 ms gives frame 12000; the position stops at the buffer's end.
  frames = std::min<uint64_t>(total, PlayedMs() * uint64_t(format_.rate) / 1000);
  return true;
}

bool VirtualDevice::Pause() {
  if (!open_) return false;
  // Taken before paused_ is set, since PlayedMs then returns heldMs_ itself; a second Pause
  // therefore changes nothing.
  heldMs_ = PlayedMs();
  paused_ = true;
  return true;
}

bool VirtualDevice::Restart() {
  if (!open_) return false;
  if (paused_) {
    paused_ = false;
    startMs_ = base::clock().NowMs();
  }
  return true;
}

void VirtualDevice::Reset() {
  playing_ = paused_ = false;
  heldMs_ = 0;
}

void VirtualDevice::Close() {
  Reset();
  open_ = false;
}

}  // namespace audio
