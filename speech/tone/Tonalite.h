#pragma once
// The start tone: a short sound played just before the learner is to speak, when the learner has
// switched it on (MAIN ToneEnable). The sound is the file "tone.wav" of the program folder, made on
// the first play and kept until it is released (at exit, or by a call while the tone is off). When
// the file is missing or unusable the tone stays off for the rest of the run; the setting itself is
// not changed. User-interface thread only; a waiting play blocks until the tone has ended.
#include <memory>
#include <string>

class CPreferences;
class CSound;

enum ModeTonalite { kJouerEtAttendre = 0, kJouerSansAttendre = 1, kLiberer = 2 };

class Tonalite {
 public:
  // `dossierProgramme` ends in '/'.
  Tonalite(CPreferences& preferences, std::string dossierProgramme);
  ~Tonalite();
  Tonalite(const Tonalite&) = delete;
  Tonalite& operator=(const Tonalite&) = delete;

  void Jouer(int mode);

  bool IsDisponible() const { return m_bDisponible; }
  // The tone sound while it is kept, else null.
  CSound* GetSon() const { return m_son.get(); }

 private:
  CPreferences& m_prefs;
  std::string m_strDossier;
  std::unique_ptr<CSound> m_son;
  bool m_bDisponible = true;
};

// The process-wide start tone, over the program's settings and folder.
void JouerTonalite(int mode);
