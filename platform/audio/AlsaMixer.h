#pragma once
// The machine's mixer on ALSA's simple mixer (see Mixer.h for the model). Each sound card is a
// device. Destination 0 (speakers) is the card's "Master" element, its sources the other playback
// elements; destination 1 (wave input) is the "Capture" element, its sources the elements that can
// record. The recording source is a multiplexer when the card has an enumerated capture element
// (its items), else a mixer whose items are the capture switches. Volumes are answered from 0 to
// the element's range. Without a sound card there are no devices.
#include "platform/audio/Mixer.h"

namespace audio {

class AlsaMixer final : public Mixer {
 public:
  int DeviceCount() override;
  int GetDeviceName(int device, std::string& name) override;
  std::unique_ptr<MixerHandle> Open(int device, int* result = nullptr) override;

 private:
  // The ALSA card number of device `device`, -1 when there is none.
  static int CardOf(int device);
};

}  // namespace audio
