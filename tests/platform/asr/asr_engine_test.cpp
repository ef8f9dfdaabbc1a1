// The PocketSphinx engine on a course made by mkcourse, with takes spoken by espeak-ng voices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/ScriptedEngine.h"
#include "speech/sound/CSound.h"
#include "tools/asrcheck/CourseAsrSource.h"

namespace fs = std::filesystem;

namespace {

const char* const kReplies[5] = {"I would like to visit the museum.", "Let's go to the beach.",
                                 "Nowhere, I am too tired.", "Can we see a film at the cinema?", "The park, please!"};

// Records the events in order and trims nothing, so the take stays as spoken.
struct EventLog : asr::AsrEngineEvents {
  asr::IAsrEngine* engine = nullptr;
  std::vector<std::string> seen;
  int samplesAtTrim = 0;
  void RecordingError(uint32_t) override { seen.push_back("RecordingError"); }
  void RecordingStarted() override { seen.push_back("RecordingStarted"); }
  void TrimRequest(int size) override {
    seen.push_back("TrimRequest " + std::to_string(size));
    int16_t* b = nullptr;
    int n = 0, r = 0;
    if (engine->GetSamples(&b, &n, &r, size) == 0) samplesAtTrim = n;
  }
  void NormalizeRequest(int, int, int size) override { seen.push_back("NormalizeRequest " + std::to_string(size)); }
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
    std::string bin = std::getenv("VLS_BIN_DIR"), src = std::getenv("VLS_SOURCE_DIR");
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
    ASSERT_EQ(Run("sox " + out + ".raw.wav -r 16000 -c 1 -b 16 " + out), 0);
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
  for (const char* v : kVoices) {
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(engine_->LoadQuestion(1), asr::kAsrOk);
      ASSERT_EQ(Listen(Take(v, i)), asr::kAsrResultReady);
      int16_t reply = 0, score = 0;
      engine_->GetResult(&reply, &score, nullptr);
      ++total;
      if (reply == i + 1 && score >= 5) ++right;
      else ADD_FAILURE() << v << " reply " << i + 1 << ": got " << reply << " score " << score;
    }
  }
  EXPECT_GE(right * 100, total * 95);
}

TEST_F(AsrEngineTest, SpeechOutsideTheGrammarScoresLow) {
  for (const char* f : {"outside.wav", "french.wav"}) {
    ASSERT_EQ(Listen(Path(f)), asr::kAsrResultReady) << f;
    int16_t reply = 0, score = 7;
    engine_->GetResult(&reply, &score, nullptr);
    EXPECT_LE(score, 2) << f;
  }
}

TEST_F(AsrEngineTest, SilenceAsksToListenAgain) { EXPECT_EQ(Listen(Path("silence.wav")), asr::kAsrListenAgain); }

TEST_F(AsrEngineTest, EventsComeInOrderAndTheTakeLoadsAsASound) {
  std::string take = Path("take.wav");
  ASSERT_EQ(Listen(Take("en-us", 4), take), asr::kAsrResultReady);
  std::vector<std::string> order = {"RecordingStarted", "TrimRequest 2", "NormalizeRequest 2", "QueryAdaptMixer"};
  EXPECT_EQ(events_.seen, order);
  EXPECT_GT(events_.samplesAtTrim, 16000 / 2);
  CSound sound(take);
  EXPECT_TRUE(sound.IsValide());
  EXPECT_NEAR(double(sound.GetDuree()), events_.samplesAtTrim / 16.0, 50.0);
}

TEST_F(AsrEngineTest, NoInputGivesARecordingErrorAndItsNotification) {
  EXPECT_EQ(engine_->Listen(1, ""), asr::kAsrOk);
  uint32_t code = 0;
  ASSERT_TRUE(host_.WaitNotification(10000, &code));
  EXPECT_EQ(code, asr::kAsrErrNoDevice);
  host_.RunPending();
  EXPECT_EQ(events_.seen, std::vector<std::string>{"RecordingError"});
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
