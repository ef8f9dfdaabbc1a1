#pragma once
// The application as the screens see it: the questions only the application can answer (may a
// command be offered, the course title, the right-click menu, the splash screen, help topics).
// The answers here are neutral; the shell's application class overrides them. Screens reach the
// one object through `GetAppBase()`, null while no application of this kind exists (tests,
// tools): callers then take the neutral answers themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Frame.h"
#include "platform/ui/Menu.h"

class CVueBase;

// WinHelp commands.
constexpr unsigned HELP_CONTEXT = 1;
constexpr unsigned HELP_CONTEXTPOPUP = 8;
// Command ids of the context-help and help entries of the right-click menu.
constexpr unsigned ID_CONTEXT_HELP = 57669;
constexpr unsigned ID_HELP = 57670;

class AppBase : public ui::Application {
 public:
  AppBase();
  ~AppBase() override;

  virtual bool IsCommandEnabled(const std::string& module, unsigned commande, CVueBase* ecran);
  virtual std::string GetTitreCours();
  // The right-click menu of a screen at display point (x, y); menus to delete after tracking go
  // into `aSupprimer`. None by default.
  virtual ui::Menu* CreerMenuContextuel(int x, int y, ui::Window* fenetre, CVueBase* ecran,
                                        std::vector<ui::Menu*>& aSupprimer);
  virtual void FermerSplash();
  virtual void AfficherSplash(bool autoriser);
  // Opens help topic `donnee` with a WinHelp command; the base hands it to the help service
  // (screens/app/ServiceAide.h).
  virtual void WinHelp(uint32_t donnee, unsigned commande);

  int m_nLangueInterface = 14;
  int m_nProfondeurCouleur = 8;
};

// The application object when it is an AppBase, else null.
AppBase* GetAppBase();
// The interface language of the application, 14 without one.
int LangueInterface();
