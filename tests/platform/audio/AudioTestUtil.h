#pragma once
// Fixtures of the sound tests: compressed speech made with sox and lame, FFmpeg's decoding of it,
// and a clock on which sleeping passes virtual time at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/File.h"

namespace audiotest {

inline int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Layer III frames (MPEG-2, 24000 Hz mono, 64 kbit/s, no tag) of `seconds` of a gliding tone with
// harmonics; empty when sox or lame fail.
inline base::Bytes MakeLayer3(const std::string& dir, double seconds, const std::string& name = "speech") {
  const std::string wav = dir + "/" + name + "_source.wav", mp3 = dir + "/" + name + "_frames.mp3";
  if (Run("sox -n -r 24000 -b 16 -c 1 '" + wav + "' synth " + std::to_string(seconds) +
          " sine 180-320 sine 360-640 sine 540-960 vol 0.3") != 0)
    return {};
  if (Run("lame --quiet -t --cbr -b 64 -m m '" + wav + "' '" + mp3 + "'") != 0) return {};
  return base::ReadFile(mp3);
}

// A ".snf" file: the frames from byte 0, then the 384 trailing bytes every such file has.
inline std::string MakeSnf(const std::string& dir, double seconds, const std::string& name = "speech") {
  base::Bytes data = MakeLayer3(dir, seconds, name);
  if (data.empty()) return {};
  data.resize(data.size() + 384, 0);
  const std::string path = dir + "/" + name + ".SNF";
  base::WriteFileAtomic(path, data);
  return path;
}

// FFmpeg's decoding of Layer III data to 16-bit mono PCM at 24000 Hz.
inline std::vector<int16_t> FfmpegDecode(const std::string& dir, const base::Bytes& layer3) {
  const std::string in = dir + "/ff_in.mp3", out = dir + "/ff_out.raw";
  base::WriteFileAtomic(in, layer3);
  if (Run("ffmpeg -y -v error -f mp3 -i '" + in + "' -f s16le -ac 1 -ar 24000 '" + out + "'") != 0) return {};
  const base::Bytes raw = base::ReadFile(out);
  std::vector<int16_t> s(raw.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(base::GetU16(&raw[2 * i]));
  return s;
}

// True when what a device wrote holds `pcm` (16-bit) in one piece; SDL writes silence while a
// device waits paused, so it need not come first.
inline bool HoldsPcm(const base::Bytes& played, const std::vector<int16_t>& pcm) {
  base::Bytes want(pcm.size() * 2);
  for (size_t i = 0; i < pcm.size(); ++i) base::PutU16(&want[2 * i], uint16_t(pcm[i]));
  return std::search(played.begin(), played.end(), want.begin(), want.end()) != played.end();
}

// Sleeping moves this clock's time forward at once: a waiting caller runs without another thread.
class InstantClock final : public base::Clock {
 public:
  int64_t NowMs() const override { return now_; }
  std::time_t WallTime() const override { return 1700000000 + std::time_t(now_ / 1000); }
  void SleepMs(int64_t ms) override { now_ += ms; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_ = 0;
};

// Installs a clock for the life of the object.
class ScopedClock {
 public:
  explicit ScopedClock(base::Clock& c) { base::SetClock(&c); }
  ~ScopedClock() { base::SetClock(nullptr); }
};

}  // namespace audiotest
