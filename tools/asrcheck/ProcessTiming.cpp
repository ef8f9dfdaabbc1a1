/*
 * Times two ways of recognising the same take as whole processes, start-up included. The caller
 * reads SteadyNowMs first and hands that reading to TimeOfThisProcess at the end. For the other
 * side, WriteReplyGrammar has to write the grammar before TimePocketsphinxContinuous names it to
 * the child that TimeProcess runs.
 */
#include "tools/asrcheck/ProcessTiming.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/asr/PsRecogniser.h"

extern char** environ;

namespace {

// 2 s and 500000 us give 2500 ms.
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
    // A reply that leaves no words gets no branch: "Yes please", "" and "No" give "(yes please) |
    // (no)".
    if (words.empty()) continue;
    body += (body.empty() ? "(" : " | (") + words + ")";
  }
  // Leaves before the file is opened, so a grammar already at this path stays as it was.
  if (body.empty()) return false;
  std::ofstream out(path, std::ios::trunc);
  out << "#JSGF V1.0;\ngrammar reply;\npublic <take> = " << body << ";\n";
  return bool(out);
}

bool TimeProcess(std::vector<std::string> args, ProcessTime* time, std::string* output) {
  char name[] = "/tmp/vls-timing-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  std::vector<char*> argv;
  // These pointers reach into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output goes to a file and not a pipe, so a long one cannot block the child while this
  // process only waits.
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = SteadyNowMs();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage u{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up every child waited
  // for so far.
  bool ok = rc == 0 && wait4(pid, &status, 0, &u) == pid;
  close(fd);
  if (ok) {
    // The clock is read before the output, so reading the file back is not counted.
    time->wallMs = SteadyNowMs() - start;
    time->cpuMs = Ms(u.ru_utime) + Ms(u.ru_stime);
    std::ifstream in(name);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  unlink(name);
  // A child that ran but exited with another status still leaves its time and output filled in.
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TimePocketsphinxContinuous(const std::string& take, const std::string& grammar, ProcessTime* time,
                                std::string* hypothesis) {
  const std::string m = "/usr/share/pocketsphinx/model/en-us";
  if (!TimeProcess({"pocketsphinx_continuous", "-hmm", m + "/en-us", "-dict", m + "/cmudict-en-us.dict", "-jsgf",
                    grammar, "-infile", take, "-logfn", "/dev/null"},
                   time, hypothesis))
    return false;
  while (!hypothesis->empty() && (hypothesis->back() == '\n' || hypothesis->back() == '\r')) hypothesis->pop_back();
  return true;
}
