#pragma once
// Takes named by a script (the VLS script driver's "say FILE.wav"): a process-wide queue of sound
// files that the default capture reads before the microphone, each file standing in for the next
// take. Any thread may add or take.
#include <chrono>
#include <optional>
#include <string>

namespace asr {

void AddScriptedTake(const std::string& file);
// The oldest file not yet taken, if any.
std::optional<std::string> TakeScriptedTake();
// The same file, left in the queue.
std::optional<std::string> PeekScriptedTake();
// The moment the last take named was taken whole (the end of that take, as a microphone take
// ends when its recording stops); none before the first.
std::optional<std::chrono::steady_clock::time_point> LastScriptedTakeEnd();
// A script drives this run: the default capture reads only the queue (no microphone).
void UseScriptedTakes();
bool UsesScriptedTakes();

}  // namespace asr
