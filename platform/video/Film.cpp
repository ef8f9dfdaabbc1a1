/*
 * Loads FFmpeg at run time and uses it to turn a film into a sound track decoded in one go and
 * pictures decoded ahead on a worker thread. Open reads the file through two containers: the
 * worker keeps one for pictures, and DecodeSound opens another, so the two never share a read
 * position. Finished pictures pass through a locked queue; TakeDuePictures and Seek move them into
 * shown_, which the drawing methods read. RawPosition gives the time that decides which picture is
 * due, from the sound device while it plays and otherwise from the clock. Close must join the
 * worker before the decoding state is freed, and a failed Open passes through it as well.
 */
#include "platform/video/Film.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <dlfcn.h>

#include "platform/audio/SdlDevice.h"
#include "platform/base/Clock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace video {

namespace {

// FFmpeg's libraries open with the first film. Linked in, they and the hundred-odd libraries they
// need were loaded at every start of the program (about a tenth of a second before its first line
// ran), for a screen that most runs never open. Each call below goes through a pointer of the same
// name, which hides the library's own declaration.
#define VLS_FFMPEG_CALLS(X)                                                                            \
  X(av_channel_layout_copy) X(av_channel_layout_uninit) X(av_find_best_stream) X(av_frame_alloc)        \
  X(av_frame_free) X(av_frame_move_ref) X(av_frame_unref) X(av_guess_frame_rate) X(av_log_set_level)   \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_rescale_q)             \
  X(av_seek_frame) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_flush_buffers)                   \
  X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)    \
  X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info) \
  X(avformat_open_input) X(avformat_seek_file) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)       \
  X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

// decltype takes the type from the library's header, so a pointer cannot disagree with the
// declaration it hides. The pointers stay null until LoadFfmpeg fills them, so no FFmpeg call may
// be made before it has returned null.
#define VLS_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
VLS_FFMPEG_CALLS(VLS_FFMPEG_POINTER)
#undef VLS_FFMPEG_POINTER

// The libraries of the versions the program was built with; null when all of them are there,
// else what is missing. Nothing here is destroyed at exit, which a load under way may outlast.
const char* LoadFfmpeg() {
  // A second caller blocks in call_once until the first load is finished, which is how a film
  // opened during the preload waits for it. The outcome is kept for good: after a failure the load
  // is not tried again.
  static std::once_flag once;
  static const char* missing = nullptr;
  std::call_once(once, [] {
    std::vector<void*> libs;
    for (const char* soname : {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                               "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                               "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                               "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                               "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)}) {
      // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at some
      // later call. RTLD_LOCAL keeps the libraries' names out of the program's global scope, so
      // they must be fetched with dlsym.
      void* h = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
      if (!h) {
        missing = soname;
        return;
      }
      libs.push_back(h);
    }
    // Each name is looked up in every library (they stay loaded for the program's life).
    auto find = [&libs](const char* name) -> void* {
      for (void* h : libs)
        if (void* f = ::dlsym(h, name)) return f;
      return nullptr;
    };
// The return leaves the lambda at the first name not found, so later pointers stay null. The
// non-null answer of LoadFfmpeg is what keeps Open from going on to use them.
#define VLS_FFMPEG_FIND(name)                                     \
  name = reinterpret_cast<decltype(name)>(find(#name));           \
  if (!name) {                                                    \
    missing = #name;                                              \
    return;                                                       \
  }
    VLS_FFMPEG_CALLS(VLS_FFMPEG_FIND)
#undef VLS_FFMPEG_FIND
  });
  return missing;
}

std::future<void>& Preloading() {
  static std::future<void> f;  // its destructor waits for the thread
  return f;
}

using SteadyClock = std::chrono::steady_clock;

// Bounds the memory held in the queue: a picture of the largest size, 4096 x 4096 x 3 bytes, takes
// 48 MiB, so a full queue holds 288 MiB.
constexpr size_t kAhead = 6;            // pictures decoded ahead of the one shown
constexpr int kOpenSeconds = 8;         // a container that takes longer to open is refused
constexpr int kSeekWaitMs = 3000;       // longest wait for the picture of a seek
constexpr int kCatchUpWaitMs = 250;     // longest wait for the worker to reach the position
constexpr int64_t kMaxLengthMs = 4LL * 3600 * 1000;
// An hour at 22050 samples a second is 79,380,000 samples, or about 159 MB as 16-bit mono.
constexpr int64_t kMaxSoundMs = 3600LL * 1000;  // the sound decoded of one film, at most
// Limits the turns NextFrame spends on one picture, so a stream that yields none ends instead of
// being read without limit.
constexpr int kMaxPacketsPerPicture = 20000;

std::string AvText(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

// Interrupts FFmpeg's blocking reads once the deadline passed or the film is being closed.
struct Interrupt {
  SteadyClock::time_point deadline = SteadyClock::time_point::max();
  std::atomic<bool>* stop = nullptr;
  static int Callback(void* p) {
    auto* i = static_cast<Interrupt*>(p);
    if (i->stop && i->stop->load()) return 1;
    return SteadyClock::now() > i->deadline ? 1 : 0;
  }
};

// Opens a container with its stream information; null with `err` on failure.
AVFormatContext* OpenContainer(const std::string& path, Interrupt* interrupt, int* err) {
  // The context is allocated by hand because the interrupt callback has to be in place before
  // avformat_open_input, which may already block.
  AVFormatContext* fmt = avformat_alloc_context();
  if (!fmt) {
    *err = AVERROR(ENOMEM);
    return nullptr;
  }
  fmt->interrupt_callback.callback = &Interrupt::Callback;
  fmt->interrupt_callback.opaque = interrupt;
  interrupt->deadline = SteadyClock::now() + std::chrono::seconds(kOpenSeconds);
  int r = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
  if (r < 0) {
    *err = r;
    return nullptr;  // avformat_open_input frees the context on failure
  }
  r = avformat_find_stream_info(fmt, nullptr);
  interrupt->deadline = SteadyClock::time_point::max();
  if (r < 0) {
    avformat_close_input(&fmt);
    *err = r;
    return nullptr;
  }
  return fmt;
}

// The container's start in milliseconds: start_time counts microseconds, so 1,400,000 gives 1400.
// Pictures and sound both subtract it, which gives them the same zero.
int64_t StartOf(const AVFormatContext* fmt) {
  return fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time / (AV_TIME_BASE / 1000) : 0;
}

// Sound without a stretcher: resampled (the pitch drops with the speed).
std::vector<int16_t> Resample(const std::vector<int16_t>& in, double speed) {
  // At speed 0.5, 1000 samples become 2000 and out[3] is in[1]. SetSpeed keeps the speed at 0.1 or
  // more, so the division is sound; an index that rounding pushes past the input reads as silence.
  size_t n = size_t(std::llround(double(in.size()) / speed));
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    size_t j = size_t(double(i) * speed);
    out[i] = j < in.size() ? in[j] : 0;
  }
  return out;
}

// Marks an unfilled entry of the inverse table. An 8-bit pixel holds indexes up to 255, so no
// usable index equals it.
constexpr uint16_t kUnknown = 0xFFFF;

// The entry of `pal` nearest to a colour of 5 bits a channel.
uint16_t Nearest(const std::vector<gfx::RgbQuad>& pal, int r, int g, int b) {
  // The low three bits are dropped because the result is stored under a 5-bit key; otherwise the
  // first pixel to ask would decide for all colours sharing it. The rest is spread back over
  // 0..255: 200 gives 25, then 205.
  const int cr = (r >> 3) * 255 / 31, cg = (g >> 3) * 255 / 31, cb = (b >> 3) * 255 / 31;
  // The starting distance exceeds the largest possible one, 3 * 255 * 255 = 195,075. Ties keep the
  // lower index, and an empty palette answers 0.
  int best = 0, bestD = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    const int dr = cr - pal[i].red, dg = cg - pal[i].green, db = cb - pal[i].blue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = int(i);
    }
  }
  return uint16_t(best);
}

}  // namespace

const char* FilmErrorName(FilmError e) {
  switch (e) {
    case FilmError::none: return "none";
    case FilmError::fileNotFound: return "file not found";
    case FilmError::notAFilm: return "not a film";
    case FilmError::noPicture: return "no picture";
    case FilmError::tooLarge: return "picture too large";
  }
  return "?";
}

// The decoding worker: owns its container, decoder and scaler; meets the user-interface thread
// only through the queue and the seek request below, under `mutex`.
struct Film::Worker {
  struct Queued {
    int64_t startMs = 0;
    std::vector<uint8_t> rgb;
  };

  // Open fills the decoding fields before the thread starts; from then on the worker thread alone
  // uses them, so they need no lock. The fields from `queue` to `seekTarget` are shared and need
  // `mutex`.
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* pending = nullptr;  // a frame decoded while checking a seek, shown next
  bool hasPending = false;
  int stream = -1;
  AVRational timeBase{1, 1000};
  int64_t startMs = 0;
  int width = 0, height = 0;
  double frameMs = 40;
  // Time of the latest decoded frame, from which a frame without a time stamp gets its own.
  int64_t lastMs = 0;
  // Set once the decoder has been told that no more packets come. Only the flush in SeekTo makes
  // it ready for packets again.
  bool drained = false;
  Interrupt interrupt;

  std::mutex mutex;
  std::condition_variable wake;   // to the worker
  std::condition_variable ready;  // to the user-interface thread
  std::deque<Queued> queue;
  // No further picture will come from the present place; the worker then sleeps until a seek or
  // the close.
  bool eof = false;
  // A seek raises seekGen and the worker copies the number it served into doneGen. While they
  // differ, the queue may still hold pictures of the old place and must not be used.
  int seekGen = 0, doneGen = 0;
  int64_t seekTarget = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  ~Worker() {
    {
      // Setting `stop` under the mutex keeps the wake-up from falling between the worker's check
      // of its condition and its sleep, which would leave join waiting forever.
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    // The thread must be gone before the frees below, as it uses all of these objects without a
    // lock. A read in progress is cut short by the interrupt callback. The frees accept null, so a
    // half-built worker can be destroyed too.
    if (thread.joinable()) thread.join();
    av_frame_free(&pending);
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(sws);
    avcodec_free_context(&codec);
    if (fmt) avformat_close_input(&fmt);
  }

  // Converts a stream time stamp to film time: with a time base of 1/90000 and a start of 1400 ms,
  // pts 126000 becomes 1400 - 1400 = 0.
  int64_t MsOf(int64_t pts) const { return av_rescale_q(pts, timeBase, AVRational{1, 1000}) - startMs; }

  // The next decoded frame into `frame`, its start in `ms`; false at the end of the stream.
  bool NextFrame(int64_t& ms) {
    // SeekTo has already decoded this frame to see where it landed, and lastMs still holds its
    // time. Handing it out first keeps it from being lost.
    if (hasPending) {
      av_frame_unref(frame);
      av_frame_move_ref(frame, pending);
      hasPending = false;
      ms = lastMs;
      return true;
    }
    for (int guard = 0; guard < kMaxPacketsPerPicture && !stop; ++guard) {
      int r = avcodec_receive_frame(codec, frame);
      if (r == 0) {
        int64_t pts = frame->best_effort_timestamp;
        // A frame without a stamp is placed one picture after the previous one: with 40 ms
        // pictures, 200 is followed by 240.
        ms = pts == AV_NOPTS_VALUE ? lastMs + int64_t(frameMs) : MsOf(pts);
        lastMs = ms;
        return true;
      }
      // EAGAIN means the decoder wants another packet. Any other error, or EAGAIN after draining
      // has begun, ends the stream.
      if (r != AVERROR(EAGAIN) || drained) return false;
      r = av_read_frame(fmt, packet);
      if (r < 0) {
        // An empty packet makes the decoder release the frames it still holds back. A read error
        // is treated like the end of the file, so those last pictures are shown in both cases.
        avcodec_send_packet(codec, nullptr);
        drained = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);  // damaged packets are skipped
      av_packet_unref(packet);
    }
    return false;
  }

  bool Convert(Queued& out) {
    // Checked for each frame, since a stream can change its picture size midway. The scaler's
    // output stays width x height, so the buffers keep the size that the drawing code counts on.
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide) return false;
    // The cached context is reused while size and format stay the same and replaced when they
    // change, so the returned pointer must be stored over the old one.
    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                               AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    out.rgb.assign(size_t(width) * height * 3, 0);
    uint8_t* dst[4] = {out.rgb.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding, width * 3 bytes each; PictureColor and DrawPicture compute
    // their offsets that way.
    int lines[4] = {width * 3, 0, 0, 0};
    return sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines) > 0;
  }

  // Back to the key picture before `target`: from a point early enough that the first picture
  // decoded starts at or before it (a container whose seek lands late is tried further back).
  void SeekTo(int64_t target) {
    // How far before the target each attempt aims, in ms; -1 means the start of the film. For a
    // target of 3000 the attempts aim at 3000, 2500, 1500 and 0, and the one at 0 is accepted
    // wherever it lands.
    const int64_t backs[] = {0, 500, 1500, 4000, -1};
    for (int64_t back : backs) {
      int64_t at = back < 0 ? 0 : std::max<int64_t>(0, target - back);
      int64_t ts = av_rescale_q(at + startMs, AVRational{1, 1000}, timeBase);
      int r = back < 0 ? -1 : av_seek_frame(fmt, stream, ts, AVSEEK_FLAG_BACKWARD);
      if (r < 0) {
        // Used when a seek failed or the last attempt is reached: first the start by time stamp,
        // then the first byte of the file if that fails as well. With nothing further back to try,
        // `back` becomes -1 so that the result is accepted.
        r = avformat_seek_file(fmt, stream, INT64_MIN, av_rescale_q(startMs, AVRational{1, 1000}, timeBase),
                               av_rescale_q(startMs, AVRational{1, 1000}, timeBase), 0);
        if (r < 0) av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE);
        back = -1;
      }
      // Without the flush the decoder would still give out frames from the old place, or, if
      // drained, refuse new packets.
      avcodec_flush_buffers(codec);
      drained = false;
      hasPending = false;
      // One picture early, so that a first frame without a stamp is taken to start at `at`.
      lastMs = at - int64_t(frameMs);
      int64_t ms = 0;
      if (!NextFrame(ms)) return;
      if (ms <= target || back < 0 || at == 0) {
        // The frame is kept for the next NextFrame call. `pending` is cleared first because
        // av_frame_move_ref overwrites its destination without releasing what it held.
        av_frame_unref(pending);
        av_frame_move_ref(pending, frame);
        hasPending = true;
        return;
      }
    }
  }

  void Run() {
    int64_t skipBefore = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      // The worker sleeps while the queue is full or the stream is over, but a seek or the close
      // wakes it in either state.
      wake.wait(lock, [&] { return stop || seekGen != doneGen || (!eof && queue.size() < kAhead); });
      if (stop) break;
      if (seekGen != doneGen) {
        // The number is copied because another seek may arrive while the lock is released. If
        // seekGen has become 5 while 4 was being served, doneGen becomes 4, the two still differ,
        // and the next turn seeks again.
        const int gen = seekGen;
        const int64_t target = seekTarget;
        queue.clear();
        eof = false;
        lock.unlock();
        SeekTo(target);
        lock.lock();
        skipBefore = target;
        doneGen = gen;
        continue;
      }
      const int gen = doneGen;
      // Decoding runs without the lock, so the user-interface thread can take queued pictures
      // meanwhile.
      lock.unlock();
      Queued q;
      bool got = false;
      int64_t ms = 0;
      // With a target of 1000 and 40 ms pictures, the one at 960 ends at 1000 and is skipped,
      // while one at 970 covers the target and is kept. A frame that cannot be converted is passed
      // over for the next.
      while (!stop && NextFrame(ms)) {
        // Pictures that end before the target of a seek are decoded only to reach it.
        if (ms + int64_t(frameMs) <= skipBefore) continue;
        q.startMs = ms;
        if (Convert(q)) {
          got = true;
          break;
        }
      }
      av_frame_unref(frame);
      lock.lock();
      // If a seek came in during decoding, both the picture and an end of stream belong to the old
      // place and are dropped.
      if (gen == seekGen && gen == doneGen) {
        if (got) {
          queue.push_back(std::move(q));
          // The target has been reached, so the skipping ends here.
          skipBefore = -1;
        } else {
          eof = true;
        }
      }
      // Sent at the end of the stream as well, since those who wait also watch `eof`.
      ready.notify_all();
    }
  }
};

Film::Film(DeviceFactory devices) : devices_(std::move(devices)) {}

Film::~Film() { Close(); }

void PreloadFilmLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      // The future has to be kept: dropping one made by std::async would wait for the load right
      // here. Its result needs no look, as Open calls LoadFfmpeg again and gets the remembered
      // answer.
      Preloading() = std::async(std::launch::async, [] { LoadFfmpeg(); });
    } catch (const std::system_error&) {
      // No thread to spare: the first film loads them.
    }
  });
}

bool Film::Fail(FilmError e, const std::string& detail) {
  // Close comes first because it also clears the error and its detail.
  Close();
  error_ = e;
  detail_ = detail;
  return false;
}

// Can be called in any state. The speed, the sound switch and the stretcher are left alone and
// apply to the next film.
void Film::Close() {
  StopSound();
  if (device_) device_->Close();
  device_.reset();
  deviceOpen_ = false;
  worker_.reset();
  open_ = false;
  playing_ = ended_ = false;
  heldMs_ = 0;
  width_ = height_ = 0;
  lengthMs_ = 0;
  frameMs_ = 40;
  sound_.clear();
  soundEndMs_ = 0;
  stretched_.clear();
  // No permitted speed is 0, so the next film cannot be given the stretched sound of this one.
  stretchedSpeed_ = 0;
  shown_.clear();
  shownStart_ = -1;
  error_ = FilmError::none;
  detail_.clear();
}

bool Film::Open(const std::string& path) {
  Close();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return Fail(FilmError::fileNotFound, path);
  if (const char* missing = LoadFfmpeg())
    return Fail(FilmError::notAFilm, std::string("FFmpeg cannot be loaded: ") + missing);
  av_log_set_level(AV_LOG_QUIET);

  auto w = std::make_unique<Worker>();
  // Set before the container opens, because the callback reads it from the first blocking call on.
  w->interrupt.stop = &w->stop;
  int err = 0;
  w->fmt = OpenContainer(path, &w->interrupt, &err);
  if (!w->fmt) return Fail(FilmError::notAFilm, AvText(err));
  const AVCodec* decoder = nullptr;
  w->stream = av_find_best_stream(w->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (w->stream < 0 || !decoder) return Fail(FilmError::noPicture, AvText(w->stream));
  AVStream* st = w->fmt->streams[w->stream];
  const AVCodecParameters* par = st->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide)
    return Fail(FilmError::tooLarge, std::to_string(par->width) + "x" + std::to_string(par->height));
  w->codec = avcodec_alloc_context3(decoder);
  if (!w->codec || avcodec_parameters_to_context(w->codec, par) < 0) return Fail(FilmError::noPicture, "decoder");
  // Keeps the decoder from starting threads of its own.
  w->codec->thread_count = 1;
  if ((err = avcodec_open2(w->codec, decoder, nullptr)) < 0) return Fail(FilmError::noPicture, AvText(err));
  w->packet = av_packet_alloc();
  w->frame = av_frame_alloc();
  w->pending = av_frame_alloc();
  if (!w->packet || !w->frame || !w->pending) return Fail(FilmError::notAFilm, "memory");

  width_ = w->width = par->width;
  height_ = w->height = par->height;
  w->timeBase = st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, 90000};
  w->startMs = StartOf(w->fmt);
  AVRational rate = av_guess_frame_rate(w->fmt, st, nullptr);
  if (rate.num > 0 && rate.den > 0) {
    double fps = av_q2d(rate);
    // A rate outside 1 to 240 is taken as unknown and leaves the 40 ms set by Close. A rate of 25
    // gives 40 ms, and 30000/1001 gives about 33.37 ms.
    if (fps >= 1 && fps <= 240) frameMs_ = 1000.0 / fps;
  }
  w->frameMs = frameMs_;
  // Makes a first picture without a time stamp start at 0.
  w->lastMs = -int64_t(frameMs_);
  int64_t length = w->fmt->duration > 0 ? w->fmt->duration / (AV_TIME_BASE / 1000) : 0;
  if (length <= 0 && st->duration > 0) length = av_rescale_q(st->duration, w->timeBase, AVRational{1, 1000});
  lengthMs_ = std::clamp<int64_t>(length, 0, kMaxLengthMs);

  worker_ = std::move(w);
  // The worker must be complete by now, since its decoding fields are read without a lock from
  // here on. It fills the queue while DecodeSound below keeps this thread busy.
  worker_->thread = std::thread([this] { worker_->Run(); });
  open_ = true;

  // The packets' own times tell the length better than the container's header.
  const int64_t scanned = DecodeSound(path);
  soundEndMs_ = int64_t(sound_.size()) * 1000 / kSoundRate;
  // DecodeSound has used the header's length as its limit, so the length may be replaced only
  // after it has run.
  if (scanned > 0) lengthMs_ = std::min(scanned, kMaxLengthMs);
  if (lengthMs_ == 0) lengthMs_ = soundEndMs_;
  device_ = devices_ ? devices_() : std::make_unique<audio::SdlDevice>();
  // A film without sound does not open the device. If opening fails, the film still plays, on the
  // clock.
  deviceOpen_ = device_ && HasSound() && device_->Open(audio::PcmFormat{kSoundRate, 1, 16});

  // The first picture, so that a film shows something as soon as it is open.
  TakeDuePictures(0, kSeekWaitMs);
  if (!HasPicture()) return Fail(FilmError::notAFilm, "no picture decoded");
  return true;
}

// The whole sound track as 16-bit mono at kSoundRate, placed by its first time stamp. Answers
// where the last packet of the picture or sound stream ends (ms; 0 when unknown).
int64_t Film::DecodeSound(const std::string& path) {
  Interrupt interrupt;
  int err = 0;
  AVFormatContext* fmt = OpenContainer(path, &interrupt, &err);
  if (!fmt) return 0;
  const int pictures = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int64_t endMs = 0;
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool ok = stream >= 0 && decoder && packet && frame;
  if (ok) {
    codec = avcodec_alloc_context3(decoder);
    ok = codec && avcodec_parameters_to_context(codec, fmt->streams[stream]->codecpar) >= 0;
  }
  if (ok) {
    codec->thread_count = 1;
    ok = avcodec_open2(codec, decoder, nullptr) >= 0 && codec->sample_rate > 0 && codec->sample_rate <= 384000 &&
         codec->ch_layout.nb_channels > 0 && codec->ch_layout.nb_channels <= 16;
  }
  AVChannelLayout inLayout{};
  int inRate = 0, inFormat = -1;
  if (ok) {
    inRate = codec->sample_rate;
    inFormat = codec->sample_fmt;
    // Copied because the decoder's own layout can change with the stream, while the frames must be
    // compared with the one the resampler was built for.
    ok = av_channel_layout_copy(&inLayout, &codec->ch_layout) >= 0;
  }
  if (ok) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    ok = swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, kSoundRate, &codec->ch_layout, codec->sample_fmt,
                             codec->sample_rate, 0, nullptr) >= 0 &&
         swr_init(swr) >= 0;
  }
  // Keeps the latest packet end seen. With a time base of 1/90000, pts 900000 and duration 3600
  // end at 10040 ms, less the container's start. The sound stream counts only if it can be
  // decoded.
  auto note = [&](const AVPacket* p) {
    if (p->stream_index != pictures && p->stream_index != (ok ? stream : -1)) return;
    if (p->pts == AV_NOPTS_VALUE || p->pts > (int64_t(1) << 50)) return;
    const AVRational ptb = fmt->streams[p->stream_index]->time_base;
    if (ptb.num <= 0 || ptb.den <= 0) return;
    endMs = std::max(endMs, av_rescale_q(p->pts + std::max<int64_t>(0, p->duration), ptb, AVRational{1, 1000}) - StartOf(fmt));
  };
  const AVRational tb = ok ? fmt->streams[stream]->time_base : AVRational{1, 1000};
  const int64_t startMs = StartOf(fmt);
  // Two seconds above the announced length, at most an hour: 10000 ms allows 12000 * 22050 / 1000
  // = 264,600 samples.
  const size_t maxSamples = size_t(std::min<int64_t>(lengthMs_ > 0 ? lengthMs_ + 2000 : kMaxSoundMs, kMaxSoundMs) * kSoundRate / 1000);
  bool placed = false;
  std::vector<int16_t> out;
  auto take = [&](AVFrame* f) {
    if (!placed && f && f->pts != AV_NOPTS_VALUE && tb.num > 0 && tb.den > 0) {
      int64_t ms = av_rescale_q(f->pts, tb, AVRational{1, 1000}) - startMs;
      // A track that begins late gets silence in front, so that its sample index matches film
      // time: 500 ms gives 11025 zeros. Starts of ten seconds or more are not padded. Later frames
      // are appended without regard to their stamps.
      if (ms > 0 && ms < 10000) out.assign(size_t(ms * kSoundRate / 1000), 0);
    }
    placed = true;
    // Estimated output plus a margin for samples the resampler held from earlier frames: 1152
    // samples at 44100 give 576 + 256 = 832. The buffer grows by this much and is cut back to what
    // was written.
    int room = f ? int(int64_t(f->nb_samples) * kSoundRate / std::max(1, f->sample_rate) + 256) : 4096;
    if (room <= 0 || room > (1 << 22)) return;
    size_t at = out.size();
    out.resize(at + size_t(room));
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    int n = swr_convert(swr, dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, f ? f->nb_samples : 0);
    out.resize(at + size_t(std::max(0, n)));
  };
  if (packet) {
    // One limit for the whole scan. Once it has passed, reads fail, the loop ends, and the sound
    // decoded so far is kept.
    interrupt.deadline = SteadyClock::now() + std::chrono::seconds(30);
    while (out.size() < maxSamples && av_read_frame(fmt, packet) >= 0) {
      note(packet);
      // The decoder is emptied after each packet, since it may refuse the next one while frames
      // are waiting.
      if (ok && packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
        while (avcodec_receive_frame(codec, frame) == 0 && out.size() < maxSamples) {
          // The resampler was set up for the stream's first format: frames that change it are left out.
          if (frame->ch_layout.nb_channels == inLayout.nb_channels && frame->sample_rate == inRate &&
              frame->format == inFormat && frame->nb_samples > 0)
            take(frame);
          av_frame_unref(frame);
        }
      av_packet_unref(packet);
    }
    // Makes the decoder release its last frames, which the loop below collects.
    if (ok) avcodec_send_packet(codec, nullptr);
    while (ok && avcodec_receive_frame(codec, frame) == 0 && out.size() < maxSamples) {
      if (frame->ch_layout.nb_channels == inLayout.nb_channels && frame->sample_rate == inRate &&
          frame->format == inFormat && frame->nb_samples > 0)
        take(frame);
      av_frame_unref(frame);
    }
    if (ok && placed) take(nullptr);  // what the resampler still holds
    if (out.size() > maxSamples) out.resize(maxSamples);
  }
  av_channel_layout_uninit(&inLayout);
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&fmt);
  sound_ = std::move(out);
  return endMs;
}

// Shows the last picture due at `position` and drops the earlier ones. With pictures at 0, 40 and
// 80 and a position of 50, it takes 0 and 40 and leaves 80. With waitMs 0 it uses what is already
// queued.
void Film::TakeDuePictures(int64_t position, int waitMs) {
  if (!worker_) return;
  Worker& w = *worker_;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  std::unique_lock<std::mutex> lock(w.mutex);
  while (true) {
    if (w.seekGen == w.doneGen) {
      bool moved = false;
      // The first picture is shown whatever its time: it is the one the film starts with.
      while (!w.queue.empty() && (w.queue.front().startMs <= position || shownStart_ < 0)) {
        shown_ = std::move(w.queue.front().rgb);
        shownStart_ = w.queue.front().startMs;
        w.queue.pop_front();
        moved = true;
      }
      // The worker may be asleep on a full queue and has to learn that there is room.
      if (moved) w.wake.notify_all();
      // A later picture left in the queue proves that the one shown is the right one. An empty
      // queue proves nothing until the stream is over, hence the wait.
      if (!w.queue.empty() || w.eof) return;
    }
    if (w.ready.wait_until(lock, deadline) == std::cv_status::timeout) return;
  }
}

// Not a plain getter: the first call after the sound has run out moves the film from the device to
// the clock.
int64_t Film::RawPosition() {
  if (!playing_) return heldMs_;
  if (IsSoundClock() && !soundRanOut_) {
    uint64_t frames = 0;
    device_->GetPosition(frames);
    // The device counts frames of the stretched sound, so they are scaled back by the speed: 22050
    // frames at speed 0.5 are 500 ms of film.
    if (frames < soundFrames_) return std::min(heldMs_ + int64_t(double(frames) * 1000.0 * speed_ / kSoundRate), lengthMs_);
    // Past the sound's end the film goes on on the clock.
    soundRanOut_ = true;
    // heldMs_ moves to where the sound ended and the clock restarts from there, so the position
    // runs on without a jump.
    heldMs_ += int64_t(double(soundFrames_) * 1000.0 * speed_ / kSoundRate);
    wallStart_ = base::clock().NowMs();
  }
  return std::min(heldMs_ + int64_t(double(base::clock().NowMs() - wallStart_) * speed_), lengthMs_);
}

// Also does the stopping when the end is reached, and the answer then holds until Seek or Close.
bool Film::AtEnd() {
  if (!open_) return false;
  if (!ended_) {
    const int64_t p = RawPosition();
    if (p >= lengthMs_) {
      ended_ = true;
    } else if (playing_) {
      // Takes due pictures even if nobody calls UpdatePicture, since the queue must be empty
      // before the end can be seen. It locks the worker's mutex itself, so it has to run before
      // the lock below.
      TakeDuePictures(p, 0);
      std::lock_guard<std::mutex> lock(worker_->mutex);
      const bool streamOver = worker_->eof && worker_->queue.empty() && worker_->seekGen == worker_->doneGen;
      // The sound is padded to the announced length; the stream may end before it.
      ended_ = streamOver && shownStart_ >= 0 && p >= shownStart_ + int64_t(frameMs_) &&
               (!IsSoundClock() || p >= soundEndMs_);
    }
    if (ended_) {
      StopSound();
      playing_ = false;
      heldMs_ = lengthMs_;
    }
  }
  return ended_;
}

int64_t Film::Position() {
  if (!open_) return 0;
  if (AtEnd()) return lengthMs_;
  return std::clamp<int64_t>(RawPosition(), 0, lengthMs_);
}

void Film::Play() {
  if (!open_ || playing_ || AtEnd()) return;
  playing_ = true;
  StartSound(heldMs_);
}

void Film::Pause() {
  if (!playing_) return;
  // The position must be read while playing_ is still set and before the device is reset;
  // afterwards the elapsed time is gone.
  heldMs_ = std::clamp<int64_t>(RawPosition(), 0, lengthMs_);
  playing_ = false;
  StopSound();
}

// On failure the position still moves to the target and the old picture stays; playing resumes
// there if it was on.
bool Film::Seek(int64_t ms) {
  if (!open_) return false;
  const bool was = playing_;
  if (was) StopSound();
  playing_ = false;
  ended_ = false;
  heldMs_ = std::clamp<int64_t>(ms, 0, lengthMs_);
  Worker& w = *worker_;
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    w.seekTarget = heldMs_;
    ++w.seekGen;
    w.wake.notify_all();
    // Equal numbers are required, so a picture from before the seek is not mistaken for the
    // answer. An end of stream also stops the wait, for a target behind the last picture.
    w.ready.wait_for(lock, std::chrono::milliseconds(kSeekWaitMs),
                     [&] { return w.seekGen == w.doneGen && (!w.queue.empty() || w.eof); });
    const bool got = w.seekGen == w.doneGen && !w.queue.empty();
    if (got) {
      shown_ = std::move(w.queue.front().rgb);
      shownStart_ = w.queue.front().startMs;
      w.queue.pop_front();
      w.wake.notify_all();
    }
    if (!got) {
      lock.unlock();
      if (was) {
        playing_ = true;
        StartSound(heldMs_);
      }
      return false;
    }
  }
  if (was) {
    playing_ = true;
    StartSound(heldMs_);
  }
  return true;
}

void Film::SetSpeed(double speed, bool sound) {
  speed = std::clamp(speed, 0.1, 2.0);
  if (speed == speed_ && sound == soundOn_) return;
  const bool was = playing_;
  // Pausing fixes the position at the old speed first. Changed while playing, the new speed would
  // be applied to the time already elapsed.
  Pause();
  speed_ = speed;
  soundOn_ = sound;
  if (was) Play();
}

const std::vector<int16_t>& Film::SoundForSpeed() {
  if (speed_ == 1.0) return sound_;
  if (stretchedSpeed_ != speed_) {
    stretched_ = stretcher_ ? stretcher_(sound_, speed_) : Resample(sound_, speed_);
    // Forces the exact length the position formulas assume, whatever the stretcher returned: 22050
    // samples at speed 0.5 must become 44100.
    stretched_.resize(size_t(std::llround(double(sound_.size()) / speed_)), 0);
    stretchedSpeed_ = speed_;
  }
  return stretched_;
}

void Film::StartSound(int64_t fromMs) {
  wallStart_ = base::clock().NowMs();
  // The clock is assumed first, and the device takes over only once its write has succeeded.
  soundRanOut_ = true;
  soundFrames_ = 0;
  if (!IsSoundClock()) return;
  const std::vector<int16_t>& s = SoundForSpeed();
  // An index into the stretched sound: 3000 ms at speed 0.5 lies 6000 ms in, at sample 132,300.
  // `fromMs` has to equal heldMs_, because RawPosition adds the device's progress to that.
  const size_t at = size_t(double(fromMs) / speed_ * kSoundRate / 1000.0);
  if (at < s.size() && device_->Write(reinterpret_cast<const uint8_t*>(s.data() + at), (s.size() - at) * 2)) {
    soundFrames_ = s.size() - at;
    soundRanOut_ = false;
  } else {
    device_->Reset();
  }
}

void Film::StopSound() {
  if (device_ && deviceOpen_) device_->Reset();
}

bool Film::UpdatePicture() {
  if (!open_) return false;
  // Noted before Position is called, since that can reach TakeDuePictures through AtEnd and
  // already change the picture.
  const int64_t before = shownStart_;
  TakeDuePictures(Position(), playing_ ? kCatchUpWaitMs : 0);
  return shownStart_ != before;
}

gfx::Color Film::PictureColor(int x, int y) const {
  if (shown_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return gfx::CLR_INVALID;
  const uint8_t* p = shown_.data() + (size_t(y) * width_ + x) * 3;
  return gfx::RGB(p[0], p[1], p[2]);
}

bool Film::DrawPicture(gfx::Img& target, const gfx::Rect& dst, const gfx::Rect& clip) const {
  if (shown_.empty() || dst.IsEmpty()) return false;
  const gfx::Rect r = dst.Intersect(clip).Intersect(target.GetRect());
  // Nothing visible still counts as drawn; false is kept for a missing picture or an empty
  // rectangle.
  if (r.IsEmpty()) return true;
  const int bpp = target.GetBitsPerPixel();
  if (bpp == 8) {
    const std::vector<gfx::RgbQuad>& pal = target.GetPalette();
    // The table is valid for one palette, so the colours are compared on each 8-bit draw. It is
    // mutable state behind a const method, so two threads must not draw the same film at once.
    const bool same = pal.size() == inverseFor_.size() &&
                      std::equal(pal.begin(), pal.end(), inverseFor_.begin(), [](const gfx::RgbQuad& a, const gfx::RgbQuad& b) {
                        return a.red == b.red && a.green == b.green && a.blue == b.blue;
                      });
    if (!same || inverse_.empty()) {
      // Filled on demand: a film uses few of the 32768 colours, and a new palette empties it.
      inverseFor_ = pal;
      inverse_.assign(32768, kUnknown);
    }
  }
  std::vector<int> columns(size_t(r.Width()));
  // Measured from dst.left and not from the clipped edge, so a partial redraw picks the same
  // source pixels as a full one. A 320-wide picture drawn 640 wide takes column 50 for x = 101.
  // The columns are worked out once because all rows share them.
  for (int x = r.left; x < r.right; ++x) columns[size_t(x - r.left)] = int(int64_t(x - dst.left) * width_ / dst.Width());
  for (int y = r.top; y < r.bottom; ++y) {
    const int sy = int(int64_t(y - dst.top) * height_ / dst.Height());
    const uint8_t* src = shown_.data() + size_t(sy) * width_ * 3;
    uint8_t* row = target.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const uint8_t* p = src + size_t(columns[size_t(x - r.left)]) * 3;
      const uint8_t cr = p[0], cg = p[1], cb = p[2];
      switch (bpp) {
        case 32:
          row[x * 4] = cb, row[x * 4 + 1] = cg, row[x * 4 + 2] = cr, row[x * 4 + 3] = 0;
          break;
        case 24:
          row[x * 3] = cb, row[x * 3 + 1] = cg, row[x * 3 + 2] = cr;
          break;
        case 16: {
          const uint16_t v = gfx::Pack565(cr, cg, cb);
          row[x * 2] = uint8_t(v & 0xFF), row[x * 2 + 1] = uint8_t(v >> 8);
          break;
        }
        case 8: {
          // Five bits a channel make the key: (200, 100, 50) gives 25, 12 and 6, so entry 25990.
          // `v` is a reference, so the colour found below is stored for later pixels.
          uint16_t& v = inverse_[size_t(((cr >> 3) << 10) | ((cg >> 3) << 5) | (cb >> 3))];
          if (v == kUnknown) v = Nearest(target.GetPalette(), cr, cg, cb);
          row[x] = uint8_t(v);
          break;
        }
        default:
          target.SetValue(x, y, target.ValueOf(gfx::RGB(cr, cg, cb)));
      }
    }
  }
  return true;
}

}  // namespace video
