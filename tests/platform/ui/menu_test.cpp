/*
 * Drives popup menus with scripted mouse and keyboard input and checks the command that comes
 * back. Input is queued on head before TrackPopupMenu is called, because that call returns only
 * once the menu has ended. Owner-drawn items have a fixed size, so the tests can work out which
 * item a point hits.
 */
#include "platform/ui/Menu.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui;

namespace {
// Owner-drawn items 10 pixels high; records what it was asked to draw.
class OwnerMenu : public Menu {
 public:
  std::vector<UINT> drawn;
  // Latches: once an item has been drawn selected it stays true for the life of the menu object.
  bool selectedSeen = false;
  void MeasureItem(MEASUREITEMSTRUCT* m) override {
    m->itemWidth = 40;
    m->itemHeight = 10;
  }
  void DrawItem(DRAWITEMSTRUCT* d) override {
    drawn.push_back(d->itemID);
    if (d->itemState & ODS_SELECTED) selectedSeen = true;
    d->hDC->FillSolidRect(d->rcItem, (d->itemState & ODS_SELECTED) ? gfx::RGB(255, 255, 0) : gfx::RGB(0, 0, 255));
  }
};
}  // namespace

TEST_F(UiTest, MenuReturnsTheChosenCommand) {
  Recorder owner;
  owner.SetBackgroundColor(gfx::RGB(0, 0, 0));
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  OwnerMenu m;
  m.AppendMenu(MF_OWNERDRAW, 101, "", 1);
  m.AppendMenu(MF_OWNERDRAW, 102, "", 2);
  m.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 103, "", 3);
  // Items lie at y 5..15, 15..25, 25..35 under the point (5, 5).
  head->MouseMove({10, 18});
  head->MouseDown({10, 18});
  head->MouseUp({10, 18});
  // y 18 falls in 15..25, the second item, hence 102.
  EXPECT_EQ(m.TrackPopupMenu(TPM_RETURNCMD, 5, 5, &owner), 102);
  EXPECT_TRUE(m.selectedSeen);
  EXPECT_FALSE(m.drawn.empty());
  desk->UpdateWindows();
  EXPECT_EQ(desk->Snapshot().GetColor(10, 18), gfx::RGB(0, 0, 0));  // the menu is gone
}

TEST_F(UiTest, MenuGreyedItemAndOutsideClick) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  OwnerMenu m;
  m.AppendMenu(MF_OWNERDRAW, 101, "", 1);
  m.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 103, "", 3);
  head->Click({10, 18});   // greyed: nothing
  head->Click({60, 45});   // outside: dismissed
  // The menu covers x 5..45, y 5..25. Had the greyed click ended it, the result would not show the
  // outside click working.
  EXPECT_EQ(m.TrackPopupMenu(TPM_RETURNCMD, 5, 5, &owner), 0);
}

TEST_F(UiTest, MenuKeysAndPostedCommand) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  Menu m;
  m.AppendMenu(MF_STRING, 201, "One");
  m.AppendMenu(MF_SEPARATOR, 0, "");
  m.AppendMenu(MF_STRING, 202, "Two");
  head->Key(VK_DOWN);
  head->Key(VK_DOWN);  // skips the separator
  head->Key(VK_RETURN);
  // Without TPM_RETURNCMD the result is 1 for success, not the command, which reaches the owner
  // only when pending messages are processed.
  EXPECT_EQ(m.TrackPopupMenu(0, 0, 0, &owner), 1);
  desk->ProcessPending();
  EXPECT_EQ(owner.log.back(), "cmd 202");
}

TEST_F(UiTest, SubMenuOpensOnHover) {
  Recorder owner;
  ASSERT_TRUE(owner.Create(nullptr, {0, 0, 64, 48}));
  OwnerMenu sub;
  sub.AppendMenu(MF_OWNERDRAW, 301, "", 0);
  OwnerMenu m;
  m.AppendPopup(MF_OWNERDRAW, &sub, "", 0);
  m.AppendMenu(MF_OWNERDRAW, 302, "", 0);
  // Main menu at (0,0) 40 wide; its first item opens the sub-menu at x = 40.
  head->MouseMove({5, 5});
  // x 45 is outside the main menu, so 301 is possible only if the hover opened the sub-menu.
  head->Click({45, 5});
  EXPECT_EQ(m.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 301);
  head->Key(VK_ESCAPE);
  EXPECT_EQ(m.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0);
}
