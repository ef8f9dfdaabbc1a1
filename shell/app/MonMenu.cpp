/*
 * Builds the right-click menu of a screen in the order the user sees it: the screen's own entries,
 * a sub-menu of unfinished exercises, then the help entries. CreerMenuContextuel drives the work
 * and calls Construire on the menu it has just made. Both menus are created up front and handed to
 * the caller's list, so every early return leaves a usable, possibly shorter, menu.
 */
#include "shell/app/MonMenu.h"

#include <memory>
#include <string>

#include "coursedata/config/Preferences.h"
#include "content/data/Glossaire.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/page/TypeBase.h"
#include "exercises/screen/Exercice.h"
#include "screens/vue/ExercicesMenu.h"
#include "screens/vue/VueSprite.h"
#include "shell/app/KestumelApp.h"

namespace {

// The pronunciation trainer, or an exercise screen whose current page is answered by voice.
bool EcouteLaVoix(CVueBase* ecran) {
  // A screen with a parent is judged by that parent, one level up only.
  CVueBase* e = ecran->GetParentEcran() ? ecran->GetParentEcran() : ecran;
  if (std::string(e->GetRuntimeClass()->name) == "CEntraineDlg") return true;
  auto* exercice = dynamic_cast<CExercice*>(e);
  CTypeBase* page = exercice ? exercice->GetPageExercice() : nullptr;
  return page && page->GetReco();
}

}  // namespace

void CMonMenu::Construire(BaseMenu* sousMenu, CVueBase* ecran) {
  CKestumelApp* app = theApp();
  if (!app || !ecran || !sousMenu) return;
  CourseIndex* cours = app->GetFichierCours();
  CListeExercice* liste = app->GetListeExercice();
  if (!cours || !liste) return;
  cours->VerifierMedias(false);
  if (cours->GetFichierExercices().empty()) return;
  std::unique_ptr<CContexte> place(ecran->GetContexte());
  // The context from GetContexte is owned here and deleted on return.
  if (!place) return;
  const bool reco = ThePreferences().GetInt("MAIN", "RecoEnable", 0) == 1;
  bool ajoute = false;
  for (int t = 1; t <= CListeExercice::kNbTypes; ++t) {
    const int tous = liste->CompterResultats(0, t, place.get(), reco, 0);
    const int faits = liste->CompterResultats(6, t, place.get(), reco, 0);
    // A type with 5 results in all and 2 under filter 6 is offered; 5 and 5, or 0 and 0, is
    // skipped.
    if (faits >= tous) continue;
    if (t == 10 && GetGlossaire().GetNbMots() == 0) continue;
    // The three numbers run in step with the type: type 1 gives 5014, 1 and command 3798.
    sousMenu->AjouterItemId(unsigned(5013 + t), uint16_t(t), unsigned(3797 + t));
    ajoute = true;
  }
  // Attached only when filled, so an empty sub-menu never shows.
  if (ajoute) AjouterSousMenuId(5006, 12, sousMenu);
}

ui::Menu* CMonMenu::CreerMenuContextuel(int x, int y, ui::Window* fenetre, CVueBase* ecran,
                                        std::vector<ui::Menu*>& aSupprimer) {
  auto* menu = new CMonMenu();
  auto* sous = new BaseMenu();
  // Listed before the first return: the sub-menu may never be attached, yet still has to be
  // deleted.
  aSupprimer.push_back(menu);
  aSupprimer.push_back(sous);
  auto* sprite = dynamic_cast<CVueSprite*>(ecran);
  if (!sprite) return menu;
  const gfx::Point client = sprite->ScreenToClient(gfx::Point{x, y});
  sprite->CompleterMenuContextuel(menu, client, fenetre);
  auto* choix = dynamic_cast<IExercicesMenu*>(ecran);
  // A screen without the IExercicesMenu interface gets the sub-menu; one that has it can decline.
  if (!choix || choix->IsMenuExercices()) menu->Construire(sous, ecran);
  CVueBase* demandeur = ecran->GetParentEcran() && dynamic_cast<CVueSprite*>(ecran->GetParentEcran())
                            ? ecran->GetParentEcran() : ecran;
  if (!demandeur->IsCommandEnabled(3796)) return menu;
  menu->AjouterItemId(5010, 20, ID_HELP);
  const uint32_t ici = sprite->GetIdAideAuPoint(client);
  const uint32_t propre = sprite->GetIdAideEcran();
  // Zero or the screen's own help number adds nothing to the entry above, so neither gets a second
  // one.
  bool accepte = ici != 0 && ici != propre;
  // The recognition panel's help: only where a voice is taken.
  if (ici == 4000) accepte = accepte && EcouteLaVoix(ecran);
  if (ici == 20004) accepte = accepte && ThePreferences().GetInt("MAIN", "TimingEnable", 0) == 1;
  // A screen may have offered it already (the help screen does).
  for (int i = 0; i < menu->GetMenuItemCount(); ++i)
    if (menu->GetMenuItemID(i) == ID_CONTEXT_HELP) accepte = false;
  if (accepte) menu->AjouterItemId(5155, 21, ID_CONTEXT_HELP);
  return menu;
}
