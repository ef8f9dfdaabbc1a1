#pragma once
// The comprehension questions of the course video and the rules the video exercise applies to
// them: reading a question of "type8.enf", the random order of its answers, the evaluation of the
// ticks, the clock's limit, the summary's columns and the cut of its texts, the results.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace archive {
class Archive;
}

// One question. Entry i of `etats` holds the answer number shown on button i (1-based; answers
// 1..justes are the right ones), negated while ticked; 0 for a button without an answer.
struct SVideoEx {
  static constexpr int kMaxReponses = 8, kMaxBonnes = 6, kMaxMauvaises = 7;
  uint32_t justes = 0;
  int32_t score = 0;
  uint32_t echecs = 0;
  bool solution = false;
  bool repondue = false;
  std::array<int32_t, kMaxReponses> etats{};
  std::string texte;
  std::vector<std::string> reponses;  // the right ones first

  int NbReponses() const { return int(reponses.size()); }
  // Score of the ticks (+1 per right answer ticked, -1 per wrong one); true when any is ticked.
  bool Evaluer();
  bool IsJuste() const { return score == int32_t(justes); }
  bool ACoche() const;
  // Fills the button entries with the answers in random order (the program's generator).
  void Melanger();
  void Serialize(archive::Archive& ar);
};

namespace videoex {

// Question n of the file (section n, subsection "Type8"): TEXT, GOOD1.., BAD1.. up to the first
// empty one, eight answers in all at most. Its right count: 0 when the file, the section, the
// text or every right answer is missing (the question then ends the list).
uint32_t LireQuestion(const std::string& fichier, int n, SVideoEx& q);

// The countdown's limit in ms for `questions` questions: `timing` held to 2..20 seconds each
// when the clock is on, else 0 (no limit).
uint32_t LimiteTemps(int questions, bool actif, int timing);

// The questions in each column of the summary.
std::vector<int> Colonnes(int n);
// A summary text held to `max` characters: cut before its last blank among positions 1..max-4
// (its first max-4 characters when none), then "...".
std::string Couper(const std::string& texte, int max);
int LongueurMax(int colonnes);

// The totals written into the exercise list and the end event, each held to 0..255.
struct Totaux {
  int justes = 0, repondues = 0, echecs = 0, bonus = 0;
};
Totaux Calculer(const std::vector<SVideoEx>& questions);

}  // namespace videoex
