/*
 * Translates between module names, command numbers and the positions of flags in a navigation
 * string. One target index k serves the flag string, the command table and the settings' matrix,
 * so a reordering in one place must be made in all. Reading tolerates short strings, while
 * NormaliserNavigation gives a full string whose positions can be written directly.
 */
#include "coursedata/config/Navigation.h"

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/base/Text.h"

const char ModuleNames[kNbModules + 1][6] = {"DIAL", "PRON",  "EXO",   "AIDE", "MARK", "GRADI", "SYNTH",
                                             "OPT",  "CHOP",  "VIDEO", "VIDEX", "CHOC", "DIAPO", ""};

// Row j belongs to ModuleNames[j]; the factory reset pairs them by index.
const char* const NavigationsUsine[kNbModules] = {
    "1,1,1,1,1,1,1,1,1,1,1",  // DIAL
    "1,1,1,1,1,1,1,2,1,1,1",  // PRON
    "1,1,1,1,1,2,1,2,1,1,1",  // EXO
    "1,1,1,1,1,1,1,2,1,1,1",  // AIDE
    "1,1,1,1,1,1,1,2,1,1,1",  // MARK
    "1,1,1,1,1,1,2,1,1,1,1",  // GRADI
    "1,1,1,1,1,1,1,2,2,1,1",  // SYNTH
    "2,2,2,2,2,2,2,2,2,2,1",  // OPT
    "1,1,1,1,1,1,1,2,1,1,1",  // CHOP
    "1,1,1,1,1,1,1,1,1,1,1",  // VIDEO
    "1,1,2,1,1,1,1,2,1,1,1",  // VIDEX
    "1,1,1,1,1,1,1,2,1,1,1",  // CHOC
    "1,1,1,1,1,1,1,2,1,1,1",  // DIAPO
};

const std::array<unsigned, kNbCibles> CommandesNavigation = {3784, 3785, 3792, 3790, 3787, 3791,
                                                             3789, 3793, 3794, 3795, 3796};

const char kNavigationParDefaut[] = "1,1,1,1,1,1,1,1,1,1,1";

int IndexModule(std::string_view module) {
  // The loop stops before the closing "" entry, so an empty name gives -1.
  for (int j = 0; j < kNbModules; ++j)
    if (base::IEqualsAscii(module, ModuleNames[j])) return j;
  return -1;
}

char FlagNavigation(std::string_view navigation, int k) {
  // Flag 3 sits at character 6, after three flags and three commas.
  size_t pos = size_t(2 * k);
  if (k < 0 || pos >= navigation.size()) return '1';
  return navigation[pos];
}

std::string NormaliserNavigation(std::string_view navigation) {
  // "1,0" becomes "1,0,1,1,1,1,1,1,1,1,1", which is 21 characters.
  std::string s;
  for (int k = 0; k < kNbCibles; ++k) {
    if (k) s += ',';
    s += FlagNavigation(navigation, k);
  }
  return s;
}

int CibleCommande(unsigned commande) {
  // 3810 thus answers 3, the index of 3790.
  if (commande == 3810) commande = 3790;
  for (int k = 0; k < kNbCibles; ++k)
    if (CommandesNavigation[size_t(k)] == commande) return k;
  return -1;
}

bool IsNavigationAutorisee(CConfiguration& config, CPreferences& prefs, const std::string& module, int cible) {
  if (cible < 0 || cible >= kNbCibles) return false;
  return FlagNavigation(config.GetNavigation(module), cible) != '0' &&
         FlagNavigation(prefs.GetNavigation(module), cible) == '1';
}
