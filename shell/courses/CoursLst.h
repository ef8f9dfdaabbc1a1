#pragma once
// The course list: every course the program can open, found by scanning course roots for course
// folders (three letters, a level digit, a four-digit number) and reading each course file's
// header. One summary per course name, kept in a fixed order: the "ANG" courses first, then the
// others, each group by name. Beside it, the languages present with their levels, sorted by code.
//
// The list owns its summaries and language entries; queries hand out pointers that stay valid
// until the next build or `Vider`. Built and read on the user-interface thread only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/archive/Object.h"

// The summary of one course.
class CResumeCours : public CObject {
  VLS_DECLARE_SERIAL(CResumeCours)

 public:
  // Every string empty, every number and flag 0.
  CResumeCours() = default;
  // A summary made by the scan (origin word 1); derived fields are filled.
  CResumeCours(const std::string& racine, const std::string& langue, int16_t niveau, int16_t numero,
               const std::string& titreCourt, const std::string& titreLong);

  // Derives the name, the language index and the supported flag; makes sure neither title ends in
  // half a double-byte character.
  void Completer();
  void Serialize(archive::Archive& ar) override;

  std::string GetRacine() const { return m_strRacine; }
  std::string GetNom() const { return m_strNom; }
  std::string GetLangue() const { return m_strLangue; }
  std::string GetTitre() const { return m_strTitreCourt; }
  std::string GetTitreLong() const { return m_strTitreLong; }
  int16_t GetNiveau() const { return m_nNiveau; }
  int16_t GetNumero() const { return m_nNumero; }
  uint16_t GetOrigine() const { return m_wOrigine; }
  uint8_t GetIndexLangue() const { return m_nIndexLangue; }
  bool IsSupporte() const { return m_bSupporte != 0; }
  bool IsValide() const { return m_bValide != 0; }
  void SetValide(bool valide) { m_bValide = valide ? 1 : 0; }

 private:
  std::string m_strRacine;
  std::string m_strLangue;
  int16_t m_nNiveau = 0;
  int16_t m_nNumero = 0;
  std::string m_strTitreCourt;
  std::string m_strTitreLong;
  uint16_t m_wOrigine = 0;
  std::string m_strNom;
  int32_t m_bValide = 0;
  uint8_t m_nIndexLangue = 0;
  int32_t m_bSupporte = 0;
};

// A language present in the list and its levels, ascending, without duplicates.
class CLangueRsm : public CObject {
 public:
  explicit CLangueRsm(const std::string& nom) : m_strNom(nom) {}
  std::string GetNom() const { return m_strNom; }
  void Ajouter(int16_t niveau);
  // True when no level remains; false (and nothing changes) when the level is not present.
  bool Retirer(int16_t niveau);
  int GetNbNiveaux() const { return int(m_niveaux.size()); }
  // 0 when `index` is not a level's index.
  int16_t GetAt(int index) const;

 private:
  std::string m_strNom;
  std::vector<int16_t> m_niveaux;
};

// One course folder found by the scan: its name and the root it lies in (with a separator).
struct CourseScanRecord {
  std::string nom;
  std::string racine;
};

class CCoursLst : public CObject {
 public:
  // Tries so many times to read a course header, 100 ms apart, before giving up on the course.
  static constexpr int kTentativesEntete = 100;
  static constexpr int64_t kAttenteEnteteMs = 100;
  static constexpr unsigned kTexteCoursIllisible = 4719;
  static constexpr int kAideCoursIllisible = 269;

  CCoursLst() = default;
  explicit CCoursLst(const std::vector<std::string>& racines) { Construire(racines); }
  ~CCoursLst() override { Vider(); }
  CCoursLst(const CCoursLst&) = delete;
  CCoursLst& operator=(const CCoursLst&) = delete;

  // Builds the list from the roots; true when at least one language entry exists afterwards.
  bool Construire(const std::vector<std::string>& racines);
  // Deletes every summary and language entry when built (the built flag stays). Always true.
  bool Vider();
  // The valid summaries of the language ("" for all) and level (0 for all), in list order. The
  // pointers belong to the list.
  std::vector<CResumeCours*> Selectionner(const std::string& langue, int niveau) const;
  CResumeCours* ChercherCours(const std::string& nom) const;
  int GetNbLangues() const;
  CLangueRsm* GetLangue(int16_t index) const;
  CLangueRsm* ChercherLangue(const std::string& langue) const;
  void RetirerLangue(const std::string& langue, int16_t niveau);

  bool IsConstruite() const { return m_bConstruite; }
  // Every summary in list order, valid or not.
  std::vector<const CResumeCours*> GetResumes() const;

  // The course folders of the roots, sorted by name without regard to case. Roots that are no
  // folder are skipped.
  static std::vector<CourseScanRecord> ExplorerRacines(const std::vector<std::string>& racines);
  // Eight characters: three letters then five digits.
  static bool IsNomDossierCours(const std::string& nom);

 private:
  void InsererCours(std::unique_ptr<CResumeCours> resume);
  void AjouterLangue(const std::string& langue, int16_t niveau);

  std::list<std::unique_ptr<CResumeCours>> m_resumes;
  std::vector<std::unique_ptr<CLangueRsm>> m_langues;
  bool m_bConstruite = false;
};
