// The pronunciation list box: items drawn at known pixels with fixed-advance faces, and the box
// driven by scripted mouse and keys on the headless display.
#include "speech/phonetic/PrononciationListBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "speech/phonetic/CodePhonetique.h"
#include "speech/phonetic/Phonetic.h"
#include "tests/support/BureauTest.h"

namespace {

constexpr gfx::Color kBlanc = gfx::RGB(255, 255, 255);
constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);
constexpr gfx::Color kVert = kCouleurPhonetique;
// On the sun-coloured selection the letters take a darker green that stands out from it.
constexpr gfx::Color kVertChoisi = kCouleurPhonetiqueChoisie;
constexpr gfx::Color kSoleil = gfx::RGB(255, 209, 102);  // the look's selection colour
constexpr int kHauteurItem = 20;

bool Proche(gfx::Color a, gfx::Color b) {
  auto d = [](int x, int y) { return std::abs(x - y) <= 8; };
  return d(gfx::GetRValue(a), gfx::GetRValue(b)) && d(gfx::GetGValue(a), gfx::GetGValue(b)) &&
         d(gfx::GetBValue(a), gfx::GetBValue(b));
}

// The chooser's screen as the box sees it: it records the commands and mouse moves it is sent,
// and answers WM_SETCURSOR from the cursor set as the screens do.
class Parent : public ui::Window {
 public:
  bool OnSetCursor(ui::Window*, ui::UINT, ui::UINT) override { return CurseurGlobal().SurSetCursor(); }
  struct Recu {
    ui::UINT msg;
    ui::WPARAM w;
    ui::LPARAM l;
  };
  std::vector<Recu> recus;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_COMMAND || msg == ui::WM_MOUSEMOVE) recus.push_back({msg, w, l});
    return Window::WindowProc(msg, w, l);
  }
};

class ListBox : public ::testing::Test, public BureauTest {
 protected:
  void SetUp() override {
    SetPoliceFactory(FacesAAvanceFixe());
    SetLargeurEcranPolices(640);
    Ouvrir({640, 480});
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 640, 480}));
    // Font 9: 16 pixels high, 8 a character; the phonetic face 15: 12 high, 6 a character.
    TheTablePolices()[9].Creer(false, FaceEntry{"Arial", 1.0f, 0}, 12, false, false, false);
    TheTablePolices()[15].Creer(true, FaceEntry{"Lumephont", 1.0f, 0}, 9, false, false, false);
    SupprimerPhonetiqueGlobal();
  }
  void TearDown() override {
    parent.DestroyWindow();
    Fermer();
    SetPoliceFactory(nullptr);
    SupprimerPhonetiqueGlobal();
    CurseurGlobal().FinControle();
  }
  void Clic(gfx::Point p) {
    clock.Advance(1000);
    head->Click(p);
    desk->ProcessPending();
  }
  gfx::Color Ecran(int x, int y) {
    gfx::Canvas c(desk->Framebuffer());
    return c.GetPixel(x, y);
  }

  Parent parent;
};

struct Attendu {
  int x;
  gfx::Color c;
};
struct CasItem {
  const char* quoi;
  const char* texte;
  bool phonetique;
  bool table;
  ui::UINT etat;
  gfx::Color fond;
  std::vector<Attendu> points;  // on the row y = 7, inside every glyph box
};

class Item : public ListBox, public ::testing::WithParamInterface<CasItem> {};

// Glyph boxes: font 9 from x to x + 6, rows 3 to 13; font 15 from x to x + 4, rows 5 to 12.
const CasItem kItems[] = {
    {"marked phoneme and word", "%12 t_a_ble", true, true, 0, kBlanc,
     // the two-character symbol of row 12 in the phonetic face at 20 and 26; the word from 60.
     {{22, kVert}, {28, kVert}, {33, kBlanc}, {62, kNoir}, {70, kVert}, {78, kNoir}, {86, kNoir}, {94, kNoir},
      {101, kBlanc}}},
    {"unmarked phoneme in font 9", "12 t_a_ble", true, true, 0, kBlanc,
     {{22, kVert}, {30, kVert}, {33, kVert}, {62, kNoir}, {70, kVert}, {78, kNoir}}},
    {"a number alone is drawn as it is", "12", true, true, 0, kBlanc,
     {{22, kVert}, {30, kVert}, {38, kBlanc}, {62, kBlanc}}},
    {"empty parts between underscores", "3 __a__b", true, true, 0, kBlanc,
     // parts "", "", "a", "", "b": a at an even place (black), b also even
     {{62, kNoir}, {70, kNoir}, {78, kBlanc}}},
    {"plain mode draws the whole text", "12 t_a", false, true, 0, kBlanc,
     {{22, kNoir}, {30, kNoir}, {38, kBlanc}, {46, kNoir}, {54, kNoir}, {62, kNoir}}},
    {"without a table the first part is the whole text", "%12 t_a", true, false, 0, kBlanc,
     {{22, kVert}, {28, kVert}, {34, kBlanc}, {40, kVert}, {46, kVert}, {52, kVert}, {62, kBlanc}}},
    {"selected item", "12", true, true, ui::ODS_SELECTED, kSoleil, {{22, kVertChoisi}, {45, kSoleil}}},
    // After a click or an arrow key the box has the focus: the selection must still show.
    {"selected item with the focus", "12", true, true, ui::ODS_SELECTED | lb::ODS_FOCUS, kSoleil,
     {{22, kVertChoisi}, {45, kSoleil}}},
};

TEST_P(Item, DrawnAtKnownPixels) {
  const CasItem& c = GetParam();
  std::unique_ptr<CPrononciationListBox> box;
  if (c.table) {
    box = std::make_unique<CPrononciationListBox>();
    ASSERT_NE(GetPhonetiqueGlobal(), nullptr);
    ASSERT_EQ(PhonetiqueVersUtf8(GetPhonetiqueGlobal()->GetAPI(12)), "ɑː");
  } else {
    box = std::make_unique<CPrononciationListBox>();
    SupprimerPhonetiqueGlobal();
  }
  ASSERT_TRUE(box->Creer(&parent, kHauteurItem, 1201, c.phonetique));
  box->AddString(c.texte);
  gfx::Img img(200, kHauteurItem, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), gfx::RGB(1, 2, 3));
  ui::DRAWITEMSTRUCT d;
  d.itemID = 0;
  d.itemState = c.etat;
  d.hDC = &dc;
  d.rcItem = {0, 0, 200, kHauteurItem};
  d.itemAction = ui::ODA_DRAWENTIRE;
  box->DrawItem(&d);
  EXPECT_EQ(dc.GetPixel(1, 1), c.fond) << c.quoi;
  EXPECT_EQ(dc.GetPixel(199, 19), c.fond) << c.quoi;
  for (const Attendu& a : c.points) EXPECT_EQ(dc.GetPixel(a.x, 7), a.c) << c.quoi << " at x " << a.x;
  // Only drawing and selection requests paint.
  dc.FillSolidRect(img.GetRect(), gfx::RGB(1, 2, 3));
  d.itemAction = lb::ODA_FOCUS;
  box->DrawItem(&d);
  EXPECT_EQ(dc.GetPixel(1, 1), gfx::RGB(1, 2, 3)) << c.quoi;
}

INSTANTIATE_TEST_SUITE_P(Items, Item, ::testing::ValuesIn(kItems));

TEST_F(ListBox, CreatedHiddenSortedAndNotifying) {
  CPrononciationListBox box;
  ASSERT_TRUE(box.Creer(&parent, kHauteurItem, 1201, true));
  EXPECT_FALSE(box.IsWindowVisible());
  EXPECT_EQ(box.GetRectInParent(), (gfx::Rect{0, 0, 0, 0}));
  EXPECT_EQ(box.GetItemHeight(), kHauteurItem);
  for (unsigned s : {lb::WS_CHILD, lb::WS_VSCROLL, lb::WS_TABSTOP, lb::LBS_NOTIFY, lb::LBS_SORT,
                     lb::LBS_OWNERDRAWFIXED, lb::LBS_HASSTRINGS, lb::LBS_USETABSTOPS, lb::LBS_DISABLENOSCROLL})
    EXPECT_TRUE(box.GetStyle() & s) << s;
  EXPECT_FALSE(box.GetStyle() & lb::WS_VISIBLE);
  for (const char* t : {"maison", "Arbre", "%12 t_a_ble", "chat"}) box.AddString(t);
  std::vector<std::string> ordre;
  for (int i = 0; i < box.GetCount(); ++i) {
    std::string s;
    box.GetText(i, s);
    ordre.push_back(s);
  }
  EXPECT_EQ(ordre, (std::vector<std::string>{"%12 t_a_ble", "Arbre", "chat", "maison"}));
  // A second box shares the one table.
  CPhonetic* t = GetPhonetiqueGlobal();
  CPrononciationListBox autre;
  EXPECT_EQ(GetPhonetiqueGlobal(), t);
}

TEST_F(ListBox, MouseKeysAndCursor) {
  CPrononciationListBox box;
  ASSERT_TRUE(box.Creer(&parent, kHauteurItem, 1201, true));
  // Placed by the chooser: 5 items fit, the strip of the scroll bar on the right.
  box.MoveWindow(100, 100, 200, 100);
  box.ShowWindow(ui::SW_SHOW);
  for (int i = 1; i <= 8; ++i) box.AddString(std::to_string(i) + " m_o_t");
  desk->ProcessPending();
  EXPECT_TRUE(Proche(Ecran(150, 110), kBlanc));

  // A click selects and tells the parent; the box takes the focus and the item shows selected.
  Clic({150, 130});
  EXPECT_EQ(box.GetCurSel(), 1);
  int selchange = 0;
  for (const auto& r : parent.recus)
    if (r.msg == ui::WM_COMMAND && r.w == ui::MAKEWPARAM(1201, lb::LBN_SELCHANGE)) ++selchange;
  EXPECT_EQ(selchange, 1);
  EXPECT_TRUE(Proche(Ecran(150, 122), kSoleil));
  EXPECT_TRUE(Proche(Ecran(150, 110), kBlanc));
  // Without the focus too.
  parent.SetFocus();
  desk->ProcessPending();
  EXPECT_TRUE(Proche(Ecran(150, 122), kSoleil));
  box.SetFocus();

  struct Touche { int vk; int sel; int haut; } touches[] = {
      {ui::VK_DOWN, 2, 0}, {ui::VK_END, 7, 3}, {ui::VK_DOWN, 7, 3}, {ui::VK_HOME, 0, 0}, {ui::VK_UP, 0, 0},
      {ui::VK_NEXT, 5, 1}};
  for (const auto& t : touches) {
    head->Key(t.vk);
    desk->ProcessPending();
    EXPECT_EQ(box.GetCurSel(), t.sel) << t.vk;
    EXPECT_EQ(box.GetTopIndex(), t.haut) << t.vk;
    // The arrow keys' selection is marked where it went.
    EXPECT_TRUE(Proche(Ecran(150, 100 + (t.sel - t.haut) * kHauteurItem + 5), kSoleil)) << t.vk;
  }

  // Over an item the control holds the cursor with kind 3; the move reaches the parent in its
  // own coordinates.
  CDovraneCursor& c = CurseurGlobal();
  parent.recus.clear();
  Bouger({150, 115});
  EXPECT_TRUE(c.IsControle());
  EXPECT_EQ(c.GetTypeControle(), 3);
  ASSERT_FALSE(parent.recus.empty());
  EXPECT_EQ(parent.recus.back().msg, ui::WM_MOUSEMOVE);
  EXPECT_EQ(ui::GET_X_LPARAM(parent.recus.back().l), 150);
  EXPECT_EQ(ui::GET_Y_LPARAM(parent.recus.back().l), 115);
  // The 2-pixel edge between items is not over an item.
  Bouger({150, 121});
  EXPECT_FALSE(c.IsControle());
  Bouger({150, 125});
  EXPECT_TRUE(c.IsControle());
  // The scroll bar is the non-client part: the record is cleared there too.
  Bouger({295, 125});
  EXPECT_FALSE(c.IsControle());
}

TEST_F(ListBox, TheCursorShown) {
  // The cursor set from files whose hot spot tells their kind (7: busy).
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("lbcur_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < CDovraneCursor::kRessources.size(); ++i) {
    ui::Cursor c(gfx::Img(8, 8, 24), {int(i), 0});
    base::WriteFileAtomic((dir / ("cur" + std::to_string(CDovraneCursor::kRessources[i]) + ".cur")).string(),
                          c.Encode());
  }
  CDovraneCursor& cur = CurseurGlobal();
  {
    ui::Application app;
    cur.Charger(dir.string() + "/");
  }
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(cur.IsCharge());
  auto montre = [&] { return head->CurrentCursor() ? head->CurrentCursor()->Hotspot().x : -1; };
  CPrononciationListBox box;
  ASSERT_TRUE(box.Creer(&parent, kHauteurItem, 1201, true));
  box.MoveWindow(100, 100, 200, 100);
  box.ShowWindow(ui::SW_SHOW);
  box.AddString("1 m_o_t");
  box.AddString("2 m_o_t");
  cur.SetType(4);
  struct Pas { const char* quoi; gfx::Point p; bool attente; int montre; bool controle; } pas[] = {
      {"over an item", {150, 110}, false, 3, true},
      {"below the items", {150, 170}, false, 4, false},
      {"over an item while busy", {150, 130}, true, 7, true},
      {"below the items while busy", {150, 175}, true, 7, false},
      {"back over an item", {150, 130}, false, 3, true},
      {"over the scroll bar", {292, 130}, false, 4, false},
  };
  for (const auto& k : pas) {
    if (k.attente) cur.DebutAttente();
    head->MouseMove(k.p);
    desk->ProcessPending();
    EXPECT_EQ(montre(), k.montre) << k.quoi;
    EXPECT_EQ(cur.IsControle(), k.controle) << k.quoi;
    if (k.attente) cur.FinAttente();
  }
  cur.SetType(0);
}

}  // namespace
