#pragma once
// The machine's mixer on ALSA's simple mixer (see Mixer.h for the model). Each sound card is a
// device, its elements mapped onto lines and controls as SimpleMixer.h says. Without a sound card
// there are no devices.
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
