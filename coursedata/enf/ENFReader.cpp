/*
 * Splits an exercise text into lines and finds values in it by section, subsection and key. The
 * searches share one cursor and one routine, Chercher, and differ in the line they wrap back to
 * and the line that makes them wrap. A section is to be found before its subsection and a
 * subsection before its key, since each search wraps back to the line the previous one recorded.
 * The combined readers run the steps in that order and return an empty string at the first that
 * fails.
 */
#include "coursedata/enf/ENFReader.h"

#include <cstdio>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"

CENFReader::CENFReader(const std::string& path) {
  std::string text = base::ReadFileText(base::ResolvePath(path));
  // Read as the C run time's text mode does: CR LF becomes LF and Ctrl-Z ends the file.
  std::string line;
  auto push = [&] {
    m_lignes.push_back(line.empty() ? std::string(" ") : line);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == 0x1A) break;
    // Only the CR of a CR LF pair is dropped; the LF stays as the line's last character, and
    // LireValeur trims it off later.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += c;
    if (c == '\n' || line.size() == kLongueurLigneMax) push();
  }
  if (!line.empty()) push();
}

template <class Stop>
bool CENFReader::Chercher(const std::string& pattern, int home, Stop stop) {
  const int n = GetNbLignes();
  if (n == 0) return false;
  if (m_nCurseur < 0 || m_nCurseur >= n) m_nCurseur = 0;
  if (home < 0 || home >= n) home = 0;
  const int start = m_nCurseur;
  int cur = start;
  // A cursor left outside the current section or subsection would never come back to its start;
  // the bound ends such a search after one round of the file.
  for (int steps = 0; steps <= n; ++steps) {
    // The cursor's own line is tested first, so repeating a search without moving the cursor finds
    // the same line again.
    if (base::StartsWithI(m_lignes[size_t(cur)], pattern)) {
      m_nCurseur = cur;
      return true;
    }
    ++cur;
    if (cur >= n || stop(m_lignes[size_t(cur)])) cur = home;
    if (cur == start) break;
  }
  m_nCurseur = start;
  return false;
}

// Leaves m_nSousSection alone, so LireValeur needs a ChercherSousSection after this to look in the
// new section.
bool CENFReader::ChercherSection(const std::string& name, bool fromStart) {
  if (fromStart) m_nCurseur = 0;
  if (!Chercher("{" + name + "}", 0, [](const std::string&) { return false; })) return false;
  m_nSection = m_nCurseur;
  return true;
}

bool CENFReader::ChercherSectionNumero(int number, bool fromStart) {
  char buf[16];
  // Pads to the three digits of the section line: 7 searches for {007}.
  std::snprintf(buf, sizeof buf, "%03d", number);
  return ChercherSection(buf, fromStart);
}

bool CENFReader::ChercherSousSection(const std::string& name, bool fromSection) {
  if (fromSection) m_nCurseur = m_nSection;
  if (!Chercher("[" + name + "]", m_nSection, [](const std::string& l) { return l[0] == '{'; })) return false;
  m_nSousSection = m_nCurseur;
  return true;
}

bool CENFReader::ChercherSectionEtSousSection(const std::string& section, const std::string& sub, bool fromStart) {
  return ChercherSection(section, fromStart) && ChercherSousSection(sub, true);
}

bool CENFReader::ChercherSectionNumeroEtSousSection(int number, const std::string& sub, bool fromStart) {
  return ChercherSectionNumero(number, fromStart) && ChercherSousSection(sub, true);
}

// An absent key and a key with an empty value both give an empty string.
std::string CENFReader::LireValeur(const std::string& key, bool fromSubsection) {
  if (fromSubsection) m_nCurseur = m_nSousSection;
  std::string pattern = key + "=";
  if (!Chercher(pattern, m_nSousSection, [](const std::string& l) { return l[0] == '['; })) return "";
  return base::Trim(std::string_view(m_lignes[size_t(m_nCurseur)]).substr(pattern.size()), " \t\r\n");
}

std::string CENFReader::LireValeurSousSection(const std::string& sub, const std::string& key, bool fromSection) {
  if (!ChercherSousSection(sub, fromSection)) return "";
  return LireValeur(key, true);
}

std::string CENFReader::LireValeurSection(const std::string& section, const std::string& sub,
                                          const std::string& key, bool fromStart) {
  if (!ChercherSectionEtSousSection(section, sub, fromStart)) return "";
  return LireValeur(key, true);
}

std::string CENFReader::LireValeurSectionNumero(int number, const std::string& sub, const std::string& key,
                                                bool fromStart) {
  if (!ChercherSectionNumeroEtSousSection(number, sub, fromStart)) return "";
  return LireValeur(key, true);
}

std::string CENFReader::LireChaine(const std::string& path, int number, const std::string& sub,
                                   const std::string& key) {
  try {
    // The file is read anew on every call; a caller that wants several values can keep one reader
    // instead.
    CENFReader r(path);
    return r.LireValeurSectionNumero(number, sub, key, true);
  } catch (...) {
    return "";
  }
}

int CENFReader::LireEntier(const std::string& path, int number, const std::string& sub, const std::string& key) {
  std::string s = LireChaine(path, number, sub, key);
  return s.empty() ? 0 : int(base::AtoL(s));
}
