// Mixer files of any content: the reader refuses them with a file exception or accepts them, and
// what it accepts is written back as the same bytes it read, then set on an in-memory card without
// a crash.
#include <cstdint>
#include <cstdlib>

#include "platform/audio/VirtualMixer.h"
#include "platform/base/FileException.h"
#include "speech/mixer/SoundMixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::Bytes in(data, data + size);
  SoundMixer::Elements elements;
  try {
    elements = SoundMixer::LireElements(in, "MIXER.SER");
  } catch (const base::FileException&) {
    return 0;
  }
  const base::Bytes again = SoundMixer::EcrireElements(elements, "MIXER.SER");
  const auto back = SoundMixer::LireElements(again, "MIXER.SER");
  if (back.size() != elements.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i]->m_valeurs != elements[i]->m_valeurs || back[i]->m_nControle != elements[i]->m_nControle ||
        back[i]->m_nItems != elements[i]->m_nItems || back[i]->m_nMixer != elements[i]->m_nMixer ||
        back[i]->m_nTypeDetails != elements[i]->m_nTypeDetails)
      std::abort();

  audio::VirtualMixer mixer;
  const int d = mixer.AddDevice("Card");
  const uint32_t spk = mixer.AddDestination(d, audio::kMixerDstSpeakers, "Speakers");
  mixer.AddControl(d, spk, audio::MixerControlKind::Volume, 100, {1});
  mixer.AddListControl(d, spk, audio::MixerControlKind::Mixer, {spk, spk}, {0, 1});
  for (const auto& e : elements) {
    auto h = mixer.Open(int(e->m_nMixer));
    if (h) h->SetValues(e->m_nControle, e->m_nItems, e->m_valeurs);
  }
  return 0;
}
