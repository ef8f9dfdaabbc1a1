#pragma once
// A card held in the virtual mixer, settings over a registry of their own, and a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/audio/VirtualMixer.h"
#include "platform/registry/Registry.h"

namespace mixertest {

namespace fs = std::filesystem;
using audio::MixerControlKind;

// One card: speakers (volume, mute; sources wave output and CD) and wave input (the recording
// mixer of microphone and line-in, its own volume; sources microphone and line-in), and a third
// destination that is neither.
struct Card {
  int dev = 0;
  uint32_t speakers = 0, waveOut = 0, cd = 0, waveIn = 0, mic = 0, line = 0, other = 0;
  uint32_t spkVolume = 0, spkMute = 0, woVolume = 0, woMute = 0, cdVolume = 0, otherVolume = 0;
  uint32_t sourceMixer = 0, inVolume = 0, micVolume = 0, micMute = 0, lineVolume = 0;

  Card(audio::VirtualMixer& m, bool micSelected, bool lineSelected) {
    dev = m.AddDevice("Carte");
    speakers = m.AddDestination(dev, audio::kMixerDstSpeakers, "Speakers");
    waveIn = m.AddDestination(dev, audio::kMixerDstWaveIn, "Recording");
    other = m.AddDestination(dev, 5, "Headphones");
    waveOut = m.AddSource(dev, speakers, audio::kMixerSrcWaveOut, "Wave");
    cd = m.AddSource(dev, speakers, audio::kMixerSrcCompactDisc, "CD");
    mic = m.AddSource(dev, waveIn, audio::kMixerSrcMicrophone, "Mic");
    line = m.AddSource(dev, waveIn, audio::kMixerSrcLine, "Line");
    spkVolume = m.AddControl(dev, speakers, MixerControlKind::Volume, 100, {50}, 0, 101);
    spkMute = m.AddControl(dev, speakers, MixerControlKind::Mute, 1, {1});
    woVolume = m.AddControl(dev, waveOut, MixerControlKind::Volume, 100, {40});
    woMute = m.AddControl(dev, waveOut, MixerControlKind::Mute, 1, {1});
    cdVolume = m.AddControl(dev, cd, MixerControlKind::Volume, 100, {30});
    sourceMixer = m.AddListControl(dev, waveIn, MixerControlKind::Mixer, {mic, line},
                                   {micSelected ? 1u : 0u, lineSelected ? 1u : 0u});
    inVolume = m.AddControl(dev, waveIn, MixerControlKind::Volume, 65535, {1000});
    micVolume = m.AddControl(dev, mic, MixerControlKind::Volume, 100, {20});
    micMute = m.AddControl(dev, mic, MixerControlKind::Mute, 1, {1});
    lineVolume = m.AddControl(dev, line, MixerControlKind::Volume, 200, {60}, 10);
    otherVolume = m.AddControl(dev, other, MixerControlKind::Volume, 100, {77});
  }
};

// Settings over a registry of their own and a temporary folder (the speech tests share it).
class SettingsEnv : public ::testing::Test {
 protected:
  SettingsEnv()
      : dir_(fs::temp_directory_path() / ("vls-speech-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        reg_((fs::create_directories(dir_), (dir_ / "user.reg").string()), (dir_ / "machine.reg").string()),
        profil_(&reg_),
        prefs(&config_, &profil_) {
    profil_.SetRegistryKey("Dovrane");
    profil_.SetProfileName("Velisandro");
  }
  ~SettingsEnv() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  registry::Registry reg_;
  registry::Profile profil_;
  CConfiguration config_{DisplayMetrics{640, 480, 8}};

 public:
  CPreferences prefs;
};

class MixerEnv : public SettingsEnv {
 public:
  audio::VirtualMixer mixer;
};

}  // namespace mixertest
