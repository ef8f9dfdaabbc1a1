#pragma once
// The result sets of the dialogue questions and of pronunciation, and the forms of the total
// streams `Dialogue` and `Prononciation` that hold them (course totals and day totals alike).
//
// `Dialogue`: int32 question count of the course when written, then two blocks (comprehension,
// dialogue). `Prononciation`: int32 glossary word count and int32 sentence count, then two blocks
// (words, sentences). A block is the time spent (time span), an int32 entry count and the entries
// in increasing item order: u16 number, u8 best score, and for questions a u8 state. Readers skip
// the counts at the head and replace the sets by the blocks' entries; a block whose count is
// negative or larger than the stream can hold is refused as damaged.
#include <array>
#include <cstdint>
#include <map>

#include "platform/archive/Archive.h"
#include "platform/archive/DateTime.h"

struct EntreeDialogue {
  uint8_t meilleur = 0;  // the percent as recorded
  uint8_t etat = 0;      // 0 not answered or asked again, 1 last answer wrong, 2 last answer right
  bool operator==(const EntreeDialogue&) const = default;
};

// One result set: the entry of each item by number, and the time spent.
template <class Entree>
struct Statistique {
  std::map<uint16_t, Entree> entrees;
  COleDateTimeSpan temps;
  void Vider() {
    entrees.clear();
    temps = COleDateTimeSpan();
  }
};

struct StatistiqueDialogue : Statistique<EntreeDialogue> {
  void Ecrire(CArchive& ar) const;
  void Lire(CArchive& ar);
};

struct StatistiquePrononciation : Statistique<uint8_t> {  // best score 0..7
  void Ecrire(CArchive& ar) const;
  void Lire(CArchive& ar);
};

namespace Suivi {

using SetsDialogue = std::array<StatistiqueDialogue, 2>;            // comprehension, dialogue
using SetsPrononciation = std::array<StatistiquePrononciation, 2>;  // words, sentences

void EcrireDialogue(archive::Stream& flux, int32_t nbQuestions, const SetsDialogue& sets);
// Raises base::FileException when the stream is damaged; the sets are then emptied.
void LireDialogue(archive::Stream& flux, SetsDialogue& sets);
void EcrirePrononciation(archive::Stream& flux, int32_t nbMots, int32_t nbPhrases, const SetsPrononciation& sets);
void LirePrononciation(archive::Stream& flux, SetsPrononciation& sets);

}  // namespace Suivi
