#pragma once
// Reader of the exercise text files (".enf"). A section line begins with "{nnn}" (the exercise
// number on three digits), a subsection line with "[name]", an entry line with "key=" followed by
// the value. Lookups compare the start of each line without regard to ASCII case.
//
// The whole file is held in memory as lines. The three searches are cyclic around a cursor, so
// that lookups in file order are cheap: a section search wraps at the end of the file, a
// subsection search at the end of its section, a key search at the end of its subsection.
#include <string>
#include <vector>

class CENFReader {
 public:
  // Longest line entry; a longer line is split into several entries.
  static constexpr size_t kLongueurLigneMax = 5118;

  // Reads the whole file (a path with '\' is resolved case-insensitively); raises
  // base::FileException when it cannot be read.
  explicit CENFReader(const std::string& path);
  virtual ~CENFReader() = default;

  bool ChercherSection(const std::string& name, bool fromStart);
  bool ChercherSectionNumero(int number, bool fromStart);
  bool ChercherSousSection(const std::string& name, bool fromSection);
  bool ChercherSectionEtSousSection(const std::string& section, const std::string& sub, bool fromStart);
  bool ChercherSectionNumeroEtSousSection(int number, const std::string& sub, bool fromStart);
  // The trimmed value of the first entry "key=" from the cursor (or the subsection line); "" when
  // absent.
  std::string LireValeur(const std::string& key, bool fromSubsection);
  std::string LireValeurSousSection(const std::string& sub, const std::string& key, bool fromSection);
  std::string LireValeurSection(const std::string& section, const std::string& sub, const std::string& key,
                                bool fromStart);
  std::string LireValeurSectionNumero(int number, const std::string& sub, const std::string& key, bool fromStart);

  // One value of a file; "" on any error, a missing file included.
  static std::string LireChaine(const std::string& path, int number, const std::string& sub, const std::string& key);
  // Its leading decimal number; 0 when empty.
  static int LireEntier(const std::string& path, int number, const std::string& sub, const std::string& key);

  int GetNbLignes() const { return int(m_lignes.size()); }
  const std::string& GetLigne(int i) const { return m_lignes[size_t(i)]; }
  int GetCurseur() const { return m_nCurseur; }

 private:
  // Moves from the cursor until `pattern` starts a line; `stop` tells where the search wraps back
  // to `home`. False (cursor unchanged) when it comes round without a match.
  template <class Stop>
  bool Chercher(const std::string& pattern, int home, Stop stop);

  std::vector<std::string> m_lignes;
  int m_nSection = 0;
  int m_nSousSection = 0;
  int m_nCurseur = 0;
};
