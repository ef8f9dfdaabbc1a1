// What start-up relies on besides its own steps: the course-folder and installation-disc tests,
// the medium that is not in its drive, the system hooks (message pumping during busy waits, the
// wave waits, right-to-left languages), the view-history folders of crashed runs, and the course
// that the configuration's macros name.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "coursedata/config/Configuration.h"
#include "coursedata/files/SystemUtils.h"
#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/LanguageTable.h"
#include "coursedata/lang/ResourceStrings.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Display.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/vue/BufferView.h"
#include "shell/app/Demarrage.h"
#include "shell/app/KestumelApp.h"
#include "shell/cmdline/KestumelCommandLineInfo.h"
#include "shell/courses/CoursLst.h"
#include "speech/sound/CSound.h"
#include "speech/sound/CSoundPlayer.h"
#include "platform/audio/VirtualDevice.h"
#include "tests/support/BureauTest.h"

namespace fs = std::filesystem;

namespace {

int g_dossiers = 0;

// A folder of its own for each object, removed with it.
struct Dossier {
  fs::path p = fs::temp_directory_path() / ("vls-startup-" + std::to_string(::getpid()) + "-" + std::to_string(g_dossiers++));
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
  // Hooks that know neither right-to-left nor double-byte text show neither kind of course.
  SystemHooks aucun;
  aucun.dbcsActif = false;
  SetSystemHooks(aucun);
  for (const char* code : {"ARA", "HEB", "JPN", "CHI", "KOR"}) EXPECT_FALSE(IsLangueSupportee(GetIndexLangue(code))) << code;
  ligne.m_bWaitOut = 1;
  InstallerCrochetsSysteme(ui::Desktop::Current(), ligne);
  const SystemHooks h = GetSystemHooks();
  EXPECT_TRUE(h.attendreWaveOut);
  EXPECT_FALSE(h.attendreWaveIn);
  EXPECT_NE(h.messages, nullptr);
  EXPECT_EQ(h.pointsParPouceVertical, 96);  // the headless twin
  // Arabic and Hebrew courses are shown (the text layer lays right-to-left scripts out), and so are
  // the double-byte ones (it converts their code pages).
  for (const char* code : {"ARA", "HEB", "JPN", "CHI", "KOR", "FRA"}) {
    ASSERT_NE(GetIndexLangue(code), 0) << code;
    EXPECT_TRUE(IsLangueSupportee(GetIndexLangue(code))) << code;
  }
  CResumeCours arabe("/tmp/", "ARA", 1, 1, "t", "t");
  EXPECT_TRUE(arabe.IsSupporte());
  InstallerCrochetsSysteme(nullptr, ligne);
  EXPECT_EQ(GetSystemHooks().messages, nullptr);
  CResumeCours hebreu("/tmp/", "HEB", 1, 1, "t", "t");
  EXPECT_FALSE(hebreu.IsSupporte());
}

namespace {
// A short mono 16-bit wave file of silence.
void EcrireWav(const fs::path& p, int ms) {
  const uint32_t rate = 22050, donnees = rate * 2 * uint32_t(ms) / 1000;
  std::string h = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) h += char((v >> (8 * i)) & 0xFF); };
  auto u16 = [&](uint16_t v) { h += char(v & 0xFF); h += char(v >> 8); };
  u32(36 + donnees);
  h += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  h += "data";
  u32(donnees);
  h += std::string(donnees, '\0');
  std::ofstream(p, std::ios::binary) << h;
}
}  // namespace

// The output is free for a film once the program's own sound has ended.
TEST_F(Crochets, TheSoundOutputIsFreeOnceTheSoundHasEnded) {
  audio::VirtualDevice peripherique;
  CSoundPlayer::Global().SetDevice(&peripherique);
  Dossier d;
  EcrireWav(d.p / "q.wav", 400);
  InstallerCrochetsSysteme(ui::Desktop::Current(), ligne);
  const SystemHooks h = GetSystemHooks();
  ASSERT_TRUE(h.formatWaveDisponible);
  EXPECT_TRUE(h.formatWaveDisponible(false, 22050, 2));
  {
    CSound son((d.p / "q.wav").string());
    ASSERT_TRUE(son.Jouer(false));
    EXPECT_FALSE(h.formatWaveDisponible(false, 22050, 2));
    EXPECT_TRUE(h.formatWaveDisponible(true, 22050, 2));
    CSoundPlayer::Global().Arreter();
  }
  EXPECT_TRUE(h.formatWaveDisponible(false, 22050, 2));
  peripherique.SetNoOutput(true);
  EXPECT_FALSE(h.formatWaveDisponible(false, 22050, 2));
  CSoundPlayer::Global().SetDevice(nullptr);
}

// A box with an icon sounds the icon's file of the program folder, unless a sound of the course
// plays; other boxes are silent.
TEST_F(Crochets, MessageBoxesWithAnIconGiveTheirSound) {
  audio::VirtualDevice peripherique;
  CSoundPlayer::Global().SetDevice(&peripherique);
  Dossier d;
  for (unsigned icone : {0x10u, 0x20u, 0x30u, 0x40u}) {
    ASSERT_FALSE(FichierBip(icone).empty()) << icone;
    EcrireWav(d.p / FichierBip(icone), 200);
  }
  EXPECT_EQ(FichierBip(0x50), "");
  EcrireWav(d.p / "question.wav", 400);
  InstallerBips(d.S());
  for (unsigned icone : {0x10u, 0x20u, 0x30u, 0x40u}) {
    MessageBeep(icone);
    ASSERT_NE(CSoundPlayer::Global().GetSonCourant(), nullptr) << icone;
    CSoundPlayer::Global().Arreter();
  }
  MessageBeep(0x50);
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
  {
    CSound question((d.p / "question.wav").string());
    ASSERT_TRUE(question.Jouer(false));
    MessageBeep(0x30);
    EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), &question);
    CSoundPlayer::Global().Arreter();
  }
  InstallerBips({});
  MessageBeep(0x30);
  EXPECT_EQ(CSoundPlayer::Global().GetSonCourant(), nullptr);
  CSoundPlayer::Global().SetDevice(nullptr);
}

TEST(Demarrage, TheConfigurationNamesTheCurrentCourse) {
  CKestumelApp app;
  CConfiguration& config = TheConfiguration();
  EXPECT_EQ(config.RemplacerMacros("[%c][%l]"), "[][]");
  CResumeCours cours("/tmp/", "FRA", 1, 1, "French at the station", "French at the station, long");
  app.SetResumeCourant(&cours);
  // The course's language by its name in the interface's texts (the program's English library).
  const char* bin = std::getenv("VLS_BIN_DIR");
  ASSERT_NE(bin, nullptr) << "VLS_BIN_DIR (the build's bin folder, which ctest sets) is not set";
  LanguageModule anglais = LanguageLibrary::Load(std::string(bin) + "/ANG45.LAN");
  ASSERT_NE(anglais, nullptr);
  InitialiserTextesCode("ANG", anglais);
  EXPECT_EQ(config.RemplacerMacros("[%c][%l]"), "[French at the station][French]");
  InitialiserTextesCode("ANG", nullptr);
  app.SetResumeCourant(nullptr);
  EXPECT_EQ(config.RemplacerMacros("[%c][%l]"), "[][]");
}

// The display set that start-up chooses is the one the font table is made for: its fonts, made
// next, follow the set's width (font 0, 10 points, is 21 pixels to the em at 1024 x 768, 13 at 640 x
// 480), whatever the real screen's size. A set whose skins are missing is passed over.
TEST(Demarrage, TheFontTableIsMadeForTheChosenDisplaySet) {
  class Config : public BaseConfig {
   public:
    explicit Config(const std::string& dossier) { m_strDossierDonnees = dossier; }
  };
  Dossier complet, sans10;
  for (const char* jeu : {"E10", "L10", "E06", "L06"}) complet.Fichier(std::string(jeu) + "ACC.ECE");
  for (const char* jeu : {"E06", "L06"}) sans10.Fichier(std::string(jeu) + "ACC.ECE");
  std::vector<unsigned> messages;
  SetRepondeurMessages([&](const MessageMontre& m) {
    messages.push_back(m.numero);
    return 1;
  });
  struct Cas {
    ui::ScreenMode ecran;
    bool force640;
    const Dossier* dossier;
    const char* fichierAccueil;
    int largeur, hauteur, em;
  };
  const Cas kCas[] = {
      {{1024, 768, 16}, false, &complet, "E10Acc.ECE", 1024, 768, 21},
      {{1920, 1080, 24}, false, &complet, "E10Acc.ECE", 1024, 768, 21},
      {{1024, 768, 8}, false, &complet, "L10Acc.ECE", 1024, 768, 21},
      {{1024, 768, 16}, true, &complet, "E06Acc.ECE", 640, 480, 13},
      {{800, 600, 16}, false, &complet, "E06Acc.ECE", 640, 480, 13},
      {{640, 480, 8}, false, &complet, "L06Acc.ECE", 640, 480, 13},
      {{1024, 768, 16}, false, &sans10, "E06Acc.ECE", 640, 480, 13},
  };
  const int anglais = GetIndexLangue("ANG");
  int hauteur640 = 0, hauteur1024 = 0;
  for (const Cas& c : kCas) {
    const std::string nom = std::to_string(c.ecran.width) + "x" + std::to_string(c.ecran.depth) +
                            (c.force640 ? " forced to 640" : "") + (c.dossier == &sans10 ? " without E10" : "");
    Config config(c.dossier->S());
    ASSERT_TRUE(ChoisirJeuEcrans(c.ecran, config, c.force640)) << nom;
    EXPECT_EQ(config.GetFichierEcran("Acc"), c.dossier->S() + c.fichierAccueil) << nom;
    EXPECT_EQ(config.GetTailleEcran(), std::make_pair(c.largeur, c.hauteur)) << nom;
    TheTablePolices().InitialiserInterface(anglais, 17);
    const CPolice& police = TheTablePolices()[0];
    ASSERT_TRUE(police.IsValide()) << nom;
    EXPECT_EQ(police.GetLogFont().lfHeight, -c.em) << nom;
    (c.largeur == 640 ? hauteur640 : hauteur1024) = police.GetHauteur();
  }
  EXPECT_TRUE(messages.empty());
  // The face's cell grows with the em: about 1.6 times as high at 1024 as at 640.
  EXPECT_NEAR(double(hauteur1024) / hauteur640, 1.6, 0.15);

  // No set: a screen too small or too poor in colours, or no set's skins at all.
  Dossier vide;
  for (const Cas& c : {Cas{{600, 480, 16}, false, &complet, "", 0, 0, 0}, Cas{{1024, 768, 4}, false, &complet, "", 0, 0, 0},
                       Cas{{1024, 768, 16}, false, &vide, "", 0, 0, 0}}) {
    messages.clear();
    Config config(c.dossier->S());
    EXPECT_FALSE(ChoisirJeuEcrans(c.ecran, config, false));
    EXPECT_EQ(messages, std::vector<unsigned>{c.dossier == &vide ? 12269u : 4781u});
  }
  SetRepondeurMessages(nullptr);
  SetLargeurEcranPolices(640);
}
