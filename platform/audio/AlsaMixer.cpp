/*
 * Numbers the machine's sound cards and opens one of them as a mixer handle. A device number is a
 * place in ALSA's walk over the cards, made afresh by each call that needs it. Open loads a card's
 * mixer and hands it to AlsaElements, which copies what each active element can do once and keeps
 * its ALSA pointer beside it. MakeSimpleMixerHandle then builds lines and controls on those
 * elements, and their values are read from and written to ALSA at each call, by element index.
 */
#include "platform/audio/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <vector>

#include "platform/audio/SimpleMixer.h"

namespace audio {

namespace {

// A card's simple elements, as ALSA's simple mixer answers them. One channel is read (the first);
// writes go to every channel.
class AlsaElements final : public SimpleElements {
 public:
  explicit AlsaElements(snd_mixer_t* mixer) : mixer_(mixer) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
      // Skipped elements get no index: with the second of three inactive, the third is element 1.
      if (!snd_mixer_selem_is_active(e)) continue;
      SimpleElement s;
      s.name = snd_mixer_selem_get_name(e);
      s.playVolume = snd_mixer_selem_has_playback_volume(e);
      s.playSwitch = snd_mixer_selem_has_playback_switch(e);
      s.captureVolume = snd_mixer_selem_has_capture_volume(e);
      s.captureSwitch = snd_mixer_selem_has_capture_switch(e);
      s.enumerated = snd_mixer_selem_is_enumerated(e);
      s.enumCapture = s.enumerated && snd_mixer_selem_is_enum_capture(e);
      // A volume whose range cannot be read counts as no volume, so its limits are not relied on
      // later.
      if (s.playVolume && snd_mixer_selem_get_playback_volume_range(e, &s.playMin, &s.playMax) < 0) s.playVolume = false;
      if (s.captureVolume && snd_mixer_selem_get_capture_volume_range(e, &s.captureMin, &s.captureMax) < 0)
        s.captureVolume = false;
      // Both vectors grow together: index i must name the same element in each.
      handles_.push_back(e);
      elements_.push_back(std::move(s));
    }
  }
  // Closing the mixer also frees its elements, so the pointers in handles_ live exactly as long as
  // this object.
  ~AlsaElements() override { snd_mixer_close(mixer_); }

  size_t Count() const override { return elements_.size(); }
  const SimpleElement& Element(size_t i) const override { return elements_.at(i); }
  int GetPlayVolume(size_t i, long& v) override {
    return snd_mixer_selem_get_playback_volume(handles_.at(i), SND_MIXER_SCHN_FRONT_LEFT, &v);
  }
  int SetPlayVolume(size_t i, long v) override { return snd_mixer_selem_set_playback_volume_all(handles_.at(i), v); }
  int GetPlaySwitch(size_t i, int& on) override {
    return snd_mixer_selem_get_playback_switch(handles_.at(i), SND_MIXER_SCHN_FRONT_LEFT, &on);
  }
  int SetPlaySwitch(size_t i, int on) override { return snd_mixer_selem_set_playback_switch_all(handles_.at(i), on); }
  int GetCaptureVolume(size_t i, long& v) override {
    return snd_mixer_selem_get_capture_volume(handles_.at(i), SND_MIXER_SCHN_FRONT_LEFT, &v);
  }
  int SetCaptureVolume(size_t i, long v) override { return snd_mixer_selem_set_capture_volume_all(handles_.at(i), v); }
  int GetCaptureSwitch(size_t i, int& on) override {
    return snd_mixer_selem_get_capture_switch(handles_.at(i), SND_MIXER_SCHN_FRONT_LEFT, &on);
  }
  int SetCaptureSwitch(size_t i, int on) override { return snd_mixer_selem_set_capture_switch_all(handles_.at(i), on); }
  int EnumItems(size_t i) override { return snd_mixer_selem_get_enum_items(handles_.at(i)); }
  int EnumItemName(size_t i, unsigned item, std::string& name) override {
    char buf[64] = {};
    // One byte less than the buffer is offered and the buffer starts zeroed, so the text always
    // ends; `name` keeps its old value on failure.
    const int r = snd_mixer_selem_get_enum_item_name(handles_.at(i), item, sizeof buf - 1, buf);
    if (r >= 0) name = buf;
    return r;
  }
  int GetEnumItem(size_t i, unsigned& item) override {
    return snd_mixer_selem_get_enum_item(handles_.at(i), SND_MIXER_SCHN_FRONT_LEFT, &item);
  }
  int SetEnumItem(size_t i, unsigned item) override {
    snd_mixer_elem_t* e = handles_.at(i);
    int r = -1;
    // Every channel the element has; a mono element answers only the first.
    for (int ch = SND_MIXER_SCHN_FRONT_LEFT; ch <= SND_MIXER_SCHN_LAST; ++ch) {
      const auto c = snd_mixer_selem_channel_id_t(ch);
      const bool has = snd_mixer_selem_is_enum_capture(e) ? snd_mixer_selem_has_capture_channel(e, c)
                                                          : snd_mixer_selem_has_playback_channel(e, c);
      // The front left channel is tried even when the element does not report it, so the answer
      // comes from a real call, on the channel that GetEnumItem reads.
      if (!has && ch != SND_MIXER_SCHN_FRONT_LEFT) continue;
      const int one = snd_mixer_selem_set_enum_item(e, c, item);
      if (ch == SND_MIXER_SCHN_FRONT_LEFT) r = one;
    }
    return r;
  }

 private:
  snd_mixer_t* mixer_;
  std::vector<snd_mixer_elem_t*> handles_;
  std::vector<SimpleElement> elements_;
};

}  // namespace

// ALSA's card numbers may have gaps, so cards are counted rather than taken by number: with cards
// 0 and 2, device 1 is card 2. The walk starts at -1 and ends when ALSA sets -1 again.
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
  // ALSA allocates the name with malloc and leaves it to the caller to free.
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
  // The order matters: registering needs the attached card, and loading creates the elements that
  // AlsaElements walks.
  if (snd_mixer_attach(m, hw.c_str()) < 0 || snd_mixer_selem_register(m, nullptr, nullptr) < 0 ||
      snd_mixer_load(m) < 0) {
    // Nothing owns the mixer yet, so it is closed here; after success AlsaElements closes it.
    snd_mixer_close(m);
    return answer(kMixerError), nullptr;
  }
  answer(kMixerOk);
  return MakeSimpleMixerHandle(std::make_unique<AlsaElements>(m));
}

Mixer& SystemMixer() {
  static AlsaMixer mixer;
  return mixer;
}

}  // namespace audio
