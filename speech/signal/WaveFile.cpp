#include "speech/signal/WaveFile.h"

#include <cstring>

#include "platform/base/File.h"

namespace wave {

namespace {

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool FindWaveChunks(const ReadAt& read, uint64_t size, WaveChunks& out, std::string* error) {
  uint8_t head[12];
  if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  // The RIFF size may be wrong in files written by streaming tools: the file's own size bounds it.
  uint64_t end = size;
  const uint64_t riffEnd = uint64_t(base::GetU32(head + 4)) + 8;
  if (riffEnd >= 12 && riffEnd < end) end = riffEnd;
  bool haveFmt = false;
  uint64_t pos = 12;
  while (pos + 8 <= end) {
    uint8_t h[8];
    if (!read(pos, h, 8)) return Fail(error, "cannot read a chunk header");
    const uint32_t len = base::GetU32(h + 4);
    const uint64_t body = pos + 8;
    const uint64_t left = end - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (len > left) return Fail(error, "format chunk runs past the end of the file");
      out.fmtOffset = size_t(body);
      out.fmtSize = len;
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFmt) return Fail(error, "data chunk before the format chunk");
      out.dataOffset = size_t(body);
      out.dataSize = uint32_t(len > left ? left : len);
      return true;
    }
    if (len > left) break;
    pos = body + len + (len & 1);  // chunks are padded to an even size
  }
  return Fail(error, haveFmt ? "no data chunk" : "no format chunk");
}

bool FindWaveChunks(const uint8_t* data, size_t size, WaveChunks& out, std::string* error) {
  auto read = [&](uint64_t off, void* buf, size_t n) {
    if (off > size || n > size - off) return false;
    std::memcpy(buf, data + off, n);
    return true;
  };
  return FindWaveChunks(ReadAt(read), size, out, error);
}

bool ParseWaveFormat(const uint8_t* fmt, size_t size, WaveFormat& out) {
  if (size < 16) return false;
  out.formatTag = base::GetU16(fmt);
  out.channels = base::GetU16(fmt + 2);
  out.samplesPerSec = base::GetU32(fmt + 4);
  out.avgBytesPerSec = base::GetU32(fmt + 8);
  out.blockAlign = base::GetU16(fmt + 12);
  out.bitsPerSample = base::GetU16(fmt + 14);
  return true;
}

Pcm16 DecodeWavePcm16(const uint8_t* data, size_t size, const std::string& name) {
  WaveChunks c;
  std::string why;
  if (!FindWaveChunks(data, size, c, &why)) throw WaveError(name + ": " + why);
  WaveFormat f;
  if (!ParseWaveFormat(data + c.fmtOffset, c.fmtSize, f)) throw WaveError(name + ": format chunk too short");
  if (f.formatTag != 1) throw WaveError(name + ": not PCM (format " + std::to_string(f.formatTag) + ")");
  if (f.channels == 0 || f.samplesPerSec == 0) throw WaveError(name + ": no channels or a rate of 0");
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
    throw WaveError(name + ": " + std::to_string(f.bitsPerSample) + "-bit samples are not supported");
  const size_t bytes = f.bitsPerSample / 8;
  const size_t frame = bytes * f.channels;
  const size_t frames = c.dataSize / frame;
  const uint8_t* p = data + c.dataOffset;
  Pcm16 r;
  r.rate = f.samplesPerSec;
  r.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    int64_t sum = 0;
    for (size_t ch = 0; ch < f.channels; ++ch, p += bytes)
      sum += bytes == 2 ? int16_t(base::GetU16(p)) : (int(p[0]) - 128) * 256;
    r.samples[i] = int16_t(sum / int64_t(f.channels));
  }
  return r;
}

Pcm16 ReadWavePcm16(const std::string& path) {
  base::Bytes b = base::ReadFile(path);
  return DecodeWavePcm16(b.data(), b.size(), path);
}

base::Bytes MakeWavePcm16(uint32_t rate, const int16_t* samples, size_t count) {
  const uint32_t dataBytes = uint32_t(count * 2);
  base::ByteWriter w;
  w.Raw("RIFF");
  w.U32(36 + dataBytes);
  w.Raw("WAVE");
  w.Raw("fmt ");
  w.U32(16);
  w.U16(1);
  w.U16(1);
  w.U32(rate);
  w.U32(rate * 2);
  w.U16(2);
  w.U16(16);
  w.Raw("data");
  w.U32(dataBytes);
  for (size_t i = 0; i < count; ++i) w.I16(samples[i]);
  return std::move(w.Data());
}

void WriteWavePcm16(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples) {
  base::WriteFileAtomic(path, MakeWavePcm16(rate, samples));
}

}  // namespace wave
