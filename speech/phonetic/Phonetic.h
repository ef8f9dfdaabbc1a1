#pragma once
// The phonetic table: for each phoneme its symbol (in the phonetic face's code points) and the
// label the speech engine gives it in each of seven course languages.
//
// Text format (a file "table.dat" or the built-in resource): lines cut at carriage returns and
// line feeds, fields at ',', ';' or a line feed, each trimmed of blanks and tabs. A line is a row
// when its first field is the number of the next row (1, 2, 3...); every other line is skipped.
// Rows are numbered from 1.
#include <functional>
#include <string>
#include <vector>

class CPhonetic {
 public:
  struct _PhoneticPoint {
    std::string IPA, BEng, USEng, Ita, All, Fr, Esp, NL;
  };

  CPhonetic() = default;
  virtual ~CPhonetic() = default;

  // Reads and parses a file; false (table emptied) on any file error or when no row was read.
  bool ChargerFichier(const std::string& chemin);
  // Parses the program's resource PHONETIC of that number; the same answer.
  bool ChargerRessource(int numero);
  // Parses a table text; true when at least one row was kept.
  bool Analyser(const std::string& texte);

  std::string GetAPI(long n) const;
  std::string GetAPIDeLabel(int langue, const std::string& label) const;
  long GetNumeroAPI(const std::string& symbole) const;
  long GetNumeroLabel(int langue, const std::string& label) const;
  std::string GetLabel(int langue, long n) const;
  std::string GetLabelDeAPI(int langue, const std::string& symbole) const;
  bool APIALabel(const std::string& symbole, int langue) const;
  bool LigneALabel(long n, int langue) const;
  bool LabelExiste(const std::string& label, int langue) const;
  // Writes the table as text; true when written or when there is nothing loaded.
  bool Exporter(const std::string& chemin) const;
  long GetNbLignes() const { return m_bCharge ? m_nLignes : 0; }
  void Vider();
  bool IsCharge() const { return m_bCharge; }

  // The column of a course language (number in the table of languages); null for a language the
  // engines have no labels for.
  static const std::string _PhoneticPoint::*Colonne(int langue);

 private:
  const _PhoneticPoint* Ligne(long n) const;

  std::vector<_PhoneticPoint> m_lignes;
  bool m_bCharge = false;
  long m_nLignes = 0;
};

// Where the process-wide table comes from: the shell installs the current course's root folder
// (false without a current course).
using FournisseurRacineCours = std::function<bool(std::string& racine)>;
void SetFournisseurRacineCours(FournisseurRacineCours f);

// The process-wide table: null until the first pronunciation list box makes it (or when neither
// the course's file nor the built-in table could be read).
CPhonetic* GetPhonetiqueGlobal();
// Makes the table when there is none: "Phonetic\table.dat" of the current course's root, else
// the built-in table. Answers the table (null when neither loads).
CPhonetic* CreerPhonetiqueGlobal();
// At exit.
void SupprimerPhonetiqueGlobal();
