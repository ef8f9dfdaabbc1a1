// The main window's screen switching and view history: the UNDO files, back, a restore that finds
// its screen as it was left, screens kept out of the history, failures that keep the program going.
#include <gtest/gtest.h>

#include <filesystem>

#include "coursedata/config/Configuration.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/ui/MessageBox.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/VueBase.h"
#include "shell/app/KestumelApp.h"
#include "shell/app/MainFrame.h"
#include "shell/app/MonMenu.h"
#include "shell/help/VueAideTexte.h"
#include "platform/ui/TextField.h"
#include "coursedata/config/Preferences.h"
#include "exercises/list/ListeExercice.h"
#include "exercises/list/Partage.h"
#include "screens/vue/VueSprite.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/EnvVar.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"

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
  // The program folder of these tests holds no tool-bar skin.
  bool HasBarreDesTaches() override { return false; }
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

// A screen that can show a translation.
class CVueTraduisible : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueTraduisible)
 public:
  bool IsTraduisible() override { return true; }
};
VLS_IMPLEMENT_SERIAL(CVueTraduisible, CVueBase, 1)

// A screen that writes down the commands it is sent and those it is asked about, with a text
// field that can take the focus.
std::vector<unsigned> g_recues, g_demandees;
class CVueClavier : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueClavier)
 public:
  int OnCreate() override {
    const int r = CVueTest::OnCreate();
    champ.Create(this, {10, 10, 200, 30}, 1442, "", true);
    return r;
  }
  bool OnCmdMsg(ui::UINT id, ui::CmdUI* ui) override {
    if (ui) g_demandees.push_back(id);
    return CVueTest::OnCmdMsg(id, ui);
  }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND && ui::HIWORD(w) == 0 && l == 0) g_recues.push_back(ui::LOWORD(w));
    return CVueTest::WindowProc(msg, w, l);
  }
  ui::TextField champ;
};
VLS_IMPLEMENT_SERIAL(CVueClavier, CVueBase, 1)

// A skin-file screen with its own help topic, as the help commands see it.
class CVueAvecAide : public CVueSprite {
  VLS_DECLARE_DYNCREATE(CVueAvecAide)
 public:
  CVueAvecAide() : CVueSprite("Aide", 0) { SetIdAideEcran(300); }
  bool Activer() override { return true; }
};
VLS_IMPLEMENT_SERIAL(CVueAvecAide, CVueBase, 1)

// A screen that, while it is being left, runs a change the learner asked meanwhile (a click that
// a wait for the recogniser handles).
CMainFrame* g_frameDuDepart = nullptr;
class CVueQuiAttend : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueQuiAttend)
 public:
  bool Arreter() override {
    if (g_frameDuDepart) g_frameDuDepart->ChangerVue(VLS_RUNTIME_CLASS(CVueB), true);
    return CVueTest::Arreter();
  }
};
VLS_IMPLEMENT_SERIAL(CVueQuiAttend, CVueBase, 1)

// A screen that, while it starts, is sent the back command (as a box it shows runs the loop that
// takes a click or a command posted meanwhile).
class CVueQuiRenvoie : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueQuiRenvoie)
 public:
  bool Activer() override {
    if (g_frameDuDepart) g_frameDuDepart->SendMessage(ui::WM_COMMAND, cmd::kPrecedent);
    return CVueTest::Activer();
  }
};
VLS_IMPLEMENT_SERIAL(CVueQuiRenvoie, CVueBase, 1)

// A screen whose skin cannot be read, and one that needs the tool bar, whose skin is missing here.
class CVueIllisible : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueIllisible)
 public:
  gfx::Rect Placer(CDibDC*, int, int, int, int, int, int) override {
    base::FileException::Throw(base::FileException::invalidFile, "/cours\\E06Illisible.ECE");
    return {};
  }
};
VLS_IMPLEMENT_SERIAL(CVueIllisible, CVueBase, 1)

class CVueAvecBarre : public CVueTest {
  VLS_DECLARE_DYNCREATE(CVueAvecBarre)
 public:
  bool HasBarreDesTaches() override { return true; }
};
VLS_IMPLEMENT_SERIAL(CVueAvecBarre, CVueBase, 1)

// The application, writing down the help it is asked to show.
class AppAide : public CKestumelApp {
 public:
  void WinHelp(uint32_t donnee, unsigned commande) override { aides.emplace_back(donnee, commande); }
  bool HasFichierAide() override { return aideDisponible; }
  std::vector<std::pair<uint32_t, unsigned>> aides;
  bool aideDisponible = false;
};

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
    SetListeExercice(nullptr);
    ThePreferences().SetString("NAVIGATIONS", "Test", "1,1,1,1,1,1,1,1,1,1,1");
    ThePreferences().SetInt("PRO", "TranslationEnable", 1);
    ThePreferences().SetInt("MAIN", "TimingEnable", 0);
    TheConfiguration().ChargerTexte("");
    TheConfiguration().SetTailleEcran(640, 480);
    frame.reset();
    bureau.Fermer();
    SetRepondeurMessages(nullptr);
    std::filesystem::remove_all(dossier);
  }
  CVueTest* Courante() { return static_cast<CVueTest*>(frame->GetVueCourante()); }
  std::string Classe() { return frame->GetVueCourante()->GetRuntimeClass()->name; }

  std::filesystem::path dossier;
  std::vector<std::string> messages;
  AppAide app;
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

// In test mode a screen change with a course open shows where in the course the screen that is
// left was; outside test mode, or with no course open, nothing is shown.
TEST_F(MainFrameTest, TestModeDescribesThePlaceOfTheScreenThatIsLeft) {
  class ConfigTest : public BaseConfig {
   public:
    explicit ConfigTest(bool test) : BaseConfig(DisplayMetrics{640, 480, 16}) {
      m_bModeTest = test;
      m_strNomApplication = "VLS";
    }
  };
  BaseConfig* avant = ConfigEcran();
  std::vector<std::string> vus;
  ui::SetMessageBoxHandler([&](ui::Window*, const std::string& texte, const std::string& titre, ui::UINT) {
    vus.push_back(titre + "|" + texte);
    return 1;
  });
  ConfigTest enTest(true), horsTest(false);
  SetConfigEcran(&enTest);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  EXPECT_TRUE(vus.empty()) << "no course open";
  CResumeCours resume("/tmp/", "ANG", 1, 1, "Course", "Course");
  ASSERT_TRUE(app.OuvrirCoursChoisi(resume, std::make_unique<CourseIndex>(10)));
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueB), true);
  EXPECT_EQ(vus, std::vector<std::string>{"VLS (Test)|No context"});
  SetConfigEcran(&horsTest);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  EXPECT_EQ(vus.size(), 1u);
  SetConfigEcran(avant);
  ui::SetMessageBoxHandler({});
  app.SetResumeCourant(nullptr);
}

TEST_F(MainFrameTest, AChangeAskedWhileAScreenIsLeftIsIgnored) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueQuiAttend), true);
  ASSERT_EQ(Classe(), "CVueQuiAttend");
  g_frameDuDepart = frame.get();
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  g_frameDuDepart = nullptr;
  // The screen left is destroyed once, by the change that left it; the nested one did nothing.
  EXPECT_EQ(Classe(), "CVueA");
  EXPECT_EQ(frame->GetTailleHistorique(), 2u);
}

TEST_F(MainFrameTest, ASwitchAskedWhileAScreenStartsComesAfterIt) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  g_frameDuDepart = frame.get();
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueQuiRenvoie), true);
  g_frameDuDepart = nullptr;
  // The screen that was starting is shown whole; its back comes next and restores the one before.
  EXPECT_EQ(Classe(), "CVueQuiRenvoie");
  EXPECT_EQ(frame->GetTailleHistorique(), 2u);
  bureau.desk->ProcessPending();
  EXPECT_EQ(Classe(), "CVueA");
  EXPECT_EQ(frame->GetTailleHistorique(), 1u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainFrameTest, AScreenWhoseSkinOrBarCannotBeReadSaysWhichFileAndGoesHome) {
  // Left on show, it would draw nothing over the screen before, with no way out.
  TheResourceStrings().InitialiserTextesCode(
      "ANG", LanguageLibrary::Load(testsupport::DossierBin() + "/ANG45.LAN"));
  struct Retour {
    ~Retour() { TheResourceStrings().InitialiserTextesCode("ANG", nullptr); }
  } retour;
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueIllisible), true);
  bureau.desk->ProcessPending();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("/cours/E06Illisible.ECE"), std::string::npos) << messages[0];
  messages.clear();
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueAvecBarre), true);
  bureau.desk->ProcessPending();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Barre.ECE"), std::string::npos) << messages[0];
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

TEST_F(MainFrameTest, BackWithAnEmptyHistoryLeadsHomeAndOnHomeDoesNothing) {
  CVueBase* accueil = frame->GetVueCourante();
  frame->OnPrecedent();
  frame->SendMessage(ui::WM_COMMAND, cmd::kPrecedent2);
  EXPECT_EQ(frame->GetVueCourante(), accueil);
  // A screen with nothing behind it (its entry lost): back is offered, and leads home.
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), false);
  ASSERT_EQ(frame->GetTailleHistorique(), 0u);
  EXPECT_TRUE(frame->IsCommandEnabled(cmd::kPrecedent));
  frame->OnPrecedent();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainFrameTest, AScreenThatCannotBeWrittenIsDroppedAndBackStillLeadsOut) {
  // The history's folder cannot take the file: a folder stands in the way of UNDO.000.
  std::filesystem::create_directories(frame->GetFichierUndo(0));
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  EXPECT_EQ(Classe(), "CVueA");
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(frame->GetTailleHistorique(), 0u);
  frame->OnPrecedent();
  EXPECT_EQ(Classe(), "CVueAccueilTest");
  EXPECT_EQ(messages.size(), 1u);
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
  // Its skin is the program's.
  testsupport::EnvVar programme("VLS_PROGRAM_DIR", testsupport::DossierBin().c_str());
  archive::Registry::Instance().Add(VLS_RUNTIME_CLASS(CVueAideTexte));
  EXPECT_TRUE(frame->IsCommandEnabled(cmd::kVisionneuseAide));
  frame->SendMessage(ui::WM_COMMAND, cmd::kVisionneuseAide);
  bureau.desk->ProcessPending();
  EXPECT_EQ(Classe(), "CVueAideTexte");
  EXPECT_EQ(frame->GetTailleHistorique(), 1u);
}

// The states the tool bar and the accelerators show: the update handlers ask the screen, which
// asks the navigation rule; back also needs a history.
struct CasEtat {
  const char* nom;
  unsigned commande;
  bool historique;
  const char* config;  // navigation string of the screen's module in the configuration, or none
  const char* profil;  // and in the profile
  bool attendu;
};

class EtatsCommandes : public MainFrameTest, public ::testing::WithParamInterface<CasEtat> {};

TEST_P(EtatsCommandes, Table) {
  const CasEtat& c = GetParam();
  if (c.historique) frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), true);
  ASSERT_EQ(frame->GetTailleHistorique(), c.historique ? 1u : 0u);
  if (*c.config) TheConfiguration().ChargerTexte(std::string("Test=") + c.config + "\n");
  if (*c.profil) ThePreferences().SetString("NAVIGATIONS", "Test", c.profil);
  EXPECT_EQ(frame->IsCommandEnabled(c.commande), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EtatsCommandes,
    ::testing::Values(
        CasEtat{"BackWithoutHistory", cmd::kPrecedent, false, "", "", false},
        CasEtat{"BackWithHistory", cmd::kPrecedent, true, "", "", true},
        CasEtat{"BackRefusedByTheConfiguration", cmd::kPrecedent, true, "0,1,1,1,1,1,1,1,1,1,1", "", false},
        CasEtat{"BackRefusedByTheProfile", cmd::kPrecedent, true, "", "2,1,1,1,1,1,1,1,1,1,1", false},
        CasEtat{"HomeAllowed", cmd::kAccueil, false, "", "", true},
        CasEtat{"HomeOffInTheConfiguration", cmd::kAccueil, false, "1,0", "1,1,1,1,1,1,1,1,1,1,1", false},
        CasEtat{"HomeOffInTheProfile", cmd::kAccueil, false, "1,2", "1,0", false},
        CasEtat{"TranslationOnAScreenWithout", cmd::kTraduction, false, "", "", false},
        CasEtat{"CourseChoiceWithoutTwoCourses", cmd::kChoixCours, false, "", "", false},
        CasEtat{"DialogueWithoutACourse", cmd::kDialogue, false, "", "", false},
        CasEtat{"VideoWithoutACourse", cmd::kVideo, false, "", "", false},
        CasEtat{"ScreenHelpWithoutAHelpFile", cmd::kAideEcran, false, "", "", false},
        CasEtat{"TutorialEverywhere", cmd::kTutoriel, false, "0,0,0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0", true},
        CasEtat{"FrameworkHelpEverywhere", cmd::kAideCommande, false, "0,0,0,0,0,0,0,0,0,0,0", "", true}),
    [](const ::testing::TestParamInfo<CasEtat>& i) { return std::string(i.param.nom); });

// Back to a dialogue saved in the kind the options no longer choose; the kind of dialogue the
// dialogue command opens.
TEST(CommandesFenetre, TheDialogueKindAndTheBackSwitch) {
  struct Retour {
    const char* derniere;
    bool qcm, refaire;
  };
  for (const Retour& r : {Retour{"CDialogue", true, true}, Retour{"CDialogue", false, false},
                          Retour{"CDialogueCompre", false, true}, Retour{"CDialogueCompre", true, false},
                          Retour{"CDiaporama", true, false}, Retour{"CExercice", false, false}})
    EXPECT_EQ(CMainFrame::DialogueARefaire(r.derniere, r.qcm), r.refaire) << r.derniere << " " << r.qcm;

  struct Choix {
    bool surDialogue, demandeOral, qcm, reconnu;
    const char* classe;
  };
  for (const Choix& c : {Choix{false, false, true, true, "CDialogueCompre"}, Choix{false, false, false, true, "CDialogue"},
                         Choix{false, false, true, false, "CDialogue"}, Choix{false, true, true, true, "CDialogue"},
                         Choix{true, false, true, true, "CDiaporama"}, Choix{true, false, false, false, "CDiaporama"}})
    EXPECT_STREQ(CMainFrame::ClasseDialogue(c.surDialogue, c.demandeOral, c.qcm, c.reconnu), c.classe)
        << c.surDialogue << c.demandeOral << c.qcm << c.reconnu;
}

TEST(CommandesFenetre, TheWebAddress) {
  struct Cas {
    const char* base;
    const char* code;
    int niveau;
    const char* adresse;
  };
  for (const Cas& c : {Cas{"HTTP://Site.example/Cours", "FRA", 4, "http://site.example/cours/fra2/"},
                       Cas{"https://site.example/", "ang", 2, "https://site.example/ang1/"},
                       Cas{"https://site.example/", "deu", 3, "https://site.example/deu2/"},
                       Cas{"", "fra", 4, "https://default.example/vls/"}})
    EXPECT_EQ(CMainFrame::AdresseSite(c.base, "https://Default.example/VLS/", c.code, c.niveau), c.adresse) << c.base;
}

TEST_F(MainFrameTest, EveryAcceleratorWorksWhereverTheFocusIs) {
  // The main window's accelerator table, by real keys: commands 50, 51 and 52 go to the screen,
  // the others are asked of it (the dialogue and the trainer need a course) and run.
  struct Cas {
    const char* nom;
    int touche;
    unsigned mods;
    unsigned commande;
    bool envoyee;  // posted to the screen
  };
  const Cas cas[] = {
      {"Ctrl+D", 'D', ui::MK_CONTROL, cmd::kDialogue, false},
      {"Ctrl+E", 'E', ui::MK_CONTROL, cmd::kPrononciation, false},
      {"F1", ui::VK_F1, 0, cmd::kAideCommande, false},
      {"Shift+F1", ui::VK_F1, ui::MK_SHIFT, cmd::kAideContexte, false},
      {"Page Up", ui::VK_PRIOR, 0, cmd::kPageHaut, true},
      {"Page Down", ui::VK_NEXT, 0, cmd::kPageBas, true},
      {"Pause", 0x13, 0, cmd::kPause, true},
  };
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueClavier), false);
  auto* vue = dynamic_cast<CVueClavier*>(frame->GetVueCourante());
  ASSERT_NE(vue, nullptr);
  ASSERT_TRUE(vue->champ.IsCreated());
  const std::pair<const char*, ui::Window*> foyers[] = {
      {"main window", frame.get()}, {"screen", vue}, {"field", &vue->champ}};
  for (const auto& [ou, foyer] : foyers) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(c.nom) + " with the focus on the " + ou);
      foyer->SetFocus();
      g_recues.clear();
      g_demandees.clear();
      app.aides.clear();
      vue->champ.SetText("");
      bureau.head->Key(c.touche, c.mods);
      bureau.desk->ProcessPending();
      EXPECT_NE(std::find(g_demandees.begin(), g_demandees.end(), c.commande), g_demandees.end()) << "asked";
      EXPECT_EQ(g_recues, c.envoyee ? std::vector<unsigned>{c.commande} : std::vector<unsigned>{});
      if (c.commande == cmd::kAideCommande) EXPECT_EQ(app.aides.size(), 1u) << "the help shows";
      EXPECT_EQ(vue->champ.GetText(), "") << "the key is the accelerator's, not the field's";
      EXPECT_EQ(frame->GetVueCourante(), vue);
    }
  }
}

TEST_F(MainFrameTest, TranslationTogglesOnlyWhereTheScreenAllowsIt) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueTraduisible), false);
  ASSERT_EQ(Classe(), "CVueTraduisible");
  frame->SendMessage(ui::WM_COMMAND, cmd::kTraduction);
  EXPECT_TRUE(frame->GetVueCourante()->IsTraductionVisible());
  frame->SendMessage(ui::WM_COMMAND, cmd::kTraduction);
  EXPECT_FALSE(frame->GetVueCourante()->IsTraductionVisible());
  // Switched off in the settings, or by the module's eighth flag: nothing changes.
  ThePreferences().SetInt("PRO", "TranslationEnable", 0);
  frame->SendMessage(ui::WM_COMMAND, cmd::kTraduction);
  EXPECT_FALSE(frame->GetVueCourante()->IsTraductionVisible());
  ThePreferences().SetInt("PRO", "TranslationEnable", 1);
  ThePreferences().SetString("NAVIGATIONS", "Test", "1,1,1,1,1,1,1,2,1,1,1");
  frame->SendMessage(ui::WM_COMMAND, cmd::kTraduction);
  EXPECT_FALSE(frame->GetVueCourante()->IsTraductionVisible());
}

// F1 is the framework's help command: it reaches the main window as WM_COMMANDHELP, whose topic
// comes from what the screen says was clicked last.
TEST_F(MainFrameTest, HelpCommandsTakeTheScreensCurrentTopic) {
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueAvecAide), false);
  ASSERT_EQ(Classe(), "CVueAvecAide");
  frame->SendMessage(ui::WM_COMMAND, cmd::kAideCommande);
  ASSERT_EQ(app.aides.size(), 1u);
  EXPECT_EQ(app.aides[0], std::make_pair(uint32_t(300), HELP_CONTEXT));
  // An id given with the message is shown with its command.
  EXPECT_EQ(frame->SendMessage(0x0365, HELP_CONTEXTPOPUP, 55), 1);
  ASSERT_EQ(app.aides.size(), 2u);
  EXPECT_EQ(app.aides[1], std::make_pair(uint32_t(55), HELP_CONTEXTPOPUP));
  // A screen with no topic leaves the message to the framework.
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), false);
  EXPECT_EQ(frame->SendMessage(0x0365, 0, 0), 0);
  EXPECT_EQ(app.aides.size(), 2u);
  // Whose default help, for F1, is the contents.
  frame->SendMessage(ui::WM_COMMAND, cmd::kAideCommande);
  ASSERT_EQ(app.aides.size(), 3u);
  EXPECT_EQ(app.aides[2], std::make_pair(uint32_t(0), HELP_CONTENTS));
}

// A dialogue question's menu asks for "picture and word": the exercise list's last type is that
// tab's before the exercise screen opens, so the question's exercises come in that type.
TEST_F(MainFrameTest, TabCommandsSetTheListsLastType) {
  std::filesystem::create_directories(dossier / "EXERCICE");
  auto ecrire = [&](const std::string& nom, const std::string& texte) {
    base::WriteFileAtomic((dossier / "EXERCICE" / nom).string(), texte);
  };
  ecrire("EXERCICE.INI", "[Type2]\nNb=2\n[Type9]\nNb=1\nQ1=1\n");
  ecrire("Type2.enf", "{001}\n[Type2]\nRECO=0\n{002}\n[Type2]\nRECO=0\n");
  ecrire("Type9.enf", "{001}\n[Type9]\nRECO=0\n");
  CListeExercice liste;
  ASSERT_TRUE(liste.Charger((dossier / "EXERCICE" / "EXERCICE.INI").string()));
  SetListeExercice(&liste);
  ASSERT_EQ(liste.GetDernierType(), 0);
  // What the list's last type is when the exercise screen makes its first choice.
  std::vector<int> auChoix;
  liste.SetReconnaissance([&] {
    auChoix.push_back(liste.GetDernierType());
    return false;
  });
  // Each from a screen other than the exercise screen, where the tabs switch pages instead.
  auto depuisUnEcran = [&](unsigned commande) {
    frame->ChangerVue(VLS_RUNTIME_CLASS(CVueA), false);
    auChoix.clear();
    frame->SendMessage(ui::WM_COMMAND, commande);
  };
  depuisUnEcran(3806);
  ASSERT_FALSE(auChoix.empty()) << "the exercise screen chose nothing";
  EXPECT_EQ(auChoix.front(), 8);
  depuisUnEcran(3799);
  ASSERT_FALSE(auChoix.empty());
  EXPECT_EQ(auChoix.front(), 1);
  // The pronunciation tab opens the trainer instead and leaves the type.
  const int avant = liste.GetDernierType();
  depuisUnEcran(3807);
  EXPECT_TRUE(auChoix.empty());
  EXPECT_EQ(liste.GetDernierType(), avant);
}

// The application's rule, asked directly: the configuration can only switch a command off, the
// profile must allow it with '1', then the command's own condition.
struct CasRegle {
  const char* nom;
  unsigned commande;
  const char* config;
  const char* profil;
  bool attendu;
};

class RegleNavigation : public MainFrameTest, public ::testing::WithParamInterface<CasRegle> {};

TEST_P(RegleNavigation, Table) {
  const CasRegle& c = GetParam();
  if (*c.config) TheConfiguration().ChargerTexte(std::string("Test=") + c.config + "\n");
  if (*c.profil) ThePreferences().SetString("NAVIGATIONS", "Test", c.profil);
  CVueTraduisible ecran;
  EXPECT_EQ(app.IsCommandEnabled("Test", c.commande, &ecran), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RegleNavigation,
    ::testing::Values(
        CasRegle{"CommandZero", 0, "", "", false},
        CasRegle{"UnknownCommandsAreAllowed", 4321, "0,0,0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0", true},
        CasRegle{"HomeOffInTheFileWhateverTheProfile", 3785, "1,0,1,1,1,1,1,1,1,1,1", "1,1,1,1,1,1,1,1,1,1,1", false},
        CasRegle{"FileTwoDoesNotForbid", 3785, "1,2,1,1,1,1,1,1,1,1,1", "", true},
        CasRegle{"ProfileTwoForbids", 3793, "", "1,1,1,1,1,1,1,2,1,1,1", false},
        CasRegle{"TranslationOnATranslatableScreen", 3793, "", "", true},
        CasRegle{"ShortProfileStringsAllowTheRest", 3793, "", "1,1", true},
        CasRegle{"TranslationOffInTheFile", 3793, "1,1,1,1,1,1,1,0", "", false},
        CasRegle{"TheChooserIsThePronunciationFlag", 3810, "1,1,1,0,1,1,1,1,1,1,1", "", false},
        CasRegle{"BackOffInTheProfile", 3784, "", "0", false},
        CasRegle{"CourseChoiceNeedsTwoCourses", 3786, "", "", false},
        CasRegle{"ExercisesNeedACourse", 3791, "", "", false},
        CasRegle{"WebSiteNeedsACourse", 3903, "", "", false},
        CasRegle{"ScreenHelpNeedsAHelpFile", 3796, "", "", false},
        CasRegle{"TutorialIsNotInTheTable", 3797, "0,0,0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0,0,0,0", true},
        CasRegle{"TheContextHelpIsNotInTheTable", 57670, "0,0,0,0,0,0,0,0,0,0,0", "", true}),
    [](const ::testing::TestParamInfo<CasRegle>& i) { return std::string(i.param.nom); });

// The right-click menu: the help item, the help of the element under the click only for an id
// of its own (4000 only where a voice is taken, 20004 only with timing on), no exercise sub-menu
// without a course.
TEST_F(MainFrameTest, TheContextMenuOffersHelpForWhatIsClicked) {
  app.aideDisponible = true;
  frame->ChangerVue(VLS_RUNTIME_CLASS(CVueAvecAide), false);
  auto* ecran = static_cast<CVueAvecAide*>(frame->GetVueCourante());
  struct Element {
    ui::UINT id;
    uint32_t aide;
    gfx::Rect r;
  };
  const Element elements[] = {{11, 4000, {10, 10, 60, 40}}, {12, 20004, {70, 10, 120, 40}},
                              {13, 500, {130, 10, 180, 40}}, {14, 300, {190, 10, 240, 40}}};
  std::vector<std::unique_ptr<ui::Window>> fenetres;
  for (const Element& e : elements) {
    fenetres.push_back(std::make_unique<ui::Window>());
    ASSERT_TRUE(fenetres.back()->Create(ecran, e.r, e.id, "", true));
    ecran->SetIdAide(int(e.id), e.aide);
  }
  auto items = [&](gfx::Point p) {
    std::vector<ui::Menu*> aSupprimer;
    const gfx::Point ecranPt = ecran->ClientToScreen(p);
    ui::Menu* menu = CMonMenu::CreerMenuContextuel(ecranPt.x, ecranPt.y, ecran, ecran, aSupprimer);
    std::vector<unsigned> ids;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) ids.push_back(menu->GetMenuItemID(i));
    for (ui::Menu* m : aSupprimer) delete m;
    return ids;
  };
  const std::vector<unsigned> aide{ID_HELP}, deux{ID_HELP, ID_CONTEXT_HELP};
  struct Cas {
    const char* ou;
    gfx::Point p;
    int timing;
    std::vector<unsigned> attendu;
  };
  for (const Cas& c : {Cas{"background", {300, 300}, 0, aide}, Cas{"the screen's own id", {200, 20}, 0, aide},
                       Cas{"an element's id", {140, 20}, 0, deux},
                       Cas{"the recognition panel off an exercise", {20, 20}, 0, aide},
                       Cas{"timing help with timing off", {80, 20}, 0, aide},
                       Cas{"timing help with timing on", {80, 20}, 1, deux}}) {
    ThePreferences().SetInt("MAIN", "TimingEnable", c.timing);
    EXPECT_EQ(items(c.p), c.attendu) << c.ou;
  }
  // Without a help file nothing is offered.
  app.aideDisponible = false;
  EXPECT_TRUE(items({140, 20}).empty());
}
