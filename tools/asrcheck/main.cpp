// asrcheck COURSE_FOLDER QUESTION FILE.wav [--no-compare] [--raw]
// asrcheck --replies "REPLY|REPLY..." FILE.wav [--no-compare] [--raw]
// Recognises one take against a question's replies (or replies given in UTF-8) and prints the
// reply, the score, the marked word and the time this process took from its start, beside
// pocketsphinx_continuous decoding the same take with the same replies as a JSGF grammar. The take
// is trimmed and normalised as the program's recognition front does it; --raw decodes it as it is.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/asr/TakeShaping.h"
#include "platform/base/CodePage.h"
#include "tools/asrcheck/CourseAsrSource.h"
#include "tools/asrcheck/ProcessTiming.h"

namespace {

// One question whose replies are given on the command line.
class ReplyList : public asr::IAsrCourse {
 public:
  explicit ReplyList(const std::string& joined) {
    std::istringstream in(joined);
    for (std::string r; std::getline(in, r, '|');)
      if (!r.empty()) m_replies.push_back(r);
  }
  unsigned CodePage() const override { return 65001; }
  int ReplyCount(int question) const override { return question == 1 ? int(m_replies.size()) : 0; }
  int LocutionCount(int question, int reply) const override { return Valid(question, reply) ? 1 : 0; }
  int LocutionIndex(int question, int reply, int locution) const override {
    return Valid(question, reply) && locution == 1 ? reply : 0;
  }
  std::string LocutionText(int locution) const override { return Valid(1, locution) ? m_replies[size_t(locution - 1)] : ""; }
  std::string ExerciseValue(const std::string&, int, const std::string&, const std::string&) const override {
    return "";
  }

 private:
  bool Valid(int question, int reply) const { return question == 1 && reply >= 1 && reply <= int(m_replies.size()); }
  std::vector<std::string> m_replies;
};

// The recognition front's answers to the engine's events: the take trimmed and normalised.
class FrontShaping : public asr::AsrEngineEvents {
 public:
  explicit FrontShaping(asr::IAsrEngine& engine) : m_engine(engine) {}
  void RecordingError(uint32_t) override {}
  void RecordingStarted() override {}
  void TrimRequest(int size) override { asr::TrimTake(m_engine, size); }
  void NormalizeRequest(int level, int tolerance, int size) override {
    asr::NormaliseTake(m_engine, level, tolerance, size);
  }
  void EngineNotice(int, const std::string&) override {}
  void QueryAdaptMixer(int* flag) override { *flag = 0; }
  void SetRecordingLevel(int) override {}
  void QueryRecordingLevel(int* level) override { *level = 0; }

 private:
  asr::IAsrEngine& m_engine;
};

int Usage() {
  std::fprintf(stderr,
               "usage: asrcheck COURSE_FOLDER QUESTION FILE.wav [--no-compare] [--raw]\n"
               "       asrcheck --replies \"REPLY|REPLY...\" FILE.wav [--no-compare] [--raw]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double start = SteadyNowMs();
  bool listed = argc >= 2 && std::strcmp(argv[1], "--replies") == 0;
  const int fixed = 4;
  if (argc < fixed) return Usage();
  bool compare = true, raw = false;
  for (int i = fixed; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-compare") == 0) compare = false;
    else if (std::strcmp(argv[i], "--raw") == 0) raw = true;
    else return Usage();
  }
  std::string take = argv[3];
  int question = listed ? 1 : std::atoi(argv[2]);
  CourseIndex course;
  std::unique_ptr<asr::IAsrCourse> source;
  if (listed) {
    source = std::make_unique<ReplyList>(argv[2]);
  } else {
    std::string folder = argv[1];
    course.SetChemin(folder + "/cours.zq");
    if (course.Charger() == 0) {
      std::fprintf(stderr, "asrcheck: cannot load the course %s/cours.zq\n", folder.c_str());
      return 1;
    }
    auto fromCourse = std::make_unique<CourseAsrSource>(course);
    if (!asr::HasAsrModel(fromCourse->LanguageCode())) {
      std::fprintf(stderr, "asrcheck: no speech model for the language %s\n", fromCourse->LanguageCode().c_str());
      return 1;
    }
    source = std::move(fromCourse);
  }
  auto capture = std::make_unique<asr::FileQueueCapture>(std::vector<std::string>{take});
  asr::PocketSphinxEngine engine("asrcheck", std::move(capture));
  asr::AsrHostQueue host;
  FrontShaping front(engine);
  if (!raw) engine.Advise(&front);
  if (engine.Init("", "", &host, 1125) != asr::kAsrOk || engine.SetCourse(source.get()) != asr::kAsrOk) {
    std::fprintf(stderr, "asrcheck: the recogniser cannot start\n");
    return 1;
  }
  if (engine.LoadQuestion(question) != asr::kAsrOk) {
    std::fprintf(stderr, "asrcheck: question %d has no replies\n", question);
    return 1;
  }
  if (engine.Listen(1, "") != asr::kAsrOk) {
    std::fprintf(stderr, "asrcheck: cannot listen\n");
    return 1;
  }
  uint32_t code = 0;
  if (!host.WaitNotification(120000, &code)) {
    std::fprintf(stderr, "asrcheck: no answer from the recogniser\n");
    return 1;
  }
  int16_t reply = 0, score = 0;
  asr::AsrResultList list;
  if (code == asr::kAsrResultReady) engine.GetResult(&reply, &score, &list);
  ProcessTime ours = TimeOfThisProcess(start);
  std::printf("code %u\nreply %d\nscore %d\nmarked %d\nwords %s\ngap %.1f\n", code, reply, score, list.count - 1,
              list.text.c_str(), engine.LastGapPerFrame());
  std::printf("time %.0f ms (cpu %.0f ms)\n", ours.wallMs, ours.cpuMs);
  if (compare) {
    std::vector<std::string> replies;
    for (int n = 1; n <= source->ReplyCount(question); ++n) {
      std::string text = source->LocutionText(source->LocutionIndex(question, n, 1));
      replies.push_back(source->CodePage() == 65001 ? text : base::ToUtf8(source->CodePage(), text));
    }
    std::string grammar = "/tmp/asrcheck-" + std::to_string(::getpid()) + ".gram";
    ProcessTime theirs;
    std::string hyp;
    bool ran = WriteReplyGrammar(grammar, replies) && TimePocketsphinxContinuous(take, grammar, &theirs, &hyp);
    std::remove(grammar.c_str());
    if (ran) {
      std::printf("pocketsphinx_continuous %.0f ms (cpu %.0f ms): %s\n", theirs.wallMs, theirs.cpuMs, hyp.c_str());
      std::printf("ratio %.2f (cpu %.2f)\n", ours.wallMs / theirs.wallMs, ours.cpuMs / theirs.cpuMs);
    } else {
      std::printf("pocketsphinx_continuous could not run\n");
    }
  }
  std::fflush(stdout);
  // The decoders' memory goes back with the process whole: freed piece by piece, it took a fifth
  // of the run.
  std::_Exit(0);
}
