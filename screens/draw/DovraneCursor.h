#pragma once
// The cursor set: eight cursors and the small state machine that decides which one shows.
//
// Kinds 0 to 6 (arrow, horizontal double arrow, move, hand, large hand, hand with one play mark,
// hand with two) and the busy cursor. While busy, the busy cursor shows whatever else is asked;
// while a temporary kind is set (and not busy), it shows instead of the current kind. A kind
// outside 0 to 6 shows nothing and is never used as an index. The cursor files are the
// program's, named "cur<resource>.cur" in the program folder (cur376.cur is the arrow).
#include <array>
#include <memory>
#include <string>

#include "platform/ui/Cursor.h"

class CDovraneCursor {
 public:
  static constexpr int kNombreTypes = 7;
  // Resource numbers of kinds 0 to 6, then of the busy cursor.
  static constexpr std::array<int, 8> kRessources = {376, 375, 374, 140, 366, 365, 364, 372};

  CDovraneCursor() = default;
  virtual ~CDovraneCursor() = default;

  // Loads from the program folder (nothing before the application object exists, nor twice).
  void Charger();
  void Charger(const std::string& dossier);
  int SetType(int type);
  const ui::Cursor* Afficher(int type);
  void DebutAttente();
  void FinAttente();
  void SetTemporaire(int type);
  void FinTemporaire();
  // What WM_SETCURSOR shows; true.
  bool SurSetCursor();
  // A control (a list box over one of its items) holds the cursor with its own kind; the windows
  // beneath leave the cursor alone while it does.
  void SetControle(int type) {
    m_bControle = true;
    m_nTypeControle = type;
  }
  void FinControle() { m_bControle = false; }
  bool IsControle() const { return m_bControle; }
  int GetTypeControle() const { return m_nTypeControle; }

  bool IsCharge() const { return m_bCharge; }
  bool IsAttente() const { return m_bAttente; }
  bool IsTemporaire() const { return m_bTemporaire; }
  int GetType() const { return m_nType; }
  int GetTypeTemporaire() const { return m_nTypeTemporaire; }
  const ui::Cursor* GetAffiche() const { return m_pAffiche; }
  // The handle of a kind (0 to 6) or of the busy cursor (7); null outside or when not loaded.
  const ui::Cursor* Handle(int index) const;

 private:
  void Montrer(const ui::Cursor* c);

  bool m_bCharge = false;
  bool m_bAttente = false;
  bool m_bTemporaire = false;
  int m_nType = 0;
  int m_nTypeTemporaire = 0;
  bool m_bControle = false;
  int m_nTypeControle = 0;
  std::array<std::unique_ptr<ui::Cursor>, 8> m_curseurs;
  const ui::Cursor* m_pAffiche = nullptr;
};

// The one process-wide cursor set.
CDovraneCursor& CurseurGlobal();
