// The machine's mixer. Without a sound card it has no devices and everything fails cleanly; with
// one, its lines are read without changing anything.
#include <gtest/gtest.h>

#include "coursedata/config/Preferences.h"
#include "platform/audio/AlsaMixer.h"
#include "speech/mixer/SoundMixer.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

using AlsaMixerTest = mixertest::MixerEnv;

// Each operation reports the absence of a device in its own way: an error code, a null handle, a
// false result or a level of 0. Saving and restoring still succeed, because an empty list of
// records is valid.
TEST_F(AlsaMixerTest, WithoutSoundCardNothingOpens) {
  audio::AlsaMixer alsa;
  if (alsa.DeviceCount() > 0) GTEST_SKIP() << "this machine has a sound card";
  std::string name;
  EXPECT_EQ(alsa.GetDeviceName(0, name), audio::kMixerBadDevice);
  int r = audio::kMixerOk;
  EXPECT_EQ(alsa.Open(0, &r), nullptr);
  EXPECT_EQ(r, audio::kMixerBadDevice);
  SoundMixer sm(alsa, prefs);
  EXPECT_FALSE(sm.SetVolume(5));
  EXPECT_EQ(sm.GetNiveauEnregistrement(), 0);
  // The save has to leave a file even with nothing to record, since the restore on the next line
  // returns false when the file is missing.
  EXPECT_TRUE(sm.SauverEtAdapter(Path("MIXER.SER")));
  EXPECT_TRUE(sm.Restaurer(Path("MIXER.SER")));
}

TEST_F(AlsaMixerTest, CardLinesAreReadable) {
  audio::AlsaMixer alsa;
  if (alsa.DeviceCount() == 0) GTEST_SKIP() << "no sound card: the machine's mixer cannot be read here";
  std::string name;
  ASSERT_EQ(alsa.GetDeviceName(0, name), audio::kMixerOk);
  auto h = alsa.Open(0);
  ASSERT_NE(h, nullptr) << name;
  ASSERT_EQ(h->DestinationCount(), 2);
  // Destination 0 is the playback side and destination 1 the recording side.
  for (int d = 0; d < 2; ++d) {
    audio::MixerLine dst;
    ASSERT_EQ(h->GetDestination(d, dst), audio::kMixerOk);
    EXPECT_EQ(dst.component, d == 0 ? audio::kMixerDstSpeakers : audio::kMixerDstWaveIn);
    std::vector<audio::MixerControl> controls;
    ASSERT_EQ(h->GetControls(dst.id, controls), audio::kMixerOk);
    for (const auto& c : controls) {
      std::vector<uint32_t> v;
      // A control that refuses to be read is passed over, so a card with such a control does not
      // fail the test.
      if (h->GetValues(c.id, c.items, v) != audio::kMixerOk) continue;
      // A plain control has items 0 but still holds one value, and a list control holds one per
      // item: 0 items give 1 value, 3 items give 3.
      EXPECT_EQ(v.size(), std::max<uint32_t>(c.items, 1));
      if (c.kind == audio::MixerControlKind::Volume) {
        EXPECT_LE(v[0], c.maximum);
      }
    }
    for (uint32_t s = 0; s < dst.sources; ++s) {
      audio::MixerLine src;
      EXPECT_EQ(h->GetSource(d, int(s), src), audio::kMixerOk);
      EXPECT_EQ(h->GetControls(src.id, controls), audio::kMixerOk);
    }
  }
}

}  // namespace
