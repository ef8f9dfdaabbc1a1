/*
 * Implements a dialog that runs a table of tests on a worker thread while its buttons steer it.
 * The window thread sets a shared state, which the worker reads between items to go on, pause,
 * step or stop. Lines from the worker wait in a queue under the mutex, and a posted message has
 * the window thread move them into the list. The end of a run is noticed by a timer, which joins
 * the worker and resets the controls.
 */
#include "shell/soundtest/TestDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/ui/Desktop.h"

// ------------------------------------------------------------------ list and choice

void CListeLignes::InsererEnTete(const std::string& ligne) {
  m_lignes.insert(m_lignes.begin(), ligne);
  // Its text reads as the list does, newest first, for whoever reads the screen's texts.
  std::string texte;
  for (const std::string& l : m_lignes) texte += (texte.empty() ? "" : " | ") + l;
  SetWindowText(texte);
  Invalidate(false);
}

void CListeLignes::OnPaint() {
  ui::PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  const gfx::Rect r = GetClientRect();
  c.FillSolidRect(r, gfx::RGB(255, 255, 255));
  c.FrameRect(r, gfx::Brush::Solid(gfx::RGB(0, 0, 0)));
  // A clipped copy keeps a partly visible last row from painting over the frame.
  gfx::Canvas dedans(c);
  dedans.IntersectClip(r.Inflate(-1, -1));
  for (size_t i = 0; i < m_lignes.size() && int(i) * kHauteurLigne < r.Height(); ++i) {
    const int y = 2 + int(i) * kHauteurLigne;
    ui::PaintText(dedans, {4, y, r.right - 4, y + kHauteurLigne}, m_lignes[i], gfx::RGB(0, 0, 0));
  }
}

void CChoixTest::SetNoms(std::vector<std::string> noms) {
  m_noms = std::move(noms);
  // Cleared first because `SetChoix` ignores an index out of range: with an empty list the choice
  // stays -1 and the text is empty.
  m_nChoix = -1;
  SetChoix(0);
}

void CChoixTest::SetChoix(int i) {
  if (i >= 0 && i < int(m_noms.size())) m_nChoix = i;
  SetWindowText(m_nChoix >= 0 ? m_noms[size_t(m_nChoix)] : std::string());
  Invalidate(false);
}

void CChoixTest::OnPaint() {
  ui::PaintDC dc(this);
  gfx::Canvas& c = dc.Canvas();
  const gfx::Rect r = GetClientRect();
  c.FillSolidRect(r, IsWindowEnabled() ? gfx::RGB(255, 255, 255) : gfx::RGB(212, 208, 200));
  c.FrameRect(r, gfx::Brush::Solid(gfx::RGB(0, 0, 0)));
  if (m_nChoix >= 0)
    ui::PaintText(c, r.Inflate(-4, -1), m_noms[size_t(m_nChoix)],
                  IsWindowEnabled() ? gfx::RGB(0, 0, 0) : gfx::RGB(128, 128, 128));
}

void CChoixTest::OnLButtonDown(ui::UINT, gfx::Point) {
  if (m_noms.empty()) return;
  // Each click takes the next name and wraps round: with two names, 1 leads to 0.
  SetChoix((m_nChoix + 1) % int(m_noms.size()));
}

// ------------------------------------------------------------------ the dialog

CTestDlg::CTestDlg(const LigneTableTest* table) : m_table(table) {
  SetWindowText("Test");
  SetBackgroundColor(gfx::RGB(192, 192, 192));
  // 311 x 173 dialog units of an 8-point dialog font.
  if (ui::Desktop* d = ui::Desktop::Current()) {
    const gfx::Size s = d->LogicalSize();
    // Centred and never larger than the desktop: at 800 x 600 it spans 167 to 633 across and 159
    // to 440 down.
    const int w = std::min(466, s.cx), h = std::min(281, s.cy);
    SetPlacement({(s.cx - w) / 2, (s.cy - h) / 2, (s.cx - w) / 2 + w, (s.cy - h) / 2 + h});
  }
}

CTestDlg::~CTestDlg() { Arreter(); }

bool CTestDlg::OnInitDialog() {
  // Kept for `InsererEnTete`, which the worker calls to post to this window.
  m_hwnd = GetSafeHwnd();
  const gfx::Rect c = GetClientRect();
  m_choix.Create(this, {96, 8, c.right - 10, 28}, IDC_TEST);
  m_liste.Create(this, {10, 36, c.right - 10, c.bottom - 44}, IDC_LISTE);
  const int y = c.bottom - 36;
  int x = 10;
  const struct {
    ui::Button* bouton;
    ui::UINT id;
    const char* texte;
  } boutons[] = {{&m_btnRun, IDC_RUN, "Run"}, {&m_btnPause, IDC_PAUSE, "Pause"}, {&m_btnNext, IDC_NEXT, "Next"},
                 {&m_btnPrevious, IDC_PREVIOUS, "Previous"}};
  for (const auto& b : boutons) {
    b.bouton->Create(this, {x, y, x + 80, y + 26}, b.id, b.texte);
    x += 88;
  }
  m_btnQuit.Create(this, {c.right - 90, y, c.right - 10, y + 26}, IDC_QUIT, "QUIT");
  std::vector<std::string> noms;
  for (const LigneTableTest* t = m_table; t && t->nom; ++t) noms.push_back(t->nom);
  m_choix.SetNoms(noms);
  if (!noms.empty()) SetTimer(kTimer, 200);
  return true;
}

void CTestDlg::OnPaint() {
  ui::PaintDC dc(this);
  ui::PaintText(dc.Canvas(), {10, 8, 92, 28}, "Select Test", gfx::RGB(0, 0, 0));
}

// Changing the state under the mutex prevents a lost wake-up: the worker cannot test its wait
// condition and fall asleep between the change and the notification.
void CTestDlg::SetEtat(int etat) {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_nEtat = etat;
  }
  m_changement.notify_all();
}

bool CTestDlg::OnCommand(ui::WPARAM w, ui::LPARAM l) {
  switch (ui::UINT(ui::LOWORD(w))) {
    case IDC_RUN: OnRun(); return true;
    case IDC_PAUSE: {
      int e = m_nEtat;
      if (e == kEnCours || e == kPause) SetEtat(e == kPause ? kEnCours : kPause);
      return true;
    }
    case IDC_NEXT: SetEtat(kSuivant); return true;
    case IDC_PREVIOUS: SetEtat(kPrecedent); return true;
    case IDC_QUIT: Quitter(); return true;
    default: return Dialog::OnCommand(w, l);
  }
}

// The button's label tells whether a run is active. The old worker must be joined first, since
// assigning to a joinable `std::thread` ends the program. Pressing "Stop" only asks; the label
// returns to "Run" in `OnTimer`.
void CTestDlg::OnRun() {
  if (m_btnRun.GetWindowText() == "Run") {
    const int test = m_choix.GetChoix();
    if (test < 0) return;
    Arreter();  // the worker of the last run, ended
    m_btnRun.SetWindowText("Stop");
    m_choix.EnableWindow(false);
    m_nEtat = kEnCours;
    m_bFini = false;
    m_worker = std::thread([this, test] { ExecuterTest(test); });
  } else {
    SetEtat(kArret);
  }
}

void CTestDlg::OnTimer(ui::UINT id) {
  if (id == kTimer && m_btnRun.GetWindowText() == "Stop" && m_bFini) {
    Arreter();
    m_btnRun.SetWindowText("Run");
    m_choix.EnableWindow(true);
  }
}

void CTestDlg::ExecuterTest(int test) {
  const LigneTableTest& t = m_table[test];
  if (t.fonction) {
    const int n = t.fonction(this, -1);
    char ligne[160];
    std::snprintf(ligne, sizeof ligne, "%s : %d items", t.nom, n);
    InsererEnTete(ligne);
    int dernier = -1;  // the item that must not run again while paused
    // `i` is the wanted item and `dernier` the last one run. Next during item 0 of 3 sets the
    // state to pause and `i` to 1, so item 1 runs once and then waits. At either end `i` is held
    // in range, so nothing is replayed. With no items the loop is skipped.
    for (int i = 0; n > 0;) {
      if (i != dernier) {
        t.fonction(this, i);
        dernier = i;
      }
      // Read after the item has returned, so no command interrupts an item halfway.
      int etat = m_nEtat;
      if (etat == kEnCours) {
        if (++i >= n) break;
      } else if (etat == kPause) {
        std::unique_lock<std::mutex> l(m_mutex);
        m_changement.wait_for(l, std::chrono::milliseconds(100), [&] { return m_nEtat != kPause; });
      } else if (etat == kArret) {
        break;
      } else if (etat == kSuivant || etat == kPrecedent) {
        // Only this step: a command given meanwhile wins.
        if (m_nEtat.compare_exchange_strong(etat, kPause)) i = etat == kSuivant ? std::min(i + 1, n - 1) : std::max(i - 1, 0);
      }
    }
    InsererEnTete("END of test");
  }
  // Set last, so the join in `OnTimer` has next to nothing to wait for.
  m_bFini = true;
}

// Touches no control, because it runs on the worker; the window thread fills the list.
void CTestDlg::InsererEnTete(const std::string& ligne) {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_attente.push_back(ligne);
  }
  if (ui::Desktop* d = ui::Desktop::Current()) d->Post(m_hwnd, WM_LIGNES);
}

// The swap keeps the lock short. One call may take the lines of several messages, and the later
// ones then find the queue empty.
void CTestDlg::PrendreLignes() {
  std::vector<std::string> lignes;
  {
    std::lock_guard<std::mutex> l(m_mutex);
    lignes.swap(m_attente);
  }
  for (const std::string& s : lignes) m_liste.InsererEnTete(s);
}

ui::LRESULT CTestDlg::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_LIGNES) {
    PrendreLignes();
    return 0;
  }
  return Dialog::WindowProc(msg, w, l);
}

// The state change wakes a paused worker, but an item in progress is still waited for. A second
// call returns at once, so both `Quitter` and the destructor may call it.
void CTestDlg::Arreter() {
  if (!m_worker.joinable()) return;
  SetEtat(kArret);
  m_worker.join();
  m_nEtat = kEnCours;
}

// Lines are taken after the join, when the worker can add no more, and before the dialog closes.
void CTestDlg::Quitter() {
  KillTimer(kTimer);
  Arreter();
  PrendreLignes();
  EndDialog(ui::IDOK);
}
