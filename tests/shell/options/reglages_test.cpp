// The options' working copy against a registry of its own: the limits of each key on reading and
// writing, the mixer left alone with the adaptation off, and cancel putting back what was found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/registry/Registry.h"
#include "shell/options/ReglagesOptions.h"
#include "tests/support/ReglagesTest.h"

namespace {

// Drives the options' working copy through writes to and reads from a scratch preferences store,
// then checks the single keys. A test fills a ReglagesOptions, Ecrire moves it into the store, and
// GetInt or a second copy's Lire shows what arrived. Ecrire takes the mixer as a callback, which
// here records the volumes it is given. Given an earlier copy as well, it writes just what differs
// from that copy. ValeursStockees is the other way back: it holds the keys as they stood, so its
// Lire has to come before the writes it is to undo.
class ReglagesOptionsTest : public ::testing::Test, protected ReglagesTest {
 protected:
  void SetUp() override { Ouvrir(); }
  std::vector<int> mixer;
  std::function<void(int)> Mixer() {
    return [this](int v) { mixer.push_back(v); };
  }
};

TEST_F(ReglagesOptionsTest, WritingHoldsEachKeyToItsLimits) {
  struct Cas {
    const char* quoi;
    void (*regler)(ReglagesOptions&);
    const char* section;
    const char* cle;
    int attendu;
  };
  // The rows share one store, so a row must overwrite what the row before left: VoiceSpeed goes 7,
  // 3, 7 over the first three, and DialogMode 0, then 1.
  const Cas cas[] = {
      {"slow voice off stores 7", [](ReglagesOptions& r) { r.voixLente = false; r.vitesse = 3; }, "MAIN", "VoiceSpeed", 7},
      {"slow voice on stores the speed", [](ReglagesOptions& r) { r.voixLente = true; r.vitesse = 3; }, "MAIN", "VoiceSpeed", 3},
      {"a speed outside 0..7 stores 7", [](ReglagesOptions& r) { r.voixLente = true; r.vitesse = 9; }, "MAIN", "VoiceSpeed", 7},
      {"recognition on clears DialogMode", [](ReglagesOptions& r) { r.reconnaissance = true; }, "EXERCISES", "DialogMode", 0},
      {"recognition off sets DialogMode", [](ReglagesOptions& r) { r.reconnaissance = false; }, "EXERCISES", "DialogMode", 1},
      {"image buttons below 2", [](ReglagesOptions& r) { r.nbImages = 0; }, "EXERCISES", "ImageWordNbActif", 2},
      {"wrong answers above 4", [](ReglagesOptions& r) { r.nbFausses = 9; }, "EXERCISES", "DialogNbFalse", 4},
      {"curve display outside 1..3", [](ReglagesOptions& r) { r.affichageCourbe = 5; }, "MAIN", "VoiceDisplayMode", 1},
      {"time factor above 20", [](ReglagesOptions& r) { r.facteurTemps = 40; }, "MAIN", "Timing", 20},
      {"feedback sounds off reach Good", [](ReglagesOptions& r) { r.sonsReponse = false; }, "MAIN", "Good", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    ReglagesOptions r;
    c.regler(r);
    r.Ecrire(prefs, Mixer());
    // -99 is no expected value, so a key that was never written fails the row.
    EXPECT_EQ(prefs.GetInt(c.section, c.cle, -99), c.attendu);
  }
}

TEST_F(ReglagesOptionsTest, TheAdministratorsMinimumAcceptanceWins) {
  // The minimum is read from the store during Ecrire: the copy asks for 3 and 5 is written.
  prefs.SetInt("PRO", "AcceptLevelMini", 5);
  ReglagesOptions r;
  r.acceptation = 3;
  r.Ecrire(prefs, Mixer());
  EXPECT_EQ(prefs.GetInt("MAIN", "AcceptLevel", 0), 5);
}

TEST_F(ReglagesOptionsTest, WithTheMixerAdaptationOffNeitherVolumeNorMixerIsTouched) {
  prefs.SetInt("MAIN", "Volume", 6);
  ReglagesOptions r;
  r.volume = 2;
  prefs.SetInt("MAIN", "AdaptMixer", 0);
  // The switch is looked up at each write and is not part of the copy: the same r leaves 6 in
  // place here and stores 2 once AdaptMixer is 1.
  r.Ecrire(prefs, Mixer());
  EXPECT_EQ(prefs.GetInt("MAIN", "Volume", -1), 6);
  EXPECT_TRUE(mixer.empty());
  prefs.SetInt("MAIN", "AdaptMixer", 1);
  r.Ecrire(prefs, Mixer());
  EXPECT_EQ(prefs.GetInt("MAIN", "Volume", -1), 2);
  EXPECT_EQ(mixer, std::vector<int>{2});
}

TEST_F(ReglagesOptionsTest, ReadingBackWhatWasWrittenGivesTheSameCopy) {
  ReglagesOptions r;
  r.reconnaissance = true;
  r.tonalite = true;
  r.acceptation = 4;
  r.volume = 7;
  // Needed for the speed to survive the round trip: with slow voice off, 7 would be stored instead
  // of 2.
  r.voixLente = true;
  r.vitesse = 2;
  r.identification = true;
  r.dialoguesQcm = true;
  r.nbFausses = 2;
  r.affichageCourbe = 3;
  r.formatVideo = 1;
  r.exercicesMinutes = true;
  r.facteurTemps = 11;
  r.imageMotOral = false;
  r.nbImages = 4;
  r.dictee = true;
  r.Ecrire(prefs, Mixer());
  ReglagesOptions lu;
  lu.Lire(prefs);
  EXPECT_EQ(lu, r);
  // A snapshot written back puts every key as it was (the cancel path).
  ReglagesOptions change = r;
  change.volume = 1;
  change.dictee = false;
  change.Ecrire(prefs, Mixer());
  r.Ecrire(prefs, Mixer());
  lu.Lire(prefs);
  EXPECT_EQ(lu, r);
  // The three writes send 7, 1 and 7; had the last one skipped the mixer, 1 would be at the back.
  EXPECT_EQ(mixer.back(), 7);
}

TEST_F(ReglagesOptionsTest, AfterAChangeOnlyThatMembersKeysAreWritten) {
  // DialogMode as a learner's settings may hold it, apart from recognition.
  prefs.SetInt("MAIN", "RecoEnable", 1);
  // A full write with recognition on would clear this to 0, so the 1 found after the partial write
  // shows the key was left alone.
  prefs.SetInt("EXERCISES", "DialogMode", 1);
  ReglagesOptions avant;
  avant.Lire(prefs);
  ReglagesOptions apres = avant;
  apres.voixLente = true;
  apres.vitesse = 3;
  apres.Ecrire(prefs, Mixer(), &avant);
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 3);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  EXPECT_EQ(prefs.GetInt("MAIN", "IdentificationEleve", -99), -99);
  EXPECT_EQ(prefs.GetInt("MAIN", "Volume", -99), -99);
  EXPECT_TRUE(mixer.empty());
  // Recognition changed: RecoEnable and DialogMode together.
  ReglagesOptions sans = apres;
  sans.reconnaissance = false;
  // Set back by hand, so that the 1 expected below can come only from the write that follows.
  prefs.SetInt("EXERCISES", "DialogMode", 0);
  sans.Ecrire(prefs, Mixer(), &apres);
  EXPECT_EQ(prefs.GetInt("MAIN", "RecoEnable", -1), 0);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  sans.volume = 5;
  // Still compared with apres, so recognition counts as changed again along with the volume. The
  // whole list being {5} shows that no earlier write reached the mixer.
  sans.Ecrire(prefs, Mixer(), &apres);
  EXPECT_EQ(mixer, std::vector<int>{5});
}

TEST_F(ReglagesOptionsTest, TheStoredValuesComeBackExactlyAsFound) {
  prefs.SetInt("EXERCISES", "DialogMode", 1);
  prefs.SetInt("MAIN", "RecoEnable", 1);
  prefs.SetInt("MAIN", "VoiceSpeed", 7);
  ValeursStockees trouvees;
  // Taken from the keys themselves: a ReglagesOptions written back would turn this DialogMode of 1
  // into 0, since recognition is on.
  trouvees.Lire(prefs);
  // Everything the options may write, written.
  ReglagesOptions r;
  r.Lire(prefs);
  r.reconnaissance = false;
  r.identification = true;
  r.voixLente = true;
  r.vitesse = 2;
  r.Ecrire(prefs, Mixer());
  ASSERT_EQ(prefs.GetInt("MAIN", "IdentificationEleve", -1), 1);
  // A key the options never write stays as it is.
  prefs.SetInt("MAIN", "IntroEnable", 0);
  trouvees.Retablir(prefs);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  EXPECT_EQ(prefs.GetInt("MAIN", "RecoEnable", -1), 1);
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 7);
  // Absent before: the value its readers took, their default.
  EXPECT_EQ(prefs.GetInt("MAIN", "IdentificationEleve", -99), 0);
  // Retablir goes round the limits of Ecrire, which would have raised this 0 to 2. The key is
  // written, not removed, or -99 would come back.
  EXPECT_EQ(prefs.GetInt("EXERCISES", "ImageWordNbActif", -99), 0);
  EXPECT_EQ(prefs.GetInt("MAIN", "IntroEnable", -1), 0);
}

}  // namespace
