#include "platform/asr/PocketSphinxEngine.h"

#include "platform/asr/TakeShaping.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace asr {
namespace {

constexpr int kRate = PsRecogniser::kRate;
constexpr int kFrame = kRate / 50;  // 20 ms

// Loudest 20 ms frame of a take, as a mean absolute value.
int PeakFrameLevel(const std::vector<int16_t>& s) {
  long best = 0;
  for (size_t i = 0; i < s.size(); i += kFrame) {
    long sum = 0;
    size_t end = std::min(s.size(), i + kFrame);
    for (size_t k = i; k < end; ++k) sum += std::labs(long(s[k]));
    best = std::max(best, sum / long(end - i));
  }
  return int(best);
}

// A live take ends after a quiet that follows a chunk with a frame louder than this.
constexpr int kSilenceLevel = 120;

struct Ahead {
  std::mutex mutex;
  std::future<std::unique_ptr<PsRecogniser>> load;
};

Ahead& TheAhead() {
  static Ahead a;
  return a;
}

// The model loaded ahead, once: waits for its load; null when none was started, it failed or it
// was taken.
std::unique_ptr<PsRecogniser> TakeAhead() {
  Ahead& a = TheAhead();
  std::lock_guard<std::mutex> lock(a.mutex);
  return a.load.valid() ? a.load.get() : nullptr;
}

}  // namespace

void PocketSphinxEngine::Preload() {
  Ahead& a = TheAhead();
  std::lock_guard<std::mutex> lock(a.mutex);
  static bool started = false;
  if (started) return;
  started = true;
  a.load = std::async(std::launch::async, [] {
    std::string error;
    std::unique_ptr<PsRecogniser> r = PsRecogniser::Create(&error);
    // A refused take's second tries then decode beside its reply search; without them, after it.
    if (r && !r->MakeRetryDecoders(&error)) std::fprintf(stderr, "asr: %s\n", error.c_str());
    return r;
  });
}

void PocketSphinxEngine::DropPreload() { TakeAhead(); }

PocketSphinxEngine::PocketSphinxEngine(const char* windowText, std::unique_ptr<IAudioCapture> capture)
    : m_windowText(windowText), m_capture(capture ? std::move(capture) : CreateDefaultCapture()),
      m_shared(std::make_shared<Shared>()) {
  m_shared->engine = this;
}

PocketSphinxEngine::~PocketSphinxEngine() {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->engine = nullptr;
  }
  JoinWorker();
}

bool PocketSphinxEngine::Recogniser() {
  std::lock_guard<std::mutex> lock(m_psMutex);
  if (m_ps) return true;
  std::string error;
  m_ps = TakeAhead();
  // A load ahead that failed is tried again here, as it would have been without it.
  if (!m_ps) m_ps = PsRecogniser::Create(&error);
  if (!m_ps) {
    m_error = kAsrErrDecoder;
    std::fprintf(stderr, "asr: %s\n", error.c_str());
  }
  return m_ps != nullptr;
}

int PocketSphinxEngine::Init(const std::string&, const std::string&, IAsrHost* container, int message) {
  if (!container) return kAsrBadArgument;
  m_host = container;
  m_message = message;
  return Recogniser() ? kAsrOk : kAsrFailed;
}

int PocketSphinxEngine::GetErrorCode(uint32_t* code) {
  if (!code) return kAsrBadArgument;
  *code = m_error;
  return kAsrOk;
}

int PocketSphinxEngine::SetCourse(const IAsrCourse* course) {
  m_course = course;
  m_question = 0;
  m_candidates.clear();
  return course ? kAsrOk : kAsrBadArgument;
}

int PocketSphinxEngine::SetDialogueCandidates(int reply, int step) {
  if (!m_course || m_question == 0 || step < 1) return kAsrNotReady;
  std::vector<Candidate> c;
  int replies = m_course->ReplyCount(m_question);
  for (int n = 1; n <= replies; ++n) {
    if (reply != 0 && n != reply) continue;
    if (step > m_course->LocutionCount(m_question, n)) continue;
    std::string text = m_course->LocutionText(m_course->LocutionIndex(m_question, n, step));
    if (!text.empty()) c.push_back(Candidate{n, text});
  }
  if (c.empty()) return kAsrFailed;
  m_candidates = std::move(c);
  m_sequence = false;
  return kAsrOk;
}

int PocketSphinxEngine::LoadQuestion(int question) {
  if (!m_course) return kAsrNotReady;
  if (question < 1 || m_course->ReplyCount(question) < 1) return kAsrBadArgument;
  m_question = question;
  return SetDialogueCandidates(0, 1);
}

int PocketSphinxEngine::SetAnswerList(const std::vector<uint16_t>& locutions) {
  if (!m_course) return kAsrNotReady;
  std::vector<Candidate> c;
  for (size_t i = 0; i < locutions.size(); ++i) {
    std::string text = m_course->LocutionText(locutions[i]);
    if (!text.empty()) c.push_back(Candidate{int(i + 1), text});
  }
  if (c.empty()) return kAsrBadArgument;
  m_candidates = std::move(c);
  m_sequence = false;
  return kAsrOk;
}

int PocketSphinxEngine::SetAttempt(int16_t reply, int attempt) { return SetDialogueCandidates(reply, attempt); }

int PocketSphinxEngine::EndDialogue() {
  Stop();
  m_question = 0;
  m_candidates.clear();
  return kAsrOk;
}

int PocketSphinxEngine::LoadWord(const std::string&, int, const std::string& word, int, const std::string&) {
  if (word.empty()) return kAsrBadArgument;
  m_candidates = {Candidate{1, word}};
  m_sequence = false;
  return kAsrOk;
}

int PocketSphinxEngine::LoadLocution(int locution, int) {
  if (!m_course) return kAsrNotReady;
  std::string text = m_course->LocutionText(locution);
  if (text.empty()) return kAsrBadArgument;
  m_candidates = {Candidate{1, text}};
  m_sequence = false;
  return kAsrOk;
}

int PocketSphinxEngine::Reset() {
  Stop();
  std::lock_guard<std::mutex> lock(m_takeMutex);
  m_reply = m_score = 0;
  m_marked = -1;
  m_text.clear();
  m_words.clear();
  m_error = 0;
  return kAsrOk;
}

int PocketSphinxEngine::Listen(int threshold, const std::string& file) {
  if (threshold < 0 || threshold > 7) return kAsrBadArgument;
  return StartTake(Kind::Dialogue, file);
}

int PocketSphinxEngine::ListenPronunciation(const std::string& file) { return StartTake(Kind::Pronunciation, file); }

int PocketSphinxEngine::StartTake(Kind kind, const std::string& file) {
  if (!m_host) return kAsrNotReady;
  if (m_busy) return kAsrBusy;
  std::vector<Candidate>& from = kind == Kind::Exercise ? m_exerciseCandidates : m_candidates;
  if (from.empty()) return kAsrNotReady;
  if (!Recogniser()) return kAsrFailed;
  JoinWorker();
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    generation = ++m_shared->generation;
  }
  {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    m_take.clear();
    m_rawTake.clear();
    m_handedBack = false;
    m_cancel = false;
    m_takeFile = file;
    m_kind = kind;
    m_reply = m_score = 0;
    m_marked = -1;
    m_text.clear();
    m_words.clear();
    m_gap = 0;
  }
  if (kind == Kind::Exercise) m_sequence = m_exerciseType == 2;
  m_active = from;
  m_activeSequence = kind == Kind::Exercise && m_sequence;
  m_busy = true;
  m_worker = std::thread(&PocketSphinxEngine::Worker, this, generation);
  return kAsrOk;
}

void PocketSphinxEngine::Queue(unsigned generation, std::function<void(PocketSphinxEngine*)> task) {
  std::shared_ptr<Shared> shared = m_shared;
  m_host->RunOnUiThread([shared, generation, task] {
    PocketSphinxEngine* e;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (!shared->engine || shared->generation != generation) return;
      e = shared->engine;
    }
    task(e);
  });
}

void PocketSphinxEngine::FinishTake(uint32_t code) {
  m_busy = false;
  m_host->PostNotification(m_message, code);
}

void PocketSphinxEngine::Worker(unsigned generation) {
  std::string error;
  if (!m_capture->Open(kRate, &error)) {
    std::fprintf(stderr, "asr: %s\n", error.c_str());
    // A take that is there but cannot be read is a failed recording, not a missing device.
    uint32_t code = m_capture->TakeUnreadable() ? kAsrErrRecording : kAsrErrNoDevice;
    m_error = code;
    Queue(generation, [code](PocketSphinxEngine* e) {
      if (e->m_events) e->m_events->RecordingError(code);
    });
    FinishTake(code);
    return;
  }
  Queue(generation, [](PocketSphinxEngine* e) {
    if (e->m_events) e->m_events->RecordingStarted();
  });

  // Record: a file gives its whole take; the microphone ends after a second of quiet that follows
  // speech, after four seconds without speech, or after twelve seconds.
  std::vector<int16_t> take;
  bool heard = false;
  size_t quietSince = 0;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_takeMutex);
      if (m_cancel) break;
    }
    size_t before = take.size();
    if (!m_capture->Read(&take, 50)) break;
    if (m_capture->IsFinite()) continue;
    std::vector<int16_t> chunk(take.begin() + long(before), take.end());
    bool loud = !chunk.empty() && PeakFrameLevel(chunk) > 4 * kSilenceLevel;
    if (loud) {
      heard = true;
      quietSince = take.size();
    }
    size_t quiet = take.size() - quietSince;
    if ((heard && quiet > size_t(kRate)) || (!heard && take.size() > size_t(4 * kRate)) ||
        take.size() > size_t(12 * kRate))
      break;
  }
  const bool lost = m_capture->InputLost();
  m_capture->Close();
  if (lost) {
    // The microphone went away during the take: no take, and no microphone until one is found.
    std::fprintf(stderr, "asr: the recording device was lost during the take\n");
    m_error = kAsrErrNoDevice;
    Queue(generation, [](PocketSphinxEngine* e) {
      if (e->m_events) e->m_events->RecordingError(kAsrErrNoDevice);
    });
    FinishTake(kAsrErrNoDevice);
    return;
  }
  // Silence is judged on the take as recorded: after the container's gain, room noise would look
  // like speech.
  const SpeechFinding finding = FindSpeech(take, kRate, m_noiseLevel);
  const bool silent = finding.silent;
  // A mains hum under the speech leaves the trim its whole level to cut by and the decoder a
  // floor in its lowest bands: it goes before either sees the take. The level stays read from
  // the take as recorded.
  std::vector<int16_t> raw = take;
  if (!silent) RemoveMainsHum(&take, kRate);
  {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    if (m_cancel) return;
    m_rawTake = std::move(raw);
    m_take = std::move(take);
  }

  // The container trims and normalises the take in place, on its own thread.
  Queue(generation, [](PocketSphinxEngine* e) {
    int peak = 0;
    {
      std::lock_guard<std::mutex> lock(e->m_takeMutex);
      peak = PeakFrameLevel(e->m_take);
    }
    if (e->m_events) {
      e->m_events->TrimRequest(2);
      e->m_events->NormalizeRequest(kNormaliseLevel, kNormaliseTolerance, 2);
      int adapt = 0;
      e->m_events->QueryAdaptMixer(&adapt);
      if (adapt == 1) {
        int level = 0;
        e->m_events->QueryRecordingLevel(&level);
        // Aim the loudest frame at about a quarter of full scale.
        int wanted = level;
        if (peak > 0 && peak < 2000) wanted = std::min(65535, level + level / 4 + 1);
        if (peak > 12000) wanted = level - level / 5;
        if (wanted != level) e->m_events->SetRecordingLevel(wanted);
      }
    }
    std::lock_guard<std::mutex> lock(e->m_takeMutex);
    e->m_handedBack = true;
    e->m_takeCv.notify_all();
  });
  // The replies' words are looked up while the take is shaped: a question's first take looks every
  // word up in the dictionary, which the answer would otherwise wait for.
  std::vector<std::vector<std::string>> alternatives;
  std::vector<std::vector<int>> tokens;
  if (!silent) {
    std::lock_guard<std::mutex> lock(m_psMutex);
    for (const Candidate& c : m_active) {
      tokens.emplace_back();
      alternatives.push_back(m_ps->Words(c.text, m_course ? m_course->CodePage() : 1252, &tokens.back()));
    }
  }
  std::vector<int16_t> samples;
  std::string file;
  {
    std::unique_lock<std::mutex> lock(m_takeMutex);
    m_takeCv.wait(lock, [this] { return m_handedBack || m_cancel; });
    if (m_cancel) return;
    samples = m_take;
    file = m_takeFile;
  }
  // The take is kept for the learner to hear again; on a full disk it cannot be, but it is
  // heard all the same: the answer needs only the samples, and whoever plays the file finds none.
  if (!file.empty() && !WriteWaveMono(file, kRate, samples, &error))
    std::fprintf(stderr, "asr: %s: the take is not kept\n", error.c_str());
  if (silent) {
    FinishTake(kAsrListenAgain);
    return;
  }

  PsOutcome outcome;
  bool decoded = false;
  {
    std::lock_guard<std::mutex> lock(m_psMutex);
    // The trainer knows what the learner is saying.
    decoded = m_kind == Kind::Pronunciation && alternatives.size() == 1
                  ? m_ps->Pronounce(samples, alternatives[0], &outcome, tokens[0])
                  : m_ps->Recognise(samples, alternatives, m_activeSequence, &outcome, tokens, finding.ratio);
  }
  if (!decoded) {
    m_error = kAsrErrDecoder;
    FinishTake(kAsrErrDecoder);
    return;
  }
  if (outcome.speechless) {
    FinishTake(kAsrListenAgain);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    m_words = outcome.hypothesis;
    m_gap = outcome.gapPerFrame;
    // The garbage loop's win, or a fit too poor for the lowest score, is no reply: score 0.
    if (!outcome.sequence.empty() && outcome.score > 0) {
      m_score = int16_t(outcome.score);
      m_reply = int16_t(m_active[size_t(outcome.sequence.front())].id);
      m_marked = outcome.markedWord;
      if (m_activeSequence) {
        for (int i : outcome.sequence) m_text += std::to_string(m_active[size_t(i)].id);
      } else {
        m_text = std::to_string(m_reply);
      }
    }
  }
  FinishTake(kAsrResultReady);
}

void PocketSphinxEngine::JoinWorker() {
  {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    m_cancel = true;
    m_takeCv.notify_all();
  }
  if (m_worker.joinable()) m_worker.join();
  m_busy = false;
}

int PocketSphinxEngine::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    ++m_shared->generation;  // queued events of the take are dropped
  }
  JoinWorker();
  return kAsrOk;
}

int PocketSphinxEngine::GetResult(int16_t* reply, int16_t* score, AsrResultList* list) {
  if (!reply || !score) return kAsrBadArgument;
  if (m_busy) return kAsrBusy;
  std::lock_guard<std::mutex> lock(m_takeMutex);
  int16_t expected = *reply;
  // Only a reply that was listened for is ever answered; anything else is a refusal.
  bool known = false;
  for (const Candidate& c : m_active) known = known || (m_reply != 0 && c.id == m_reply);
  *reply = known ? m_reply : 0;
  // A caller that names the reply it expects gets no credit for another one.
  *score = !known || (expected != 0 && expected != m_reply) ? 0 : m_score;
  if (list) {
    // The marked word, counted from 1; 0 for none.
    list->count = known && m_marked >= 0 ? int32_t(m_marked + 1) : 0;
    list->text = m_words;
  }
  return known ? kAsrOk : kAsrFailed;
}

double PocketSphinxEngine::LastGapPerFrame() {
  std::lock_guard<std::mutex> lock(m_takeMutex);
  return m_gap;
}

int PocketSphinxEngine::StartLevelMeter() {
  if (!m_host) return kAsrNotReady;
  std::lock_guard<std::mutex> lock(m_meterMutex);
  m_meterLive.reset();
  m_meterSamples.clear();
  m_metering = false;
  if (m_capture->IsFinite()) {
    // The worker reads the same queue while it records.
    if (m_busy) return kAsrBusy;
    if (!m_capture->PeekNext(kRate, &m_meterSamples)) return kAsrFailed;
    m_meterStart = std::chrono::steady_clock::now();
  } else {
    std::string error;
    m_meterLive = m_capture->MeterReader();
    if (!m_meterLive || !m_meterLive->Open(kRate, &error)) {
      m_meterLive.reset();
      return kAsrFailed;
    }
  }
  m_metering = true;
  return kAsrOk;
}

int PocketSphinxEngine::StopLevelMeter() {
  std::lock_guard<std::mutex> lock(m_meterMutex);
  if (m_meterLive) m_meterLive->Close();
  m_meterLive.reset();
  m_meterSamples.clear();
  m_metering = false;
  return kAsrOk;
}

bool PocketSphinxEngine::MeterWindow(int frames, std::vector<int16_t>* window) {
  std::lock_guard<std::mutex> lock(m_meterMutex);
  if (!m_metering) return false;
  const size_t need = size_t(frames) * kFrame;
  size_t end = m_meterSamples.size();
  if (m_meterLive) {
    // What has arrived since the last reading, waiting a little for enough of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(frames * 20 + 100);
    do {
      m_meterLive->Read(&m_meterSamples, 20);
    } while (m_meterSamples.size() < need && std::chrono::steady_clock::now() < until);
    const size_t keep = std::max(need, size_t(kRate));
    if (m_meterSamples.size() > keep) m_meterSamples.erase(m_meterSamples.begin(), m_meterSamples.end() - long(keep));
    end = m_meterSamples.size();
  } else {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_meterStart);
    end = std::min(end, std::max(need, size_t(ms.count()) * (kRate / 1000)));
  }
  const size_t begin = end > need ? end - need : 0;
  window->assign(m_meterSamples.begin() + long(begin), m_meterSamples.begin() + long(end));
  return true;
}

int PocketSphinxEngine::GetNoiseLevel(int frames, int* level) {
  if (!level) return kAsrBadArgument;
  *level = 0;
  if (frames < 1) return kAsrBadArgument;
  // The meter's last frames while it runs, else the first frames of the last take as recorded.
  std::vector<int16_t> window;
  if (!MeterWindow(frames, &window)) {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    if (m_rawTake.empty()) return m_noiseLevel > 0 ? (*level = m_noiseLevel, kAsrOk) : kAsrFailed;
    window.assign(m_rawTake.begin(), m_rawTake.begin() + long(std::min(m_rawTake.size(), size_t(frames) * kFrame)));
  }
  if (window.size() < size_t(kFrame)) return kAsrFailed;
  *level = std::clamp(QuietestLevel(window.data(), window.size(), kRate), 1, 32767);
  return kAsrOk;
}

int PocketSphinxEngine::SetNoiseLevel(int level) {
  if (level < 0) return kAsrBadArgument;
  m_noiseLevel = level;
  return kAsrOk;
}

int PocketSphinxEngine::GetSamples(int16_t** buffer, int* count, int* rate, int sampleSize) {
  if (!buffer || !count || !rate) return kAsrBadArgument;
  if (sampleSize != 2) return kAsrFailed;
  std::lock_guard<std::mutex> lock(m_takeMutex);
  if (m_take.empty()) return kAsrFailed;
  *buffer = m_take.data();
  *count = int(m_take.size());
  *rate = kRate;
  return kAsrOk;
}

int PocketSphinxEngine::IsBusy(int* flag) {
  if (!flag) return kAsrBadArgument;
  *flag = m_busy ? 1 : 0;
  return kAsrOk;
}

int PocketSphinxEngine::SetSampleCount(int* count) {
  if (!count || *count < 0) return kAsrBadArgument;
  std::lock_guard<std::mutex> lock(m_takeMutex);
  m_take.resize(std::min(size_t(*count), size_t(60 * kRate)), 0);
  *count = int(m_take.size());
  return kAsrOk;
}

int PocketSphinxEngine::LoadExercise(const std::string& name, const std::string& path) {
  // The key is "<file title>.<nnn>", the title ends with the exercise type ("type2.004").
  size_t dot = name.rfind('.');
  if (!m_course || dot == std::string::npos || dot == 0) return kAsrBadArgument;
  int number = std::atoi(name.c_str() + dot + 1);
  size_t d = dot;
  while (d > 0 && name[d - 1] >= '0' && name[d - 1] <= '9') --d;
  int type = d < dot ? std::atoi(name.substr(d, dot - d).c_str()) : 0;
  if (number < 1 || type < 1) return kAsrBadArgument;
  std::string sub = "Type" + std::to_string(type);
  std::vector<Candidate> c;
  auto read = [&](const char* key) {
    for (int j = 1; j < 100; ++j) {
      std::string v = m_course->ExerciseValue(path, number, sub, key + std::to_string(j));
      if (v.empty()) break;
      c.push_back(Candidate{j, v});
    }
  };
  if (type == 2) read("RECOPART");
  if (c.empty()) read(type == 9 ? "DEST" : "PART");
  if (c.empty()) return kAsrFailed;
  m_exerciseFile = path;
  m_exerciseType = type;
  m_exerciseNumber = number;
  m_exerciseAll = std::move(c);
  m_exerciseCandidates = m_exerciseAll;
  return kAsrOk;
}

int PocketSphinxEngine::ListenExercise(int) {
  m_exerciseCandidates = m_exerciseAll;
  return StartTake(Kind::Exercise, "");
}

int PocketSphinxEngine::ListenExerciseList(const std::vector<std::string>& list, int) {
  std::vector<Candidate> c;
  for (const std::string& s : list) {
    int n = std::atoi(s.c_str());
    for (const Candidate& a : m_exerciseAll)
      if (a.id == n) c.push_back(a);
  }
  if (c.empty()) return kAsrBadArgument;
  m_exerciseCandidates = std::move(c);
  return StartTake(Kind::Exercise, "");
}

int PocketSphinxEngine::GetRecognisedText(int threshold, std::string* text) {
  if (!text) return kAsrBadArgument;
  if (m_busy) return kAsrBusy;
  std::lock_guard<std::mutex> lock(m_takeMutex);
  *text = m_score >= threshold ? m_text : "";
  return kAsrOk;
}

int PocketSphinxEngine::StopExercise() { return Stop(); }

int PocketSphinxEngine::UnloadExercise() {
  Stop();
  m_exerciseAll.clear();
  m_exerciseCandidates.clear();
  m_exerciseType = m_exerciseNumber = 0;
  return kAsrOk;
}

int PocketSphinxEngine::IsQcmSupported(int* flag) {
  if (!flag) return kAsrBadArgument;
  *flag = 1;  // answer lists (the proposals of a comprehension dialogue) are heard like replies
  return kAsrOk;
}

int PocketSphinxEngine::IsExerciseSupported(int* flag) {
  if (!flag) return kAsrBadArgument;
  *flag = 1;
  return kAsrOk;
}

}  // namespace asr
