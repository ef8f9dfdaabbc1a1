// Many recognition engines started and decoding at once in one process: each start loads two
// decoders of the speech library, whose set-up shares process-wide state. Built also under
// ThreadSanitizer (asr_stress_tsan).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/AudioCapture.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/PsRecogniser.h"

namespace fs = std::filesystem;

namespace {

// One question of five replies.
class Replies : public asr::IAsrCourse {
 public:
  unsigned CodePage() const override { return 65001; }
  int ReplyCount(int question) const override { return question == 1 ? 5 : 0; }
  int LocutionCount(int question, int reply) const override { return question == 1 && reply >= 1 && reply <= 5; }
  int LocutionIndex(int question, int reply, int locution) const override {
    return question == 1 && locution == 1 ? reply : 0;
  }
  std::string LocutionText(int locution) const override {
    static const char* const kTexts[5] = {"I would like to visit the museum.", "Let's go to the beach.",
                                          "Nowhere, I am too tired.", "Can we see a film at the cinema?",
                                          "The park, please!"};
    return locution >= 1 && locution <= 5 ? kTexts[locution - 1] : "";
  }
  std::string ExerciseValue(const std::string&, int, const std::string&, const std::string&) const override {
    return "";
  }
};

class AsrStressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("asr_stress_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string raw = (dir_ / "raw.wav").string();
    take_ = (dir_ / "take.wav").string();
    ASSERT_EQ(std::system(("espeak-ng -v en-us -w " + raw + " \"Can we see a film at the cinema?\" && sox -D " + raw +
                           " -r 16000 -c 1 -b 16 " + take_ + " >/dev/null 2>&1")
                              .c_str()),
              0);
    wrong_ = (dir_ / "wrong.wav").string();
    ASSERT_EQ(std::system(("espeak-ng -v en-us -w " + raw + " \"The weather in the mountains is cold and windy tonight.\" && sox -D " +
                           raw + " -r 16000 -c 1 -b 16 " + wrong_ + " >/dev/null 2>&1")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // One engine's life: start, one take, its answer; the reply heard (-1 when something failed).
  static int OneEngine() {
    Replies course;
    asr::AsrHostQueue host;
    asr::PocketSphinxEngine engine("stress", std::make_unique<asr::FileQueueCapture>(std::vector<std::string>{take_}));
    if (engine.Init("", "", &host, 1125) != asr::kAsrOk || engine.SetCourse(&course) != asr::kAsrOk ||
        engine.LoadQuestion(1) != asr::kAsrOk || engine.Listen(1, "") != asr::kAsrOk)
      return -1;
    uint32_t code = 99;
    if (!host.WaitNotification(600000, &code) || code != asr::kAsrResultReady) return -1;
    int16_t reply = 0, score = 0;
    engine.GetResult(&reply, &score, nullptr);
    return reply;
  }

  static fs::path dir_;
  static std::string take_, wrong_;
};

fs::path AsrStressTest::dir_;
std::string AsrStressTest::take_, AsrStressTest::wrong_;

TEST_F(AsrStressTest, EnginesStartedAndDecodingOnManyThreadsAtOnceAllHearTheReply) {
  const int threads = 4;
  const int rounds = std::getenv("VLS_ASR_STRESS_ROUNDS") ? std::atoi(std::getenv("VLS_ASR_STRESS_ROUNDS")) : 8;
  std::atomic<int> heard{0}, failed{0};
  for (int r = 0; r < rounds; ++r) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        const int reply = OneEngine();
        if (reply == 4) ++heard;
        else ++failed;
      });
    for (std::thread& t : pool) t.join();
  }
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(heard.load(), rounds * threads);
}

// Recognisers made and freed on several threads while others decode: the library's set-up and
// tear-down beside its decoding.
TEST_F(AsrStressTest, RecognisersMadeAndFreedWhileOthersDecode) {
  std::vector<int16_t> samples;
  std::string error;
  ASSERT_TRUE(asr::ReadWaveMono(take_, asr::PsRecogniser::kRate, &samples, &error)) << error;
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < 3; ++t)
    pool.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        std::string e;
        auto ps = asr::PsRecogniser::Create(&e);
        if (!ps) {
          ++bad;
          continue;
        }
        std::vector<std::vector<std::string>> alternatives = {ps->Words("Let's go to the beach.", 65001),
                                                              ps->Words("Can we see a film at the cinema?", 65001)};
        asr::PsOutcome out;
        if (!ps->Recognise(samples, alternatives, false, &out) || out.sequence != std::vector<int>{1}) ++bad;
      }
    });
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(bad.load(), 0);
}

// Recognisers on several threads whose refused takes are tried again on decoders of their own,
// beside the reply search, and whose next take comes while those tries may still run; the
// wrong reply also as if said in a noisy room, where the dearer loop's try decodes beside them.
TEST_F(AsrStressTest, SecondTriesDecodeBesideTheReplySearchOnSeveralRecognisers) {
  std::vector<int16_t> right, wrong;
  std::string error;
  ASSERT_TRUE(asr::ReadWaveMono(take_, asr::PsRecogniser::kRate, &right, &error)) << error;
  ASSERT_TRUE(asr::ReadWaveMono(wrong_, asr::PsRecogniser::kRate, &wrong, &error)) << error;
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < 2; ++t)
    pool.emplace_back([&] {
      std::string e;
      auto ps = asr::PsRecogniser::Create(&e);
      if (!ps || !ps->MakeRetryDecoders(&e)) {
        ++bad;
        return;
      }
      std::vector<std::vector<std::string>> alternatives = {ps->Words("I would like to visit the museum.", 65001),
                                                            ps->Words("Can we see a film at the cinema?", 65001)};
      for (int i = 0; i < 2; ++i) {
        asr::PsOutcome out;
        if (!ps->Recognise(wrong, alternatives, false, &out) || !out.sequence.empty()) ++bad;
        if (!ps->Recognise(wrong, alternatives, false, &out, {}, 10) ||
            !(out.sequence.empty() || (out.loose && out.score <= ps->Tuning().looseScoreCap)))
          ++bad;
        if (!ps->Recognise(right, alternatives, false, &out) || out.sequence != std::vector<int>{1}) ++bad;
      }
    });
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
