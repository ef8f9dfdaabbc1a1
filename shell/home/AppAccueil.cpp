/*
 * Finds the application's home interface by a dynamic cast, and falls back on a default-built
 * configuration when none is installed.
 */
#include "shell/home/AppAccueil.h"

#include "coursedata/base/BaseConfig.h"
#include "platform/ui/Frame.h"
#include "screens/draw/ConfigEcran.h"

AppAccueil* GetAppAccueil() { return dynamic_cast<AppAccueil*>(ui::Application::Get()); }

std::string FichierEcranCourant(const std::string& nom) {
  if (BaseConfig* config = ConfigEcran()) return config->GetFichierEcran(nom);
  BaseConfig defaut;
  return defaut.GetFichierEcran(nom);
}
