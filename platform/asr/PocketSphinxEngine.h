#pragma once
// The engine of this system: records a take (its own capture), hands it to the container for
// trimming and normalising, writes it as a wave file and recognises it with PocketSphinx against
// what the course expects at that moment (a dialogue question's replies, a locution or word to
// pronounce, an exercise's parts or candidates).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/asr/AsrEngine.h"
#include "platform/asr/AudioCapture.h"
#include "platform/asr/PsRecogniser.h"

namespace asr {

class PocketSphinxEngine : public AsrControl {
 public:
  // `capture` null: VLS_ASR_INPUT's files, else the microphone.
  PocketSphinxEngine(const char* windowText, std::unique_ptr<IAudioCapture> capture = nullptr);
  ~PocketSphinxEngine() override;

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
  void Advise(AsrEngineEvents* events) override { m_events = events; }
  // Acoustic gap per speech frame of the last take (what its score was made of).
  double LastGapPerFrame();
  int IsQcmSupported(int* flag) override;
  int IsExerciseSupported(int* flag) override;

  // The model loaded ahead for the first engine that wants one (see PreloadAsrModel).
  static void Preload();
  static void DropPreload();

  // Level and tolerance asked of the container's normalisation.
  static constexpr int kNormaliseLevel = 70;
  static constexpr int kNormaliseTolerance = 2;

 private:
  struct Candidate {
    int id = 0;  // the number answered for it: reply, list position or part number
    std::string text;
  };
  enum class Kind { Dialogue, Pronunciation, Exercise };
  // Shared with the tasks the worker queues, so a task that runs after Stop or after the engine's
  // end does nothing.
  struct Shared {
    std::mutex mutex;
    PocketSphinxEngine* engine = nullptr;
    unsigned generation = 0;
  };

  int StartTake(Kind kind, const std::string& file);
  void Worker(unsigned generation);
  void Queue(unsigned generation, std::function<void(PocketSphinxEngine*)> task);
  void FinishTake(uint32_t code);
  void JoinWorker();
  bool Recogniser();
  int SetDialogueCandidates(int reply, int step);

  const char* m_windowText;
  std::unique_ptr<IAudioCapture> m_capture;
  std::unique_ptr<PsRecogniser> m_ps;
  std::mutex m_psMutex;
  IAsrHost* m_host = nullptr;
  int m_message = 0;
  AsrEngineEvents* m_events = nullptr;
  const IAsrCourse* m_course = nullptr;
  std::atomic<uint32_t> m_error{0};

  int m_question = 0;
  std::vector<Candidate> m_candidates;
  bool m_sequence = false;  // any series of candidates (sentence ordering)
  std::string m_exerciseFile;
  int m_exerciseType = 0, m_exerciseNumber = 0;
  std::vector<Candidate> m_exerciseAll;         // the loaded exercise's candidates
  std::vector<Candidate> m_exerciseCandidates;  // those listened for
  std::vector<Candidate> m_active;              // the current take's, read by the worker
  bool m_activeSequence = false;
  std::atomic<int> m_noiseLevel{0};  // the room's level as the start tone measured it

  // The level meter: a live reader beside the takes, or the next take's samples played at their
  // pace from the meter's start.
  bool MeterWindow(int frames, std::vector<int16_t>* window);
  std::mutex m_meterMutex;
  bool m_metering = false;
  std::unique_ptr<IAudioCapture> m_meterLive;
  std::vector<int16_t> m_meterSamples;
  std::chrono::steady_clock::time_point m_meterStart;

  // The take: filled by the worker, then handed to the user-interface thread.
  std::mutex m_takeMutex;
  std::condition_variable m_takeCv;
  std::vector<int16_t> m_take;
  std::vector<int16_t> m_rawTake;  // the take as recorded, before the container's gain
  bool m_handedBack = false;
  bool m_cancel = false;
  std::string m_takeFile;
  Kind m_kind = Kind::Dialogue;

  // The result of the last take.
  int16_t m_reply = 0;
  int16_t m_score = 0;
  int m_marked = -1;      // token of the marked word in the reply's text, -1 for none
  std::string m_text;     // exercise answer in its format
  std::string m_words;    // recognised words
  double m_gap = 0;

  std::shared_ptr<Shared> m_shared;
  std::thread m_worker;
  std::atomic<bool> m_busy{false};
};

}  // namespace asr
