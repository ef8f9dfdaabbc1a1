// The noise estimator over a scripted level meter.
#include "speech/tone/Bruit.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/base/File.h"
#include "speech/tone/MesureBruit.h"
#include "tests/speech/mixer/MixerEnv.h"

namespace {

using H = std::vector<uint16_t>;

// A meter that answers queued readings (0 when none is left) and records what it was told.
class FakeMeter final : public IMesureBruit {
 public:
  bool DemarrerMesure() override {
    ++starts;
    return startOk;
  }
  void ArreterMesure() override { ++stops; }
  int GetNiveauBruit(int trames) override {
    frames.push_back(trames);
    if (readings.empty()) return 0;
    const int r = readings.front();
    readings.pop_front();
    return r;
  }
  int SetNiveauBruit(int niveau) override {
    told.push_back(niveau);
    return setAnswer;
  }
  int GetErreur() override {
    ++errorAsks;
    return 42;
  }

  bool startOk = true;
  int setAnswer = 0;
  std::deque<int> readings;
  std::vector<int> frames, told;
  int starts = 0, stops = 0, errorAsks = 0;
};

class Noise : public mixertest::SettingsEnv {
 protected:
  FakeMeter meter;
};

TEST_F(Noise, StoredLevelFillsTheHistory) {
  struct Case {
    int stored;
    uint16_t entry;
    int level;
  };
  for (const Case k : {Case{0, 0, 0}, Case{100, 100, 100}, Case{-5, 65531, 32000}, Case{40000, 40000, 32000}}) {
    FakeMeter m;
    prefs.SetNoise(k.stored);
    CBruit b(false, m, prefs);
    EXPECT_TRUE(b.IsInitialise());
    EXPECT_EQ(b.GetHistorique(), H(20, k.entry)) << k.stored;
    // Entries at or above 32000 never enter the eight smallest.
    EXPECT_EQ(m.told, std::vector<int>{k.level}) << k.stored;
    EXPECT_EQ(b.GetNiveau(), k.level);
    EXPECT_EQ(prefs.GetNoise(), k.level);
    EXPECT_EQ(m.starts, 1);
    EXPECT_EQ(m.stops, 1);
  }
}

TEST_F(Noise, MeterThatDoesNotStartLeavesTheHistoryEmpty) {
  prefs.SetNoise(300);
  meter.startOk = false;
  CBruit b(false, meter, prefs);
  EXPECT_FALSE(b.IsInitialise());
  EXPECT_TRUE(b.GetHistorique().empty());
  EXPECT_TRUE(meter.told.empty());
  EXPECT_EQ(meter.stops, 0);
  meter.readings = {100};
  b.Mesurer(1);
  EXPECT_TRUE(b.GetHistorique().empty());
  EXPECT_EQ(meter.stops, 0);  // not stopped when it did not start
  // An empty history gives 150.
  meter.startOk = true;
  EXPECT_EQ(b.Estimer(), 150);
  EXPECT_EQ(prefs.GetNoise(), 150);
}

TEST_F(Noise, NewReadingsPushOutTheOldest) {
  prefs.SetNoise(100);
  CBruit b(false, meter, prefs);
  meter.readings = {300, 250, 200, 180, 170, 160, 150, 140, 130};
  b.Mesurer(9);
  H want(11, 100);
  for (int r : {300, 250, 200, 180, 170, 160, 150, 140, 130}) want.push_back(uint16_t(r));
  EXPECT_EQ(b.GetHistorique(), want);
  EXPECT_EQ(b.GetNiveau(), 100);
  EXPECT_EQ(meter.frames, std::vector<int>(9, 5));
  EXPECT_EQ(meter.stops, 2);
  // Three more: eight entries of 100 are left, still the smallest.
  meter.readings = {400, 400, 400};
  b.Mesurer(3);
  EXPECT_EQ(b.GetNiveau(), 100);
  meter.readings = {400};
  b.Mesurer(1);  // seven of 100 and 130 are the eight smallest
  EXPECT_EQ(b.GetNiveau(), (7 * 100 + 130) / 8);
  EXPECT_EQ(b.GetHistorique().size(), 20u);
}

TEST_F(Noise, EstimateOfShortHistories) {
  struct Case {
    std::vector<int> readings;
    int level;
  };
  const Case cases[] = {
      {{100, 120, 140, 160, 180}, 140},
      {{7}, 7},
      {{1, 2}, 1},
      {{10, 10, 10, 10, 10, 10, 10, 11}, 10},
      // Nine entries: the mean of the eight smallest (duplicates go after equal slots).
      {{90, 10, 20, 20, 30, 40, 50, 60, 70}, (10 + 20 + 20 + 30 + 40 + 50 + 60 + 70) / 8},
  };
  for (const auto& k : cases) {
    FakeMeter m;
    m.startOk = false;
    CBruit b(false, m, prefs);
    m.startOk = true;
    m.readings.assign(k.readings.begin(), k.readings.end());
    b.Mesurer(int(k.readings.size()));
    EXPECT_EQ(b.GetNiveau(), k.level) << k.readings.size();
    EXPECT_EQ(prefs.GetNoise(), k.level);
  }
}

TEST_F(Noise, FailedReadingsAndRefusedLevels) {
  prefs.SetNoise(50);
  CBruit b(false, meter, prefs);
  meter.told.clear();
  // Readings of 0 are failures: nothing is appended, and with no reading no estimate is made.
  b.Mesurer(3);
  EXPECT_EQ(b.GetHistorique(), H(20, 50));
  EXPECT_TRUE(meter.told.empty());
  EXPECT_EQ(meter.errorAsks, 3);
  // The recogniser refuses the level: the current level and the stored one stay.
  meter.setAnswer = 7;
  meter.readings = {10, 10, 10, 10, 10, 10, 10, 10};
  b.Mesurer(8);
  EXPECT_EQ(meter.told, std::vector<int>{10});
  EXPECT_EQ(b.GetNiveau(), 50);
  EXPECT_EQ(prefs.GetNoise(), 50);
  EXPECT_EQ(b.Estimer(), 50);
}

TEST_F(Noise, SmallOperations) {
  prefs.SetNoise(20);
  CBruit b(false, meter, prefs);
  int niveau = 0;
  meter.readings = {33};
  EXPECT_TRUE(b.LireNiveau(niveau, 9));
  EXPECT_EQ(niveau, 33);
  EXPECT_EQ(meter.frames.back(), 9);
  EXPECT_FALSE(b.LireNiveau(niveau, 5));
  EXPECT_EQ(niveau, 150);
  b.Remplir(3);
  EXPECT_EQ(b.GetHistorique().size(), 40u);
  b.Remplir(0);
  b.Remplir(-2);
  EXPECT_EQ(b.GetHistorique().size(), 40u);
  // A reading brings the history back to 20.
  meter.readings = {5};
  b.Mesurer(1);
  EXPECT_EQ(b.GetHistorique().size(), 20u);
  EXPECT_EQ(b.GetHistorique().back(), 5);
  prefs.SetNoise(60);
  b.Initialiser();
  EXPECT_EQ(b.GetHistorique(), H(20, 60));
  EXPECT_EQ(b.GetNiveau(), 60);
}

TEST_F(Noise, TraceFile) {
  const std::string trace = Path("BRUIT.OUT");
  base::WriteFileAtomic(trace, std::string("before\n"));
  prefs.SetNoise(100);
  {
    CBruit b(true, meter, prefs, trace);
    meter.readings = {120, 0, 80};
    b.Mesurer(3);
    meter.setAnswer = 9;
    b.Estimer();
  }
  EXPECT_EQ(base::ReadFileText(trace),
            "before\n\n\nNouvelle session\nInitialisation avec: \nOn fixe 100\n"
            "On recupere 120 ERREUR lors GetNoiseLevel 42\n80 \nOn fixe 97\n"  // (80 + 7 x 100) / 8
            "\nErreur(9) pour fixer valeur: 97\n");
  // Without the flag nothing is written.
  const std::string once = base::ReadFileText(trace);
  {
    CBruit b(false, meter, prefs, trace);
    b.Mesurer(1);
  }
  EXPECT_EQ(base::ReadFileText(trace), once);
}

TEST_F(Noise, TraceFileThatCannotOpenIsNoError) {
  prefs.SetNoise(12);
  CBruit b(true, meter, prefs, Path("no-such-folder/BRUIT.OUT"));
  EXPECT_EQ(b.GetNiveau(), 12);
}

}  // namespace
