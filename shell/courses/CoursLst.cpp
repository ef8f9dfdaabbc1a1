/*
 * Builds and queries the list of courses found under one or more course roots. A build scans the
 * roots into name-sorted records, reads each course file's header, wraps it in a summary and
 * inserts that in order while recording its language and level. Queries then walk the finished
 * lists and hand out raw pointers to entries the list still owns. The built flag links the parts:
 * most lookups answer nothing until a build has set it, and clearing acts only once it is set.
 */
#include "shell/courses/CoursLst.h"

#include <algorithm>
#include <strings.h>

#include "coursedata/course/CourseIndex.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/files/Listing.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/base/Clock.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "screens/msgbox/Information.h"

VLS_IMPLEMENT_SERIAL(CResumeCours, archive::Object, 0)

namespace {

// Course names and language codes are ASCII: letters compare without case, byte by byte.
int ComparerSansCasse(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()); }

// The separator the path already uses, so composed paths stay in one style.
char Separateur(const std::string& dossier) { return dossier.find('/') != std::string::npos ? '/' : '\\'; }

}  // namespace

// ---- CResumeCours

CResumeCours::CResumeCours(const std::string& racine, const std::string& langue, int16_t niveau, int16_t numero,
                           const std::string& titreCourt, const std::string& titreLong)
    : m_strRacine(racine),
      m_strLangue(langue),
      m_nNiveau(niveau),
      m_nNumero(numero),
      m_strTitreCourt(titreCourt),
      m_strTitreLong(titreLong),
      m_wOrigine(1) {
  Completer();
}

// Must run after the language, level or number changes, since the name is composed from them:
// "ANG", 2 and 1234 give "ANG21234". Index 0 stands for an unknown language, so a zero or negative
// lookup result is stored as 0.
void CResumeCours::Completer() {
  m_strNom = m_strLangue + FormaterNombre(uint16_t(m_nNiveau), 1) + FormaterNombre(uint16_t(m_nNumero), 4);
  int index = ::GetIndexLangue(m_strLangue);
  m_nIndexLangue = uint8_t(index > 0 ? index : 0);
  m_bSupporte = IsLangueSupportee(m_nIndexLangue) ? 1 : 0;
  // The titles are in the course's code page; a course of unknown language is taken in the
  // interface's.
  if (m_nIndexLangue > 0) {
    unsigned cp = GetCodePageLangue(m_nIndexLangue);
    CompleterFinDBCS(m_strTitreCourt, cp);
    CompleterFinDBCS(m_strTitreLong, cp);
  } else {
    CompleterFinDBCS(m_strTitreCourt);
    CompleterFinDBCS(m_strTitreLong);
  }
}

// Both branches must list the same fields in the same order. The name, language index and
// supported flag are not stored; `Completer` derives them again after loading.
void CResumeCours::Serialize(archive::Archive& ar) {
  if (ar.IsStoring()) {
    ar << m_strRacine << m_strLangue << m_nNiveau << m_nNumero << m_strTitreCourt << m_strTitreLong << m_wOrigine;
  } else {
    ar >> m_strRacine >> m_strLangue >> m_nNiveau >> m_nNumero >> m_strTitreCourt >> m_strTitreLong >> m_wOrigine;
    Completer();
  }
  // A stored or loaded summary is a copy: only the list marks its own summaries valid.
  m_bValide = 0;
}

// ---- CLangueRsm

void CLangueRsm::Ajouter(int16_t niveau) {
  // The search finds the first level not below the new one, which is both the insertion point and
  // the place a duplicate would be. With {1, 3}, adding 2 inserts before 3, and adding 3 changes
  // nothing.
  auto it = std::lower_bound(m_niveaux.begin(), m_niveaux.end(), niveau);
  if (it == m_niveaux.end() || *it != niveau) m_niveaux.insert(it, niveau);
}

// The answer tells `RetirerLangue` that the entry has lost its last level and can be dropped.
bool CLangueRsm::Retirer(int16_t niveau) {
  auto it = std::find(m_niveaux.begin(), m_niveaux.end(), niveau);
  if (it == m_niveaux.end()) return false;
  m_niveaux.erase(it);
  return m_niveaux.empty();
}

int16_t CLangueRsm::GetAt(int index) const {
  return index >= 0 && size_t(index) < m_niveaux.size() ? m_niveaux[size_t(index)] : 0;
}

// ---- CCoursLst

bool CCoursLst::IsNomDossierCours(const std::string& nom) { return IsNomCours(nom); }

std::vector<CourseScanRecord> CCoursLst::ExplorerRacines(const std::vector<std::string>& racines) {
  struct Trouve {
    CourseScanRecord r;
    size_t ordre;  // index of the root
  };
  std::vector<Trouve> trouves;
  for (size_t i = 0; i < racines.size(); ++i) {
    if (!DossierExiste(racines[i])) continue;
    // The separator is added once here because the names are appended directly, both below and in
    // `Construire`.
    std::string racine = base::WithTrailingSeparator(racines[i]);
    std::vector<files::Entry> entrees;
    files::List(files::Real(racine), "*.*", entrees);
    for (const files::Entry& e : entrees) {
      // The scan only reads: a link to a course folder counts as the folder.
      bool dossier = e.kind == files::Kind::folder || (e.kind == files::Kind::link && DossierExiste(racine + e.name));
      if (dossier && IsNomDossierCours(e.name)) trouves.push_back({{e.name, racine}, i});
    }
  }
  // One course in several roots: the build keeps the last record of a name, so the first root's
  // record is put last and that root wins.
  std::stable_sort(trouves.begin(), trouves.end(), [](const Trouve& a, const Trouve& b) {
    // For a course present in roots 0 and 1, the record of root 1 comes first and that of root 0
    // second. `InsererCours` then replaces the former by the latter.
    int c = ComparerSansCasse(a.r.nom, b.r.nom);
    return c != 0 ? c < 0 : a.ordre > b.ordre;
  });
  std::vector<CourseScanRecord> records;
  records.reserve(trouves.size());
  for (Trouve& t : trouves) records.push_back(std::move(t.r));
  return records;
}

// A rebuild empties the old lists first, so pointers handed out earlier die here, even when the
// new scan finds nothing.
bool CCoursLst::Construire(const std::vector<std::string>& racines) {
  if (m_bConstruite) Vider();
  std::vector<CourseScanRecord> records = ExplorerRacines(racines);
  if (records.empty()) return false;

  for (const CourseScanRecord& r : records) {
    std::string fichier = r.racine + r.nom + Separateur(r.racine) + "cours.zq";
    CourseIndex cours;
    bool lu = false;
    // A class may be writing the file at this moment: try again a while before giving up.
    for (int essai = 1; essai <= kTentativesEntete; ++essai) {
      if ((lu = cours.LireEntete(fichier))) break;
      // There is no wait after the last try: 100 tries mean 99 waits, so an unreadable file holds
      // the calling thread for about 9.9 seconds plus the reads themselves.
      if (essai < kTentativesEntete) base::clock().SleepMs(kAttenteEnteteMs);
    }
    if (!lu) {
      MessageInfoComplement(kTexteCoursIllisible, fichier, msgbox::MB_OK, kAideCoursIllisible);
      break;
    }
    // Cutting at fixed positions relies on the name form the scan accepted: "ANG21234" gives
    // "ANG", level 2 and number 1234. A looser folder test would let `stoi` throw here.
    auto resume = std::make_unique<CResumeCours>(r.racine, r.nom.substr(0, 3), int16_t(r.nom[3] - '0'),
                                                 int16_t(std::stoi(r.nom.substr(4, 4))), cours.GetTitreCourt(),
                                                 cours.GetTitreLong());
    // The constructor leaves the flag at 0, and `Selectionner` and `ChercherCours` skip summaries
    // without it.
    resume->SetValide(true);
    InsererCours(std::move(resume));
  }
  m_bConstruite = true;
  return !m_langues.empty();
}

void CCoursLst::InsererCours(std::unique_ptr<CResumeCours> resume) {
  // Copied before the walk because `resume` is null once it has been moved into the list, while
  // the language entry is added after that.
  const std::string nom = resume->GetNom(), langue = resume->GetLangue();
  const int16_t niveau = resume->GetNiveau();
  const bool nouveauAng = ComparerSansCasse(langue, "ANG") == 0;
  for (auto it = m_resumes.begin(); it != m_resumes.end(); ++it) {
    const CResumeCours& existant = **it;
    if (ComparerSansCasse(existant.GetNom(), nom) == 0) {
      // A course of the same name is replaced: the new summary goes in before the old one, which
      // is then erased. Inserting into a `std::list` leaves `it` valid, so the erase still hits
      // the old summary.
      m_resumes.insert(it, std::move(resume));
      AjouterLangue(langue, niveau);
      m_resumes.erase(it);
      return;
    }
    // Between two languages, "ANG" goes ahead of any other; otherwise the names decide. With
    // ANG10001 and DEU10001 in the list, ANG20001 passes the first by name and stops before
    // DEU10001, while FRA10001 passes both and goes to the end.
    bool avant;
    if (ComparerSansCasse(existant.GetLangue(), langue) != 0) {
      if (nouveauAng) avant = true;
      else if (ComparerSansCasse(existant.GetLangue(), "ANG") == 0) avant = false;
      else avant = ComparerSansCasse(nom, existant.GetNom()) < 0;
    } else {
      avant = ComparerSansCasse(nom, existant.GetNom()) < 0;
    }
    if (avant) {
      m_resumes.insert(it, std::move(resume));
      AjouterLangue(langue, niveau);
      return;
    }
  }
  m_resumes.push_back(std::move(resume));
  AjouterLangue(langue, niveau);
}

// Keeps the entries sorted by code alone, without the "ANG" preference of the summaries. The walk
// stops at the first greater code and returns right after the insertion, which invalidates the
// vector's iterators.
void CCoursLst::AjouterLangue(const std::string& langue, int16_t niveau) {
  for (auto it = m_langues.begin(); it != m_langues.end(); ++it) {
    int c = ComparerSansCasse((*it)->GetNom(), langue);
    if (c == 0) {
      (*it)->Ajouter(niveau);
      return;
    }
    if (c > 0) {
      auto entree = std::make_unique<CLangueRsm>(langue);
      entree->Ajouter(niveau);
      m_langues.insert(it, std::move(entree));
      return;
    }
  }
  auto entree = std::make_unique<CLangueRsm>(langue);
  entree->Ajouter(niveau);
  m_langues.push_back(std::move(entree));
}

bool CCoursLst::Vider() {
  if (m_bConstruite) {
    m_resumes.clear();
    m_langues.clear();
  }
  return true;
}

std::vector<CResumeCours*> CCoursLst::Selectionner(const std::string& langue, int niveau) const {
  std::vector<CResumeCours*> choix;
  if (!m_bConstruite) return choix;
  for (const auto& r : m_resumes)
    if (r->IsValide() && (niveau == 0 || r->GetNiveau() == niveau) &&
        (langue.empty() || ComparerSansCasse(r->GetLangue(), langue) == 0))
      choix.push_back(r.get());
  return choix;
}

CResumeCours* CCoursLst::ChercherCours(const std::string& nom) const {
  if (!m_bConstruite) return nullptr;
  for (const auto& r : m_resumes)
    if (r->IsValide() && ComparerSansCasse(r->GetNom(), nom) == 0) return r.get();
  return nullptr;
}

int CCoursLst::GetNbLangues() const { return m_bConstruite ? int(m_langues.size()) : 0; }

CLangueRsm* CCoursLst::GetLangue(int16_t index) const {
  if (!m_bConstruite || index < 0 || index >= int(m_langues.size())) return nullptr;
  return m_langues[size_t(index)].get();
}

CLangueRsm* CCoursLst::ChercherLangue(const std::string& langue) const {
  for (const auto& l : m_langues)
    if (ComparerSansCasse(l->GetNom(), langue) == 0) return l.get();
  return nullptr;
}

// Only the language entry changes; the summaries of that level stay in the list. Erasing an entry
// destroys it and shifts the indexes that `GetLangue` takes, and the loop must end there because
// `it` is no longer valid.
void CCoursLst::RetirerLangue(const std::string& langue, int16_t niveau) {
  for (auto it = m_langues.begin(); it != m_langues.end(); ++it) {
    if (ComparerSansCasse((*it)->GetNom(), langue) != 0) continue;
    if ((*it)->Retirer(niveau)) m_langues.erase(it);
    return;
  }
}

std::vector<const CResumeCours*> CCoursLst::GetResumes() const {
  std::vector<const CResumeCours*> tous;
  for (const auto& r : m_resumes) tous.push_back(r.get());
  return tous;
}
