/*
 * Supplies takes from sound files and picks the input the engine records from.
 * CreateDefaultCapture prefers the script's takes, then the files of the environment variable,
 * then the microphone. Both file-based captures come down to ReadWaveMono, which loads a whole
 * file and brings it to mono at the wanted rate; Read then hands the take over in one piece, so
 * Open has to come first. WriteWaveMono is the reverse path to disk.
 */
#include "platform/asr/AudioCapture.h"

#include <optional>

#include "platform/asr/ScriptedTakes.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace asr {
namespace {

// Assembled byte by byte, so the result does not depend on the machine's byte order: the bytes 44
// AC 00 00 (hex) give 44100.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(std::string* s, uint32_t v) { for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF)); }
void Put16(std::string* s, uint16_t v) { s->push_back(char(v & 0xFF)); s->push_back(char(v >> 8)); }

}  // namespace

bool ReadWaveMono(const std::string& path, int rate, std::vector<int16_t>* samples, std::string* error) {
  samples->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    *error = path + ": not a RIFF WAVE file";
    return false;
  }
  int channels = 0, srcRate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Walks the chunks in whatever order they come, skipping unknown ones, until fewer than 8 bytes
  // remain for a header. With a 16-byte format chunk at 12, the body starts at 20 and the next
  // chunk at 36.
  while (pos + 8 <= b.size()) {
    uint32_t size = Le32(b.data() + pos + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) break;
      if (Le16(b.data() + body) != 1) {
        *error = path + ": not PCM";
        return false;
      }
      channels = Le16(b.data() + body + 2);
      srcRate = int(Le32(b.data() + body + 4));
      bits = Le16(b.data() + body + 14);
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = size < avail ? size : avail;  // a cut file keeps what it holds
    }
    if (size > avail) break;
    // Chunks are padded to even length: a size of 5 moves on by 6.
    pos = body + size + (size & 1);
  }
  // Also keeps the divisions below from meeting zero channels or a zero rate.
  if (channels < 1 || channels > 8 || bits != 16 || srcRate < 4000 || srcRate > 192000 || !data) {
    *error = path + ": needs 16-bit PCM with a format and a data chunk";
    return false;
  }
  // An incomplete last frame is dropped: 10 bytes of stereo make 2 frames.
  size_t frames = dataSize / (2u * unsigned(channels));
  std::vector<int16_t> mono(frames);
  for (size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += int16_t(Le16(data + 2 * (i * size_t(channels) + size_t(c))));
    mono[i] = int16_t(sum / channels);
  }
  if (srcRate == rate) {
    *samples = std::move(mono);
    return true;
  }
  // Linear interpolation is enough for speech going down to the model's band.
  size_t outCount = size_t(double(frames) * rate / srcRate);
  samples->resize(outCount);
  // Each output sample looks up its place in the source: from 8000 to 16000 Hz, sample 3 falls at
  // 1.5, halfway between source samples 1 and 2. After the last source sample its value is
  // repeated, so the end does not slope to zero.
  for (size_t i = 0; i < outCount; ++i) {
    double x = double(i) * srcRate / rate;
    size_t i0 = size_t(x);
    double f = x - double(i0);
    int a = i0 < frames ? mono[i0] : 0, c = i0 + 1 < frames ? mono[i0 + 1] : a;
    (*samples)[i] = int16_t(a + (c - a) * f);
  }
  return true;
}

bool WriteWaveMono(const std::string& path, int rate, const std::vector<int16_t>& samples, std::string* error) {
  std::string s;
  uint32_t dataSize = uint32_t(samples.size() * 2);
  s += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. For 100 samples that is 236, in a file of 244 bytes.
  Put32(&s, 36 + dataSize);
  s += "WAVEfmt ";
  Put32(&s, 16);
  Put16(&s, 1);
  Put16(&s, 1);
  Put32(&s, uint32_t(rate));
  Put32(&s, uint32_t(rate) * 2);
  Put16(&s, 2);
  Put16(&s, 16);
  s += "data";
  Put32(&s, dataSize);
  for (int16_t v : samples) Put16(&s, uint16_t(v));
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(s.data(), std::streamsize(s.size()));
    // Flushed before the test so that a failed buffered write shows up here, before the rename
    // replaces the old file.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      *error = "cannot write " + path;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool FileQueueCapture::Open(int rate, std::string* error) {
  m_take.clear();
  m_given = false;
  m_unreadable = false;
  if (m_next >= m_files.size()) {
    *error = "no more input files";
    return false;
  }
  // The queue moves on even if the file cannot be read, so the next Open tries the following one.
  m_unreadable = !ReadWaveMono(m_files[m_next++], rate, &m_take, error);
  return !m_unreadable;
}

bool FileQueueCapture::PeekNext(int rate, std::vector<int16_t>* samples) {
  std::string error;
  return m_next < m_files.size() && ReadWaveMono(m_files[m_next], rate, samples, &error);
}

bool FileQueueCapture::Read(std::vector<int16_t>* samples, int) {
  if (m_given) return false;
  samples->insert(samples->end(), m_take.begin(), m_take.end());
  m_given = true;
  return true;
}

// The microphone is the running device of Microphone.cpp.

namespace {

// Each take is the next file the script named; with none named the take cannot start.
class ScriptedCapture : public IAudioCapture {
 public:
  bool Open(int rate, std::string* error) override {
    std::optional<std::string> f = TakeScriptedTake();
    if (!f) {
      if (error) *error = "no take was named by the script";
      return false;
    }
    current_ = std::make_unique<FileQueueCapture>(std::vector<std::string>{*f});
    return current_->Open(rate, error);
  }
  bool Read(std::vector<int16_t>* samples, int waitMs) override { return current_ && current_->Read(samples, waitMs); }
  bool IsFinite() const override { return true; }
  void Close() override { current_.reset(); }
  // A named take that cannot be read failed as a recording: the script did name one.
  bool TakeUnreadable() const override { return current_ && current_->TakeUnreadable(); }
  bool PeekNext(int rate, std::vector<int16_t>* samples) override {
    std::optional<std::string> f = PeekScriptedTake();
    std::string error;
    return f && ReadWaveMono(*f, rate, samples, &error);
  }

 private:
  std::unique_ptr<FileQueueCapture> current_;
};

}  // namespace

std::unique_ptr<IAudioCapture> CreateDefaultCapture() {
  if (UsesScriptedTakes()) return std::make_unique<ScriptedCapture>();
  const char* list = std::getenv("VLS_ASR_INPUT");
  if (!list || !*list) return CreateMicrophoneCapture();
  std::vector<std::string> files;
  std::stringstream ss(list);
  std::string f;
  // Empty entries are skipped: a.wav::b.wav queues two takes. A list of separators alone gives an
  // empty queue, whose Open fails, and not the microphone.
  while (std::getline(ss, f, ':'))
    if (!f.empty()) files.push_back(f);
  return std::make_unique<FileQueueCapture>(std::move(files));
}

}  // namespace asr
