/*
 * Holds the state that a test prepares and inspects around the engine's calls. Queue fills m_takes
 * ahead of the listening calls, each of which uses up one take when a host is set, and the setters
 * fix what later queries answer. Log and Samples then show what was asked and what became of the
 * sound. The host, the event sink and the window text are borrowed pointers that the test must
 * keep alive.
 */
#pragma once
// An engine for tests: every listening answers the next queued take, and every call is written to
// a log, so a test can check what the front asked and in which order.
#include <deque>

#include "platform/asr/AsrEngine.h"

namespace asr {

// A default take reports kAsrResultReady with zero scores, no text and no samples, so a test sets
// only the fields it needs.
struct ScriptedTake {
  uint32_t code = kAsrResultReady;  // the notification
  int16_t reply = 0;
  int16_t score = 0;
  std::string text;                 // exercise answer
  std::vector<int16_t> samples;     // what GetSamples serves during the take
  int rate = 16000;
};

class ScriptedEngine : public AsrControl {
 public:
  // The pointer is kept without copying the text, so a string literal fits and a temporary's
  // buffer does not.
  explicit ScriptedEngine(const char* windowText = "Scripted ASR") : m_windowText(windowText) {}
  // Takes are answered oldest first; a listening call with none left gets kAsrFailed.
  void Queue(ScriptedTake take) { m_takes.push_back(std::move(take)); }
  // A reference to the live log, which grows with later calls; copy it to compare two moments.
  const std::vector<std::string>& Log() const { return m_log; }
  // Shows the sound as the caller left it, after changes made through GetSamples and
  // SetSampleCount.
  const std::vector<int16_t>& Samples() const { return m_samples; }
  // Answers of the next calls; all answer kAsrOk unless set.
  void SetBusy(bool busy) { m_busyFlag = busy; }
  void SetExerciseSupported(bool yes) { m_exercise = yes; }

  const char* WindowText() const override { return m_windowText; }
  int Init(const std::string& programFolder, const std::string& profileKey, IAsrHost* container, int message) override;
  int GetErrorCode(uint32_t* code) override;
  int SetCourse(const IAsrCourse* course) override;
  int LoadQuestion(int question) override;
  int SetAnswerList(const std::vector<uint16_t>& locutions) override;
  int SetAttempt(int16_t reply, int attempt) override;
  int EndDialogue() override;
  int LoadWord(const std::string& context, int contextLength, const std::string& word, int wordIndex,
               const std::string& glossary) override;
  int LoadLocution(int locution, int mode) override;
  int Reset() override;
  int Listen(int threshold, const std::string& recordingFile) override;
  int ListenPronunciation(const std::string& recordingFile) override;
  int Stop() override;
  int GetResult(int16_t* reply, int16_t* score, AsrResultList* list) override;
  int StartLevelMeter() override;
  int StopLevelMeter() override;
  int GetNoiseLevel(int frames, int* level) override;
  int SetNoiseLevel(int level) override;
  int GetSamples(int16_t** buffer, int* count, int* rate, int sampleSize) override;
  int IsBusy(int* flag) override;
  int SetSampleCount(int* count) override;
  int LoadExercise(const std::string& name, const std::string& path) override;
  int ListenExercise(int item) override;
  int ListenExerciseList(const std::vector<std::string>& list, int item) override;
  int GetRecognisedText(int threshold, std::string* text) override;
  int StopExercise() override;
  int UnloadExercise() override;
  // Replaces the earlier sink; null turns the events off, while the notification to the host is
  // still posted.
  void Advise(AsrEngineEvents* events) override { m_events = events; }
  int IsQcmSupported(int* flag) override;
  int IsExerciseSupported(int* flag) override;

 private:
  int Take(const std::string& call);
  // Answers kAsrOk so that a call with nothing else to do can log and return in one statement.
  int Note(const std::string& call) {
    m_log.push_back(call);
    return kAsrOk;
  }

  const char* m_windowText;
  IAsrHost* m_host = nullptr;
  int m_message = 0;
  AsrEngineEvents* m_events = nullptr;
  std::deque<ScriptedTake> m_takes;
  // Before the first take this holds the defaults, so the result getters answer zeros and an empty
  // text.
  ScriptedTake m_last;
  // Copied from the take, so edits here leave m_last.samples as queued.
  std::vector<int16_t> m_samples;
  std::vector<std::string> m_log;
  bool m_busyFlag = false;
  bool m_exercise = true;
  int m_noise = 0;
};

}  // namespace asr
