#pragma once
// The tutorial launcher: an outside tutorial program for the learner's language, started while the
// main window is hidden, which comes back when that program has ended.
//
// The program is "<root>tutor\<code>.exe" in the first course root that holds it (the learner's
// language, MAIN/StudentLang), else "<root>tutor\ang.exe" in the first root that holds that. Only
// a code of the language table is used to make the name, and the exact file found (an absolute
// path) is started through the process layer with no arguments and no shell. The launcher waits
// for that process to end, not for a window title that any program could show; the worker only
// waits and posts its end to the user-interface thread, which shows the main window again.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Window.h"

struct CandidatTuteur {
  std::string chemin;  // as made from the root, before it is looked for
  std::string titre;   // the language code used ("ang" for the fallback)
};

// The lower-case code of a language of the table, "" for anything else ("", "xx", "../a", ...).
std::string CodeTuteur(const std::string& langue);
// In the order they are tried: every root with the learner's language, then every root with
// "ang". Roots that are not absolute paths are left out; a code outside the table gives only the
// fallback.
std::vector<CandidatTuteur> CandidatsTuteur(const std::vector<std::string>& racines, const std::string& langue);
// The first candidate that is a file: its real path and its title.
bool ChercherTuteurDans(const std::vector<std::string>& racines, const std::string& langue, std::string& chemin,
                        std::string& titre);
// With the course roots and the learner's language of the settings.
bool ChercherTuteur(std::string& chemin, std::string& titre);
bool IsTuteurDisponible();

// The launcher the shell owns for the program's life (one at a time; `Current` is it). It keeps a
// hidden window that receives the end of the tutorial from its worker.
class CLanceurTuteur : public ui::Window {
 public:
  static constexpr ui::UINT WM_FIN_TUTEUR = ui::WM_USER + 141;
  static constexpr unsigned kTexteAbsent = 10562;
  static constexpr unsigned kTexteEchec = 10563;
  // How the main window is put away and back. None set: the application's main window is hidden
  // and shown, and the program's window on the real desktop with it.
  struct Hooks {
    std::function<void()> masquer;
    std::function<void()> restaurer;
  };

  CLanceurTuteur();
  // Stops watching (a tutorial still running goes on) and joins the worker.
  ~CLanceurTuteur() override;
  static CLanceurTuteur* Current();
  void SetHooks(Hooks h) { m_hooks = std::move(h); }

  // Hides the main window and starts `programme`. When it cannot be started, the main window
  // comes back and message 10563 shows over it: false. Nothing happens while a tutorial runs.
  bool Lancer(const std::string& programme);
  bool IsEnCours() const { return m_bEnCours; }

 protected:
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  void Masquer();
  void Restaurer();
  void Joindre();

  Hooks m_hooks;
  std::thread m_worker;
  std::atomic<bool> m_bArret{false};
  bool m_bEnCours = false;
};

// Starts the tutorial with the current launcher: message 10562 when there is no program.
void LaunchTutor();
