/*
 * A play request passes one gate that may drop the sound, then a lazy load that can switch the
 * tone off for the run, then the player. Callers of the free function share one static instance,
 * built on the first call.
 */
#include "speech/tone/Tonalite.h"

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "speech/sound/CSound.h"

Tonalite::Tonalite(CPreferences& preferences, std::string dossierProgramme)
    : m_prefs(preferences), m_strDossier(std::move(dossierProgramme)) {}

Tonalite::~Tonalite() = default;

void Tonalite::Jouer(int mode) {
  if (!m_prefs.GetBool("MAIN", "ToneEnable", false) || !m_bDisponible || mode == kLiberer) {
    m_son.reset();
    return;
  }
  if (!m_son) {
    const std::string chemin = m_strDossier + "tone.wav";
    if (FichierExiste(chemin)) {
      auto son = std::make_unique<CSound>(chemin);
      // An unusable sound dies with the local pointer, so m_son stays null.
      if (son->IsValide()) m_son = std::move(son);
    }
    if (!m_son) {
      m_bDisponible = false;
      return;
    }
  }
  m_son->Jouer(mode == kJouerEtAttendre);
}

void JouerTonalite(int mode) {
  static Tonalite tonalite(ThePreferences(), TheConfiguration().GetDossierProgramme());
  tonalite.Jouer(mode);
}
