#pragma once
// The small RIFF/WAVE reader and writer shared by the sound code, its tools and its tests.
//
// `FindWaveChunks` walks a file image: the "RIFF" header of form "WAVE", then chunks, skipping the
// ones it does not know and their pad byte. It reports where the "fmt " and "data" chunks lie; every
// size read from the file is checked against what the image holds (a "data" chunk that claims more
// than is there, as streamed files do, is cut to what is there). `ReadWavePcm16` gives 16-bit mono
// samples, converting 8-bit and multi-channel PCM on the way; `MakeWavePcm16`/`WriteWavePcm16` write
// the plain 44-byte-header form.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Bytes.h"
#include "platform/base/File.h"

namespace wave {

// A file that is not a wave file we can read; the message names the file.
class WaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WaveChunks {
  size_t fmtOffset = 0;   // first byte of the "fmt " chunk's content
  uint32_t fmtSize = 0;   // its size as the file states it (checked against the file)
  size_t dataOffset = 0;  // first byte of the sound data
  uint32_t dataSize = 0;  // bytes of sound data held by the file
};

// The fields of a format record that the readers use.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// False (with the reason in `error`) when the image is no RIFF/WAVE file or lacks "fmt "/"data".
bool FindWaveChunks(const uint8_t* data, size_t size, WaveChunks& out, std::string* error = nullptr);
// The same on a file of `size` bytes read piecewise: `read` fills `n` bytes at `offset` (false when
// they cannot be read). Only the chunk headers are read.
using ReadAt = std::function<bool(uint64_t offset, void* buf, size_t n)>;
bool FindWaveChunks(const ReadAt& read, uint64_t size, WaveChunks& out, std::string* error = nullptr);
// Reads the first 16 bytes of a format chunk; false when it is shorter.
bool ParseWaveFormat(const uint8_t* fmt, size_t size, WaveFormat& out);

struct Pcm16 {
  uint32_t rate = 0;
  std::vector<int16_t> samples;  // mono
};

// Decodes PCM (format tag 1, 8 or 16 bits, any channel count; channels are averaged) from a file
// image. Throws WaveError naming `name` on anything else or on a rate of 0.
Pcm16 DecodeWavePcm16(const uint8_t* data, size_t size, const std::string& name);
// Reads a file; throws base::FileException (file errors) or WaveError (format).
Pcm16 ReadWavePcm16(const std::string& path);

// 16-bit mono PCM with the 44-byte header.
base::Bytes MakeWavePcm16(uint32_t rate, const int16_t* samples, size_t count);
inline base::Bytes MakeWavePcm16(uint32_t rate, const std::vector<int16_t>& s) {
  return MakeWavePcm16(rate, s.data(), s.size());
}
// Written atomically (temporary file, rename); throws base::FileException.
void WriteWavePcm16(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples);

// A wave file read piece by piece as 16-bit mono samples, with the checks and conversions of
// ReadWavePcm16 (which reads through it): long recordings go through a tool without being held,
// and 16-bit mono data is read straight into the caller's samples.
class Pcm16Reader {
 public:
  // Throws base::FileException (file errors) or WaveError (format), as ReadWavePcm16 does.
  explicit Pcm16Reader(const std::string& path);
  uint32_t Rate() const { return format_.samplesPerSec; }
  size_t Count() const { return count_; }  // mono samples in the file
  // The next samples, at most n and at most those left; answers how many were written to dst.
  size_t Read(int16_t* dst, size_t n);
  // All Count() samples in place, through a read-only mapping of the file that lives as long as the
  // reader, when the data is 16-bit mono in this machine's order (no copy, no memory of its own);
  // null for other formats, which Read converts.
  const int16_t* Map();

  ~Pcm16Reader();
  Pcm16Reader(const Pcm16Reader&) = delete;
  Pcm16Reader& operator=(const Pcm16Reader&) = delete;

 private:
  base::File file_;
  size_t dataOffset_ = 0;
  void* map_ = nullptr;
  size_t mapLength_ = 0;
  WaveFormat format_;
  size_t count_ = 0;
  size_t left_ = 0;
  std::vector<uint8_t> buffer_;
};

// 16-bit mono PCM with the 44-byte header, written piece by piece into a temporary file of the
// same folder and renamed over `path` by Finir(), so the name never shows a half-written file.
// Not flushed to the disk before the rename: for tools, not for the learner's files.
class Pcm16Writer {
 public:
  // Throws base::FileException naming `path`.
  Pcm16Writer(const std::string& path, uint32_t rate);
  ~Pcm16Writer();  // an unfinished file is removed
  Pcm16Writer(const Pcm16Writer&) = delete;
  Pcm16Writer& operator=(const Pcm16Writer&) = delete;
  void Write(const int16_t* samples, size_t count);
  void Finir();

 private:
  void Vider();
  std::string path_, tmp_;
  uint32_t rate_;
  base::File file_;
  uint64_t count_ = 0;
  std::vector<uint8_t> buffer_;
  bool done_ = false;
};

}  // namespace wave
