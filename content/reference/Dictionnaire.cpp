#include "content/reference/Dictionnaire.h"

#include <memory>
#include <vector>

#include "content/reference/Livre.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/Path.h"
#include "platform/dict/Finder.h"

namespace {

struct Etat {
  std::unique_ptr<dict::Provider> dictionnaire;
  int eleve = -1, interface = -1, cours = -1;
};
Etat& G() {
  static Etat e;
  return e;
}

// The settings' dictionary folder (MAIN "Path") takes the program folder's place when it exists.
std::string DossierDictionnaires() {
  const std::string reglage = ThePreferences().GetMainString("Path");
  if (!reglage.empty() && base::FolderExists(base::ResolvePath(reglage))) return base::ResolvePath(reglage);
  return DossierProgrammeLivre();
}

std::vector<std::string> Dossiers() {
  std::vector<std::string> d = dict::DictionaryFolders(DossierDictionnaires());
  const std::string cours = DossierCoursLivre();
  if (!cours.empty()) d.push_back(base::ResolvePath(base::JoinPath(cours, "Dictionary")));
  return d;
}

}  // namespace

bool FindDictionaryLibrary(int langue1, int langue2, std::string& dossier, std::string& nom) {
  dossier.clear();
  nom.clear();
  // The entries are looked up by the course's words: from langue2 into langue1, else into the
  // settings' default language (MAIN "Default"). American and British English share one code, so
  // the pair of either finds the other's dictionary.
  const std::string cours = GetCodeLangue(langue2);
  const std::vector<std::string> vers = {GetCodeLangue(langue1), ThePreferences().GetDefault()};
  const std::vector<std::string> dossiers = Dossiers();
  for (const std::string& v : vers) {
    const std::string n = dict::FreeDictName(cours, v);
    if (n.empty()) continue;
    const std::string d = dict::FindDictionary(dossiers, n);
    if (d.empty()) continue;
    dossier = d;
    nom = n;
    return true;
  }
  return false;
}

bool LoadDictionaryLibrary(int langueEleve, int langueInterface, int langueCours) {
  Etat& e = G();
  if (e.dictionnaire && e.eleve == langueEleve && e.interface == langueInterface && e.cours == langueCours) return true;
  e.eleve = e.interface = e.cours = -1;
  std::string dossier, nom;
  if (!FindDictionaryLibrary(langueEleve, langueCours, dossier, nom) &&
      !FindDictionaryLibrary(langueInterface, langueCours, dossier, nom))
    return false;
  if (e.dictionnaire && e.dictionnaire->Name() == nom) {
    // Already the one loaded.
  } else {
    std::unique_ptr<dict::Provider> d = dict::OpenDictionary({dossier}, nom);
    if (!d) {
      // A dictionary that cannot be read is treated as missing.
      e.dictionnaire.reset();
      return false;
    }
    e.dictionnaire = std::move(d);
  }
  e.eleve = langueEleve;
  e.interface = langueInterface;
  e.cours = langueCours;
  return true;
}

bool IsDictionaryLibraryLoaded() { return G().dictionnaire != nullptr; }

void FreeDictionaryLibrary() {
  G().dictionnaire.reset();
  G().eleve = G().interface = G().cours = -1;
}

const dict::Provider* GetDictionnaire() { return G().dictionnaire.get(); }
