#pragma once
// PocketSphinx behind a small door: the texts of a course become dictionary words, a set of
// alternatives becomes a finite-state grammar, and a take is decoded twice, by two decoders side by
// side.
//
// The first search holds the alternatives and, beside them, a garbage loop (any series of phones,
// silences and noises) that is entered at a cost; when the garbage wins, what was said is none of
// the alternatives. The second search is a free phone loop over the same take, on a second decoder. Both searches
// evaluate nearly the same phone models every frame, so their acoustic scores share one scale, and
// the acoustic gap per frame between the chosen alternative's words and the free phones over the
// same frames grades the take: the whole reply and each of its words, the worst word capping the
// score. Not thread-safe: one caller at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;
struct fsg_model_s;

namespace asr {

// The sound transfers of learners of English that AccentVariants may make, as bits of a mask.
enum AccentRule : unsigned {
  kAccentDh = 1,            // DH said D (or Z)
  kAccentTh = 2,            // TH said T (or S)
  kAccentH = 4,             // HH dropped
  kAccentW = 8,             // W said V
  kAccentDevoice = 16,      // a word's last stop or fricative voiceless: D T, Z S, V F, B P, G K...
  kAccentFullVowel = 32,    // a reduced vowel said fully: AH as AA, ER as EH R
  kAccentIhIy = 64,         // IH and IY mixed up
  kAccentOtherVowel = 128,  // UH and UW mixed up, AE said EH
  kAccentPureVowel = 256,   // a gliding vowel said plain: EY as EH, OW as AO
  kAccentSpelt = 512        // the word read as it is spelt (PsRecogniser's own use, not AccentVariants')
};

// What the grading rests on; the defaults are the calibrated values (tools/asrcalib).
struct PsTuning {
  double garbageEntry = 1e-2;   // probability of taking the garbage loop instead of an alternative
  // The same when every alternative is one word: a few phones of the loop cost little against one
  // short word, and right words under room noise lost to one to four of them.
  double oneWordGarbageEntry = 3e-4;
  double garbagePhone = 0.03;   // probability of each phone, silence or noise of the garbage loop
  double silence = 0.5;         // probability of an optional pause before, between and after words
  // Score limits on the gap per speech frame: a gap up to kLimits[0] scores 7, up to [1] 6, and so
  // on; beyond [6] the take scores 0 and is refused. Fitted so that three in four right replies the
  // calibration accepts score 5 or more (tools/asrcalib).
  double replyLimits[7] = {-12.6, -9.5, -0.8, 2.5, 4.7, 9.3, 26.9};
  // The same for a reply of one word.
  double oneWordLimits[7] = {-11.7, -9.5, 3.7, 8.2, 12.7, 14.9, 17.1};
  // The same for the worst word of a reply of several words, which caps the reply's score.
  double wordLimits[7] = {18.7, 24.0, 42.9, 50.9, 55.7, 72.4, 117.7};
  // The worst word is marked when its gap exceeds the reply's by this much.
  double markMargin = 28;
  // The least share of the speech (as the free phones find it) that the reply's words must cover.
  double minCoverage = 0.7;
  // The same for a reply of one word, whose quiet edges (and a room's noise around it) weigh more
  // against its few frames.
  double oneWordMinCoverage = 0.6;
  int minWordFrames = 8;        // shorter words are too few frames to grade alone
  // A reply of at least `swapMinWords` words that loses to the garbage loop is tried again with
  // one of its words said as anything (a series of phones, or nothing) at the cost `swapEntry`;
  // when that wins, the reply is heard with that word marked and scores at most `swapScoreCap`.
  // Most of what was said must still be the reply's other words: the word said wrong may take at
  // most this share of the frames of the reply's words.
  double swapEntry = 1e-2;
  int swapMinWords = 4;
  int swapScoreCap = 2;
  double swapMaxShare = 0.6;
  // Grading a take against one known text it is aligned to (the pronunciation trainer): the gap
  // per speech frame of the aligned words scores 7 up to alignLimits[0], and so on; beyond [6] the
  // take is plainly not the text and scores 0. The worst word is marked from `alignMarkScore` down.
  double alignLimits[7] = {-5, -2, 1, 3, 7.7, 8.9, 11.8};
  // An aligned text must cover this share of the speech: aligned to another sentence, much of the
  // speech goes to the text's pauses.
  double alignMinCoverage = 0.85;
  int alignMarkScore = 4;
  // An aligned take lost to the garbage loop first: a weak attempt, which scores this much at most.
  int alignMaxScore = 3;
  // Texts of fewer words are not aligned: one or two words align as well to another word.
  int alignMinWords = 3;
  // Quiet put on each side of a take before decoding: this share of the take's length, at most
  // padMs. The take's mean goes into its features; a fixed pad weighed more in short words, and a
  // quarter of a second made them lose to the garbage loop.
  int padMs = 250;
  double padShare = 0.1;
  // The beam, phone beam and word beam of the reply search (0: the decoder's own), which the free
  // phones' decoder does not share.
  double replyBeams[3] = {0, 0, 0};
  // Learners of English say it with their own language's sounds. A reply of several words lost to
  // the garbage loop is tried again with each word's accent variants: at most this many made from
  // its first pronunciation by the transfers `accentRules` allows (AccentVariants), and the word
  // read as it is spelt (kAccentSpelt). 0: the dictionary's pronunciations alone. On the
  // calibration the consonant transfers and plain vowels gained no right reply, and some let
  // impostors in.
  int accentVariants = 3;
  unsigned accentRules = kAccentFullVowel | kAccentIhIy | kAccentOtherVowel | kAccentSpelt;
  // The dictionary is American. British English, and most learners taught it, say a plain schwa
  // for ER unless a vowel follows ("letter" L EH T AH) and a rounded short o ("doctor" D AO K T AH):
  // against a grammar of single words, each word is also heard in those forms (BritishForms).
  bool britishForms = true;
  // A reply every search above refused is tried once more with the garbage loop made dearer
  // (`looseEntry`; `looseWordEntry` against one-word grammars): in a noisy room a right reply
  // loses to a few of the loop's phones, which fit noise as well as speech. A dear loop lets other
  // words of the course through too, and this model's scores do not tell them from right replies
  // in noise, so what only this try hears scores `looseScoreCap` at most: heard, weakly, which an
  // acceptance level above the cap still refuses. Only in a noisy room: a take whose speech
  // stands less than `looseBelowRatio` dB over its floor (SpeechFinding::ratio: the calibration's
  // quiet rooms lie above 40, a classroom's at 20 dB signal to noise under 26). 0: no such try. Not for
  // the trainer, whose weak attempts the alignment grades.
  double looseEntry = 3e-4;
  double looseWordEntry = 2e-5;
  int looseScoreCap = 2;
  double looseBelowRatio = 32;
};

struct PsWordGrade {
  std::string word;    // dictionary word
  int token = 0;       // index of the blank-separated word of the alternative's text it came from
  int firstFrame = 0, lastFrame = 0;
  double gap = 0;      // (free phones - word) acoustic score per frame
  int score = 0;
};

struct PsOutcome {
  std::vector<int> sequence;  // indices of the recognised alternatives in spoken order; empty: none
  std::string hypothesis;     // the winning path's words, fillers and phones included
  bool garbage = false;       // the garbage loop won: none of the alternatives was said
  bool speechless = false;    // the garbage path held no phone: only silence and noise
  int frames = 0;             // frames of the take
  int speechFrames = 0;       // frames of the alternatives' words
  double gapPerFrame = 0;     // over all speech frames
  double coverage = 0;        // share of the speech frames inside the alternatives' words
  std::vector<PsWordGrade> words;  // the recognised alternatives' words in order
  int worstWord = -1;         // index in `words` of the worst graded word, -1 when none
  int markedWord = -1;        // token of the marked word in its alternative, -1 when none
  bool swapped = false;       // heard with one word said as something else (that word is marked)
  bool aligned = false;       // graded aligned to its known text (Pronounce, when the reply search refused)
  bool loose = false;         // heard only by the try with the dearer loop (its score capped)
  int score = 0;              // 0..7; 0 whenever no alternative is accepted
};

class PsRecogniser {
 public:
  static constexpr int kRate = 16000;
  // Loads the model (VLS_ASR_MODEL names another model folder); null with a reason on failure.
  // `options` ("-name", "value", ...) change the decoders' settings, for the calibration's trials.
  static std::unique_ptr<PsRecogniser> Create(std::string* error, const std::vector<std::string>& options = {});
  ~PsRecogniser();

  // The dictionary words of a text in code page `codePage`; a word the dictionary lacks gets a
  // pronunciation from letter-to-sound rules. `tokens`, when given, receives for each word the
  // index of the blank-separated word of the text it came from.
  std::vector<std::string> Words(const std::string& text, unsigned codePage, std::vector<int>* tokens = nullptr);
  // Decodes `samples` (16 kHz mono) against the alternatives (each a word list, with its tokens
  // from `Words`, or empty tokens for one word per token). With `sequence` any series of
  // alternatives is allowed. `speechOverFloor`: how far the take's speech stood over its noise
  // floor as recorded, in dB (SpeechFinding::ratio; unknown: a quiet room). False when the decoder
  // fails.
  bool Recognise(const std::vector<int16_t>& samples, const std::vector<std::vector<std::string>>& alternatives,
                 bool sequence, PsOutcome* out, const std::vector<std::vector<int>>& tokens = {},
                 double speechOverFloor = kQuietRoom);
  static constexpr double kQuietRoom = 1e9;

  // Aligns `words` (one text, with its tokens) on `samples`, with no way out to the garbage loop,
  // and grades the fit with the alignment limits: for a learner who is known to be saying the text
  // and may say it badly. A text shorter than alignMinWords gets no alignment (score 0). False when
  // the decoder fails.
  bool Align(const std::vector<int16_t>& samples, const std::vector<std::string>& words, PsOutcome* out,
             const std::vector<int>& tokens = {});
  // The pronunciation trainer's grade of a take of its one known text: the reply search first, and
  // when that refuses the take, the alignment. False when the decoder fails.
  bool Pronounce(const std::vector<int16_t>& samples, const std::vector<std::string>& words, PsOutcome* out,
                 const std::vector<int>& tokens = {});

  // Starts the free phones' decode of a take that Recognise, Pronounce or Align will be given next,
  // on a thread of its own, so that it runs while the take's words are looked up and its search is
  // made: the free phones take the longest of the searches. A take given next that differs is
  // decoded as if none had been prepared.
  void Prepare(const std::vector<int16_t>& samples);

  // Makes the decoders of a refused take's second tries (the reply with one word said wrong, the
  // accent variants), so that they decode beside the reply search instead of after it on its
  // decoder. Every decoder's front is given each take as often as the reply decoder alone would
  // have given it, so that a try decodes from the front's state it had there. Made before the first
  // take only; without them (not made, or failing: false with a reason) the second tries decode
  // after the reply search.
  bool MakeRetryDecoders(std::string* error);
  // The passes of takes that a second try's decoder made and the reply decoder alone would not have.
  int StrayPasses() const { return m_stray; }

  PsTuning& Tuning() { return m_tuning; }
  static int ScoreOfGap(double gap, const double (&limits)[7]);

 private:
  PsRecogniser() = default;
  bool LoadDictionary(const std::string& path, std::string* error);
  std::string Pronunciation(const std::string& word);
  // The dictionary's pronunciations of a word, its first one first; empty when it has none.
  std::vector<std::string> DictionaryEntries(const std::string& word) const;
  struct Segment {
    std::string word;
    int first = 0, last = 0;
    long ascr = 0;
  };
  // Recognise, with the accent variants' second try or without it.
  // `noisy`: the take was said in a noisy room (the dearer loop's try).
  bool Search(const std::vector<int16_t>& samples, const std::vector<std::vector<std::string>>& alternatives,
              bool sequence, PsOutcome* out, const std::vector<std::vector<int>>& tokens, bool accent, bool noisy);
  struct Decoder {
    ps_decoder_s* ps = nullptr;
    cmd_ln_s* config = nullptr;
  };
  Decoder Main() const { return {m_ps, m_config}; }
  // Gives a word's pronunciation to the reply decoder and to the second tries' decoders.
  bool Give(const std::string& name, const std::string& phones);
  // A grammar's transition for `word`, with its accent variants and its British forms when asked.
  void AddWord(fsg_model_s* fsg, int from, int to, const std::string& word, bool variants, bool british) const;
  // `variants`: the words' accent variants too (the second try of a reply said with an accent).
  // `entry`: the garbage loop's entry (0: the tuning's for the grammar).
  bool SetReplySearch(const Decoder& d, const std::vector<std::vector<std::string>>& alternatives, bool sequence,
                      bool garbage = true, bool variants = false, double entry = 0) const;
  // Makes `fsg` the search `name` of `d`, with these beams (0: the decoder's own).
  static bool SetSearch(const Decoder& d, const char* name, fsg_model_s* fsg, const double (&beams)[3]);
  // A take's free phones, decoding on their own thread: the take as given, and padded and dithered
  // as both decoders hear it.
  struct FreeRun;
  // The free phones' run of `samples`: the prepared one, or one started now.
  std::unique_ptr<FreeRun> StartFree(const std::vector<int16_t>& samples);
  // Waits for a run's end; false when its decode failed.
  static bool FinishFree(FreeRun& run);
  // The words of a reply search's `path` (into out->hypothesis, the words in `said`): true when they
  // are a reply (out->sequence), with `phones` set when the garbage loop's phones are on the path.
  bool Said(const std::vector<Segment>& path, const std::vector<std::vector<std::string>>& alternatives,
            bool sequence, PsOutcome* out, std::vector<const Segment*>* said, bool* phones) const;
  // Said, and a reply graded into `out` against the free phones.
  bool Hear(const std::vector<Segment>& path, const std::vector<Segment>& free,
            const std::vector<std::vector<std::string>>& alternatives, bool sequence,
            const std::vector<std::vector<int>>& tokens, PsOutcome* out, bool* phones) const;
  // A refused take's decode `again` (`frames` long) on the search of a reply with one word said as
  // something else: heard, with that word marked, when it fits.
  void TrySwap(const std::vector<Segment>& again, int frames, const std::vector<Segment>& free,
               const std::vector<std::vector<std::string>>& alternatives,
               const std::vector<std::vector<int>>& tokens, PsOutcome* out) const;
  // The search of the replies that may have one word said wrong; false when none may.
  bool SetSwapSearch(const Decoder& d, const std::vector<std::vector<std::string>>& alternatives) const;
  // A second try's decode of a take: on a decoder of its own (`beside`; else later, on the reply
  // decoder, when it is finished), after `passes` passes of the take through its front as the reply
  // decoder made them first, on the search `make` sets.
  struct Retry;
  Retry* StartRetry(int which, bool beside, int passes, std::function<bool(const Decoder&)> make,
                    const std::vector<int16_t>& dithered);
  // Waits for a second try's decode; false when it was not decoded.
  bool FinishRetry(Retry& retry);
  // The try with the dearer loop of a take the other searches refused: heard into `out`, its score
  // capped, when it fits. `serial` counts the passes the reply decoder alone would have made.
  void TryLoose(Retry& looser, const std::vector<Segment>& free, const std::vector<std::vector<std::string>>& alternatives,
                bool sequence, const std::vector<std::vector<int>>& tokens, PsOutcome* out, int* serial);
  // Brings every decoder's front through the take `dithered` as often as the reply decoder alone
  // would have (`serial` times), once the answer is given: each front's state follows only the
  // audio it was given, so that a decoder that made fewer passes of it makes the rest on the
  // pause-only search, off the learner's wait. A second try made in vain leaves its decoder one
  // pass past (counted by StrayPasses).
  void CatchUp(const std::vector<int16_t>& dithered, int serial);
  // Waits for the second tries still decoding, whose outcome was not needed, and for the passes
  // that bring the decoders' fronts in step.
  void Settle();
  // Grades the words `said` of the alternatives out->sequence on `path` against the free phones;
  // `swapped`: the index in `said` of the word said wrong, -1 for none.
  void Grade(const std::vector<Segment>& path, const std::vector<const Segment*>& said, const std::vector<Segment>& free,
             int swapped, const std::vector<std::vector<std::string>>& alternatives,
             const std::vector<std::vector<int>>& tokens, PsOutcome* out) const;
  // Passes of a take through a decoder's front on its pause-only search.
  static void FrontPasses(ps_decoder_s* ps, const std::vector<int16_t>& take, int passes);
  static bool Decode(ps_decoder_s* ps, const std::vector<int16_t>& samples, std::vector<Segment>* segments,
                     int* frames);

  ps_decoder_s* m_ps = nullptr;    // the alternatives with the garbage loop
  cmd_ln_s* m_config = nullptr;
  ps_decoder_s* m_free = nullptr;  // the free phone loop, decoding beside it
  cmd_ln_s* m_freeConfig = nullptr;
  std::unique_ptr<FreeRun> m_prepared;  // Prepare's run, until a search takes it
  float m_lw = 1;
  PsTuning m_tuning;
  std::string m_dictText;                         // the pronunciation dictionary file, after a line end
  std::unordered_map<std::string, bool> m_added;  // words given to the decoder
  std::unordered_map<std::string, int> m_variants;  // how many accent variants a word was given
  std::unordered_map<std::string, int> m_british;  // how many British forms a word was given
  std::string m_hmm;                              // the model, for the second tries' decoders
  std::vector<std::string> m_options;
  std::vector<std::pair<std::string, std::string>> m_given;  // the words given, in order, and their phones
  // The second tries, in the order the reply decoder alone would make them: the word said wrong,
  // the accent variants, the dearer loop.
  static constexpr int kTries = 3;
  Decoder m_sides[kTries];  // their decoders
  bool m_beside = false;  // they are made and decode beside the reply search
  std::unique_ptr<Retry> m_retries[kTries];  // the last take's second tries
  std::thread m_catchUp[kTries + 1];  // the reply decoder's and the second tries' passes of the last take
  bool m_decoded = false;    // the reply decoder has decoded a take
  std::atomic<int> m_stray{0};
};

// Lower-case ASCII words of a UTF-8 text: accents dropped, digits spelled, punctuation removed
// (an apostrophe inside a word stays). `tokens`, when given, receives for each word the index of
// the blank-separated word it came from.
std::vector<std::string> NormaliseWords(const std::string& utf8, std::vector<int>* tokens = nullptr);
// CMU phones for a word by simple spelling rules; "" when the word has no letter.
// With `asSpelt`, read as a learner reads the letters (plain vowels, no TH, a silent h).
std::string LetterToSound(const std::string& word, bool asSpelt = false);

// Pronunciations of `phones` (CMU phones, blank-separated) with the transfers of `rules` applied:
// first each single change, the likelier transfers first, then pairs of those changes; at most
// `most`, none equal to `phones` or to another, none empty.
std::vector<std::string> AccentVariants(const std::string& phones, int most, unsigned rules = ~0u);

// `phones` as British English says them where it differs from the American dictionary: first with
// ER as AH unless a vowel follows, then also with the short o (AA not before R) as AO. At most two,
// none equal to `phones`.
std::vector<std::string> BritishForms(const std::string& phones);

}  // namespace asr
