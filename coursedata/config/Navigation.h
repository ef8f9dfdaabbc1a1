#pragma once
// Navigation permissions: each screen belongs to a module named like its skin file, and each
// module has 11 flags, one per navigation command of the main window. A navigation string is the
// 11 flags separated by commas ("1,1,1,1,1,1,1,1,1,1,1"); flag k is character 2k: '1' allowed,
// '0' switched off, '2' locked (not offered, and not to be switched on). A string shorter than
// that (a hand-edited file or profile) reads its missing flags as '1'.
//
// In the settings the matrix keeps, per module and target, 0 (locked), 1 (on) or 2 (off).
#include <array>
#include <string>
#include <string_view>

constexpr int kNbModules = 13;
constexpr int kNbCibles = 11;

// DIAL, PRON, EXO, AIDE, MARK, GRADI, SYNTH, OPT, CHOP, VIDEO, VIDEX, CHOC, DIAPO, then "".
extern const char ModuleNames[kNbModules + 1][6];
// The factory strings of the modules, in table order.
extern const char* const NavigationsUsine[kNbModules];
// The commands of the 11 targets, in flag order.
extern const std::array<unsigned, kNbCibles> CommandesNavigation;

extern const char kNavigationParDefaut[];  // "1,1,1,1,1,1,1,1,1,1,1"

// Table index of a module name (case ignored); -1 outside the table.
int IndexModule(std::string_view module);
// Flag k of a navigation string; '1' when the string is too short.
char FlagNavigation(std::string_view navigation, int k);
// The string of 11 flags as the program writes it, from any string.
std::string NormaliserNavigation(std::string_view navigation);
// Target index of a navigation command (3810 counts as 3790); -1 when it is none of them.
int CibleCommande(unsigned commande);

class CConfiguration;
class CPreferences;
// Whether target `cible` may be offered on a screen of `module`: flag k of the configuration's
// string is not '0' and flag k of the settings' string is '1'.
bool IsNavigationAutorisee(CConfiguration& config, CPreferences& prefs, const std::string& module, int cible);
