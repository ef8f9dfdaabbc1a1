// The mixer model over a card's simple elements (what the ALSA backend reads), on cards held in
// memory, and the program's save, adapt and restore on top of it.
#include "platform/audio/SimpleMixer.h"

#include <gtest/gtest.h>

#include "speech/mixer/SoundMixer.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

using audio::MixerControl;
using audio::MixerControlKind;
using audio::MixerLine;
using V = std::vector<uint32_t>;

// One element of the card: caps says what it can do and the other fields hold its present state.
// With fails set, reads and writes of that state return -1, while caps can still be read.
struct FakeElement {
  audio::SimpleElement caps;
  long play = 0, capture = 0;
  int playOn = 0, captureOn = 0;
  std::vector<std::string> items;
  unsigned item = 0;
  bool fails = false;
};

using ElementCard = std::vector<FakeElement>;

// Works on the caller's card through a reference, so a test can change the card behind an open
// handle and see at once what the handle wrote. The card must outlive this object.
class FakeElements final : public audio::SimpleElements {
 public:
  explicit FakeElements(ElementCard& card) : c_(card) {}
  size_t Count() const override { return c_.size(); }
  const audio::SimpleElement& Element(size_t i) const override { return c_.at(i).caps; }
  int GetPlayVolume(size_t i, long& v) override { return Get(i, c_[i].play, v); }
  int SetPlayVolume(size_t i, long v) override { return Set(i, c_[i].play, v); }
  int GetPlaySwitch(size_t i, int& on) override { return Get(i, c_[i].playOn, on); }
  int SetPlaySwitch(size_t i, int on) override { return Set(i, c_[i].playOn, on); }
  int GetCaptureVolume(size_t i, long& v) override { return Get(i, c_[i].capture, v); }
  int SetCaptureVolume(size_t i, long v) override { return Set(i, c_[i].capture, v); }
  int GetCaptureSwitch(size_t i, int& on) override { return Get(i, c_[i].captureOn, on); }
  int SetCaptureSwitch(size_t i, int on) override { return Set(i, c_[i].captureOn, on); }
  // A negative number reports failure, so it cannot be confused with an element that has 0 items.
  int EnumItems(size_t i) override { return c_.at(i).fails ? -1 : int(c_[i].items.size()); }
  int EnumItemName(size_t i, unsigned item, std::string& name) override {
    if (c_.at(i).fails || item >= c_[i].items.size()) return -1;
    name = c_[i].items[item];
    return 0;
  }
  int GetEnumItem(size_t i, unsigned& item) override { return Get(i, c_[i].item, item); }
  // An index past the last item is refused before anything is stored: with 3 items, 2 is accepted
  // and 3 returns -1.
  int SetEnumItem(size_t i, unsigned item) override {
    return item < c_.at(i).items.size() ? Set(i, c_[i].item, item) : -1;
  }

 private:
  // Converts between the stored type and the one the interface asks for. On failure the output
  // argument is left untouched.
  template <class T, class U>
  int Get(size_t i, const T& from, U& to) {
    if (c_.at(i).fails) return -1;
    to = U(from);
    return 0;
  }
  // The write goes straight into the card's element, as the field is passed by reference. A
  // failing element keeps its old value.
  template <class T, class U>
  int Set(size_t i, T& to, U v) {
    if (c_.at(i).fails) return -1;
    to = T(v);
    return 0;
  }
  ElementCard& c_;
};

// A mixer with a single device, number 0. Each Open builds a new handle with its own FakeElements
// over the same card, so what one handle writes is seen by the next. The card must outlive the
// mixer and its handles.
class FakeCardMixer final : public audio::Mixer {
 public:
  explicit FakeCardMixer(ElementCard& card) : card_(card) {}
  int DeviceCount() override { return 1; }
  int GetDeviceName(int d, std::string& name) override {
    name = "Fake";
    return d == 0 ? audio::kMixerOk : audio::kMixerBadDevice;
  }
  std::unique_ptr<audio::MixerHandle> Open(int d, int* result) override {
    // The result pointer is optional, so it is tested before the code is stored.
    if (result) *result = d == 0 ? audio::kMixerOk : audio::kMixerBadDevice;
    return d == 0 ? audio::MakeSimpleMixerHandle(std::make_unique<FakeElements>(card_)) : nullptr;
  }

 private:
  ElementCard& card_;
};

// The last argument has three meanings: -1 for an element without a switch, 0 for a switch that is
// off, 1 for one that is on.
FakeElement Play(const std::string& name, long min, long max, long value, int on = -1) {
  FakeElement e;
  e.caps.name = name;
  e.caps.playVolume = true;
  e.caps.playMin = min;
  e.caps.playMax = max;
  e.play = value;
  if (on >= 0) {
    e.caps.playSwitch = true;
    e.playOn = on;
  }
  return e;
}

FakeElement Record(const std::string& name, long min, long max, long value, int on = -1) {
  FakeElement e;
  e.caps.name = name;
  // An equal minimum and maximum describes an element without a recording volume, such as a bare
  // switch.
  e.caps.captureVolume = max > min;
  e.caps.captureMin = min;
  e.caps.captureMax = max;
  e.capture = value;
  if (on >= 0) {
    e.caps.captureSwitch = true;
    e.captureOn = on;
  }
  return e;
}

// Both flags are needed to describe an input multiplexer: a list of items, and one that belongs to
// recording. The selected item is an index counted from 0.
FakeElement Source(const std::vector<std::string>& items, unsigned selected) {
  FakeElement e;
  e.caps.name = "Input Source";
  e.caps.enumerated = e.caps.enumCapture = true;
  e.items = items;
  e.item = selected;
  return e;
}

// Master, PCM, a line with playback, the capture element, an input multiplexer and a microphone
// boost that records.
ElementCard MuxCard() {
  // Tests address the elements by position: 0 Master, 1 PCM, 2 Line, 3 Capture, 4 Input Source, 5
  // Mic Boost. Inserting an element would shift those numbers. The multiplexer starts on item 1,
  // its line input.
  return {Play("Master", 0, 87, 60, 1), Play("PCM", 0, 255, 200), Play("Line", -10, 20, 0, 0),
          Record("Capture", 0, 63, 40, 1), Source({"Mic", "Line", "Rear Mic"}, 1), Record("Mic Boost", 0, 3, 1)};
}

// No multiplexer: the sources' capture switches choose what records.
ElementCard SwitchCard() {
  // Positions matter here too: 0 Master, 1 PCM, 2 Mic with its switch off, 3 Line with its switch
  // on, 4 Capture without a switch.
  return {Play("Master", 0, 31, 20, 1), Play("PCM", 0, 31, 31), Record("Mic", 0, 15, 8, 0), Record("Line", 0, 15, 7, 1),
          Record("Capture", 0, 15, 15)};
}

// EXPECT_EQ is used because the ASSERT macros return without a value and do not compile in a
// function that returns a vector. On failure the test goes on with whatever the list holds.
std::vector<MixerControl> Controls(audio::MixerHandle& h, uint32_t line) {
  std::vector<MixerControl> c;
  EXPECT_EQ(h.GetControls(line, c), audio::kMixerOk);
  return c;
}

// Six elements become two destinations. Master supplies the controls of the speakers themselves,
// Capture and the multiplexer those of the recording side, and the other three elements appear as
// sources.
TEST(SimpleMixer, LinesOfACardWithAMultiplexer) {
  ElementCard card = MuxCard();
  auto h = audio::MakeSimpleMixerHandle(std::make_unique<FakeElements>(card));
  ASSERT_EQ(h->DestinationCount(), 2);
  MixerLine spk, in, l;
  ASSERT_EQ(h->GetDestination(0, spk), audio::kMixerOk);
  ASSERT_EQ(h->GetDestination(1, in), audio::kMixerOk);
  EXPECT_EQ(h->GetDestination(2, l), audio::kMixerInvalidLine);
  EXPECT_EQ(spk.component, audio::kMixerDstSpeakers);
  EXPECT_EQ(in.component, audio::kMixerDstWaveIn);
  ASSERT_EQ(spk.sources, 2u);  // PCM and Line
  ASSERT_EQ(in.sources, 1u);   // Mic Boost
  MixerLine pcm, line, boost;
  ASSERT_EQ(h->GetSource(0, 0, pcm), audio::kMixerOk);
  ASSERT_EQ(h->GetSource(0, 1, line), audio::kMixerOk);
  ASSERT_EQ(h->GetSource(1, 0, boost), audio::kMixerOk);
  EXPECT_EQ(h->GetSource(1, 1, l), audio::kMixerInvalidLine);
  EXPECT_EQ(pcm.component, audio::kMixerSrcWaveOut);
  EXPECT_EQ(line.component, audio::kMixerSrcLine);
  EXPECT_EQ(boost.component, audio::kMixerSrcMicrophone);

  const auto master = Controls(*h, spk.id);
  ASSERT_EQ(master.size(), 2u);
  EXPECT_EQ(master[0].kind, MixerControlKind::Volume);
  EXPECT_EQ(master[0].maximum, 87u);
  EXPECT_EQ(master[1].kind, MixerControlKind::Mute);
  V v;
  ASSERT_EQ(h->GetValues(master[0].id, 0, v), audio::kMixerOk);
  EXPECT_EQ(v, V{60});
  ASSERT_EQ(h->GetValues(master[1].id, 0, v), audio::kMixerOk);
  EXPECT_EQ(v, V{0});  // the switch is on: not muted
  // Mute is the reverse of the card's playback switch: a switch at 1 reads as mute 0, and writing
  // mute 1 turns the switch to 0.
  ASSERT_EQ(h->SetValues(master[1].id, 0, {1}), audio::kMixerOk);
  EXPECT_EQ(card[0].playOn, 0);

  // A volume range that starts below zero is answered from 0.
  const auto lineControls = Controls(*h, line.id);
  ASSERT_EQ(lineControls.size(), 2u);
  // The range -10 to 20 is shifted by its minimum: the maximum becomes 30 and the present 0 reads
  // as 10. Writing goes the other way, so 30 is stored as 20.
  EXPECT_EQ(lineControls[0].maximum, 30u);
  ASSERT_EQ(h->GetValues(lineControls[0].id, 0, v), audio::kMixerOk);
  EXPECT_EQ(v, V{10});
  ASSERT_EQ(h->SetValues(lineControls[0].id, 0, {30}), audio::kMixerOk);
  EXPECT_EQ(card[2].play, 20);
  ASSERT_EQ(h->SetValues(lineControls[0].id, 0, {99}), audio::kMixerOk);
  EXPECT_EQ(card[2].play, 20);  // held to the range

  const auto rec = Controls(*h, in.id);
  // Volume and switch come from Capture, the list from Input Source. Capture's switch is an OnOff
  // control and not a Mute.
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0].kind, MixerControlKind::Volume);
  EXPECT_EQ(rec[1].kind, MixerControlKind::OnOff);
  ASSERT_EQ(rec[2].kind, MixerControlKind::Mux);
  ASSERT_EQ(rec[2].items, 3u);
  std::vector<audio::MixerItem> items;
  ASSERT_EQ(h->GetItems(rec[2].id, 3, items), audio::kMixerOk);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].component, audio::kMixerSrcMicrophone);
  EXPECT_EQ(items[1].component, audio::kMixerSrcLine);
  // Two items share the microphone component, so the name is what tells them apart.
  EXPECT_EQ(items[2].component, audio::kMixerSrcMicrophone);
  EXPECT_EQ(items[2].name, "Rear Mic");
  ASSERT_EQ(h->GetValues(rec[2].id, 3, v), audio::kMixerOk);
  // A multiplexer is presented as one flag per item: the card's index 1 of 3 reads as {0, 1, 0}.
  EXPECT_EQ(v, (V{0, 1, 0}));
  // The position of the flag that is set becomes the card's index, here 2.
  ASSERT_EQ(h->SetValues(rec[2].id, 3, {0, 0, 1}), audio::kMixerOk);
  EXPECT_EQ(card[4].item, 2u);
  // A multiplexer has to point at some item, so a list with no flag set is refused. So is a list
  // whose length differs from the number of items, such as 2 for 3.
  EXPECT_EQ(h->SetValues(rec[2].id, 3, {0, 0, 0}), audio::kMixerInvalidValue);
  EXPECT_EQ(h->SetValues(rec[2].id, 2, {1, 0}), audio::kMixerInvalidValue);
  EXPECT_EQ(card[4].item, 2u);
}

// Without a multiplexer, the sources' capture switches are gathered into one list control on the
// recording destination, with an item for each source that has such a switch.
TEST(SimpleMixer, RecordingMixerOfCaptureSwitches) {
  ElementCard card = SwitchCard();
  auto h = audio::MakeSimpleMixerHandle(std::make_unique<FakeElements>(card));
  MixerLine in;
  ASSERT_EQ(h->GetDestination(1, in), audio::kMixerOk);
  ASSERT_EQ(in.sources, 2u);
  const auto rec = Controls(*h, in.id);
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0].kind, MixerControlKind::Volume);  // "Capture" has no switch here
  ASSERT_EQ(rec[1].kind, MixerControlKind::Mixer);
  std::vector<audio::MixerItem> items;
  ASSERT_EQ(h->GetItems(rec[1].id, 2, items), audio::kMixerOk);
  EXPECT_EQ(items[0].name, "Mic");
  EXPECT_EQ(items[1].component, audio::kMixerSrcLine);
  V v;
  ASSERT_EQ(h->GetValues(rec[1].id, 2, v), audio::kMixerOk);
  EXPECT_EQ(v, (V{0, 1}));
  // Unlike a multiplexer, this control accepts several flags at once, and each one drives the
  // switch of its own source.
  ASSERT_EQ(h->SetValues(rec[1].id, 2, {1, 1}), audio::kMixerOk);
  EXPECT_EQ(card[2].captureOn, 1);
  EXPECT_EQ(card[3].captureOn, 1);
  // A source's own controls: its volume only (its switch is an item of the mixer).
  MixerLine mic;
  ASSERT_EQ(h->GetSource(1, 0, mic), audio::kMixerOk);
  const auto micControls = Controls(*h, mic.id);
  ASSERT_EQ(micControls.size(), 1u);
  EXPECT_EQ(micControls[0].maximum, 15u);
}

// Each kind of refusal has its own code: an unknown line, an unknown control, a wrong number of
// values, and last an error from the card itself.
TEST(SimpleMixer, RefusedCalls) {
  ElementCard card = MuxCard();
  auto h = audio::MakeSimpleMixerHandle(std::make_unique<FakeElements>(card));
  MixerLine spk;
  ASSERT_EQ(h->GetDestination(0, spk), audio::kMixerOk);
  const auto master = Controls(*h, spk.id);
  std::vector<MixerControl> c;
  V v;
  std::vector<audio::MixerItem> items;
  EXPECT_EQ(h->GetControls(12345, c), audio::kMixerInvalidLine);
  EXPECT_EQ(h->GetControls(0x100 + 0, c), audio::kMixerInvalidLine);  // Master is no source
  EXPECT_EQ(h->GetValues(0x999, 0, v), audio::kMixerInvalidControl);
  EXPECT_EQ(h->GetValues((4 << 4) | 1, 0, v), audio::kMixerInvalidControl);  // Capture has no playback
  // The low four bits match those of the id above, but the element part lies far beyond the six
  // elements of the card.
  EXPECT_EQ(h->SetValues(0xFFFFFFF1u, 0, {1}), audio::kMixerInvalidControl);
  // A volume control is not a list, so it has no items to name.
  EXPECT_EQ(h->GetItems(master[0].id, 1, items), audio::kMixerInvalidControl);
  // A plain control is addressed with an item count of 0; asking for 2 is refused before the card
  // is read.
  EXPECT_EQ(h->GetValues(master[0].id, 2, v), audio::kMixerInvalidValue);
  EXPECT_EQ(h->SetValues(master[0].id, 0, {}), audio::kMixerInvalidValue);
  // Ids and value counts are valid from here on, so the answer changes from an invalid argument to
  // an error of the card. The open handle sees the change because it works on this same card.
  card[0].fails = true;
  EXPECT_EQ(h->GetValues(master[0].id, 0, v), audio::kMixerError);
  EXPECT_EQ(h->SetValues(master[1].id, 0, {1}), audio::kMixerError);
}

using SimpleCard = mixertest::SettingsEnv;

// Follows the program's whole sequence on both ways of choosing a source, then compares every
// element with a copy taken at the start.
TEST_F(SimpleCard, SaveAdaptAndRestore) {
  struct Case {
    const char* what;
    ElementCard card;
    // These are positions in the card. The source is the element that chooses the input: the
    // multiplexer at 4, or the microphone's own switch at 2.
    size_t master, pcm, source, micVolume;
    // At setting 5 the master gets half its maximum: 87 gives 43 and 31 gives 15. The microphone
    // gets nine tenths, cut to a whole number: 3 gives 2 and 15 gives 13.
    uint32_t adaptedMaster, adaptedMic;
    size_t levelLine;  // where the recording level goes: the source selected before start-up
  };
  const Case cases[] = {
      // A multiplexer is not read for the selected source: the microphone is taken.
      {"multiplexer", MuxCard(), 0, 1, 4, 5, 43, 2, 5},
      {"capture switches", SwitchCard(), 0, 1, 2, 2, 15, 13, 3},
  };
  for (const auto& k : cases) {
    // The cases are constant, so the test works on a copy and keeps a second one for the
    // comparison at the end. FakeCardMixer refers to the first copy and sees its changes.
    ElementCard card = k.card;
    const ElementCard before = card;
    FakeCardMixer mixer(card);
    prefs.SetInt("MAIN", "Volume", 5);
    SoundMixer sm(mixer, prefs);
    const std::string f = Path("MIXER.SER");
    ASSERT_TRUE(sm.SauverEtAdapter(f)) << k.what;
    EXPECT_EQ(card[k.master].play, long(k.adaptedMaster)) << k.what;
    EXPECT_EQ(card[k.master].playOn, 1) << k.what;  // unmuted
    EXPECT_EQ(card[k.pcm].play, long(card[k.pcm].caps.playMax / 2)) << k.what;
    EXPECT_EQ(card[k.micVolume].capture, long(k.adaptedMic)) << k.what;
    // For the multiplexer, item 0 is its microphone input; with capture switches, the microphone's
    // own switch must be on.
    if (card[k.source].caps.enumerated) EXPECT_EQ(card[k.source].item, 0u) << k.what;
    else EXPECT_EQ(card[k.source].captureOn, 1) << k.what;
    // The full level must reach the top of the range of the source that was selected at
    // construction. On the card with switches that is Line, although the adaptation has switched
    // the microphone on.
    sm.SetNiveauEnregistrement(65535);
    EXPECT_EQ(card[k.levelLine].capture, card[k.levelLine].caps.captureMax) << k.what;
    ASSERT_TRUE(sm.Restaurer(f)) << k.what;
    // All elements are compared, not just the adapted ones. The recording level set after the save
    // must be undone too, which works because the file holds the values from before.
    for (size_t i = 0; i < card.size(); ++i) {
      EXPECT_EQ(card[i].play, before[i].play) << k.what << " " << i;
      EXPECT_EQ(card[i].playOn, before[i].playOn) << k.what << " " << i;
      EXPECT_EQ(card[i].capture, before[i].capture) << k.what << " " << i;
      EXPECT_EQ(card[i].captureOn, before[i].captureOn) << k.what << " " << i;
      EXPECT_EQ(card[i].item, before[i].item) << k.what << " " << i;
    }
  }
}

}  // namespace
