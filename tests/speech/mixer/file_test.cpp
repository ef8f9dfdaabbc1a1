// The mixer file: its bytes, and files that are missing, damaged or hold what cannot be set.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/archive/Stream.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "speech/mixer/SoundMixer.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

using mixertest::Card;
using mixertest::MixerEnv;
using V = std::vector<uint32_t>;
using audio::MixerControlKind;

// Low byte first: 0x8001 becomes 01 80.
void U16(base::Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
// Low byte first as well, with shifts of 0, 8, 16 and 24 bits: 33 becomes 21 00 00 00.
void U32(base::Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Records written by the element's own serialisation.
base::Bytes Records(const std::vector<CElementMixer>& list) {
  // SerializeObjects works on a vector of owned pointers, so each record is copied to the heap
  // first.
  std::vector<std::unique_ptr<CElementMixer>> owned;
  for (const auto& e : list) owned.push_back(std::make_unique<CElementMixer>(e));
  archive::MemoryStream s;
  CArchive ar(s, CArchive::store);
  archive::SerializeObjects(ar, owned);
  // The archive is closed before the bytes are taken, so that nothing it may still hold back is
  // missing from them.
  ar.Close();
  return s.Data();
}

// The kind is given as the raw number found in the file. In these tests 4 goes with a volume, and
// 1 with a mute or with the list of recording sources.
CElementMixer Record(uint32_t mixer, uint32_t control, uint32_t kind, uint32_t items, V values) {
  CElementMixer e;
  e.m_nMixer = mixer;
  e.m_nControle = control;
  e.m_nTypeDetails = kind;
  e.m_nItems = items;
  e.m_valeurs = std::move(values);
  return e;
}

using MixerFile = MixerEnv;

// Compares the file byte for byte, so a change in field order, field width or class name shows up
// here. Files written before such a change could then no longer be read.
TEST_F(MixerFile, ThreeRecordsOfOneMixer) {
  const int d = mixer.AddDevice("Small");
  const uint32_t spk = mixer.AddDestination(d, audio::kMixerDstSpeakers, "Speakers");
  const uint32_t vol = mixer.AddControl(d, spk, MixerControlKind::Volume, 100, {5});
  const uint32_t mute = mixer.AddControl(d, spk, MixerControlKind::Mute, 1, {1});
  mixer.AddControl(d, spk, MixerControlKind::Other, 1, {1});  // not saved
  const uint32_t in = mixer.AddDestination(d, audio::kMixerDstWaveIn, "Recording");
  const uint32_t mic = mixer.AddSource(d, in, audio::kMixerSrcMicrophone, "Mic");
  const uint32_t micVol = mixer.AddControl(d, mic, MixerControlKind::Volume, 100, {33});
  SoundMixer sm(mixer, prefs);
  const std::string f = Path("MIXER.SER");
  ASSERT_TRUE(sm.SauverEtAdapter(f));

  // The array starts with its count, 3. The first object brings its class along: the new-class tag
  // 0xFFFF, schema 1, the name's length 13 and the name itself.
  base::Bytes want;
  U16(want, 3);
  U16(want, 0xFFFF);
  U16(want, 1);
  U16(want, 13);
  for (char ch : std::string("CElementMixer")) want.push_back(uint8_t(ch));
  // One object takes 22 bytes: a 16-bit value count, the single value, then four 32-bit fields.
  // Mixer number and item count are both 0 here, so they appear as the two zeros around control
  // and kind.
  auto object = [&](uint32_t value, uint32_t control, uint32_t kind) {
    U16(want, 1);
    U32(want, value);
    U32(want, 0);
    U32(want, control);
    U32(want, kind);
    U32(want, 0);
  };
  object(5, vol, 4);
  // Later objects refer back to the class instead of repeating its name: the high bit marks a
  // class reference and 1 is the index of the first class stored.
  U16(want, 0x8001);
  object(1, mute, 1);
  U16(want, 0x8001);
  object(33, micVol, 4);
  EXPECT_EQ(base::ReadFile(f), want);
}

TEST_F(MixerFile, ListControlKeepsEveryItem) {
  // The card starts with the microphone off and line in on, so its source list reads {0, 1}. The
  // two values differ, which makes a swapped or shortened list visible.
  Card c(mixer, false, true);
  SoundMixer sm(mixer, prefs);
  const std::string f = Path("MIXER.SER");
  ASSERT_TRUE(sm.SauverEtAdapter(f));
  archive::MemoryStream s(base::ReadFile(f), f);
  CArchive ar(s, CArchive::load);
  std::vector<std::unique_ptr<CElementMixer>> back;
  archive::SerializeObjects(ar, back);
  // Records are looked up by control id, so the test does not depend on the order in which the
  // lines are saved.
  const auto it = std::find_if(back.begin(), back.end(), [&](auto& e) { return e->m_nControle == c.sourceMixer; });
  ASSERT_NE(it, back.end());
  EXPECT_EQ((*it)->m_nItems, 2u);
  EXPECT_EQ((*it)->m_nTypeDetails, 1u);
  EXPECT_EQ((*it)->m_valeurs, (V{0, 1}));
  // The headphones destination is not saved.
  EXPECT_EQ(std::count_if(back.begin(), back.end(), [&](auto& e) { return e->m_nControle == c.otherVolume; }), 0);
}

// Each damaged file must be refused as a whole: the restore returns false, sets no control and
// leaves the file in place.
TEST_F(MixerFile, DamagedFileLeavesTheMixersAndTheFile) {
  Card c(mixer, true, false);
  const base::Bytes good = Records({Record(0, c.spkVolume, 4, 0, {9}), Record(0, c.micVolume, 4, 0, {8})});
  const std::string f = Path("MIXER.SER");
  struct Case {
    const char* what;
    base::Bytes bytes;
  };
  // In the first cut the last 3 bytes of the second object are gone while the first object is
  // still whole. The second cut keeps 9 bytes, which end after the first letter of the class name.
  std::vector<Case> cases = {
      {"empty", {}},
      {"cut in the second object", base::Bytes(good.begin(), good.end() - 3)},
      {"cut in the class record", base::Bytes(good.begin(), good.begin() + 9)},
      {"value count past the end", [&] {
         // The offset skips the array count (2), the tag, schema and name length (6) and the name
         // (13), and so lands on byte 21. With the two bytes changed, the count reads 0x7FFF, or
         // 32767 values, in a file of 67 bytes.
         base::Bytes b = good;
         b[2 + 6 + 13] = 0xFF;  // first object's value count
         b[2 + 6 + 13 + 1] = 0x7F;
         return b;
       }()},
      {"null object in the array", [&] {
         base::Bytes b;
         // A count of one followed by tag 0, which stands for a null pointer in the archive.
         U16(b, 1);
         U16(b, 0);
         return b;
       }()},
      {"other class", [&] {
         base::Bytes b = good;
         // Byte 8 is the first letter of the class name, after the 2-byte count and 6 bytes of
         // class header.
         b[8] = 'X';
         return b;
       }()},
  };
  for (const auto& k : cases) {
    base::WriteFileAtomic(f, k.bytes);
    SoundMixer sm(mixer, prefs);
    EXPECT_FALSE(sm.Restaurer(f)) << k.what;
    EXPECT_TRUE(std::filesystem::exists(f)) << k.what;
  }
  // The log stays empty even for the file whose first object could be read. All records must
  // therefore be read before the first one is set, or a damaged file would leave the mixer half
  // restored.
  EXPECT_TRUE(mixer.SetLog(c.dev).empty());
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{50});
  // The undamaged bytes are accepted by the same card, so the refusals above come from the damage
  // alone.
  base::WriteFileAtomic(f, good);
  SoundMixer sm(mixer, prefs);
  EXPECT_TRUE(sm.Restaurer(f));
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{9});
  EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{8});
}

// A record that cannot be applied is passed over without stopping the ones after it, and the
// restore still returns true and deletes the file.
TEST_F(MixerFile, RestoreSetsKnownKindsOnMixersThatOpen) {
  Card first(mixer, true, false);
  Card second(mixer, true, false);
  const std::string f = Path("MIXER.SER");
  // The first number of each record is the device, counted in the order the cards were added: 0 is
  // first, 1 is second. Usable and unusable records are mixed so that skipping is tested in the
  // middle of the list.
  base::WriteFileAtomic(f, Records({
                               Record(0, first.spkVolume, 4, 0, {11}),
                               Record(0, first.woVolume, 2, 0, {12}),  // unknown kind: skipped
                               Record(0, first.cdVolume, 3, 0, {13}),  // signed is accepted
                               Record(1, second.spkVolume, 4, 0, {14}),
                               Record(7, 1, 4, 0, {15}),                // no such mixer
                               Record(1, second.sourceMixer, 1, 2, {0, 1}),
                               Record(1, second.micMute, 1, 0, {0, 0, 0}),  // wrong value count: refused
                               Record(0, first.micVolume, 4, 0, {16}),
                           }));
  SoundMixer sm(mixer, prefs);
  ASSERT_TRUE(sm.Restaurer(f));
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_EQ(mixer.Values(first.dev, first.spkVolume), V{11});
  EXPECT_EQ(mixer.Values(first.dev, first.woVolume), V{40});
  EXPECT_EQ(mixer.Values(first.dev, first.cdVolume), V{13});
  EXPECT_EQ(mixer.Values(second.dev, second.spkVolume), V{14});
  EXPECT_EQ(mixer.Values(second.dev, second.sourceMixer), (V{0, 1}));
  // Three values for a control that holds one are refused, so the mute keeps its starting value.
  EXPECT_EQ(mixer.Values(second.dev, second.micMute), V{1});
  // This was the last record, after the missing mixer and the wrong value count, so reaching it
  // proves that the loop went on.
  EXPECT_EQ(mixer.Values(first.dev, first.micVolume), V{16});
}

TEST_F(MixerFile, SaveIntoAFolderThatCannotBeWrittenRaises) {
  Card c(mixer, true, false);
  SoundMixer sm(mixer, prefs);
  // The folder does not exist, so the file cannot be created.
  const std::string f = Path("missing-folder/MIXER.SER");
  try {
    sm.SauverEtAdapter(f);
    FAIL() << "no exception";
  } catch (const base::FileException& e) {
    EXPECT_NE(std::string(e.what()).find("MIXER.SER"), std::string::npos) << e.what();
  }
  // Nothing was adapted before the file was kept.
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{50});
  // Keeping the file comes before adapting: if the order were reversed, a failed write would leave
  // changed volumes with nothing to restore them from.
  EXPECT_EQ(mixer.Values(c.dev, c.micVolume), V{20});
}

TEST_F(MixerFile, LeftoverFileIsReplacedByTheNextSave) {
  Card c(mixer, true, false);
  const std::string f = Path("MIXER.SER");
  // The leftover holds 1, the card starts at 50 and is later set to 3. A final 50 can therefore
  // come only from the file that the new save wrote.
  base::WriteFileAtomic(f, Records({Record(0, c.spkVolume, 4, 0, {1})}));
  SoundMixer sm(mixer, prefs);
  ASSERT_TRUE(sm.SauverEtAdapter(f));
  mixer.SetValuesDirect(c.dev, c.spkVolume, {3});
  ASSERT_TRUE(sm.Restaurer(f));
  EXPECT_EQ(mixer.Values(c.dev, c.spkVolume), V{50});
}

}  // namespace
