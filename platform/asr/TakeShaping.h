#pragma once
// What the recognition front does to a take before the engine decodes it (the engine's trim and
// normalise requests), and the levels the engine reads from a take: kept here so that the program,
// the checking tools and the tests shape and judge a take the same way.
#include <cstdint>
#include <vector>

#include "platform/asr/AsrEngine.h"

namespace asr {

// The mean taken out, then the quiet ends cut off, keeping `sampleSize` ms of margin (the trim
// request's argument, 2 for 16-bit takes).
void TrimSamples(std::vector<int16_t>* samples, int rate, int sampleSize);
// The gain that brings the loudest sample to `levelPercent` of full scale, raised further while at
// most `tolerancePerMille` of the samples would clip.
void NormaliseSamples(std::vector<int16_t>* samples, int levelPercent, int tolerancePerMille);
// The same two on the engine's take, in place, through its sample calls.
void TrimTake(IAsrEngine& engine, int sampleSize);
void NormaliseTake(IAsrEngine& engine, int levelPercent, int tolerancePerMille, int sampleSize);

// The level of each whole 20 ms frame of samples [begin, end) at `rate`: the frame's loudest value
// after a first difference, which leaves out hum and rumble (0..32767).
std::vector<int> FrameLevels(const int16_t* samples, size_t count, int rate);
// The quietest frame's level; 0 when there is no whole frame.
int QuietestLevel(const int16_t* samples, size_t count, int rate);
// What tells speech from a steady noise floor, whatever that floor's level. The take is cut into
// 20 ms frames, each frame's spectrum into bands (their levels over three frames); each band's
// floor is the level that a share of its frames lies at or under (raised towards the room's level,
// see IsSilentTake). A frame is speech-like when it stands `above` dB over the floor in at least
// `bands` bands and its broadband peak (FrameLevels) is above `least`; a take is speech when it has
// `frames` such frames and its level, over them, moves by `movement` dB or more (the median over
// them of the change across 80 ms), as syllables do and a fan, a hum or traffic switched on does
// not. Fitted on tools/asrcalib's classroom material.
struct SpeechRule {
  double floorShare = 0.2;  // the share of a band's frames at or under its floor
  double above = 9;         // dB over the floor that counts a band as reached
  int bands = 2;            // bands reached for a speech-like frame (of kSpeechBands)
  int least = 150;          // a speech-like frame's least FrameLevels value
  int frames = 4;           // speech-like frames for a take of speech
  double movement = 1.0;    // least median level change (dB) over them
  double trustRoom = 6;     // dB at most that the room's level raises the take's own floor
};
constexpr int kSpeechBands = 12;

// What the silence check found in a take (for the calibration's figures).
struct SpeechFinding {
  int frames = 0;         // whole 20 ms frames
  int speechFrames = 0;   // speech-like frames
  double movement = 0;    // mean level change over them, dB
  double raise = 0;       // dB the room's level raised the floor
  // dB that the take's loudest frames (a twentieth of them) stand over its quiet ones (the floor's
  // share), by their whole power, hum and rumble included: small in a noisy room, whatever the
  // microphone's gain.
  double ratio = 0;
  bool silent = true;
};
// A take's frames as the check reads them: each frame's band levels and broadband level (dB) and
// its FrameLevels value, and the take's quiet (its FrameLevels at a tenth of the way up).
struct TakeBands {
  std::vector<int> peaks;
  std::vector<double> level;  // frame f's band b at f * kSpeechBands + b
  std::vector<double> total;
  std::vector<double> power;  // each frame's mean power, dB
  int quiet = 0;
};
TakeBands ReadBands(const std::vector<int16_t>& samples, int rate);
SpeechFinding JudgeSpeech(const TakeBands& take, int noiseLevel, const SpeechRule& rule = {});
SpeechFinding FindSpeech(const std::vector<int16_t>& samples, int rate, int noiseLevel, const SpeechRule& rule = {});

// Mains hum (a microphone's earth loop, a lamp's ballast): a tone at 50 or 60 Hz, give or take half a
// hertz, and its harmonics up to 500 Hz, as steady over a take as the mains are. Its frequency is
// found over the whole take, where speech is a brief, moving part of that band; it is subtracted
// when its harmonics stand `kHumLine` times over the spectrum a few hertz beside them (a line, not a
// broadband noise's low end) and when, fitted on the frames near the take's floor alone (within
// 6 dB of its quietest tenth of 20 ms frames: a voice's steady pitch is no part of them, a hum is),
// they make up at least `kHumFloorShare` of that floor; otherwise the take is left as it is. So are
// takes shorter than half a second and those with less than a quarter of a second near the floor.
struct HumFit {
  double hz = 0;      // the fundamental found (0: none looked for)
  double line = 0;    // the harmonics' power over that beside them (0: not a line at first sight)
  double share = 0;   // the harmonics' power over the floor's
  bool removed = false;
};
constexpr double kHumLine = 10;
constexpr double kHumFloorShare = 0.1;
HumFit RemoveMainsHum(std::vector<int16_t>* samples, int rate);

// True when a take holds no speech: only a steady floor, whatever its level (FindSpeech).
// `noiseLevel` is the room's level measured before (as GetNoiseLevel reads it, 0 when unknown): it
// raises the take's own floor when the take's quiet frames lie under it, by SpeechRule::trustRoom
// at most, since a take is the room as it is now and a level read while someone spoke, or in a
// louder room, must not make speech silence. Judged on the take as recorded, before any gain.
bool IsSilentTake(const std::vector<int16_t>& samples, int rate, int noiseLevel);

}  // namespace asr
