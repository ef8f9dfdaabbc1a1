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
#include "platform/archive/Archive.h"
#include "platform/base/FileException.h"
#include "platform/base/Path.h"

namespace Suivi {

namespace {

using Flux = archive::StreamOver<CStream>;

// After a failed creation: what stands on disk is an empty or partly written file of ours, which
// left there would fail every later opening as damaged (or read as version 0). It goes unless
// someone holds it or it is a whole file with its version.
void RetirerFichierNeuf(const std::string& reel) {
  const int fd = ::open(reel.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    bool entier = false;
    cfb::Ref<cfb::Storage> s;
    if (cfb::Succeeded(cfb::OpenFile(reel, cfb::read, s))) {
      cfb::Ref<cfb::Stream> v;
      entier = cfb::Succeeded(s->OpenStream(cfb::NameFromAnsi(kVersion), cfb::read | cfb::shareExclusive, v));
    }
    if (!entier) ::unlink(reel.c_str());
  }
  ::close(fd);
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

int OuvrirOuCreer(CStorage& racine, const std::string& chemin) {
  const std::string reel = base::ResolvePath(chemin);
  // Anything of that name counts as existing: a damaged file must fail, not be replaced.
  std::error_code ec;
  if (FichierExiste(chemin) || std::filesystem::exists(std::filesystem::symlink_status(reel, ec))) {
    racine.OuvrirFichier(chemin, true, true, true);
    return LireVersion(racine);
  }
  try {
    racine.CreerFichier(chemin, true, true);
    EcrireVersion(racine, kVersionCourante);
    Valider(racine);
  } catch (...) {
    racine.Fermer();
    RetirerFichierNeuf(reel);
    throw;
  }
  return kVersionCourante;
}

int LireVersion(const CStorage& racine) {
  try {
    CStream flux;
    flux.Ouvrir(racine, kVersion, false);
    Flux f(flux);
    CArchive ar(f, CArchive::load);
    int32_t v = 0;
    ar >> v;
    ar.Close();
    return v;
  } catch (const base::FileException&) {
    return 0;
  }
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
  // Days named after today (a clock set back) go, then the oldest beyond the count.
  std::vector<std::string> jours;
  for (const auto& nom : stockages) {
    if (nom > jour) suivi.SupprimerElement(nom);
    else jours.push_back(nom);
  }
  const size_t garder = size_t(std::clamp(joursGardes, kJoursMin, kJoursMax));
  for (size_t i = 0; i + garder < jours.size(); ++i) suivi.SupprimerElement(jours[i]);
}

int LireJoursGardes() { return ThePreferences().GetInt("PRO", "TrackingTime", 0); }

}  // namespace Suivi
