#pragma once
// The list of learners of a learner-list folder: "LISTE.TXT" maps each name to a short code
// ("[Eleve]", then one "name=code" line per learner, CR LF), "SUIVI.SER" holds the same mapping
// from code to name as a framework archive (a count, then code and name strings). Each code names
// the learner's own folder inside the list folder.
//
// A code is made once, when the learner is added: up to six characters of the name (ASCII letters
// kept, other characters below 128 each become '_', the others are skipped), two digits, in upper
// case. Afterwards it is only looked up. Since the files may have been edited or damaged, a code
// read from them is used only when it is one plain folder name (letters, digits and '_', at most
// 31 characters), so that no entry can lead outside the list folder; any other entry is treated
// as missing. A name must fit a line of "LISTE.TXT" as a key: no '=', no control characters, no
// surrounding blanks, not opening with '[' or ';'.
//
// Adding a learner holds "LISTE.TXT" open and locked for the whole addition (the lock that keeps
// program instances sharing the folder apart), then writes both files through temporary files
// renamed over the old ones, so a failure at any step leaves both lists as they were. Each opening
// is tried up to 100 times, 100 ms apart on the program's clock.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Eleves {

inline constexpr const char* kListe = "LISTE.TXT";
inline constexpr const char* kSerie = "SUIVI.SER";
inline constexpr const char* kSection = "Eleve";
inline constexpr int kTentatives = 100;
inline constexpr int kPauseMs = 100;
// Texts: a file that cannot be opened, read or written; every code of a name's stem is taken.
inline constexpr unsigned kTexteErreurFichier = 4803;
inline constexpr unsigned kTexteCodesPris = 4804;

// The code stem of a name, with "00" and in upper case ("abc-def ghi" gives "ABC_DE00").
std::string CodeDeNom(const std::string& nom);
bool CodeValable(const std::string& code);
bool NomValable(const std::string& nom);
// The characters of a typed name (UTF-8) that no name of the list can hold with the list's code
// page: those the code page cannot hold, control characters and '='. Each once, in the name's
// order, in UTF-8.
std::vector<std::string> CaracteresRefuses(unsigned codePage, const std::string& utf8);
// Names compare without regard to case by the capitals of the list's code page (Windows-1252
// unless told), as the learner may type "ÉLODIE" for "élodie" or "šárka" for "Šárka"; signs that
// are no letters, as "÷" and "×", stay apart.
bool MemeNom(const std::string& a, const std::string& b, unsigned codePage = 1252);

// The code-to-name map in the form of "SUIVI.SER", and the text of "LISTE.TXT" made from it.
std::string EcrireSerie(const std::map<std::string, std::string>& codes);
// Raises base::FileException (named `nomFichier`) when the data is damaged.
std::map<std::string, std::string> LireSerie(const std::string& octets, const std::string& nomFichier);
std::string TexteListe(const std::map<std::string, std::string>& codes);

class ListeEleves {
 public:
  // `dossier`: the learner-list folder; a trailing separator is added when missing.
  // `codePage`: that of the names in the list, which decides their capitals.
  explicit ListeEleves(std::string dossier, unsigned codePage = 1252);

  enum class Recherche { trouve, absent, illisible };
  // The learner of that name in "LISTE.TXT" (case ignored by `MemeNom`): `code` receives the code
  // with a trailing backslash. A list that exists but cannot be read is tried again like every
  // opening and then reported (message 4803 with the file): it is never taken for an empty list.
  Recherche Chercher(const std::string& nom, std::string& code) const;
  // The same, empty when the learner is not found or the list cannot be read.
  std::string ChercherEleve(const std::string& nom) const;
  // Adds the learner and answers the code with a trailing backslash; empty on failure, after
  // message 4803 with the file concerned (or 4804 when every code of the stem is taken). Under the
  // lock the name is looked up again, so that two programs adding one name at once give it one
  // code: the second finds the first one's entry and answers its code.
  std::string AjouterEleve(const std::string& nom);

  const std::string& GetDossier() const { return m_strDossier; }
  // The learner's folder: the list folder followed by the code (which ends with a backslash).
  std::string DossierEleve(const std::string& code) const { return m_strDossier + code; }

  // Tests: what runs between two attempts at an opening (default: 100 ms of the program's clock).
  void SetPause(std::function<void()> pause) { m_pause = std::move(pause); }

 private:
  std::string Chemin(const char* nom) const;
  void Pause() const;
  std::string m_strDossier;
  unsigned m_codePage;
  std::function<void()> m_pause;
};

}  // namespace Eleves
