#pragma once
// The grammar items of the open course: the folders under the course's "grammar\" folder whose
// names begin with the course's language code, in ascending order without regard to case.
#include <string>
#include <vector>

class CListeGrammaire {
 public:
  void Charger(const std::string& dossier, const std::string& prefixe);
  int GetNbItems() const { return int(m_items.size()); }
  // The full path of item `index` (0-based); "" out of range.
  std::string GetDossier(int index) const;
  const std::string& GetPrefixe() const { return m_prefixe; }

 private:
  std::string m_prefixe;
  std::vector<std::string> m_items;
};

// The one grammar list of the program.
CListeGrammaire& GetListeGrammaire();
