// The PocketSphinx engine on a course made by mkcourse, with takes spoken by espeak-ng voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/AudioCapture.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/ScriptedEngine.h"
#include "platform/asr/TakeShaping.h"
#include "speech/sound/CSound.h"
#include "tests/support/Dossiers.h"
#include "tools/asrcheck/CourseAsrSource.h"

namespace fs = std::filesystem;

namespace {

const char* const kReplies[5] = {"I would like to visit the museum.", "Let's go to the beach.",
                                 "Nowhere, I am too tired.", "Can we see a film at the cinema?", "The park, please!"};

// Records the events in order and trims and normalises the take as the program's recognition
// front does, so that the engine decodes what it decodes in the program.
struct EventLog : asr::AsrEngineEvents {
  asr::IAsrEngine* engine = nullptr;
  std::vector<std::string> seen;
  int samplesAtTrim = 0, samplesAfterTrim = 0;
  void RecordingError(uint32_t) override { seen.push_back("RecordingError"); }
  void RecordingStarted() override { seen.push_back("RecordingStarted"); }
  void TrimRequest(int size) override {
    seen.push_back("TrimRequest " + std::to_string(size));
    int16_t* b = nullptr;
    int n = 0, r = 0;
    if (engine->GetSamples(&b, &n, &r, size) == 0) samplesAtTrim = n;
    asr::TrimTake(*engine, size);
    if (engine->GetSamples(&b, &n, &r, size) == 0) samplesAfterTrim = n;
  }
  void NormalizeRequest(int level, int tolerance, int size) override {
    seen.push_back("NormalizeRequest " + std::to_string(size));
    asr::NormaliseTake(*engine, level, tolerance, size);
  }
  void EngineNotice(int, const std::string&) override { seen.push_back("EngineNotice"); }
  void QueryAdaptMixer(int* flag) override {
    seen.push_back("QueryAdaptMixer");
    *flag = 0;
  }
  void SetRecordingLevel(int) override { seen.push_back("SetRecordingLevel"); }
  void QueryRecordingLevel(int* level) override {
    seen.push_back("QueryRecordingLevel");
    *level = 0;
  }
};

class AsrEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("asr_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "ANG20001" / "VOCABS");
    std::string bin = testsupport::DossierBin(), src = testsupport::DossierSources();
    ASSERT_EQ(Run(bin + "/mkcourse " + src + "/tests/platform/asr/data/course.txt " + Path("ANG20001")), 0);
    std::ofstream(dir_ / "ANG20001" / "VOCABS" / "001.VOC").put('\n');
    for (const char* v : kVoices)
      for (int i = 0; i < 5; ++i) Say(v, kReplies[i], Take(v, i));
    Say("en-us", "The weather is cold and the train was late again.", Path("outside.wav"));
    Say("fr", "Je voudrais un café avec du lait, s'il vous plaît.", Path("french.wav"));
    ASSERT_EQ(Run("sox -n -r 16000 -c 1 -b 16 " + Path("silence.wav") + " trim 0 1.5"), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static int Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  static std::string Take(const std::string& voice, int i) { return Path(voice + "_" + std::to_string(i) + ".wav"); }
  static void Say(const std::string& voice, const std::string& text, const std::string& out) {
    ASSERT_EQ(Run("espeak-ng -v " + voice + " -w " + out + ".raw.wav \"" + text + "\""), 0);
    // No dither: sox seeds it from the clock, which made the same take differ between runs.
    ASSERT_EQ(Run("sox -D " + out + ".raw.wav -r 16000 -c 1 -b 16 " + out), 0);
  }

  // A take as the program's recognition front hands it to the engine: trimmed and normalised.
  static std::vector<int16_t> FrontTake(const std::string& file) {
    std::vector<int16_t> samples;
    std::string error;
    EXPECT_TRUE(asr::ReadWaveMono(file, asr::PsRecogniser::kRate, &samples, &error)) << error;
    asr::TrimSamples(&samples, asr::PsRecogniser::kRate, 2);
    asr::NormaliseSamples(&samples, asr::PocketSphinxEngine::kNormaliseLevel,
                          asr::PocketSphinxEngine::kNormaliseTolerance);
    return samples;
  }

  void SetUp() override {
    course_.SetChemin(Path("ANG20001/cours.zq"));
    ASSERT_GT(course_.Charger(), 0u);
    source_ = std::make_unique<CourseAsrSource>(course_);
    auto capture = std::make_unique<asr::FileQueueCapture>(std::vector<std::string>{});
    capture_ = capture.get();
    engine_ = std::make_unique<asr::PocketSphinxEngine>("test", std::move(capture));
    events_.engine = engine_.get();
    engine_->Advise(&events_);
    ASSERT_EQ(engine_->Init("", "", &host_, 1125), asr::kAsrOk);
    ASSERT_EQ(engine_->SetCourse(source_.get()), asr::kAsrOk);
    ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
  }

  // Listens to one file; the notification code.
  uint32_t Listen(const std::string& file, const std::string& takeFile = "") {
    capture_->Add(file);
    EXPECT_EQ(engine_->Listen(1, takeFile), asr::kAsrOk);
    uint32_t code = 99;
    int message = 0;
    EXPECT_TRUE(host_.WaitNotification(120000, &code, &message));
    EXPECT_EQ(message, 1125);
    return code;
  }

  static constexpr const char* kVoices[3] = {"en-us", "en+f3", "en+m3"};
  static fs::path dir_;
  CourseIndex course_;
  std::unique_ptr<CourseAsrSource> source_;
  asr::FileQueueCapture* capture_ = nullptr;
  std::unique_ptr<asr::PocketSphinxEngine> engine_;
  asr::AsrHostQueue host_;
  EventLog events_;
};

fs::path AsrEngineTest::dir_;

TEST_F(AsrEngineTest, EachReplyOfEachVoiceIsRecognisedWithAHighScore) {
  int right = 0, total = 0;
  std::vector<int> scores;
  for (const char* v : kVoices) {
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
      ASSERT_EQ(Listen(Take(v, i)), asr::kAsrResultReady);
      int16_t reply = 0, score = 0;
      engine_->GetResult(&reply, &score, nullptr);
      ++total;
      scores.push_back(score);
      if (reply == i + 1 && score >= 1) ++right;
      else ADD_FAILURE() << v << " reply " << i + 1 << ": got " << reply << " score " << score;
    }
  }
  EXPECT_GE(right * 100, total * 95);
  std::sort(scores.begin(), scores.end());
  EXPECT_GE(scores[scores.size() / 2], 5);
}

// A held-out set: speakers, variants and speeds that the calibration never heard, and sentences
// it never saw. Each take is said against one of three grammars: the question's five replies, two
// short replies, or a single word.
enum class Grammar { Question, TwoShort, Word };
enum class Kind { Right, Swap, Impostor };
struct Spoken {
  Grammar grammar;
  Kind kind;
  const char* voice;
  int speed;
  const char* text;
  int expected;  // reply (or list position) said; 0 for none
  int swapped;   // blank-separated word put in place of the reply's, -1 for none
};
struct Heard {
  uint32_t code = 0;
  int16_t reply = 0, score = 0;
  int marked = -1;
};

constexpr const char* kWord = "window";
const Spoken kHeldOut[] = {
    {Grammar::Question, Kind::Right, "en-gb-x-rp", 150, kReplies[0], 1, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-rp", 150, kReplies[1], 2, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-rp", 150, kReplies[2], 3, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-rp", 150, kReplies[3], 4, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-rp", 150, kReplies[4], 5, -1},
    {Grammar::Question, Kind::Right, "en-us-nyc+f2", 185, kReplies[0], 1, -1},
    {Grammar::Question, Kind::Right, "en-us-nyc+f2", 185, kReplies[1], 2, -1},
    {Grammar::Question, Kind::Right, "en-us-nyc+f2", 185, kReplies[2], 3, -1},
    {Grammar::Question, Kind::Right, "en-us-nyc+f2", 185, kReplies[3], 4, -1},
    {Grammar::Question, Kind::Right, "en-us-nyc+f2", 185, kReplies[4], 5, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-gbclan+m2", 130, kReplies[0], 1, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-gbclan+m2", 130, kReplies[1], 2, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-gbclan+m2", 130, kReplies[2], 3, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-gbclan+m2", 130, kReplies[3], 4, -1},
    {Grammar::Question, Kind::Right, "en-gb-x-gbclan+m2", 130, kReplies[4], 5, -1},
    {Grammar::TwoShort, Kind::Right, "en-gb-x-rp", 160, "Yes, please.", 1, -1},
    {Grammar::TwoShort, Kind::Right, "en-us-nyc+f2", 175, "No, thank you.", 2, -1},
    {Grammar::TwoShort, Kind::Right, "en-gb-x-gbclan+m2", 140, "Yes, please.", 1, -1},
    {Grammar::TwoShort, Kind::Right, "en-gb-x-rp", 150, "No, thank you.", 2, -1},
    {Grammar::Word, Kind::Right, "en-gb-x-rp", 150, kWord, 1, -1},
    {Grammar::Word, Kind::Right, "en-us-nyc+f2", 180, kWord, 1, -1},
    {Grammar::Word, Kind::Right, "en-gb-x-gbclan+m2", 130, kWord, 1, -1},
    // One word swapped: the reply may pass, but the swapped word (its blank-separated place in the
    // reply, from 0) is the marked one.
    {Grammar::Question, Kind::Swap, "en-gb-x-rp", 150, "I would like to visit the garden.", 1, 6},
    {Grammar::Question, Kind::Swap, "en-us-nyc+f2", 170, "Can we see a film at the library?", 4, 7},
    {Grammar::Question, Kind::Swap, "en-gb-x-gbclan+m2", 140, "Nowhere, I am too hungry.", 3, 4},
    {Grammar::Question, Kind::Swap, "en-gb-x-rp", 150, "Let's go to the mountains.", 2, 4},
    // Speech that is none of the replies.
    {Grammar::Question, Kind::Impostor, "en-gb-x-rp", 150, "The library closes at six on Sundays.", 0, -1},
    {Grammar::Question, Kind::Impostor, "en-us-nyc+f2", 180, "Our neighbours have a very noisy dog.", 0, -1},
    {Grammar::Question, Kind::Impostor, "en-gb-x-gbclan+m2", 140, "I forgot to buy milk on the way home.", 0, -1},
    {Grammar::Question, Kind::Impostor, "en-gb-x-rp", 160, "A cup of tea.", 0, -1},
    {Grammar::Question, Kind::Impostor, "en-us-nyc+f2", 170, "No, thank you.", 0, -1},
    {Grammar::Question, Kind::Impostor, "fr", 160, "Je voudrais un caf\xc3\xa9 avec du lait, s'il vous pla\xc3\xaet.", 0, -1},
    {Grammar::Question, Kind::Impostor, "fr+f2", 150, "Nous allons au march\xc3\xa9 demain matin.", 0, -1},
    {Grammar::TwoShort, Kind::Impostor, "en-gb-x-rp", 150, "The park, please!", 0, -1},
    {Grammar::TwoShort, Kind::Impostor, "en-us-nyc+f2", 170, "Nobody answered the telephone.", 0, -1},
    {Grammar::TwoShort, Kind::Impostor, "en-gb-x-gbclan+m2", 140, "Let's go to the beach.", 0, -1},
    {Grammar::TwoShort, Kind::Impostor, "fr", 160, "Il fait tr\xc3\xa8s beau aujourd'hui.", 0, -1},
    {Grammar::Word, Kind::Impostor, "en-gb-x-rp", 150, "pencil", 0, -1},
    {Grammar::Word, Kind::Impostor, "en-us-nyc+f2", 180, "yellow", 0, -1},
    {Grammar::Word, Kind::Impostor, "en-gb-x-gbclan+m2", 130, "They are painting the kitchen blue.", 0, -1},
    {Grammar::Word, Kind::Impostor, "fr", 160, "fen\xc3\xaatre", 0, -1},
    {Grammar::Word, Kind::Impostor, "fr+m2", 150, "maison", 0, -1},
};

// The lowest acceptance threshold the program uses: a refused take scores under it.
constexpr int kThreshold = 1;

class AsrHeldOutTest : public AsrEngineTest {
 protected:
  void LoadGrammar(Grammar g) {
    switch (g) {
      case Grammar::Question:
        ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
        break;
      case Grammar::TwoShort:
        ASSERT_EQ(engine_->SetAnswerList({uint16_t(source_->LocutionIndex(2, 1, 1)),
                                          uint16_t(source_->LocutionIndex(2, 2, 1))}),
                  asr::kAsrOk);
        break;
      case Grammar::Word:
        ASSERT_EQ(engine_->LoadWord("", 0, kWord, 1, ""), asr::kAsrOk);
        break;
    }
  }
  Heard Hear(const Spoken& s, int index) {
    std::string file = Path("held" + std::to_string(index) + ".wav");
    Say(std::string(s.voice) + " -s " + std::to_string(s.speed), s.text, file);
    LoadGrammar(s.grammar);
    Heard h;
    h.code = Listen(file);
    asr::AsrResultList list;
    list.count = 99;
    if (h.code == asr::kAsrResultReady) engine_->GetResult(&h.reply, &h.score, &list);
    h.marked = h.code == asr::kAsrResultReady ? list.count - 1 : -1;
    return h;
  }
};

std::string Describe(const Spoken& s, const Heard& h) {
  return std::string(s.voice) + " \"" + s.text + "\": code " + std::to_string(h.code) + " reply " +
         std::to_string(h.reply) + " score " + std::to_string(h.score) + " marked " + std::to_string(h.marked);
}

double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

TEST_F(AsrHeldOutTest, RightRepliesPassAndEverythingElseIsRefused) {
  struct Tally {
    int takes = 0, good = 0, marked = 0;
    std::vector<int> scores;
  };
  Tally right, swap;
  Tally impostor[3];  // by grammar
  int index = 0;
  for (const Spoken& s : kHeldOut) {
    Heard h = Hear(s, index++);
    ASSERT_EQ(h.code, asr::kAsrResultReady) << Describe(s, h);
    bool accepted = h.reply != 0 && h.score >= kThreshold;
    switch (s.kind) {
      case Kind::Right:
        ++right.takes;
        right.scores.push_back(h.score);
        if (accepted && h.reply == s.expected) ++right.good;
        else std::printf("refused or wrong: %s\n", Describe(s, h).c_str());
        break;
      case Kind::Swap:
        ++swap.takes;
        swap.scores.push_back(h.score);
        // Refused, or passed with the swapped word marked; never a high score without the mark.
        if (h.marked == s.swapped || !accepted) ++swap.good;
        else std::printf("swapped word not marked: %s\n", Describe(s, h).c_str());
        if (accepted && h.reply == s.expected && h.marked == s.swapped) ++swap.marked;
        EXPECT_TRUE(h.marked == s.swapped || h.score < 5) << Describe(s, h);
        break;
      case Kind::Impostor: {
        Tally& t = impostor[int(s.grammar)];
        ++t.takes;
        t.scores.push_back(h.score);
        if (!accepted) ++t.good;
        else std::printf("accepted: %s\n", Describe(s, h).c_str());
        EXPECT_LE(h.score, 2) << Describe(s, h);
        break;
      }
    }
  }
  EXPECT_GE(right.good * 100, right.takes * 95);
  EXPECT_GE(Median(right.scores), 5.0);
  EXPECT_GE(swap.good * 4, swap.takes * 3);
  // Half the replies with a word swapped at least are still heard as their reply, with that word
  // marked (on the trimmed and normalised takes the program decodes).
  EXPECT_GE(swap.marked * 2, swap.takes) << swap.marked << " of " << swap.takes << " marked";
  int low = 0, impostors = 0;
  for (const Tally& t : impostor) {
    EXPECT_LE(Median(t.scores), 1.0);
    for (int score : t.scores) low += score <= 2;
    impostors += t.takes;
  }
  // Each is refused or scored 2 at most (checked take by take above, and counted here).
  EXPECT_EQ(low, impostors);
}

TEST_F(AsrHeldOutTest, SilenceAndLowNoiseAskToListenAgain) {
  struct Quiet {
    const char* sox;
  };
  const Quiet kQuiet[] = {{"trim 0 1.5"}, {"synth 1.2 whitenoise vol 0.002"}, {"synth 1.5 pinknoise vol 0.004"},
                          {"synth 1.0 brownnoise vol 0.003"}};
  int i = 0;
  for (const Quiet& q : kQuiet) {
    std::string file = Path("quiet" + std::to_string(i++) + ".wav");
    ASSERT_EQ(Run("sox -n -r 16000 -c 1 -b 16 " + file + " " + q.sox), 0);
    ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
    EXPECT_EQ(Listen(file), asr::kAsrListenAgain) << q.sox;
  }
}

// English read by other languages' voices (their own vowels, no TH, a silent h) is heard as its
// reply once the replies are tried again with their words' accent variants, and is never heard as
// another reply.
TEST_F(AsrEngineTest, EnglishReadByOtherLanguagesVoicesIsHeardThroughItsAccentVariants) {
  struct Take {
    const char* voice;
    int reply;  // in kReplies
  };
  const Take kTakes[] = {{"it", 0}, {"it", 2}, {"it", 3}, {"es", 0}, {"es", 2},
                         {"es", 3}, {"de", 0}, {"de", 2}, {"pl", 0}, {"pl", 2}};
  std::string error;
  auto ps = asr::PsRecogniser::Create(&error);
  ASSERT_TRUE(ps) << error;
  ASSERT_GT(ps->Tuning().accentVariants, 0);
  std::vector<std::vector<std::string>> alternatives;
  std::vector<std::vector<int>> tokens;
  for (const char* r : kReplies) {
    tokens.emplace_back();
    alternatives.push_back(ps->Words(r, 65001, &tokens.back()));
  }
  const int variants = ps->Tuning().accentVariants;
  int heard[2] = {0, 0};  // without the variants, with them
  int index = 0;
  for (const Take& t : kTakes) {
    const std::string file = Path("accent" + std::to_string(index++) + ".wav");
    Say(std::string(t.voice) + " -s 150", kReplies[t.reply], file);
    const std::vector<int16_t> samples = FrontTake(file);
    for (int with = 0; with < 2; ++with) {
      ps->Tuning().accentVariants = with ? variants : 0;
      asr::PsOutcome out;
      ASSERT_TRUE(ps->Recognise(samples, alternatives, false, &out, tokens));
      const bool accepted = !out.sequence.empty() && out.score >= 1;
      if (accepted) {
        EXPECT_EQ(out.sequence, std::vector<int>{t.reply}) << t.voice << " " << kReplies[t.reply];
      }
      heard[with] += accepted && out.sequence == std::vector<int>{t.reply};
      if (with && !accepted) std::printf("refused: %s \"%s\" (%s)\n", t.voice, kReplies[t.reply], out.hypothesis.c_str());
    }
  }
  const int takes = int(std::size(kTakes));
  EXPECT_GE(heard[1] * 10, takes * 8) << heard[1] << " of " << takes << " heard";
  EXPECT_LE(heard[0] * 2, takes) << heard[0] << " of " << takes << " heard without the variants";
}

// Two recognisers given the replies' words, to hear the same takes two ways.
struct TwoRecognisers {
  std::unique_ptr<asr::PsRecogniser> ps[2];
  std::vector<std::vector<std::string>> alternatives[2];
  std::vector<std::vector<int>> tokens[2];
  explicit TwoRecognisers(std::string* error) {
    for (int k = 0; k < 2; ++k) {
      ps[k] = asr::PsRecogniser::Create(error);
      for (const char* r : kReplies) {
        if (!ps[k]) break;
        tokens[k].emplace_back();
        alternatives[k].push_back(ps[k]->Words(r, 65001, &tokens[k].back()));
      }
    }
  }
};

// Two outcomes of one take alike to the last gap.
void ExpectHeardAlike(const asr::PsOutcome (&out)[2], const std::string& file) {
  EXPECT_EQ(out[0].sequence, out[1].sequence) << file;
  EXPECT_EQ(out[0].hypothesis, out[1].hypothesis) << file;
  EXPECT_EQ(out[0].frames, out[1].frames) << file;
  EXPECT_EQ(out[0].score, out[1].score) << file;
  EXPECT_EQ(out[0].gapPerFrame, out[1].gapPerFrame) << file;
  EXPECT_EQ(out[0].coverage, out[1].coverage) << file;
  EXPECT_EQ(out[0].markedWord, out[1].markedWord) << file;
  EXPECT_EQ(out[0].swapped, out[1].swapped) << file;
  EXPECT_EQ(out[0].aligned, out[1].aligned) << file;
}

// The free phones may start on a take before its words are looked up (Prepare): two recognisers
// given the same takes in turn, one with each take prepared first, hear them alike to the last
// gap, a right reply, speech that is none of the replies (the searches tried after a refusal) and
// the trainer's alignment among them. A take prepared and then not the one given is not used.
TEST_F(AsrEngineTest, ATakePreparedAheadIsHeardAsOneThatWasNot) {
  std::string error;
  TwoRecognisers two(&error);
  auto& ps = two.ps;
  ASSERT_TRUE(ps[0] && ps[1]) << error;
  const std::string kTakes[] = {Take("en-us", 3), Path("outside.wav"), Take("en+f3", 0), Path("french.wav"),
                                Take("en+m3", 4)};
  for (const std::string& file : kTakes) {
    const std::vector<int16_t> samples = FrontTake(file);
    asr::PsOutcome out[2];
    ps[1]->Prepare(samples);
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(ps[k]->Recognise(samples, two.alternatives[k], false, &out[k], two.tokens[k]));
    ExpectHeardAlike(out, file);
    // The trainer's grade of the same take against the first reply: the reply search, then the
    // alignment when that refuses.
    for (int k = 0; k < 2; ++k) {
      if (k == 1) ps[1]->Prepare(samples);
      ASSERT_TRUE(ps[k]->Pronounce(samples, two.alternatives[k][0], &out[k], two.tokens[k][0]));
    }
    ExpectHeardAlike(out, file);
  }
  // Prepared with silence, given a right reply: the reply is what is heard.
  std::vector<int16_t> quiet;
  ASSERT_TRUE(asr::ReadWaveMono(Path("silence.wav"), asr::PsRecogniser::kRate, &quiet, &error)) << error;
  ps[1]->Prepare(quiet);
  asr::PsOutcome out;
  ASSERT_TRUE(ps[1]->Recognise(FrontTake(Take("en-us", 1)), two.alternatives[1], false, &out, two.tokens[1]));
  EXPECT_EQ(out.sequence, std::vector<int>{1}) << out.hypothesis;
  EXPECT_GE(out.score, 1);
}

// A refused take's second tries decode beside its reply search on decoders of their own, whose
// fronts are given every take as often as the reply decoder alone gives it: two recognisers given the
// same takes in turn, one with the second tries' decoders and one without, hear them alike to the
// last gap, the takes after a refusal (whose front carries that take's decodes) and the trainer's
// grade among them. Decoders made after a take would not have had it: they are refused.
TEST_F(AsrEngineTest, SecondTriesBesideTheReplySearchHearAsTheyDidAfterIt) {
  std::string error;
  TwoRecognisers two(&error);
  auto& ps = two.ps;
  ASSERT_TRUE(ps[0] && ps[1]) << error;
  ASSERT_TRUE(ps[1]->MakeRetryDecoders(&error)) << error;
  const std::string french = Path("french_beside.wav"), spanish = Path("spanish_beside.wav");
  Say("fr -s 150", kReplies[0], french);
  Say("es -s 150", kReplies[2], spanish);
  // The front's noise estimate moves most between takes of other levels and noises: the same
  // takes quieter, and under steady noise (-R: the same noise on every run).
  auto noisy = [&](const std::string& file, const char* effects) {
    const std::string out = file + ".beside.wav";
    EXPECT_EQ(Run("sox -R -D " + file + " " + out + " " + effects), 0);
    return out;
  };
  const std::string kTakes[] = {Path("outside.wav"),
                                Take("en-us", 3),
                                french,
                                noisy(Path("french.wav"), "vol 0.15"),
                                noisy(spanish, "synth pinknoise mix vol 0.6"),
                                Take("en+f3", 0),
                                noisy(Path("outside.wav"), "synth brownnoise mix"),
                                noisy(Take("en+m3", 2), "vol 0.2"),
                                Path("french.wav"),
                                Take("en+m3", 4)};
  int refused = 0;
  for (const std::string& file : kTakes) {
    const std::vector<int16_t> samples = FrontTake(file);
    asr::PsOutcome out[2];
    for (int k = 0; k < 2; ++k) {
      ps[k]->Prepare(samples);
      ASSERT_TRUE(ps[k]->Recognise(samples, two.alternatives[k], false, &out[k], two.tokens[k]));
    }
    refused += out[0].garbage;
    ExpectHeardAlike(out, file);
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(ps[k]->Pronounce(samples, two.alternatives[k][0], &out[k], two.tokens[k][0]));
    ExpectHeardAlike(out, file);
  }
  // The second tries were needed.
  EXPECT_GE(refused, 3);
  error.clear();
  EXPECT_FALSE(ps[0]->MakeRetryDecoders(&error));
  EXPECT_FALSE(error.empty());
}

// British voices say a schwa where the American dictionary has ER: their words, each against a
// grammar of that one word, fit far better with the British pronunciations.
TEST_F(AsrEngineTest, BritishVoicesAreHeardThroughTheirOwnPronunciations) {
  const char* const kWords[] = {"water", "butter", "corner", "sister", "paper", "market", "father", "party", "hospital"};
  std::string error;
  // A word gets its pronunciations once, when first asked for: each way has a recogniser of its own.
  std::unique_ptr<asr::PsRecogniser> ps[2] = {asr::PsRecogniser::Create(&error), asr::PsRecogniser::Create(&error)};
  ASSERT_TRUE(ps[0] && ps[1]) << error;
  ASSERT_TRUE(ps[1]->Tuning().britishForms);
  ps[0]->Tuning().britishForms = false;
  int heard[2] = {0, 0}, scores[2] = {0, 0};  // without the British forms, with them
  for (const char* voice : {"en-gb-x-rp", "en-gb"}) {
    for (const char* word : kWords) {
      const std::string file = Path(std::string("british_") + voice + "_" + word + ".wav");
      Say(std::string(voice) + " -s 150", word, file);
      const std::vector<int16_t> samples = FrontTake(file);
      for (int with = 0; with < 2; ++with) {
        std::vector<int> tokens;
        const std::vector<std::vector<std::string>> alternatives = {ps[with]->Words(word, 65001, &tokens)};
        asr::PsOutcome out;
        ASSERT_TRUE(ps[with]->Recognise(samples, alternatives, false, &out, {tokens}));
        heard[with] += !out.sequence.empty() && out.score >= 1;
        scores[with] += out.sequence.empty() ? 0 : out.score;
      }
    }
  }
  // Against one word the loop is dear enough that most words are heard either way (16 of 18 without
  // the forms): the forms show in how well they fit, and they never lose a word.
  EXPECT_GE(heard[1], heard[0]) << heard[0] << " and " << heard[1] << " of 18 heard";
  EXPECT_GE(scores[1], scores[0] + 10) << "scores " << scores[0] << " and " << scores[1];
}

// In a classroom's noise a right word often loses to a few of the garbage loop's phones, or fits
// too poorly to score. A last try with a dearer loop hears it, weakly: what only that try hears
// scores 2 at most, since a dear loop lets other words of the course through as well. A take said
// in a quiet room gets no such try. Two recognisers hear the same takes in turn, one without it.
TEST_F(AsrEngineTest, InRoomNoiseAWordLostToTheLoopIsHeardWeaklyByADearerOne) {
  const char* const kWords[] = {"card", "milk", "map", "apple"};
  std::string error;
  std::unique_ptr<asr::PsRecogniser> ps[2] = {asr::PsRecogniser::Create(&error), asr::PsRecogniser::Create(&error)};
  ASSERT_TRUE(ps[0] && ps[1]) << error;
  for (auto& p : ps) ASSERT_TRUE(p->MakeRetryDecoders(&error)) << error;
  ASSERT_GT(ps[1]->Tuning().looseWordEntry, 0);
  ps[0]->Tuning().looseWordEntry = 0;
  const int cap = ps[1]->Tuning().looseScoreCap;
  int heard[2] = {0, 0}, noisy = 0, loose = 0, quietLoose = 0;
  for (const char* voice : {"en-us", "en+f3", "en-gb"})
    for (const char* word : kWords) {
      // The word with 0.6 s of the room before it and 0.8 s after, its peak at -16 dB; then the
      // same in pink noise about 10 dB under its speech (-R: the same noise on every run).
      const std::string base = Path(std::string("room_") + voice + "_" + word);
      Say(std::string(voice) + " -s 150", word, base + ".wav");
      ASSERT_EQ(Run("sox -D " + base + ".wav " + base + ".quiet.wav pad 0.6 0.8 norm -16"), 0);
      ASSERT_EQ(Run("sox -R -D " + base + ".quiet.wav -p synth pinknoise vol 0.08 | sox -D -m " + base +
                    ".quiet.wav - " + base + ".noisy.wav"),
                0);
      for (const bool inNoise : {false, true}) {
        const std::string file = base + (inNoise ? ".noisy.wav" : ".quiet.wav");
        std::vector<int16_t> raw;
        ASSERT_TRUE(asr::ReadWaveMono(file, asr::PsRecogniser::kRate, &raw, &error)) << error;
        // As the engine judges the take as recorded.
        const asr::SpeechFinding found = asr::FindSpeech(raw, asr::PsRecogniser::kRate, 0);
        ASSERT_FALSE(found.silent) << file;
        EXPECT_EQ(found.ratio < ps[1]->Tuning().looseBelowRatio, inNoise) << file << ": " << found.ratio << " dB";
        const std::vector<int16_t> samples = FrontTake(file);
        for (int k = 0; k < 2; ++k) {
          std::vector<int> tokens;
          const std::vector<std::vector<std::string>> alternatives = {ps[k]->Words(word, 65001, &tokens)};
          asr::PsOutcome out;
          ASSERT_TRUE(ps[k]->Recognise(samples, alternatives, false, &out, {tokens}, found.ratio));
          const bool accepted = !out.sequence.empty() && out.score >= 1;
          if (out.loose) {
            EXPECT_EQ(k, 1) << file;
            EXPECT_TRUE(accepted) << file;
            EXPECT_LE(out.score, cap) << file;
            ++loose;
            quietLoose += !inNoise;
          }
          if (inNoise) heard[k] += accepted;
        }
        noisy += inNoise;
      }
    }
  // Of the 12 words in noise 8 are heard without the try and 11 with it.
  EXPECT_GE(heard[1], heard[0] + 2) << heard[0] << " and " << heard[1] << " of " << noisy << " heard";
  EXPECT_GT(loose, 0);
  EXPECT_EQ(quietLoose, 0);
}

// The pronunciation trainer knows the sentence: a weak but genuine attempt that the garbage loop
// wins over is still graded by aligning it to the text, with its worst word marked; speech that is
// plainly another sentence, and silence, are not.
TEST_F(AsrEngineTest, TheTrainerGradesAWeakAttemptAtItsSentenceByAlignment) {
  const std::string sentence = kReplies[0];
  struct Attempt {
    const char* name;
    std::string make;  // espeak-ng voice and options, then the sox effects
    const char* text;
    enum { kGraded, kRefused, kLow } expect;  // kLow: graded low or refused, never scored well
  };
  // The alignment's limits were fitted on tools/asrcalib's trainer material (weak attempts graded,
  // every other sentence refused): the same mumbling of other English, and another reply, aligned
  // to the text, stay refused. An accented attempt under loud noise fits its text about as badly as
  // the nearest impostors of that material do.
  const Attempt kAttempts[] = {
      {"mumbled", "-v fr -s 175|lowpass 1200 tempo 1.1 vol 0.4", kReplies[0], Attempt::kGraded},
      {"accented in noise", "-v it -s 160|vol 0.5 synth whitenoise mix 0.4", kReplies[0], Attempt::kLow},
      {"quiet, fast and dull", "-v en -s 280 -a 10|lowpass 1000", kReplies[0], Attempt::kGraded},
      // The reply search hears only pauses in this one: aligned, it fits its text well (an alignment
      // pruned as the reply search is found no path to the text's end on it).
      {"quieter and quicker", "-v en-gb-scotland -s 330 -a 10|lowpass 900", kReplies[0], Attempt::kGraded},
      {"another sentence", "-v en-us -s 160|vol 0.8", "The weather is cold and the train was late again.",
       Attempt::kRefused},
      {"another sentence, mumbled", "-v en -s 250 -a 12|lowpass 900", "The weather is cold and the train was late again.",
       Attempt::kRefused},
      {"another reply of the question", "-v en+m3 -s 150|vol 0.8", kReplies[3], Attempt::kRefused},
      {"french", "-v fr -s 160|vol 0.8", "Je voudrais un caf\xc3\xa9 avec du lait.", Attempt::kRefused},
  };
  int i = 0;
  for (const Attempt& a : kAttempts) {
    SCOPED_TRACE(a.name);
    const std::string voice = a.make.substr(0, a.make.find('|')), effects = a.make.substr(a.make.find('|') + 1);
    const std::string raw = Path("attempt" + std::to_string(i) + ".raw.wav"), take = Path("attempt" + std::to_string(i) + ".wav");
    ++i;
    ASSERT_EQ(Run("espeak-ng " + voice + " -w " + raw + " \"" + a.text + "\""), 0);
    if (effects.find("synth") != std::string::npos) {
      // Noise under the speech: the take mixed with white noise of its own length.
      ASSERT_EQ(Run("sox -D " + raw + " -r 16000 -c 1 -b 16 " + take + ".s.wav vol 0.5"), 0);
      // -R: the same noise on every run.
      ASSERT_EQ(Run("sox -R -D " + take + ".s.wav -p synth whitenoise vol 0.03 | sox -D -m " + take + ".s.wav - " + take), 0);
    } else {
      ASSERT_EQ(Run("sox -D " + raw + " -r 16000 -c 1 -b 16 " + take + " " + effects), 0);
    }
    ASSERT_EQ(engine_->LoadWord("", 0, sentence, 1, ""), asr::kAsrOk);
    capture_->Add(take);
    ASSERT_EQ(engine_->ListenPronunciation(""), asr::kAsrOk);
    uint32_t code = 99;
    ASSERT_TRUE(host_.WaitNotification(120000, &code));
    ASSERT_EQ(code, asr::kAsrResultReady);
    int16_t reply = 0, score = 0;
    asr::AsrResultList list;
    engine_->GetResult(&reply, &score, &list);
    std::printf("%s: reply %d score %d marked %d (%s)\n", a.name, reply, score, list.count - 1, list.text.c_str());
    if (a.expect == Attempt::kGraded) {
      EXPECT_EQ(reply, 1);
      EXPECT_GE(score, 1);
    }
    if (a.expect == Attempt::kRefused) EXPECT_EQ(score, 0);
    else EXPECT_LE(score, 3) << "a weak attempt is no good one";
  }
  // Silence stays "listen again".
  ASSERT_EQ(engine_->LoadWord("", 0, sentence, 1, ""), asr::kAsrOk);
  capture_->Add(Path("silence.wav"));
  ASSERT_EQ(engine_->ListenPronunciation(""), asr::kAsrOk);
  uint32_t code = 99;
  ASSERT_TRUE(host_.WaitNotification(120000, &code));
  EXPECT_EQ(code, asr::kAsrListenAgain);
}

// Silence is judged against the room's level, but a level read while someone spoke (the meter
// during a reply, a louder room before) must not make a quiet reply silence.
TEST_F(AsrEngineTest, TheRoomsLevelMakesNoiseSilenceButNotAQuietReply) {
  const std::string quiet = Path("quiet-reply.wav"), room = Path("room.wav");
  ASSERT_EQ(Run("sox " + Take("en+m3", 4) + " " + quiet + " vol 0.3"), 0);
  ASSERT_EQ(Run("sox -n -r 16000 -c 1 -b 16 " + room + " synth 2 pinknoise vol 0.02"), 0);
  auto level = [](const std::string& file, size_t frames) {
    std::vector<int16_t> s;
    std::string error;
    EXPECT_TRUE(asr::ReadWaveMono(file, 16000, &s, &error)) << error;
    return asr::QuietestLevel(s.data(), std::min(s.size(), frames * 320), 16000);
  };
  struct Case {
    const char* name;
    std::string file;
    int noise;
    uint32_t code;
  };
  const Case kCases[] = {
      {"room noise, its own level", room, level(room, 5), asr::kAsrListenAgain},
      {"quiet reply, the level of a loud reply's start", quiet, level(Take("en+m3", 4), 5), asr::kAsrResultReady},
      {"quiet reply, a loud room's level", quiet, 2000, asr::kAsrResultReady},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(engine_->SetNoiseLevel(c.noise), asr::kAsrOk);
    ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
    const uint32_t code = Listen(c.file);
    EXPECT_EQ(code, c.code) << c.name << " (level " << c.noise << ")";
    if (code == asr::kAsrResultReady) {
      int16_t reply = 0, score = 0;
      engine_->GetResult(&reply, &score, nullptr);
      EXPECT_EQ(reply, 5) << c.name;
    }
  }
}

TEST_F(AsrEngineTest, AnUnreadableTakeIsARecordingErrorWithNoScore) {
  std::string bad = Path("bad.wav");
  std::ofstream(bad) << "RIFF and nothing a wave file holds";
  EXPECT_EQ(Listen(bad), asr::kAsrErrRecording);
  int16_t reply = 3, score = 7;
  asr::AsrResultList list;
  list.count = 5;
  EXPECT_NE(engine_->GetResult(&reply, &score, &list), asr::kAsrOk);
  EXPECT_EQ(reply, 0);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(list.count, 0);
  host_.RunPending();
  EXPECT_EQ(events_.seen, std::vector<std::string>{"RecordingError"});
}

TEST_F(AsrEngineTest, ATakeThatCannotBeKeptIsHeardAllTheSame) {
  // A full disk or a folder that cannot be written: the answer does not wait for the file.
  const std::string nowhere = Path("a file") + "/take.wav";
  std::ofstream(Path("a file")) << "in the way of a folder";
  ASSERT_EQ(Listen(Take("en-us", 1), nowhere), asr::kAsrResultReady);
  int16_t reply = 0, score = 0;
  ASSERT_EQ(engine_->GetResult(&reply, &score, nullptr), asr::kAsrOk);
  EXPECT_EQ(reply, 2);
  EXPECT_GT(score, 0);
}

TEST_F(AsrEngineTest, ARightReplyMarksNoWordAndAnswersOnlyItsOwnNumber) {
  ASSERT_EQ(Listen(Take("en-us", 1)), asr::kAsrResultReady);
  int16_t reply = 0, score = 0;
  asr::AsrResultList list;
  list.count = 9;
  ASSERT_EQ(engine_->GetResult(&reply, &score, &list), asr::kAsrOk);
  EXPECT_EQ(reply, 2);
  EXPECT_EQ(list.count, 0);
  // A caller that expects another reply gets no score for this one.
  reply = 4;
  engine_->GetResult(&reply, &score, nullptr);
  EXPECT_EQ(score, 0);
}

TEST_F(AsrEngineTest, EventsComeInOrderAndTheTakeLoadsAsASound) {
  std::string take = Path("take.wav");
  ASSERT_EQ(Listen(Take("en-us", 4), take), asr::kAsrResultReady);
  std::vector<std::string> order = {"RecordingStarted", "TrimRequest 2", "NormalizeRequest 2", "QueryAdaptMixer"};
  EXPECT_EQ(events_.seen, order);
  EXPECT_GT(events_.samplesAtTrim, 16000 / 2);
  EXPECT_LT(events_.samplesAfterTrim, events_.samplesAtTrim) << "the quiet ends are cut off";
  CSound sound(take);
  EXPECT_TRUE(sound.IsValide());
  EXPECT_NEAR(double(sound.GetDuree()), events_.samplesAfterTrim / 16.0, 50.0);
}

// A reply over a mains hum: the take the engine decodes, and keeps, has the hum taken out before
// the front trims it; the reply is heard.
TEST_F(AsrEngineTest, AMainsHumIsTakenOutOfTheTakeBeforeItIsShaped) {
  // The fundamental's and the third harmonic's share of a take's power.
  auto humShare = [](const std::string& file) {
    std::vector<int16_t> v;
    std::string error;
    EXPECT_TRUE(asr::ReadWaveMono(file, asr::PsRecogniser::kRate, &v, &error)) << error;
    double all = 0, hum = 0;
    for (int16_t x : v) all += double(x) * x;
    for (double hz : {60.0, 180.0}) {
      double re = 0, im = 0;
      for (size_t n = 0; n < v.size(); ++n) {
        re += v[n] * std::cos(2 * M_PI * hz * double(n) / asr::PsRecogniser::kRate);
        im += v[n] * std::sin(2 * M_PI * hz * double(n) / asr::PsRecogniser::kRate);
      }
      hum += 2 * (re * re + im * im) / double(v.size());
    }
    return 10 * std::log10(hum / std::max(1.0, all));
  };
  const std::string quiet = Path("hum_quiet.wav"), hummed = Path("hum.wav"), take = Path("hum_take.wav");
  ASSERT_EQ(Run("sox -D " + Take("en+f3", 2) + " " + quiet + " pad 0.6 1.0 norm -16"), 0);
  ASSERT_EQ(Run("sox -R -D " + quiet + " -p channels 2 synth sine 60 sine 180 remix 1v0.8,2v0.5 vol 0.05 | sox -D -m " + quiet +
                " - " + hummed),
            0);
  const double before = humShare(hummed);
  ASSERT_GT(before, -20) << "the hum is in the file";
  ASSERT_EQ(Listen(hummed, take), asr::kAsrResultReady);
  int16_t reply = 0, score = 0;
  engine_->GetResult(&reply, &score, nullptr);
  EXPECT_EQ(reply, 3);
  EXPECT_GE(score, 1);
  EXPECT_LT(humShare(take), before - 25);
}

TEST_F(AsrEngineTest, NoInputGivesARecordingErrorAndItsNotification) {
  EXPECT_EQ(engine_->Listen(1, ""), asr::kAsrOk);
  uint32_t code = 0;
  ASSERT_TRUE(host_.WaitNotification(10000, &code));
  EXPECT_EQ(code, asr::kAsrErrNoDevice);
  host_.RunPending();
  EXPECT_EQ(events_.seen, std::vector<std::string>{"RecordingError"});
}

// A live input that gives the first part of a take, then goes away (a microphone unplugged, the
// sound server gone).
class EntreePerdue : public asr::IAudioCapture {
 public:
  explicit EntreePerdue(std::vector<int16_t> debut) : debut_(std::move(debut)) {}
  bool Open(int, std::string*) override {
    donne_ = perdue_ = false;
    return true;
  }
  bool Read(std::vector<int16_t>* samples, int) override {
    if (donne_) {
      perdue_ = true;
      return false;
    }
    samples->insert(samples->end(), debut_.begin(), debut_.end());
    donne_ = true;
    return true;
  }
  bool IsFinite() const override { return false; }
  void Close() override {}
  bool InputLost() const override { return perdue_; }

 private:
  std::vector<int16_t> debut_;
  bool donne_ = false, perdue_ = false;
};

// What was read before the microphone went away is no take: the answer is "no microphone", not a
// refused or accepted reply, and the learner is told.
TEST_F(AsrEngineTest, AMicrophoneLostDuringATakeIsNoMicrophoneNotAReply) {
  std::vector<int16_t> debut;
  std::string error;
  ASSERT_TRUE(asr::ReadWaveMono(Take("en-us", 1), asr::PsRecogniser::kRate, &debut, &error)) << error;
  debut.resize(debut.size() * 2 / 3);
  asr::PocketSphinxEngine engine("test", std::make_unique<EntreePerdue>(debut));
  EventLog evenements;
  evenements.engine = &engine;
  engine.Advise(&evenements);
  ASSERT_EQ(engine.Init("", "", &host_, 1125), asr::kAsrOk);
  ASSERT_EQ(engine.SetCourse(source_.get()), asr::kAsrOk);
  ASSERT_EQ(engine.LoadQuestion(1), asr::kAsrOk);
  ASSERT_EQ(engine.Listen(1, ""), asr::kAsrOk);
  uint32_t code = 0;
  ASSERT_TRUE(host_.WaitNotification(60000, &code));
  EXPECT_EQ(code, asr::kAsrErrNoDevice);
  host_.RunPending();
  EXPECT_EQ(evenements.seen, (std::vector<std::string>{"RecordingStarted", "RecordingError"}));
  int16_t reply = 3, score = 7;
  EXPECT_NE(engine.GetResult(&reply, &score, nullptr), asr::kAsrOk);
  EXPECT_EQ(score, 0);
}

TEST(AsrFactory, KindsAndLanguages) {
  struct Case {
    int kind;
    const char* language;
    const char* text;
  };
  for (Case c : {Case{1, "ANG", "Harlo ASR"}, Case{3, "ANG", "L&H ASR"}, Case{4, "ANG", "ViaVoice ASR"},
                 Case{0, "ANG", nullptr}, Case{2, "ANG", nullptr}, Case{5, "ANG", nullptr}, Case{1, "FRA", nullptr}}) {
    auto e = asr::CreateAsrEngine(c.kind, c.language);
    if (!c.text) {
      EXPECT_EQ(e, nullptr) << c.kind << c.language;
    } else {
      ASSERT_NE(e, nullptr) << c.kind;
      EXPECT_STREQ(e->WindowText(), c.text);
    }
  }
}

TEST(AsrWords, NormalisationAndLetterToSound) {
  EXPECT_EQ(asr::NormaliseWords("Let's go, 4 of us! Caf\xc3\xa9?"),
            (std::vector<std::string>{"let's", "go", "four", "of", "us", "cafe"}));
  EXPECT_EQ(asr::LetterToSound("zorb"), "Z AO R B");
  EXPECT_EQ(asr::LetterToSound("---"), "");
  // As a learner reads the letters.
  EXPECT_EQ(asr::LetterToSound("three", true), "T R IY");
  EXPECT_EQ(asr::LetterToSound("hotel", true), "AO T EH L");
  EXPECT_EQ(asr::LetterToSound("ticket", true), "T IY K EH T");
}

TEST(AsrWords, AccentVariantsAreTheLearnersTransfersLikeliestFirst) {
  using V = std::vector<std::string>;
  struct Case {
    const char* phones;
    int most;
    unsigned rules;
    V variants;
  } const cases[] = {
      {"DH AH", 3, asr::kAccentFullVowel | asr::kAccentIhIy, {"DH AA"}},
      // Single changes first, in the transfers' order, then pairs of them.
      {"DH IH S", 3, asr::kAccentDh | asr::kAccentIhIy, {"D IH S", "DH IY S", "Z IH S"}},
      {"DH IH S", 5, asr::kAccentDh | asr::kAccentIhIy, {"D IH S", "DH IY S", "Z IH S", "D IY S", "Z IY S"}},
      {"HH AE T", 3, asr::kAccentH, {"AE T"}},
      {"HH", 3, asr::kAccentH, {}},  // nothing left to say
      // Only a word's last consonant loses its voice.
      {"D AO G Z", 3, asr::kAccentDevoice, {"D AO G S"}},
      {"W ER K", 3, asr::kAccentFullVowel | asr::kAccentW, {"V ER K", "W EH R K", "V EH R K"}},
      {"B UH K", 3, ~0u, {"B UW K"}},
      {"DH IH S", 0, ~0u, {}},
      {"M AH N IY", 3, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(asr::AccentVariants(c.phones, c.most, c.rules), c.variants) << c.phones << " at most " << c.most;
}

TEST(AsrWords, BritishFormsSayASchwaForErAndARoundedShortO) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> cases[] = {
      {"L EH T ER", {"L EH T AH"}},
      {"D AA K T ER", {"D AA K T AH", "D AO K T AH"}},  // "doctor"
      {"B ER D", {"B AH D"}},
      {"ER IH NG", {}},                                // a vowel follows: the R is said
      {"G AA R D AH N", {}},                           // the vowel of "car" stays open
      {"HH AA T", {"HH AO T"}},                        // "hot": only the rounded o
      {"M AH N IY", {}},
      {"", {}},
  };
  for (const auto& [phones, forms] : cases) EXPECT_EQ(asr::BritishForms(phones), forms) << phones;
}

TEST(ScriptedEngine, AnswersQueuedTakesAndLogsCalls) {
  asr::ScriptedEngine e;
  asr::AsrHostQueue host;
  EventLog ev;
  ev.engine = &e;
  e.Advise(&ev);
  e.Init("/p", "Software\\X", &host, 1125);
  e.Queue(asr::ScriptedTake{0, 2, 6, "31", std::vector<int16_t>(100, 5), 16000});
  EXPECT_EQ(e.ListenExercise(0), asr::kAsrOk);
  uint32_t code = 9;
  ASSERT_TRUE(host.WaitNotification(1000, &code));
  EXPECT_EQ(code, 0u);
  std::string text;
  e.GetRecognisedText(6, &text);
  EXPECT_EQ(text, "31");
  e.GetRecognisedText(7, &text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ev.seen, (std::vector<std::string>{"RecordingStarted", "TrimRequest 2", "NormalizeRequest 2"}));
  EXPECT_EQ(e.Listen(1, "f"), asr::kAsrFailed);  // nothing queued
}

}  // namespace
