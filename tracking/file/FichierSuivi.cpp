#include "tracking/file/FichierSuivi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/storage/StorageMap.h"
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

namespace Suivi {

namespace {

using Flux = archive::StreamOver<CStream>;

// Copies every storage and stream of `de` into `vers`.
cfb::Status CopierArbre(cfb::Storage& de, cfb::Storage& vers) {
  constexpr unsigned lecture = cfb::read | cfb::shareExclusive;
  constexpr unsigned creation = cfb::create | cfb::shareExclusive | cfb::readWrite;
  std::vector<cfb::ElementInfo> elements;
  cfb::Status st = de.EnumElements(elements);
  for (const auto& e : elements) {
    if (cfb::Failed(st)) break;
    if (e.type == cfb::storageElement) {
      cfb::Ref<cfb::Storage> a, b;
      if (cfb::Succeeded(st = de.OpenStorage(e.name, lecture, a)) &&
          cfb::Succeeded(st = vers.CreateStorage(e.name, creation, b)))
        st = CopierArbre(*a, *b);
    } else if (e.type == cfb::streamElement) {
      cfb::Ref<cfb::Stream> a, b;
      if (cfb::Succeeded(st = de.OpenStream(e.name, lecture, a)) &&
          cfb::Succeeded(st = vers.CreateStream(e.name, creation, b))) {
        std::vector<char> octets(size_t(a->Size()));
        size_t lu = 0;
        if (cfb::Succeeded(st = a->Read(octets.data(), octets.size(), &lu))) st = b->Write(octets.data(), lu);
      }
    }
  }
  return st;
}

}  // namespace

std::string NomFluxExercice(int type) {
  char nom[16];
  std::snprintf(nom, sizeof nom, "Exercice%02d", type);
  return nom;
}

std::string NomJour(const COleDateTime& t) {
  int a, m, j, h, mi, s;
  if (!t.GetParts(a, m, j, h, mi, s)) return {};
  char nom[16];
  std::snprintf(nom, sizeof nom, "%04d%02d%02d", a, m, j);
  return nom;
}

const std::set<std::string>& FluxDuSuivi() {
  static const std::set<std::string> noms = [] {
    std::set<std::string> n{kLocutions, kGlossaire, kQuestions, kVideo};
    for (int t = 1; t <= kNbTypesExercice; ++t) n.insert(NomFluxExercice(t));
    return n;
  }();
  return noms;
}

std::string CheminFichier(const std::string& dossier) {
  if (dossier.empty()) return kFichier;
  const char fin = dossier.back();
  return dossier + (fin == '\\' || fin == '/' ? "" : "\\") + kFichier;
}

int OuvrirOuCreer(CStorage& racine, const std::string& chemin, bool* versionIllisible) {
  const std::string reel = base::ResolvePath(chemin);
  // Anything of that name counts as existing: a damaged file must fail, not be replaced.
  auto existe = [&] {
    std::error_code ec;
    return FichierExiste(chemin) || std::filesystem::exists(std::filesystem::symlink_status(reel, ec));
  };
  if (!existe()) {
    // The new file is made whole under a name of its own, then takes the real name only if no
    // other program made one meanwhile (a link never replaces): a check followed by a creation
    // would let two programs each make the file, the second wiping the first one's records.
    const std::string neuf = reel + ".new-" + std::to_string(::getpid());
    ::unlink(neuf.c_str());
    try {
      CStorage s;
      s.CreerFichier(neuf, true, true);
      EcrireVersion(s, kVersionCourante);
      Valider(s);
    } catch (base::FileException& e) {
      ::unlink(neuf.c_str());
      e.m_strFileName = chemin;
      throw;
    } catch (...) {
      ::unlink(neuf.c_str());
      throw;
    }
    const int r = ::link(neuf.c_str(), reel.c_str());
    const int err = errno;
    ::unlink(neuf.c_str());
    if (r != 0 && err != EEXIST) throw base::FileException(base::FileException::CauseFromErrno(err), err, chemin);
  }
  racine.OuvrirFichier(chemin, true, true, true);
  return LireVersion(racine, versionIllisible);
}

bool DossierRefuseEcriture(const std::string& chemin) {
  const std::filesystem::path dossier = std::filesystem::path(base::ResolvePath(chemin)).parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(dossier, ec)) return false;
  // Asking for the rights is not enough (root may write anywhere, a read-only mount refuses
  // everyone): a file is made and removed.
  std::string essai = (dossier / ".vls-essai-XXXXXX").string();
  const int fd = ::mkostemp(essai.data(), O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(essai.c_str());
    return false;
  }
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

int OuvrirCopie(CStorage& racine, const std::string& chemin, bool* versionIllisible) {
  if (versionIllisible) *versionIllisible = false;
  racine.Fermer();
  const std::string cle = CheminReelStockage(chemin);
  std::error_code ec;
  const bool existe = std::filesystem::exists(cle, ec);
  StorageMap& map = TheStorageMap();
  if (map.ChercherStockage(nullptr, cle)) throw cfb::MakeFileException(cfb::kShareViolation, chemin);
  cfb::Ref<cfb::Storage> copie;
  cfb::Status st = cfb::CreateInMemory(copie);
  if (cfb::Succeeded(st) && existe) {
    cfb::Ref<cfb::Storage> fichier;
    st = cfb::OpenFile(cle, cfb::read, fichier);
    if (cfb::Succeeded(st)) st = CopierArbre(*fichier, *copie);
  }
  if (cfb::Failed(st)) throw cfb::MakeFileException(st, chemin);
  // Registered under the file's key, the copy is what opening the file gives.
  cfb::Storage* s = copie.Detach();
  map.EnregistrerStockage(s, nullptr, cle);
  racine.OuvrirFichier(chemin);
  map.LibererStockage(s);
  if (existe) return LireVersion(racine, versionIllisible);
  EcrireVersion(racine, kVersionCourante);
  return kVersionCourante;
}

int LireVersion(const CStorage& racine, bool* illisible) {
  if (illisible) *illisible = false;
  CStream flux;
  try {
    flux.Ouvrir(racine, kVersion, false);
  } catch (const base::FileException&) {
    return 0;  // a file of the first form
  }
  try {
    Flux f(flux);
    CArchive ar(f, CArchive::load);
    int32_t v = 0;
    ar >> v;
    ar.Abort();
    // Only programs of form 1 or later write this stream: 0 in it is damage, not the first form.
    if (v >= 1) return v;  // a later form reads as form 1 does
  } catch (const base::FileException&) {
  }
  if (illisible) *illisible = true;
  return kVersionCourante;
}

void EcrireVersion(const CStorage& racine, int32_t valeur) {
  RemplacerFlux(racine, kVersion, [&](CStream& flux) {
    Flux f(flux);
    CArchive ar(f, CArchive::store);
    ar << valeur;
    ar.Close();
  });
}

void Valider(CStorage& racine) {
  if (!racine.IsOpen()) return;
  const std::string nom = NomStockage(racine.GetStorage());
  try {
    racine.Commit(true);
  } catch (base::FileException& e) {
    if (e.m_strFileName.empty()) e.m_strFileName = nom;
    throw;
  }
}

void RemplacerFlux(const CStorage& stockage, const std::string& nom, const std::function<void(CStream&)>& ecrire) {
  CStorage s(stockage);
  s.SupprimerElement(nom);  // absent the first time
  CStream flux;
  flux.Creer(s, nom);
  ecrire(flux);
  flux.Close();
}

void EcrireTitre(const CStorage& cours, const std::string& titre) {
  RemplacerFlux(cours, kTitre, [&](CStream& flux) {
    Flux f(flux);
    CArchive ar(f, CArchive::store);
    ar << titre;
    ar.Close();
  });
}

std::string LireTitre(const CStorage& cours) {
  try {
    CStream flux;
    flux.Ouvrir(cours, kTitre, false);
    Flux f(flux);
    CArchive ar(f, CArchive::load);
    std::string titre;
    ar >> titre;
    ar.Close();
    return titre;
  } catch (const base::FileException&) {
    return {};
  }
}

void Ranger(CStorage& suivi, const std::string& jour, int joursGardes) {
  std::set<std::string> stockages, flux;
  try {
    if (!suivi.ListerElements(stockages, flux)) return;
  } catch (...) {
    return;
  }
  const auto& gardes = FluxDuSuivi();
  for (const auto& nom : flux)
    if (!gardes.count(nom)) suivi.SupprimerElement(nom);
  // Days named after today are real history when the clock was set back: they stay, and do not
  // count. Of the others the oldest beyond the count go.
  std::vector<std::string> jours;
  for (const auto& nom : stockages)
    if (nom <= jour) jours.push_back(nom);
  const size_t garder = size_t(std::clamp(joursGardes, kJoursMin, kJoursMax));
  for (size_t i = 0; i + garder < jours.size(); ++i) suivi.SupprimerElement(jours[i]);
}

int LireJoursGardes() { return ThePreferences().GetInt("PRO", "TrackingTime", 0); }

}  // namespace Suivi
