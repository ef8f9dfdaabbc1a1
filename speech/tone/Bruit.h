#pragma once
// CBruit: the noise estimator. It reads the background level through a level meter, keeps the
// last 20 readings, derives from them the level the recogniser is told to expect, and stores it as
// MAIN Noise for the next start. At its making the history is filled from the stored level, so the
// first estimates lean on the last run. With the trace flag every step is appended to the trace
// file "BRUIT.OUT"; nothing is written without it. User-interface thread only.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/archive/Object.h"

class CPreferences;
class IMesureBruit;

class CBruit : public CObject {
 public:
  static constexpr size_t kTailleHistorique = 20;
  static constexpr int kNiveauDefaut = 150;

  // `fichierTrace` empty: BRUIT.OUT in the per-user state folder.
  CBruit(bool trace, IMesureBruit& mesure, CPreferences& preferences, std::string fichierTrace = {});
  ~CBruit() override;
  CBruit(const CBruit&) = delete;
  CBruit& operator=(const CBruit&) = delete;

  // Takes `n` readings (over 5 frames each) and estimates again when one was taken.
  void Mesurer(int n);
  // The level derived from the history, handed to the recogniser; the current level.
  int Estimer();
  // The filling from MAIN Noise, run again (the history is replaced).
  void Initialiser();
  bool IsInitialise() const { return m_bInitialise; }
  // One reading over `trames` frames; on failure 150 and false.
  bool LireNiveau(int& niveau, int trames);
  // Appends 20 entries from `n` readings of MAIN Noise (entry j: reading j mod n), without estimating.
  void Remplir(int n);

  int GetNiveau() const { return m_nNiveau; }
  const std::vector<uint16_t>& GetHistorique() const { return m_historique; }

 private:
  void Tracer(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Ajouter(uint16_t lecture);

  IMesureBruit& m_mesure;
  CPreferences& m_prefs;
  bool m_bInitialise = false;
  std::vector<uint16_t> m_historique;  // oldest first
  int m_nNiveau = 0;
  FILE* m_trace = nullptr;
};

// The program's one estimator (made at start-up, removed at exit); null without one.
void SetBruit(CBruit* bruit);
CBruit* TheBruit();
