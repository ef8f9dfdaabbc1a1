/*
 * Keeps one process-wide set of callbacks and turns it into the course, front, estimator and
 * folder the pronunciation screens ask for, with a fallback for each. DossierPrises yields the
 * take folder with its final slash; NouveauFichierPrise relies on that slash when it joins names.
 * NettoyerPrises sweeps the same folder.
 */
#include "trainer/pron/Services.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/base/Path.h"
#include "speech/reco/RecoAl.h"
#include "speech/tone/Bruit.h"

namespace fs = std::filesystem;

namespace {
ServicesPronon& Services() {
  static ServicesPronon s;
  return s;
}
}  // namespace

void InstallerServicesPronon(ServicesPronon services) { Services() = std::move(services); }
const ServicesPronon& GetServicesPronon() { return Services(); }

CourseIndex* CoursPronon() { return Services().cours ? Services().cours() : nullptr; }
CRecoAl* FrontPronon() { return Services().front ? Services().front() : TheRecoAl(); }
CBruit* BruitPronon() { return Services().bruit ? Services().bruit() : TheBruit(); }

std::string DossierPrises() {
  std::string d = Services().dossierEleve ? Services().dossierEleve() : std::string();
  if (d.empty()) d = base::DataDir() + "/Takes";
  for (char& c : d)
    if (c == '\\') c = '/';
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::error_code ec;
  fs::create_directories(d, ec);
  if (!fs::is_directory(d, ec)) return {};
  return d + "/";
}

void NettoyerPrises(const std::string& dossier) {
  std::error_code ec;
  if (dossier.empty()) return;
  const std::string propre = "KVT" + std::to_string(::getpid()) + "-";
  // A failed removal does not end the sweep: increment resets ec before the loop tests it again.
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    // This run's own takes belong to live trainers.
    if (nom.rfind(propre, 0) == 0) continue;
    if (nom.rfind("KVT", 0) == 0 && it->is_regular_file(ec)) fs::remove(it->path(), ec);
  }
}

std::string NouveauFichierPrise(const std::string& dossier) {
  if (dossier.empty()) return {};
  static unsigned compteur = 0;
  std::error_code ec;
  for (int essai = 0; essai < 1000; ++essai) {
    // Process 812 gets "KVT812-1.wav" first. The counter is shared by all folders and also moves
    // past names already taken, so a name is not offered twice in one run.
    const std::string nom = dossier + "KVT" + std::to_string(::getpid()) + "-" + std::to_string(++compteur) + ".wav";
    if (!fs::exists(nom, ec) && !fs::exists(nom + ".tmp", ec)) return nom;
  }
  return {};
}
