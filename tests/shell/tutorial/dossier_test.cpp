// The folder picker on the headless desktop: the folders it lists, moving through them with keys
// and the mouse, the root it keeps to, and what it answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/tutorial/DirDialog.h"
#include "tests/support/BureauTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The inputs cover both separators. A root such as "C:\" or "/" keeps its separator because
// without it the string would name something else, while "C:\Cours\" loses its last character. The
// empty string must come back empty.
TEST(Dossier, PreselectedPathLosesItsTrailingSeparatorUnlessItIsADriveRoot) {
  const struct {
    const char* chemin;
    const char* attendu;
  } cases[] = {
      {"C:\\", "C:\\"},   {"C:\\Cours\\", "C:\\Cours"}, {"C:\\Cours", "C:\\Cours"}, {"/a/b/", "/a/b"},
      {"/", "/"},         {"", ""},                     {"/ab", "/ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(DossierAPreselectionner(c.chemin), c.attendu) << c.chemin;
}

// The tree is chosen for what a listing has to sort out: "Beta" tells case-blind order from byte
// order, ".cache" and file.txt must not be listed, and gamma has two sub-folders to move between.
class DossierTest : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    Ouvrir({640, 480});
    for (const char* n : {"alpha", "Beta", "gamma/sub", "gamma/autre", ".cache"}) fs::create_directories(d.p / n);
    testsupport::Write(d / "file.txt", "x");
    // The canonical path has its links resolved and no trailing separator, so expected answers can
    // be built by plain appending, as in racine + "/gamma".
    racine = fs::canonical(d.p).string();
  }
  void TearDown() override { Fermer(); }
  testsupport::TempDir d;
  std::string racine;
};

TEST_F(DossierTest, KeysMoveThroughTheFolders) {
  const struct {
    const char* quoi;
    std::string preselection;
    std::vector<int> touches;
    std::string attendu;  // below the root; "" for the root itself
  } cases[] = {
      {"the preselected folder", "/gamma", {}, "/gamma"},
      {"a trailing separator is dropped", "/gamma/", {}, "/gamma"},
      {"into it and down", "/gamma", {ui::VK_RIGHT, ui::VK_DOWN, ui::VK_DOWN}, "/gamma/sub"},
      {"back up selects where it came from", "/gamma/sub", {ui::VK_LEFT}, "/gamma"},
      {"not above the root", "/alpha", {ui::VK_BACK, ui::VK_BACK, ui::VK_HOME}, "/alpha"},
      {"outside the root: the root", "/..", {}, ""},
      {"climbing out through the root: the root", "/alpha/../..", {ui::VK_BACK}, ""},
      {"nothing selected: the current folder", "", {}, ""},
      {"up and down stay in the list", "", {ui::VK_DOWN, ui::VK_UP, ui::VK_UP, ui::VK_END, ui::VK_DOWN}, "/gamma"},
  };
  // Keys are queued before DoModal and played inside its loop, so Return must come last to close
  // the dialog. In the third case Right enters gamma with nothing selected, the first Down selects
  // autre and the second selects sub.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoi);
    CNavigateurDossiers nav(racine, "Choose", c.preselection.empty() ? "" : racine + c.preselection);
    for (int k : c.touches) head->Key(k);
    head->Key(ui::VK_RETURN);
    ASSERT_EQ(nav.DoModal(), ui::IDOK);
    EXPECT_EQ(nav.GetChoix(), racine + c.attendu);
  }
}

TEST_F(DossierTest, ListsOnlyVisibleFoldersInOrder) {
  CNavigateurDossiers nav(racine, "", "");
  head->Key(ui::VK_ESCAPE);
  ASSERT_EQ(nav.DoModal(), ui::IDCANCEL);
  // Byte order would put "Beta" before "alpha".
  EXPECT_EQ(nav.GetSousDossiers(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
  EXPECT_EQ(nav.GetDossierCourant(), racine);
  EXPECT_EQ(nav.GetChoix(), "");
}

TEST_F(DossierTest, MouseOpensAndChooses) {
  CNavigateurDossiers nav(racine, "", "");
  ASSERT_TRUE(nav.Create(nullptr, {140, 110, 500, 370}));
  // Gives a screen point inside row i, counted from 0.
  auto ligne = [&](int i) {
    const gfx::Rect r = nav.RectLigne(i);
    return nav.ClientToScreen(gfx::Point{r.left + 10, r.top + 5});
  };
  head->Click(ligne(2));  // gamma
  head->Click(ligne(2));  // a double click opens it
  head->Pause(1000);
  // The pause keeps this click from pairing with the earlier ones. Its point is computed while the
  // root is still listed; only the row's place matters, and row 1 is sub once gamma is open.
  head->Click(ligne(1));  // sub (after autre)
  head->Key(ui::VK_RETURN);
  ASSERT_EQ(nav.DoModal(), ui::IDOK);
  EXPECT_EQ(nav.GetChoix(), racine + "/gamma/sub");
}

TEST_F(DossierTest, PickerAnswersTheChosenOrTheGivenFolder) {
  CDirDialog dlg;
  dlg.m_strRoot = racine;
  dlg.m_strPath = racine + "/Beta";
  head->Key(ui::VK_RETURN);
  EXPECT_TRUE(dlg.Parcourir());
  EXPECT_EQ(dlg.m_strPath, racine + "/Beta");
  EXPECT_EQ(dlg.m_iImageIndex, 1);
  // Cancelled: the folder given stays.
  head->Key(ui::VK_DOWN);
  // Down has moved the selection off alpha by now, so getting alpha back shows that a cancelled
  // selection is dropped.
  head->Key(ui::VK_ESCAPE);
  EXPECT_EQ(ChoisirDossier(nullptr, racine + "/alpha"), racine + "/alpha");
  // A root that is no folder opens nothing.
  CDirDialog absent;
  absent.m_strRoot = racine + "/none";
  // No key is queued for this call, so nothing scripted would close a dialog here.
  EXPECT_FALSE(absent.Parcourir());
}

}  // namespace
