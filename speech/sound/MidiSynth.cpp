/*
 * Renders a MIDI file offline into mono 16-bit samples with FluidSynth. RenderMidi checks the file
 * header, finds a sound font, builds settings, synthesiser and player in that order, then pulls
 * blocks of samples until the player finishes, and adds a tail. Failure travels as an empty pcm
 * with a text in error, which is what RenderMidiToWave tests before it writes the wave file.
 */
#include "speech/sound/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/base/FileException.h"
#include "platform/base/Path.h"
#include "speech/signal/WaveFile.h"

namespace audio {

namespace {

// The synthesiser's own messages would go to standard error; failures are answered instead.
void Silence() {
  // The initialiser of the static runs once per process, on the first call; a null handler mutes
  // its level.
  static const bool fait = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)fait;
}

// These three owners are declared in the order settings, synth, player, so they are destroyed in
// reverse. FluidSynth needs that order, because the player uses the synth and the synth uses the
// settings. A failed creation leaves p null, which the destructors skip.
struct Settings {
  fluid_settings_t* p = new_fluid_settings();
  ~Settings() {
    if (p) delete_fluid_settings(p);
  }
};
struct Synth {
  fluid_synth_t* p;
  explicit Synth(fluid_settings_t* s) : p(new_fluid_synth(s)) {}
  ~Synth() {
    if (p) delete_fluid_synth(p);
  }
};
struct Player {
  fluid_player_t* p;
  explicit Player(fluid_synth_t* s) : p(new_fluid_player(s)) {}
  ~Player() {
    if (p) delete_fluid_player(p);
  }
};

}  // namespace

// A variable that is unset, empty or names no existing file is passed over without an error, and
// the first existing path of the list wins.
std::string SoundFontGM() {
  if (const char* e = std::getenv("VLS_SOUNDFONT"); e && *e && base::FileExists(e)) return e;
  for (const char* f : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"})
    if (base::FileExists(f)) return f;
  return {};
}

// A file shorter than four bytes fails the read and is answered false, like one that cannot be
// opened.
bool IsMidiFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char tete[4] = {};
  return in.read(tete, 4) && std::string(tete, 4) == "MThd";
}

MidiRendu RenderMidi(const std::string& path, int sampleRate, int maxSeconds) {
  MidiRendu r;
  r.sampleRate = sampleRate;
  if (!IsMidiFile(path)) {
    r.error = path + ": not a MIDI file";
    return r;
  }
  const std::string police = SoundFontGM();
  if (police.empty()) {
    r.error = "no General MIDI sound font";
    return r;
  }
  Silence();
  Settings settings;
  if (!settings.p) {
    r.error = "the synthesiser's settings cannot be made";
    return r;
  }
  fluid_settings_setnum(settings.p, "synth.sample-rate", double(sampleRate));
  // The player follows the samples rendered, not the clock: the file renders as fast as it can.
  fluid_settings_setstr(settings.p, "player.timing-source", "sample");
  // Keeps FluidSynth from locking the font's sample data into physical memory.
  fluid_settings_setint(settings.p, "synth.lock-memory", 0);
  Synth synth(settings.p);
  if (!synth.p || fluid_synth_sfload(synth.p, police.c_str(), 1) == FLUID_FAILED) {
    r.error = police + ": the sound font cannot be loaded";
    return r;
  }
  Player player(synth.p);
  if (!player.p || fluid_player_add(player.p, path.c_str()) != FLUID_OK || fluid_player_play(player.p) != FLUID_OK) {
    r.error = path + ": the MIDI file cannot be played";
    return r;
  }
  constexpr int kBloc = 1024;
  // Floating-point output, made 16-bit here: the synthesiser's own 16-bit output adds dither noise,
  // which would make a file without notes sound.
  std::vector<float> gauche(kBloc), droite(kBloc);
  // At 22050 Hz and 600 s the limit is 13230000 samples. It is tested only between blocks, so
  // 12920 blocks are rendered at most, 80 samples over the limit, before the tail.
  const size_t maximum = size_t(maxSeconds) * size_t(sampleRate);
  auto rendre = [&]() {
    fluid_synth_write_float(synth.p, kBloc, gauche.data(), 0, 1, droite.data(), 0, 1);
    for (int i = 0; i < kBloc; ++i) {
      // Averaging the two channels keeps the mono level in range: 1.0 and 0.5 give 24575. The
      // clamp comes before the conversion, so louder output saturates instead of wrapping round to
      // the other sign.
      const float m = (gauche[size_t(i)] + droite[size_t(i)]) * 0.5f * 32767.0f;
      r.pcm.push_back(int16_t(std::lround(std::clamp(m, -32768.0f, 32767.0f))));
    }
  };
  while (fluid_player_get_status(player.p) == FLUID_PLAYER_PLAYING && r.pcm.size() < maximum) rendre();
  fluid_player_stop(player.p);
  // The last notes' release.
  fluid_synth_all_notes_off(synth.p, -1);
  // At 22050 Hz this is 21 + 1 = 22 blocks, or 22528 samples. The extra block makes up for the
  // division rounding down, so the tail lasts at least one second.
  for (int i = 0; i < sampleRate / kBloc + 1; ++i) rendre();
  // A render of zeros only counts as a failure; pcm is emptied because callers recognise failure
  // by that.
  if (std::none_of(r.pcm.begin(), r.pcm.end(), [](int16_t s) { return s != 0; })) {
    r.pcm.clear();
    r.error = path + ": the MIDI file holds no sound";
  }
  return r;
}

bool RenderMidiToWave(const std::string& path, const std::string& wave, std::string* error) {
  const MidiRendu r = RenderMidi(path);
  if (r.pcm.empty()) {
    if (error) *error = r.error;
    return false;
  }
  try {
    wave::WriteWavePcm16(wave, uint32_t(r.sampleRate), r.pcm);
  } catch (const base::FileException&) {
    if (error) *error = wave + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace audio
