#include "content/data/SonMot.h"

#include "coursedata/config/Preferences.h"

std::unique_ptr<CSound> CreerSonMot(const CGlossaire& glossaire, int mot) {
  uint32_t debut = 0, fin = 0;
  if (glossaire.GetFichierSon().empty() || !glossaire.GetPlageSon(mot, &debut, &fin)) return nullptr;
  auto son = std::make_unique<CSound>(glossaire.GetFichierSon());
  son->SetPlage(long(debut), long(fin));
  return son;
}

bool JouerMot(const CGlossaire& glossaire, int mot) {
  // The sound must outlive the call, since it plays on after it; the next word replaces it.
  static std::unique_ptr<CSound> enCours;
  auto son = CreerSonMot(glossaire, mot);
  if (!son) return false;
  son->SetVitesse(ThePreferences().GetVoiceSpeed());
  if (enCours) enCours->Arreter();
  enCours = std::move(son);
  return enCours->Jouer(false);
}
