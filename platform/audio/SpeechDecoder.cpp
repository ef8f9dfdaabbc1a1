/*
 * Turns a block of MPEG audio held in memory into 16-bit mono samples through libmpg123's feed
 * interface. DecodeSpeech makes a handle of its own for each call, allows one output format on it,
 * feeds the whole input at once and then reads chunk by chunk until the input runs out, the byte
 * limit is reached or an error stops it. The only state shared between calls is the library's
 * start, done once on first use.
 */
#include "platform/audio/SpeechDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <memory>

namespace audio {

namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

std::vector<uint8_t> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return {};
}

}  // namespace

bool InitSpeechDecoder() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

std::vector<uint8_t> DecodeSpeech(const uint8_t* data, size_t size, size_t maxBytes, int rate, std::string* error) {
  if (!InitSpeechDecoder()) return Fail(error, "the MPEG decoder cannot start");
  if (!data || size == 0 || maxBytes < 2) return Fail(error, "no data");
  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> h(mpg123_new(nullptr, &err));
  if (!h) return Fail(error, mpg123_plain_strerror(err));
  // Raw frames: no gapless trimming (there is no tag to take it from), mono whatever the stream.
  mpg123_param(h.get(), MPG123_FLAGS, MPG123_QUIET | MPG123_MONO_MIX, 0.0);
  mpg123_param(h.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_format_none(h.get());
  if (mpg123_format(h.get(), long(rate), MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(h.get()) != MPG123_OK)
    return Fail(error, mpg123_strerror(h.get()));
  if (mpg123_feed(h.get(), data, size) != MPG123_OK) return Fail(error, mpg123_strerror(h.get()));
  std::vector<uint8_t> out;
  out.reserve(std::min(maxBytes, size * 12));
  std::vector<uint8_t> chunk(16384);
  for (;;) {
    size_t done = 0;
    const int r = mpg123_read(h.get(), chunk.data(), chunk.size(), &done);
    // Cannot wrap around: the loop ends as soon as out holds maxBytes.
    const size_t room = maxBytes - out.size();
    out.insert(out.end(), chunk.begin(), chunk.begin() + long(std::min(done, room)));
    if (out.size() >= maxBytes) break;
    if (r == MPG123_NEW_FORMAT) {
      long got = 0;
      int channels = 0, enc = 0;
      mpg123_getformat(h.get(), &got, &channels, &enc);
      if (got != rate) return Fail(error, "the stream is not at " + std::to_string(rate) + " Hz");
      continue;
    }
    if (r == MPG123_OK) continue;
    // All input was fed up front, so a request for more means the data is used up, not that
    // decoding failed.
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
    // A damaged frame: keep what came before it.
    if (out.empty()) return Fail(error, mpg123_strerror(h.get()));
    break;
  }
  // An odd limit can cut a sample in half: with maxBytes 5 the fifth byte is dropped and 4 remain.
  out.resize(out.size() & ~size_t(1));
  if (out.empty()) return Fail(error, "no MPEG frame in the data");
  return out;
}

}  // namespace audio
