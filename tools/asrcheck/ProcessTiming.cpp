#include "tools/asrcheck/ProcessTiming.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/asr/PsRecogniser.h"

extern char** environ;

namespace {

double Ms(const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; }

}  // namespace

double SteadyNowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ProcessTime TimeOfThisProcess(double startWallMs) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return ProcessTime{SteadyNowMs() - startWallMs, Ms(u.ru_utime) + Ms(u.ru_stime)};
}

bool WriteReplyGrammar(const std::string& path, const std::vector<std::string>& replies) {
  std::string body;
  for (const std::string& r : replies) {
    std::string words;
    for (const std::string& w : asr::NormaliseWords(r)) words += (words.empty() ? "" : " ") + w;
    if (words.empty()) continue;
    body += (body.empty() ? "(" : " | (") + words + ")";
  }
  if (body.empty()) return false;
  std::ofstream out(path, std::ios::trunc);
  out << "#JSGF V1.0;\ngrammar reply;\npublic <take> = " << body << ";\n";
  return bool(out);
}

bool TimePocketsphinxContinuous(const std::string& take, const std::string& grammar, ProcessTime* time,
                                std::string* hypothesis) {
  const std::string m = "/usr/share/pocketsphinx/model/en-us";
  std::string hmm = m + "/en-us", dict = m + "/cmudict-en-us.dict";
  std::string out = grammar + ".hyp";
  std::vector<std::string> args = {"pocketsphinx_continuous", "-hmm", hmm, "-dict", dict, "-jsgf", grammar,
                                   "-infile", take, "-logfn", "/dev/null"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  double start = SteadyNowMs();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return false;
  time->wallMs = SteadyNowMs() - start;
  time->cpuMs = Ms(u.ru_utime) + Ms(u.ru_stime);
  std::ifstream in(out);
  std::getline(in, *hypothesis);
  std::remove(out.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
