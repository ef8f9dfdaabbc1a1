// asrcheck COURSE_FOLDER QUESTION FILE.wav: recognises one take against a question's replies and
// prints the reply, the score and the time taken.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/asr/AsrHostQueue.h"
#include "platform/asr/PocketSphinxEngine.h"
#include "tools/asrcheck/CourseAsrSource.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: asrcheck COURSE_FOLDER QUESTION FILE.wav\n");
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
  auto start = std::chrono::steady_clock::now();
  if (engine.Listen(1, "") != asr::kAsrOk) {
    std::fprintf(stderr, "asrcheck: cannot listen\n");
    return 1;
  }
  uint32_t code = 0;
  if (!host.WaitNotification(120000, &code)) {
    std::fprintf(stderr, "asrcheck: no answer from the recogniser\n");
    return 1;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  int16_t reply = 0, score = 0;
  asr::AsrResultList list;
  if (code == asr::kAsrResultReady) engine.GetResult(&reply, &score, &list);
  std::printf("code %u\nreply %d\nscore %d\nwords %s\ngap %.0f\ntime %.0f ms\n", code, reply, score, list.text.c_str(),
              engine.LastGapPerFrame(), ms);
  std::fflush(stdout);
  return 0;
}
