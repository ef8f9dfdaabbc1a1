/*
 * Answers questions about the screen and the program's folders from values held in the object. The
 * metrics source, shared by the process, is consulted once per default construction, and later
 * changes to it do not reach existing objects. Skin file names are put together from the virtual
 * getters, so an override in a derived class changes them too.
 */
#include "coursedata/base/BaseConfig.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Path.h"

namespace {

std::mutex gSourceMutex;
std::function<DisplayMetrics()> gSource;

DisplayMetrics DefaultMetrics() {
  DisplayMetrics m;
  if (const char* env = std::getenv("VLS_DISPLAY")) {
    int w = 0, h = 0, d = 0;
    // A string is taken whole or not at all: "800x600x16" gives 800, 600 and 16, while "800x600"
    // yields two numbers and leaves 640 x 480 x 8.
    if (std::sscanf(env, "%dx%dx%d", &w, &h, &d) == 3 && w > 0 && h > 0 && d > 0 && w <= 16384 &&
        h <= 16384 && d <= 32)
      m = {w, h, d};
  }
  return m;
}

// The running program's file name, without folder and extension.
std::string ProgramStem() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "VLS";
  // readlink writes no terminating zero, so the length comes from n.
  return base::StemOf(std::string(buf, size_t(n)));
}

}  // namespace

void SetDisplayMetricsSource(std::function<DisplayMetrics()> source) {
  std::lock_guard<std::mutex> lock(gSourceMutex);
  gSource = std::move(source);
}

DisplayMetrics CurrentDisplayMetrics() {
  std::function<DisplayMetrics()> source;
  {
    std::lock_guard<std::mutex> lock(gSourceMutex);
    // The source is copied under the lock and called after its release, so a source that itself
    // calls SetDisplayMetricsSource does not deadlock.
    source = gSource;
  }
  return source ? source() : DefaultMetrics();
}

BaseConfig::BaseConfig() : BaseConfig(CurrentDisplayMetrics()) {}

BaseConfig::BaseConfig(const DisplayMetrics& m)
    : m_nLargeurEcran(m.largeur), m_nHauteurEcran(m.hauteur), m_nProfondeurCouleur(m.profondeur) {}

BaseConfig::~BaseConfig() = default;

std::string BaseConfig::GetDossierProgramme() {
  if (m_strDossierProgramme.empty()) m_strDossierProgramme = base::ProgramDir();
  return m_strDossierProgramme;
}

std::string BaseConfig::GetDossierDonnees() {
  // An empty string marks "not asked yet"; a derived class that fills the member beforehand keeps
  // its value.
  if (m_strDossierDonnees.empty()) m_strDossierDonnees = GetDossierProgramme();
  return m_strDossierDonnees;
}

int BaseConfig::GetLargeurEcran() { return m_nLargeurEcran; }
int BaseConfig::GetHauteurEcran() { return m_nHauteurEcran; }
uint8_t BaseConfig::GetProfondeurCouleur() { return uint8_t(m_nProfondeurCouleur); }
std::string BaseConfig::GetResolution() { return GetLargeurEcran() == 640 ? "06" : "10"; }

std::string BaseConfig::GetFichierEcran(const std::string& nomBase) {
  // At 1024 x 768 x 16, "Dial" gives "E10Dial.ECE" behind the folder.
  char lettre = GetProfondeurCouleur() < 16 ? 'L' : 'E';
  return GetDossierDonnees() + lettre + GetResolution() + nomBase + ".ECE";
}

std::string BaseConfig::GetNomApplication() {
  if (m_strNomApplication.empty()) m_strNomApplication = ProgramStem();
  return m_strNomApplication;
}

bool BaseConfig::IsModeTest() { return m_bModeTest; }

std::pair<int, int> BaseConfig::GetTailleEcran() { return {GetLargeurEcran(), GetHauteurEcran()}; }

void BaseConfig::SetTailleEcran(int largeur, int hauteur) {
  m_nLargeurEcran = largeur;
  m_nHauteurEcran = hauteur;
}

void BaseConfig::SetProfondeurCouleur(int profondeur) { m_nProfondeurCouleur = profondeur; }
