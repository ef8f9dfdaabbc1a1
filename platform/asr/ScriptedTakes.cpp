/*
 * Hands out file names first in, first out, under one mutex. Taking a file also stamps the end of
 * its take, while peeking changes neither the queue nor the stamp. The script flag is a separate
 * atomic, read without the lock and never cleared here.
 */
#include "platform/asr/ScriptedTakes.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace asr {
namespace {
// Guards g_takes and g_lastEnd.
std::mutex g_mutex;
std::deque<std::string> g_takes;
std::atomic<bool> g_used{false};
std::optional<std::chrono::steady_clock::time_point> g_lastEnd;
}  // namespace

void AddScriptedTake(const std::string& file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_takes.push_back(file);
}

std::optional<std::string> TakeScriptedTake() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_takes.empty()) return std::nullopt;
  // Copied before pop_front, which destroys the queued string.
  std::string f = g_takes.front();
  g_takes.pop_front();
  // A file is taken whole at once: its take ends as it is taken.
  g_lastEnd = std::chrono::steady_clock::now();
  return f;
}

std::optional<std::string> PeekScriptedTake() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_takes.empty()) return std::nullopt;
  return g_takes.front();
}

std::optional<std::chrono::steady_clock::time_point> LastScriptedTakeEnd() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lastEnd;
}

void UseScriptedTakes() { g_used = true; }

bool UsesScriptedTakes() { return g_used; }

}  // namespace asr
