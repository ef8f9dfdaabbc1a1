#pragma once
// The home screen "Acc": the first screen after start-up and the target of the home command. A
// skin-file screen whose buttons post the commands of the other screens. On creation it checks
// that the current course's folder still exists; on placing it loads its skin, paints each
// button's text as its caption, and disables the buttons that cannot serve (course choice with
// fewer than two courses, help without a help file, the tutorial when it cannot start, exercises
// when the course has none). A button the skin lacks is skipped.
//
// A skin that cannot be read leaves the screen empty: the message of a damaged file names it and
// `IsCharge` answers false, so start-up can end there instead of showing an empty window.
#include <string>

#include "screens/fonts/Police.h"
#include "screens/vue/VueSprite.h"

class CKestumelView : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CKestumelView)
 public:
  static constexpr const char* kNom = "Acc";
  // The buttons the placing adjusts, and the text the tutorial button shows as its tooltip.
  static constexpr int kChoixCours = 3786;
  static constexpr int kAide = 5010;
  static constexpr int kTutoriel = 3797;
  static constexpr int kExercices = 3791;
  static constexpr int kTexteTutoriel = 5025;
  // Skin layout rectangles that place a button's caption inside its picture: 10000 + command for
  // a large caption (font 6 of the font table at 14 points), 20000 + command for a small one
  // (font 6 as it is).
  static constexpr int kLegendeGrande = 10000;
  static constexpr int kLegendePetite = 20000;
  static constexpr int kPoliceLegende = 6;
  static constexpr int kTailleGrande = 14;

  CKestumelView();

  bool HasBarreDesTaches() override { return false; }
  std::string GetTitreCours() override { return {}; }
  std::string GetTitre() override { return {}; }
  gfx::Rect Placer(CDibDC* dc, int gauche, int haut, int droite, int bas, int origineX, int origineY) override;
  bool Arreter() override;
  void AppliquerPalette() override;

  // False after a placing whose skin could not be read; `GetErreur` then says why.
  bool IsCharge() const { return m_bCharge; }
  const std::string& GetErreur() const { return m_strErreur; }

 private:
  void PoserLegendes();
  void AjusterBoutons();

  CPolice m_policeGrande;
  CPolice m_policePetite;
  bool m_bCharge = false;
  std::string m_strErreur;
};
