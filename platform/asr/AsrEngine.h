#pragma once
// The speech-recognition engine as the program sees it: a control that records the learner itself,
// recognises the take against what the open course expects and reports back.
//
// Model. A control implements two interfaces, `IAsrEngine` (the work) and `IAsrStatus` (what it can
// do). Every operation answers an int: 0 is success, anything else (1 included) failure. Texts are
// byte strings in the code page of the course. The control is made by `CreateAsrEngine` for the
// course's recognition kind, then `Init` gives it its container, an `IAsrHost`.
//
// Threads. All operations and all `AsrEngineEvents` run on the user-interface thread. A listening
// records and recognises on a worker; the worker never calls the events itself: it hands each event
// to the host (`RunOnUiThread`) and, when the listening ends, posts the notification message with a
// code (0 = result ready, `kAsrListenAgain` = nothing was said, else an error code whose top byte is
// its class).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace asr {

constexpr int kAsrOk = 0;
constexpr int kAsrFailed = 1;        // S_FALSE-like: the operation did nothing
constexpr int kAsrBadArgument = 2;
constexpr int kAsrNotReady = 3;      // no course, question or exercise loaded, or not initialised
constexpr int kAsrBusy = 4;

// Notification codes (wParam of the notification message).
constexpr uint32_t kAsrResultReady = 0;
constexpr uint32_t kAsrListenAgain = 1;
// Error codes: class in the top byte. Class 2: no recording device; class 3: recording failed;
// class 17: no acoustic model for the course's language; class 18: the recognition itself failed
// (nothing shown to the learner).
constexpr uint32_t kAsrErrNoDevice = 0x02000001;
constexpr uint32_t kAsrErrRecording = 0x03000001;
constexpr uint32_t kAsrErrTakeFile = 0x03000002;
constexpr uint32_t kAsrErrNoModel = 0x11000001;
constexpr uint32_t kAsrErrDecoder = 0x12000001;

// The container: the front's window as the engine may use it from any thread.
class IAsrHost {
 public:
  virtual ~IAsrHost() = default;
  // Posts `message` with `code` to the container window. Thread-safe.
  virtual void PostNotification(int message, uint32_t code) = 0;
  // Runs `task` later on the user-interface thread. Thread-safe.
  virtual void RunOnUiThread(std::function<void()> task) = 0;
};

// The events of the control, raised on the user-interface thread.
class AsrEngineEvents {
 public:
  virtual ~AsrEngineEvents() = default;
  virtual void RecordingError(uint32_t code) = 0;
  virtual void RecordingStarted() = 0;
  virtual void TrimRequest(int sampleSize) = 0;
  virtual void NormalizeRequest(int levelPercent, int tolerancePerMille, int sampleSize) = 0;
  virtual void EngineNotice(int number, const std::string& text) = 0;
  virtual void QueryAdaptMixer(int* flag) = 0;
  virtual void SetRecordingLevel(int level) = 0;  // 0..65535
  virtual void QueryRecordingLevel(int* level) = 0;
};

// What the engine reads of the open course. The front supplies it over the course object; numbers
// are 1-based as in the course, and out-of-range numbers answer 0 or "".
class IAsrCourse {
 public:
  virtual ~IAsrCourse() = default;
  virtual unsigned CodePage() const = 0;
  virtual int ReplyCount(int question) const = 0;
  virtual int LocutionCount(int question, int reply) const = 0;
  virtual int LocutionIndex(int question, int reply, int locution) const = 0;  // course-wide number
  virtual std::string LocutionText(int locution) const = 0;
  // One value of an exercise file (block `number`, subsection `sub`, `key`); "" when absent.
  virtual std::string ExerciseValue(const std::string& path, int number, const std::string& sub,
                                    const std::string& key) const = 0;
};

struct AsrResultList {
  int32_t count = 0;  // the marked word (the worst said of the reply) counted from 1; 0 for none
  std::string text;   // the recognised words
};

class IAsrEngine {
 public:
  virtual ~IAsrEngine() = default;
  virtual int Init(const std::string& programFolder, const std::string& profileKey, IAsrHost* container,
                   int message) = 0;
  virtual int GetErrorCode(uint32_t* code) = 0;
  virtual int SetCourse(const IAsrCourse* course) = 0;
  virtual int LoadQuestion(int question) = 0;
  virtual int SetAnswerList(const std::vector<uint16_t>& locutions) = 0;
  virtual int SetAttempt(int16_t reply, int attempt) = 0;
  virtual int EndDialogue() = 0;
  virtual int LoadWord(const std::string& context, int contextLength, const std::string& word, int wordIndex,
                       const std::string& glossary) = 0;
  virtual int LoadLocution(int locution, int mode) = 0;
  virtual int Reset() = 0;
  virtual int Listen(int threshold, const std::string& recordingFile) = 0;
  virtual int ListenPronunciation(const std::string& recordingFile) = 0;
  virtual int Stop() = 0;
  virtual int GetResult(int16_t* reply, int16_t* score, AsrResultList* list) = 0;
  virtual int StartLevelMeter() = 0;
  virtual int StopLevelMeter() = 0;
  virtual int GetNoiseLevel(int frames, int* level) = 0;
  virtual int SetNoiseLevel(int level) = 0;
  // The take's samples, in place; rate 0 means 11025. Only sample size 2 is served.
  virtual int GetSamples(int16_t** buffer, int* count, int* rate, int sampleSize) = 0;
  virtual int IsBusy(int* flag) = 0;
  // Shortens (or lengthens with zeros) the take; the count that holds is written back.
  virtual int SetSampleCount(int* count) = 0;
  virtual int LoadExercise(const std::string& name, const std::string& path) = 0;
  virtual int ListenExercise(int item) = 0;
  virtual int ListenExerciseList(const std::vector<std::string>& list, int item) = 0;
  virtual int GetRecognisedText(int threshold, std::string* text) = 0;
  virtual int StopExercise() = 0;
  virtual int UnloadExercise() = 0;
  // In place of the control's connection point: the sink of its events (not owned; null = none).
  virtual void Advise(AsrEngineEvents* events) = 0;
};

class IAsrStatus {
 public:
  virtual ~IAsrStatus() = default;
  virtual int IsQcmSupported(int* flag) = 0;
  virtual int IsExerciseSupported(int* flag) = 0;
};

// A control: both interfaces on one object, with the window text of its host.
class AsrControl : public IAsrEngine, public IAsrStatus {
 public:
  virtual const char* WindowText() const = 0;
};

// The control of a recognition kind (1, 3 and 4 have one) for a course language (three-letter
// code); null for other kinds and for languages without an acoustic model.
std::unique_ptr<AsrControl> CreateAsrEngine(int kind, const std::string& languageCode);
// True when `languageCode` has a model.
bool HasAsrModel(const std::string& languageCode);
// Starts loading the acoustic model on a thread of its own, so that the first engine made later
// finds it loaded (a load takes a good part of a second). `DropPreloadedAsrModel` frees a model no
// engine took; the program calls it before it ends.
void PreloadAsrModel();
void DropPreloadedAsrModel();

}  // namespace asr
