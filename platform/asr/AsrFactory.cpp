/*
 * Decides whether a recognition control can be had and makes it. One engine class serves the three
 * accepted kinds, which differ here only in the text handed to it; creating and preloading both
 * first check that the model is readable.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/asr/AsrEngine.h"
#include "platform/asr/PocketSphinxEngine.h"

namespace asr {

bool HasAsrModel(const std::string& languageCode) {
  // Debian ships one model, American English; it serves every English course.
  if (languageCode != "ANG" && languageCode != "ang") return false;
  std::string folder = "/usr/share/pocketsphinx/model/en-us";
  // A variable that is set but empty keeps the default folder.
  if (const char* m = std::getenv("VLS_ASR_MODEL"); m && *m) folder = m;
  return access((folder + "/en-us/mdef").c_str(), R_OK) == 0;
}

void PreloadAsrModel() {
  if (HasAsrModel("ANG")) PocketSphinxEngine::Preload();
}

void DropPreloadedAsrModel() { PocketSphinxEngine::DropPreload(); }

std::unique_ptr<AsrControl> CreateAsrEngine(int kind, const std::string& languageCode) {
  const char* text = nullptr;
  switch (kind) {
    case 1: text = "Harlo ASR"; break;
    case 3: text = "L&H ASR"; break;
    case 4: text = "ViaVoice ASR"; break;
    // Kinds such as 2 end here, before the model is looked for.
    default: return nullptr;
  }
  if (!HasAsrModel(languageCode)) return nullptr;
  return std::make_unique<PocketSphinxEngine>(text);
}

}  // namespace asr
