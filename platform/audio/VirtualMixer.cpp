/*
 * Models mixer devices as tables of lines and controls that a test fills through the Add calls,
 * and serves them through handles. A handle keeps only a reference to the mixer and a device
 * number and looks things up anew on each call, so changes made through the mixer show at once in
 * handles already open. A line has to be added before the sources and controls placed on it. A
 * handle answers an unknown line or control id with a result code, whereas the building and
 * inspecting calls throw.
 */
#include "platform/audio/VirtualMixer.h"

#include <algorithm>
#include <stdexcept>

namespace audio {

// Must not outlive the mixer it refers to. It holds the device's number rather than a pointer
// because AddDevice can move the devices when the vector grows.
class VirtualMixer::Handle final : public MixerHandle {
 public:
  Handle(VirtualMixer& mixer, int device) : mixer_(mixer), device_(device) {}

  int DestinationCount() override { return int(Dev().destinations.size()); }

  int GetDestination(int index, MixerLine& line) override {
    auto& d = Dev();
    if (index < 0 || size_t(index) >= d.destinations.size()) return kMixerInvalidLine;
    line = d.lines.at(d.destinations[size_t(index)]).info;
    return kMixerOk;
  }

  int GetSource(int destination, int index, MixerLine& line) override {
    auto& d = Dev();
    if (destination < 0 || size_t(destination) >= d.destinations.size()) return kMixerInvalidLine;
    const auto& dst = d.lines.at(d.destinations[size_t(destination)]);
    if (index < 0 || size_t(index) >= dst.sources.size()) return kMixerInvalidLine;
    line = d.lines.at(dst.sources[size_t(index)]).info;
    return kMixerOk;
  }

  int GetControls(uint32_t lineId, std::vector<MixerControl>& controls) override {
    auto& d = Dev();
    if (!d.lines.count(lineId)) return kMixerInvalidLine;
    controls.clear();
    // The map is ordered by id and ids are handed out in rising order, so controls come out in the
    // order they were added.
    for (const auto& [id, c] : d.controls)
      if (c.line == lineId) controls.push_back(c.info);
    return kMixerOk;
  }

  int GetValues(uint32_t controlId, uint32_t items, std::vector<uint32_t>& values) override {
    Control* c = Find(controlId);
    if (!c) return kMixerInvalidControl;
    if (c->fails) return kMixerError;
    // A control with one value may be described with items 0, so 0 and 1 both ask for a single
    // value; two values need exactly 2.
    if (std::max<uint32_t>(items, 1) != c->values.size()) return kMixerInvalidValue;
    values = c->values;
    return kMixerOk;
  }

  int SetValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t>& values) override {
    Control* c = Find(controlId);
    if (!c) return kMixerInvalidControl;
    if (c->fails) return kMixerError;
    if (std::max<uint32_t>(items, 1) != c->values.size() || values.size() != c->values.size())
      return kMixerInvalidValue;
    c->values = values;
    // Only accepted sets are logged; refused ones return earlier, and SetValuesDirect leaves no
    // entry.
    Dev().log.emplace_back(controlId, values);
    return kMixerOk;
  }

  int GetItems(uint32_t controlId, uint32_t items, std::vector<MixerItem>& records) override {
    Control* c = Find(controlId);
    if (!c) return kMixerInvalidControl;
    if (c->fails) return kMixerError;
    if (c->itemLines.empty() || items != c->itemLines.size()) return kMixerInvalidValue;
    records.clear();
    for (uint32_t l : c->itemLines) {
      const auto& info = Dev().lines.at(l).info;
      records.push_back({info.id, info.component, info.name});
    }
    return kMixerOk;
  }

 private:
  VDevice& Dev() { return mixer_.Dev(device_); }
  Control* Find(uint32_t id) {
    auto it = Dev().controls.find(id);
    return it == Dev().controls.end() ? nullptr : &it->second;
  }
  VirtualMixer& mixer_;
  int device_;
};

VirtualMixer::VDevice& VirtualMixer::Dev(int device) {
  if (device < 0 || size_t(device) >= devices_.size()) throw std::out_of_range("virtual mixer device");
  return devices_[size_t(device)];
}

const VirtualMixer::VDevice& VirtualMixer::Dev(int device) const {
  if (device < 0 || size_t(device) >= devices_.size()) throw std::out_of_range("virtual mixer device");
  return devices_[size_t(device)];
}

int VirtualMixer::AddDevice(const std::string& name) {
  devices_.push_back({});
  devices_.back().name = name;
  return int(devices_.size()) - 1;
}

uint32_t VirtualMixer::AddDestination(int device, uint32_t component, const std::string& name) {
  auto& d = Dev(device);
  // Lines and controls draw on one counter that starts at 1, so a destination, its source and a
  // control added in turn get 1, 2 and 3, and no line shares an id with a control.
  const uint32_t id = d.nextId++;
  d.lines[id].info = {id, component, 0, name};
  d.destinations.push_back(id);
  return id;
}

uint32_t VirtualMixer::AddSource(int device, uint32_t destinationId, uint32_t component, const std::string& name) {
  auto& d = Dev(device);
  auto& dst = d.lines.at(destinationId);
  const uint32_t id = d.nextId++;
  // Inserting into a std::map leaves references to other entries valid, so dst can still be used
  // below.
  d.lines[id].info = {id, component, 0, name};
  dst.sources.push_back(id);
  dst.info.sources = uint32_t(dst.sources.size());
  return id;
}

uint32_t VirtualMixer::AddControl(int device, uint32_t lineId, MixerControlKind kind, uint32_t maximum,
                                  std::vector<uint32_t> values, uint32_t minimum, uint32_t steps) {
  auto& d = Dev(device);
  // Looked up only for the exception: an unknown line throws here, before an id is used up or a
  // control stored.
  d.lines.at(lineId);
  const uint32_t id = d.nextId++;
  Control c;
  c.info = {id, kind, minimum, maximum, steps, values.size() > 1 ? uint32_t(values.size()) : 0};
  c.line = lineId;
  c.values = std::move(values);
  if (c.values.empty()) c.values.push_back(0);
  d.controls[id] = std::move(c);
  return id;
}

uint32_t VirtualMixer::AddListControl(int device, uint32_t lineId, MixerControlKind kind,
                                      const std::vector<uint32_t>& itemLines, std::vector<uint32_t> values) {
  // Checked before AddControl so that a refused list leaves no control behind.
  if (values.size() != itemLines.size() || itemLines.empty()) throw std::invalid_argument("list control items");
  const uint32_t id = AddControl(device, lineId, kind, 1, std::move(values), 0, 1);
  auto& c = Dev(device).controls.at(id);
  c.itemLines = itemLines;
  // AddControl leaves items at 0 for a single value, but GetItems compares with the list's length,
  // so a one-item list needs 1 here.
  c.info.items = uint32_t(itemLines.size());
  return id;
}

std::vector<uint32_t> VirtualMixer::Values(int device, uint32_t controlId) const {
  return Dev(device).controls.at(controlId).values;
}

void VirtualMixer::SetValuesDirect(int device, uint32_t controlId, std::vector<uint32_t> values) {
  Dev(device).controls.at(controlId).values = std::move(values);
}

void VirtualMixer::SetOpenFails(int device, bool fails) { Dev(device).openFails = fails; }

void VirtualMixer::SetControlFails(int device, uint32_t controlId, bool fails) {
  Dev(device).controls.at(controlId).fails = fails;
}

// The reference lasts until AddDevice next makes the device vector reallocate.
const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& VirtualMixer::SetLog(int device) const {
  return Dev(device).log;
}

int VirtualMixer::GetDeviceName(int device, std::string& name) {
  if (device < 0 || size_t(device) >= devices_.size()) return kMixerBadDevice;
  name = devices_[size_t(device)].name;
  return kMixerOk;
}

std::unique_ptr<MixerHandle> VirtualMixer::Open(int device, int* result) {
  int r = kMixerOk;
  if (device < 0 || size_t(device) >= devices_.size()) r = kMixerBadDevice;
  else if (devices_[size_t(device)].openFails) r = kMixerError;
  if (result) *result = r;
  if (r != kMixerOk) return nullptr;
  ++opens_;
  return std::make_unique<Handle>(*this, device);
}

}  // namespace audio
