#pragma once
// The machine's recording device: opened once, on the user-interface thread, at 16 kHz mono 16-bit,
// and left running until the program ends. A take is only a reader of its stream (no device is
// opened, started or stopped for a take), so workers never drive the audio device.
#include <string>

namespace asr {

constexpr int kMicrophoneRate = 16000;

// Opens SDL's default capture device; true when it is (or was already) open, else false with the
// reason. User-interface thread.
bool OpenMicrophone(std::string* error);
void CloseMicrophone();
bool IsMicrophoneOpen();

}  // namespace asr
