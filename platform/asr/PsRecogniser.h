#pragma once
// PocketSphinx behind a small door: the texts of a course become dictionary words, a set of
// alternatives becomes a grammar, and a take is decoded twice, once against the grammar and once
// against a free phone loop, so that the gap between the two acoustic scores tells how well the
// chosen alternative fits what was said. Not thread-safe: one caller at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace asr {

struct PsOutcome {
  std::vector<int> sequence;  // indices of the recognised alternatives in spoken order; empty: none
  std::string hypothesis;     // the grammar's words
  int frames = 0;             // frames of the take
  int speechFrames = 0;       // frames outside silence in the grammar's path
  double gapPerFrame = 0;     // (phone loop - grammar) acoustic score per speech frame, in log units
  int score = 0;              // 0..7
};

class PsRecogniser {
 public:
  static constexpr int kRate = 16000;
  // Loads the model (VLS_ASR_MODEL names another model folder); null with a reason on failure.
  static std::unique_ptr<PsRecogniser> Create(std::string* error);
  ~PsRecogniser();

  // The dictionary words of a text in code page `codePage`; a word the dictionary lacks gets a
  // pronunciation from letter-to-sound rules.
  std::vector<std::string> Words(const std::string& text, unsigned codePage);
  // Decodes `samples` (16 kHz mono) against the alternatives (each a word list). With `sequence`
  // any series of alternatives is allowed. False when the decoder fails.
  bool Recognise(const std::vector<int16_t>& samples, const std::vector<std::vector<std::string>>& alternatives,
                 bool sequence, PsOutcome* out);
  // Score 0..7 of a gap per speech frame.
  static int ScoreOfGap(double gapPerFrame);

 private:
  PsRecogniser() = default;
  bool Decode(const std::vector<int16_t>& samples, const char* search, std::string* hyp, long* ascr,
              int* frames, int* speechFrames);
  std::string Pronunciation(const std::string& word);

  ps_decoder_s* m_ps = nullptr;
  cmd_ln_s* m_config = nullptr;
};

// Lower-case ASCII words of a UTF-8 text: accents dropped, digits spelled, punctuation removed
// (an apostrophe inside a word stays).
std::vector<std::string> NormaliseWords(const std::string& utf8);
// CMU phones for a word by simple spelling rules; "" when the word has no letter.
std::string LetterToSound(const std::string& word);

}  // namespace asr
