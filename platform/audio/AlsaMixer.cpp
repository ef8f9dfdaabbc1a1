#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace audio {

namespace {

enum Code : uint32_t { kPlayVolume = 1, kPlayMute = 2, kCaptureVolume = 3, kCaptureSwitch = 4, kMux = 5, kCaptureMixer = 6 };

constexpr uint32_t kSpeakersId = 1;
constexpr uint32_t kWaveInId = 2;
constexpr uint32_t kPlaySourceBase = 0x100;
constexpr uint32_t kCaptureSourceBase = 0x10000;
constexpr uint32_t kItemLineBase = 0x1000000;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

uint32_t ComponentOf(const std::string& name) {
  const std::string n = Lower(name);
  if (n.find("mic") != std::string::npos) return kMixerSrcMicrophone;
  if (n.find("line") != std::string::npos) return kMixerSrcLine;
  if (n.find("cd") != std::string::npos) return kMixerSrcCompactDisc;
  if (n.find("pcm") != std::string::npos || n.find("wave") != std::string::npos) return kMixerSrcWaveOut;
  return kMixerSrcOther;
}

uint32_t ControlId(size_t element, Code code) { return uint32_t((element + 1) << 4) | code; }

class AlsaHandle final : public MixerHandle {
 public:
  explicit AlsaHandle(snd_mixer_t* mixer) : mixer_(mixer) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e))
      if (snd_mixer_selem_is_active(e)) elements_.push_back(e);
    for (size_t i = 0; i < elements_.size(); ++i) {
      snd_mixer_elem_t* e = elements_[i];
      const std::string name = snd_mixer_selem_get_name(e);
      const bool play = snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e);
      const bool capture = snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e);
      if (name == "Master" && play && master_ < 0) master_ = int(i);
      else if (name == "Capture" && capture && capture_ < 0) capture_ = int(i);
      else if (snd_mixer_selem_is_enumerated(e) && snd_mixer_selem_is_enum_capture(e) && mux_ < 0) mux_ = int(i);
      else {
        if (play) playSources_.push_back(i);
        if (capture && !snd_mixer_selem_is_enumerated(e)) captureSources_.push_back(i);
      }
    }
  }
  ~AlsaHandle() override { snd_mixer_close(mixer_); }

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
    const std::string name = snd_mixer_selem_get_name(elements_[e]);
    line = {uint32_t(e) + (destination == 0 ? kPlaySourceBase : kCaptureSourceBase), ComponentOf(name), 0, name};
    return kMixerOk;
  }

  int GetControls(uint32_t lineId, std::vector<MixerControl>& controls) override {
    controls.clear();
    if (lineId == kSpeakersId) {
      if (master_ >= 0) AddPlayback(size_t(master_), controls);
    } else if (lineId == kWaveInId) {
      if (capture_ >= 0) AddCapture(size_t(capture_), MixerControlKind::OnOff, controls);
      if (mux_ >= 0) {
        const int n = snd_mixer_selem_get_enum_items(elements_[size_t(mux_)]);
        if (n > 0) controls.push_back({ControlId(size_t(mux_), kMux), MixerControlKind::Mux, 0, 1, 1, uint32_t(n)});
      } else if (!Switches().empty()) {
        controls.push_back({kCaptureMixer, MixerControlKind::Mixer, 0, 1, 1, uint32_t(Switches().size())});
      }
    } else if (lineId >= kCaptureSourceBase && lineId < kItemLineBase) {
      const size_t e = lineId - kCaptureSourceBase;
      if (e >= elements_.size()) return kMixerInvalidLine;
      AddCapture(e, MixerControlKind::Other, controls);
    } else if (lineId >= kPlaySourceBase && lineId < kCaptureSourceBase) {
      const size_t e = lineId - kPlaySourceBase;
      if (e >= elements_.size()) return kMixerInvalidLine;
      AddPlayback(e, controls);
    } else {
      return kMixerInvalidLine;
    }
    return kMixerOk;
  }

  int GetValues(uint32_t controlId, uint32_t items, std::vector<uint32_t>& values) override {
    values.assign(std::max<uint32_t>(items, 1), 0);
    if (controlId == kCaptureMixer) {
      const auto sw = Switches();
      if (items != sw.size()) return kMixerInvalidValue;
      for (size_t i = 0; i < sw.size(); ++i) {
        int v = 0;
        if (snd_mixer_selem_get_capture_switch(elements_[sw[i]], SND_MIXER_SCHN_FRONT_LEFT, &v) < 0) return kMixerError;
        values[i] = v ? 1 : 0;
      }
      return kMixerOk;
    }
    snd_mixer_elem_t* e = Element(controlId);
    if (!e) return kMixerInvalidControl;
    long v = 0, lo = 0, hi = 0;
    int sw = 0;
    switch (controlId & 0xF) {
      case kPlayVolume:
        if (snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0 ||
            snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0) return kMixerError;
        values[0] = uint32_t(std::max(0L, v - lo));
        return kMixerOk;
      case kCaptureVolume:
        if (snd_mixer_selem_get_capture_volume_range(e, &lo, &hi) < 0 ||
            snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0) return kMixerError;
        values[0] = uint32_t(std::max(0L, v - lo));
        return kMixerOk;
      case kPlayMute:
        if (snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &sw) < 0) return kMixerError;
        values[0] = sw ? 0 : 1;  // the switch is "on", mute its opposite
        return kMixerOk;
      case kCaptureSwitch:
        if (snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &sw) < 0) return kMixerError;
        values[0] = sw ? 1 : 0;
        return kMixerOk;
      case kMux: {
        const int n = snd_mixer_selem_get_enum_items(e);
        unsigned item = 0;
        if (n < 0 || items != uint32_t(n)) return kMixerInvalidValue;
        if (snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0) return kMixerError;
        if (item < values.size()) values[item] = 1;
        return kMixerOk;
      }
      default:
        return kMixerInvalidControl;
    }
  }

  int SetValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t>& values) override {
    if (values.size() != std::max<uint32_t>(items, 1)) return kMixerInvalidValue;
    if (controlId == kCaptureMixer) {
      const auto sw = Switches();
      if (items != sw.size()) return kMixerInvalidValue;
      for (size_t i = 0; i < sw.size(); ++i)
        if (snd_mixer_selem_set_capture_switch_all(elements_[sw[i]], values[i] ? 1 : 0) < 0) return kMixerError;
      return kMixerOk;
    }
    snd_mixer_elem_t* e = Element(controlId);
    if (!e) return kMixerInvalidControl;
    long lo = 0, hi = 0;
    switch (controlId & 0xF) {
      case kPlayVolume:
        if (snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0) return kMixerError;
        return snd_mixer_selem_set_playback_volume_all(e, std::clamp(lo + long(values[0]), lo, hi)) < 0 ? kMixerError : kMixerOk;
      case kCaptureVolume:
        if (snd_mixer_selem_get_capture_volume_range(e, &lo, &hi) < 0) return kMixerError;
        return snd_mixer_selem_set_capture_volume_all(e, std::clamp(lo + long(values[0]), lo, hi)) < 0 ? kMixerError : kMixerOk;
      case kPlayMute:
        return snd_mixer_selem_set_playback_switch_all(e, values[0] ? 0 : 1) < 0 ? kMixerError : kMixerOk;
      case kCaptureSwitch:
        return snd_mixer_selem_set_capture_switch_all(e, values[0] ? 1 : 0) < 0 ? kMixerError : kMixerOk;
      case kMux: {
        const int n = snd_mixer_selem_get_enum_items(e);
        if (n < 0 || items != uint32_t(n)) return kMixerInvalidValue;
        // A multiplexer selects one item: the first one set.
        const auto it = std::find_if(values.begin(), values.end(), [](uint32_t v) { return v != 0; });
        if (it == values.end()) return kMixerInvalidValue;
        const unsigned item = unsigned(it - values.begin());
        int r = snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, item);
        if (r >= 0 && snd_mixer_selem_is_enum_capture(e)) snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_FRONT_RIGHT, item);
        return r < 0 ? kMixerError : kMixerOk;
      }
      default:
        return kMixerInvalidControl;
    }
  }

  int GetItems(uint32_t controlId, uint32_t items, std::vector<MixerItem>& records) override {
    records.clear();
    if (controlId == kCaptureMixer) {
      const auto sw = Switches();
      if (items != sw.size()) return kMixerInvalidValue;
      for (size_t e : sw) {
        const std::string name = snd_mixer_selem_get_name(elements_[e]);
        records.push_back({uint32_t(e) + kCaptureSourceBase, ComponentOf(name), name});
      }
      return kMixerOk;
    }
    snd_mixer_elem_t* e = Element(controlId);
    if (!e || (controlId & 0xF) != kMux) return kMixerInvalidControl;
    const int n = snd_mixer_selem_get_enum_items(e);
    if (n < 0 || items != uint32_t(n)) return kMixerInvalidValue;
    for (int i = 0; i < n; ++i) {
      char buf[64] = {};
      if (snd_mixer_selem_get_enum_item_name(e, unsigned(i), sizeof buf - 1, buf) < 0) return kMixerError;
      records.push_back({kItemLineBase + uint32_t(i), ComponentOf(buf), buf});
    }
    return kMixerOk;
  }

 private:
  snd_mixer_elem_t* Element(uint32_t controlId) const {
    const size_t e = (controlId >> 4);
    return e >= 1 && e <= elements_.size() ? elements_[e - 1] : nullptr;
  }
  std::vector<size_t> Switches() const {
    std::vector<size_t> out;
    for (size_t e : captureSources_)
      if (snd_mixer_selem_has_capture_switch(elements_[e])) out.push_back(e);
    return out;
  }
  void AddPlayback(size_t e, std::vector<MixerControl>& controls) {
    long lo = 0, hi = 0;
    if (snd_mixer_selem_has_playback_volume(elements_[e]) &&
        snd_mixer_selem_get_playback_volume_range(elements_[e], &lo, &hi) >= 0 && hi > lo)
      controls.push_back({ControlId(e, kPlayVolume), MixerControlKind::Volume, 0, uint32_t(hi - lo), uint32_t(hi - lo), 0});
    if (snd_mixer_selem_has_playback_switch(elements_[e]))
      controls.push_back({ControlId(e, kPlayMute), MixerControlKind::Mute, 0, 1, 1, 0});
  }
  // `switchKind`: how the capture switch shows on this line (the sources' switches are the
  // recording mixer's items instead).
  void AddCapture(size_t e, MixerControlKind switchKind, std::vector<MixerControl>& controls) {
    long lo = 0, hi = 0;
    if (snd_mixer_selem_has_capture_volume(elements_[e]) &&
        snd_mixer_selem_get_capture_volume_range(elements_[e], &lo, &hi) >= 0 && hi > lo)
      controls.push_back({ControlId(e, kCaptureVolume), MixerControlKind::Volume, 0, uint32_t(hi - lo), uint32_t(hi - lo), 0});
    if (switchKind == MixerControlKind::OnOff && snd_mixer_selem_has_capture_switch(elements_[e]))
      controls.push_back({ControlId(e, kCaptureSwitch), MixerControlKind::OnOff, 0, 1, 1, 0});
  }

  snd_mixer_t* mixer_;
  std::vector<snd_mixer_elem_t*> elements_;
  int master_ = -1, capture_ = -1, mux_ = -1;
  std::vector<size_t> playSources_, captureSources_;
};

}  // namespace

int AlsaMixer::CardOf(int device) {
  if (device < 0) return -1;
  int card = -1, n = 0;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    if (n == device) return card;
    ++n;
  }
  return -1;
}

int AlsaMixer::DeviceCount() {
  int card = -1, n = 0;
  while (snd_card_next(&card) >= 0 && card >= 0) ++n;
  return n;
}

int AlsaMixer::GetDeviceName(int device, std::string& name) {
  const int card = CardOf(device);
  if (card < 0) return kMixerBadDevice;
  char* text = nullptr;
  if (snd_card_get_name(card, &text) < 0 || !text) return kMixerError;
  name = text;
  std::free(text);
  return kMixerOk;
}

std::unique_ptr<MixerHandle> AlsaMixer::Open(int device, int* result) {
  auto answer = [&](int r) {
    if (result) *result = r;
  };
  const int card = CardOf(device);
  if (card < 0) return answer(kMixerBadDevice), nullptr;
  snd_mixer_t* m = nullptr;
  if (snd_mixer_open(&m, 0) < 0) return answer(kMixerError), nullptr;
  const std::string hw = "hw:" + std::to_string(card);
  if (snd_mixer_attach(m, hw.c_str()) < 0 || snd_mixer_selem_register(m, nullptr, nullptr) < 0 ||
      snd_mixer_load(m) < 0) {
    snd_mixer_close(m);
    return answer(kMixerError), nullptr;
  }
  answer(kMixerOk);
  return std::make_unique<AlsaHandle>(m);
}

Mixer& SystemMixer() {
  static AlsaMixer mixer;
  return mixer;
}

}  // namespace audio
