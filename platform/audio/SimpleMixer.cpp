/*
 * Presents a card's simple elements as a mixer with a playback and a capture destination, each
 * with its source lines. The constructor sorts the element indices into roles once, and these hold
 * for the handle's life. Line and control identifiers are computed from the indices: GetControls
 * hands control identifiers out, and GetValues, SetValues and GetItems decode them through Owner,
 * which refuses those that do not fit their element. Volumes are shifted to start at 0, and mute
 * is the playback switch inverted.
 */
#include "platform/audio/SimpleMixer.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace audio {

namespace {

// The low four bits of a control identifier, so a code must stay within 1..15. kCaptureMixer
// belongs to no single element and is used as a whole identifier by itself.
enum Code : uint32_t { kPlayVolume = 1, kPlayMute = 2, kCaptureVolume = 3, kCaptureSwitch = 4, kMux = 5, kCaptureMixer = 6 };

constexpr uint32_t kSpeakersId = 1;
constexpr uint32_t kWaveInId = 2;
constexpr uint32_t kPlaySourceBase = 0x100;
constexpr uint32_t kCaptureSourceBase = 0x10000;
constexpr uint32_t kItemLineBase = 0x1000000;

// The first match wins, so a name holding both "mic" and "line" counts as a microphone.
uint32_t ComponentOf(const std::string& name) {
  std::string n = name;
  // The cast matters: tolower is undefined for negative values, which a plain char may hold.
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (n.find("mic") != std::string::npos) return kMixerSrcMicrophone;
  if (n.find("line") != std::string::npos) return kMixerSrcLine;
  if (n.find("cd") != std::string::npos) return kMixerSrcCompactDisc;
  if (n.find("pcm") != std::string::npos || n.find("wave") != std::string::npos) return kMixerSrcWaveOut;
  return kMixerSrcOther;
}

// Element 2's playback volume is (3 << 4) | 1 = 0x31. Adding 1 to the index keeps element controls
// at 16 and above, clear of kCaptureMixer.
uint32_t ControlId(size_t element, Code code) { return uint32_t((element + 1) << 4) | code; }

int Answer(int r) { return r < 0 ? kMixerError : kMixerOk; }

class SimpleHandle final : public MixerHandle {
 public:
  explicit SimpleHandle(std::unique_ptr<SimpleElements> elements) : el_(std::move(elements)) {
    for (size_t i = 0; i < el_->Count(); ++i) {
      const SimpleElement& e = el_->Element(i);
      const bool play = e.playVolume || e.playSwitch;
      const bool capture = e.captureVolume || e.captureSwitch;
      // Each element takes the first role that fits, and each special role goes to the first
      // element that qualifies; a second "Master" becomes an ordinary source.
      if (e.name == "Master" && play && master_ < 0) master_ = int(i);
      else if (e.name == "Capture" && capture && capture_ < 0) capture_ = int(i);
      else if (e.enumerated && e.enumCapture && mux_ < 0) mux_ = int(i);
      else {
        // An element with both sides enters both lists. Enumerated ones stay out of the capture
        // sources.
        if (play) playSources_.push_back(i);
        if (capture && !e.enumerated) captureSources_.push_back(i);
      }
    }
    // The order of switches_ is the item order of the recording mixer in GetValues, SetValues and
    // GetItems, so it must not change while the handle lives.
    for (size_t e : captureSources_)
      if (el_->Element(e).captureSwitch) switches_.push_back(e);
  }

  int DestinationCount() override { return 2; }

  int GetDestination(int index, MixerLine& line) override {
    if (index == 0) line = {kSpeakersId, kMixerDstSpeakers, uint32_t(playSources_.size()), "Master"};
    else if (index == 1) line = {kWaveInId, kMixerDstWaveIn, uint32_t(captureSources_.size()), "Capture"};
    else return kMixerInvalidLine;
    return kMixerOk;
  }

  int GetSource(int destination, int index, MixerLine& line) override {
    const auto* list = destination == 0 ? &playSources_ : destination == 1 ? &captureSources_ : nullptr;
    if (!list || index < 0 || size_t(index) >= list->size()) return kMixerInvalidLine;
    const size_t e = (*list)[size_t(index)];
    const std::string& name = el_->Element(e).name;
    line = {uint32_t(e) + (destination == 0 ? kPlaySourceBase : kCaptureSourceBase), ComponentOf(name), 0, name};
    return kMixerOk;
  }

  int GetControls(uint32_t lineId, std::vector<MixerControl>& controls) override {
    controls.clear();
    if (lineId == kSpeakersId) {
      if (master_ >= 0) AddPlayback(size_t(master_), controls);
    } else if (lineId == kWaveInId) {
      if (capture_ >= 0) AddCapture(size_t(capture_), true, controls);
      // The recording source is offered either as a multiplexer or as a mixer of switches, never
      // both; an enumerated selector takes precedence, even when it reports no items.
      if (mux_ >= 0) {
        const int n = el_->EnumItems(size_t(mux_));
        if (n > 0) controls.push_back({ControlId(size_t(mux_), kMux), MixerControlKind::Mux, 0, 1, 1, uint32_t(n)});
      } else if (!switches_.empty()) {
        controls.push_back({kCaptureMixer, MixerControlKind::Mixer, 0, 1, 1, uint32_t(switches_.size())});
      }
    } else if (lineId >= kCaptureSourceBase && lineId < kItemLineBase &&
               std::count(captureSources_.begin(), captureSources_.end(), lineId - kCaptureSourceBase)) {
      AddCapture(lineId - kCaptureSourceBase, false, controls);
    } else if (lineId >= kPlaySourceBase && lineId < kCaptureSourceBase &&
               std::count(playSources_.begin(), playSources_.end(), lineId - kPlaySourceBase)) {
      AddPlayback(lineId - kPlaySourceBase, controls);
    } else {
      return kMixerInvalidLine;
    }
    return kMixerOk;
  }

  int GetValues(uint32_t controlId, uint32_t items, std::vector<uint32_t>& values) override {
    // Sized before any check, so a refused call leaves zeros rather than old values; the
    // multiplexer case relies on them and sets one entry only.
    values.assign(std::max<uint32_t>(items, 1), 0);
    if (controlId == kCaptureMixer) {
      if (items != switches_.size()) return kMixerInvalidValue;
      for (size_t i = 0; i < switches_.size(); ++i) {
        int on = 0;
        if (el_->GetCaptureSwitch(switches_[i], on) < 0) return kMixerError;
        values[i] = on ? 1 : 0;
      }
      return kMixerOk;
    }
    const int e = Owner(controlId);
    if (e < 0) return kMixerInvalidControl;
    const SimpleElement& el = el_->Element(size_t(e));
    long v = 0;
    int on = 0;
    switch (controlId & 0xF) {
      case kPlayVolume:
        // A single-valued control is asked for with 0 items, not 1.
        if (items != 0) return kMixerInvalidValue;
        if (el_->GetPlayVolume(size_t(e), v) < 0) return kMixerError;
        // With a range of -20..31, a reading of 5 becomes 25; readings outside the range are held
        // to 0..51.
        values[0] = uint32_t(std::clamp(v - el.playMin, 0L, el.playMax - el.playMin));
        return kMixerOk;
      case kCaptureVolume:
        if (items != 0) return kMixerInvalidValue;
        if (el_->GetCaptureVolume(size_t(e), v) < 0) return kMixerError;
        values[0] = uint32_t(std::clamp(v - el.captureMin, 0L, el.captureMax - el.captureMin));
        return kMixerOk;
      case kPlayMute:
        if (items != 0) return kMixerInvalidValue;
        if (el_->GetPlaySwitch(size_t(e), on) < 0) return kMixerError;
        // The switch is on when sound passes, while a mute is 1 when it does not.
        values[0] = on ? 0 : 1;
        return kMixerOk;
      case kCaptureSwitch:
        if (items != 0) return kMixerInvalidValue;
        if (el_->GetCaptureSwitch(size_t(e), on) < 0) return kMixerError;
        values[0] = on ? 1 : 0;
        return kMixerOk;
      case kMux: {
        unsigned item = 0;
        // A negative count, an error, is taken as 0 and refused along with an empty list.
        if (items != uint32_t(std::max(el_->EnumItems(size_t(e)), 0)) || items == 0) return kMixerInvalidValue;
        if (el_->GetEnumItem(size_t(e), item) < 0) return kMixerError;
        if (item < values.size()) values[item] = 1;
        return kMixerOk;
      }
      default:
        return kMixerInvalidControl;
    }
  }

  int SetValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t>& values) override {
    // Guarantees that values[0] exists for single controls and that each item has its value.
    if (values.size() != std::max<uint32_t>(items, 1)) return kMixerInvalidValue;
    if (controlId == kCaptureMixer) {
      if (items != switches_.size()) return kMixerInvalidValue;
      // The switches are written one by one, so after an error the earlier ones keep their new
      // state.
      for (size_t i = 0; i < switches_.size(); ++i)
        if (el_->SetCaptureSwitch(switches_[i], values[i] ? 1 : 0) < 0) return kMixerError;
      return kMixerOk;
    }
    const int e = Owner(controlId);
    if (e < 0) return kMixerInvalidControl;
    const SimpleElement& el = el_->Element(size_t(e));
    const uint32_t code = controlId & 0xF;
    if (code != kMux && items != 0) return kMixerInvalidValue;
    switch (code) {
      case kPlayVolume:
        // Undoes the shift of GetValues: in a range of -20..31, 25 sets 5, and 100 is capped at
        // 31.
        return Answer(el_->SetPlayVolume(size_t(e), std::min(el.playMin + long(values[0]), el.playMax)));
      case kCaptureVolume:
        return Answer(el_->SetCaptureVolume(size_t(e), std::min(el.captureMin + long(values[0]), el.captureMax)));
      case kPlayMute:
        return Answer(el_->SetPlaySwitch(size_t(e), values[0] ? 0 : 1));
      case kCaptureSwitch:
        return Answer(el_->SetCaptureSwitch(size_t(e), values[0] ? 1 : 0));
      case kMux: {
        if (items == 0 || items != uint32_t(std::max(el_->EnumItems(size_t(e)), 0))) return kMixerInvalidValue;
        // A multiplexer selects one item: the first one set.
        const auto it = std::find_if(values.begin(), values.end(), [](uint32_t v) { return v != 0; });
        // All zeros is refused, since a multiplexer cannot select nothing.
        if (it == values.end()) return kMixerInvalidValue;
        // The position in the list is the item number: {0, 1, 1} selects item 1.
        return Answer(el_->SetEnumItem(size_t(e), unsigned(it - values.begin())));
      }
      default:
        return kMixerInvalidControl;
    }
  }

  int GetItems(uint32_t controlId, uint32_t items, std::vector<MixerItem>& records) override {
    records.clear();
    if (controlId == kCaptureMixer) {
      if (items != switches_.size()) return kMixerInvalidValue;
      for (size_t e : switches_) {
        const std::string& name = el_->Element(e).name;
        // The same line identifier that GetSource gives for this element under the capture
        // destination, so a caller can match items to lines.
        records.push_back({uint32_t(e) + kCaptureSourceBase, ComponentOf(name), name});
      }
      return kMixerOk;
    }
    const int e = Owner(controlId);
    if (e < 0 || (controlId & 0xF) != kMux) return kMixerInvalidControl;
    const int n = el_->EnumItems(size_t(e));
    if (n <= 0 || items != uint32_t(n)) return kMixerInvalidValue;
    for (int i = 0; i < n; ++i) {
      std::string name;
      // On an error, the records read so far stay in the list.
      if (el_->EnumItemName(size_t(e), unsigned(i), name) < 0) return kMixerError;
      records.push_back({kItemLineBase + uint32_t(i), ComponentOf(name), name});
    }
    return kMixerOk;
  }

 private:
  // The element of a control this handle answered, -1 for an unknown identifier.
  int Owner(uint32_t controlId) {
    // Reverses ControlId: 0x31 gives 3, hence element 2. Identifiers below 16 give 0 and are
    // refused.
    const size_t e = controlId >> 4;
    if (e < 1 || e > el_->Count()) return -1;
    const size_t i = e - 1;
    const SimpleElement& el = el_->Element(i);
    switch (controlId & 0xF) {
      // The volume and mute conditions mirror AddPlayback and AddCapture; change them together, or
      // a control handed out there would be refused here.
      case kPlayVolume: return el.playVolume && el.playMax > el.playMin && !IsCaptureOnly(i) ? int(i) : -1;
      case kPlayMute: return el.playSwitch && !IsCaptureOnly(i) ? int(i) : -1;
      case kCaptureVolume: return el.captureVolume && el.captureMax > el.captureMin ? int(i) : -1;
      case kCaptureSwitch: return int(i) == capture_ && el.captureSwitch ? int(i) : -1;
      case kMux: return int(i) == mux_ ? int(i) : -1;
      default: return -1;
    }
  }
  // Elements whose playback side is not a line of this handle.
  bool IsCaptureOnly(size_t i) const {
    // This holds, for example, for the "Capture" element when it has a playback volume too: that
    // volume is not offered, and Owner refuses its identifier.
    return int(i) != master_ && std::find(playSources_.begin(), playSources_.end(), i) == playSources_.end();
  }
  void AddPlayback(size_t e, std::vector<MixerControl>& controls) {
    const SimpleElement& el = el_->Element(e);
    // A range without width gives no control, as there is nothing to set.
    if (el.playVolume && el.playMax > el.playMin) {
      const uint32_t width = uint32_t(el.playMax - el.playMin);
      controls.push_back({ControlId(e, kPlayVolume), MixerControlKind::Volume, 0, width, width, 0});
    }
    if (el.playSwitch) controls.push_back({ControlId(e, kPlayMute), MixerControlKind::Mute, 0, 1, 1, 0});
  }
  // The capture switch is a control of "Capture" only; the sources' switches are the items of the
  // recording mixer.
  void AddCapture(size_t e, bool withSwitch, std::vector<MixerControl>& controls) {
    // Limits of -20..31 give a control of 0..51 in 51 steps.
    const SimpleElement& el = el_->Element(e);
    if (el.captureVolume && el.captureMax > el.captureMin) {
      const uint32_t width = uint32_t(el.captureMax - el.captureMin);
      controls.push_back({ControlId(e, kCaptureVolume), MixerControlKind::Volume, 0, width, width, 0});
    }
    if (withSwitch && el.captureSwitch)
      controls.push_back({ControlId(e, kCaptureSwitch), MixerControlKind::OnOff, 0, 1, 1, 0});
  }

  std::unique_ptr<SimpleElements> el_;
  // Element indices, -1 when the card has no such element.
  int master_ = -1, capture_ = -1, mux_ = -1;
  std::vector<size_t> playSources_, captureSources_, switches_;
};

}  // namespace

// The handle takes the elements over and frees them with itself; they must not be null, as the
// constructor reads them at once.
std::unique_ptr<MixerHandle> MakeSimpleMixerHandle(std::unique_ptr<SimpleElements> elements) {
  return std::make_unique<SimpleHandle>(std::move(elements));
}

}  // namespace audio
