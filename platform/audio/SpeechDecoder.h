#pragma once
// The decoder of compressed speech (".snf" data: MPEG Layer III without any header, 24000 Hz mono)
// into 16-bit PCM, on libmpg123.
//
// A slice handed to `DecodeSpeech` may start inside a frame: decoding starts at the next frame
// header found, and a frame whose bit reservoir lies before the slice gives what the decoder can
// make of it. Nothing is kept between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Starts the decoder library once; false when it cannot be used.
bool InitSpeechDecoder();

// Decodes `size` bytes of Layer III data to signed 16-bit mono PCM at `rate`, producing at most
// `maxBytes` bytes. Empty, with the reason in `error`, when nothing could be decoded (no frame, a
// stream of another rate, a decoder failure).
std::vector<uint8_t> DecodeSpeech(const uint8_t* data, size_t size, size_t maxBytes, int rate = 24000,
                                  std::string* error = nullptr);

}  // namespace audio
