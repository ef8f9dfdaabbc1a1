/*
 * Gives neutral answers to the screens' questions, passes help requests on to the installed
 * service, and finds the application object by a checked cast.
 */
#include "screens/app/AppBase.h"

#include "platform/ui/Desktop.h"
#include "screens/app/ServiceAide.h"

AppBase::AppBase() {
  if (ui::Desktop* d = ui::Desktop::Current()) m_nProfondeurCouleur = d->Depth();
}
AppBase::~AppBase() = default;

bool AppBase::IsCommandEnabled(const std::string&, unsigned, CVueBase*) { return true; }
std::string AppBase::GetTitreCours() { return {}; }
ui::Menu* AppBase::CreerMenuContextuel(int, int, ui::Window*, CVueBase*, std::vector<ui::Menu*>&) { return nullptr; }
void AppBase::FermerSplash() {}
void AppBase::AfficherSplash(bool) {}
void AppBase::WinHelp(uint32_t donnee, unsigned commande) {
  if (IServiceAide* s = GetServiceAide()) s->Aide(donnee, commande);
}

// The cast yields null both without an application and with one of another class.
AppBase* GetAppBase() { return dynamic_cast<AppBase*>(ui::Application::Get()); }

int LangueInterface() {
  AppBase* a = GetAppBase();
  return a ? a->m_nLangueInterface : 14;
}
