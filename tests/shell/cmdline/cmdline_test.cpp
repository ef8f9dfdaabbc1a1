// The program's command line and the trace file in a scratch state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screens/msgbox/Information.h"
#include "shell/cmdline/KestumelCommandLineInfo.h"
#include "shell/cmdline/Trace.h"
#include "tests/platform/cfb/CfbTestSupport.h"

namespace {

using cfbtest::ScratchDir;

// The defaults are what an empty command line gives, so a row names only the values up to the last
// one that differs.
struct Attendu {
  std::string profil = "Ver35";
  std::string langue;
  // Rows fill these by position: {"P", "L", 0, 0, 1} sets waitIn, so a new member goes at the end
  // or every longer row shifts.
  int test = 0, testReco = 0, waitIn = 0, waitOut = 0, force640 = 0;
};

struct CasLigne {
  const char* quoi;
  std::vector<std::string> args;
  Attendu attendu;
};

// An option waits for the next plain argument, and any flag in between replaces or cancels that
// wait. With -version -LanFile x, the x goes to the language and the profile stays Ver35; with
// -version A B, A is taken and B finds nothing waiting.
TEST(LigneDeCommande, OptionsEtDrapeaux) {
  const CasLigne cas[] = {
      {"nothing", {}, {}},
      {"profile", {"-version", "Pro7"}, {"Pro7", ""}},
      {"flag case", {"/VERSION", "Pro7"}, {"Pro7", ""}},
      {"version last", {"-version"}, {}},
      {"second plain ignored", {"-version", "A", "B"}, {"A", ""}},
      {"plain without option", {"Pro7"}, {}},
      {"language", {"-LanFile", "FRA45.LAN"}, {"Ver35", "FRA45.LAN"}},
      {"language path", {"-lanfile", "/opt/vls/FRA45.LAN"}, {"Ver35", "/opt/vls/FRA45.LAN"}},
      {"flag resets option", {"-LanFile", "-test"}, {"Ver35", "", 1}},
      {"option resets option", {"-version", "-LanFile", "x"}, {"Ver35", "x"}},
      {"unknown flag resets", {"-version", "-nothing", "x"}, {}},
      {"switches", {"-test", "/test_reco", "-WAIT_IN", "-wait_out", "-Force_Res_640"}, {"Ver35", "", 1, 1, 1, 1, 1}},
      {"prefix is not the flag", {"-testing", "-wait"}, {}},
      {"both options", {"-version", "P", "-LanFile", "L", "-wait_in"}, {"P", "L", 0, 0, 1}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.quoi);
    KestumelCommandLineInfo info;
    ParseCommandLine(info, c.args);
    EXPECT_EQ(info.m_strProfil, c.attendu.profil);
    EXPECT_EQ(info.m_strFichierLangue, c.attendu.langue);
    EXPECT_EQ(info.m_bTest, c.attendu.test);
    EXPECT_EQ(info.m_bTestReco, c.attendu.testReco);
    EXPECT_EQ(info.m_bWaitIn, c.attendu.waitIn);
    EXPECT_EQ(info.m_bWaitOut, c.attendu.waitOut);
    EXPECT_EQ(info.m_bForceRes640, c.attendu.force640);
    // Something is still awaited only when the line ends on an option without its value. Just the
    // -version spellings are tested here, so a row ending in -LanFile would need this condition
    // widened.
    EXPECT_EQ(info.m_nAttendu == KestumelCommandLineInfo::kRien,
              c.args.empty() || (c.args.back() != "-version" && c.args.back() != "/VERSION"));
  }
}

TEST(LigneDeCommande, MarqueDesDrapeaux) {
  // A dash alone makes a flag, whatever follows. A leading slash does so only without a second
  // slash: /test is a flag, while /tmp/ is a path and can be an option's value.
  const std::pair<const char*, bool> cas[] = {
      {"-test", true}, {"/test", true}, {"-", true}, {"test", false}, {"", false},
      {"/opt/vls/FRA45.LAN", false}, {"/tmp/", false}, {"-a/b", true}, {"C:\\VLS", false},
  };
  for (const auto& [arg, drapeau] : cas) EXPECT_EQ(IsFlag(arg), drapeau) << arg;
}

TEST(LigneDeCommande, ArgumentsDuProgramme) {
  const char* argv[] = {"VLS", "-version", "Ver40", "-test"};
  KestumelCommandLineInfo info;
  ParseCommandLine(info, 4, argv);
  EXPECT_EQ(info.m_strProfil, "Ver40");  // argv[0] is not an argument
  EXPECT_EQ(info.m_bTest, 1);
  // The framework still sees the plain argument, which the program never uses.
  EXPECT_EQ(info.m_strFileName, "Ver40");
}

// ModeTrace, the environment variable and the message responder outlive a test, so they are set
// before each one and put back after it.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModeTrace = 0;
    setenv("VLS_STATE_DIR", dossier.path().c_str(), 1);
    // The lambda holds this fixture, so TearDown has to remove it before the fixture is destroyed.
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.texte);
      return 1;
    });
  }
  void TearDown() override {
    FermerTrace();
    ModeTrace = 0;
    SetRepondeurMessages(nullptr);
    unsetenv("VLS_STATE_DIR");
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Lire(const std::string& chemin) {
    std::ifstream in(chemin, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ScratchDir dossier;
  std::vector<std::string> messages;
};

// Tracing that was not asked for is no failure: opening returns false without a message, and the
// writes do nothing.
TEST_F(TraceTest, SansLeDrapeauRienNEstEcrit) {
  KestumelCommandLineInfo info;
  ParseCommandLine(info, {"-test"});
  EXPECT_FALSE(OuvrirTrace(CheminTrace()));
  EcrireTrace("x %d\n", 1);
  EcrireTraceTexte("y");
  TracerDrapeaux(info);
  EXPECT_FALSE(IsTraceOuverte());
  EXPECT_FALSE(cfbtest::fs::exists(CheminTrace()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(TraceTest, SessionsAjouteesEtDrapeauxTraces) {
  EXPECT_EQ(CheminTrace(), dossier / "TRACE.OUT");
  KestumelCommandLineInfo info;
  // The profile and the language path are given so that the exact comparison below proves neither
  // reaches the trace.
  ParseCommandLine(info, {"-version", "Secret-Profile", "-LanFile", "/home/me/private/FRA45.LAN", "-trace_out",
                          "-wait_out", "-test_reco"});
  ASSERT_EQ(ModeTrace, 1);
  ASSERT_TRUE(OuvrirTrace(CheminTrace()));
  TracerDrapeaux(info);
  EcrireTraceTexte("AttenteWavOut: ");
  EcrireTrace("(%d)", 250);
  FermerTrace();
  // Dropped, since no trace is open; the expected text has no sign of it.
  EcrireTrace("after close\n");
  ASSERT_TRUE(OuvrirTrace(CheminTrace()));
  EcrireTraceTexte("%s%n");  // outside text is never a format
  FermerTrace();
  // Opening appends, so the second session's header directly follows (250).
  EXPECT_EQ(Lire(CheminTrace()),
            "\n\nNouvelle session\nFlags: test:0  test_reco:1  wait_in:0  wait_out:1\nAttenteWavOut: (250)"
            "\n\nNouvelle session\n%s%n");
  struct stat st {};
  ASSERT_EQ(::stat(CheminTrace().c_str(), &st), 0);
  // The mask removes the file type bits; what remains is read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(TraceTest, DossierImpossibleUnSeulMessage) {
  ModeTrace = 1;
  {
    std::ofstream(dossier / "fichier") << "x";
  }
  // A folder that cannot exist: its parent is a file (root passes every permission check).
  EXPECT_FALSE(OuvrirTrace(dossier / "fichier/TRACE.OUT"));
  // A write after the failed opening is lost silently and must not add a second message.
  EcrireTrace("lost %d\n", 1);
  EXPECT_FALSE(IsTraceOuverte());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Impossible d'ecrire le fichier trace");
}

TEST_F(TraceTest, NiLienNiAutreChoseQuUnFichier) {
  ModeTrace = 1;
  const std::string cible = dossier / "target.txt";
  {
    std::ofstream(cible) << "keep";
  }
  ASSERT_EQ(::symlink(cible.c_str(), CheminTrace().c_str()), 0);
  EXPECT_FALSE(OuvrirTrace(CheminTrace()));
  EXPECT_EQ(Lire(cible), "keep");
  // This removes the link, not its target, and frees the path for the directory.
  cfbtest::fs::remove(CheminTrace());
  cfbtest::fs::create_directory(CheminTrace());
  EXPECT_FALSE(OuvrirTrace(CheminTrace()));
  // One message for each refused opening, the link and then the directory.
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(TraceTest, PlusieursThreadsLignesEntieres) {
  ModeTrace = 1;
  ASSERT_TRUE(OuvrirTrace(CheminTrace()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) EcrireTrace("thread %d line %03d\n", t, i);
    });
  for (auto& th : threads) th.join();
  // Closed only after the joins, so no thread still writes when the file is read.
  FermerTrace();
  std::istringstream in(Lire(CheminTrace()));
  std::string ligne;
  int lignes = 0;
  while (std::getline(in, ligne)) {
    if (ligne.empty() || ligne == "Nouvelle session") continue;
    EXPECT_EQ(ligne.size(), std::string("thread 0 line 000").size()) << ligne;
    ++lignes;
  }
  // 4 threads of 200 lines each, so a lost line shows too.
  EXPECT_EQ(lignes, 800);
}

}  // namespace
