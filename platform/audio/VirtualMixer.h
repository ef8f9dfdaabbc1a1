#pragma once
// A mixer held in memory (see Mixer.h for the model). Tests build its devices, lines and controls,
// read back what was set, and make devices refuse to open or controls refuse to be read or set.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace audio {

class VirtualMixer final : public Mixer {
 public:
  // Building. Identifiers are unique within a device and answered by the Add calls.
  int AddDevice(const std::string& name);
  uint32_t AddDestination(int device, uint32_t component, const std::string& name);
  uint32_t AddSource(int device, uint32_t destinationId, uint32_t component, const std::string& name);
  uint32_t AddControl(int device, uint32_t lineId, MixerControlKind kind, uint32_t maximum,
                      std::vector<uint32_t> values, uint32_t minimum = 0, uint32_t steps = 0);
  // A list control whose items are the given source lines, in that order.
  uint32_t AddListControl(int device, uint32_t lineId, MixerControlKind kind, const std::vector<uint32_t>& itemLines,
                          std::vector<uint32_t> values);

  // Inspecting and failing.
  std::vector<uint32_t> Values(int device, uint32_t controlId) const;
  void SetValuesDirect(int device, uint32_t controlId, std::vector<uint32_t> values);
  void SetOpenFails(int device, bool fails);
  void SetControlFails(int device, uint32_t controlId, bool fails);
  // Set calls of a device, in order: (control id, values).
  const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& SetLog(int device) const;
  int OpenCount() const { return opens_; }

  int DeviceCount() override { return int(devices_.size()); }
  int GetDeviceName(int device, std::string& name) override;
  std::unique_ptr<MixerHandle> Open(int device, int* result = nullptr) override;

 private:
  class Handle;
  struct Control {
    MixerControl info;
    uint32_t line = 0;
    std::vector<uint32_t> values;
    std::vector<uint32_t> itemLines;
    bool fails = false;
  };
  struct Line {
    MixerLine info;
    std::vector<uint32_t> sources;  // ids of the source lines of a destination
  };
  struct VDevice {
    std::string name;
    bool openFails = false;
    uint32_t nextId = 1;
    std::vector<uint32_t> destinations;
    std::map<uint32_t, Line> lines;
    std::map<uint32_t, Control> controls;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> log;
  };
  VDevice& Dev(int device);
  const VDevice& Dev(int device) const;

  std::vector<VDevice> devices_;
  int opens_ = 0;
};

}  // namespace audio
