// The tutorial launcher: where the tutorial program is looked for, and a stand-in program that
// keeps the main window hidden until it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ui/Frame.h"
#include "screens/msgbox/Information.h"
#include "shell/tutorial/Tuteur.h"
#include "tests/support/BureauTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The code ends up in a file name, so anything but an exact table entry gives "". Case is folded,
// but "FR" is too short, "FRAN" too long, and "XYZ" has the right shape without being in the
// table.
TEST(Tuteur, OnlyCodesOfTheLanguageTableNameAProgram) {
  const struct {
    const char* langue;
    const char* code;
  } cases[] = {
      {"FRA", "fra"}, {"fra", "fra"}, {"ANG", "ang"}, {"", ""}, {"FR", ""}, {"FRAN", ""},
      {"XYZ", ""},    {"../", ""},    {"a/b", ""},   {"f a", ""}, {"XXX", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeTuteur(c.langue), c.code) << c.langue;
}

// Each candidate is root, "tutor\", code and ".exe", with a separator added to a root that lacks
// one, as "/r2" shows. Order is the point: with two roots and "FRA", both fra paths come before
// either ang path, so the learner's language outranks the position of the root.
TEST(Tuteur, CandidatesComeInTheirOrder) {
  const struct {
    const char* quoi;
    std::vector<std::string> racines;
    std::string langue;
    std::vector<std::pair<std::string, std::string>> attendu;
  } cases[] = {
      {"language in every root, then the fallback in every root",
       {"/r1/", "/r2"},
       "FRA",
       {{"/r1/tutor\\fra.exe", "fra"}, {"/r2/tutor\\fra.exe", "fra"}, {"/r1/tutor\\ang.exe", "ang"}, {"/r2/tutor\\ang.exe", "ang"}}},
      {"the fallback's own language once", {"/r1/"}, "ANG", {{"/r1/tutor\\ang.exe", "ang"}}},
      {"a code outside the table: the fallback only", {"/r1/"}, "../../bin/sh", {{"/r1/tutor\\ang.exe", "ang"}}},
      {"relative and empty roots are left out", {"", "cours/", "/r2/"}, "ESP", {{"/r2/tutor\\esp.exe", "esp"}, {"/r2/tutor\\ang.exe", "ang"}}},
      {"no roots", {}, "FRA", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoi);
    std::vector<std::pair<std::string, std::string>> vu;
    // Flattened to pairs of path and title so that one comparison checks content, order and count
    // together.
    for (const CandidatTuteur& t : CandidatsTuteur(c.racines, c.langue)) vu.emplace_back(t.chemin, t.titre);
    EXPECT_EQ(vu, c.attendu);
  }
}

TEST(Tuteur, FirstProgramThatExistsIsFound) {
  TempDir d;
  const std::string r1 = d.Dir("r1"), r2 = d.Dir("r2");
  // The candidate is spelled "tutor\ang.exe", so finding this file takes both a separator change
  // and a match that ignores case.
  testsupport::Write(r2 + "TUTOR/ANG.EXE", "x");
  std::string chemin, titre;
  // The learner's program is missing: the fallback of the second root, found whatever its case.
  ASSERT_TRUE(ChercherTuteurDans({r1, r2}, "FRA", chemin, titre));
  // Compares the files themselves, because the spelling of the path returned is not what matters
  // here.
  EXPECT_TRUE(fs::equivalent(chemin, r2 + "TUTOR/ANG.EXE"));
  EXPECT_EQ(titre, "ang");
  // The learner's own program wins over a fallback of an earlier root.
  testsupport::Write(r1 + "tutor/ang.exe", "x");
  // Where the file system tells case apart, r2 now holds both TUTOR and tutor, and the search has
  // to look into the second as well.
  testsupport::Write(r2 + "tutor/fra.exe", "x");
  ASSERT_TRUE(ChercherTuteurDans({r1, r2}, "FRA", chemin, titre));
  EXPECT_TRUE(fs::equivalent(chemin, r2 + "tutor/fra.exe"));
  EXPECT_EQ(titre, "fra");
  // A folder of that name is no program.
  fs::remove_all(r1 + "tutor");
  fs::remove_all(r2 + "TUTOR");
  fs::remove(r2 + "tutor/fra.exe");
  // The candidate path now exists, but as a directory, so a bare existence test would accept it.
  fs::create_directories(r1 + "tutor/ang.exe");
  EXPECT_FALSE(ChercherTuteurDans({r1, r2}, "FRA", chemin, titre));
}

// Sets up a desktop, a main window and a launcher. Message boxes are answered at once with 1 and
// their numbers recorded, so a test can check which ones appeared without anything waiting for a
// click.
class LanceurTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    Ouvrir({320, 240});
    ASSERT_TRUE(principale.Create(nullptr, {0, 0, 320, 240}));
    // The tests never hand the launcher a window; the application's main window is the one they
    // expect to see hidden and shown again.
    app.m_pMainWnd = &principale;
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.numero);
      return 1;
    });
  }
  void TearDown() override {
    // A test may have installed a responder that refers to its own locals, which are gone by now,
    // so it is removed before anything else is torn down. The launcher then goes while the window
    // and the desktop still exist.
    SetRepondeurMessages(nullptr);
    lanceur.reset();
    principale.DestroyWindow();
    Fermer();
  }
  // The loop runs for `ms` of real time.
  void Tourner(int ms) {
    // Real time is needed because the launched program is a separate process. ProcessPending is
    // called in short rounds with a sleep between them, so 400 ms gives about forty rounds at
    // most.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fin) {
      desk->ProcessPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ui::Application app;
  ui::Window principale;
  // Held by pointer so that a test can destroy the launcher while its program is still running.
  std::unique_ptr<CLanceurTuteur> lanceur = std::make_unique<CLanceurTuteur>();
  std::vector<unsigned> messages;
};

TEST_F(LanceurTest, MainWindowIsHiddenUntilTheProgramEnds) {
  TempDir d;
  const std::string programme = d.Dir("cours/tutor") + "fra.exe";
  fs::copy_file(VLS_TUTOR_STANDIN, programme);
  ASSERT_TRUE(lanceur->Lancer(programme));
  EXPECT_FALSE(principale.IsWindowVisible());
  EXPECT_FALSE(head->DisplayShown());
  EXPECT_TRUE(lanceur->IsEnCours());
  Tourner(400);
  EXPECT_TRUE(fs::exists(d / "cours/tutor/started"));
  EXPECT_FALSE(principale.IsWindowVisible());  // still running
  // A second launch meanwhile changes nothing.
  EXPECT_TRUE(lanceur->Lancer(programme));
  testsupport::Write(d / "cours/tutor/end", "");
  while (!principale.IsWindowVisible()) desk->PumpMessage();
  EXPECT_TRUE(head->DisplayShown());
  EXPECT_FALSE(lanceur->IsEnCours());
  EXPECT_EQ(ui::Window::GetFocus(), &principale);
  EXPECT_TRUE(messages.empty());
}

// The message is drawn over the program's window: hidden first, the program would wait on a box
// nobody sees.
TEST_F(LanceurTest, ProgramThatCannotStartShowsItsMessageOverTheShownWindow) {
  TempDir d;
  testsupport::Write(d / "tutor/fra.exe", "not a program");  // not executable
  principale.ShowWindow(ui::SW_SHOW);
  std::vector<bool> visibleAuMessage;
  SetRepondeurMessages([&](const MessageMontre& m) {
    messages.push_back(m.numero);
    // Sampled while the message is up; checking after Lancer returns would miss a window that was
    // hidden during the message and shown later.
    visibleAuMessage.push_back(principale.IsWindowVisible() && head->DisplayShown());
    return 1;
  });
  // Three ways to fail: a file that is not executable, a relative path and a missing file. Each
  // must give exactly one message, which is why both lists are cleared on every round.
  for (const std::string& p : {d / "tutor/fra.exe", std::string("tutor/fra.exe"), d / "tutor/none.exe"}) {
    SCOPED_TRACE(p);
    visibleAuMessage.clear();
    messages.clear();
    EXPECT_FALSE(lanceur->Lancer(p));
    EXPECT_EQ(messages, std::vector<unsigned>{CLanceurTuteur::kTexteEchec});
    EXPECT_EQ(visibleAuMessage, std::vector<bool>{true});
    EXPECT_TRUE(principale.IsWindowVisible());
    EXPECT_TRUE(head->DisplayShown());
    EXPECT_FALSE(lanceur->IsEnCours());
  }
  // With the launcher's own hooks: a file that cannot be run never takes the window away.
  std::vector<std::string> vus;
  // The hooks record the order of events. A hide followed by a show would leave the same final
  // state as no hide at all, and only this list tells them apart.
  lanceur->SetHooks({[&] { vus.push_back("hide"); }, [&] { vus.push_back("show"); }});
  SetRepondeurMessages([&](const MessageMontre&) {
    vus.push_back("message");
    return 1;
  });
  EXPECT_FALSE(lanceur->Lancer(d / "tutor/fra.exe"));
  EXPECT_EQ(vus, (std::vector<std::string>{"message"}));
}

TEST_F(LanceurTest, LeavingWhileTheProgramRunsDoesNotWaitForIt) {
  TempDir d;
  const std::string programme = d.Dir("tutor") + "ang.exe";
  fs::copy_file(VLS_TUTOR_STANDIN, programme);
  ASSERT_TRUE(lanceur->Lancer(programme));
  const auto debut = std::chrono::steady_clock::now();
  lanceur.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
  // The program outlives its launcher, so the test has to end it.
  testsupport::Write(d / "tutor/end", "");
}

}  // namespace
