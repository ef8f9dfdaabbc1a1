/*
 * Opens, creates and navigates the storages of compound files while a shared registry counts their
 * uses. An opening looks in the registry first, under the parent pointer and name, or a null
 * parent and the real path for a root file. On a hit it adds a use; otherwise it opens the element
 * and registers it. The handle owns one use, given back by Fermer or the destructor. Failures to
 * open, create or commit pass through Echec, which raises or returns false.
 */
#include "coursedata/storage/CStorage.h"

#include <filesystem>

#include "coursedata/storage/CStream.h"
#include "coursedata/storage/StorageMap.h"
#include "platform/base/Bytes.h"
#include "platform/base/Path.h"

namespace {

constexpr unsigned kLecture = cfb::shareExclusive;                             // 0x10
constexpr unsigned kEcriture = cfb::shareExclusive | cfb::readWrite;           // 0x12
constexpr unsigned kCreation = cfb::create | cfb::shareExclusive | cfb::readWrite;  // 0x1012

}  // namespace

// A null storage or a failed Stat gives an empty name instead of a second error, since this is
// called while a failure is being reported.
std::string NomStockage(cfb::Storage* storage) {
  if (!storage) return {};
  if (storage->IsRoot()) return storage->FilePath();
  cfb::ElementInfo info;
  if (cfb::Failed(storage->Stat(info))) return {};
  return cfb::NameToAnsi(info.name);
}

std::string CheminReelStockage(const std::string& chemin) {
  // ".." first, so that "a/../b" finds b even where a does not exist; then letter case; then links.
  const std::string normal = std::filesystem::path(base::NormalizeSeparators(chemin)).lexically_normal().string();
  const std::string resolu = base::ResolvePath(normal);
  std::error_code ec;
  // weakly_canonical accepts a path whose last parts do not exist yet, which CreerFichier needs
  // for a new file. With the error_code form a file-system error does not throw, and the path
  // resolved so far serves as the key.
  const auto reel = std::filesystem::weakly_canonical(resolu, ec);
  return ec ? resolu : reel.string();
}

CStorage::CStorage(const CStorage& o) : m_pStorage(o.m_pStorage) {
  if (m_pStorage) TheStorageMap().AjouterUsageStockage(m_pStorage);
}

CStorage& CStorage::operator=(const CStorage& o) {
  if (this != &o) {
    cfb::Storage* s = o.m_pStorage;
    if (s) TheStorageMap().AjouterUsageStockage(s);  // before letting go, in case it is ours too
    Fermer();
    m_pStorage = s;
  }
  return *this;
}

CStorage::~CStorage() { Fermer(); }

void CStorage::Fermer() {
  // The pointer is cleared before the use is given back, so a second call, or the destructor
  // afterwards, releases nothing twice.
  if (cfb::Storage* s = m_pStorage) {
    m_pStorage = nullptr;
    TheStorageMap().LibererStockage(s);
  }
}

bool CStorage::Echec(cfb::Status s, const std::string& nom, bool lancer) {
  if (lancer) throw cfb::MakeFileException(s, nom);
  return false;
}

bool CStorage::OuvrirFichier(const std::string& chemin, bool ecriture, bool lancer, bool transaction) {
  Fermer();
  StorageMap& map = TheStorageMap();
  const std::string cle = CheminReelStockage(chemin);
  // A hit ignores `ecriture` and `transaction`: asking to write to a file first opened for reading
  // yields that read-only opening.
  if (cfb::Storage* s = map.ChercherStockage(nullptr, cle)) {
    m_pStorage = s;
    map.AjouterUsageStockage(s);
    return true;
  }
  unsigned mode = ecriture ? kEcriture : unsigned(cfb::priority);
  if (transaction) mode |= cfb::transacted;
  cfb::Ref<cfb::Storage> r;
  if (cfb::Status st = cfb::OpenFile(cle, mode, r); cfb::Failed(st)) return Echec(st, chemin, lancer);
  // Detach moves the reference out of r, whose destructor would otherwise drop it; from here on
  // Fermer gives it back through the registry.
  m_pStorage = r.Detach();
  map.EnregistrerStockage(m_pStorage, nullptr, cle);
  return true;
}

bool CStorage::CreerFichier(const std::string& chemin, bool lancer, bool transaction) {
  // Done before the registry check, so that this object's own use of the file does not block its
  // replacement.
  Fermer();
  StorageMap& map = TheStorageMap();
  const std::string cle = CheminReelStockage(chemin);
  // Replacing a file the program holds open would leave its users on a vanished tree.
  if (map.ChercherStockage(nullptr, cle)) return Echec(cfb::kShareViolation, chemin, lancer);
  cfb::Ref<cfb::Storage> r;
  const unsigned mode = kCreation | (transaction ? unsigned(cfb::transacted) : 0u);
  if (cfb::Status st = cfb::CreateFile(cle, mode, r); cfb::Failed(st)) return Echec(st, chemin, lancer);
  m_pStorage = r.Detach();
  map.EnregistrerStockage(m_pStorage, nullptr, cle);
  return true;
}

bool CStorage::OuvrirSousStockage(const CStorage& parent, const std::string& nom, bool ecriture, bool lancer) {
  const CStorage tenu(parent);  // the parent may be this very object
  Fermer();
  cfb::Storage* p = tenu.m_pStorage;
  if (!p) return Echec(cfb::kInvalidPointer, {}, lancer);
  StorageMap& map = TheStorageMap();
  if (cfb::Storage* s = map.ChercherStockage(p, nom)) {
    m_pStorage = s;
    map.AjouterUsageStockage(s);
    return true;
  }
  cfb::Ref<cfb::Storage> r;
  if (cfb::Status st = p->OpenStorage(cfb::NameFromAnsi(nom), ecriture ? kEcriture : kLecture, r); cfb::Failed(st))
    return Echec(st, NomStockage(p), lancer);
  m_pStorage = r.Detach();
  map.EnregistrerStockage(m_pStorage, p, nom);
  return true;
}

bool CStorage::CreerSousStockage(const CStorage& parent, const std::string& nom, bool lancer) {
  const CStorage tenu(parent);
  Fermer();
  cfb::Storage* p = tenu.m_pStorage;
  if (!p) return Echec(cfb::kInvalidPointer, {}, lancer);
  cfb::Ref<cfb::Storage> r;
  // Unlike the opening, this does not consult the registry; a clash with an existing element of
  // that name is left to CreateStorage.
  if (cfb::Status st = p->CreateStorage(cfb::NameFromAnsi(nom), kCreation, r); cfb::Failed(st))
    return Echec(st, NomStockage(p), lancer);
  m_pStorage = r.Detach();
  TheStorageMap().EnregistrerStockage(m_pStorage, p, nom);
  return true;
}

// The parent's use is given back only after the child has been found or opened and its use
// recorded, because opening the child needs the parent.
bool CStorage::Descendre(const std::string& nom, bool ecriture, bool lancer) {
  cfb::Storage* p = m_pStorage;
  if (!p) return Echec(cfb::kInvalidPointer, {}, lancer);
  StorageMap& map = TheStorageMap();
  if (cfb::Storage* s = map.ChercherStockage(p, nom)) {
    m_pStorage = s;
    map.AjouterUsageStockage(s);
    map.LibererStockage(p);
    return true;
  }
  cfb::Ref<cfb::Storage> r;
  if (cfb::Status st = p->OpenStorage(cfb::NameFromAnsi(nom), ecriture ? kEcriture : kLecture, r); cfb::Failed(st)) {
    // Read while p is still held; after the release it may no longer exist.
    const std::string nomParent = NomStockage(p);
    m_pStorage = nullptr;
    map.LibererStockage(p);
    return Echec(st, nomParent, lancer);
  }
  m_pStorage = r.Detach();
  map.EnregistrerStockage(m_pStorage, p, nom);
  map.LibererStockage(p);
  return true;
}

bool CStorage::OuvrirOuCreerFichier(const std::string& chemin, bool ecriture, bool lancer) {
  // The opening runs with `lancer` off and any failure it returns leads to creation. `lancer`
  // governs only that second step, and a created file is writable whatever `ecriture` says.
  return OuvrirFichier(chemin, ecriture, false, false) || CreerFichier(chemin, lancer, false);
}

bool CStorage::OuvrirOuCreerSousStockage(const CStorage& parent, const std::string& nom, bool ecriture, bool lancer) {
  // OuvrirSousStockage empties this object even when it fails, so if the parent is this very
  // object the creation still needs the copy.
  const CStorage tenu(parent);
  return OuvrirSousStockage(tenu, nom, ecriture, false) || CreerSousStockage(tenu, nom, lancer);
}

bool CStorage::Commit(bool lancer) {
  if (!m_pStorage) return true;
  if (cfb::Status st = m_pStorage->Commit(); cfb::Failed(st)) return Echec(st, NomStockage(m_pStorage), lancer);
  return true;
}

gfx::Rect CStorage::LireRectDe(const std::string& nomFlux, bool octetInitial) {
  CStream flux;
  flux.Ouvrir(m_pStorage, nomFlux, false);
  // Room for an optional leading byte and four 32-bit values. With that byte the reader starts at
  // octets + 1 and the byte itself is discarded.
  uint8_t octets[17];
  const size_t n = octetInitial ? 17 : 16;
  flux.ReadExact(octets, n);  // a short stream is end-of-file, not a made-up rectangle
  base::ByteReader r(octets + (octetInitial ? 1 : 0), 16, nomFlux);
  gfx::Rect rc;
  rc.left = r.I32();
  rc.top = r.I32();
  rc.right = r.I32();
  rc.bottom = r.I32();
  flux.Close();
  return rc;
}

gfx::Rect CStorage::LireRect(const std::string& nomFlux) { return LireRectDe(nomFlux, true); }
gfx::Rect CStorage::LireRectBrut(const std::string& nomFlux) { return LireRectDe(nomFlux, false); }
gfx::Rect CStorage::LireRectElement(int numero) { return LireRect(std::to_string(numero)); }

bool CStorage::SupprimerElement(const std::string& nom) {
  return m_pStorage && cfb::Succeeded(m_pStorage->DestroyElement(cfb::NameFromAnsi(nom)));
}

bool CStorage::ListerElements(std::set<std::string>& stockages, std::set<std::string>& flux) {
  // Cleared first, so a failure leaves both sets empty. Names that become equal in the ANSI code
  // page are listed once.
  stockages.clear();
  flux.clear();
  if (!m_pStorage) return false;
  std::vector<cfb::ElementInfo> elements;
  if (cfb::Failed(m_pStorage->EnumElements(elements))) return false;
  for (auto& e : elements) {
    if (e.type == cfb::storageElement) stockages.insert(cfb::NameToAnsi(e.name));
    else if (e.type == cfb::streamElement) flux.insert(cfb::NameToAnsi(e.name));
  }
  return true;
}
