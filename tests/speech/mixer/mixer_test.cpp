/*
 * Runs the program's mixer handling against virtual cards and checks the control values that
 * result. The path followed is the one from start-up to exit: making a SoundMixer reads the
 * selected recording source, SauverEtAdapter stores the current values in a file and then adapts
 * the card, and Restaurer puts them back and removes the file. The order matters, because the
 * source read at construction still decides where the recording level goes after the adaptation
 * has changed the selection. Other tests cover volume scaling, the choice of source, and devices
 * that are absent or do not open.
 */
#include "speech/mixer/SoundMixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/archive/Stream.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

using mixertest::Card;
using mixertest::MixerEnv;
using V = std::vector<uint32_t>;

using SaveAndRestore = MixerEnv;

TEST_F(SaveAndRestore, AdaptsPlaybackAndMicrophoneThenGivesEverythingBack) {
  // The card starts with the microphone off and line in on, the opposite of what the adaptation
  // selects, so the change and its undoing are both visible.
  Card c(mixer, false, true);
  prefs.SetInt("MAIN", "Volume", 7);
  SoundMixer sm(mixer, prefs);
  const std::string f = Path("MIXER.SER");
  ASSERT_TRUE(sm.SauverEtAdapter(f));
  EXPECT_TRUE(std::filesystem::exists(f));
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{70});
  EXPECT_EQ(mixer.Values(c.dev, c.spkMute), V{0});
  EXPECT_EQ(mixer.Values(c.dev, c.woVolume), V{70});
  EXPECT_EQ(mixer.Values(c.dev, c.woMute), V{0});
  EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{89});  // 0.9 in single precision, truncated
  EXPECT_EQ(mixer.Values(c.dev, c.micMute), V{0});
  EXPECT_EQ(mixer.Values(c.dev, c.sourceMixer), (V{1, 0}));
  // Lines the program has no business with keep their values.
  EXPECT_EQ(mixer.Values(c.dev, c.cdVolume), V{30});
  // Line in loses its place as recording source but keeps its volume: the selection and the level
  // are separate controls.
  EXPECT_EQ(mixer.Values(c.dev, c.lineVolume), V{60});
  EXPECT_EQ(mixer.Values(c.dev, c.inVolume), V{1000});
  EXPECT_EQ(mixer.Values(c.dev, c.otherVolume), V{77});

  // The learner changes things meanwhile; the exit puts back what was there at start-up.
  mixer.SetValuesDirect(c.dev, c.cdVolume, {99});
  ASSERT_TRUE(sm.Restaurer(f));
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{50});
  EXPECT_EQ(mixer.Values(c.dev, c.spkMute), V{1});
  EXPECT_EQ(mixer.Values(c.dev, c.woVolume), V{40});
  EXPECT_EQ(mixer.Values(c.dev, c.woMute), V{1});
  EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{20});
  EXPECT_EQ(mixer.Values(c.dev, c.micMute), V{1});
  EXPECT_EQ(mixer.Values(c.dev, c.sourceMixer), (V{0, 1}));
  // The CD volume was saved although the adaptation leaves it alone, so the later change to 99 is
  // undone as well.
  EXPECT_EQ(mixer.Values(c.dev, c.cdVolume), V{30});
  EXPECT_EQ(mixer.Values(c.dev, c.otherVolume), V{77});
  // A second restore has no file any more.
  EXPECT_FALSE(sm.Restaurer(f));
}

// The setting counts in tenths of the control's maximum and is held to 0 to 10: 3 gives 30 of 100,
// 25 is taken as 10 and gives 100, and -4 is taken as 0.
TEST_F(SaveAndRestore, PlaybackVolumeFollowsTheSetting) {
  struct Case {
    int setting;
    uint32_t expected;
  };
  for (const Case k : {Case{0, 0}, Case{1, 10}, Case{3, 30}, Case{10, 100}, Case{25, 100}, Case{-4, 0}}) {
    // A new mixer and card for each case, so no value is left over from the previous setting.
    audio::VirtualMixer m;
    Card c(m, true, false);
    prefs.SetInt("MAIN", "Volume", k.setting);
    SoundMixer sm(m, prefs);
    ASSERT_TRUE(sm.SauverEtAdapter(Path("MIXER.SER")));
    EXPECT_EQ(m.Values(c.dev, c.spkVolume), V{k.expected}) << k.setting;
    EXPECT_EQ(m.Values(c.dev, c.woVolume), V{k.expected}) << k.setting;
  }
}

// Values are ordered microphone, line. With MixerLineInEnable off the microphone is selected
// alone, whatever was on before. With it on the existing choice is kept, except that the
// microphone is switched on when nothing was selected: {0, 0} becomes {1, 0}.
TEST_F(SaveAndRestore, RecordingSourceChoice) {
  struct Case {
    bool lineInEnable, mic, line;
    V after;
  };
  const Case cases[] = {
      {false, false, true, {1, 0}},  {false, true, true, {1, 0}}, {false, false, false, {1, 0}},
      {true, false, true, {0, 1}},   {true, true, true, {1, 1}},  {true, false, false, {1, 0}},
      {true, true, false, {1, 0}},
  };
  for (const Case& k : cases) {
    audio::VirtualMixer m;
    Card c(m, k.mic, k.line);
    prefs.SetBool("PRO", "MixerLineInEnable", k.lineInEnable);
    SoundMixer sm(m, prefs);
    const std::string f = Path("MIXER.SER");
    ASSERT_TRUE(sm.SauverEtAdapter(f));
    const std::string what = std::to_string(k.lineInEnable) + std::to_string(k.mic) + std::to_string(k.line);
    EXPECT_EQ(m.Values(c.dev, c.sourceMixer), k.after) << what;
    ASSERT_TRUE(sm.Restaurer(f));
    // The restore returns to the selection found at first, including the case where neither source
    // was on.
    EXPECT_EQ(m.Values(c.dev, c.sourceMixer), (V{k.mic ? 1u : 0u, k.line ? 1u : 0u})) << what;
  }
}

using RecordingLevel = MixerEnv;

// The constructor alone sets the two flags; no save or level call is needed first. When neither
// source is selected the microphone is assumed, and both flags are set when both are on.
TEST_F(RecordingLevel, SelectedSourceReadWhenMadeDecidesTheLine) {
  struct Case {
    bool mic, line;
    bool micFlag, lineFlag;
  };
  for (const Case k : {Case{true, false, true, false}, Case{false, true, false, true}, Case{true, true, true, true},
                       Case{false, false, true, false}}) {
    audio::VirtualMixer m;
    Card c(m, k.mic, k.line);
    SoundMixer sm(m, prefs);
    EXPECT_EQ(sm.IsMicroSelectionne(), k.micFlag);
    EXPECT_EQ(sm.IsLigneSelectionnee(), k.lineFlag);
  }
}

// The level runs from 0 to 65535 and is scaled by integer arithmetic: 655 x 100 / 65535 is just
// under 1 and gives 0, while 656 gives 1. Levels above 65535 are held there, so 70000 gives 100.
TEST_F(RecordingLevel, ScaledOntoTheMicrophoneRange) {
  Card c(mixer, true, false);
  SoundMixer sm(mixer, prefs);
  struct Case {
    int level;
    uint32_t value;
  };
  for (const Case k : {Case{65535, 100}, Case{0, 0}, Case{32768, 50}, Case{655, 0}, Case{656, 1}, Case{70000, 100}}) {
    sm.SetNiveauEnregistrement(k.level);
    EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{k.value}) << k.level;
    // The getter answers in the control's own units and does not scale back to 65535: after
    // setting 32768 it returns 50.
    EXPECT_EQ(sm.GetNiveauEnregistrement(), int(k.value));
  }
  EXPECT_EQ(mixer.Values(c.dev, c.lineVolume), V{60});
}

// With the setting off, the adaptation selects the microphone, yet the level still goes to line
// in. The flags date from construction and are not read again.
TEST_F(RecordingLevel, LineInKeepsItWhenItWasSelectedBeforeStartUp) {
  for (bool lineInEnable : {false, true}) {
    audio::VirtualMixer m;
    Card c(m, false, true);
    prefs.SetBool("PRO", "MixerLineInEnable", lineInEnable);
    SoundMixer sm(m, prefs);
    ASSERT_TRUE(sm.SauverEtAdapter(Path("MIXER.SER")));
    sm.SetNiveauEnregistrement(65535);
    EXPECT_EQ(m.Values(c.dev, c.lineVolume), V{200}) << lineInEnable;  // the flags were read before
    sm.SetNiveauEnregistrement(0);
    EXPECT_EQ(m.Values(c.dev, c.lineVolume), V{10});  // the line's minimum
    EXPECT_EQ(sm.GetNiveauEnregistrement(), 10);
    // The line runs from 10 to 200, so the scaled part is added to the minimum: 190 x 32768 /
    // 65535 is 95, and the result is 105.
    sm.SetNiveauEnregistrement(32768);
    EXPECT_EQ(m.Values(c.dev, c.lineVolume), V{10 + 190 * 32768 / 65535});
    // The 89 was left by the adaptation. The three level changes since then have not reached the
    // microphone.
    EXPECT_EQ(m.Values(c.dev, c.micVolume), V{89});
  }
}

TEST_F(RecordingLevel, UnreadableLineIsPassedOver) {
  Card c(mixer, true, false);
  SoundMixer sm(mixer, prefs);
  // The failure starts after construction, so the source flags are already known and just the
  // access to the volume fails.
  mixer.SetControlFails(c.dev, c.micVolume, true);
  sm.SetNiveauEnregistrement(65535);
  EXPECT_EQ(sm.GetNiveauEnregistrement(), 0);
  EXPECT_NE(sm.GetDernierResultat(), audio::kMixerOk);
  mixer.SetControlFails(c.dev, c.micVolume, false);
  // Once the control answers again it still holds 20: the refused call changed nothing.
  EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{20});
}

using PlaybackVolume = MixerEnv;

TEST_F(PlaybackVolume, SpeakersAndFirstWaveOutput) {
  Card c(mixer, true, false);
  // A second wave output after the first is left alone.
  const uint32_t wave2 = mixer.AddSource(c.dev, c.speakers, audio::kMixerSrcWaveOut, "Wave 2");
  const uint32_t wave2Volume = mixer.AddControl(c.dev, wave2, audio::MixerControlKind::Volume, 100, {5});
  SoundMixer sm(mixer, prefs);
  // The maximum is 100, so each step of the level is worth 10.
  for (int level : {0, 4, 10}) {
    ASSERT_TRUE(sm.SetVolume(level));
    EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{uint32_t(level * 10)});
    EXPECT_EQ(mixer.Values(c.dev, c.woVolume), V{uint32_t(level * 10)});
  }
  EXPECT_EQ(mixer.Values(c.dev, wave2Volume), V{5});
  EXPECT_EQ(mixer.Values(c.dev, c.cdVolume), V{30});
  // Levels above 10 are held to 10, which gives the full 100.
  ASSERT_TRUE(sm.SetVolume(99));
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{100});
}

// The multiplication must come before the division: 3 x 65535 / 10 gives 19660, whereas 65535 / 10
// x 3 would lose the remainder early and give 19659. The device has no wave output, and SetVolume
// succeeds with the speakers alone.
TEST_F(PlaybackVolume, IntegerDivisionOfTheMaximum) {
  const int d = mixer.AddDevice("Odd");
  const uint32_t spk = mixer.AddDestination(d, audio::kMixerDstSpeakers, "Speakers");
  const uint32_t vol = mixer.AddControl(d, spk, audio::MixerControlKind::Volume, 65535, {0});
  SoundMixer sm(mixer, prefs);
  ASSERT_TRUE(sm.SetVolume(3));
  EXPECT_EQ(mixer.Values(d, vol), V{19660});  // 3 x 65535 / 10
}

using NoMixer = MixerEnv;

TEST_F(NoMixer, EveryOperationFailsCleanly) {
  SoundMixer sm(mixer, prefs);
  EXPECT_FALSE(sm.LireSourceEnregistrement());
  EXPECT_FALSE(sm.SetVolume(5));
  sm.SetNiveauEnregistrement(100);
  EXPECT_EQ(sm.GetNiveauEnregistrement(), 0);
  const std::string f = Path("MIXER.SER");
  ASSERT_TRUE(sm.SauverEtAdapter(f));
  // The two bytes are a 16-bit record count of 0. Such a file is a valid empty list and restores
  // successfully, unlike a file of no bytes at all.
  EXPECT_EQ(base::ReadFile(f), (base::Bytes{0, 0}));
  EXPECT_TRUE(sm.Restaurer(f));
}

TEST_F(NoMixer, DeviceThatDoesNotOpenIsSkipped) {
  Card first(mixer, true, false);
  Card second(mixer, true, false);
  // The failure must be set before the SoundMixer is made, since its constructor already reads the
  // recording source.
  mixer.SetOpenFails(first.dev, true);
  prefs.SetInt("MAIN", "Volume", 2);
  SoundMixer sm(mixer, prefs);
  // SetVolume works on device 0 and does not fall back to the second card, while the save below
  // goes on to the next device.
  EXPECT_FALSE(sm.SetVolume(5));  // device 0
  const std::string f = Path("MIXER.SER");
  ASSERT_TRUE(sm.SauverEtAdapter(f));
  EXPECT_EQ(mixer.Values(second.dev, second.spkVolume), V{20});
  EXPECT_TRUE(mixer.SetLog(first.dev).empty());
  // At exit the first card opens again, but it had nothing saved.
  mixer.SetOpenFails(first.dev, false);
  ASSERT_TRUE(sm.Restaurer(f));
  EXPECT_EQ(mixer.Values(second.dev, second.spkVolume), V{50});
  EXPECT_TRUE(mixer.SetLog(first.dev).empty());
}

}  // namespace
