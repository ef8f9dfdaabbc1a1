#pragma once
// What the reference book (the glossary, grammar and dictionary pages) needs of the application:
// the learner's and the course's languages (language-table indexes) and the folders its files are
// read from. The shell installs its own with `SetApplicationLivre`; without one the learner's
// language is the interface language, the course's English (14), the program folder the running
// program's and there is no course folder.
#include <string>

class IApplicationLivre {
 public:
  virtual ~IApplicationLivre() = default;
  virtual int GetLangueEleve() = 0;
  virtual int GetLangueCours() = 0;
  // The open course's folder, "" when none.
  virtual std::string GetDossierCours() = 0;
  // The folder of the program's own files (its dictionaries).
  virtual std::string GetDossierProgramme() = 0;
};

void SetApplicationLivre(IApplicationLivre* app);  // not owned; null: the defaults
int LangueEleve();
int LangueCours();
std::string DossierCoursLivre();
std::string DossierProgrammeLivre();
