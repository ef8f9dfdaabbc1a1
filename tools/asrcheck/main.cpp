// asrcheck COURSE_FOLDER QUESTION FILE.wav [--no-compare]: recognises one take against a question's
// replies and prints the reply, the score, the marked word and the time this whole process took,
// beside pocketsphinx_continuous decoding the same take with the same replies as a JSGF grammar.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "platform/base/CodePage.h"
#include "tools/asrcheck/CourseAsrSource.h"
#include "tools/asrcheck/ProcessTiming.h"

int main(int argc, char** argv) {
  double start = SteadyNowMs();
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--no-compare") != 0)) {
    std::fprintf(stderr, "usage: asrcheck COURSE_FOLDER QUESTION FILE.wav [--no-compare]\n");
    return 2;
  }
  std::string folder = argv[1];
  int question = std::atoi(argv[2]);
  CourseIndex course;
  course.SetChemin(folder + "/cours.zq");
  if (course.Charger() == 0) {
    std::fprintf(stderr, "asrcheck: cannot load the course %s/cours.zq\n", folder.c_str());
    return 1;
  }
  CourseAsrSource source(course);
  if (!asr::HasAsrModel(source.LanguageCode())) {
    std::fprintf(stderr, "asrcheck: no speech model for the language %s\n", source.LanguageCode().c_str());
    return 1;
  }
  auto capture = std::make_unique<asr::FileQueueCapture>(std::vector<std::string>{argv[3]});
  asr::PocketSphinxEngine engine("asrcheck", std::move(capture));
  asr::AsrHostQueue host;
  if (engine.Init(folder, "", &host, 1125) != asr::kAsrOk || engine.SetCourse(&source) != asr::kAsrOk) {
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
  if (argc == 4) {
    std::vector<std::string> replies;
    for (int n = 1; n <= source.ReplyCount(question); ++n)
      replies.push_back(base::ToUtf8(source.CodePage(), source.LocutionText(source.LocutionIndex(question, n, 1))));
    std::string grammar = "/tmp/asrcheck-" + std::to_string(::getpid()) + ".gram";
    ProcessTime theirs;
    std::string hyp;
    bool ran = WriteReplyGrammar(grammar, replies) && TimePocketsphinxContinuous(argv[3], grammar, &theirs, &hyp);
    std::remove(grammar.c_str());
    if (ran) {
      std::printf("pocketsphinx_continuous %.0f ms (cpu %.0f ms): %s\n", theirs.wallMs, theirs.cpuMs, hyp.c_str());
      std::printf("ratio %.2f (cpu %.2f)\n", ours.wallMs / theirs.wallMs, ours.cpuMs / theirs.cpuMs);
    } else {
      std::printf("pocketsphinx_continuous could not run\n");
    }
  }
  std::fflush(stdout);
  return 0;
}
