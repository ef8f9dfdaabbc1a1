#pragma once
// A film: one engine that opens a video file (MPEG, AVI and whatever FFmpeg reads), plays its
// sound and hands out the picture that belongs to the moment being played.
//
// Model:
// - Threads. Every call comes from the user-interface thread. A film that is open has one worker
//   that reads and decodes the pictures ahead of the moment being played (a few pictures, never
//   more) and converts each into RGB. The worker touches no window and no sound device: it fills
//   a small queue under a lock, and the user-interface thread takes from it.
// - Sound. The sound track is decoded whole when the film is opened, as 16-bit mono at 22050
//   samples per second (speech films of a few minutes: about 2.6 MB a minute; at most an hour).
//   It is played through one `audio::Device`; for the slower speeds it is
//   first stretched by the installed `Stretcher` (pitch kept), else resampled.
// - The clock. While sound plays, the film's position is the device's position in the sound
//   (the picture follows the sound). Without sound (no track, no device, the silent speed, or past
//   the sound's end) the position runs on base::clock() at the film's speed. Paused or stopped, it holds still.
// - Pictures. The film owns its pictures. `UpdatePicture` moves to the picture whose time has come
//   (the last one starting at or before the position) and answers whether it changed;
//   `DrawPicture` converts it into any `gfx::Img` (a window's part of the framebuffer, a back
//   buffer), scaled to a rectangle: 16, 24 and 32 bits by packing, 8 bits and fewer by the
//   nearest colour of the target's colour table (so the 8-bit sets show it through the palette).
// - Seeking goes to the millisecond: the worker seeks back to the key picture before the target
//   and decodes forward to the picture that covers the target, and `Seek` waits for it (bounded).
// - The end. `AtEnd` answers true once the stream is over (the last picture has been shown for
//   its time and the sound has run out), whatever the length the container announced; the
//   position then reads as the length.
// - Damaged input never hangs: every wait is bounded, sizes are checked before anything is
//   allocated, and an error leaves the film closed with a reason.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Device.h"
#include "platform/gfx/Img.h"

namespace video {

// FFmpeg's libraries load with the first film (a tenth of a second). This starts loading them on a
// thread of its own, ahead of it; a film opened meanwhile waits for that load. The thread ends by
// itself, and the program waits for it when it ends.
void PreloadFilmLibraries();

enum class FilmError {
  none,
  fileNotFound,  // no such file
  notAFilm,      // the file is not a container FFmpeg can read, or it is damaged
  noPicture,     // no video stream, or no decoder for it
  tooLarge,      // picture size out of bounds
};

// Slows 16-bit mono sound down by 1/speed (speed below 1), keeping the pitch; the result should
// hold about input / speed samples.
using Stretcher = std::function<std::vector<int16_t>(const std::vector<int16_t>& input, double speed)>;
using DeviceFactory = std::function<std::unique_ptr<audio::Device>()>;

class Film {
 public:
  static constexpr int kSoundRate = 22050;
  static constexpr int kMaxSide = 4096;

  // `devices` makes the sound device at each opening; by default SDL's.
  explicit Film(DeviceFactory devices = {});
  ~Film();
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  // Opens `path` (closing what was open) at position 0, paused; false with `Error` set.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return open_; }
  FilmError Error() const { return error_; }
  // FFmpeg's words for the last failure (for traces), empty when none.
  const std::string& ErrorDetail() const { return detail_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int64_t LengthMs() const { return lengthMs_; }
  // The duration of one picture (from the stream's frame rate; 40 when unknown).
  double FrameMs() const { return frameMs_; }
  bool HasSound() const { return !sound_.empty(); }

  void Play();
  void Pause();
  bool IsPlaying() const { return playing_; }
  // Goes to `ms` (held to 0..length) and waits until its picture is decoded. True when the
  // picture is there; playing goes on from there when it played.
  bool Seek(int64_t ms);
  int64_t Position();
  bool AtEnd();

  // Speed 1 plays as recorded; below 1 slower. With `sound` false nothing is heard.
  void SetSpeed(double speed, bool sound);
  double Speed() const { return speed_; }
  bool SoundOn() const { return soundOn_; }
  void SetStretcher(Stretcher s) { stretcher_ = std::move(s); }
  // Whether the sound device plays the sound now (false: the position runs on the clock).
  bool IsSoundClock() const { return device_ && deviceOpen_ && soundOn_ && HasSound(); }

  // Moves to the picture due at the current position; true when it changed.
  bool UpdatePicture();
  // Start time in ms of the picture shown, -1 before the first.
  int64_t PictureTimeMs() const { return shownStart_; }
  bool HasPicture() const { return !shown_.empty(); }
  // The colour of a pixel of the picture shown (native size), for checks.
  gfx::Color PictureColor(int x, int y) const;
  // Draws the picture shown, scaled to `dst`, into `target`, only inside `clip` (both in the
  // target's coordinates). False when there is no picture.
  bool DrawPicture(gfx::Img& target, const gfx::Rect& dst, const gfx::Rect& clip) const;

  // The decoded sound track (16-bit mono at kSoundRate), for checks and tools.
  const std::vector<int16_t>& Sound() const { return sound_; }

 private:
  struct Worker;
  struct Picture {
    int64_t startMs = 0;
    std::vector<uint8_t> rgb;  // top-down RGB, width * 3 bytes a row
  };

  bool Fail(FilmError e, const std::string& detail);
  int64_t DecodeSound(const std::string& path);
  void StartSound(int64_t fromMs);
  void StopSound();
  const std::vector<int16_t>& SoundForSpeed();
  int64_t RawPosition();
  void TakeDuePictures(int64_t position, int waitMs);

  DeviceFactory devices_;
  std::unique_ptr<audio::Device> device_;
  bool deviceOpen_ = false;
  std::unique_ptr<Worker> worker_;
  bool open_ = false;
  FilmError error_ = FilmError::none;
  std::string detail_;
  int width_ = 0, height_ = 0;
  int64_t lengthMs_ = 0;
  double frameMs_ = 40;

  std::vector<int16_t> sound_;
  int64_t soundEndMs_ = 0;  // where the decoded sound ends, before the padding
  std::vector<int16_t> stretched_;
  double stretchedSpeed_ = 0;
  Stretcher stretcher_;
  double speed_ = 1.0;
  bool soundOn_ = true;

  bool playing_ = false;
  bool ended_ = false;
  int64_t heldMs_ = 0;     // position while not playing, and where the last start began
  int64_t wallStart_ = 0;  // base::clock() when playing started on the clock
  bool soundRanOut_ = true;
  uint64_t soundFrames_ = 0;  // frames of the sound written at the last start

  std::vector<uint8_t> shown_;
  int64_t shownStart_ = -1;
  mutable std::vector<uint16_t> inverse_;  // 15-bit colour -> index (0xFFFF: not yet), for 8-bit targets
  mutable std::vector<gfx::RgbQuad> inverseFor_;
};

const char* FilmErrorName(FilmError e);

}  // namespace video
