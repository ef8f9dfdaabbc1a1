// The silence check before every decode: speech standing over a steady noise floor is speech
// whatever the floor's level, the floor alone is silence. The takes are made here: syllables
// shaped like voiced speech (a pitch's harmonics under two formants, rising and falling, with a
// consonant's hiss before them) in pink, brown and white noise and a mains hum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/asr/PsRecogniser.h"
#include "platform/asr/TakeShaping.h"

namespace {

constexpr int kRate = 16000;
const double kPi = std::acos(-1.0);

// A fixed series of numbers: the same takes on every run.
struct Draw {
  uint32_t state;
  double Uniform() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1 << 24);
  }
  double Gauss() {
    double s = 0;
    for (int i = 0; i < 6; ++i) s += Uniform();
    return (s - 3) * std::sqrt(2.0);
  }
};

double Rms(const std::vector<double>& v) {
  double e = 0;
  for (double x : v) e += x * x;
  return std::sqrt(e / double(std::max<size_t>(1, v.size())));
}

enum class Noise { kNone, kWhite, kPink, kBrown, kHum, kRumble };

const char* Name(Noise n) {
  switch (n) {
    case Noise::kNone: return "none";
    case Noise::kWhite: return "white";
    case Noise::kPink: return "pink";
    case Noise::kBrown: return "brown";
    case Noise::kHum: return "hum";
    case Noise::kRumble: return "rumble";
  }
  return "?";
}

// A mains hum at `hz`, sample i: the fundamental and five harmonics, as an earth loop gives them.
const double kHumAmps[6] = {1.0, 0.5, 0.7, 0.25, 0.3, 0.12};
double Hum(double hz, size_t i, double phase) {
  double h = 0;
  for (int k = 0; k < 6; ++k) h += kHumAmps[k] * std::sin(2 * kPi * hz * (k + 1) * double(i) / kRate + phase * (k + 1));
  return h;
}

// Room noise at an RMS of `rms` (of full scale 1).
std::vector<double> RoomNoise(Noise kind, size_t count, double rms, uint32_t seed) {
  std::vector<double> v(count, 0.0);
  Draw d{seed};
  double b[7] = {0, 0, 0, 0, 0, 0, 0}, brown = 0, rumble = 0, rumbleBefore = 0;
  const double phase = d.Uniform() * 2 * kPi;
  for (size_t i = 0; i < count; ++i) {
    const double w = d.Gauss();
    switch (kind) {
      case Noise::kNone: break;
      case Noise::kWhite: v[i] = w; break;
      case Noise::kPink:
        // A sum of first-order filters that falls 3 dB an octave.
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        v[i] = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        break;
      case Noise::kBrown:
        brown = 0.998 * brown + 0.05 * w;
        v[i] = brown;
        break;
      case Noise::kRumble: {
        // A fan's or an engine's rumble: noise in a band 30 Hz wide about 60 Hz, where a hum's
        // fundamental lies, but no line.
        const double r = std::exp(-kPi * 30 / kRate), c = 2 * r * std::cos(2 * kPi * 60 / kRate);
        const double y = c * rumble - r * r * rumbleBefore + w;
        rumbleBefore = rumble;
        rumble = y;
        v[i] = y;
        break;
      }
      case Noise::kHum:
        v[i] = Hum(50, i, phase);
        break;
    }
  }
  const double r = Rms(v);
  if (r > 0)
    for (double& x : v) x *= rms / r;
  return v;
}

// `syllables` voiced syllables with gaps between them, each 160 to 260 ms; the samples and which
// of them lie inside a syllable (their RMS is the speech's level). With `flat`, every syllable at
// that pitch, unmoving, as a speech synthesiser's monotone says them.
std::vector<double> Syllables(int syllables, uint32_t seed, std::vector<bool>* inside, double flat = 0) {
  Draw d{seed};
  struct Vowel {
    double f1, f2;
  };
  const Vowel kVowels[] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {440, 1020}, {660, 1720}};
  std::vector<double> v;
  inside->clear();
  for (int s = 0; s < syllables; ++s) {
    if (s > 0) {
      const size_t gap = size_t((0.05 + 0.07 * d.Uniform()) * kRate);
      v.insert(v.end(), gap, 0.0);
      inside->insert(inside->end(), gap, false);
    }
    // A consonant: 30 ms of hiss, high in the spectrum, before the vowel.
    double last = 0;
    for (int i = 0; i < kRate * 3 / 100; ++i) {
      const double w = d.Gauss(), hiss = w - last;
      last = w;
      v.push_back(0.15 * hiss * std::sin(kPi * i / (kRate * 3 / 100)));
      inside->push_back(true);
    }
    const Vowel& vowel = kVowels[size_t(d.Uniform() * 6) % 6];
    const size_t n = size_t((0.16 + 0.10 * d.Uniform()) * kRate);
    double f0 = 110 + 90 * d.Uniform(), glide = (d.Uniform() - 0.5) * 40;
    if (flat > 0) f0 = flat, glide = 0;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / double(n), f = f0 + glide * t;
      phase += 2 * kPi * f / kRate;
      double x = 0;
      // Harmonics falling 6 dB an octave, as a voice's do.
      for (int k = 1; k * f < 4000; ++k) {
        const double h = k * f;
        const double a = 1 / (1 + std::pow((h - vowel.f1) / 90, 2)) + 0.6 / (1 + std::pow((h - vowel.f2) / 120, 2)) +
                         0.05;
        x += a * std::sin(k * phase) / k;
      }
      v.push_back(x * std::pow(std::sin(kPi * t), 0.6));
      inside->push_back(true);
    }
  }
  return v;
}

struct Take {
  std::vector<int16_t> samples;
  int room = 0;  // the room's level as the program reads it before the take (GetNoiseLevel)
};

// Speech (none when syllables is 0) at `speechDb` of full scale (the RMS inside its syllables),
// with 0.6 s of the room before it and 0.8 s after, and the room's noise `snr` dB under it through
// the whole take (or at `noiseDb` of full scale with no speech).
Take MakeTake(int syllables, double speechDb, Noise kind, double snr, double noiseDb = 0, uint32_t seed = 7,
              double flat = 0) {
  std::vector<bool> inside;
  std::vector<double> speech = syllables > 0 ? Syllables(syllables, seed, &inside, flat) : std::vector<double>();
  const size_t before = kRate * 6 / 10, after = kRate * 8 / 10, count = before + speech.size() + after;
  double level = std::pow(10, noiseDb / 20);
  if (!speech.empty()) {
    double e = 0;
    size_t n = 0;
    for (size_t i = 0; i < speech.size(); ++i)
      if (inside[i]) e += speech[i] * speech[i], ++n;
    const double gain = std::pow(10, speechDb / 20) / std::sqrt(e / double(n));
    for (double& x : speech) x *= gain;
    level = std::pow(10, (speechDb - snr) / 20);
  }
  // The room's noise runs on a little before the take: the program reads its level there.
  const size_t lead = 5 * kRate / 50;
  const std::vector<double> noise = RoomNoise(kind, lead + count, level, seed * 31 + 1);
  Take take;
  std::vector<int16_t> room(lead);
  for (size_t i = 0; i < lead; ++i) room[i] = int16_t(std::lround(std::clamp(noise[i] * 32767, -32767.0, 32767.0)));
  take.room = kind == Noise::kNone ? 0 : std::max(1, asr::QuietestLevel(room.data(), room.size(), kRate));
  take.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const double s = i >= before && i < before + speech.size() ? speech[i - before] : 0.0;
    take.samples[i] = int16_t(std::lround(std::clamp((s + noise[lead + i]) * 32767, -32767.0, 32767.0)));
  }
  return take;
}

std::string Describe(int syllables, double speechDb, Noise kind, double snr) {
  return std::to_string(syllables) + " syllables at " + std::to_string(int(speechDb)) + " dB in " + Name(kind) +
         " noise at " + std::to_string(int(snr)) + " dB";
}

// Speech over every kind of floor, at several ratios and levels; a word (one syllable) and a
// sentence (six), judged with the room's level unknown and known.
TEST(TakeSilence, SpeechOverASteadyFloorIsSpeechAtEveryRatio) {
  struct Case {
    int syllables;
    double speechDb;
    double snr;
  };
  const Case kCases[] = {{1, -24, 20}, {1, -24, 15}, {1, -24, 10}, {6, -24, 20}, {6, -24, 15},
                         {6, -24, 10}, {1, -36, 10}, {6, -36, 10}, {1, -14, 10}, {6, -14, 10}};
  int failures = 0;
  for (Noise kind : {Noise::kPink, Noise::kBrown, Noise::kWhite, Noise::kHum})
    for (const Case& c : kCases)
      for (uint32_t seed : {7u, 8u}) {
        const Take take = MakeTake(c.syllables, c.speechDb, kind, c.snr, 0, seed);
        for (int room : {0, take.room}) {
          const bool silent = asr::IsSilentTake(take.samples, kRate, room);
          EXPECT_FALSE(silent) << Describe(c.syllables, c.speechDb, kind, c.snr) << ", room level " << room;
          failures += silent;
        }
      }
  EXPECT_EQ(failures, 0);
}

// In a quiet room: speech in digital silence and over a faint hiss, loud or quiet.
TEST(TakeSilence, SpeechInAQuietRoomIsSpeech) {
  for (double speechDb : {-12.0, -24.0, -36.0})
    for (int syllables : {1, 3}) {
      EXPECT_FALSE(asr::IsSilentTake(MakeTake(syllables, speechDb, Noise::kNone, 0).samples, kRate, 0))
          << syllables << " syllables at " << speechDb << " dB in silence";
      EXPECT_FALSE(asr::IsSilentTake(MakeTake(syllables, speechDb, Noise::kWhite, 40).samples, kRate, 0))
          << syllables << " syllables at " << speechDb << " dB over a hiss 40 dB under it";
    }
}

// The floor alone, from a quiet room to a loud one, with the room's level unknown and known; and
// a floor that swells and ebbs, or a fan switched on during the take.
TEST(TakeSilence, TheFloorAloneIsSilenceAtEveryLevel) {
  int heard = 0;
  for (Noise kind : {Noise::kPink, Noise::kBrown, Noise::kWhite, Noise::kHum})
    for (double db : {-66.0, -54.0, -44.0, -34.0, -26.0, -18.0})
      for (uint32_t seed : {3u, 4u}) {
        const Take take = MakeTake(0, 0, kind, 0, db, seed);
        for (int room : {0, take.room}) {
          const bool silent = asr::IsSilentTake(take.samples, kRate, room);
          EXPECT_TRUE(silent) << Name(kind) << " noise alone at " << db << " dB, room level " << room;
          heard += !silent;
        }
      }
  EXPECT_EQ(heard, 0);
  std::vector<int16_t> zeros(kRate * 2, 0);
  EXPECT_TRUE(asr::IsSilentTake(zeros, kRate, 0));
  EXPECT_TRUE(asr::IsSilentTake(zeros, kRate, 300));
  EXPECT_TRUE(asr::IsSilentTake({}, kRate, 0));
  for (Noise kind : {Noise::kPink, Noise::kBrown, Noise::kHum}) {
    const Take take = MakeTake(0, 0, kind, 0, -40, 5);
    // Swelling by 3 dB and back twice a take, and louder by 15 dB from the middle on.
    std::vector<int16_t> swell(take.samples), onset(take.samples);
    for (size_t i = 0; i < swell.size(); ++i) {
      const double k = 1 + 0.41 * std::sin(2 * kPi * double(i) / double(swell.size()) * 2);
      swell[i] = int16_t(std::lround(std::clamp(take.samples[i] * k, -32767.0, 32767.0)));
      const double up = i >= onset.size() / 2 ? std::pow(10, 15 / 20.0) : 1;
      onset[i] = int16_t(std::lround(std::clamp(take.samples[i] * up, -32767.0, 32767.0)));
    }
    EXPECT_TRUE(asr::IsSilentTake(swell, kRate, take.room)) << Name(kind) << " noise swelling";
    EXPECT_TRUE(asr::IsSilentTake(onset, kRate, take.room)) << Name(kind) << " noise switched on";
  }
}

// How far a take's speech stands over its floor tells a classroom's noise from a quiet room,
// whatever the microphone's gain: the recogniser's last try is made only in noise.
TEST(TakeSilence, TheSpeechsStandOverItsFloorTellsANoisyRoomFromAQuietOne) {
  const double noisy = asr::PsTuning().looseBelowRatio;
  for (Noise kind : {Noise::kPink, Noise::kBrown, Noise::kWhite, Noise::kHum})
    for (double snr : {20.0, 15.0, 10.0})
      for (int syllables : {1, 6})
        for (double speechDb : {-14.0, -30.0}) {
          const double ratio = asr::FindSpeech(MakeTake(syllables, speechDb, kind, snr).samples, kRate, 0).ratio;
          EXPECT_LT(ratio, noisy) << Describe(syllables, speechDb, kind, snr);
          EXPECT_GT(ratio, 0) << Describe(syllables, speechDb, kind, snr);
        }
  for (double speechDb : {-12.0, -24.0, -36.0})
    for (int syllables : {1, 3}) {
      EXPECT_GE(asr::FindSpeech(MakeTake(syllables, speechDb, Noise::kNone, 0).samples, kRate, 0).ratio, noisy)
          << syllables << " syllables at " << speechDb << " dB in silence";
      EXPECT_GE(asr::FindSpeech(MakeTake(syllables, speechDb, Noise::kWhite, 60).samples, kRate, 0).ratio, noisy)
          << syllables << " syllables at " << speechDb << " dB over a hiss 60 dB under it";
    }
  // Noise alone stands over nothing.
  EXPECT_LT(asr::FindSpeech(MakeTake(0, 0, Noise::kPink, 0, -30).samples, kRate, 0).ratio, 10);
}

// A room measured louder than the take (the level read while someone spoke, or before the fan
// was switched off) raises the floor only a little: a quiet reply stays speech.
TEST(TakeSilence, ALouderRoomLevelDoesNotSilenceAQuietReply) {
  const Take take = MakeTake(3, -36, Noise::kPink, 20);
  for (int room : {take.room, take.room * 2, take.room * 10, 2000, 32767})
    EXPECT_FALSE(asr::IsSilentTake(take.samples, kRate, room)) << "room level " << room;
}

// The take with a mains hum at `hz` added, `snr` dB under the speech's `speechDb`.
std::vector<int16_t> WithHum(const std::vector<int16_t>& clean, double hz, double speechDb, double snr) {
  double power = 0;
  for (double a : kHumAmps) power += a * a / 2;
  const double gain = std::pow(10, (speechDb - snr) / 20) / std::sqrt(power) * 32767;
  std::vector<int16_t> out(clean.size());
  for (size_t i = 0; i < clean.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(clean[i] + gain * Hum(hz, i, 0.7), -32767.0, 32767.0)));
  return out;
}

double ErrorDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double e = 0;
  for (size_t i = 0; i < a.size(); ++i) e += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return 10 * std::log10(e / double(a.size()) + 1e-9);
}

// A hum at either mains frequency, or a little off it, goes out of the take to far under its own
// level, and the speech stays; other floors and a quiet room are left sample for sample.
TEST(TakeHum, AMainsHumUnderSpeechIsTakenOutAndOtherFloorsAreLeftAlone) {
  for (double hz : {50.0, 60.0, 50.3, 59.6})
    for (double snr : {15.0, 5.0})
      for (int syllables : {1, 6}) {
        const std::vector<int16_t> clean = MakeTake(syllables, -24, Noise::kNone, 0).samples;
        std::vector<int16_t> take = WithHum(clean, hz, -24, snr);
        const double before = ErrorDb(take, clean);
        const asr::HumFit fit = asr::RemoveMainsHum(&take, kRate);
        const std::string what = std::to_string(syllables) + " syllables over a " + std::to_string(hz) + " Hz hum " +
                                 std::to_string(int(snr)) + " dB under them";
        EXPECT_TRUE(fit.removed) << what;
        EXPECT_NEAR(fit.hz, hz, 0.01) << what;
        // What is left is far under the hum, and under the take's speech (whose own share of
        // those lines over the take goes out with it).
        const double after = ErrorDb(take, clean), speech = ErrorDb(clean, std::vector<int16_t>(clean.size(), 0));
        EXPECT_LT(after, before - 25) << what;
        EXPECT_LT(after, speech - 25) << what;
      }
  // Broadband floors, a rumble about the mains frequency, and a synthesiser's monotone on the
  // mains' harmonics (its pitch's lines are the speech's, not the floor's).
  for (Noise kind : {Noise::kPink, Noise::kBrown, Noise::kRumble, Noise::kWhite, Noise::kNone})
    for (double snr : {20.0, 10.0})
      for (double flat : {0.0, 120.0, 100.0}) {
        const std::vector<int16_t> take = MakeTake(6, -24, kind, snr, 0, 7, flat).samples;
        std::vector<int16_t> shaped = take;
        const std::string what = std::string(Name(kind)) + " at " + std::to_string(int(snr)) + " dB, pitch " +
                                 (flat > 0 ? std::to_string(int(flat)) + " Hz" : "moving");
        EXPECT_FALSE(asr::RemoveMainsHum(&shaped, kRate).removed) << what;
        EXPECT_EQ(shaped, take) << what;
      }
  // Too short a take to tell a hum's line from speech: left.
  std::vector<int16_t> brief = WithHum(std::vector<int16_t>(kRate / 4, 0), 50, -24, 10);
  const std::vector<int16_t> kept = brief;
  EXPECT_FALSE(asr::RemoveMainsHum(&brief, kRate).removed);
  EXPECT_EQ(brief, kept);
}

}  // namespace
