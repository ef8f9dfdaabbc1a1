// The main window's screen switching and view history: the UNDO files, back, a restore that finds
// its screen as it was left, screens kept out of the history, failures that keep the program going.
#include <gtest/gtest.h>

#include <filesystem>

#include "coursedata/config/Configuration.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/VueBase.h"
#include "shell/app/KestumelApp.h"
#include "shell/app/MainFrame.h"
#include "shell/help/VueAideTexte.h"
#include "tests/support/BureauTest.h"

namespace {

int g_activations = 0;
bool g_refuserActivation = false;

// Screens of the test: a value that the history must keep, and switches that can be made to fail.
class CVueTest : public CVueBase {
 public:
  CVueTest() : CVueBase("Test") {}
  void Serialize(archive::Archive& ar) override {
    CVueBase::Serialize(ar);
    if (ar.IsStoring()) ar << m_nValeur;
    else ar >> m_nValeur;
  }
  bool Activer() override {
    ++g_activations;
    return !g_refuserActivation;
  }
  int32_t m_nValeur = 0;
};

}  // namespace

class CVueAccueilTest : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueAccueilTest)
};
VLS_IMPLEMENT_SERIAL(CVueAccueilTest, CVueBase, 1)

class CVueA : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueA)
};
VLS_IMPLEMENT_SERIAL(CVueA, CVueBase, 1)

class CVueB : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueB)
};
VLS_IMPLEMENT_SERIAL(CVueB, CVueBase, 1)

class CVueHorsHistorique : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueHorsHistorique)
 public:
  bool IsKeptInHistory() override { return false; }
};
VLS_IMPLEMENT_SERIAL(CVueHorsHistorique, CVueBase, 1)

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier = std::filesystem::temp_directory_path() / ("vls-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    setenv("VLS_STATE_DIR", (dossier / "state").c_str(), 1);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.texte);
      return 1;
    });
    bureau.Ouvrir({640, 480});
    TheConfiguration().SetTailleEcran(640, 480);
    frame = std::make_unique<CMainFrame>();
    frame->SetClasseAccueil(VLS_RUNTIME_CLASS(CVueAccueilTest));
    ASSERT_TRUE(frame->LoadFrame(2));
    frame->DemarrerPremiereVue();
    ASSERT_NE(frame->GetVueCourante(), nullptr);
    g_activations = 0;
    g_refuserActivation = false;
  }
  void TearDown() override {
    frame.reset();
    bureau.Fermer();
    SetRepondeurMessages(nullptr);
    std::filesystem::remove_all(dossier);
  }
  CVueTest* Courante() { return static_cast<CVueTest*>(frame->GetVueCourante()); }
  std::string Classe() { return frame->GetVueCourante()->GetRuntimeClass()->name; }

  std::filesystem::path dossier;
  std::vector<std::string> messages;
  CKestumelApp app;
  BureauTest bureau;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, ElevenSwitchesLeaveElevenFilesAndBackRestoresTheLast) {
  // A cycle of three, so no switch reopens the class of the last entry (which restores it).
  const CRuntimeClass* cycle[3] = {VLS_RUNTIME_CLASS(CVueA), VLS_RUNTIME_CLASS(CVueB), VLS_RUNTIME_CLASS(CVueAccueilTest)};
  for (int i = 0; i < 11; ++i) {
    Courante()->m_nValeur = 100 + i;
    frame->ChangerVue(cycle[i % 3], true);
  }
  ASSERT_EQ(frame->GetTailleHistorique(), 11u);
  for (size_t i = 0; i < 11; ++i) EXPECT_TRUE(base::FileExists(frame->GetFichierUndo(i))) << i;
  EXPECT_EQ(base::FileNameOf(frame->GetFichierUndo(10)), "UNDO.010");
  frame->OnPrecedent();
  EXPECT_EQ(frame->GetTailleHistorique(), 10u);
  EXPECT_FALSE(base::FileExists(frame->GetFichierUndo(10)));
  EXPECT_EQ(Courante()->m_nValeur, 110);
  EXPECT_EQ(Classe(), "CVueA");
}

TEST_F(MainFrameTest, ScreensOutsideTheHistoryAddNothing) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueHorsHistorique), true);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  ASSERT_EQ(frame->GetTailleHistorique(), 1u);
  EXPECT_EQ(std::string(frame->GetHistorique()[0]->name), "CVueAccueilTest");
}

TEST_F(MainFrameTest, ReopeningTheLastClassWithoutAPlaceRestoresIt) {
  Courante()->m_nValeur = 7;
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueAccueilTest), false);
  EXPECT_EQ(Courante()->m_nValeur, 7);
  EXPECT_EQ(frame->GetTailleHistorique(), 0u);
}

TEST_F(MainFrameTest, HomeEmptiesTheHistoryAndItsFiles) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueB), true);
  const std::string f0 = frame->GetFichierUndo(0);
  frame->RetourAccueil();
  EXPECT_EQ(frame->GetTailleHistorique(), 0u);
  EXPECT_FALSE(base::FileExists(f0));
  EXPECT_EQ(Classe(), "CVueAccueilTest");
}

TEST_F(MainFrameTest, BackWithAnEmptyHistoryGoesHome) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), false);
  ASSERT_EQ(frame->GetTailleHistorique(), 0u);
  frame->OnPrecedent();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
}

TEST_F(MainFrameTest, AnEntryThatCannotBeReadIsDroppedAndTheOldScreenGoesOn) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueB), true);
  ASSERT_EQ(frame->GetTailleHistorique(), 2u);
  base::WriteFileAtomic(frame->GetFichierUndo(1), std::string("damaged"));
  CVueBase* avant = frame->GetVueCourante();
  frame->OnPrecedent();
  EXPECT_EQ(frame->GetTailleHistorique(), 1u);
  EXPECT_FALSE(base::FileExists(frame->GetFichierUndo(1)));
  EXPECT_EQ(frame->GetVueCourante(), avant);
  EXPECT_EQ(messages.size(), 1u);
  // The next back still works.
  frame->OnPrecedent();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
  EXPECT_EQ(frame->GetTailleHistorique(), 0u);
}

TEST_F(MainFrameTest, AFailedActivationStartsTheOldScreenAgain) {
  CVueBase* avant = frame->GetVueCourante();
  g_refuserActivation = true;
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  g_refuserActivation = false;
  EXPECT_EQ(frame->GetVueCourante(), avant);
  EXPECT_EQ(g_activations, 2);  // the refused one, then the old screen again
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MainFrameTest, TheHistoryFolderGoesAtExit) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  ASSERT_TRUE(base::FolderExists(CMainFrame::DossierHistorique()));
  frame->ViderHistorique();
  EXPECT_FALSE(base::FolderExists(CMainFrame::DossierHistorique()));
}

// The help service asks for the viewer with its command; the main window opens the viewer screen.
TEST_F(MainFrameTest, TheHelpViewersCommandOpensTheViewerScreen) {
  archive::Registry::Instance().Add(VLS_RUNTIME_CLASS(CVueAideTexte));
  EXPECT_TRUE(frame->IsCommandEnabled(cmd::kVisionneuseAide));
  frame->SendMessage(ui::WM_COMMAND, cmd::kVisionneuseAide);
  bureau.desk->ProcessPending();
  EXPECT_EQ(Classe(), "CVueAideTexte");
  EXPECT_EQ(frame->GetTailleHistorique(), 1u);
}
