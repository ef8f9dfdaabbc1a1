#pragma once
// Where the engine's takes come from: the microphone (SDL2 capture) or, for tests and demos, a
// queue of sound files named by the environment variable VLS_ASR_INPUT (paths separated by ':'),
// each file standing in for one take.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace asr {

class IAudioCapture {
 public:
  virtual ~IAudioCapture() = default;
  // Starts a take at `rate` Hz, mono 16-bit. False with a reason when no input is available.
  virtual bool Open(int rate, std::string* error) = 0;
  // Appends what has arrived, waiting up to `waitMs`; false once the input has ended.
  virtual bool Read(std::vector<int16_t>* samples, int waitMs) = 0;
  // True when the input decides itself where the take ends (a file); false for a live microphone.
  virtual bool IsFinite() const = 0;
  virtual void Close() = 0;
  // True when the last Open failed on a take that exists but cannot be read, rather than for want
  // of an input.
  virtual bool TakeUnreadable() const { return false; }
  // True when a live input went away during the take (a microphone unplugged, the sound server
  // gone): what was read is no take.
  virtual bool InputLost() const { return false; }
  // The samples of the next take without using it up, for a level meter; false when the input is
  // live or has no next take.
  virtual bool PeekNext(int /*rate*/, std::vector<int16_t>* /*samples*/) { return false; }
  // A second reader of a live input, for a level meter beside the takes; null for files.
  virtual std::unique_ptr<IAudioCapture> MeterReader() { return nullptr; }
};

// A queue of files; each Open takes the next one. 16-bit PCM RIFF files of any rate and channel
// count are accepted and turned into mono at the wanted rate.
class FileQueueCapture : public IAudioCapture {
 public:
  explicit FileQueueCapture(std::vector<std::string> files) : m_files(std::move(files)) {}
  bool Open(int rate, std::string* error) override;
  bool Read(std::vector<int16_t>* samples, int waitMs) override;
  bool IsFinite() const override { return true; }
  void Close() override { m_take.clear(); }
  bool TakeUnreadable() const override { return m_unreadable; }
  bool PeekNext(int rate, std::vector<int16_t>* samples) override;
  size_t Remaining() const { return m_files.size() - m_next; }
  void Add(const std::string& file) { m_files.push_back(file); }

 private:
  std::vector<std::string> m_files;
  size_t m_next = 0;
  std::vector<int16_t> m_take;
  bool m_given = false;
  bool m_unreadable = false;
};

// VLS_ASR_INPUT's queue when the variable is set, else the microphone.
std::unique_ptr<IAudioCapture> CreateDefaultCapture();
std::unique_ptr<IAudioCapture> CreateMicrophoneCapture();

// Reads a 16-bit PCM RIFF file as mono samples at `rate`; false with a reason naming the file.
bool ReadWaveMono(const std::string& path, int rate, std::vector<int16_t>* samples, std::string* error);
// Writes mono 16-bit PCM RIFF atomically (temporary file, then rename); false with a reason.
bool WriteWaveMono(const std::string& path, int rate, const std::vector<int16_t>& samples, std::string* error);

}  // namespace asr
