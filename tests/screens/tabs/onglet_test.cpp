// The tabbed screen on a skin that skinc builds (tests/screens/tabs/skins/onglets.txt), inside a
// frame that stands for the main window; input through the headless display, time on a manual
// clock. The pages are small screens that count what the tabbed screen asks of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/archive/Archive.h"
#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/app/AppBase.h"
#include "screens/draw/ConfigEcran.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/tabs/VueAOnglet.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tests/screens/tabs/PeauTest.h"

using namespace peautest;

// ---- pages

// What the last page destroyed had been asked.
struct Bilan {
  // No real count is -1, so these values show that no PageTest has been destroyed yet.
  int arreter = -1, desactiver = -1;
  // Starts true so that a test expecting the window to be gone cannot pass without a page
  // destructor having run.
  bool fenetre = true;
};
// Overwritten by the destructor of each PageTest, PageAutre included, and not reset between tests,
// so read it straight after the destruction of interest.
Bilan g_derniere;

// Counts the calls of the screen chain; keeps one number through the view history.
class PageTest : public CBufferView {
  VLS_DECLARE_DYNCREATE(PageTest)
 public:
  // This body runs before the CBufferView destructor, so IsCreated() still tells whether the page
  // had a window when its deletion began.
  ~PageTest() override { g_derniere = {arreter, desactiver, IsCreated()}; }

  int activer = 0, desactiver = 0, demarrer = 0, arreter = 0, placer = 0;
  // Borrowed, not owned: tests compare this address with the copy the tabbed screen keeps, so it
  // must not be cloned here.
  CContexte* contexte = nullptr;
  bool contexteDonne = false;
  int32_t valeur = 0;
  // What Demarrer answers; a test sets it to false to see whether the tabbed screen passes its
  // page's answer on.
  bool reponseDemarrer = true;
  std::string titre = "page";
  gfx::Rect place;
  gfx::Point origine;

  // The comma operator counts first and then yields true; the base is not called, whereas
  // Desactiver goes on to the base after counting.
  bool Activer() override { return ++activer, true; }
  bool Desactiver() override { return ++desactiver, CBufferView::Desactiver(); }
  bool Demarrer() override { return ++demarrer, reponseDemarrer; }
  bool Arreter() override { return ++arreter, true; }
  void SetContexte(CContexte* c) override {
    contexte = c;
    contexteDonne = true;
  }
  CContexte* GetContexte() override { return contexte; }
  std::string GetTitre() override { return titre; }
  bool IsTraduisible() override { return true; }
  // Notes the arguments as received, before the base can act on them, so a test sees exactly what
  // the tabbed screen passed.
  gfx::Rect Placer(CDibDC* dc, int g, int h, int d, int b, int ox, int oy) override {
    ++placer;
    place = {g, h, d, b};
    origine = {ox, oy};
    return CBufferView::Placer(dc, g, h, d, b, ox, oy);
  }
  // The base part comes first both ways, and valeur follows it; the two branches must keep the
  // same order or the rest of the record is misread. The counters are not stored, so a page read
  // back starts them at 0.
  void Serialize(archive::Archive& ar) override {
    CBufferView::Serialize(ar);
    if (ar.IsStoring())
      ar << valeur;
    else
      ar >> valeur;
  }
};
VLS_IMPLEMENT_SERIAL(PageTest, CBufferView, 1)

class PageAutre : public PageTest {
  // Adds no behaviour, only a runtime class of its own, so the history test can tell that tab 2
  // came back with its own class and not that of tab 1. Page(n) still finds it because it derives
  // from PageTest.
  VLS_DECLARE_DYNCREATE(PageAutre)
};
VLS_IMPLEMENT_SERIAL(PageAutre, PageTest, 1)

// Its window cannot be made.
class PageRefusee : public CVueBase {
  VLS_DECLARE_DYNCREATE(PageRefusee)
 protected:
  // A result of -1 refuses the window. Tests expect a CUserException when the tab is shown, but a
  // plain false from Create when the page came from the history.
  int OnCreate() override { return -1; }
};
VLS_IMPLEMENT_SERIAL(PageRefusee, CVueBase, 1)

// Loads a skin and its sprite 31 at every Placer, as a tabbed screen does: "Page" draws,
// "Absente" does not exist.
class PageSprite : public CVueSprite {
  VLS_DECLARE_DYNCREATE(PageSprite)
 public:
  PageSprite() : CVueSprite("Page") {}
  gfx::Rect Placer(CDibDC* dc, int g, int h, int d, int b, int ox, int oy) override {
    // The base places the view first; the skin is then opened, and only after that can sprite 31
    // be taken from its storage.
    gfx::Rect r = CVueSprite::Placer(dc, g, h, d, b, ox, oy);
    Charger(ConfigEcran()->GetFichierEcran(m_pszNom));
    ChargerSprite(GetStockage(), 31);
    return r;
  }
};
VLS_IMPLEMENT_SERIAL(PageSprite, CVueSprite, 1)

class PageAbsente : public PageSprite {
  VLS_DECLARE_DYNCREATE(PageAbsente)
 public:
  // Replaces the name "Page" given by the base constructor. Placer reads m_pszNom only later, so
  // it looks for a skin that the suite never compiles.
  PageAbsente() { m_pszNom = "Absente"; }
};
VLS_IMPLEMENT_SERIAL(PageAbsente, PageSprite, 1)

// Tabs 9001 ... 9005: two counting pages, one refused window, one tab without page, a page that
// draws its own skin.
class Onglets : public CVueAOnglet {
  VLS_DECLARE_DYNCREATE(Onglets)
 public:
  // Tab n has command 9000 + n. Tab 4 gets no class below, which the tests of refused tabs and
  // damaged histories rely on.
  Onglets() : CVueAOnglet("Onglets", 9001, 9005) {
    SetClassePage(1, VLS_RUNTIME_CLASS(PageTest));
    SetClassePage(2, VLS_RUNTIME_CLASS(PageAutre));
    SetClassePage(3, VLS_RUNTIME_CLASS(PageRefusee));
    SetClassePage(5, VLS_RUNTIME_CLASS(PageSprite));
  }
  using CVueAOnglet::SetClassePage;
  // Null for an empty tab, but also for a page that is no PageTest, such as the PageSprite of tab
  // 5; use GetPage to tell the two apart.
  PageTest* Page(int n) const { return dynamic_cast<PageTest*>(GetPage(n)); }
  std::vector<gfx::Rect> dessinees;
  void DessinerZone(const gfx::Rect* r) override {
    // A null rectangle is written down as the whole client area, so a full redraw also counts as
    // covering the tab strip.
    dessinees.push_back(r ? *r : GetClientRect());
    CVueAOnglet::DessinerZone(r);
  }
};
VLS_IMPLEMENT_SERIAL(Onglets, CVueAOnglet, 1)

// ---- fixture

// The main window: routes commands to its view and writes them down.
class Cadre : public ui::FrameWindow {
 public:
  std::vector<int> commandes;
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // Noted before the base routes it, so a command is seen here even if no view handles it.
    if (msg == ui::WM_COMMAND) commandes.push_back(ui::LOWORD(w));
    return ui::FrameWindow::WindowProc(msg, w, l);
  }
};

class OngletTest : public ::testing::Test {
 protected:
  // Each skin costs a run of the skinc program, so they are compiled once for the suite and the
  // tests share the folder.
  static void SetUpTestSuite() {
    dossier = new cfbtest::ScratchDir;
    Compiler(*dossier, "onglets", "Onglets");
    Compiler(*dossier, "page", "Page");
    // A tabbed skin without its page rectangle.
    Compiler(*dossier, "onglets", "SansUtile", {"utile"});
  }
  static void TearDownTestSuite() {
    delete dossier;
    dossier = nullptr;
  }
  void SetUp() override {
    // The clock goes in first and comes out last in TearDown, so the desktop and the views live
    // wholly under manual time.
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    // The desktop takes over the backend two lines below; this plain pointer is borrowed and is
    // good only until desk is reset.
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{320, 240}, 16, std::move(b));
    config = std::make_unique<ConfigTest>(dossier->path().string());
    // Set before any view is placed, because PageSprite asks ConfigEcran() for the path of its
    // skin. The global keeps a plain pointer, which TearDown clears.
    SetConfigEcran(config.get());
    app = std::make_unique<AppBase>();
    ASSERT_TRUE(cadre.Create(&desk->Root(), {0, 0, 320, 240}, 0, "main"));
    app->m_pMainWnd = &cadre;
    // Same size as the frame and the same 16 bits as the desktop, so buffer and screen coordinates
    // agree in the pixel checks.
    dib.Creer(320, 240, 16);
    ecran = std::make_unique<Onglets>();
  }
  void TearDown() override {
    // The screen goes before the frame that is its parent, and the desktop after both, since their
    // windows live on it.
    ecran.reset();
    cadre.DestroyWindow();
    app.reset();
    SetConfigEcran(nullptr);
    // The cursor is global; ending a wait here keeps a test that failed midway from handing a busy
    // cursor to the next one.
    CurseurGlobal().FinAttente();
    desk.reset();
    base::SetClock(nullptr);
  }
  // What the main window does when it opens the screen.
  void Ouvrir(CVueAOnglet& e, CContexte* contexte) {
    ASSERT_TRUE(e.Create(&cadre, {0, 0, 320, 240}));
    // Tab clicks arrive as commands at the frame, which routes them to its active view; without
    // this line they would not reach the screen.
    cadre.SetActiveView(&e);
    // The place is given before Activer and Demarrer, so the first page has it by the time it is
    // started.
    e.SetContexte(contexte);
    ASSERT_TRUE(e.Activer());
    e.Placer(&dib, 0, 0, 320, 240, 0, 0);
    e.Demarrer();
    desk->ProcessPending();
  }
  void Ouvrir() { Ouvrir(*ecran, nullptr); }
  // A click a second after the last one (not a double click).
  void Cliquer(gfx::Point p) {
    clock.Advance(1000);
    head->MouseMove(p);
    head->Click(p);
    // At most 20 rounds, so an input script that gets stuck ends in a failed check instead of a
    // hang.
    for (int i = 0; i < 20 && !head->ScriptDone(); ++i) desk->ProcessPending();
    desk->ProcessPending();
  }
  gfx::Color Pixel(gfx::Point p) {
    // Pending messages come first because they may change a button's look or invalidate an area;
    // the windows are then painted, and only then is the picture taken.
    desk->ProcessPending();
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(p.x, p.y);
  }
  // Centre of tab button n.
  static gfx::Point Onglet(int n) { return {60 * (n - 1) + 30, 15}; }
  CBoutonDeSprite* Bouton(int n) const { return ecran->GetBouton(9000 + n); }

  static cfbtest::ScratchDir* dossier;
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  std::unique_ptr<ConfigTest> config;
  std::unique_ptr<AppBase> app;
  Cadre cadre;
  CDibDC dib;
  std::unique_ptr<Onglets> ecran;
};
cfbtest::ScratchDir* OngletTest::dossier = nullptr;

// The four looks of a tab button: image set 1 when its tab is not current, set 2 when it is, each
// with a plain and a hovered colour. Compare them through Proche, since the display keeps 16 bits.
constexpr gfx::Color kNormal = gfx::RGB(88, 88, 88), kSelectionne = gfx::RGB(200, 200, 0);
constexpr gfx::Color kSurvoleSelectionne = gfx::RGB(248, 248, 0), kSurvoleNormal = gfx::RGB(120, 120, 120);

// ---- construction and the tables

TEST_F(OngletTest, ConstructionHasOneEmptySlotPerTabAndNoCurrentTab) {
  // Both ends count: 9005 - 9001 + 1 = 5.
  EXPECT_EQ(ecran->GetNombreOnglets(), 5);
  // The current tab is counted from 0, with -1 for none, while GetPage and AfficherOnglet count
  // from 1: after AfficherOnglet(2) this gives 1.
  EXPECT_EQ(ecran->GetOngletCourant(), -1);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(ecran->GetPage(n), nullptr);
  EXPECT_TRUE(ecran->GetRectPage().IsEmpty());
  EXPECT_EQ(ecran->GetContexteGarde(), nullptr);
  EXPECT_TRUE(ecran->IsOnglet());
  // A range given backwards is a screen without tabs.
  CVueAOnglet envers("X", 10, 5);
  // The plain formula would give 5 - 10 + 1 = -4; the count must be 0 instead.
  EXPECT_EQ(envers.GetNombreOnglets(), 0);
  EXPECT_EQ(envers.CreerPage(1), 0);
  // Tab 0 is refused by AfficherOnglet without making page 1 on the side.
  ASSERT_TRUE(ecran->Create(&cadre, {0, 0, 320, 240}));
  EXPECT_FALSE(ecran->AfficherOnglet(0));
  EXPECT_EQ(ecran->GetPage(1), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsAttente());
}

TEST_F(OngletTest, PlacerReadsTheLayoutAndSelectsTheCurrentTabAtEveryLoad) {
  Ouvrir();
  EXPECT_EQ(ecran->GetRectPage(), gfx::Rect(0, 40, 320, 240));
  EXPECT_EQ(ecran->GetRectOnglets(), gfx::Rect(0, 0, 320, 30));
  ASSERT_EQ(ecran->GetBoutons().size(), 5u);
  EXPECT_FALSE(Bouton(1)->IsTestRect()) << "tab buttons hit-test by pixel";
  for (int pass = 0; pass < 2; ++pass) {
    // A second load would show a look applied twice: the current tab must still be at depth 48,
    // two below the 50 of the others, and not at 46.
    if (pass == 1) ecran->Placer(&dib, 0, 0, 320, 240, 0, 0);  // the skin is read again
    ASSERT_EQ(ecran->GetBoutons().size(), 5u);
    EXPECT_EQ(Bouton(1)->GetJeuImages(), 2);
    EXPECT_EQ(Bouton(1)->GetSprite()->GetProfondeur(), 48);
    for (int n = 2; n <= 5; ++n) {
      EXPECT_EQ(Bouton(n)->GetJeuImages(), 1) << n;
      EXPECT_EQ(Bouton(n)->GetSprite()->GetProfondeur(), 50) << n;
    }
  }
  // The page is placed in the page rectangle of the same buffer.
  PageTest* p = ecran->Page(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->place, gfx::Rect(0, 40, 320, 240));
  // The page's origin is the top-left corner of its rectangle within the screen, so the page can
  // draw from (0, 0) of its own.
  EXPECT_EQ(p->origine, gfx::Point(0, 40));
  EXPECT_EQ(p->GetBuffer(), &dib);
  EXPECT_EQ(p->GetParent(), ecran.get());
  EXPECT_EQ(p->GetParentEcran(), ecran.get());
  // Its control number lies outside 9001 ... 9005, so it cannot be taken for a tab button.
  EXPECT_EQ(p->GetDlgCtrlID(), 0u);
  EXPECT_EQ(p->GetRectInParent(), gfx::Rect(0, 40, 320, 240));
  EXPECT_TRUE(p->IsWindowVisible());
  // Zero means that each freeze taken while loading and placing was released again.
  EXPECT_EQ(p->GetGel(), 0);
  EXPECT_EQ(ecran->GetGel(), 0);
  EXPECT_TRUE(Proche(Pixel(Onglet(1)), kSelectionne));
  EXPECT_TRUE(Proche(Pixel(Onglet(2)), kNormal));
}

TEST_F(OngletTest, SkinWithoutPageRectangleIsRefusedWithTheFileName) {
  ASSERT_TRUE(ecran->Create(&cadre, {0, 0, 320, 240}));
  ecran->SetClassePage(1, nullptr);
  try {
    ecran->Charger(ConfigEcran()->GetFichierEcran("SansUtile"));
    FAIL() << "loaded";
  } catch (const base::FileException& e) {
    // The error has to name both the skin file and the entry missing from it.
    EXPECT_NE(e.m_strFileName.find("SansUtile.ECE"), std::string::npos) << e.what();
    EXPECT_NE(e.m_strFileName.find("UTILE"), std::string::npos) << e.what();
  }
  // The freeze count must return to zero on the way out of a throw too.
  EXPECT_EQ(ecran->GetGel(), 0);
}

// ---- showing tabs

TEST_F(OngletTest, FirstShownPageIsActivatedOnceAndLaterOnlyPlacedShownAndStarted) {
  Ouvrir();
  PageTest* p1 = ecran->Page(1);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->activer, 1);
  EXPECT_EQ(p1->demarrer, 1);

  EXPECT_TRUE(ecran->AfficherOnglet(2));
  PageTest* p2 = ecran->Page(2);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->activer, 1);
  EXPECT_EQ(p2->demarrer, 1);
  EXPECT_EQ(p2->placer, 1);
  EXPECT_EQ(p1->arreter, 1);
  EXPECT_FALSE(p1->IsWindowVisible()) << "left: hidden";
  EXPECT_TRUE(p2->IsWindowVisible());
  EXPECT_EQ(ecran->GetOngletCourant(), 1);

  EXPECT_TRUE(ecran->AfficherOnglet(1));
  EXPECT_EQ(p1->activer, 1) << "shown again: not activated again";
  EXPECT_EQ(p1->demarrer, 2);
  EXPECT_EQ(p1->placer, 2);
  EXPECT_EQ(p2->arreter, 1);
  EXPECT_EQ(p2->activer, 1);
  EXPECT_EQ(p1->desactiver, 0) << "a hidden page stays active";
  EXPECT_EQ(p2->desactiver, 0);
  EXPECT_FALSE(CurseurGlobal().IsAttente());

  // The tabbed screen answers its page's start.
  p1->reponseDemarrer = false;
  // Page 1 is current here, so tab 2 is shown first; going back to tab 1 then starts page 1 again
  // and brings out its refusal.
  EXPECT_TRUE(ecran->AfficherOnglet(2));
  EXPECT_FALSE(ecran->AfficherOnglet(1));
}

TEST_F(OngletTest, TabLooksFollowTheCurrentTab) {
  Ouvrir();
  // Drops what Ouvrir drew, so only the drawing caused by the switch is examined.
  ecran->dessinees.clear();
  ecran->AfficherOnglet(2);
  desk->ProcessPending();
  bool bande = false;
  // The union equals z only when z already contains the whole strip: (0, 0, 320, 240) passes,
  // while one button's (0, 0, 60, 30) grows to (0, 0, 320, 30) and does not.
  for (const gfx::Rect& z : ecran->dessinees) bande = bande || z.Union(ecran->GetRectOnglets()) == z;
  EXPECT_TRUE(bande) << "the tab strip is drawn again";
  EXPECT_EQ(Bouton(1)->GetJeuImages(), 1);
  EXPECT_EQ(Bouton(1)->GetSprite()->GetProfondeur(), 50);
  EXPECT_EQ(Bouton(2)->GetJeuImages(), 2);
  EXPECT_EQ(Bouton(2)->GetSprite()->GetProfondeur(), 48);
  EXPECT_TRUE(Proche(Pixel(Onglet(1)), kNormal));
  EXPECT_TRUE(Proche(Pixel(Onglet(2)), kSelectionne));
  // Showing the current tab again keeps one step of each look.
  ecran->AfficherOnglet(2);
  EXPECT_EQ(Bouton(2)->GetJeuImages(), 2);
  // Lowering the depth by 2 on each call would give 46 here.
  EXPECT_EQ(Bouton(2)->GetSprite()->GetProfondeur(), 48);
  EXPECT_EQ(Bouton(1)->GetJeuImages(), 1);
}

TEST_F(OngletTest, ClickOnAnotherTabSwitchesAndOnTheCurrentTabDoesNothing) {
  Ouvrir();
  PageTest* p1 = ecran->Page(1);
  Cliquer(Onglet(2));
  ASSERT_EQ(ecran->GetOngletCourant(), 1) << "the command went main window, view, tab";
  PageTest* p2 = ecran->Page(2);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p1->arreter, 1);
  // The hovered look of the selected set while the pointer stays over it.
  EXPECT_TRUE(Proche(Pixel(Onglet(2)), kSurvoleSelectionne));

  // Taken after the switch, so that the second click is measured by itself.
  const int placer = p2->placer, demarrer = p2->demarrer, arreter = p2->arreter;
  cadre.commandes.clear();
  Cliquer(Onglet(2));
  // Without this check the unchanged counters below could just mean that the click was lost.
  EXPECT_EQ(cadre.commandes, std::vector<int>{9002}) << "the click came through";
  EXPECT_EQ(ecran->GetOngletCourant(), 1);
  EXPECT_EQ(p2->placer, placer);
  EXPECT_EQ(p2->demarrer, demarrer);
  EXPECT_EQ(p2->arreter, arreter);
  EXPECT_EQ(Bouton(2)->GetJeuImages(), 2);
  EXPECT_EQ(Bouton(2)->GetSprite()->GetProfondeur(), 48);

  Cliquer(Onglet(1));
  EXPECT_EQ(ecran->GetOngletCourant(), 0);
  EXPECT_TRUE(Proche(Pixel(Onglet(2)), kNormal));
  EXPECT_TRUE(Proche(Pixel(Onglet(1)), kSurvoleSelectionne));
  // The page begins at y = 40, so this point is below the strip; it also takes the pointer off tab
  // 1.
  Cliquer({160, 100});  // on the page: no tab
  EXPECT_EQ(ecran->GetOngletCourant(), 0);
  EXPECT_TRUE(Proche(Pixel(Onglet(3)), kNormal));
  head->MouseMove(Onglet(3));
  desk->ProcessPending();
  EXPECT_TRUE(Proche(Pixel(Onglet(3)), kSurvoleNormal));
}

TEST_F(OngletTest, PageDrawsIntoTheSameBufferAtItsOwnPlace) {
  Ouvrir();
  EXPECT_TRUE(ecran->AfficherOnglet(5));
  auto* page = dynamic_cast<PageSprite*>(ecran->GetPage(5));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetOrigine(), gfx::Point(0, 40));
  EXPECT_TRUE(Proche(Pixel({160, 150}), gfx::RGB(200, 0, 0)));
  // Sprite 31 of the page at (10, 10) of the page: (10, 50) of the screen.
  EXPECT_TRUE(Proche(Pixel({20, 60}), gfx::RGB(0, 200, 0)));
  // The strip ends at y = 30 and the page begins at y = 40, so y = 35 shows the screen's own
  // background, which the page must not paint over.
  EXPECT_TRUE(Proche(Pixel({160, 35}), gfx::RGB(0, 0, 160))) << "between the strip and the page";
}

// ---- refused tabs and failing pages

TEST_F(OngletTest, TabsOutsideTheTableOrWithoutPageClassAreRefused) {
  Ouvrir();
  ecran->SetClassePage(4, nullptr);
  ecran->SetClassePage(9, VLS_RUNTIME_CLASS(PageTest));  // outside: ignored
  // 4 is inside the range but has no class; 6 is the first number past the end; the negative ones
  // would index before the table.
  for (int n : {4, 6, 99, -1, -1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ecran->CreerPage(n), 0);
    EXPECT_FALSE(ecran->AfficherOnglet(n));
    EXPECT_EQ(ecran->GetPage(n), nullptr);
    EXPECT_EQ(ecran->GetOngletCourant(), 0);
    EXPECT_FALSE(CurseurGlobal().IsAttente());
    // Destroying a page that does not exist must change nothing, even for a number outside the
    // table.
    ecran->DetruirePage(n);
  }
  // A class that is not a screen is no page either.
  ecran->SetClassePage(4, &CContexte::classInfo);
  EXPECT_EQ(ecran->CreerPage(4), 0);
  EXPECT_EQ(ecran->GetPage(0), nullptr);
  // Commands outside the tab range are not the tabbed screen's.
  for (unsigned id : {9000u, 9006u, 0u}) {
    ecran->OnOnglet(id);
    EXPECT_FALSE(ecran->OnCmdMsg(id, nullptr)) << id;
  }
  EXPECT_TRUE(ecran->OnCmdMsg(9004, nullptr)) << "a tab command is handled even when its tab is refused";
  EXPECT_EQ(ecran->GetOngletCourant(), 0);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(ecran->GetPage(n), nullptr);
}

TEST_F(OngletTest, BusyCursorEndsWhenAPageFails) {
  Ouvrir();
  // The window of page 3 cannot be made.
  EXPECT_THROW(ecran->AfficherOnglet(3), CUserException);
  EXPECT_FALSE(CurseurGlobal().IsAttente());
  EXPECT_EQ(ecran->GetPage(3), nullptr);
  EXPECT_EQ(ecran->GetOngletCourant(), 0);
  EXPECT_EQ(ecran->Page(1)->arreter, 0) << "the shown page was not left";
  // Fails the same way a second time: the first failure left no half-made page in the slot that
  // could be returned.
  EXPECT_THROW(ecran->CreerPage(3), CUserException);

  // The skin of page 5 cannot be read.
  ecran->SetClassePage(5, VLS_RUNTIME_CLASS(PageAbsente));
  EXPECT_THROW(ecran->AfficherOnglet(5), base::FileException);
  EXPECT_FALSE(CurseurGlobal().IsAttente());
  // Unlike page 3, this page got its window and failed only while being placed, so it stays in its
  // slot, though its tab was not completed.
  ASSERT_NE(ecran->GetPage(5), nullptr);
  EXPECT_EQ(dynamic_cast<CBufferView*>(ecran->GetPage(5))->GetGel(), 0) << "its freeze was released";
  // The screen still works.
  EXPECT_TRUE(ecran->AfficherOnglet(2));
  EXPECT_EQ(ecran->GetOngletCourant(), 1);
}

// ---- place, forwarding, destruction

TEST_F(OngletTest, PlaceIsClonedKeptAndGivenToEveryPage) {
  CContexte place(12);
  Ouvrir(*ecran, &place);
  ASSERT_NE(ecran->GetContexteGarde(), nullptr);
  // Another address with equal contents: the screen keeps its own clone, so the caller's object
  // may go away.
  EXPECT_NE(ecran->GetContexteGarde(), &place);
  EXPECT_EQ(*ecran->GetContexteGarde(), place);
  // Pages receive the address of the kept copy, not of the caller's object and not a clone each.
  EXPECT_EQ(ecran->Page(1)->contexte, ecran->GetContexteGarde());
  ecran->AfficherOnglet(2);
  EXPECT_EQ(ecran->Page(2)->contexte, ecran->GetContexteGarde());
  // Given again (even its own copy back), page 1 is made current without a second page 1.
  PageTest* p1 = ecran->Page(1);
  // The argument is the kept copy itself, so it has to be cloned before the old one is released;
  // the other order would read freed memory.
  ecran->SetContexte(const_cast<CContexte*>(ecran->GetContexteGarde()));
  EXPECT_EQ(*ecran->GetContexteGarde(), place);
  EXPECT_EQ(ecran->Page(1), p1);
  EXPECT_EQ(ecran->GetOngletCourant(), 0);
  EXPECT_FALSE(ecran->Page(2)->IsWindowVisible());
  // No place: the kept one stays.
  ecran->SetContexte(nullptr);
  EXPECT_EQ(*ecran->GetContexteGarde(), place);
}

TEST_F(OngletTest, ChainCallsGoToTheCurrentPage) {
  Ouvrir();
  PageTest* p1 = ecran->Page(1);
  p1->titre = "un";
  CContexte c(3);
  p1->contexte = &c;
  EXPECT_EQ(ecran->GetTitre(), "un");
  EXPECT_TRUE(ecran->IsTraduisible());
  // The answer comes from the current page and not from the kept place, which was never given in
  // this test.
  EXPECT_EQ(ecran->GetContexte(), &c);
  p1->reponseDemarrer = false;
  EXPECT_FALSE(ecran->Demarrer());
  EXPECT_TRUE(ecran->Arreter());
  EXPECT_EQ(p1->arreter, 1);
  ecran->SetTraductionVisible(true);
  EXPECT_TRUE(ecran->IsTraductionVisible());
  EXPECT_TRUE(p1->IsTraductionVisible());
  ecran->AfficherOnglet(2);
  EXPECT_TRUE(ecran->Desactiver());
  EXPECT_EQ(p1->desactiver, 1);
  // Desactiver reaches the hidden page 1 as well as the current page 2, because hidden pages stay
  // active; Demarrer and Arreter concern the current page alone.
  EXPECT_EQ(ecran->Page(2)->desactiver, 1);
}

TEST_F(OngletTest, DestroyingTheCurrentPageLeavesNoCurrentPageUntilAnotherTabIsShown) {
  Ouvrir();
  ecran->AfficherOnglet(2);
  // Makes the page about to be destroyed the frame's active view, so the frame would be left with
  // a dangling pointer unless the screen takes the role back.
  cadre.SetActiveView(ecran->GetPage(2));
  const int arrets = ecran->Page(2)->arreter;
  ecran->DetruirePage(2);
  EXPECT_EQ(ecran->GetPage(2), nullptr);
  // Destroying the current page stops it once more before it is deactivated and deleted.
  EXPECT_EQ(g_derniere.arreter, arrets + 1);
  EXPECT_EQ(g_derniere.desactiver, 1);
  EXPECT_FALSE(g_derniere.fenetre) << "its window went first";
  EXPECT_EQ(ecran->GetOngletCourant(), -1);
  EXPECT_EQ(cadre.GetActiveView(), ecran.get());
  EXPECT_EQ(ecran->GetTitre(), "");
  EXPECT_FALSE(ecran->IsTraduisible());
  EXPECT_EQ(ecran->GetContexte(), nullptr);
  // With no current page, starting fails but stopping succeeds, so such a screen can still be
  // left.
  EXPECT_FALSE(ecran->Demarrer());
  EXPECT_TRUE(ecran->Arreter());
  ecran->Placer(&dib, 0, 0, 320, 240, 0, 0);
  // The single placing is the one from Ouvrir; page 1 still exists but is hidden and not current.
  EXPECT_EQ(ecran->Page(1)->placer, 1) << "no current page: none placed";
  EXPECT_TRUE(ecran->AfficherOnglet(2));
  // The count of a reused page would be unchanged too, but page 2 was seen to be gone above, so
  // this 1 belongs to a new object.
  EXPECT_EQ(ecran->Page(2)->activer, 1) << "a new page 2";
  EXPECT_EQ(ecran->GetOngletCourant(), 1);
  // Another tab's page goes without touching the current one.
  ecran->DetruirePage(1);
  EXPECT_EQ(ecran->GetPage(1), nullptr);
  EXPECT_EQ(ecran->GetOngletCourant(), 1);
}

// ---- the view history

namespace {
base::Bytes Ecrire(CVueAOnglet& e) {
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(&e);
    // Closed before the bytes are taken from the stream, so that nothing written is still held by
    // the archive.
    ar.Close();
  }
  return flux.Data();
}

std::unique_ptr<Onglets> Lire(const base::Bytes& octets) {
  archive::MemoryStream flux(octets, "UNDO.000");
  archive::Archive ar(flux, archive::Archive::load);
  // Reads as the base screen class and then checks for Onglets; the caller owns the result, which
  // is null if the record holds another class.
  return std::unique_ptr<Onglets>(dynamic_cast<Onglets*>(ar.ReadObject(&CVueBase::classInfo)));
}
}  // namespace

TEST_F(OngletTest, HistoryGivesBackTheSamePagesHiddenAndTheCurrentTab) {
  Ouvrir();
  ecran->Page(1)->valeur = 11;
  ecran->AfficherOnglet(2);
  ecran->Page(2)->valeur = 22;
  ecran->Arreter();
  ecran->Desactiver();
  const base::Bytes octets = Ecrire(*ecran);
  // The original goes first, so the values checked below can only come from the bytes.
  ecran.reset();

  std::unique_ptr<Onglets> lu = Lire(octets);
  ASSERT_NE(lu, nullptr);
  EXPECT_EQ(lu->GetOngletCourant(), 1);
  ASSERT_NE(lu->Page(1), nullptr);
  ASSERT_NE(lu->Page(2), nullptr);
  EXPECT_EQ(lu->Page(1)->GetRuntimeClass(), VLS_RUNTIME_CLASS(PageTest));
  EXPECT_EQ(lu->Page(2)->GetRuntimeClass(), VLS_RUNTIME_CLASS(PageAutre));
  EXPECT_EQ(lu->Page(1)->valeur, 11);
  EXPECT_EQ(lu->Page(2)->valeur, 22);
  for (int n = 3; n <= 5; ++n) EXPECT_EQ(lu->GetPage(n), nullptr);

  // Pages come out of the record without windows; creating the screen creates theirs, all hidden,
  // and Placer then shows the current one.
  ASSERT_TRUE(lu->Create(&cadre, {0, 0, 320, 240}));
  EXPECT_TRUE(lu->Page(1)->IsCreated());
  EXPECT_TRUE(lu->Page(2)->IsCreated());
  EXPECT_FALSE(lu->Page(1)->IsWindowVisible());
  EXPECT_FALSE(lu->Page(2)->IsWindowVisible());
  EXPECT_EQ(lu->Page(1)->GetParent(), lu.get());
  lu->Activer();
  lu->Placer(&dib, 0, 0, 320, 240, 0, 0);
  EXPECT_TRUE(lu->Page(2)->IsWindowVisible());
  EXPECT_FALSE(lu->Page(1)->IsWindowVisible());
  EXPECT_EQ(lu->GetBouton(9002)->GetJeuImages(), 2);
  // The counter started at 0 in the restored page, so this 1 comes from the screen's Activer,
  // which also reaches the hidden page.
  EXPECT_EQ(lu->Page(1)->activer, 1);
  // Written again it is the same.
  lu->Arreter();
  lu->Desactiver();
  // Equal byte for byte: going through windows, placing and a skin load must add nothing to the
  // record.
  EXPECT_EQ(Ecrire(*lu), octets);
}

namespace {
// A history record written by hand: pages as objects, then the current tab.
base::Bytes Fabriquer(uint64_t nombre, const std::vector<CVueBase*>& pages, int32_t courant) {
  archive::MemoryStream flux;
  {
    // Used only for its runtime class, which opens the record; its own pages are not written.
    Onglets modele;
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteClass(modele.GetRuntimeClass());
    // Written as given, not taken from pages.size(), so a record can announce 5 pages and hold 2,
    // as the "cut short" case does.
    ar.WriteCount(nombre);
    for (CVueBase* p : pages) ar.WriteObject(p);
    ar << courant;
    ar.Close();
  }
  return flux.Data();
}
}  // namespace

TEST_F(OngletTest, DamagedHistoryIsRefusedAsAFileError) {
  // These are only written to records and never handed to a screen, so they can live on the stack.
  PageTest a, b;
  PageAutre autre;
  PageSprite sprite;
  struct Cas {
    const char* quoi;
    uint64_t nombre;
    std::vector<CVueBase*> pages;
    int32_t courant;
  };
  // The record read successfully at the end of the test has count 5, page a in tab 1 and current
  // tab 0; the cases depart from it. A current tab of 1 means tab 2, whose slot is empty.
  const Cas cas[] = {
      {"count of four", 4, {&a, nullptr, nullptr, nullptr}, 0},
      {"count of six", 6, {&a, nullptr, nullptr, nullptr, nullptr, nullptr}, 0},
      {"current past the tabs", 5, {&a, nullptr, nullptr, nullptr, nullptr}, 5},
      {"current below -1", 5, {&a, nullptr, nullptr, nullptr, nullptr}, -2},
      {"current without page", 5, {&a, nullptr, nullptr, nullptr, nullptr}, 1},
      {"page of another class", 5, {&sprite, nullptr, nullptr, nullptr, nullptr}, 0},
      {"page on a tab without class", 5, {&a, nullptr, nullptr, &b, nullptr}, 0},
      {"one page in two slots", 5, {&autre, &autre, nullptr, nullptr, nullptr}, 0},
      {"cut short", 5, {&a, nullptr}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Built outside EXPECT_THROW, so an error in writing the record cannot pass for a refusal in
    // reading it.
    const base::Bytes octets = Fabriquer(c.nombre, c.pages, c.courant);
    EXPECT_THROW(Lire(octets), base::FileException);
  }
  // The same writer with sound data reads.
  auto bon = Lire(Fabriquer(5, {&a, nullptr, nullptr, nullptr, nullptr}, 0));
  ASSERT_NE(bon, nullptr);
  EXPECT_NE(bon->Page(1), nullptr);
  EXPECT_EQ(bon->GetOngletCourant(), 0);
}

TEST_F(OngletTest, RestoredPageWhoseWindowCannotBeMadeFailsTheScreensCreation) {
  PageRefusee refusee;
  auto lu = Lire(Fabriquer(5, {nullptr, nullptr, &refusee, nullptr, nullptr}, -1));
  ASSERT_NE(lu, nullptr);
  // Reading succeeds because no window is needed yet, and the -1 says that no tab is current; the
  // refusal comes only with Create.
  ASSERT_NE(lu->GetPage(3), nullptr);
  EXPECT_FALSE(lu->Create(&cadre, {0, 0, 320, 240}));
  // One page that cannot have its window undoes the whole creation, leaving no screen window
  // behind.
  EXPECT_FALSE(lu->IsCreated());
}
