#pragma once
// The forms the tracking-file fuzz target reads, chosen by the input's first byte: the low four
// bits pick the stream, bit 4 the file version. Shared by the target and its seed writer.
#include <cstdint>

namespace fuzzsuivi {

enum Flux : uint8_t {
  kElements = 0,    // Locutions, Glossaire, Questions
  kVideo = 1,       // Video
  kJournal = 2,     // a day's event log
  kDialogue = 3,    // total stream Dialogue
  kPrononc = 4,     // total stream Prononciation
  kExercice = 5,    // 5 + t - 1 for "Exercice%02d" of type t (1..11): 5..15
};

inline uint8_t Tete(uint8_t flux, int version) { return uint8_t(flux | (version ? 0x10 : 0)); }

}  // namespace fuzzsuivi
