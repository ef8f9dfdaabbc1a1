/*
 * Checks how CDialogue256 treats the splash screen and draws its caption. The splash test counts
 * the calls that dialogs make on the application. The caption tests need a dialog that is up, so
 * DialogueEssai posts itself a message and runs the test's callback from inside DoModal; the
 * callback takes a snapshot of the desktop, counts caption pixels by colour and must call
 * EndDialog for DoModal to return.
 */
#include <functional>
#include <string>

#include "screens/app/AppBase.h"
#include "screens/dialogs/Dialogue256.h"
#include "screens/draw/Teintes.h"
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
    // The key is queued before DoModal because that call blocks; the modal loop then finds it and
    // ends with the cancel result, 2.
    head->Key(ui::VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), 2);
  }
  EXPECT_EQ(app.afficher, 1);
  {
    CDialogue256 d(std::string("NOM"), nullptr);
    // A dialog built from a named template leaves the splash alone at construction, so the count
    // stays at 1; its destruction still brings afficher to 2.
    EXPECT_EQ(app.fermer, 1);
  }
  EXPECT_EQ(app.afficher, 2);
  CDialogue256 inconnu(777u, nullptr);
  EXPECT_EQ(inconnu.DoModal(), -1);
}

// A dialog that runs `pendant` once its loop runs.
class DialogueEssai : public CDialogue256 {
 public:
  DialogueEssai(const std::string& modele, std::function<void(DialogueEssai&)> pendant)
      : CDialogue256(modele, nullptr), m_pendant(std::move(pendant)) {}

 protected:
  bool OnInitDialog() override {
    const bool r = CDialogue256::OnInitDialog();
    // Posted rather than called, so the callback waits until initialisation has returned and the
    // modal loop dispatches messages.
    PostMessage(ui::WM_USER + 1);
    return r;
  }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_USER + 1) {
      m_pendant(*this);
      return 0;
    }
    return CDialogue256::WindowProc(msg, w, l);
  }

 private:
  std::function<void(DialogueEssai&)> m_pendant;
};

// The caption's embossed text: its upper copy is black while active, silver while not.
// Pixels of the caption band: ink fills an active caption, mist an inactive one.
struct Legende {
  int encre = 0, brume = 0;
};

class ActivationTest : public BoiteTest {
 protected:
  // Pending messages are handled and windows repainted before the snapshot, or it could show the
  // caption's earlier state. The band is relative to the dialog and is moved to desktop
  // coordinates.
  Legende Lire(const CDialogue256& d) {
    desk->ProcessPending();
    desk->UpdateWindows();
    const gfx::Img vue = desk->Snapshot();
    const gfx::Rect bande = d.GetBandeLegende().Offset(d.GetWindowRect().TopLeft());
    // Passes a colour through a 16-bit pixel, so that it is rounded as in a 16-bit snapshot and
    // can be compared exactly.
    auto vu = [](gfx::Color c) {
      gfx::Img i(1, 1, 16);
      i.SetValue(0, 0, i.ValueOf(c));
      return i.GetColor(0, 0);
    };
    Legende l;
    for (int y = bande.top; y < bande.bottom; ++y)
      for (int x = bande.left; x < bande.right; ++x) {
        const gfx::Color c = vue.GetColor(x, y);
        if (c == vu(teinte::kEncre)) ++l.encre;
        if (c == vu(teinte::kBrume)) ++l.brume;
      }
    return l;
  }
};

// A message over a dialog: the dialog beneath shows an inactive caption while the other is up,
// and its active one again afterwards.
TEST_F(ActivationTest, ATitleWiderThanItsBandIsCutAtItsStartAndStaysInside) {
  // A file's path as the title: centred and clipped, it lost both ends, the file's name with them.
  EnregistrerModele("LONG", ModeleDialogue{std::string(80, 'a') + "/Type2.enf", 200, 120, {}});
  // Both counts start at -1 and are set to 0 in the callback, so a callback that did not run
  // cannot pass for an empty edge.
  int bords = -1, dedans = -1;
  DialogueEssai d("LONG", [&](DialogueEssai& dlg) {
    desk->ProcessPending();
    desk->UpdateWindows();
    const gfx::Img vue = desk->Snapshot();
    const gfx::Rect bande = dlg.GetBandeLegende().Offset(dlg.GetWindowRect().TopLeft());
    gfx::Img un(1, 1, 16);
    un.SetValue(0, 0, un.ValueOf(teinte::kBlanc));
    bords = dedans = 0;
    for (int y = bande.top; y < bande.bottom; ++y)
      for (int x = bande.left; x < bande.right; ++x) {
        if (vue.GetColor(x, y) != un.GetColor(0, 0)) continue;
        (x < bande.left + 4 || x >= bande.right - 4 ? bords : dedans) += 1;
      }
    dlg.EndDialog(1);
  });
  ASSERT_EQ(d.DoModal(), 1);
  EXPECT_EQ(bords, 0) << "the title reaches the band's ends";
  EXPECT_GT(dedans, 0);
}

TEST_F(ActivationTest, ADialogBeneathAnotherShowsItsCaptionInactive) {
  EnregistrerModele("GRAND", ModeleDialogue{"Dessous", 300, 200, {}});
  EnregistrerModele("PETIT", ModeleDialogue{"Dessus", 80, 40, {}});
  int etatDessous = -1, etatApres = -1, etatDessus = -1;
  Legende avant, pendant, apres;
  DialogueEssai dessous("GRAND", [&](DialogueEssai& d) {
    avant = Lire(d);
    DialogueEssai dessus("PETIT", [&](DialogueEssai& haut) {
      etatDessous = d.GetEtatActivation();
      etatDessus = haut.GetEtatActivation();
      pendant = Lire(d);
      haut.EndDialog(1);
    });
    // The second modal loop runs inside the first dialog's callback, so the lines after it see the
    // dialog beneath once the upper one has closed.
    dessus.DoModal(&d);
    etatApres = d.GetEtatActivation();
    apres = Lire(d);
    d.EndDialog(1);
  });
  ASSERT_EQ(dessous.DoModal(), 1);
  EXPECT_EQ(etatDessus, 1);
  EXPECT_NE(etatDessous, 1);
  EXPECT_EQ(etatApres, 1);
  EXPECT_GT(avant.encre, 0);
  EXPECT_EQ(avant.brume, 0);
  EXPECT_GT(pendant.brume, avant.brume) << "the caption beneath still looks active";
  EXPECT_LT(pendant.encre, avant.encre);
  EXPECT_EQ(apres.brume, 0);
  EXPECT_GT(apres.encre, 0);
}

}  // namespace
