/*
 * Keeps the state of a letter-guessing game, without any display. Charger builds the mask, the key
 * list and the flags of usable keys; Jouer then spends one key, rewrites the mask and answers the
 * outcome; Restaurer rebuilds the state from saved values. Mask and word are walked in step, a
 * hidden character taking the single byte '_' whatever its length in the word.
 */
#include "exercises/type4/MotCache.h"

#include <algorithm>

#include "coursedata/lang/Latin1.h"
#include "platform/base/CodePage.h"

namespace {

// Characters shown from the start. Others outside the alphabet, such as digits, begin hidden and
// need a key among the extra letters.
bool Visible(uint8_t c) {
  switch (c) {
    case ' ': case '!': case '\'': case ',': case '-': case '.': case ':': case ';': case '?':
    case 0xA1: case 0xBF:
      return true;
    default:
      return false;
  }
}

char Minuscule(char c) { return char(MinusculeLatin1(uint8_t(c))); }

}  // namespace

const std::string& CMotCache::Alphabet() {
  static const std::string a = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return a;
}

std::vector<std::pair<size_t, size_t>> CMotCache::Caracteres() const {
  std::vector<std::pair<size_t, size_t>> r;
  for (size_t p = 0; p < m_mot.size();) {
    const size_t n = base::NextCharPos(m_codePage, m_mot, p);
    // Moves on by at least one byte, so the loop ends whatever NextCharPos answers.
    r.emplace_back(p, std::max(n, p + 1));
    p = std::max(n, p + 1);
  }
  return r;
}

void CMotCache::Charger(const std::string& mot, const std::string& masque, const std::string& extra,
                        unsigned codePage) {
  m_codePage = codePage;
  m_mot = mot;
  m_extra = extra;
  m_masque.clear();
  // Position by position of the word's characters; a mask position is one byte for a letter of
  // one byte, the word's own bytes once revealed.
  const auto cars = Caracteres();
  size_t pm = 0;
  for (const auto& [d, f] : cars) {
    const std::string car = m_mot.substr(d, f - d);
    bool montre;
    if (masque.empty()) {
      montre = car.size() == 1 && Visible(uint8_t(car[0]));
    } else if (pm < masque.size()) {
      const size_t n = std::max(base::NextCharPos(codePage, masque, pm), pm + 1);
      // A mask character counts only where it equals the word's own: for CHAT, the mask C_X_
      // becomes C___.
      montre = masque.compare(pm, n - pm, car) == 0;
      pm = n;
    } else {
      montre = false;  // a short mask hides the rest
    }
    m_masque += montre ? car : std::string(1, '_');
  }
  m_touches = Alphabet();
  for (char c : extra) m_touches += char(MajusculeLatin1(uint8_t(c)));
  m_dispo.assign(m_touches.size(), 1);
  m_erreurs = 0;
}

void CMotCache::Restaurer(std::string mot, std::string masque, std::string extra, int erreurs,
                          std::vector<uint8_t> dispo, unsigned codePage) {
  // Charger makes every key usable and zeroes the errors, so it has to run before the saved values
  // go in. Surplus flags are ignored, and keys without a saved flag stay usable.
  Charger(mot, masque, extra, codePage);
  m_erreurs = std::clamp(erreurs, 0, kEchecs);
  for (size_t i = 0; i < m_dispo.size() && i < dispo.size(); ++i) m_dispo[i] = dispo[i] ? 1 : 0;
}

char CMotCache::Touche(int i) const {
  return i >= 0 && i < NbTouches() ? m_touches[size_t(i)] : '\0';
}

char CMotCache::Lettre(int i) const { return Minuscule(Touche(i)); }

int CMotCache::ToucheDe(char c) const {
  if (c == '\0') return -1;
  const char l = Minuscule(c);
  for (int i = 0; i < NbTouches(); ++i)
    if (Minuscule(m_touches[size_t(i)]) == l) return i;
  return -1;
}

int CMotCache::Restantes() const {
  // A trail byte may be '_': only the starts of characters count.
  int n = 0;
  for (size_t p = 0; p < m_masque.size(); p = std::max(base::NextCharPos(m_codePage, m_masque, p), p + 1))
    n += m_masque[p] == '_';
  return n;
}

// With ANNA hidden, N turns ____ into _NN_ and answers Juste, then A completes the word and
// answers Trouve. A wrong letter spends its key too; a refused key changes nothing.
CMotCache::Coup CMotCache::Jouer(int i) {
  if (!Disponible(i) || m_erreurs >= kEchecs || Trouve()) return Coup::Refuse;
  m_dispo[size_t(i)] = 0;
  const char l = Lettre(i);
  // Mask and word are walked character by character: a two-byte character is never matched.
  std::string masque;
  bool juste = false;
  size_t pm = 0;
  for (const auto& [d, f] : Caracteres()) {
    const size_t n = m_masque[pm] == '_' ? pm + 1 : pm + (f - d);
    if (f - d == 1 && m_masque[pm] == '_' && Minuscule(m_mot[d]) == l) {
      masque += m_mot[d];
      juste = true;
    } else {
      masque.append(m_masque, pm, n - pm);
    }
    pm = n;
  }
  // Trouve() reads m_masque, so the new mask must be in place before the outcome is chosen.
  m_masque = masque;
  if (juste) return Trouve() ? Coup::Trouve : Coup::Juste;
  ++m_erreurs;
  return m_erreurs >= kEchecs ? Coup::Echoue : Coup::Faux;
}
