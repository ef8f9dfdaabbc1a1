#pragma once
// The main window: the one frame of the program, covering the screen, black around the current
// screen, with the tool bar at the bottom of the screens that want it. It holds the back buffer
// every screen draws into, switches screens on commands, and keeps the history of the screens
// left: each is saved into "UNDO.<nnn>" (an archive of the screen object) so "back" restores it
// exactly. The history files live in a folder of this process in the user's state folder
// (`DossierHistorique`), removed at exit.
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Object.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Frame.h"
#include "screens/draw/DibDC.h"
#include "screens/toolbar/BarreDesTaches.h"
#include "shell/home/TitreVue.h"

class CVueBase;
class CInterfaceControle;

// Command numbers of the main window.
namespace cmd {
constexpr unsigned kPrecedent = 3784, kPrecedent2 = 3811, kAccueil = 3785, kChoixCours = 3786, kDialogue = 3787,
                   kGramDico = 3789, kPrononciation = 3790, kChoixPronon = 3810, kExercices = 3791, kVideo = 3792,
                   kVideoExercice = 3902, kTraduction = 3793, kStatistiques = 3794, kOptions = 3795,
                   kAideEcran = 3796, kTutoriel = 3797, kAide = 5010, kVisionneuseAide = 5030, kCredits = 5026, kSiteWeb = 3903,
                   kPageHaut = 50, kPageBas = 51, kPause = 52, kAideContexte = 57669, kAideCommande = 57670,
                   kQuitter = 57665;
}

class CMainFrame : public ui::FrameWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Makes the window over the whole real screen and the back buffer at the logical size.
  bool LoadFrame(unsigned idRessource);
  // Leaves the current screen and activates `classe` (null: the last history entry).
  void ChangerVue(const CRuntimeClass* classe, bool garder);
  bool ActiverVue(const CRuntimeClass* classe);
  void PlacerVue();
  void SupprimerDernierUndo();
  void DemarrerPremiereVue();
  void AfficherTitre();
  CVueBase* GetVueCourante() const;
  void RetourAccueil();
  void OnPrecedent();
  // Whether the current screen has nothing behind it though it is not the home screen.
  bool SansRetour() const;

  size_t GetTailleHistorique() const { return m_historique.size(); }
  const std::vector<const CRuntimeClass*>& GetHistorique() const { return m_historique; }
  std::string GetFichierUndo(size_t index) const;
  // Deletes every history file and the folder (exit).
  void ViderHistorique();
  CBarreDesTaches& GetBarre() { return m_barre; }
  CDibDC& GetTampon() { return m_tampon; }
  // The element every screen gets (the course title); null until installed.
  void SetControleTitre(CInterfaceControle* titre) { m_pTitre = titre; }
  CInterfaceControle* GetControleTitre() const { return m_pTitre; }
  // The class of a screen by its name; null when the program has no such screen.
  static const CRuntimeClass* ClasseEcran(const char* nom);
  // The home screen's class: "CKestumelView" unless set (tests).
  void SetClasseAccueil(const CRuntimeClass* c) { m_pClasseAccueil = c; }
  const CRuntimeClass* GetClasseAccueil() const;

  // A later start of the program asks this one to come forward through `instance`.
  void SetInstance(process::SingleInstance* instance);

  // Back to a dialogue saved in the kind the options no longer choose: a new one opens instead.
  static bool DialogueARefaire(const std::string& derniere, bool qcm);
  // The dialogue command's screen: the slide show from a dialogue, the spoken dialogue unless the
  // multiple-choice form is switched on and recognised and the place does not ask for speech.
  static const char* ClasseDialogue(bool surDialogue, bool demandeOral, bool qcm, bool qcmReconnu);
  // The maker's site for a course: `base` (the registry's "Web") with the course code and level
  // group, else `defaut`; in lower case.
  static std::string AdresseSite(std::string base, const std::string& defaut, const std::string& code, int niveau);

  // The folder of this process's history files, ending in '/'.
  static std::string DossierHistorique();

 protected:
  int OnCreate() override;
  void OnDestroy() override;
  void OnClose() override;
  bool OnEraseBkgnd(gfx::Canvas& dc) override;
  bool OnSetCursor(ui::Window* w, ui::UINT hitTest, ui::UINT message) override;
  bool OnFrameCmdMsg(ui::UINT id, ui::CmdUI* ui) override;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override;
  bool PreTranslateMessage(ui::MSG* msg) override;
  void OnTimer(ui::UINT id) override;

 private:
  bool ExecuterCommande(unsigned id);
  void MettreAJour(unsigned id, ui::CmdUI* ui);
  // Whether a command switches screens.
  static bool ChangeDEcran(unsigned id);
  void Dialogue();
  void Traduction();
  void AideEcran();
  void OnWebSite();
  bool Accelerateur(const ui::MSG& msg);
  void EcrireUndo(CVueBase* ecran);
  CVueBase* LireUndo();

  CBarreDesTaches m_barre;
  CTitreVue m_titreVue;
  CInterfaceControle* m_pTitre = &m_titreVue;
  const CRuntimeClass* m_pClasseAccueil = nullptr;
  std::vector<const CRuntimeClass*> m_historique;
  CDibDC m_tampon;
  std::unique_ptr<CVueBase> m_pVue;
  process::SingleInstance* m_pInstance = nullptr;
  bool m_bDepartEnCours = false;  // the current screen is being left
  bool m_bArriveeEnCours = false;  // the next one is being made and started
  unsigned m_nCommandeDifferee = 0;  // a switch asked meanwhile, posted once it is over
};
