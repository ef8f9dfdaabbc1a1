#include "setup/SetupApp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/base/Wildcard.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageWindow.h"

namespace {

const char kProduit[] = "Software\\Dovrane\\Velisandro";
const char kNomProduit[] = "Velisandro";
// The title of its message windows.
const char kNomProgramme[] = "Setup";
const char* const kSections[] = {"ASR", "MAIN", "PRO", "NAVIGATIONS", "EXERCISES"};

std::string CurrentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

bool FichierExiste(const std::string& p) { return !p.empty() && base::FileExists(p); }

// The real file on disk, absolute, so the file that was checked is the file that runs.
std::string Absolu(const std::string& p) {
  std::error_code ec;
  auto a = std::filesystem::absolute(base::ResolvePath(p), ec);
  return ec ? base::ResolvePath(p) : a.lexically_normal().string();
}

}  // namespace

CSetupApp::CSetupApp() = default;

CSetupApp::~CSetupApp() { m_hLangue.reset(); }

std::string CSetupApp::GetVersionFichier(const std::string& path) {
  auto v = process::ReadVersionMarker(Absolu(path));
  return v ? v->Text() : ChargerChaine(4696);
}

std::string CSetupApp::DossierDuChemin(const std::string& path) {
  if (path.size() < 2) return {};
  auto pos = path.find_last_of("\\/", path.size() - 2);
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

bool VersionPlusRecente(const std::optional<process::ProductVersion>& support,
                        const std::optional<process::ProductVersion>& installee) {
  return support && installee && *support > *installee;
}

bool CSetupApp::InitInstance(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '/' && argv[i][0] != '-') {
      m_strEdition = argv[i];
      break;
    }
  }
  // The edition names one registry key below the product's; a separator would reach others,
  // whose settings case B deletes.
  // A control character (a line end) would break the key's line in the settings file.
  if (m_strEdition.empty() || m_strEdition.find_first_of("\\/") != std::string::npos ||
      std::any_of(m_strEdition.begin(), m_strEdition.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; }))
    return false;
  // Only a lock someone holds ends Setup; one that cannot be made at all is held by nobody.
  if (!m_mutexSabrovint.TryAcquire() && !m_mutexSabrovint.Unavailable()) return false;
  m_strDossierDepart = m_strDossier = CurrentFolder();
  if (!m_mutexHostravine.TryAcquire() && !m_mutexHostravine.Unavailable()) return false;

  auto& reg = registry::Registry::Default();
  std::string cleEdition = std::string(kProduit) + "\\" + m_strEdition;
  std::optional<std::string> autoBoot = reg.GetString(registry::Root::currentUser, cleEdition + "\\Main", "AutoBoot");
  if (autoBoot && autoBoot->size() > 260) autoBoot.reset();
  std::string installeur = base::WithTrailingSeparator(m_strDossierDepart) + "upset.exe";

  if (!autoBoot || autoBoot->empty()) {  // A
    if (FichierExiste(installeur)) {
      Lancer(Absolu(installeur), {"-FSetup.ins"}, {});
    } else {
      Message(kMessageA);
    }
    return true;
  }
  m_strDossier = *autoBoot;
  if (!FichierExiste(*autoBoot)) {  // B
    SupprimerReglages();
    if (FichierExiste(installeur)) {
      Lancer(Absolu(installeur), {"-FSetup.ins"}, {});
    } else {
      Message(kMessageB);
    }
    return true;
  }
  std::string dossierInstalle = DossierDuChemin(*autoBoot);
  std::string lanceur = dossierInstalle + "launch\\launch.exe";
  std::string dossierLanceur = dossierInstalle + "launch";
  std::string vlsSupport = base::WithTrailingSeparator(m_strDossierDepart) + "VLS.EXE";
  std::string vlsInstalle = dossierInstalle + "VLS.EXE";
  if (!FichierExiste(vlsSupport)) {  // C
    if (FichierExiste(lanceur)) Lancer(Absolu(lanceur), {}, Absolu(dossierLanceur));
    return true;
  }
  if (!FichierExiste(vlsInstalle)) {  // D
    Message(kMessageD, vlsInstalle);
    return true;
  }
  // Numbers, not texts: "10.00.00" is newer than "9.00.00".
  if (!VersionPlusRecente(process::ReadVersionMarker(Absolu(vlsSupport)),
                          process::ReadVersionMarker(Absolu(vlsInstalle)))) {  // E
    if (FichierExiste(lanceur)) Lancer(Absolu(lanceur), {}, Absolu(dossierLanceur));
    return true;
  }
  Message(kMessageF);
  return true;
}

void CSetupApp::SupprimerReglages() {
  auto& reg = registry::Registry::Default();
  std::string cle = std::string(kProduit) + "\\" + m_strEdition;
  if (!reg.KeyExists(registry::Root::currentUser, cle)) return;
  for (const char* s : kSections) reg.DeleteKey(registry::Root::currentUser, cle + "\\" + s, true);
  reg.DeleteKey(registry::Root::currentUser, cle, true);
}

void CSetupApp::Lancer(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  // The main program refuses to start while these exist.
  m_mutexSabrovint.Release();
  m_mutexHostravine.Release();
  process::SpawnOptions o;
  o.workingDir = folder;
  process::RunAndWait(program, args, m_nWaitMs, o);
}

void CSetupApp::Message(MessageKind kind, const std::string& manquant) {
  // The texts come from the learner's language library, found through the edition's settings.
  registry::AppProfile().SetRegistryKey("Dovrane");
  registry::AppProfile().SetProfileName(kNomProduit);
  // Reads the edition's profile and writes its values back, so its keys exist afterwards.
  ThePreferences().Initialiser(m_strEdition, false, false, false, false);
  // The version macros give Setup's own version.
  std::optional<VersionProduit> propre;
  if (auto v = process::ReadVersionMarker("/proc/self/exe")) propre = VersionProduit{v->high, v->low};
  TheConfiguration().SetVersionProgramme(propre);
  m_strDossier = m_strDossierDepart;
  ChargerDllLangue();
  std::string texte;
  switch (kind) {
    case kMessageA: texte = FormaterArobase(ChargerChaine(4718) + " upset.exe \n" + ChargerChaine(10509), kNomProduit); break;
    case kMessageB: texte = FormaterArobase(ChargerChaine(4718) + "upset.exe \n" + ChargerChaine(10509), kNomProduit); break;
    case kMessageD: texte = ChargerChaine(4718) + manquant; break;
    case kMessageF: texte = FormaterArobase(ChargerChaine(11199), kNomProduit); break;
  }
  AfficherMessage(texte);
}

void CSetupApp::AfficherMessage(const std::string& texte) {
  if (const char* log = std::getenv("VLS_MESSAGE_LOG"); log && *log) {
    if (FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "0\t%u\t%s\n", 0u, texte.c_str());
      std::fclose(f);
    }
  }
  // Scripted runs (VLS_MSGBOX_REPONSES) answer without a window, as the main program's do.
  if (const char* r = std::getenv("VLS_MSGBOX_REPONSES"); r && *r) {
    std::fprintf(stderr, "%s\n", texte.c_str());
    std::fflush(stderr);
  } else {
    // The language library's texts are in its code page; the window takes Unicode.
    ui::ShowMessageWindow(kNomProgramme, base::ToUtf8(TheResourceStrings().GetCodePage(), texte), ui::MB_OK);
  }
}

std::string CSetupApp::ChargerDllLangue() {
  std::string dossier = base::WithTrailingSeparator(m_strDossier);
  dossier = base::FolderOf(dossier);
  m_hLangue.reset();
  TheConfiguration().Charger(dossier);
  std::string code = ThePreferences().GetStudentLang();
  if (code.empty()) code = "ANG";
  std::string voulu = dossier + code + "45.LAN";
  // The start folder's library (the medium's), else the one beside this program: started from
  // a menu or another folder, Setup still speaks whole texts.
  std::string chemin;
  for (const std::string& d : {dossier, base::ProgramDir()}) {
    if (FichierExiste(d + code + "45.LAN")) {
      chemin = d + code + "45.LAN";
    } else {
      auto trouves = base::ListMatching(d, "???45.LAN");
      if (!trouves.empty()) chemin = d + trouves.front();
    }
    if (!chemin.empty()) break;
  }
  if (chemin.empty() || !FichierExiste(chemin)) {
    AfficherMessage("Cannot find " + voulu);
    return {};
  }
  try {
    m_hLangue = LanguageLibrary::Load(Absolu(chemin));
  } catch (const base::FileException&) {
    AfficherMessage("Error with " + chemin);
    return {};
  }
  std::string nom = base::FileNameOf(chemin);
  std::string texte = nom.size() >= 5 ? nom.substr(0, 5) : std::string();
  InitialiserTextesCode(texte, m_hLangue);
  return texte;
}
