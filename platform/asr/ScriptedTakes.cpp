#include "platform/asr/ScriptedTakes.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace asr {
namespace {
std::mutex g_mutex;
std::deque<std::string> g_takes;
std::atomic<bool> g_used{false};
}  // namespace

void AddScriptedTake(const std::string& file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_takes.push_back(file);
}

std::optional<std::string> TakeScriptedTake() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_takes.empty()) return std::nullopt;
  std::string f = g_takes.front();
  g_takes.pop_front();
  return f;
}

std::optional<std::string> PeekScriptedTake() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_takes.empty()) return std::nullopt;
  return g_takes.front();
}

void UseScriptedTakes() { g_used = true; }

bool UsesScriptedTakes() { return g_used; }

}  // namespace asr
