/*
 * Drives a CDovraneCursor through loading, busy spells, temporary kinds and bad kinds, and checks
 * what the headless display shows after each step. The fixture writes cursor files whose hot spot
 * x is their index, so the hot spot read back from the display names the kind on show. The files
 * must exist before Charger reads them, and Charger loads nothing until a ui::Application exists.
 */
#include <filesystem>

#include "platform/base/File.h"
#include "platform/ui/Frame.h"
#include "screens/draw/DovraneCursor.h"
#include "tests/screens/draw/DrawFixture.h"

namespace {
// Writes the eight cursor files, each a 2 x 2 cursor whose hot spot is its index.
std::string CursorFolder() {
  auto dir = std::filesystem::temp_directory_path() / ("vls-cur-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < CDovraneCursor::kRessources.size(); ++i) {
    ui::Cursor c(gfx::Img(8, 8, 24), {int(i), 0});
    base::WriteFileAtomic((dir / ("cur" + std::to_string(CDovraneCursor::kRessources[i]) + ".cur")).string(), c.Encode());
  }
  return dir.string() + "/";
}
// Answers -1 when the display has no cursor, which no written file can produce, since their hot
// spots start at 0.
int Shown(const ui::HeadlessBackend* head) { return head->CurrentCursor() ? head->CurrentCursor()->Hotspot().x : -1; }
}  // namespace

class CursorTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    dir = CursorFolder();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    DrawTest::TearDown();
  }
  std::string dir;
};

TEST_P(CursorTest, NothingLoadsBeforeTheApplicationExists) {
  CDovraneCursor c;
  c.Charger(dir);
  EXPECT_FALSE(c.IsCharge());
  ui::Application app;
  c.Charger(dir);
  EXPECT_TRUE(c.IsCharge());
  EXPECT_EQ(Shown(head), 0);
}

TEST_P(CursorTest, BusyWinsAndTheNewKindShowsWhenItEnds) {
  ui::Application app;
  CDovraneCursor c;
  c.Charger(dir);
  c.DebutAttente();
  EXPECT_EQ(Shown(head), 7);
  // SetType answers the previous kind, 0, and stores 3 at once; only the display waits for
  // FinAttente.
  EXPECT_EQ(c.SetType(3), 0);
  EXPECT_EQ(Shown(head), 7);
  EXPECT_EQ(c.GetType(), 3);
  c.FinAttente();
  EXPECT_EQ(Shown(head), 3);
}

TEST_P(CursorTest, TemporaryKindAndSetCursorAnswer) {
  ui::Application app;
  CDovraneCursor c;
  c.Charger(dir);
  c.SetType(1);
  c.SetTemporaire(2);
  EXPECT_EQ(Shown(head), 2);
  c.DebutAttente();
  c.FinAttente();  // the temporary kind waits for the next WM_SETCURSOR
  EXPECT_EQ(Shown(head), 7);
  EXPECT_TRUE(c.SurSetCursor());
  EXPECT_EQ(Shown(head), 2);
  c.FinTemporaire();
  EXPECT_EQ(Shown(head), 1);
  const ui::Cursor* before = c.GetAffiche();
  // Afficher hands back the cursor it replaces and leaves the stored kind at 1.
  EXPECT_EQ(c.Afficher(5), before);
  EXPECT_EQ(Shown(head), 5);
  EXPECT_EQ(c.GetType(), 1);
}

TEST_P(CursorTest, KindsOutsideTheSetShowNothing) {
  ui::Application app;
  CDovraneCursor c;
  c.Charger(dir);
  for (int bad : {7, 8, -1, 1000}) {
    // Puts kind 0 back on show, so that each bad kind starts from the same display and the same
    // previous value.
    c.SetType(0);
    EXPECT_EQ(c.SetType(bad), 0);
    EXPECT_EQ(c.GetType(), bad);  // stored
    EXPECT_EQ(Shown(head), 0);
    EXPECT_TRUE(c.SurSetCursor());
    EXPECT_EQ(Shown(head), 0);
    c.DebutAttente();
    c.FinAttente();
    // The stored kind has nothing to show, so the busy cursor stays up after the wait.
    EXPECT_EQ(Shown(head), 7);
    c.SetTemporaire(bad);
    c.FinTemporaire();
    EXPECT_EQ(c.Afficher(bad), nullptr);
    EXPECT_EQ(c.Handle(bad), bad == 7 ? c.Handle(7) : nullptr);
  }
}

TEST_P(CursorTest, MissingCursorFileFallsBackToTheArrow) {
  // Must come after SetUp has written the files and before Charger reads them.
  std::filesystem::remove(dir + "cur140.cur");
  ui::Application app;
  CDovraneCursor c;
  c.Charger(dir);
  ASSERT_NE(c.Handle(3), nullptr);
  EXPECT_EQ(c.Handle(3)->Hotspot(), ui::Cursor::Arrow().Hotspot());
}

INSTANTIATE_TEST_SUITE_P(Depths, CursorTest, ::testing::Values(16));
