#pragma once
// Timing one reply as whole processes: this process from its start, and pocketsphinx_continuous
// decoding the same take with the same replies as a JSGF grammar.
#include <string>
#include <vector>

struct ProcessTime {
  double wallMs = 0;
  double cpuMs = 0;  // user and system
};

// This process so far: wall time since `startWallMs` (a steady-clock reading in ms) and CPU time.
ProcessTime TimeOfThisProcess(double startWallMs);
double SteadyNowMs();

// Writes a JSGF grammar of the replies' words (lower case, as the dictionary spells them).
bool WriteReplyGrammar(const std::string& path, const std::vector<std::string>& replies);

// Runs a program (found on PATH when `args[0]` has no slash) with its output in `output`; false
// when it cannot run or fails.
bool TimeProcess(std::vector<std::string> args, ProcessTime* time, std::string* output);
// Runs pocketsphinx_continuous on `take` with `grammar`; its hypothesis in `hypothesis`.
bool TimePocketsphinxContinuous(const std::string& take, const std::string& grammar, ProcessTime* time,
                                std::string* hypothesis);
