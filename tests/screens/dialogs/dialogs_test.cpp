#include "screens/app/AppBase.h"
#include "screens/dialogs/Dialogue256.h"
#include "tests/screens/msgbox/BoiteFixture.h"

namespace {

class AppSplash : public AppBase {
 public:
  int fermer = 0, afficher = 0;
  void FermerSplash() override { ++fermer; }
  void AfficherSplash(bool) override { ++afficher; }
};

TEST_F(BoiteTest, LeSplashEstCacheParUnDialogueDeModeleNumerote) {
  AppSplash app;
  EnregistrerModele(500u, ModeleDialogue{"Test", 100, 60, {}});
  EnregistrerModele("NOM", ModeleDialogue{"Test", 100, 60, {}});
  {
    CDialogue256 d(500u, nullptr);
    EXPECT_EQ(app.fermer, 1);
    head->Key(ui::VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), 2);
  }
  EXPECT_EQ(app.afficher, 1);
  {
    CDialogue256 d(std::string("NOM"), nullptr);
    EXPECT_EQ(app.fermer, 1);
  }
  EXPECT_EQ(app.afficher, 2);
  CDialogue256 inconnu(777u, nullptr);
  EXPECT_EQ(inconnu.DoModal(), -1);
}

}  // namespace
