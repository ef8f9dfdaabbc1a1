// A sound file of any content, read as a wave file or as compressed speech (by the first byte),
// loaded, analysed and described; and the compressed-speech decoder on the raw bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/SpeechDecoder.h"
#include "platform/base/File.h"
#include "speech/sound/CSound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = InitialiserSon();
  (void)started;
  audio::DecodeSpeech(data, size, 1 << 20);
  const bool compressed = size > 0 && (data[0] & 1);
  const std::string path = "/tmp/vls_fuzz_sound_" + std::to_string(getpid()) + (compressed ? ".snf" : ".wav");
  {
    base::File f(path, base::File::modeWrite | base::File::modeCreate);  // a scratch file: no fsync
    f.Write(data, size);
  }
  {
    CSound s(path);
    s.SetPlage(0, 3000);  // keep each input short
    if (s.ChargerDonnees()) s.LibererDonnees();
    std::vector<uint8_t> a(40), p(40);
    s.GetCourbes(a.data(), p.data(), 40, 0, 30);
    char text[512];
    s.GetDescription(text, sizeof text);
  }
  unlink(path.c_str());
  return 0;
}
