#pragma once
// The mixer model of Mixer.h over a card's simple elements, as ALSA's simple mixer presents them:
// named elements, each with a playback and/or capture volume (a range of its own) and switch, or
// an enumeration (the recording source). `SimpleElements` is what the card answers; AlsaMixer
// reads it from ALSA, tests from memory. The mapping: destination 0 (speakers) is "Master", its
// sources the other playback elements; destination 1 (wave input) is "Capture", its sources the
// elements that record. A playback switch shows as MUTE (its opposite), the capture switch of
// "Capture" as ON/OFF. The recording source is a MUX over the first enumerated capture element's
// items, else a MIXER whose items are the sources' capture switches. Volumes run from 0 to the
// range's width.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace audio {

struct SimpleElement {
  std::string name;
  bool playVolume = false, playSwitch = false, captureVolume = false, captureSwitch = false;
  bool enumerated = false, enumCapture = false;
  long playMin = 0, playMax = 0, captureMin = 0, captureMax = 0;
};

// Calls answer 0 on success and a negative number on failure, as ALSA does.
class SimpleElements {
 public:
  virtual ~SimpleElements() = default;
  virtual size_t Count() const = 0;
  virtual const SimpleElement& Element(size_t i) const = 0;
  virtual int GetPlayVolume(size_t i, long& v) = 0;
  virtual int SetPlayVolume(size_t i, long v) = 0;
  virtual int GetPlaySwitch(size_t i, int& on) = 0;
  virtual int SetPlaySwitch(size_t i, int on) = 0;
  virtual int GetCaptureVolume(size_t i, long& v) = 0;
  virtual int SetCaptureVolume(size_t i, long v) = 0;
  virtual int GetCaptureSwitch(size_t i, int& on) = 0;
  virtual int SetCaptureSwitch(size_t i, int on) = 0;
  virtual int EnumItems(size_t i) = 0;
  virtual int EnumItemName(size_t i, unsigned item, std::string& name) = 0;
  virtual int GetEnumItem(size_t i, unsigned& item) = 0;
  virtual int SetEnumItem(size_t i, unsigned item) = 0;
};

std::unique_ptr<MixerHandle> MakeSimpleMixerHandle(std::unique_ptr<SimpleElements> elements);

}  // namespace audio
