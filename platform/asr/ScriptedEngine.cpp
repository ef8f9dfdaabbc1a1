/*
 * Plays back queued takes in place of recognition. The listening calls go through Take, which
 * moves the next take into m_last, raises the recording events and posts the take's code to the
 * host. GetResult, GetErrorCode and GetRecognisedText then read m_last, while GetSamples serves
 * m_samples, a separate copy that the caller may trim or rescale. Init has to come before a
 * listening call, since it supplies the host.
 */
#include "platform/asr/ScriptedEngine.h"

#include <algorithm>

namespace asr {

int ScriptedEngine::Init(const std::string& programFolder, const std::string& profileKey, IAsrHost* container,
                         int message) {
  // The host is kept as a bare pointer and not owned, so it has to outlive the listening calls.
  m_host = container;
  m_message = message;
  return Note("Init " + programFolder + " " + profileKey + " " + std::to_string(message));
}
int ScriptedEngine::GetErrorCode(uint32_t* code) {
  *code = m_last.code;
  return Note("GetErrorCode");
}
// A null course is refused before Note, so it leaves no line in the log.
int ScriptedEngine::SetCourse(const IAsrCourse* course) { return course ? Note("SetCourse") : kAsrBadArgument; }
int ScriptedEngine::LoadQuestion(int q) { return Note("LoadQuestion " + std::to_string(q)); }
int ScriptedEngine::SetAnswerList(const std::vector<uint16_t>& l) {
  std::string s = "SetAnswerList";
  // The list {3, 7} logs "SetAnswerList 3 7"; an empty list logs the name alone.
  for (uint16_t v : l) s += " " + std::to_string(v);
  return Note(s);
}
int ScriptedEngine::SetAttempt(int16_t reply, int attempt) {
  return Note("SetAttempt " + std::to_string(reply) + " " + std::to_string(attempt));
}
int ScriptedEngine::EndDialogue() { return Note("EndDialogue"); }
// The context length and the glossary are dropped, so a test cannot check them through the log.
int ScriptedEngine::LoadWord(const std::string& context, int, const std::string& word, int index, const std::string&) {
  return Note("LoadWord " + context + "|" + word + "|" + std::to_string(index));
}
int ScriptedEngine::LoadLocution(int l, int mode) {
  return Note("LoadLocution " + std::to_string(l) + " " + std::to_string(mode));
}
int ScriptedEngine::Reset() { return Note("Reset"); }

int ScriptedEngine::Take(const std::string& call) {
  // Logged before the checks, so a refused listening call shows in the log too.
  Note(call);
  if (!m_host) return kAsrNotReady;
  if (m_takes.empty()) return kAsrFailed;
  // Reached only when a take is queued: a failed call leaves the previous take's answers in place.
  m_last = std::move(m_takes.front());
  m_takes.pop_front();
  m_samples = m_last.samples;
  // The same order of events as the real engine.
  m_host->RunOnUiThread([this] {
    // The sink is read when the lambda runs, not when it is handed over, so a later Advise still
    // counts. The lambda holds this, so the engine must still exist then.
    if (!m_events) return;
    m_events->RecordingStarted();
    if (!m_samples.empty()) {
      m_events->TrimRequest(2);
      m_events->NormalizeRequest(70, 2, 2);
    }
  });
  m_host->PostNotification(m_message, m_last.code);
  return kAsrOk;
}

int ScriptedEngine::Listen(int threshold, const std::string& file) {
  return Take("Listen " + std::to_string(threshold) + " " + file);
}
int ScriptedEngine::ListenPronunciation(const std::string& file) { return Take("ListenPronunciation " + file); }
int ScriptedEngine::Stop() { return Note("Stop"); }
int ScriptedEngine::GetResult(int16_t* reply, int16_t* score, AsrResultList* list) {
  // Logs the value the caller passed in, before it is overwritten, so *reply must be initialised.
  Note("GetResult " + std::to_string(*reply));
  *reply = m_last.reply;
  *score = m_last.score;
  // The list is optional, unlike the reply and the score.
  if (list) {
    list->count = 2;
    list->text = m_last.text;
  }
  return kAsrOk;
}
int ScriptedEngine::StartLevelMeter() { return Note("StartLevelMeter"); }
int ScriptedEngine::StopLevelMeter() { return Note("StopLevelMeter"); }
int ScriptedEngine::GetNoiseLevel(int frames, int* level) {
  Note("GetNoiseLevel " + std::to_string(frames));
  *level = m_noise;
  // The level is written even on failure; zero, the starting value, counts as no measurement.
  return m_noise > 0 ? kAsrOk : kAsrFailed;
}
int ScriptedEngine::SetNoiseLevel(int level) {
  m_noise = level;
  return Note("SetNoiseLevel " + std::to_string(level));
}
int ScriptedEngine::GetSamples(int16_t** buffer, int* count, int* rate, int sampleSize) {
  // Samples are served as 16-bit only, hence the size of 2. The buffer handed out is m_samples
  // itself: writes change it, and a resize or the next take can invalidate the pointer.
  if (sampleSize != 2 || m_samples.empty()) return kAsrFailed;
  *buffer = m_samples.data();
  *count = int(m_samples.size());
  *rate = m_last.rate;
  return kAsrOk;
}
int ScriptedEngine::IsBusy(int* flag) {
  *flag = m_busyFlag ? 1 : 0;
  return kAsrOk;
}
int ScriptedEngine::SetSampleCount(int* count) {
  if (*count < 0) return kAsrBadArgument;
  // Shrinking drops the tail and growing adds zeros: 5 samples set to 3 keep the first three.
  // Callers must fetch the buffer again afterwards.
  m_samples.resize(size_t(*count), 0);
  return Note("SetSampleCount " + std::to_string(*count));
}
int ScriptedEngine::LoadExercise(const std::string& name, const std::string& path) {
  return Note("LoadExercise " + name + " " + path);
}
int ScriptedEngine::ListenExercise(int item) { return Take("ListenExercise " + std::to_string(item)); }
int ScriptedEngine::ListenExerciseList(const std::vector<std::string>& list, int item) {
  std::string s = "ListenExerciseList";
  // The list {"a", "b"} with item 1 logs "ListenExerciseList a b 1".
  for (const auto& v : list) s += " " + v;
  return Take(s + " " + std::to_string(item));
}
int ScriptedEngine::GetRecognisedText(int threshold, std::string* text) {
  // A score equal to the threshold passes. With a score of 40, a threshold of 40 gives the text
  // and 41 gives an empty one, both with kAsrOk.
  Note("GetRecognisedText " + std::to_string(threshold));
  *text = m_last.score >= threshold ? m_last.text : "";
  return kAsrOk;
}
int ScriptedEngine::StopExercise() { return Note("StopExercise"); }
int ScriptedEngine::UnloadExercise() { return Note("UnloadExercise"); }
int ScriptedEngine::IsQcmSupported(int* flag) {
  *flag = 0;
  return kAsrOk;
}
int ScriptedEngine::IsExerciseSupported(int* flag) {
  *flag = m_exercise ? 1 : 0;
  return kAsrOk;
}

}  // namespace asr
