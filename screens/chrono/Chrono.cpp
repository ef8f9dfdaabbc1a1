/*
 * Times an exercise and draws its progress as a counter bar, a time bar or both. Demarrer stores
 * start and deadline and may launch a worker thread, which records the time at each wake-up and
 * posts messages to the window. WindowProc turns these into redraw requests or a call to the view,
 * so the worker itself does not touch the view. The run number, raised by each new timed run and
 * each effective stop, tells the worker and late messages that their run is over. SetVue must come
 * first, since Demarrer does nothing without a view.
 */
#include "screens/chrono/Chrono.h"

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"

namespace {
int Index(int numero) {
  switch (numero) {
    case CChrono::kRectElement: return 0;
    case CChrono::kRectBarreCompteur3: return 1;
    case CChrono::kRectTexteCompteur3: return 2;
    case CChrono::kRectBarreTemps: return 3;
    case CChrono::kRectTexte: return 4;
    default: return -1;
  }
}
}  // namespace

CChrono::CChrono() = default;

CChrono::~CChrono() {
  Arreter(m_pProprietaire.load(), true);
  // A worker that has ended by itself is still joinable, and destroying a joinable std::thread
  // terminates the program.
  Joindre();
  if (IsCreated()) DestroyWindow();
}

// Cut to 32 bits, the tick wraps after about 49.7 days; differences between two ticks stay right
// across the wrap.
uint32_t CChrono::Maintenant() { return static_cast<uint32_t>(base::clock().NowMs()); }

bool CChrono::SetVue(IEcranChrono* vue) {
  ui::Window* parent = vue ? vue->GetFenetreEcran() : nullptr;
  if (!parent) return false;
  if (IsCreated()) DestroyWindow();
  if (!Create(parent, {0, 0, 10, 10}, 0, "Chrono", true)) return false;
  m_hwnd = GetSafeHwnd();
  m_pVue = vue;
  if (!m_rects[0].IsEmpty()) MoveWindow(m_rects[0], false);
  return true;
}

int CChrono::Detacher() {
  Arreter(m_pProprietaire.load(), true);
  Joindre();
  m_pVue = nullptr;
  if (IsCreated()) DestroyWindow();
  return 0;
}

void CChrono::SetLayout(const gfx::Rect& element, const gfx::Rect& barreCompteur3, const gfx::Rect& texteCompteur3,
                        const gfx::Rect& barreTemps, const gfx::Rect& texte) {
  const gfx::Point o = element.TopLeft();
  m_rects[0] = element;
  // The inner rectangles arrive relative to the element and are kept in the parent's coordinates:
  // with the element at x 200, a bar at 10 is stored at 210.
  m_rects[1] = barreCompteur3.Offset(o);
  m_rects[2] = texteCompteur3.Offset(o);
  m_rects[3] = barreTemps.Offset(o);
  m_rects[4] = texte.Offset(o);
  if (IsCreated()) MoveWindow(element, false);
}

const gfx::Rect& CChrono::GetRect(int numero) const {
  static const gfx::Rect vide;
  const int i = Index(numero);
  return i < 0 ? vide : m_rects[i];
}

void CChrono::InvaliderRect(int numero) {
  if (m_pVue) m_pVue->InvaliderZone(GetRect(numero));
}

void CChrono::Joindre() {
  if (m_worker.joinable()) m_worker.join();
}

void CChrono::Demarrer(CEvenement* proprietaire, int mode, uint32_t limiteMs, uint32_t utiliseMs, int valeur,
                       int total, bool avecThread) {
  if (!m_pVue) return;
  Arreter(m_pProprietaire.load(), true);
  // Joined here as well, because Arreter does nothing without an owner, and assigning to a thread
  // that is still joinable would terminate the program.
  Joindre();
  if (mode != m_nMode) {
    InvaliderRect(kRectElement);
    m_nMode = mode;
  }
  m_nValeur = valeur;
  m_nTotal = total;
  // Without a limit or an owner there is nothing to time: the counter values are kept and the
  // ticks are zeroed, so the time fraction is 0.
  if (limiteMs == 0 || !proprietaire) {
    m_debut = 0;
    m_echeance = 0;
    m_dernier = 0;
    InvaliderRect(kRectElement);
    return;
  }
  const uint32_t now = Maintenant();
  m_dernier = now;
  // Time already used moves the start back: at tick 100000 with 5000 used and a limit of 30000,
  // the start is 95000 and the deadline 125000.
  m_debut = now - utiliseMs;
  m_echeance = m_debut.load() + limiteMs;
  const uint64_t run = ++m_run;
  m_pProprietaire = proprietaire;
  InvaliderRect(kRectElement);
  // Unsigned comparison through the difference, so a tick counter that wraps still works.
  if (avecThread && static_cast<int32_t>(m_dernier.load() - m_echeance.load()) < 0) {
    // Set before the thread exists; set afterwards, it could overwrite the worker's own clearing
    // at its end.
    m_bWorker = true;
    m_worker = std::thread([this, run, proprietaire] { Travailler(run, proprietaire); });
  }
}

void CChrono::Travailler(uint64_t run, CEvenement* proprietaire) {
  auto fini = [this, run] { return m_run.load() != run; };
  while (!proprietaire->Attendre(1000, fini) && !fini()) {
    // Stored before the message is posted, so the redraw it causes sees the new time.
    m_dernier = Maintenant();
    const ui::Hwnd h = m_hwnd.load();
    ui::Desktop* desk = ui::Desktop::Current();
    if (h && desk) desk->Post(h, WM_CHRONO_TICK, 0, 0);
    // The deadline must be passed, not just reached: a wake-up exactly on it waits another round.
    // The message carries the run number for WindowProc to check.
    if (static_cast<int32_t>(m_echeance.load() - m_dernier.load()) < 0) {
      if (h && desk) desk->Post(h, WM_CHRONO_FIN, static_cast<ui::WPARAM>(run), 0);
      break;
    }
  }
  m_bWorker = false;
}

uint32_t CChrono::Arreter(CEvenement* proprietaire, bool attendre) {
  // Only the current owner can stop a run; another caller gets 0 and changes nothing.
  if (!proprietaire || proprietaire != m_pProprietaire.load()) return 0;
  // Read before the worker is woken: once woken it ends and clears its flag.
  const uint32_t now = m_bWorker.load() ? Maintenant() : m_dernier.load();
  m_pProprietaire = nullptr;
  ++m_run;  // the worker of the old run ends at its next wake-up
  proprietaire->Reveiller();
  if (m_debut.load() == 0) {
    if (attendre) Joindre();
    return 0;
  }
  const uint32_t debut = m_debut.load();
  // Ticks become durations: start 95000, now 107000 and deadline 125000 leave 12000 elapsed, limit
  // 30000 and start 0. The time bar then stays at 0.4.
  m_dernier = now - debut;
  m_echeance = m_echeance.load() - debut;
  m_debut = 0;
  if (attendre) Joindre();
  return m_dernier.load();
}

void CChrono::SetCompteur(CEvenement* proprietaire, int valeur, int total) {
  if (!m_pVue || !proprietaire) return;
  if (valeur == m_nValeur && total == m_nTotal) return;
  m_nValeur = valeur;
  m_nTotal = total;
  // With both bars shown the counter has its own rectangle; alone, it uses the one of the time
  // bar.
  InvaliderRect(m_nMode == kCompteurEtTemps ? kRectBarreCompteur3 : kRectBarreTemps);
}

float CChrono::GetFractionCompteur() const {
  // Totals below 2 would make the divisor zero or negative, so they count as full. Values are
  // counted from 0: 3 of 5 gives 0.75, and 4 fills the bar.
  if (m_nTotal < 2 || m_nValeur >= m_nTotal) return 1.0f;
  return static_cast<float>(m_nValeur) / static_cast<float>(m_nTotal - 1);
}

float CChrono::GetFractionTemps() const {
  const uint32_t debut = m_debut.load(), echeance = m_echeance.load(), dernier = m_dernier.load();
  // After a stop the start is 0 and the deadline and last tick hold the limit and the elapsed time.
  if (debut >= echeance || debut >= dernier) return 0.0f;
  const float t = static_cast<float>(dernier - debut) / static_cast<float>(echeance - debut);
  return t > 1.0f ? 1.0f : t;
}

gfx::Color CChrono::CouleurTemps(float t) {
  if (t < 0.33f) return gfx::PALETTERGB(255, 244, 1);
  if (t < 0.66f) return gfx::PALETTERGB(255, 122, 1);
  return gfx::PALETTERGB(255, 1, 1);
}

void CChrono::Dessiner(gfx::Canvas& dc, const gfx::Rect* clip) {
  if (!IsCreated() || !IsWindowVisible()) return;
  const gfx::Rect r = m_rects[0];
  if (clip && !clip->Intersects(r)) return;
  auto barre = [&](const gfx::Rect& b, float f, gfx::Color c) {
    // The bar grows from the left: 200 pixels at 0.5 fill 100. Clipping comes after scaling, so a
    // partial redraw keeps the bar's true length.
    gfx::Rect plein{b.left, b.top, b.left + static_cast<int>(static_cast<float>(b.Width()) * f), b.bottom};
    if (clip) plein = plein.Intersect(*clip);
    if (!plein.IsEmpty()) dc.FillSolidRect(plein, c);
  };
  if (m_nMode == kCompteur || m_nMode == kCompteurEtTemps)
    barre(m_nMode == kCompteurEtTemps ? m_rects[1] : m_rects[3], GetFractionCompteur(), gfx::PALETTERGB(18, 141, 1));
  if (m_nMode == kTemps || m_nMode == kCompteurEtTemps) {
    const float t = GetFractionTemps();
    barre(m_rects[3], t, CouleurTemps(t));
  }
}

ui::LRESULT CChrono::WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
  if (msg == WM_CHRONO_TICK) {
    // The worker posts 0, so a tick redraws just the time bar.
    InvaliderRect(w == 0 ? kRectBarreTemps : kRectElement);
    return 0;
  }
  if (msg == WM_CHRONO_FIN) {
    // A time-up queued before a stop or a new start belongs to a run that is over: the exercise
    // the learner is now on must not end on it.
    if (m_pVue && m_pProprietaire.load() && static_cast<uint64_t>(w) == m_run.load()) m_pVue->OnControle(this, 0);
    return 0;
  }
  return Window::WindowProc(msg, w, l);
}

void CChrono::OnDestroy() {
  Arreter(m_pProprietaire.load(), true);
  Joindre();
  // Cleared after the join; the worker reads this handle at each wake-up to post its messages.
  m_hwnd = 0;
}
