#pragma once
// What the pronunciation screens need from the running program and cannot reach from here: the
// open course, the recognition front, the noise estimator and the learner's folder. The shell
// installs them at start-up; tests install their own. Any of them may be missing: the screens
// then take their no-course, no-recognition or default-folder path.
#include <functional>
#include <string>

class CBruit;
class CRecoAl;
class CourseIndex;

struct ServicesPronon {
  std::function<CourseIndex*()> cours;
  std::function<CRecoAl*()> front;  // none: the program's one front
  std::function<CBruit*()> bruit;   // none: the program's one estimator
  // The learner's own folder (the takes are kept there); empty: the per-user data folder.
  std::function<std::string()> dossierEleve;
};

void InstallerServicesPronon(ServicesPronon services);
const ServicesPronon& GetServicesPronon();

CourseIndex* CoursPronon();
CRecoAl* FrontPronon();
CBruit* BruitPronon();
// The folder of the takes, made when missing, with a final '/'; empty when it cannot be made.
std::string DossierPrises();
// Removes the take files an earlier run left in the folder (names "KVT<pid>-..." of another pid).
void NettoyerPrises(const std::string& dossier);
// A new recording name "KVT<pid>-<n>.wav" in the folder that no file uses yet; empty when none.
std::string NouveauFichierPrise(const std::string& dossier);
