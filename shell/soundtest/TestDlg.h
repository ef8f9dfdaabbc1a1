#pragma once
// The developer's sound-test dialog: a test (a function that tells its number of items and runs
// one item at a time) runs on a worker, item after item; Pause, Next, Previous and Stop steer it,
// and every item and the start and end of a run are written at the top of the list.
//
// Threads: the run state is one atomic value the commands set and the worker reads (and sets back
// to paused after a step); a change wakes a paused worker at once. The worker never touches a
// window: its lines are queued and posted to the dialog, which puts them in the list. QUIT (and
// Escape, and closing) stop the worker and wait for it before the dialog goes. A test without
// items runs nothing.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

// Where a test writes its lines: the dialog's list, from any thread.
class IListeTest {
 public:
  virtual ~IListeTest() = default;
  virtual void InsererEnTete(const std::string& ligne) = 0;
};

// With item -1: the number of items; else runs that item and answers 0. `liste` may be null.
using FonctionTest = int (*)(IListeTest* liste, int item);
struct LigneTableTest {
  FonctionTest fonction;
  const char* nom;  // null ends the table
};
extern const LigneTableTest SoundTestTable[];

int TestSonsGlossaire(IListeTest* liste, int item);
int TestSonsDialogue(IListeTest* liste, int item);

// The list of the dialog: its lines, the newest on top.
class CListeLignes : public ui::Window {
 public:
  static constexpr int kHauteurLigne = 14;
  void InsererEnTete(const std::string& ligne);
  const std::vector<std::string>& GetLignes() const { return m_lignes; }

 protected:
  void OnPaint() override;

 private:
  std::vector<std::string> m_lignes;
};

// The choice of the test: shows the chosen name; a click takes the next one.
class CChoixTest : public ui::Window {
 public:
  void SetNoms(std::vector<std::string> noms);
  int GetChoix() const { return m_nChoix; }
  void SetChoix(int i);

 protected:
  void OnPaint() override;
  void OnLButtonDown(ui::UINT flags, gfx::Point p) override;

 private:
  std::vector<std::string> m_noms;
  int m_nChoix = -1;
};

class CTestDlg : public ui::Dialog, public IListeTest {
 public:
  static constexpr ui::UINT IDD = 129;
  static constexpr ui::UINT IDC_QUIT = 1001, IDC_TEST = 1002, IDC_LISTE = 1003, IDC_RUN = 1004, IDC_PAUSE = 1005,
                            IDC_NEXT = 1006, IDC_PREVIOUS = 1007;
  static constexpr ui::UINT kTimer = 1;
  static constexpr ui::UINT WM_LIGNES = ui::WM_USER + 1;
  enum Etat : int { kEnCours = 0, kPause = 1, kArret = 2, kSuivant = 3, kPrecedent = 4 };

  explicit CTestDlg(const LigneTableTest* table = SoundTestTable);
  ~CTestDlg() override;

  void InsererEnTete(const std::string& ligne) override;
  int GetEtat() const { return m_nEtat; }
  bool IsTravailEnCours() const { return m_worker.joinable(); }
  const std::vector<std::string>& GetLignes() const { return m_liste.GetLignes(); }
  CChoixTest& GetChoix() { return m_choix; }
  const std::string& GetTexteRun() const { return m_btnRun.GetWindowText(); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override { Quitter(); }
  void OnCancel() override { Quitter(); }
  void OnClose() override { Quitter(); }
  void OnTimer(ui::UINT id) override;
  void OnPaint() override;
  bool OnCommand(ui::WPARAM w, ui::LPARAM l) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 private:
  void OnRun();
  void SetEtat(int etat);
  void ExecuterTest(int test);
  void Arreter();
  void Quitter();
  void PrendreLignes();

  const LigneTableTest* m_table;
  ui::Button m_btnQuit, m_btnRun, m_btnPause, m_btnNext, m_btnPrevious;
  CChoixTest m_choix;
  CListeLignes m_liste;
  std::atomic<int> m_nEtat{kEnCours};
  std::atomic<bool> m_bFini{true};
  std::thread m_worker;
  std::mutex m_mutex;
  std::condition_variable m_changement;
  std::vector<std::string> m_attente;  // lines from the worker, oldest first
  ui::Hwnd m_hwnd = 0;
};
