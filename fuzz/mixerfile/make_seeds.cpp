// Writes the seed files of the mixer-file fuzz target into the folder given, with the mixer's own
// writer.
#include <cstdio>
#include <string>

#include "platform/base/File.h"
#include "speech/mixer/SoundMixer.h"

namespace {

// Builds mixer element lists of different shapes and saves each through EcrireElements. Record
// fills one element and hands over its ownership, and main collects the elements into a list per
// file. A standard exception from any step ends the run with status 1, leaving the files already
// written.
std::unique_ptr<CElementMixer> Record(uint32_t mixer, uint32_t control, uint32_t kind, uint32_t items,
                                      std::vector<uint32_t> values) {
  auto e = std::make_unique<CElementMixer>();
  e->m_nMixer = mixer;
  e->m_nControle = control;
  e->m_nTypeDetails = kind;
  e->m_nItems = items;
  e->m_valeurs = std::move(values);
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  try {
    SoundMixer::Elements none;
    base::WriteFileAtomic(dir + "/empty.ser", SoundMixer::EcrireElements(none, "empty.ser"));
    SoundMixer::Elements three;
    three.push_back(Record(0, 1, 4, 0, {50}));
    three.push_back(Record(0, 2, 1, 0, {1}));
    // Here the item count is 2 and two values follow; the records with a count of 0 carry one
    // value or none.
    three.push_back(Record(0, 3, 1, 2, {0, 1}));
    base::WriteFileAtomic(dir + "/three.ser", SoundMixer::EcrireElements(three, "three.ser"));
    SoundMixer::Elements two;
    // Mixer 1 comes before mixer 0, so the list is not sorted by mixer.
    two.push_back(Record(1, 7, 3, 0, {65535}));
    two.push_back(Record(0, 1, 2, 0, {}));
    base::WriteFileAtomic(dir + "/mixers.ser", SoundMixer::EcrireElements(two, "mixers.ser"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_mixerfile_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
