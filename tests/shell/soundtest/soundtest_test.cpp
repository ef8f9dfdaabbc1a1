// The sound-test dialog: its run steered by Pause, Next, Previous and Stop, a test run twice, a
// test without items, and QUIT while the worker runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "content/data/Glossaire.h"
#include "shell/soundtest/TestDlg.h"
#include "tests/support/BureauTest.h"

namespace {

// Runs the sound-test dialog on a table of small test functions, with its worker on a real thread
// and the message loop turned by the test itself. A table function answers item -1 with its number
// of items; for another index it does that item and notes it in g_faits. g_permis holds the gated
// test back at an item, so that a button can be pressed at a known point of the run. The tests
// then wait on the dialog's lines, newest first, or on the noted items, and compare the order.
std::atomic<int> g_permis{1000};  // items below this index may run
// Guards g_faits, which the worker fills while the test thread reads it.
std::mutex g_mutex;
std::vector<int> g_faits;

void Noter(int item) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_faits.push_back(item);
}
std::vector<int> Faits() {
  std::lock_guard<std::mutex> l(g_mutex);
  return g_faits;
}

int TestGarde(IListeTest* liste, int item) {
  if (item == -1) return 3;
  while (item >= g_permis) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Noted before the line is inserted, so a test that has seen "item 1" also finds 1 in Faits().
  Noter(item);
  liste->InsererEnTete("item " + std::to_string(item));
  return 0;
}
int TestUn(IListeTest*, int item) {
  if (item == -1) return 1;
  Noter(item);
  return 0;
}
int TestVide(IListeTest*, int item) {
  if (item == -1) return 0;
  Noter(item);
  return 0;
}
// The position is the index given to SetChoix: 1 is "one", 2 is "none". The null pair ends the
// table.
const LigneTableTest kTable[] = {{TestGarde, "gated"}, {TestUn, "one"}, {TestVide, "none"}, {nullptr, nullptr}};

class TestDlgTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    g_permis = 1000;
    g_faits.clear();
    Ouvrir({640, 480});
    ASSERT_TRUE(dlg.Create(nullptr, {80, 100, 546, 381}));
    dlg.SendMessage(ui::WM_INITDIALOG);
  }
  void TearDown() override {
    dlg.DestroyWindow();
    Fermer();
  }
  // SendMessage returns once the dialog has handled the click, so a test can check the state on
  // its next line.
  void Commande(ui::UINT id) { dlg.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(int(id), ui::BN_CLICKED)); }
  // The loop runs until `fait` holds (10 s of real time at most).
  bool Jusqua(const std::function<bool()>& fait) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fin) {
      desk->ProcessPending();
      if (fait()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool Ligne(const std::string& s) {
    const auto& v = dlg.GetLignes();
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // The next run has ended and the timer has given the Run button back.
  bool Fin() {
    // The lines of earlier runs stay in the list, so the second run is over when two END lines are
    // there. Call this once for each run started; an extra call waits out the time limit and
    // fails.
    ++fins;
    auto lignes = [&] { return std::count(dlg.GetLignes().begin(), dlg.GetLignes().end(), "END of test"); };
    if (!Jusqua([&] { return lignes() == fins; })) return false;
    // The END line comes before the button changes back, so the timer needs further turns of the
    // loop.
    return Jusqua([&] {
      Attendre(200);
      return dlg.GetTexteRun() == "Run";
    });
  }
  long fins = 0;
  CTestDlg dlg{kTable};
};

TEST_F(TestDlgTest, PauseNextAndPreviousStepThroughTheItems) {
  g_permis = 0;  // item 0 waits
  Commande(CTestDlg::IDC_RUN);
  EXPECT_EQ(dlg.GetTexteRun(), "Stop");
  EXPECT_FALSE(dlg.GetChoix().IsWindowEnabled());
  Commande(CTestDlg::IDC_PAUSE);
  EXPECT_EQ(dlg.GetEtat(), CTestDlg::kPause);
  // With the gate open for all three items, the pause alone keeps item 1 from running.
  g_permis = 1000;
  ASSERT_TRUE(Jusqua([&] { return Ligne("item 0"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // a few paused turns
  EXPECT_EQ(Faits(), std::vector<int>{0});

  Commande(CTestDlg::IDC_NEXT);
  ASSERT_TRUE(Jusqua([&] { return Ligne("item 1"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(Faits(), (std::vector<int>{0, 1}));
  EXPECT_EQ(dlg.GetEtat(), CTestDlg::kPause);

  Commande(CTestDlg::IDC_PREVIOUS);
  // Waits on the count because the line "item 0" is already there from the first pass.
  ASSERT_TRUE(Jusqua([&] { return Faits().size() == 3; }));
  Commande(CTestDlg::IDC_PREVIOUS);  // at item 0: nothing again
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(Faits(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(dlg.GetEtat(), CTestDlg::kPause);

  // Stop during the pause ends the run; the button reads Run again.
  Commande(CTestDlg::IDC_RUN);
  ASSERT_TRUE(Fin());
  EXPECT_TRUE(dlg.GetChoix().IsWindowEnabled());
  EXPECT_EQ(dlg.GetLignes().back(), "gated : 3 items");
  EXPECT_EQ(Faits(), (std::vector<int>{0, 1, 0}));
}

TEST_F(TestDlgTest, ResumedRunGoesToTheEnd) {
  // Closed so that Pause arrives while item 0 is still running; an ungated run could be over
  // before the click.
  g_permis = 0;
  Commande(CTestDlg::IDC_RUN);
  Commande(CTestDlg::IDC_PAUSE);
  g_permis = 1000;
  ASSERT_TRUE(Jusqua([&] { return Ligne("item 0"); }));
  Commande(CTestDlg::IDC_PAUSE);  // running again
  ASSERT_TRUE(Fin());
  EXPECT_EQ(Faits(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dlg.GetLignes(),
            (std::vector<std::string>{"END of test", "item 2", "item 1", "item 0", "gated : 3 items"}));
}

TEST_F(TestDlgTest, OneItemTestRunsItsItemEveryTime) {
  dlg.GetChoix().SetChoix(1);
  for (int fois = 1; fois <= 2; ++fois) {
    SCOPED_TRACE(fois);
    Commande(CTestDlg::IDC_RUN);
    ASSERT_TRUE(Fin());
    // Parentheses matter here: they make `fois` zeros, {0, 0} on the second run, where braces
    // would list the two values.
    EXPECT_EQ(Faits(), std::vector<int>(size_t(fois), 0));
  }
  EXPECT_EQ(std::count(dlg.GetLignes().begin(), dlg.GetLignes().end(), "one : 1 items"), 2);
}

TEST_F(TestDlgTest, TestWithoutItemsRunsNothing) {
  dlg.GetChoix().SetChoix(2);
  Commande(CTestDlg::IDC_RUN);
  ASSERT_TRUE(Fin());
  // TestVide notes whatever index it is given, so an empty list shows it was called for the count
  // alone.
  EXPECT_TRUE(Faits().empty());
  EXPECT_EQ(dlg.GetLignes(), (std::vector<std::string>{"END of test", "none : 0 items"}));
}

TEST_F(TestDlgTest, QuitStopsTheWorkerAndWaitsForIt) {
  g_permis = 0;
  Commande(CTestDlg::IDC_RUN);
  Commande(CTestDlg::IDC_PAUSE);
  ASSERT_TRUE(dlg.IsTravailEnCours());
  // The QUIT click below blocks this thread until the worker ends, so another thread has to open
  // the gate.
  std::thread liberer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_permis = 1000;
  });
  Commande(CTestDlg::IDC_QUIT);  // waits for item 0 to end
  liberer.join();
  EXPECT_FALSE(dlg.IsTravailEnCours());
  EXPECT_FALSE(dlg.IsCreated());
  // The gate is open for items 1 and 2 as well, but the run ends after the item in progress.
  EXPECT_EQ(Faits(), std::vector<int>{0});
  ASSERT_FALSE(dlg.GetLignes().empty());
  EXPECT_EQ(dlg.GetLignes().front(), "END of test");
}

TEST_F(TestDlgTest, EscapeEndsTheModalDialog) {
  CTestDlg modal;
  // Queued beforehand, since DoModal does not return until the dialog closes.
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(modal.DoModal(), ui::IDOK);
  EXPECT_EQ(modal.GetChoix().GetChoix(), 0);  // the first test of the table was chosen
}

// The program's own tests.
struct Lignes : IListeTest {
  std::vector<std::string> v;
  // Puts new lines first, as the dialog's own list does, so front() is the latest.
  void InsererEnTete(const std::string& l) override { v.insert(v.begin(), l); }
};

TEST(SonsTests, TableAndItems) {
  std::vector<std::string> noms;
  for (const LigneTableTest* t = SoundTestTable; t->nom; ++t) noms.push_back(t->nom);
  EXPECT_EQ(noms, (std::vector<std::string>{"Test Glossary sounds (Word by word)", "Dialog sounds (QLA)"}));
  Lignes l;
  EXPECT_EQ(TestSonsDialogue(&l, -1), 3);
  EXPECT_EQ(TestSonsDialogue(&l, 1), 0);
  // Items count from 0 and the line from 1: item 1 of 3 reads 002/003.
  EXPECT_EQ(l.v, std::vector<std::string>{"002/003 : 0"});
  EXPECT_EQ(TestSonsGlossaire(&l, -1), GetGlossaire().GetNbMots());
  EXPECT_EQ(TestSonsGlossaire(&l, 0), 0);  // without a glossary word: only its line
  EXPECT_EQ(l.v.front(), "Play item 1 of " + std::to_string(GetGlossaire().GetNbMots()));
}

}  // namespace
