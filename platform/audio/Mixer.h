#pragma once
// The sound mixer: the volume, mute and recording-source controls of the machine's sound cards.
//
// Model: the mixer has numbered devices (0 ..< DeviceCount(), one per sound card). An opened device
// (`MixerHandle`) has destination lines, numbered from 0: what the card plays (component type
// kSpeakers) and what it records (kWaveIn). Each destination has source lines feeding it (the wave
// output, the microphone, line-in...). Every line has an identifier and a component type, and owns
// controls; a control has an identifier, a kind, a range and, when it is a list control (a
// multiplexer or a mixer of recording sources), a number of items, each naming the source line it
// stands for. Values are read and written as unsigned 32-bit numbers with one channel (all channels
// take the same value): one value for a single control, one per item for a list control.
// Operations answer a result code, kMixerOk on success. A device that cannot be opened answers no
// handle. Backends: `AlsaMixer` (ALSA's simple mixer; on a machine without a sound card it has no
// devices) and `VirtualMixer`, held in memory for tests. User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

enum MixerResult : int {
  kMixerOk = 0,
  kMixerBadDevice = 2,
  kMixerNotOpen = 5,
  kMixerInvalidLine = 1024,
  kMixerInvalidControl = 1025,
  kMixerInvalidValue = 1026,
  kMixerError = 1027,
};

// Component types of lines. The two destinations keep the numbers the mixer file's readers know.
enum MixerComponent : uint32_t {
  kMixerDstSpeakers = 4,
  kMixerDstWaveIn = 7,
  kMixerSrcOther = 0x1000,
  kMixerSrcLine = 0x1002,
  kMixerSrcMicrophone = 0x1003,
  kMixerSrcCompactDisc = 0x1005,
  kMixerSrcWaveOut = 0x1008,
};

enum class MixerControlKind : uint32_t { OnOff, Mute, Volume, Mux, Mixer, Other };

struct MixerLine {
  uint32_t id = 0;
  uint32_t component = 0;
  uint32_t sources = 0;  // source lines of a destination; 0 for a source
  std::string name;
};

struct MixerControl {
  uint32_t id = 0;
  MixerControlKind kind = MixerControlKind::Other;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  uint32_t steps = 0;
  uint32_t items = 0;  // items of a list control, 0 for a single value
};

struct MixerItem {
  uint32_t line = 0;       // the source line the item selects
  uint32_t component = 0;  // that line's component type
  std::string name;
};

class MixerHandle {
 public:
  virtual ~MixerHandle() = default;
  virtual int DestinationCount() = 0;
  virtual int GetDestination(int index, MixerLine& line) = 0;
  virtual int GetSource(int destination, int index, MixerLine& line) = 0;
  virtual int GetControls(uint32_t lineId, std::vector<MixerControl>& controls) = 0;
  // `items` values (1 when 0) of the control.
  virtual int GetValues(uint32_t controlId, uint32_t items, std::vector<uint32_t>& values) = 0;
  virtual int SetValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t>& values) = 0;
  // The item records of a list control.
  virtual int GetItems(uint32_t controlId, uint32_t items, std::vector<MixerItem>& records) = 0;
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual int DeviceCount() = 0;
  // The device's name; kMixerBadDevice when there is no such device.
  virtual int GetDeviceName(int device, std::string& name) = 0;
  // Null when the device does not open; `result` gets the reason when given.
  virtual std::unique_ptr<MixerHandle> Open(int device, int* result = nullptr) = 0;
};

// The machine's mixer (ALSA), made on first use.
Mixer& SystemMixer();

}  // namespace audio
