#pragma once
// The hidden word of the letter-guessing exercise: the word, the mask shown (the word with '_'
// for every letter not found yet), the keys (the alphabet, then the exercise's extra letters),
// which keys can still be used and the wrong letters so far. Letters are compared without case
// by the Windows-1252 maps; in a double-byte code page a two-byte character is one position of
// the mask and is never split or matched by a single-byte key.
#include <cstdint>
#include <string>
#include <vector>

class CMotCache {
 public:
  static constexpr int kEchecs = 7;  // the wrong letter that fails the exercise
  static const std::string& Alphabet();

  enum class Coup { Refuse, Trouve, Juste, Faux, Echoue };

  // `masque` empty builds the mask from the word; otherwise it is padded with '_' or cut to the
  // word's length, position by position, so that no letter is revealed out of range.
  void Charger(const std::string& mot, const std::string& masque, const std::string& extra,
               unsigned codePage = 1252);

  int NbTouches() const { return int(m_touches.size()); }
  // The key's letter as it shows (upper case); 0 for an index out of range.
  char Touche(int i) const;
  bool Disponible(int i) const { return i >= 0 && i < NbTouches() && m_dispo[size_t(i)]; }
  // The key of a typed character, either case; -1 for none.
  int ToucheDe(char c) const;
  // Uses key i: Refuse when out of range or already used; otherwise the outcome of its letter.
  Coup Jouer(int i);
  // The lower-case letter of key i, as events carry it.
  char Lettre(int i) const;

  const std::string& GetMot() const { return m_mot; }
  const std::string& GetMasque() const { return m_masque; }
  const std::string& GetExtra() const { return m_extra; }
  int GetErreurs() const { return m_erreurs; }
  int Restantes() const;
  bool Trouve() const { return !m_mot.empty() && Restantes() == 0; }
  void DesactiverTout() { m_dispo.assign(m_dispo.size(), 0); }

  // What the page saves and reads back; a damaged state is brought back in range.
  std::vector<uint8_t>& Dispo() { return m_dispo; }
  void Restaurer(std::string mot, std::string masque, std::string extra, int erreurs,
                 std::vector<uint8_t> dispo, unsigned codePage = 1252);

 private:
  void Ajuster();
  // Byte ranges [debut, fin) of the word's characters.
  std::vector<std::pair<size_t, size_t>> Caracteres() const;

  std::string m_mot, m_masque, m_extra, m_touches;
  std::vector<uint8_t> m_dispo;
  int m_erreurs = 0;
  unsigned m_codePage = 1252;
};
