#pragma once
// MIDI files made sound: a Standard MIDI File played by FluidSynth on a General MIDI sound font,
// rendered as fast as it computes into 16-bit mono PCM, so that the program's own sound output
// plays it like any recording.
//
// The sound font is VLS_SOUNDFONT when it names a file, else the first of the system's General
// MIDI fonts that exists (Debian's /usr/share/sounds/sf2). Nothing here opens an audio device.
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// The General MIDI sound font to use; empty when the system has none.
std::string SoundFontGM();

// Whether the file starts as a Standard MIDI File does ("MThd").
bool IsMidiFile(const std::string& path);

struct MidiRendu {
  int sampleRate = 22050;
  std::vector<int16_t> pcm;  // mono
  std::string error;         // why nothing came, when pcm is empty
};

// Renders the whole file (at most `maxSeconds`, then a short release tail); an empty result with
// its reason when the file is no MIDI file, no sound font exists or the synthesiser fails.
MidiRendu RenderMidi(const std::string& path, int sampleRate = 22050, int maxSeconds = 600);

// The same, written as a 16-bit mono wave file; false (with the reason) when nothing came.
bool RenderMidiToWave(const std::string& path, const std::string& wave, std::string* error = nullptr);

}  // namespace audio
