#pragma once
// The application object of VLS: the start-up that gets the program running before the main
// window shows (one instance, command line, profile, language library, data folder, display set,
// course list, long-lived objects, current course, main window), the shut-down that undoes it,
// the answers to the screens' questions (AppBase) and the current course.
//
// One object exists per process (`theApp()`); screens reach it through GetAppBase() or theApp().
// Everything here runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "coursedata/context/Contexte.h"
#include "coursedata/course/CourseIndex.h"
#include "coursedata/course/CourseHost.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Desktop.h"
#include "screens/app/AppBase.h"
#include "content/reference/Livre.h"
#include "shell/choice/AppChoixCours.h"
#include "shell/home/AppAccueil.h"
#include "shell/cmdline/KestumelCommandLineInfo.h"
#include "shell/courses/CoursLst.h"
#include "speech/tone/Bruit.h"

class CMainFrame;
class CServiceAide;
class CListeExercice;
class CExos;
class CreditsRoll;
class CLanceurTuteur;
struct CSuiviProgramme;
class CBruit;
class CRecoAl;
class CRecoPourExercices;
class MesureFront;
class SplashThread;
class CScriptDriver;

// Names the instance locks: the running edition's and the other one's.
constexpr const char* kVerrouInstance = "Hostravine";
constexpr const char* kVerrouAutreEdition = "Sabrovint";

class CKestumelApp : public AppBase, public AppAccueil, public AppChoixCours, public IApplicationLivre {
 public:
  CKestumelApp();
  ~CKestumelApp() override;

  // The program's arguments (without the program name) and an optional script for the driver.
  void SetArguments(std::vector<std::string> args) { m_arguments = std::move(args); }
  void SetScript(std::string chemin) { m_strScript = std::move(chemin); }
  // Exit status of the run: 0, or non-zero when a script command failed.
  int GetCodeSortie() const { return m_nCodeSortie; }
  void SetCodeSortie(int code) { m_nCodeSortie = code; }

  bool InitInstance() override;
  int ExitInstance() override;
  int Run() override;

  // ---- AppBase hooks
  bool IsCommandEnabled(const std::string& module, unsigned commande, CVueBase* ecran) override;
  std::string GetTitreCours() override;
  ui::Menu* CreerMenuContextuel(int x, int y, ui::Window* fenetre, CVueBase* ecran,
                                std::vector<ui::Menu*>& aSupprimer) override;
  void FermerSplash() override;
  void AfficherSplash(bool autoriser) override;
  void WinHelp(uint32_t donnee, unsigned commande) override;

  // ---- what the home screen, the title and the credits ask
  CResumeCours* GetCoursCourant() override { return m_pResumeCourant; }
  void SetCoursCourant(CResumeCours* cours) override { m_pResumeCourant = cours; }
  int CompterCours() override { return int(m_coursLst.Selectionner("", 0).size()); }
  bool HasFichierAide() override { return !m_strFichierAide.empty(); }
  bool IsTutorielDisponible() override;
  bool HasExercices() override;
  void ArreterSon() override;
  CreditsRoll* GetCredits() override { return m_pCredits.get(); }
  std::string GetTexteIntro() override;

  // ---- what the reference book asks
  int GetLangueEleve() override { return m_nLangueInterface; }
  int GetLangueCours() override { return m_nLangueCoursCourant; }
  std::string GetDossierCours() override { return GetDossierCoursCourant(); }
  std::string GetDossierProgramme() override;

  // ---- start-up checks and loaders
  bool VerifierInstanceUnique();
  void CompterDemarrages();
  bool ChargerPalettes(const std::string& dossier);
  bool VerifierProfil(const std::string& profil);
  std::string ChargerLangue(const std::string& fichierLangue);
  bool ChoisirJeuEcrans(bool force640);
  void ChoisirFichierAide(const std::string& codeLangue);

  // ---- current course
  bool ConstruireListeCours() override;
  void RafraichirListe();
  void OuvrirCoursCourant(int ignore = 0);
  void OuvrirTraduction(const std::string& dossier, const std::string& code, const std::string& defaut);
  void OuvrirSuiviCours() override;

  // ---- what the course choice asks: the course file read apart from the switch
  CCoursLst& GetListeCours() override { return m_coursLst; }
  std::unique_ptr<CourseIndex> ChargerFichierCours(const CResumeCours& cours) override;
  void OuvrirCoursCharge(std::unique_ptr<CourseIndex> cours);
  bool OuvrirCoursChoisi(CResumeCours& resume, std::unique_ptr<CourseIndex> cours) override;
  void AfficherTitreCours() override;
  int GetLangueInterface() const { return m_nLangueInterface == 15 ? 14 : m_nLangueInterface; }
  int GetLangueEtudiant() const { return m_nLangueInterface; }
  bool IsVideoDisponible() const { return m_pResumeCourant && (m_nFlags & 1); }
  bool IsPlusieursCours() const { return (m_nFlags & 2) != 0; }
  // Whether the pronunciation trainer takes a place of the course (installed with the trainer).
  std::function<bool(CContexte*)> m_estEntrainable;
  bool EstEntrainable(CContexte* place) const { return place && m_estEntrainable && m_estEntrainable(place); }

  CCoursLst& GetCoursLst() { return m_coursLst; }
  CResumeCours* GetResumeCourant() const { return m_pResumeCourant; }
  void SetResumeCourant(CResumeCours* r) { m_pResumeCourant = r; }
  CourseIndex* GetFichierCours() const { return m_pCoursCourant.get(); }
  CourseIndex* GetTraduction() const { return m_pTraduction.get(); }
  CListeExercice* GetListeExercice() const { return m_pListeExercice.get(); }
  CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
  CSuiviProgramme* GetSuivi() const { return m_pSuivi.get(); }
  // The tutorial program: the tracking is committed before it starts.
  void LancerTuteur();
  const std::string& GetFichierAide() const { return m_strFichierAide; }
  const KestumelCommandLineInfo& GetLigneCommande() const { return m_ligne; }
  // The folder of the current course, with a trailing separator; empty without one.
  std::string GetDossierCoursCourant() const;

  uint8_t m_bVideoPleinEcran = 0;
  uint8_t m_nFlags = 0;
  uint8_t m_nLangueCoursCourant = 0;
  uint8_t m_nCharsetInterface = 0;
  uint8_t m_nCharsetCours = 0;
  uint8_t m_bSplashAutorise = 1;
  uint8_t m_bQcmReconnu = 0;
  int m_nMixerAdapte = 0;

 private:
  bool Demarrer();
  bool LocaliserCours(std::string& dossierDonnees);
  // Whether the course is copied to the local folder before it opens (a network course folder
  // with PRO/LocalCopyEnable 1).
  bool IsCopieLocaleAFaire(const CResumeCours& resume) const;
  // The root and the folder the course opens from; copies it to the local folder first when
  // that is asked for. Any thread.
  void DossiersDuCours(const CResumeCours& resume, std::string& racine, std::string& dossier);
  void OuvrirSuivi();
  void MessageErreurReco(uint32_t code);
  void Nettoyer();

  std::vector<std::string> m_arguments;
  std::string m_strScript;
  int m_nCodeSortie = 0;
  KestumelCommandLineInfo m_ligne;
  process::SingleInstance m_instance;
  std::unique_ptr<ui::Desktop> m_desktop;
  std::unique_ptr<SplashThread> m_pSplash;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<CScriptDriver> m_pScript;
  std::string m_strFichierAide;
  std::unique_ptr<CServiceAide> m_pServiceAide;
  LanguageModule m_moduleLangue;
  CCoursLst m_coursLst;
  CResumeCours* m_pResumeCourant = nullptr;
  std::unique_ptr<CourseIndex> m_pCoursCourant;
  std::unique_ptr<CourseIndex> m_pTraduction;
  std::unique_ptr<CListeExercice> m_pListeExercice;
  std::unique_ptr<CRecoAl> m_pReco;
  std::unique_ptr<CRecoPourExercices> m_pRecoExercices;
  std::unique_ptr<MesureFront> m_pMesureBruit;
  std::unique_ptr<CBruit> m_pBruit;
  std::unique_ptr<CExos> m_pExos;
  std::unique_ptr<CSuiviProgramme> m_pSuivi;
  std::unique_ptr<CreditsRoll> m_pCredits;
  std::unique_ptr<CLanceurTuteur> m_pTuteur;
  std::unique_ptr<CourseHost> m_pHoteCours;
  bool m_bSonInitialise = false;
  // Where the last course file was read from (a worker writes them) and where the open one lies.
  std::mutex m_mutexCharge;
  std::string m_strNomCharge, m_strRacineChargee, m_strDossierCharge;
  std::string m_strDossierOuvert;
};

// The one application object, or null before it exists.
CKestumelApp* theApp();
