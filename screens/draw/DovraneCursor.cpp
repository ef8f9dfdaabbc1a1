/*
 * Loads the cursors and picks which one shows from three stored states: busy first, then the
 * temporary kind, then the current kind. The setters record their state even when a stronger one
 * hides it, and `SurSetCursor` works out the choice again from those states. Before loading,
 * `Handle` gives null and `Montrer` leaves the display alone.
 */
#include "screens/draw/DovraneCursor.h"

#include <cstdio>

#include "platform/base/Path.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"

namespace {
constexpr int kAttente = 7;
}

CDovraneCursor& CurseurGlobal() {
  static CDovraneCursor c;
  return c;
}

const ui::Cursor* CDovraneCursor::Handle(int index) const {
  if (!m_bCharge || index < 0 || index >= int(m_curseurs.size())) return nullptr;
  return m_curseurs[size_t(index)].get();
}

void CDovraneCursor::Montrer(const ui::Cursor* c) {
  // With null, both the cursor on screen and `m_pAffiche` stay as they were.
  if (!c) return;
  m_pAffiche = c;
  if (ui::Desktop* d = ui::Desktop::Current()) d->SetCursor(c);
}

void CDovraneCursor::Charger() { Charger(base::ProgramDir()); }

void CDovraneCursor::Charger(const std::string& dossier) {
  if (m_bCharge || !ui::Application::Get()) return;
  for (size_t i = 0; i < m_curseurs.size(); ++i) {
    std::string nom = dossier + "cur" + std::to_string(kRessources[i]) + ".cur";
    try {
      m_curseurs[i] = std::make_unique<ui::Cursor>(ui::Cursor::ReadFile(nom));
    } catch (const gfx::ImgException& e) {
      // A missing cursor shows the built-in arrow rather than no cursor at all.
      std::fprintf(stderr, "%s\n", e.what());
      m_curseurs[i] = std::make_unique<ui::Cursor>(ui::Cursor::Arrow());
    }
  }
  m_bCharge = true;
  if (!m_bTemporaire && !m_bAttente) Montrer(Handle(0));
  m_nType = 0;
}

// The kind is stored even while hidden or out of range. The old one is returned so that the caller
// can set it back.
int CDovraneCursor::SetType(int type) {
  int ancien = m_nType;
  if (!m_bTemporaire && !m_bAttente && type >= 0 && type < kNombreTypes) Montrer(Handle(type));
  m_nType = type;
  return ancien;
}

// Leaves the stored states alone, so the next `SurSetCursor` may replace this cursor.
const ui::Cursor* CDovraneCursor::Afficher(int type) {
  if (type < 0 || type >= kNombreTypes) return nullptr;
  const ui::Cursor* ancien = m_pAffiche;
  Montrer(Handle(type));
  return ancien;
}

// Busy is a flag, not a count: after two starts, a single `FinAttente` ends it.
void CDovraneCursor::DebutAttente() {
  Montrer(Handle(kAttente));
  m_bAttente = true;
}

void CDovraneCursor::FinAttente() {
  if (!m_bAttente) return;
  m_bAttente = false;
  // If a temporary kind is set, nothing changes here; the next `SurSetCursor` shows it.
  if (!m_bTemporaire && m_nType >= 0 && m_nType < kNombreTypes) Montrer(Handle(m_nType));
}

void CDovraneCursor::SetTemporaire(int type) {
  if (!m_bAttente && type >= 0 && type < kNombreTypes) Montrer(Handle(type));
  m_bTemporaire = true;
  m_nTypeTemporaire = type;
}

void CDovraneCursor::FinTemporaire() {
  m_bTemporaire = false;
  if (m_bAttente) Montrer(Handle(kAttente));
  else if (m_nType >= 0 && m_nType < kNombreTypes) Montrer(Handle(m_nType));
}

bool CDovraneCursor::SurSetCursor() {
  if (m_bAttente) {
    Montrer(Handle(kAttente));
    return true;
  }
  int type = m_bTemporaire ? m_nTypeTemporaire : m_nType;
  if (type >= 0 && type < kNombreTypes) Montrer(Handle(type));
  return true;
}
