#pragma once
// The script driver of end-to-end runs (`VLS --script FILE`): after start-up, one command a line,
// each carried out when the program is idle (nothing sent or posted, nothing to paint), also
// inside modal dialogs, since it runs from the loop's idle hook:
//   idle | wait MS | closed | command ID | click X Y | rclick X Y | dblclick X Y | drag X1 Y1 X2 Y2 |
//   key NAME | type TEXT | say FILE.wav | shot FILE.png | screen | text [ID] | field |
//   clicktext TEXT | quit
// Places are display coordinates of the display set (640 x 480 or 1024 x 768). Every command
// prints one line on standard output; one that cannot be carried out prints "error ..." and the
// run ends with a non-zero status. Blank lines and lines starting with '#' are skipped. Texts the
// driver prints or looks for (text, until, clicktext, field) are UTF-8, as `type` takes them, so
// what a script reads it can type and compare.
// With VLS_TIMING=1 each line is printed at the next idle and ends with " [N ms]", the time from the
// command's start to that idle; the first idle after start-up prints "started [N ms]", counted from
// the process's start.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Desktop.h"

class CKestumelApp;

// The input a real keyboard gives for the key `nom` of a script's "key" line, in order: key down,
// the text the key types (a printable key's character, the space bar's blank), key up. Empty for
// an unknown name.
std::vector<ui::InputEvent> FrappeTouche(const std::string& nom);

class CScriptDriver {
 public:
  CScriptDriver(ui::Desktop& desktop, CKestumelApp& app);
  ~CScriptDriver();
  // Reads the script; false (with a message on standard error) when it cannot be read.
  bool Charger(const std::string& chemin);
  // The idle hook: 0 when a command was carried out, a time to wait until, or -1 when done.
  int64_t Etape();
  bool IsTermine() const { return m_nLigne >= m_lignes.size(); }
  // Commands wait for the end of start-up, except inside a dialog that start-up shows.
  void SetDemarre() { m_bDemarre = true; }

 private:
  bool Executer(const std::vector<std::string>& mots, const std::string& ligne, std::string& erreur);
  void Echec(const std::string& ligne, const std::string& erreur);
  // What the `text` command prints: the current screen's visible text windows, or the dialog's.
  std::string TextesAffiches(int id) const;
  // `pas`: the milliseconds between two looks while the state does not hold.
  std::optional<int64_t> Attendre(bool atteint, const std::string& ligne, const char* erreur, int pas = 50);
  static constexpr int64_t kAttenteTexteMs = 60000;
  // A command's line of output: printed now, or with its time at the next idle.
  void Sortie(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Publier();
  void Souris(ui::InputEvent::Kind kind, gfx::Point p, int bouton);
  bool Point(const std::vector<std::string>& mots, size_t i, gfx::Point& p, std::string& erreur) const;

  ui::Desktop& m_desktop;
  CKestumelApp& m_app;
  std::vector<std::string> m_lignes;
  size_t m_nLigne = 0;
  int64_t m_finAttente = -1;
  ui::Hwnd m_dialogueAttendu = 0;  // the dialog a "closed" line waits for
  bool m_bQuitte = false;
  bool m_bDemarre = false;
  const bool m_bChrono;
  bool m_bDebutDit = false;
  std::string m_sortie;  // the line waiting for the next idle, when timed
  std::chrono::steady_clock::time_point m_debut{};
};
