/*
 * Shows the help screen and turns its buttons into calls to the application's help. Placer loads
 * the skin and then sets the tutorial button's state. PostCharger puts captions on the buttons
 * from the skin's rectangles. Clicks and state queries both arrive in OnCmdMsg, which looks them
 * up in one table.
 */
#include "shell/help/VueHelp.h"

#include <exception>

#include "coursedata/lang/ResourceStrings.h"
#include "screens/app/AppBase.h"
#include "screens/app/ServiceAide.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/widgets/BaseMenu.h"
#include "shell/home/AppAccueil.h"
#include "shell/tutorial/Tuteur.h"

VLS_IMPLEMENT_SERIAL(CVueHelp, CVueSprite, 1)

namespace {
constexpr int kPoliceLegende = 6;
}

// Data 0 goes with the three commands that name no topic: help on help, keywords and contents.
const CVueHelp::Bouton CVueHelp::kBoutons[14] = {
    {5000, 19701, HELP_CONTEXTPOPUP}, {5001, 19702, HELP_CONTEXTPOPUP}, {5002, 1605, HELP_CONTEXT},
    {5003, 2300, HELP_CONTEXT},       {5004, 2000, HELP_CONTEXT},       {5005, 19711, HELP_CONTEXTPOPUP},
    {5006, 20005, HELP_CONTEXT},      {5007, 2100, HELP_CONTEXT},       {5008, 19800, HELP_CONTEXT},
    {5009, 1106, HELP_CONTEXT},       {5010, 0, HELP_HELPONHELP},       {5027, 0, HELP_KEY},
    {5028, 0, HELP_CONTENTS},         {5029, 19900, HELP_CONTEXT},
};

CVueHelp::CVueHelp() : CVueSprite(kNom, kGabaritDefaut) {}

CVueHelp::~CVueHelp() = default;

std::string CVueHelp::GetTitre() { return ChargerChaine(kTitre); }

gfx::Rect CVueHelp::Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) {
  // Every Geler needs its Degeler, so the failure path thaws the view too before it rethrows.
  Geler();
  gfx::Rect r = CBufferView::Placer(dc, gauche, haut, droite, bas, origineX, origineY);
  try {
    Charger(FichierEcranCourant(kNom));
  } catch (...) {
    Degeler();
    throw;  // the main window says which file and goes home
  }
  if (CBoutonDeSprite* b = GetBouton(kTuteur)) b->SetActif(IsTuteurDisponible());
  Degeler();
  return r;
}

void CVueHelp::PostCharger(CStorage& stockage) {
  // The copy is a member, so the address given to the buttons stays valid as long as the screen
  // does.
  m_policeLegende = TheTablePolices()[kPoliceLegende];
  PoserLegendesAide(*this, stockage, &m_policeLegende);
}

void PoserLegendesAide(CVueSprite& ecran, CStorage& stockage, CPolice* police) {
  for (CBoutonDeSprite* b : ecran.GetBoutons()) {
    if (b->GetIdTexte() == 0) continue;
    try {
      // Button 5003 takes its caption's place from element 20000 + 5003 = 25003.
      const gfx::Rect z = stockage.LireRectElement(CVueHelp::kLegende + b->GetId());
      b->SetTexte(z.left, z.top, z.right, z.bottom, ChargerChaine(unsigned(b->GetIdTexte())), police);
    } catch (const std::exception&) {
      // No caption place: the picture only.
    }
  }
}

void CVueHelp::CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window*) {
  auto* m = dynamic_cast<BaseMenu*>(menu);
  if (!m) return;
  // Stays 0 if the lookup sets nothing; the menu item appears only where the point's help id
  // differs from the screen's own.
  uint32_t propre = 0;
  ChercherIdAide(0, propre);
  if (GetIdAideAuPoint(p) != propre) m->AjouterItemId(5155, 21, ID_CONTEXT_HELP);
}

bool CVueHelp::OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) {
  if (int(id) == kTuteur) {
    if (cmdUi) cmdUi->Enable(IsTuteurDisponible());
    else LaunchTutor();
    return true;
  }
  for (const Bouton& b : kBoutons) {
    // Command 5003, for example, becomes WinHelp(2300, HELP_CONTEXT). A state query is answered
    // true with the button's state untouched, and a click without an application still counts as
    // handled.
    if (b.commande != int(id)) continue;
    if (!cmdUi) {
      if (AppBase* app = GetAppBase()) app->WinHelp(b.donnee, b.aide);
    }
    return true;
  }
  return CVueSprite::OnCmdMsg(id, cmdUi);
}
