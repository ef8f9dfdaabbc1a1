/*
 * Turns a rolling history of noise readings into one level. Initialiser fills the history from the
 * stored preference and Mesurer adds live readings; both then call Estimer, which offers the
 * result to the meter and saves it if accepted. The saved level is what the next Initialiser
 * starts from.
 */
#include "speech/tone/Bruit.h"

#include <cstdarg>
#include <cstdlib>

#include "coursedata/config/Preferences.h"
#include "platform/base/Path.h"
#include "speech/tone/MesureBruit.h"

namespace {
// Only a pointer is kept here; SetBruit neither deletes the previous object nor takes over the new
// one.
CBruit* g_bruit = nullptr;
}  // namespace

void SetBruit(CBruit* bruit) { g_bruit = bruit; }
CBruit* TheBruit() { return g_bruit; }

CBruit::CBruit(bool trace, IMesureBruit& mesure, CPreferences& preferences, std::string fichierTrace)
    : m_mesure(mesure), m_prefs(preferences) {
  if (trace) {
    if (fichierTrace.empty()) fichierTrace = base::StateDir() + "BRUIT.OUT";
    // If the file cannot be opened, m_trace stays null and Tracer does nothing.
    m_trace = std::fopen(fichierTrace.c_str(), "a");
  }
  Tracer("\n\nNouvelle session\n");
  Initialiser();
}

CBruit::~CBruit() {
  m_historique.clear();
  if (m_trace) std::fclose(m_trace);
}

void CBruit::Tracer(const char* format, ...) {
  if (!m_trace) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(m_trace, format, args);
  va_end(args);
  std::fflush(m_trace);
}

void CBruit::Initialiser() {
  // When the meter does not start, the existing history, the level and m_bInitialise are left as
  // they were.
  if (!m_mesure.DemarrerMesure()) return;
  Tracer("Initialisation avec: ");
  int lectures[5];
  for (int& l : lectures) l = m_prefs.GetNoise();
  m_historique.clear();
  for (size_t j = 0; j < kTailleHistorique; ++j) m_historique.push_back(uint16_t(lectures[j % 5]));
  Estimer();
  m_bInitialise = true;
  m_mesure.ArreterMesure();
}

// Adds to the history without trimming it, so 20 entries can become 40 until the next Ajouter.
void CBruit::Remplir(int n) {
  if (n < 1) return;  // no reading to spread
  std::vector<int> lectures(static_cast<size_t>(n));
  for (int& l : lectures) l = m_prefs.GetNoise();
  for (size_t j = 0; j < kTailleHistorique; ++j) m_historique.push_back(uint16_t(lectures[j % size_t(n)]));
}

// Zero from the meter means no reading. The meter is not started here, and the history is not
// touched.
bool CBruit::LireNiveau(int& niveau, int trames) {
  niveau = m_mesure.GetNiveauBruit(trames);
  if (niveau != 0) return true;
  niveau = kNiveauDefaut;
  return false;
}

// The loop, rather than a single erase, also handles a history that Remplir has made too long: of
// 40 entries the 21 oldest go, and the new one makes 20.
void CBruit::Ajouter(uint16_t lecture) {
  while (m_historique.size() >= kTailleHistorique) m_historique.erase(m_historique.begin());
  m_historique.push_back(lecture);
}

void CBruit::Mesurer(int n) {
  Tracer("On recupere ");
  if (!m_mesure.DemarrerMesure()) return;
  bool ajout = false;
  for (int i = 0; i < n; ++i) {
    const int lecture = m_mesure.GetNiveauBruit(5);
    // Failed readings stay out of the history; a zero would be among the smallest entries and pull
    // the estimate down.
    if (lecture != 0) {
      Tracer("%d ", lecture);
      Ajouter(uint16_t(lecture));
      ajout = true;
    } else {
      Tracer("ERREUR lors GetNoiseLevel %d\n", m_mesure.GetErreur());
    }
  }
  if (ajout) Estimer();
  m_mesure.ArreterMesure();
}

// Averaging only the lowest readings keeps bursts of sound out: twelve entries of 300 and eight of
// 100 give 100, not 220. With one to eight entries the plain mean is used, and with none the
// default.
int CBruit::Estimer() {
  int niveau = kNiveauDefaut;
  const size_t m = m_historique.size();
  if (m > 8) {
    // The 8 smallest entries, kept in order; an entry equal to a slot goes after it.
    int plus_petits[8];
    for (int& p : plus_petits) p = 32000;
    for (uint16_t e : m_historique) {
      for (int k = 0; k < 8; ++k) {
        // An entry of 110 against slots 100, 120 moves 120 and those after it one place right and
        // takes its slot. Entries of 32000 or more never displace a starting value.
        if (plus_petits[k] > int(e)) {
          for (int j = 7; j > k; --j) plus_petits[j] = plus_petits[j - 1];
          plus_petits[k] = e;
          break;
        }
      }
    }
    int somme = 0;
    for (int p : plus_petits) somme += p;
    niveau = somme / 8;
  } else if (m > 0) {
    int somme = 0;
    for (uint16_t e : m_historique) somme += e;
    niveau = std::abs(somme / int(m));
  }
  // The level and the preference change only when the meter answers 0; otherwise the last accepted
  // level is returned.
  const int reponse = m_mesure.SetNiveauBruit(niveau);
  if (reponse == 0) {
    Tracer("\nOn fixe %d\n", niveau);
    m_nNiveau = niveau;
    m_prefs.SetNoise(niveau);
  } else {
    Tracer("\nErreur(%d) pour fixer valeur: %d\n", reponse, niveau);
    m_mesure.GetErreur();
  }
  return m_nNiveau;
}
