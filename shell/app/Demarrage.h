#pragma once
// What start-up needs besides the application object's own steps: the tests of a course folder
// and of an installation disc, the kind of medium a data folder lies on, the system hooks that
// the busy waits, the wave waits and the language tests rely on, the view-history folders that
// crashed runs left behind, and a way for a worker thread to have the interface thread show a
// message.
#include <functional>
#include <string>

#include "coursedata/files/SystemUtils.h"

namespace ui {
class Desktop;
struct ScreenMode;
}  // namespace ui
class BaseConfig;
struct KestumelCommandLineInfo;

// True when `dossier` holds "configur.cfg" and one of its sub-folders holds "cours.zq".
bool ContientCours(const std::string& dossier);
// True when `dossier` holds the three files of the installation disc: "vls.exe", "data.z" and
// "setup.exe".
bool IsDisqueInstallation(const std::string& dossier);
// True when the data folder lies on a medium that the learner puts in: a CD-ROM or removable
// drive, or a place where such media are mounted ("/media", "/run/media", "/mnt", "/cdrom")
// that holds nothing now (the medium is not mounted).
bool IsSupportAmovible(const std::string& dossier);

// Chooses the display set for the screen `ecran`: the first of E10, L10, E06 and L06 that it can
// show and whose home skin ("E10ACC.ECE"...) lies in the configuration's data folder, at 640 x 480
// whatever the screen when `force640`. The set becomes the one the program draws for
// (AppliquerJeuEcrans: the configuration's size and depth, the font table's screen width). False,
// after message 4781 (a screen under 640 pixels or 8 bits) or 12269 (no set's skins), when none fits.
bool ChoisirJeuEcrans(const ui::ScreenMode& ecran, BaseConfig& config, bool force640);

// The hooks of the program: messages pumped by the display's loop, the screen's resolution, the
// wave waits of the command line, the trace file, the right-to-left and double-byte support of
// our text layer. `bureau` null: no message pumping.
SystemHooks CrochetsSysteme(ui::Desktop* bureau, const KestumelCommandLineInfo& ligne);
// Installs them (SetSystemHooks) and keeps the message pump alive until the next call;
// `bureau` null removes them.
void InstallerCrochetsSysteme(ui::Desktop* bureau, const KestumelCommandLineInfo& ligne);

// Removes the view-history folders "history-PID" of `dossierEtat` whose process is gone.
// Answers how many were removed.
int SupprimerHistoriquesOrphelins(const std::string& dossierEtat);

// The file of the program folder a message box with the icon `icone` (MB_ICONHAND,
// MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK) sounds; empty for other values.
std::string FichierBip(unsigned icone);
// The message boxes' sounds from `dossierProgramme` from now on (played unless a sound of the
// course plays: a box never cuts a question short); an empty folder silences them.
void InstallerBips(const std::string& dossierProgramme);

// Runs `f` on the interface thread: at once when called there (or with no display), else sent
// to it and waited for (the interface thread's loop, a dialog's too, serves it).
void ExecuterSurInterface(const std::function<void()>& f);
