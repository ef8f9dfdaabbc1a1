/*
 * Finds the tutorial program for the student's language and runs it while the course window is
 * hidden. The search tries candidate paths in order of preference and keeps the first file that
 * exists. Lancer starts the program and leaves a worker thread waiting for its end; the worker
 * only posts WM_FIN_TUTEUR, and WindowProc then joins it and brings the course back. m_bEnCours
 * stays true from the start until that message is handled, which prevents a second launch.
 */
#include "shell/tutorial/Tuteur.h"

#include <unistd.h>

#include <cctype>

#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/Path.h"
#include "platform/process/Process.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "screens/msgbox/Information.h"

namespace {

CLanceurTuteur* g_lanceur = nullptr;

std::string Minuscules(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string CodeTuteur(const std::string& langue) {
  // Anything but three letters gives an empty code, as does a language whose index is not
  // positive; CandidatsTuteur then offers "ang" alone.
  if (langue.size() != 3) return {};
  for (char c : langue)
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
  const int index = GetIndexLangue(langue);
  return index > 0 ? Minuscules(GetCodeLangue(index)) : std::string();
}

std::vector<CandidatTuteur> CandidatsTuteur(const std::vector<std::string>& racines, const std::string& langue) {
  std::vector<std::string> absolues;
  for (const std::string& r : racines)
    if (!r.empty() && base::IsAbsolutePath(base::NormalizeSeparators(r))) absolues.push_back(base::WithTrailingSeparator(r));
  std::vector<CandidatTuteur> v;
  const std::string code = CodeTuteur(langue);
  // Language outranks root: with roots A and B, both are tried for the student's language before
  // either is tried for "ang". When the code is already "ang", this pass is skipped so that no
  // path is listed twice.
  if (!code.empty() && code != "ang")
    for (const std::string& r : absolues) v.push_back({r + "tutor\\" + code + ".exe", code});
  for (const std::string& r : absolues) v.push_back({r + "tutor\\ang.exe", "ang"});
  return v;
}

bool ChercherTuteurDans(const std::vector<std::string>& racines, const std::string& langue, std::string& chemin,
                        std::string& titre) {
  for (const CandidatTuteur& c : CandidatsTuteur(racines, langue)) {
    const std::string reel = base::ResolvePath(c.chemin);
    if (base::FileExists(reel)) {
      // The two results are written only on success, so the caller's strings stay unchanged when
      // nothing is found.
      chemin = reel;
      titre = c.titre;
      return true;
    }
  }
  return false;
}

bool ChercherTuteur(std::string& chemin, std::string& titre) {
  CPreferences& p = ThePreferences();
  return ChercherTuteurDans(p.GetRacinesCours(), p.GetStudentLang(), chemin, titre);
}

bool IsTuteurDisponible() {
  std::string chemin, titre;
  return ChercherTuteur(chemin, titre);
}

CLanceurTuteur::CLanceurTuteur() { g_lanceur = this; }

CLanceurTuteur::~CLanceurTuteur() {
  // The worker reads m_bArret through this object, so it must have ended before the members go.
  Joindre();
  if (g_lanceur == this) g_lanceur = nullptr;
}

CLanceurTuteur* CLanceurTuteur::Current() { return g_lanceur; }

void CLanceurTuteur::Joindre() {
  // The worker looks at this flag after each wait of 200 ms, so the join is short even while the
  // tutorial runs. It is cleared afterwards, or the next worker would stop at its first check.
  m_bArret = true;
  if (m_worker.joinable()) m_worker.join();
  m_bArret = false;
}

void CLanceurTuteur::Masquer() {
  // A hook, when set, replaces the default hiding entirely; Restaurer follows the same rule.
  if (m_hooks.masquer) {
    m_hooks.masquer();
    return;
  }
  if (ui::Application* a = ui::Application::Get(); a && a->m_pMainWnd) a->m_pMainWnd->ShowWindow(ui::SW_HIDE);
  if (ui::Desktop* d = ui::Desktop::Current()) d->ShowDisplay(false);
}

void CLanceurTuteur::Restaurer() {
  if (m_hooks.restaurer) {
    m_hooks.restaurer();
    return;
  }
  if (ui::Desktop* d = ui::Desktop::Current()) d->ShowDisplay(true);
  if (ui::Application* a = ui::Application::Get(); a && a->m_pMainWnd) {
    a->m_pMainWnd->ShowWindow(ui::SW_SHOW);
    a->m_pMainWnd->BringWindowToTop();
    a->m_pMainWnd->SetFocus();
  }
}

bool CLanceurTuteur::Lancer(const std::string& programme) {
  if (m_bEnCours) return true;
  // This invisible window exists to receive the worker's end message, so it must be there before
  // the thread starts.
  if (!IsCreated() && !Create(nullptr, {0, 0, 0, 0}, 0, "", false)) return false;
  Joindre();  // a worker that has posted its end
  // A file that cannot be run is told over the window, which never goes.
  if (!base::IsAbsolutePath(programme) || ::access(programme.c_str(), X_OK) != 0) {
    MessageInfo(kTexteEchec, msgbox::MB_OK, 1);
    return false;
  }
  // Hidden before the start, so the program never finds the course's window in front of it.
  Masquer();
  process::Child enfant;
  if (!enfant.Start(programme, {})) {
    // The window first: a message drawn inside a hidden window is a box nobody sees.
    Restaurer();
    MessageInfo(kTexteEchec, msgbox::MB_OK, 1);
    return false;
  }
  m_bEnCours = true;
  const ui::Hwnd h = GetSafeHwnd();
  // The child process moves into the thread, which becomes its owner. Assigning over a thread that
  // is still joinable would terminate the program, hence the Joindre call above.
  m_worker = std::thread([this, h, enfant = std::move(enfant)]() mutable {
    for (;;) {
      if (enfant.Wait(200).status != process::WaitResult::timedOut) break;
      if (m_bArret) return;  // the program closes: the tutorial is left to run
    }
    if (ui::Desktop* d = ui::Desktop::Current()) d->Post(h, WM_FIN_TUTEUR);
  });
  return true;
}

ui::LRESULT CLanceurTuteur::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_FIN_TUTEUR) {
    // The posting worker is joined before m_bEnCours is cleared, so a new launch cannot begin
    // while the old thread is still held.
    Joindre();
    m_bEnCours = false;
    Restaurer();
    return 0;
  }
  return Window::WindowProc(msg, w, l);
}

void LaunchTutor() {
  std::string chemin, titre;
  if (!ChercherTuteur(chemin, titre)) {
    MessageInfo(CLanceurTuteur::kTexteAbsent, msgbox::MB_OK, 1);
    return;
  }
  if (CLanceurTuteur* l = CLanceurTuteur::Current()) l->Lancer(chemin);
}
