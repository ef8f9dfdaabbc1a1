#pragma once
// The countdown clock of an exercise screen: a time bar and a counter bar (question n of m).
//
// A run belongs to an owner, the caller's stop event. While a timed run goes, one worker thread
// posts a tick (WM_USER+34) to the clock's small child window every second and a time-up
// (WM_USER+35) once the limit has passed; the window hands the time-up to its screen. Each run has
// an id: a worker whose id is no longer current ends at its next wake-up, and `Arreter` with the
// wait flag joins it, so a stop then a restart never leaves two workers. The worker only reads the
// deadline, the run id and the window handle and writes the last tick, all atomics; it never draws.
//
// The clock reaches its screen through `IEcranChrono` (the screen's window, invalidation through
// its back buffer, and the element notification), so it does not depend on the screen classes.
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/gfx/Canvas.h"
#include "platform/ui/Window.h"
#include "screens/chrono/Evenement.h"

class CChrono;

// What the clock asks of the screen that shows it.
class IEcranChrono {
 public:
  virtual ~IEcranChrono() = default;
  virtual ui::Window* GetFenetreEcran() = 0;
  virtual void InvaliderZone(const gfx::Rect& r) = 0;
  // The element notification; the clock sends code 0 at time-up.
  virtual void OnControle(CChrono* element, int code) = 0;
};

constexpr ui::UINT WM_CHRONO_TICK = ui::WM_USER + 34;
constexpr ui::UINT WM_CHRONO_FIN = ui::WM_USER + 35;

class CChrono : public ui::Window {
 public:
  enum Mode { kFond = 0, kTemps = 1, kCompteur = 2, kCompteurEtTemps = 3 };
  // Layout element numbers of the screen's skin.
  static constexpr int kRectElement = 3110, kRectBarreCompteur3 = 3111, kRectTexteCompteur3 = 3112,
                       kRectBarreTemps = 3114, kRectTexte = 3115;

  CChrono();
  ~CChrono() override;

  // Creates the clock's window as a child of the screen; false when it cannot be made.
  bool SetVue(IEcranChrono* vue);
  // Stops the run (waiting), destroys the window and forgets the screen.
  int Detacher();
  // The layout: `element` in screen coordinates, the others relative to its top-left.
  void SetLayout(const gfx::Rect& element, const gfx::Rect& barreCompteur3, const gfx::Rect& texteCompteur3,
                 const gfx::Rect& barreTemps, const gfx::Rect& texte);

  void Demarrer(CEvenement* proprietaire, int mode, uint32_t limiteMs, uint32_t utiliseMs, int valeur, int total,
                bool avecThread);
  // Ends the owner's run and answers the elapsed milliseconds (0 for another owner or no run).
  uint32_t Arreter(CEvenement* proprietaire, bool attendre);
  void SetCompteur(CEvenement* proprietaire, int valeur, int total);

  // The bars, drawn into the screen's back buffer where they meet `clip` (screen coordinates).
  void Dessiner(gfx::Canvas& dc, const gfx::Rect* clip);

  // The fractions and colour the bars show.
  float GetFractionCompteur() const;
  float GetFractionTemps() const;
  static gfx::Color CouleurTemps(float t);

  int GetMode() const { return m_nMode; }
  CEvenement* GetProprietaire() const { return m_pProprietaire.load(); }
  bool IsWorkerActif() const { return m_bWorker.load(); }
  uint32_t GetDebut() const { return m_debut.load(); }
  uint32_t GetEcheance() const { return m_echeance.load(); }
  uint32_t GetDernier() const { return m_dernier.load(); }
  const gfx::Rect& GetRect(int numero) const;
  IEcranChrono* GetVue() const { return m_pVue; }

  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;

 protected:
  void OnDestroy() override;

 private:
  static uint32_t Maintenant();
  void Travailler(uint64_t run, CEvenement* proprietaire);
  void Joindre();
  void InvaliderRect(int numero);

  IEcranChrono* m_pVue = nullptr;
  std::atomic<CEvenement*> m_pProprietaire{nullptr};
  std::atomic<uint64_t> m_run{0};
  std::atomic<uint32_t> m_debut{0}, m_echeance{0}, m_dernier{0};
  std::atomic<ui::Hwnd> m_hwnd{0};
  std::atomic<bool> m_bWorker{false};
  std::thread m_worker;
  int m_nMode = 0;
  int m_nValeur = 0, m_nTotal = 0;
  gfx::Rect m_rects[5];
};
