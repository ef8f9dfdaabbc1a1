#pragma once
// The help screen "Aide": a menu of buttons, each opening one topic of the help (in the help
// viewer, or as a popup), the help on help, the contents, the keyword page, or starting the
// tutorial program of the learner's language. Everything is asked of the application's help call
// (`AppBase::WinHelp`).
#include <cstdint>

#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

// Gives each button of `ecran` with a text its caption, in `police`, at the rectangle element
// 20000 + its id of the skin; a button without that element shows its picture only.
void PoserLegendesAide(CVueSprite& ecran, CStorage& stockage, CPolice* police);

class CVueHelp : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueHelp)
 public:
  static constexpr const char* kNom = "Aide";
  static constexpr unsigned kTitre = 5010;
  static constexpr int kTuteur = 5025;
  static constexpr int kLegende = 20000;  // + a button's id: its caption's place
  struct Bouton {
    int commande;
    uint32_t donnee;
    unsigned aide;  // the help command
  };
  // The buttons and what each opens (the tutorial button aside).
  static const Bouton kBoutons[14];

  CVueHelp();
  ~CVueHelp() override;

  std::string GetTitre() override;
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  void PostCharger(CStorage& stockage) override;
  void CompleterMenuContextuel(ui::Menu* menu, gfx::Point p, ui::Window* fenetre) override;
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* cmdUi) override;

 private:
  CPolice m_policeLegende;
};
