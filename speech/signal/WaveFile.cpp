/*
 * Converts 8-bit and 16-bit PCM wave data into 16-bit mono samples and writes such samples back in
 * a plain wave form. The chunk walk takes its bytes through a callback, so a memory image and an
 * open file share one parser, and both paths pass the same format checks before a frame is
 * decoded. The reader's file position and its count of frames left move together, one Read after
 * another. The writer starts its buffer with room for the header, and the target appears only when
 * Finir has completed that header and renamed the temporary file.
 */
#include "speech/signal/WaveFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace wave {

namespace {

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The format record's checks, with the messages naming the file.
WaveFormat CheckFormat(const uint8_t* fmt, size_t size, const std::string& name) {
  WaveFormat f;
  if (!ParseWaveFormat(fmt, size, f)) throw WaveError(name + ": format chunk too short");
  if (f.formatTag != 1) throw WaveError(name + ": not PCM (format " + std::to_string(f.formatTag) + ")");
  // Callers divide by FrameBytes of the accepted record, so refusing 0 channels here and odd
  // sample sizes below keeps that divisor at 1 or more.
  if (f.channels == 0 || f.samplesPerSec == 0) throw WaveError(name + ": no channels or a rate of 0");
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
    throw WaveError(name + ": " + std::to_string(f.bitsPerSample) + "-bit samples are not supported");
  return f;
}

// Computed from sample size and channels, not from the record's blockAlign, which is never
// compared with them: 16-bit stereo gives 4.
size_t FrameBytes(const WaveFormat& f) { return size_t(f.bitsPerSample / 8) * f.channels; }

// `frames` frames of data into mono samples: channels are averaged, 8-bit samples centred.
void DecodeFrames(const uint8_t* p, size_t frames, const WaveFormat& f, int16_t* out) {
  if (frames == 0) return;  // an empty buffer may have no address at all
  const size_t bytes = f.bitsPerSample / 8;
  if (bytes == 2 && f.channels == 1) {
    if (kLittleEndian)
      std::memcpy(out, p, frames * 2);
    else
      for (size_t i = 0; i < frames; ++i) out[i] = int16_t(base::GetU16(p + 2 * i));
    return;
  }
  for (size_t i = 0; i < frames; ++i) {
    int64_t sum = 0;
    // p runs through the interleaved channels and so stands on the next frame when the loop ends.
    // Unsigned 8-bit values are scaled to the 16-bit range: 0 gives -32768, 128 gives 0 and 255
    // gives 32512.
    for (size_t ch = 0; ch < f.channels; ++ch, p += bytes)
      sum += bytes == 2 ? int16_t(base::GetU16(p)) : (int(p[0]) - 128) * 256;
    // The division truncates toward zero, so 100 and -101 average to 0.
    out[i] = int16_t(sum / int64_t(f.channels));
  }
}

void PutHeader(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 1000 samples make 2000 data bytes, a size of
  // 2036 and a file of 2044.
  base::PutU32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  base::PutU32(h + 16, 16);
  base::PutU16(h + 20, 1);
  base::PutU16(h + 22, 1);
  base::PutU32(h + 24, rate);
  base::PutU32(h + 28, rate * 2);
  base::PutU16(h + 32, 2);
  base::PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  base::PutU32(h + 40, dataBytes);
}

// Samples as little-endian bytes.
void PutSamples(uint8_t* p, const int16_t* samples, size_t count) {
  if (count == 0) return;
  if (kLittleEndian)
    std::memcpy(p, samples, count * 2);
  else
    for (size_t i = 0; i < count; ++i) base::PutU16(p + 2 * i, uint16_t(samples[i]));
}

}  // namespace

// The walk ends at the first data chunk, so the format chunk must precede it; if several do, the
// last one counts. A failed walk may already have set the format fields of out.
bool FindWaveChunks(const ReadAt& read, uint64_t size, WaveChunks& out, std::string* error) {
  uint8_t head[12];
  if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  // The RIFF size may be wrong in files written by streaming tools: the file's own size bounds it.
  uint64_t end = size;
  // Widened before the addition, so a stated size of 0xFFFFFFFF does not wrap. A stated size of 0
  // gives 8, which is below 12 and therefore ignored.
  const uint64_t riffEnd = uint64_t(base::GetU32(head + 4)) + 8;
  if (riffEnd >= 12 && riffEnd < end) end = riffEnd;
  bool haveFmt = false;
  uint64_t pos = 12;
  // A header must fit whole before end, which also keeps `left` from wrapping below; fewer than 8
  // trailing bytes simply end the walk.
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
    // Testing off first keeps size - off from wrapping, and no sum of off and n is formed that
    // could overflow.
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
  const WaveFormat f = CheckFormat(data + c.fmtOffset, c.fmtSize, name);
  Pcm16 r;
  r.rate = f.samplesPerSec;
  // The integer division drops an incomplete last frame: 1002 bytes of 4-byte frames give 250
  // samples.
  r.samples.resize(c.dataSize / FrameBytes(f));
  DecodeFrames(data + c.dataOffset, r.samples.size(), f, r.samples.data());
  return r;
}

Pcm16 ReadWavePcm16(const std::string& path) {
  Pcm16Reader in(path);
  Pcm16 r;
  r.rate = in.Rate();
  r.samples.resize(in.Count());
  // Read may deliver fewer samples than Count() if the file shrinks meanwhile, so the vector is
  // trimmed to what came.
  r.samples.resize(in.Read(r.samples.data(), r.samples.size()));
  return r;
}

base::Bytes MakeWavePcm16(uint32_t rate, const int16_t* samples, size_t count) {
  base::Bytes b(44 + count * 2);
  PutHeader(b.data(), rate, uint32_t(count * 2));
  PutSamples(b.data() + 44, samples, count);
  return b;
}

void WriteWavePcm16(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples) {
  base::WriteFileAtomic(path, MakeWavePcm16(rate, samples));
}

Pcm16Reader::Pcm16Reader(const std::string& path) : file_(path, base::File::modeRead) {
  const int fd = file_.Descriptor();
  auto read = [&](uint64_t off, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
      // pread leaves the file position alone and may return less than asked, hence the loop; an
      // end of file before n bytes counts as failure.
      const ssize_t r = ::pread(fd, static_cast<uint8_t*>(buf) + got, n - got, off_t(off + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += size_t(r);
    }
    return true;
  };
  WaveChunks c;
  std::string why;
  if (!FindWaveChunks(ReadAt(read), file_.GetLength(), c, &why)) throw WaveError(path + ": " + why);
  uint8_t fmt[16] = {};
  // At most 16 bytes are fetched because ParseWaveFormat looks no further. CheckFormat still
  // receives the stated size, so a shorter chunk is refused rather than read as zeros.
  const size_t fmtBytes = std::min<size_t>(c.fmtSize, sizeof fmt);
  if (!read(c.fmtOffset, fmt, fmtBytes)) throw WaveError(path + ": format chunk too short");
  format_ = CheckFormat(fmt, c.fmtSize, path);
  count_ = left_ = c.dataSize / FrameBytes(format_);
  dataOffset_ = c.dataOffset;
  // Read continues from the current file position, which the pread calls above did not set.
  file_.Seek(int64_t(c.dataOffset), base::File::begin);
}

Pcm16Reader::~Pcm16Reader() {
  if (map_) ::munmap(map_, mapLength_);
}

const int16_t* Pcm16Reader::Map() {
  if (FrameBytes(format_) != 2 || !kLittleEndian || dataOffset_ % 2 != 0) return nullptr;
  // Null means that no mapping is available, so an empty sound answers the address of a static
  // sample instead.
  static const int16_t none = 0;
  if (count_ == 0) return &none;
  if (!map_) {
    // The pages come from the file cache, all entered at once, instead of fresh memory filled by copy.
    const size_t length = dataOffset_ + count_ * 2;
    // The mapping starts at file offset 0 because mmap wants a page-aligned offset, which the
    // start of the data rarely is; dataOffset_ is added to the result. A failure is also answered
    // with null.
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file_.Descriptor(), 0);
    if (p == MAP_FAILED) return nullptr;
    map_ = p;
    mapLength_ = length;
  }
  return reinterpret_cast<const int16_t*>(static_cast<const uint8_t*>(map_) + dataOffset_);
}

size_t Pcm16Reader::Read(int16_t* dst, size_t n) {
  const size_t frame = FrameBytes(format_);
  size_t done = 0;
  // Stopping at left_ keeps chunks that follow the sound data from being decoded as samples.
  n = std::min(n, left_);
  while (done < n) {
    // At most 65536 frames per pass, which bounds buffer_ however large n is.
    const size_t want = std::min(n - done, size_t(1) << 16);
    size_t got;
    if (frame == 2 && kLittleEndian) {  // straight into the samples
      got = file_.Read(dst + done, want * 2) / 2;
    } else {
      buffer_.resize(want * frame);
      got = file_.Read(buffer_.data(), buffer_.size()) / frame;
      DecodeFrames(buffer_.data(), got, format_, dst + done);
    }
    done += got;
    left_ -= got;
    if (got < want) {  // the file was cut while read
      // Later calls then answer 0 at once instead of trying the missing part again.
      left_ = 0;
      break;
    }
  }
  return done;
}

Pcm16Writer::Pcm16Writer(const std::string& path, uint32_t rate) : path_(path), tmp_(path + ".tmp-XXXXXX"), rate_(rate) {
  // The X's in tmp_ are replaced in place by the name actually created, which the later chmod,
  // unlink and rename rely on.
  const int fd = ::mkostemp(tmp_.data(), O_CLOEXEC);
  if (fd < 0) base::FileException::ThrowErrno(errno, path_);
  ::close(fd);
  // Keep the mode of the file being replaced, else a new file's.
  struct stat st;
  ::chmod(tmp_.c_str(), ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : base::NewFileMode());
  base::FileException e(base::FileException::none);
  // A constructor that throws gets no destructor call, so the temporary file has to be removed
  // here.
  if (!file_.TryOpen(tmp_, base::File::modeWrite, &e)) {
    ::unlink(tmp_.c_str());
    base::FileException::ThrowErrno(int(e.m_lOsError), path_);
  }
  buffer_.assign(44, 0);  // the header, completed by Finir
}

Pcm16Writer::~Pcm16Writer() {
  if (!done_) {
    file_.Close();
    ::unlink(tmp_.c_str());
  }
}

void Pcm16Writer::Vider() {
  try {
    file_.Write(buffer_.data(), buffer_.size());
  } catch (const base::FileException& e) {
    // Rethrown so that the error names the target the caller knows, not the temporary file.
    base::FileException::ThrowErrno(int(e.m_lOsError), path_);
  }
  buffer_.clear();
}

void Pcm16Writer::Write(const int16_t* samples, size_t count) {
  const size_t at = buffer_.size();
  buffer_.resize(at + count * 2);
  PutSamples(buffer_.data() + at, samples, count);
  count_ += count;
  // Small writes are gathered into pieces of at least 64 KiB. The first piece includes the 44
  // header bytes, so it is due at 32746 samples.
  if (buffer_.size() >= (size_t(1) << 16)) Vider();
}

void Pcm16Writer::Finir() {
  if (done_) return;
  // Even with no samples written, this puts the blank header into the file before the real one
  // overwrites it.
  Vider();
  uint8_t h[44];
  PutHeader(h, rate_, uint32_t(count_ * 2));
  try {
    file_.Seek(0, base::File::begin);
    file_.Write(h, sizeof h);
    file_.Close();
  } catch (const base::FileException& e) {
    base::FileException::ThrowErrno(int(e.m_lOsError), path_);
  }
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) base::FileException::ThrowErrno(errno, path_);
  // Set only after the rename succeeded: after any earlier failure the destructor still removes
  // the temporary file.
  done_ = true;
}

}  // namespace wave
