#include "shell/app/KestumelApp.h"
#include "shell/app/GardeBoucle.h"

#include <csignal>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <thread>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/FileUtils.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/LanguageTable.h"
#include "content/data/Glossaire.h"
#include "content/data/GlossaireFenetres.h"
#include "content/data/ListeGrammaire.h"
#include "content/data/VideoCours.h"
#include "content/reference/Dictionnaire.h"
#include "exercises/exos/Exos.h"
#include "exercises/list/Partage.h"
#include "exercises/suivi/SuiviProgramme.h"
#include "shell/home/CreditsRoll.h"
#include "shell/help/ServiceAide.h"
#include "shell/home/KestumelView.h"
#include "shell/tutorial/Tuteur.h"
#include "exercises/list/ListeExercice.h"
#include "coursedata/files/Listing.h"
#include "platform/asr/AsrEngine.h"
#include "platform/base/Path.h"
#include "platform/base/Text.h"
#include "platform/base/Clock.h"
#include "platform/ui/MessageBox.h"
#include "screens/vue/VueBase.h"
#include "platform/gfx/Picture.h"
#include "platform/process/NamedLock.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Display.h"
#include "platform/video/Film.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Textures.h"
#include "screens/fonts/InstallFont.h"
#include "screens/fonts/PeintreTexte.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/GlossaireFenTexte.h"
#include "screens/widgets/BaseMenu.h"
#include "content/slides/Diaporama.h"
#include "shell/app/Demarrage.h"
#include "shell/app/MainFrame.h"
#include "shell/courses/CopieLocale.h"
#include "shell/waiting/DialogueAttente.h"
#include "shell/app/MonMenu.h"
#include "shell/app/RecoProgramme.h"
#include "shell/app/ScriptDriver.h"
#include "shell/cmdline/Trace.h"
#include "shell/splash/SplashThread.h"
#include "speech/mixer/SoundMixer.h"
#include "speech/phonetic/Phonetic.h"
#include "speech/reco/RecoAl.h"
#include "speech/sound/CSound.h"
#include "speech/sound/MinuterieSon.h"
#include "speech/tone/Tonalite.h"
#include "tracking/events/Enregistreur.h"

namespace {

CKestumelApp* g_app = nullptr;

constexpr const char* kCleProduit = "Software\\Dovrane\\Velisandro";
constexpr ui::UINT kTimerArret = 0x7FF0;
constexpr int64_t kPeriodeEcheanceMs = 30000;

// The course file and the message boxes ask the program for the screen width and a plain box.
class HoteCours : public CourseHost {
 public:
  int LargeurEcran() override { return TheConfiguration().GetLargeurEcran(); }
  // A worker (a course copied under the waiting dialog) has the interface thread show it.
  void Message(const std::string& texte) override {
    ExecuterSurInterface([&texte] { MessageInfoTexte(texte, msgbox::MB_OK, 0, 0); });
  }
};

// Names in `dossier` matching a DOS pattern, files or folders, in name order.
std::vector<std::string> Lister(const std::string& dossier, const std::string& motif, bool dossiers) {
  std::vector<files::Entry> entrees;
  std::vector<std::string> noms;
  if (!files::List(files::Real(dossier), motif, entrees)) return noms;
  for (const auto& e : entrees)
    if ((e.kind == files::Kind::folder) == dossiers) noms.push_back(e.name);
  return noms;
}

// The first file of the program folder matching "???45.LAN", or empty.
std::string PremiereBibliotheque(const std::string& dossier) {
  for (const std::string& nom : Lister(dossier, "???45.LAN", false)) return dossier + nom;
  return {};
}

// A language name given by the learner or the command line joins a path: a plain code only.
bool IsCodeLangue(const std::string& code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string AvecSeparateur(std::string d) {
  if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
  return d;
}

// The application's own timer: a termination signal closes the window as the learner would, so
// the shut-down saves everything; every half minute the tracking may commit what it holds. It
// runs from the display's opening: a signal during start-up (a box waiting for an answer) ends
// the boxes and the start-up through the quit message, the main window not being in use yet.
class SurveillantArret : public ui::Window {
 public:
  void BoucleLancee() { m_demarrage = false; }

 protected:
  void OnTimer(ui::UINT id) override {
    if (id != kTimerArret) return;
    if (CSuiviEleve::ArretDemande()) {
      CSuiviEleve::OublierArret();
      ui::Window* w = theApp() && !m_demarrage ? theApp()->m_pMainWnd : nullptr;
      if (w) w->PostMessage(ui::WM_CLOSE);
      else if (ui::Desktop* d = ui::Desktop::Current()) d->PostQuit(0);
      return;
    }
    const int64_t maintenant = base::clock().NowMs();
    if (maintenant - m_derniereEcheance >= kPeriodeEcheanceMs) {
      m_derniereEcheance = maintenant;
      if (CKestumelApp* app = theApp(); app && app->GetSuivi()) app->GetSuivi()->suivi.Echeance();
    }
  }

 private:
  int64_t m_derniereEcheance = base::clock().NowMs();
  bool m_demarrage = true;
};
std::unique_ptr<SurveillantArret> g_surveillant;

// The open course, as the configuration's "%c" and "%l" name it.
class CoursDeLApplication : public CoursCourant {
 public:
  // A summary stays current only while its course is open (a failed opening clears it).
  bool IsOuvert() override { return theApp() && theApp()->GetResumeCourant(); }
  std::string GetTitre() override { return IsOuvert() ? theApp()->GetResumeCourant()->GetTitre() : std::string(); }
  std::string GetCodeLangue() override { return IsOuvert() ? theApp()->GetResumeCourant()->GetLangue() : std::string(); }
};
CoursDeLApplication g_coursConfiguration;

// A course as the learner knows it: its title when the list read one, else its folder.
std::string NomCoursConnu(const CResumeCours& r) {
  if (!r.GetTitre().empty()) return r.GetTitre();
  return AvecSeparateur(r.GetRacine()) + r.GetNom();
}

}  // namespace

CKestumelApp* theApp() { return g_app; }

CKestumelApp::CKestumelApp() {
  g_app = this;
  m_pszAppName = "VLS";
  TheConfiguration().SetCoursCourant(&g_coursConfiguration);
}

CKestumelApp::~CKestumelApp() {
  if (g_app == this) {
    g_app = nullptr;
    TheConfiguration().SetCoursCourant(nullptr);
  }
}

std::string CKestumelApp::GetDossierCoursCourant() const {
  if (!m_pResumeCourant) return {};
  if (m_pCoursCourant && !m_strDossierOuvert.empty()) return m_strDossierOuvert;
  return AvecSeparateur(AvecSeparateur(m_pResumeCourant->GetRacine()) + m_pResumeCourant->GetNom());
}

bool CKestumelApp::IsTutorielDisponible() { return IsTuteurDisponible(); }

bool CKestumelApp::HasExercices() { return m_pListeExercice && m_pListeExercice->GetAExercices(); }

void CKestumelApp::ArreterSon() {
  if (m_pExos) m_pExos->ArreterSon();
}

std::string CKestumelApp::GetTexteIntro() { return TheConfiguration().GetIntroText(); }

std::string CKestumelApp::GetDossierProgramme() { return base::ProgramDir(); }

void CKestumelApp::LancerTuteur() {
  // What the learner did so far is on disk before another program takes the screen.
  if (m_pSuivi) m_pSuivi->suivi.Valider();
  LaunchTutor();
}

// ---------------------------------------------------------------------------- checks and loaders

bool CKestumelApp::VerifierInstanceUnique() {
  // Locks are per user (they live in the user's runtime folder).
  {
    process::NamedLock autre;
    if (!autre.TryAcquire(kVerrouAutreEdition) && !autre.Unavailable()) return false;
  }
  const std::string nom = kVerrouInstance;
  if (m_instance.Acquire(nom)) return true;
  process::SingleInstance::SignalFirstInstance(nom);
  return false;
}

void CKestumelApp::CompterDemarrages() {
  registry::Registry& reg = registry::Registry::Default();
  const std::string cle = std::string(kCleProduit) + "\\Ver35\\MAIN";
  if (!reg.KeyExists(registry::Root::currentUser, cle)) return;
  const uint32_t n = reg.GetDword(registry::Root::currentUser, cle, "InitInstance").value_or(0);
  reg.SetDword(registry::Root::currentUser, cle, "InitInstance", n + 1);
}

// The first load: the library of the learner's language, before the settings are read.
static std::string ChargerDllLangue(LanguageModule& module) {
  const std::string dossier = base::ProgramDir();
  module.reset();
  TheConfiguration().Charger(dossier);
  std::string langue = ThePreferences().GetString("MAIN", "StudentLang", "");
  if (!IsCodeLangue(langue)) langue.clear();
  std::string chemin;
  if (!langue.empty()) {
    chemin = dossier + langue + "45.LAN";
  } else {
    chemin = dossier + "ANG45.LAN";
    if (!base::FileExists(chemin)) chemin = PremiereBibliotheque(dossier);
  }
  if (!chemin.empty() && base::FileExists(chemin)) {
    try {
      module = LanguageLibrary::Load(base::ResolvePath(chemin));
    } catch (const std::exception&) {
      MessageInfoTexte("Error with " + chemin, msgbox::MB_OK, 0, 0);
      return {};
    }
    const std::string titre = base::StemOf(chemin);
    if (titre.size() < 5) return {};
    return titre.substr(0, 5);
  }
  MessageInfoTexte("Cannot find " + dossier + (langue.empty() ? "ANG" : langue) + "45.LAN", msgbox::MB_OK, 0, 0);
  return {};
}

bool CKestumelApp::ChargerPalettes(const std::string& dossier) {
  static const char* kNoms[5] = {"palette", "palacc", "palchoix", "palbande", "palphon"};
  gfx::Img images[5];
  for (int i = 0; i < 5; ++i) {
    try {
      gfx::AnyDecoder::Read(images[i], base::ResolvePath(dossier + kNoms[i]));
    } catch (const std::exception&) {
      MessageInfoTexte(CConfiguration::FormaterMessage(4748, std::string("'") + kNoms[i] + "'"),
                       msgbox::MB_OK | ui::MB_ICONERROR, 0, 0);
      return false;
    }
  }
  return CreerPalette(images, 5);
}

bool CKestumelApp::VerifierProfil(const std::string& profil) {
  // The profile functions read and write under Software\Dovrane\Velisandro from now on.
  registry::AppProfile().SetRegistryKey("Dovrane");
  registry::AppProfile().SetProfileName("Velisandro");
  registry::Registry& reg = registry::Registry::Default();
  for (const std::string& sous : reg.SubKeys(registry::Root::currentUser, kCleProduit))
    if (base::IEqualsAscii(sous, profil)) return true;
  MessageInfoTexte(CConfiguration::FormaterMessage(10524, TheConfiguration().GetNomApplication()),
                   msgbox::MB_OK | ui::MB_ICONERROR, 0, 0);
  return false;
}

std::string CKestumelApp::ChargerLangue(const std::string& fichierLangue) {
  const std::string dossier = base::ProgramDir();
  std::string langue = fichierLangue;
  if (langue.empty()) langue = TheConfiguration().GetLanFile();
  if (langue.empty()) langue = ThePreferences().GetString("MAIN", "StudentLang", "");
  if (langue.empty()) langue = "ANG";
  // Only a plain three-letter code may name the library file.
  if (!IsCodeLangue(langue)) langue = "ANG";
  std::string chemin = dossier + langue + "45.LAN";
  if (!base::FileExists(chemin)) chemin = PremiereBibliotheque(dossier);
  if (!chemin.empty() && base::FileExists(chemin)) {
    const std::string titre = base::StemOf(chemin);
    LanguageModule module;
    try {
      module = LanguageLibrary::Load(base::ResolvePath(chemin));
    } catch (const std::exception&) {
      m_bSplashAutorise = 0;
      FermerSplash();
      MessageInfoTexte("Error with " + chemin, msgbox::MB_OK, 0, 1);
      return {};
    }
    m_nLangueInterface = GetIndexLangue(titre.substr(0, 3));
    m_nCharsetInterface = GetCharsetLangue(m_nLangueInterface);
    m_moduleLangue = module;
    TheResourceStrings().InitialiserTextes(m_nLangueInterface, module);
    ThePreferences().SetString("MAIN", "LanguageLAN", base::FileNameOf(chemin));
    ThePreferences().SetString("MAIN", "StudentLang", titre.substr(0, 3));
    return langue;
  }
  m_bSplashAutorise = 0;
  FermerSplash();
  MessageInfoTexte("Cannot find " + dossier + langue + "45.LAN", msgbox::MB_OK, 0, 1);
  return {};
}

bool CKestumelApp::ChoisirJeuEcrans(bool force640) {
  CConfiguration& config = TheConfiguration();
  if (!::ChoisirJeuEcrans(ui::QueryScreenMode(), config, force640)) return false;
  m_nProfondeurCouleur = config.GetProfondeurCouleur();
  return true;
}

void CKestumelApp::ChoisirFichierAide(const std::string& code) {
  const std::string dossier = base::ProgramDir();
  m_strFichierAide.clear();
  for (const std::string& nom : {code + ".HLP", std::string("ANG.HLP"), std::string("FRA.HLP")}) {
    if (IsCodeLangue(nom.substr(0, 3)) && base::FileExists(dossier + nom)) {
      m_strFichierAide = dossier + nom;
      return;
    }
  }
  for (const std::string& nom : Lister(dossier, "???.hlp", false)) {
    m_strFichierAide = dossier + nom;
    return;
  }
}

// ---------------------------------------------------------------------------- AppBase hooks

bool CKestumelApp::IsCommandEnabled(const std::string& module, unsigned commande, CVueBase* ecran) {
  if (commande == 0) return false;
  if (commande == 3810) commande = 3790;
  static const unsigned kTable[11] = {3784, 3785, 3792, 3790, 3787, 3791, 3789, 3793, 3794, 3795, 3796};
  for (int i = 0; i < 11; ++i) {
    if (kTable[i] != commande) continue;
    const std::string config = TheConfiguration().GetNavigation(module);
    if (size_t(2 * i) < config.size() && config[size_t(2 * i)] == '0') return false;
    const std::string profil = ThePreferences().GetNavigation(module);
    const char drapeau = size_t(2 * i) < profil.size() ? profil[size_t(2 * i)] : '1';
    if (drapeau != '1') return false;
  }
  // Screens the program does not have are refused, never answered with an error.
  auto existe = [](const char* nom) { return CMainFrame::ClasseEcran(nom) != nullptr; };
  switch (commande) {
    case 3786: return IsPlusieursCours() && existe("CVueXCours");
    case 3787: return m_pResumeCourant && existe("CDialogue");
    case 3789: return m_pResumeCourant && existe("CVueGramDico");
    case 3790: return m_pResumeCourant && (existe("CVueChoixPronon") || existe("CEntraineDlg"));
    case 3794: return m_pResumeCourant && existe("CDialogueStatistiques");
    case 3903: return m_pResumeCourant != nullptr;
    case 3791: return m_pResumeCourant && m_pListeExercice && m_pListeExercice->GetAExercices() && existe("CExercice");
    case 3792: return m_pResumeCourant && (m_nFlags & 1) && existe("CVueVideo");
    case 3793:
      return ThePreferences().GetInt("PRO", "TranslationEnable", 1) == 1 && (!ecran || ecran->IsTraduisible());
    case 3796: return HasFichierAide();
    case 3795: return existe("CVueOptions");
    case 5010: return existe("CVueHelp") || ThePreferences().IsModeTestReco();
    case 5026: return existe("CVueCredit");
    case 3902: return existe("CVueVideoEx");
    default: return true;
  }
}

std::string CKestumelApp::GetTitreCours() { return m_pResumeCourant ? m_pResumeCourant->GetTitre() : std::string(); }

ui::Menu* CKestumelApp::CreerMenuContextuel(int x, int y, ui::Window* fenetre, CVueBase* ecran,
                                            std::vector<ui::Menu*>& aSupprimer) {
  return CMonMenu::CreerMenuContextuel(x, y, fenetre, ecran, aSupprimer);
}

void CKestumelApp::FermerSplash() {
  if (m_pSplash) {
    m_pSplash->Fermer();
    m_pSplash.reset();
  }
}

void CKestumelApp::AfficherSplash(bool autoriser) {
  if (autoriser) m_bSplashAutorise = 1;
  if (m_bSplashAutorise && !m_pSplash && ui::Desktop::Current()) m_pSplash = SplashThread::Demarrer(&TheConfiguration());
}

void CKestumelApp::WinHelp(uint32_t donnee, unsigned commande) { AppBase::WinHelp(donnee, commande); }

// ---------------------------------------------------------------------------- current course

bool CKestumelApp::ConstruireListeCours() {
  m_pResumeCourant = nullptr;
  CPreferences& prefs = ThePreferences();
  bool trouve = false;
  if (prefs.GetInt("PRO", "LocalCopyEnable", 0) == 1 && prefs.GetRacinesCours().empty())
    trouve = m_coursLst.Construire({prefs.GetString("PRO", "LocalPath", "")});
  if (!trouve) trouve = m_coursLst.Construire(prefs.GetRacinesCours());
  if (!trouve || m_coursLst.Selectionner("", 0).empty()) {
    m_bSplashAutorise = 0;
    FermerSplash();
    MessageInfo(4701, msgbox::MB_OK, 269);
    return false;
  }
  const std::vector<CResumeCours*> selection = m_coursLst.Selectionner("", 0);
  const std::string dernier = prefs.GetString("MAIN", TheConfiguration().GetPrefixeId() + "Course", "");
  if (!dernier.empty()) m_pResumeCourant = m_coursLst.ChercherCours(dernier);
  if (!m_pResumeCourant && !selection.empty()) m_pResumeCourant = selection.front();
  RafraichirListe();
  return true;
}

void CKestumelApp::RafraichirListe() {
  if (m_coursLst.Selectionner("", 0).size() >= 2) m_nFlags |= 2;
  else m_nFlags &= uint8_t(~2);
}

void CKestumelApp::OuvrirCoursCourant(int) {
  if (!m_pResumeCourant) return;
  if (m_pSplash) m_pSplash->SetStatut(11181);
  std::unique_ptr<CourseIndex> cours;
  const CResumeCours& resume = *m_pResumeCourant;
  // A course copied from the network first: under the waiting dialog, as it may take long.
  if (IsCopieLocaleAFaire(resume) && ui::Desktop::Current()) {
    if (!RunInWaitDialog(
            [&](uint32_t) {
              cours = ChargerFichierCours(resume);
              return cours ? 1 : 0;
            },
            0, THREAD_PRIORITY_NORMAL, m_pMainWnd))
      cours = ChargerFichierCours(resume);
  } else {
    cours = ChargerFichierCours(resume);
  }
  OuvrirCoursCharge(std::move(cours));
}

bool CKestumelApp::IsCopieLocaleAFaire(const CResumeCours& resume) const {
  if (ThePreferences().GetInt("PRO", "LocalCopyEnable", 0) != 1) return false;
  return GetTypeLecteur(AvecSeparateur(AvecSeparateur(resume.GetRacine()) + resume.GetNom())) == kLecteurReseau;
}

void CKestumelApp::DossiersDuCours(const CResumeCours& resume, std::string& racine, std::string& dossier) {
  racine = AvecSeparateur(resume.GetRacine());
  dossier = AvecSeparateur(racine + resume.GetNom());
  // A course folder without its course file is refused as it is, before anything is copied.
  if (!IsCopieLocaleAFaire(resume) || !base::FileExists(dossier + "cours.zq")) return;
  CPreferences& prefs = ThePreferences();
  std::string trouve = resume.GetNom();
  if (prefs.ChercherDossier(trouve)) {
    CCopieLocale::Hooks crochets;
    // Its messages and the fonts belong to the interface thread, whichever thread copies.
    crochets.message = [](const std::function<void()>& montrer) { ExecuterSurInterface(montrer); };
    crochets.policesCopiees = [](const std::string& polices) {
      ExecuterSurInterface([&polices] {
        TheInstallFont().SetDossier(polices);
        TheTablePolices().InitialiserInterface(TheResourceStrings().GetLangue(), 17);
      });
    };
    CCopieLocale copie(prefs, TheConfiguration(), crochets);
    dossier = AvecSeparateur(AvecSeparateur(copie.CourseLocalCopy(racine, resume.GetNom())) + resume.GetNom());
    return;
  }
  const std::string local = prefs.GetString("PRO", "LocalPath", "");
  if (!local.empty() && base::FolderExists(local)) {
    racine = AvecSeparateur(local);
    dossier = AvecSeparateur(racine + resume.GetNom());
  }
}

std::unique_ptr<CourseIndex> CKestumelApp::ChargerFichierCours(const CResumeCours& resume) {
  std::string racine, dossier;
  DossiersDuCours(resume, racine, dossier);
  {
    std::lock_guard<std::mutex> lock(m_mutexCharge);
    m_strNomCharge = resume.GetNom();
    m_strRacineChargee = racine;
    m_strDossierCharge = dossier;
  }
  if (!base::FileExists(dossier + "cours.zq")) return nullptr;
  auto cours = std::make_unique<CourseIndex>(10);
  cours->SetChemin(dossier + "cours.zq");
  bool charge = false;
  // Tried again only while another station holds the file: one that opens and cannot be read is
  // damaged, and says so at once.
  for (int essai = 0; essai <= 100 && !charge; ++essai) {
    if (essai) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
      charge = cours->Charger() > 0;
    } catch (const std::exception&) {
      charge = false;
    }
    if (!charge && !cours->IsEchecPartage()) break;
  }
  if (!charge || cours->GetNbQuestions() == 0) return nullptr;
  return cours;
}

void CKestumelApp::AfficherTitreCours() {
  if (m_pFrame) m_pFrame->AfficherTitre();
}

bool CKestumelApp::OuvrirCoursChoisi(CResumeCours& resume, std::unique_ptr<CourseIndex> cours) {
  // A file that cannot be read changes nothing: the open course is not closed for it.
  if (!cours) {
    MessageInfoComplement(4719, NomCoursConnu(resume), msgbox::MB_OK, 269);
    return false;
  }
  CResumeCours* avant = m_pResumeCourant;
  m_pResumeCourant = &resume;
  OuvrirCoursCharge(std::move(cours));
  if (m_pResumeCourant) return true;
  // Refused once the former course was closed: it is opened again, with its tracking.
  m_pResumeCourant = avant;
  if (avant) {
    OuvrirCoursCourant();
    OuvrirSuiviCours();
  }
  return false;
}

void CKestumelApp::OuvrirCoursCharge(std::unique_ptr<CourseIndex> cours) {
  if (!m_pResumeCourant) return;
  if (m_pCoursCourant) {
    if (m_pSuivi) m_pSuivi->suivi.FermerCours();
    m_pCoursCourant.reset();
    if (m_pListeExercice) m_pListeExercice->Vider();
  }
  m_pTraduction.reset();
  if (m_pSplash) m_pSplash->SetStatut(0);
  RafraichirListe();
  std::string racine = AvecSeparateur(m_pResumeCourant->GetRacine());
  std::string dossier = AvecSeparateur(racine + m_pResumeCourant->GetNom());
  const std::string nom = m_pResumeCourant->GetNom();
  {
    // The folders the course was read from: its local copy's, when it has one.
    std::lock_guard<std::mutex> lock(m_mutexCharge);
    if (m_strNomCharge == nom && !m_strDossierCharge.empty()) {
      racine = m_strRacineChargee;
      dossier = m_strDossierCharge;
    }
  }
  m_nFlags &= uint8_t(~1);
  RafraichirListe();
  TheTablePolices().InitialiserCours(m_nLangueCoursCourant);
  if (!cours) {
    MessageInfoComplement(4719, NomCoursConnu(*m_pResumeCourant), msgbox::MB_OK, 269);
    m_pResumeCourant = nullptr;
    return;
  }
  m_pCoursCourant = std::move(cours);
  m_strDossierOuvert = dossier;
  if (m_pReco && !m_pReco->Initialiser(*m_pCoursCourant)) {
    MessageErreurReco(m_pReco->GetErreur());
    m_pCoursCourant.reset();
    m_pResumeCourant = nullptr;
    return;
  }
  m_bQcmReconnu = 0;
  if (m_pReco && base::FileExists(AvecSeparateur(m_pCoursCourant->GetDossierCours()) + "QcmAnswe.lst"))
    m_bQcmReconnu = m_pReco->IsQcmReconnu() ? 1 : 0;
  if (m_pSplash) m_pSplash->SetStatut(0);
  m_nLangueCoursCourant = uint8_t(m_pCoursCourant->GetLangue());
  m_nCharsetCours = uint8_t(m_pCoursCourant->GetCharset() & 0xFF);
  if (const int nbq = TheConfiguration().GetNbQ()) m_pCoursCourant->SetLimiteQuestions(uint16_t(nbq));
  ThePreferences().SetString("MAIN", TheConfiguration().GetPrefixeId() + "Course", nom);
  m_nFlags &= uint8_t(~1);
  if (m_pListeExercice) m_pListeExercice->Charger(m_pCoursCourant->GetFichierExercices());
  const std::string code = GetCodeLangue(m_nLangueInterface);
  const std::string codeUk = GetCodeLangue(GetLangueInterface());
  if (!GetGlossaire().Charger(racine, code, codeUk, m_nCharsetCours))
    GetGlossaire().Charger(m_pCoursCourant->GetDossierCours(), code, codeUk, m_nCharsetCours);
  // The grammar pages are the course root's, shared by the courses of its language.
  GetListeGrammaire().Charger(racine, GetCodeLangue(m_nLangueCoursCourant));
  OuvrirTraduction(dossier, code, ThePreferences().GetString("MAIN", "Default", ""));
  TheTablePolices().InitialiserCours(m_nLangueCoursCourant);
  // The video command is offered for a course that has its film.
  try {
    TrouverVideoCours(dossier, [](std::string& p) { return ThePreferences().ChercherDossier(p); });
    m_nFlags |= 1;
  } catch (const std::exception&) {
  }
}

void CKestumelApp::OuvrirTraduction(const std::string& dossier, const std::string& code, const std::string& defaut) {
  m_pTraduction.reset();
  std::string chemin = dossier + code + ".ZQ";
  if (!base::FileExists(chemin)) {
    chemin.clear();
    if (code == "AME") chemin = dossier + "ANG.ZQ";
  }
  // With no default folder there is nothing more to look at (not the file system's root).
  if ((chemin.empty() || !base::FileExists(chemin)) && !defaut.empty()) chemin = AvecSeparateur(defaut) + code + ".ZQ";
  if (chemin.empty() || !base::FileExists(chemin)) return;
  auto t = std::make_unique<CourseIndex>(10);
  t->SetChemin(chemin);
  bool ok = false;
  try {
    ok = t->Charger() > 0 && t->GetNbQuestions() > 0;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    MessageErreurFichier(chemin);
    return;
  }
  m_pTraduction = std::move(t);
}

void CKestumelApp::OuvrirSuiviCours() {
  if (m_pSuivi && m_pResumeCourant && m_pCoursCourant)
    m_pSuivi->suivi.OuvrirCours(m_pCoursCourant->GetIdentifiant(), m_pResumeCourant->GetTitre());
}

// ---------------------------------------------------------------------------- start-up

bool CKestumelApp::LocaliserCours(std::string& dossierDonnees) {
  CPreferences& prefs = ThePreferences();
  for (;;) {
    if (prefs.IsCoursDisponibles() && ContientCours(dossierDonnees)) return true;
    if (IsSupportAmovible(dossierDonnees)) {
      // The course medium is not in its drive: asked for until it is, or the learner gives up.
      const unsigned texte = !ContientCours(dossierDonnees) && IsDisqueInstallation(dossierDonnees) ? 12302 : 12304;
      if (MessageInfo(texte, msgbox::MB_OKCANCEL, 269) != msgbox::IDOK) return false;
      dossierDonnees = AvecSeparateur(prefs.GetCheminCours(0));
      TheConfiguration().Charger(dossierDonnees);
      continue;
    }
    // A root that is set up (its configuration read) but holds no course: the course list tells
    // the learner so (4701), and the other roots may still hold some.
    if (prefs.IsCoursDisponibles() && base::FileExists(AvecSeparateur(dossierDonnees) + "configur.cfg")) return true;
    MessageInfoTexte(CConfiguration::FormaterMessage(10524, TheConfiguration().GetNomApplication()), 0, 1, 1);
    return false;
  }
}

bool CKestumelApp::Demarrer() {
  ParseCommandLine(m_ligne, m_arguments);
  if (!VerifierInstanceUnique()) return false;
  // What a crashed run left of its view history goes now that this run is the only one.
  SupprimerHistoriquesOrphelins(base::StateDir());
  // The recognition model loads while the display opens, the intro plays and the course is read.
  asr::PreloadAsrModel();
  CompterDemarrages();
  CurseurGlobal().Charger(base::ProgramDir());
  m_bSonInitialise = InitialiserSon();
  // A message box with an icon gives its sound.
  if (m_bSonInitialise) InstallerBips(base::ProgramDir());
  SetConfigEcran(&TheConfiguration());
  m_pHoteCours = std::make_unique<HoteCours>();
  SetCourseHost(m_pHoteCours.get());
  InstallerBoitesMessages();
  {
    const std::string nom = ChargerDllLangue(m_moduleLangue);
    if (!nom.empty()) TheResourceStrings().InitialiserTextesCode(nom, m_moduleLangue);
  }
  if (!ChargerPalettes(base::ProgramDir())) return false;
  ChargerTextures(base::ProgramDir());
  if (ModeTrace) OuvrirTrace(CheminTrace());
  TracerDrapeaux(m_ligne);
  // The wave waits and the trace from now on; the message pump once the display exists.
  SetSystemHooks(CrochetsSysteme(nullptr, m_ligne));
  if (!VerifierProfil(m_ligne.m_strProfil)) return false;
  CPreferences& prefs = ThePreferences();
  prefs.Initialiser(m_ligne.m_strProfil, m_ligne.m_bTest, m_ligne.m_bTestReco, m_ligne.m_bWaitIn, m_ligne.m_bWaitOut);
  std::string dossierDonnees;
  if (prefs.GetInt("PRO", "LocalCopyEnable", 0) == 1) {
    dossierDonnees = AvecSeparateur(prefs.GetString("PRO", "LocalPath", ""));
    // A local folder that holds no course (a copy that failed, a course removed) is not where the
    // courses are: the shared folder is, and the course is copied again from it.
    if (!base::FileExists(dossierDonnees + "Configur.cfg") || !ContientCours(dossierDonnees))
      dossierDonnees = prefs.GetCheminCours(0);
  } else {
    dossierDonnees = prefs.GetCheminCours(0);
  }
  dossierDonnees = AvecSeparateur(dossierDonnees);
  TheConfiguration().Charger(dossierDonnees);
  if (ChargerLangue(m_ligne.m_strFichierLangue).empty()) return false;
  std::string polices = "Fonts";
  if (prefs.ChercherDossier(polices)) TheInstallFont().SetDossier(polices);
  // The set first: the table's fonts are made at its width.
  if (!ChoisirJeuEcrans(m_ligne.m_bForceRes640)) return false;
  TheTablePolices().InitialiserInterface(m_nLangueInterface, 17);
  // The display of the chosen set: a real window, or the headless twin.
  {
    auto [largeur, hauteur] = TheConfiguration().GetTailleEcran();
    // The desktop opens its window itself: opening it here again made a second window.
    try {
      m_desktop = ui::OpenDisplay({largeur, hauteur}, m_nProfondeurCouleur);
    } catch (const std::runtime_error&) {
      std::fprintf(stderr, "VLS: no display can be opened\n");
      return false;
    }
    if (!m_strScript.empty()) {
      m_pScript = std::make_unique<CScriptDriver>(*m_desktop, *this);
      if (!m_pScript->Charger(m_strScript)) return false;
      m_desktop->SetIdleHook([this] { return m_pScript->Etape(); });
    }
  }
  InstallerCrochetsSysteme(m_desktop.get(), m_ligne);
  g_surveillant = std::make_unique<SurveillantArret>();
  if (g_surveillant->Create(nullptr, {0, 0, 0, 0}, 0, {}, false) && g_surveillant->SetTimer(kTimerArret, 250)) {
    // The window manager's close ends the program as a termination signal does: through the main
    // window's close, which stops the screen and saves its work.
    m_desktop->SetQuitHook([] { CSuiviEleve::SignalerArret(); });
  }
  // The sounds' end check runs on a timer of the display, which did not exist at the sound start.
  if (m_bSonInitialise) DemarrerMinuterieSon();
  // The palette tables become the display's palette only once the display exists.
  if (!ChargerPalettes(base::ProgramDir())) return false;
  BrancherPeintreTexte();
  TheTablePolices().InitialiserInterface(m_nLangueInterface, 17);
  BaseMenu::ChargerRessources(base::ProgramDir());
  ChoisirFichierAide(GetCodeLangue(m_nLangueInterface));
  // Every help request of the program goes to the help viewer through this service.
  m_pServiceAide = std::make_unique<CServiceAide>(m_strFichierAide);
  SetServiceAide(m_pServiceAide.get());
  AfficherSplash(false);
  if (prefs.GetInt("MAIN", "AdaptMixer", 1) == 1) {
    try {
      // A file an earlier run left behind holds the learner's own volumes: put them back before
      // they are saved again.
      if (base::FileExists(SoundMixer::CheminFichier())) SoundMixer::Global().Restaurer(SoundMixer::CheminFichier());
      if (SoundMixer::Global().SauverEtAdapter(SoundMixer::CheminFichier())) m_nMixerAdapte = 1;
    } catch (const std::exception&) {
      // The learner's volumes stay as they are; nothing will be restored.
      m_nMixerAdapte = 0;
    }
  }
  m_pExos = std::make_unique<CExos>();
  SetExos(m_pExos.get());
  m_pExos->ChargerSons(base::ProgramDir());
  m_pExos->JouerIntroDebut();
  if (!prefs.IsCoursDisponibles()) {
    m_bSplashAutorise = 0;
    FermerSplash();
  }
  if (!LocaliserCours(dossierDonnees)) return false;
  AfficherSplash(true);
  if (!ConstruireListeCours()) return false;
  // The recognition front: its window now, the engine with each course.
  m_pReco = std::make_unique<CRecoAl>();
  if (!m_pReco->Creer()) {
    const uint32_t erreur = m_pReco->GetErreur();
    m_bSplashAutorise = 0;
    FermerSplash();
    MessageErreurReco(erreur);
    return false;
  }
  SetRecoAl(m_pReco.get());
  m_pReco->SetMixer(&SoundMixer::Global());
  m_pRecoExercices = std::make_unique<CRecoPourExercices>(*m_pReco);
  SetRecoExercice(m_pRecoExercices.get());
  {
    // Without a microphone the course still runs: each listening then says so in its panel.
    std::string erreur;
    if (!CRecoAl::OuvrirMicro(&erreur)) std::fprintf(stderr, "VLS: no microphone: %s\n", erreur.c_str());
  }
  // FFmpeg's libraries load beside the rest of start-up, for the first screen with a film (each of
  // the dialogue's questions has one). Not earlier: the sound library loads its own plugins while
  // the intro and the microphone open, and every load in the process waits for one under way.
  video::PreloadFilmLibraries();
  // The long-lived objects: the exercise list and the tracking with its result keepers.
  m_pListeExercice = std::make_unique<CListeExercice>();
  SetListeExercice(m_pListeExercice.get());
  m_pListeExercice->SetReconnaissance([] {
    return ThePreferences().GetRecoEnable() && TheRecoAl() && TheRecoAl()->IsExerciceReconnu();
  });
  m_pListeExercice->SetCompteurQuestionsVideo([] { return CountVideoQuestions(nullptr); });
  m_pSuivi = std::make_unique<CSuiviProgramme>(
      *m_pListeExercice, [this] { return m_pCoursCourant.get(); },
      [this]() -> const CGlossaire* { return m_pCoursCourant ? &GetGlossaire() : nullptr; });
  SetApplicationLivre(this);
  SetCoursDiaporama([this] { return m_pCoursCourant.get(); });
  m_pMesureBruit = std::make_unique<MesureFront>(*m_pReco);
  SetMesureNiveau(m_pMesureBruit.get());
  m_pBruit = std::make_unique<CBruit>(ModeTrace != 0, *m_pMesureBruit, ThePreferences());
  SetBruit(m_pBruit.get());
  OuvrirCoursCourant();
  m_pCredits = std::make_unique<CreditsRoll>(m_coursLst.GetResumes(), LangueInterface());
  m_pTuteur = std::make_unique<CLanceurTuteur>();
  // The main window and its first screen.
  m_pFrame = std::make_unique<CMainFrame>();
  if (!m_pFrame->LoadFrame(2)) return false;
  m_pMainWnd = m_pFrame.get();
  // A later start brings this window forward from now on, also while start-up still asks.
  m_pFrame->SetInstance(&m_instance);
  m_pFrame->DemarrerPremiereVue();
  auto* accueil = dynamic_cast<CKestumelView*>(m_pFrame->GetVueCourante());
  // A home screen whose skin could not be read has shown its message already.
  if (!accueil || !accueil->IsCharge()) return false;
  m_bSplashAutorise = 0;
  FermerSplash();
  // The program's real window in front of the desktop's, then the main window in its tree.
  m_desktop->RaiseDisplay();
  m_pFrame->BringWindowToTop();
  OuvrirSuivi();
  m_pExos->JouerIntroFin();
  CurseurGlobal().Afficher(0);
  return true;
}

void CKestumelApp::OuvrirSuivi() {
  CPreferences& prefs = ThePreferences();
  std::string dossier = prefs.GetString("PRO", "TrackingPath", "");
  // The program folder is read-only: the default tracking folder is in the user's data folder.
  if (dossier.empty()) dossier = base::DataDir() + "Tracking/";
  int niveau = 0;
  if (TheConfiguration().GetStudentTracking() != 0) {
    niveau = prefs.GetInt("PRO", "TrackingMode", prefs.GetNiveauSuivi());
    if (niveau != 1 && niveau != 2) niveau = 1;
    if (prefs.IsSuiviNonDemande()) niveau = 0;
  }
  m_pSuivi->suivi.Ouvrir(niveau, dossier, prefs.GetInt("MAIN", "IdentificationEleve", 0) == 1);
  OuvrirSuiviCours();
  // The acceptance level of this run, as the learner's record keeps it.
  Evt::Seuil seuil;
  seuil.niveau.Set(uint8_t(ThePreferences().GetSeuilAcceptation()));
  EnregistrerEvenementSuivi(seuil);
}

bool CKestumelApp::InitInstance() {
  try {
    return Demarrer();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VLS: start-up failed: %s\n", e.what());
    return false;
  }
}

int CKestumelApp::Run() {
  CSuiviEleve::InstallerSignalArret();
  const bool ok = InitInstance();
  if (m_pScript) m_pScript->SetDemarre();
  int code = ok ? 0 : 1;
  if (!ok && !m_instance.IsFirst()) code = 0;  // another instance answers for this start
  if (ok && m_desktop) {
    if (g_surveillant) g_surveillant->BoucleLancee();
    // Nothing a screen's handler throws ends the program.
    CGardeBoucle garde(*m_pFrame);
    garde.Installer();
    m_desktop->Run();
    CGardeBoucle::Retirer();
  }
  g_surveillant.reset();
  const int sortie = ExitInstance();
  (void)sortie;
  if (!ok) return code;
  return m_nCodeSortie;
}

void CKestumelApp::MessageErreurReco(uint32_t code) {
  // Our engines put the error's class in the top byte.
  const uint32_t classe = code >> 24 ? code >> 24 : code;
  if (classe == 19) MessageInfo(4780, msgbox::MB_OK, 1);
  else if (classe == 17) MessageInfo(4778, msgbox::MB_OK, 1);
  else MessageErreur(2, msgbox::MB_OK);
}

void CKestumelApp::Nettoyer() {
  // The engine goes first: its worker may still post to the objects below.
  if (m_pReco) m_pReco->DetruireMoteur();
  SetRecoExercice(nullptr);
  m_pRecoExercices.reset();
  SetRecoAl(nullptr);
  m_pReco.reset();
  // The tracking commits as it goes; then the objects it reads.
  m_pTuteur.reset();
  m_pServiceAide.reset();
  m_pSuivi.reset();
  SetListeExercice(nullptr);
  m_pListeExercice.reset();
  m_pCredits.reset();
  m_pCoursCourant.reset();
  m_pTraduction.reset();
  SetBruit(nullptr);
  m_pBruit.reset();
  SetMesureNiveau(nullptr);
  m_pMesureBruit.reset();
}

int CKestumelApp::ExitInstance() {
  Nettoyer();
  asr::DropPreloadedAsrModel();
  if (m_pFrame) {
    m_pFrame->ViderHistorique();
    if (m_pFrame->IsCreated()) m_pFrame->DestroyWindow();
    m_pFrame.reset();
  }
  m_pMainWnd = nullptr;
  FermerSplash();
  JouerTonalite(2);
  FermerTrace();
  if (m_nMixerAdapte) {
    try {
      SoundMixer::Global().Restaurer(SoundMixer::CheminFichier());
    } catch (const std::exception&) {
    }
  }
  SupprimerPhonetiqueGlobal();
  FreeDictionaryLibrary();
  SetApplicationLivre(nullptr);
  SetCoursDiaporama({});
  if (m_pExos) m_pExos->ArreterSon();
  SetExos(nullptr);
  m_pExos.reset();
  InstallerBips({});
  if (m_bSonInitialise) TerminerSon();
  m_pScript.reset();
  SetCourseHost(nullptr);
  InstallerCrochetsSysteme(nullptr, m_ligne);
  m_desktop.reset();
  m_instance.Release();
  return 0;
}
