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
// True when a take holds no speech: fewer than a few frames stand clearly above its own quiet
// frames and above `noiseLevel` (the room's level measured before, 0 when unknown), which counts
// only up to a little above the take's own quiet. Judged on the take as recorded, before any gain.
bool IsSilentTake(const std::vector<int16_t>& samples, int rate, int noiseLevel);

}  // namespace asr
