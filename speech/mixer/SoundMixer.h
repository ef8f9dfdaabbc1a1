#pragma once
// SoundMixer: the program sets the machine's mixer for its own needs and gives the learner's
// settings back at exit. At start-up it saves every volume, mute, on/off and recording-source
// control into the mixer file, selects the microphone for recording and sets the playback volume
// and the microphone level; at exit it reads the file back, deletes it and sets the saved controls
// again. In between the options set the playback volume and the speech engine sets and reads the
// recording level. The recording source that was selected when the object was made decides which
// line the recording level goes to. Errors of the mixer are kept as the last result and otherwise
// passed over. User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/base/Bytes.h"
#include "speech/mixer/ElementMixer.h"

class CPreferences;

class SoundMixer {
 public:
  // Reads which recording source is selected (LireSourceEnregistrement).
  SoundMixer(audio::Mixer& mixer, CPreferences& preferences);
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // The one process-wide object, over the machine's mixer and the program's settings.
  static SoundMixer& Global();
  // Where the mixer file lives: the per-user state folder, "MIXER.SER".
  static std::string CheminFichier();

  // Saves into `fichier` (created or replaced; a failure raises base::FileException), selects the
  // recording source and adapts the levels. TRUE.
  bool SauverEtAdapter(const std::string& fichier);
  // Reads `fichier`, deletes it and sets the saved controls again; FALSE, mixers untouched, when it
  // cannot be read.
  bool Restaurer(const std::string& fichier);
  // Playback volume 0..10; FALSE when the speakers line cannot be read.
  bool SetVolume(int niveau);
  // Recording level 0..65535 on the selected recording line.
  void SetNiveauEnregistrement(int niveau);
  // The selected recording line's volume value as the mixer holds it; 0 when none is found.
  int GetNiveauEnregistrement();
  // FALSE when the mixer cannot be read.
  bool LireSourceEnregistrement();

  using Elements = std::vector<std::unique_ptr<CElementMixer>>;
  // The mixer file's form. Reading raises base::FileException (named `nom`) on damaged data.
  static base::Bytes EcrireElements(Elements& elements, const std::string& nom);
  static Elements LireElements(const base::Bytes& donnees, const std::string& nom);

  bool IsMicroSelectionne() const { return m_bMicro; }
  bool IsLigneSelectionnee() const { return m_bLigne; }
  int GetDernierResultat() const { return m_nResultat; }

 private:

  bool Ouvrir(int mixer);
  void Fermer();
  int Verifier(int resultat) { return m_nResultat = resultat; }
  void EnregistrerControles(int mixer, uint32_t typeDestination, const audio::MixerLine& ligne, Elements& elements);
  bool LireListe(const audio::MixerControl& controle);
  void Adapter(const Elements& elements);
  bool Ecrire(uint32_t controle, uint32_t items, const std::vector<uint32_t>& valeurs);
  bool Premier(uint32_t ligne, audio::MixerControlKind type, audio::MixerControl& trouve);
  // The VOLUME control of the selected recording line, found on the open mixer 0.
  bool ControleEnregistrement(audio::MixerControl& controle);
  void SetFraction(const audio::MixerControl& controle, uint64_t numerateur, uint64_t denominateur);

  audio::Mixer& m_mixer;
  CPreferences& m_prefs;
  bool m_bMicro = false;
  bool m_bLigne = false;
  std::unique_ptr<audio::MixerHandle> m_hMixer;
  int m_nMixerOuvert = -1;
  int m_nResultat = audio::kMixerOk;
  // The items of the list control being processed.
  std::vector<audio::MixerItem> m_noms;
  std::vector<uint32_t> m_valeurs;
};
