// What start-up relies on besides its own steps: the course-folder and installation-disc tests,
// the medium that is not in its drive, the system hooks (message pumping during busy waits, the
// wave waits, right-to-left languages), the view-history folders of crashed runs, and the course
// that the configuration's macros name.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "coursedata/config/Configuration.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/LanguageTable.h"
#include "platform/ui/Desktop.h"
#include "screens/vue/BufferView.h"
#include "shell/app/Demarrage.h"
#include "shell/app/KestumelApp.h"
#include "shell/cmdline/KestumelCommandLineInfo.h"
#include "shell/courses/CoursLst.h"
#include "tests/support/BureauTest.h"

namespace fs = std::filesystem;

namespace {

struct Dossier {
  fs::path p = fs::temp_directory_path() / ("vls-startup-" + std::to_string(::getpid()));
  Dossier() { fs::create_directories(p); }
  ~Dossier() {
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  void Fichier(const std::string& rel) const {
    fs::create_directories((p / rel).parent_path());
    std::ofstream(p / rel) << "x";
  }
  std::string S() const { return p.string() + "/"; }
};

}  // namespace

TEST(Demarrage, CourseFoldersAndInstallationDiscs) {
  struct Cas {
    const char* quoi;
    std::vector<const char*> fichiers;
    bool cours, disque;
  };
  const Cas cas[] = {
      {"a root with its configuration and a course", {"configur.cfg", "ANG10001/cours.zq"}, true, false},
      {"names in other letter cases", {"CONFIGUR.CFG", "ANG10001/COURS.ZQ"}, true, false},
      {"a configuration without course", {"configur.cfg", "ANG10001/other.txt"}, false, false},
      {"a course without configuration", {"ANG10001/cours.zq"}, false, false},
      {"the installation disc", {"VLS.EXE", "DATA.Z", "SETUP.EXE"}, false, true},
      {"a disc without data.z", {"vls.exe", "setup.exe"}, false, false},
      {"the disc holding a course", {"vls.exe", "data.z", "setup.exe", "configur.cfg", "X/cours.zq"}, true, true},
  };
  for (const Cas& c : cas) {
    Dossier d;
    for (const char* f : c.fichiers) d.Fichier(f);
    EXPECT_EQ(ContientCours(d.S()), c.cours) << c.quoi;
    EXPECT_EQ(ContientCours(d.p.string()), c.cours) << c.quoi << " (without the separator)";
    EXPECT_EQ(IsDisqueInstallation(d.p.string()), c.disque) << c.quoi;
  }
}

TEST(Demarrage, AMediumThatIsNotThereIsRemovable) {
  Dossier d;
  // A place where media are mounted, with nothing mounted.
  EXPECT_TRUE(IsSupportAmovible("/media/vls-absent-" + std::to_string(::getpid()) + "/"));
  EXPECT_TRUE(IsSupportAmovible("/run/media/nobody/VLS-DISC"));
  // A course root on the fixed disk is not asked for.
  EXPECT_FALSE(IsSupportAmovible(d.S()));
  EXPECT_FALSE(IsSupportAmovible(d.S() + "missing/"));
}

TEST(Demarrage, OnlyTheHistoryFoldersOfGoneProcessesAreRemoved) {
  Dossier d;
  // A process that has ended: its number names no process any more.
  const pid_t fini = ::fork();
  if (fini == 0) ::_exit(0);
  ASSERT_GT(fini, 0);
  ::waitpid(fini, nullptr, 0);
  const std::string mort = "history-" + std::to_string(fini);
  const std::string moi = "history-" + std::to_string(::getpid());
  for (const std::string& n : {mort, moi, std::string("history-1"), std::string("history-x12"), std::string("keep")})
    d.Fichier(n + "/UNDO.000");
  d.Fichier("history-999999999");  // a file, not a folder
  EXPECT_EQ(SupprimerHistoriquesOrphelins(d.S()), 1);
  EXPECT_FALSE(fs::exists(d.p / mort));
  for (const std::string& n : {moi, std::string("history-1"), std::string("history-x12"), std::string("keep"),
                               std::string("history-999999999")})
    EXPECT_TRUE(fs::exists(d.p / n)) << n;
  EXPECT_EQ(SupprimerHistoriquesOrphelins(d.S() + "missing/"), 0);
}

namespace {

// Counts what reaches it; the timer keeps firing.
class Compteur : public ui::Window {
 public:
  int messages = 0, timers = 0, paints = 0, rafraichis = 0;

 protected:
  ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
    if (m == ui::WM_USER + 7) ++messages;
    if (m == WM_RAFRAICHIR) ++rafraichis;
    return ui::Window::WindowProc(m, w, l);
  }
  void OnTimer(ui::UINT) override { ++timers; }
  void OnPaint() override {
    ++paints;
    ui::Window::OnPaint();
  }
};

class Crochets : public ::testing::Test {
 protected:
  void SetUp() override { bureau.Ouvrir({640, 480}); }
  void TearDown() override {
    InstallerCrochetsSysteme(nullptr, ligne);
    bureau.Fermer();
  }
  BureauTest bureau;
  KestumelCommandLineInfo ligne;
};

}  // namespace

TEST_F(Crochets, ABusyWaitPaintsRunsTimersAndKeepsTheWaitingWindowsMessages) {
  InstallerCrochetsSysteme(ui::Desktop::Current(), ligne);
  Compteur attend, autre;
  ASSERT_TRUE(attend.Create(nullptr, {0, 0, 10, 10}, 0, {}, true));
  ASSERT_TRUE(autre.Create(nullptr, {20, 20, 30, 30}, 0, {}, true));
  ui::Desktop::Current()->UpdateWindows();
  attend.PostMessage(ui::WM_USER + 7);
  autre.PostMessage(ui::WM_USER + 7);
  autre.Invalidate(false);
  TraiterMessages(uint32_t(attend.GetSafeHwnd()));
  // The other window's message and paint are handled; the waiting window's message waits.
  EXPECT_EQ(autre.messages, 1);
  EXPECT_GE(autre.paints, 1);
  EXPECT_EQ(attend.messages, 0);
  TraiterMessages(0);
  EXPECT_EQ(attend.messages, 1);
  // A screen's refresh of its back buffer is a paint: the waiting window's comes through at once.
  attend.PostMessage(WM_RAFRAICHIR);
  TraiterMessages(uint32_t(attend.GetSafeHwnd()));
  EXPECT_EQ(attend.rafraichis, 1);

  // A timer-driven element goes on during a wait of the interface thread (time passes, nothing
  // but the wait's pumping runs the loop).
  autre.SetTimer(1, 50);
  for (int i = 0; i < 5; ++i) {
    bureau.clock.Advance(60);
    TraiterMessages(uint32_t(attend.GetSafeHwnd()));
  }
  EXPECT_EQ(autre.timers, 5);

  // The waiting window's own timer over a long wait: its ticks do not pile up in front of the
  // other window's ticks and paints, nor reach it all at once afterwards.
  attend.SetTimer(2, 50);
  for (int i = 0; i < 40; ++i) {
    bureau.clock.Advance(60);
    autre.Invalidate(false);
    const int peintes = autre.paints;
    TraiterMessages(uint32_t(attend.GetSafeHwnd()));
    EXPECT_GT(autre.paints, peintes) << "step " << i;
  }
  EXPECT_EQ(autre.timers, 45);
  EXPECT_EQ(attend.timers, 0);
  TraiterMessages(0);
  EXPECT_LE(attend.timers, 1);
}

TEST_F(Crochets, WithoutHooksNothingIsPumped) {
  Compteur w;
  ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0, {}, true));
  w.PostMessage(ui::WM_USER + 7);
  TraiterMessages(0);
  EXPECT_EQ(w.messages, 0);
}

TEST_F(Crochets, TheHooksCarryTheCommandLineAndTheTextSupport) {
  SetSystemHooks({});
  EXPECT_FALSE(IsLangueSupportee(GetIndexLangue("ARA")));
  ligne.m_bWaitOut = 1;
  InstallerCrochetsSysteme(ui::Desktop::Current(), ligne);
  const SystemHooks h = GetSystemHooks();
  EXPECT_TRUE(h.attendreWaveOut);
  EXPECT_FALSE(h.attendreWaveIn);
  EXPECT_NE(h.messages, nullptr);
  EXPECT_EQ(h.pointsParPouceVertical, 96);  // the headless twin
  // Arabic and Hebrew courses are shown (the text layer lays right-to-left scripts out).
  for (const char* code : {"ARA", "HEB", "JAP", "FRA"}) EXPECT_TRUE(IsLangueSupportee(GetIndexLangue(code))) << code;
  CResumeCours arabe("/tmp/", "ARA", 1, 1, "t", "t");
  EXPECT_TRUE(arabe.IsSupporte());
  InstallerCrochetsSysteme(nullptr, ligne);
  EXPECT_EQ(GetSystemHooks().messages, nullptr);
  CResumeCours hebreu("/tmp/", "HEB", 1, 1, "t", "t");
  EXPECT_FALSE(hebreu.IsSupporte());
}

TEST(Demarrage, TheConfigurationNamesTheCurrentCourse) {
  CKestumelApp app;
  CConfiguration& config = TheConfiguration();
  EXPECT_EQ(config.RemplacerMacros("[%c][%l]"), "[][]");
  CResumeCours cours("/tmp/", "FRA", 1, 1, "French at the station", "French at the station, long");
  app.SetResumeCourant(&cours);
  const std::string langue = config.RemplacerMacros("%l");
  EXPECT_EQ(config.RemplacerMacros("[%c]"), "[French at the station]");
  EXPECT_FALSE(langue.empty());
  EXPECT_NE(langue, "FRA");
  app.SetResumeCourant(nullptr);
  EXPECT_EQ(config.RemplacerMacros("[%c][%l]"), "[][]");
}
