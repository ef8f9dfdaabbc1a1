// The message loop's last guard with the real main window: a screen whose command or paint handler
// throws leaves the program running, shows the file error box, and the learner on a screen that
// works (the same one after a command fails once, home when it cannot paint or fails again).
#include <gtest/gtest.h>

#include <filesystem>

#include "coursedata/config/Configuration.h"
#include "platform/base/FileException.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/VueBase.h"
#include "shell/app/GardeBoucle.h"
#include "shell/app/KestumelApp.h"
#include "shell/app/MainFrame.h"
#include "tests/support/BureauTest.h"

namespace {
constexpr ui::UINT kCmdCassee = 7001, kCmdBanale = 7002;
bool g_peintureCassee = false;
int g_commandesBanales = 0;
}  // namespace

class CVueAccueilGarde : public CVueBase {
  VLS_DECLARE_DYNCREATE(CVueAccueilGarde)
 public:
  CVueAccueilGarde() : CVueBase("Home") {}
  bool HasBarreDesTaches() override { return false; }  // none in the tests' program folder
};
VLS_IMPLEMENT_SERIAL(CVueAccueilGarde, CVueBase, 1)

// A screen whose command 7001 fails on a damaged file and whose painting fails on demand.
class CVueCassee : public CVueBase {
  VLS_DECLARE_DYNCREATE(CVueCassee)
 public:
  CVueCassee() : CVueBase("Broken") {}
  bool HasBarreDesTaches() override { return false; }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND && w == kCmdCassee)
      base::FileException::Throw(base::FileException::genericException, "/courses/IMAGE/036_320.png");
    if (msg == ui::WM_COMMAND && w == kCmdBanale) ++g_commandesBanales;
    if (msg == ui::WM_PAINT && g_peintureCassee) throw std::runtime_error("cannot paint");
    return CVueBase::WindowProc(msg, w, l);
  }
};
VLS_IMPLEMENT_SERIAL(CVueCassee, CVueBase, 1)

namespace {

class GardeBoucleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier = std::filesystem::temp_directory_path() / ("vls-garde-" + std::to_string(::getpid()));
    setenv("VLS_STATE_DIR", (dossier / "state").c_str(), 1);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.numero);
      return 1;
    });
    bureau.Ouvrir({640, 480});
    TheConfiguration().SetTailleEcran(640, 480);
    frame = std::make_unique<CMainFrame>();
    frame->SetClasseAccueil(VLS_RUNTIME_CLASS(CVueAccueilGarde));
    ASSERT_TRUE(frame->LoadFrame(2));
    frame->DemarrerPremiereVue();
    garde = std::make_unique<CGardeBoucle>(*frame);
    garde->Installer();
    frame->ChangerVue(VLS_RUNTIME_CLASS(CVueCassee), true);
    ASSERT_EQ(Classe(), "CVueCassee");
    g_peintureCassee = false;
    g_commandesBanales = 0;
  }
  void TearDown() override {
    CGardeBoucle::Retirer();
    g_peintureCassee = false;
    garde.reset();
    frame.reset();
    bureau.Fermer();
    SetRepondeurMessages(nullptr);
    std::filesystem::remove_all(dossier);
  }
  std::string Classe() { return frame->GetVueCourante()->GetRuntimeClass()->name; }
  void Commande(ui::UINT c) {
    frame->GetVueCourante()->PostMessage(ui::WM_COMMAND, c);
    bureau.desk->ProcessPending();
  }

  std::filesystem::path dossier;
  std::vector<unsigned> messages;  // the boxes' text numbers
  CKestumelApp app;
  BureauTest bureau;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<CGardeBoucle> garde;
};

TEST_F(GardeBoucleTest, AFailedCommandShowsTheFileAndTheScreenGoesOn) {
  Commande(kCmdCassee);
  // The file error box (text 4748, formatted with the file's name).
  EXPECT_EQ(messages, std::vector<unsigned>{4748});
  EXPECT_EQ(Classe(), "CVueCassee");
  // The loop and the screen still work.
  Commande(kCmdBanale);
  EXPECT_EQ(g_commandesBanales, 1);
  EXPECT_EQ(Classe(), "CVueCassee");
}

TEST_F(GardeBoucleTest, AScreenThatFailsAgainIsLeftForHome) {
  Commande(kCmdCassee);
  Commande(kCmdCassee);
  EXPECT_EQ(messages, (std::vector<unsigned>{4748, 4748}));
  EXPECT_EQ(Classe(), "CVueAccueilGarde");
}

TEST_F(GardeBoucleTest, AScreenThatCannotPaintIsLeftForHomeWithTheNumberedError) {
  g_peintureCassee = true;
  frame->GetVueCourante()->Invalidate();
  bureau.desk->ProcessPending();
  // The numbered error box (text 4746).
  ASSERT_EQ(messages, std::vector<unsigned>{4746});
  EXPECT_EQ(Classe(), "CVueAccueilGarde");
  // Home paints, and nothing fails any more.
  frame->GetVueCourante()->Invalidate();
  bureau.desk->ProcessPending();
  EXPECT_EQ(messages.size(), 1u);
}

TEST(GardeBoucleSansGarde, WithoutAGuardTheExceptionReachesTheLoopsCaller) {
  BureauTest bureau;
  bureau.Ouvrir({640, 480});
  struct Fenetre : ui::Window {
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
      if (msg == ui::WM_USER) throw std::runtime_error("escaped");
      return ui::Window::WindowProc(msg, w, l);
    }
  } f;
  ASSERT_TRUE(f.Create(&bureau.desk->Root(), {0, 0, 10, 10}, 0, "f", true));
  f.PostMessage(ui::WM_USER);
  EXPECT_THROW(bureau.desk->ProcessPending(), std::runtime_error);
  f.DestroyWindow();
  bureau.Fermer();
}

}  // namespace
