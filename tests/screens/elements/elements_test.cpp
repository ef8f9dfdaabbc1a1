// The countdown clock and the light-weight controls on real sprite screens loaded from skins that
// skinc builds (tests/screens/tabs/skins): the clock's look from the skin, its ticks and time-up
// through the screen, controls over the screen's sprite buttons. Time on a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "coursedata/lang/ResourceStrings.h"
#include "screens/elements/CtrlSprite.h"
#include "screens/elements/ElementChrono.h"
#include "screens/fonts/Police.h"
#include "screens/tabs/UserException.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tests/screens/tabs/PeauTest.h"

using namespace peautest;

namespace {

// A sprite screen that writes down the zones it draws, the element notifications and WM_CHAR.
class Ecran : public CVueSprite {
 public:
  Ecran() : CVueSprite("Ecran") {}
  std::vector<gfx::Rect> dessinees;
  std::vector<std::pair<CInterfaceControle*, int>> notifications;
  std::vector<std::pair<int, int>> caracteres;
  // A null rectangle stands for the whole client area and is recorded as such, so the tests need
  // not treat it apart.
  void DessinerZone(const gfx::Rect* r) override {
    dessinees.push_back(r ? *r : GetClientRect());
    CVueSprite::DessinerZone(r);
  }
  void OnControle(CInterfaceControle* e, int code) override { notifications.emplace_back(e, code); }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    // Controls report clicks as WM_CHAR, with their number in the first parameter. The message
    // stops here and does not reach the base class.
    if (msg == ui::WM_CHAR) {
      caracteres.emplace_back(int(w), int(l));
      return 0;
    }
    return CVueSprite::WindowProc(msg, w, l);
  }
};

class ElementsTest : public ::testing::Test {
 protected:
  // The skins are built once and shared by the whole suite. The tests only load them, so their
  // order does not matter.
  static void SetUpTestSuite() {
    dossier = new cfbtest::ScratchDir;
    Compiler(*dossier, "chrono", "Chrono");
    // The braces name what is left out of the skin: one background here, then all the backgrounds,
    // then the time bar's rectangle.
    Compiler(*dossier, "chrono", "ChronoSans3117", {"sprite 3117"});
    Compiler(*dossier, "chrono", "ChronoSansFonds", {"sprite"});
    Compiler(*dossier, "chrono", "ChronoSans3114", {"rect 3114"});
    Compiler(*dossier, "controles", "Controles");
  }
  static void TearDownTestSuite() {
    delete dossier;
    dossier = nullptr;
  }
  void SetUp() override {
    // The clock is set before the desktop exists, and the backend receives the same one, so all
    // time in a test comes from it.
    base::SetClock(&clock);
    SetPoliceFactory(FacesAAvanceFixe());
    TheTablePolices().InitialiserInterface(14, 17);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    // Taken before the move below. The desktop then owns the backend, so this pointer is good only
    // until desk is reset.
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{320, 240}, 16, std::move(b));
    dib.Creer(320, 240, 16);
    // The screen needs a window before a clock can be attached to it, since an element refuses a
    // screen without one.
    ASSERT_TRUE(ecran.Create(&desk->Root(), {0, 0, 320, 240}));
    ecran.Placer(&dib, 0, 0, 320, 240, 0, 0);
  }
  void TearDown() override {
    // Repeated here for the caption test, which may stop early on a failed assertion with its
    // language still loaded.
    TheResourceStrings().InitialiserTextesCode("ANG", nullptr);
    // The window goes while its desktop still exists, then the desktop. The global clock pointer
    // is cleared last, because it refers to a member that dies with the fixture.
    ecran.DestroyWindow();
    desk.reset();
    SetPoliceFactory(nullptr);
    base::SetClock(nullptr);
  }
  // As the main window does: the element is attached, then the screen placed.
  void Attacher() {
    ecran.AjouterControle(&chrono);
    ecran.Placer(&dib, 0, 0, 320, 240, 0, 0);
  }
  std::string Peau(const std::string& nom) { return *dossier / (nom + ".ECE"); }
  void Charger(const std::string& nom) {
    // In a helper a failed ASSERT leaves the helper only; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(ecran.Charger(Peau(nom)));
    ecran.Activer();
    desk->ProcessPending();
  }
  gfx::Color Pixel(gfx::Point p) {
    // Queued messages first, since they may ask for repaints, then the painting, then the picture.
    // In another order the snapshot could show the state before the last change.
    desk->ProcessPending();
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(p.x, p.y);
  }
  bool ZoneDessinee(const gfx::Rect& r) const {
    // One drawn zone must hold the whole rectangle; several that cover it together do not count.
    // The far corner is taken one pixel in because right and bottom are excluded.
    for (const gfx::Rect& z : ecran.dessinees)
      if (z.Contains(r.TopLeft()) && z.Contains({r.right - 1, r.bottom - 1})) return true;
    return false;
  }

  static cfbtest::ScratchDir* dossier;
  base::ManualClock clock{100000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  CDibDC dib;
  // Made before the screen and gone after it: the screen keeps a pointer to its elements.
  CElementChrono chrono;
  Ecran ecran;
  CEvenement stop;
};
cfbtest::ScratchDir* ElementsTest::dossier = nullptr;

constexpr gfx::Color kFondEcran = gfx::RGB(0, 0, 160);
// Modes 1 and 2 share one background, hence a single colour for both.
constexpr gfx::Color kFond0 = gfx::RGB(40, 40, 40), kFond12 = gfx::RGB(16, 96, 16), kFond3 = gfx::RGB(96, 16, 96);

// ---- the clock

TEST_F(ElementsTest, ClockReadsItsLayoutAndBackgroundsFromTheSkin) {
  Attacher();
  // Attaching alone creates the clock's window. Its place and its look come later, with the skin.
  ASSERT_TRUE(chrono.IsCreated());
  EXPECT_EQ(chrono.GetParent(), &ecran);
  Charger("Chrono");
  EXPECT_EQ(chrono.GetRect(CChrono::kRectElement), gfx::Rect(100, 180, 300, 220));
  EXPECT_EQ(chrono.GetRect(CChrono::kRectBarreCompteur3), gfx::Rect(110, 185, 210, 195));
  EXPECT_EQ(chrono.GetRect(CChrono::kRectTexteCompteur3), gfx::Rect(220, 185, 290, 195));
  EXPECT_EQ(chrono.GetRect(CChrono::kRectBarreTemps), gfx::Rect(110, 205, 210, 215));
  EXPECT_EQ(chrono.GetRect(CChrono::kRectTexte), gfx::Rect(220, 205, 290, 215));
  EXPECT_EQ(chrono.GetRectInParent(), gfx::Rect(100, 180, 300, 220)) << "the window follows the layout";
  for (int n : {3116, 3117, 3118}) ASSERT_NE(chrono.GetSpriteCharge(n), nullptr) << n;
  // Mode 0 has sprite 3116, modes 1 and 2 share 3117, and mode 3 has 3118.
  EXPECT_EQ(chrono.GetFond(0), chrono.GetSpriteCharge(3116));
  EXPECT_EQ(chrono.GetFond(1), chrono.GetSpriteCharge(3117));
  EXPECT_EQ(chrono.GetFond(2), chrono.GetSpriteCharge(3117));
  EXPECT_EQ(chrono.GetFond(3), chrono.GetSpriteCharge(3118));
  ASSERT_NE(chrono.GetPolice(), nullptr);
  // A negative height in a logical font asks for the height of the characters, not that of the
  // whole cell.
  EXPECT_EQ(chrono.GetPolice()->GetLogFont().lfHeight, -9) << "7 points at a screen 640 wide";
  // Loading again replaces what was read.
  Charger("ChronoSans3117");
  EXPECT_EQ(chrono.GetSpriteCharge(3117), nullptr);
  EXPECT_EQ(chrono.GetFond(1), chrono.GetSpriteCharge(3118)) << "the mode-3 background stands in";
  Charger("ChronoSansFonds");
  // With no sprites at all there is nothing to fall back on, and each mode answers null.
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(chrono.GetFond(mode), nullptr);
}

TEST_F(ElementsTest, ClockWithoutItsTimeBarRectangleFailsTheLoadNamingSkinAndElement) {
  Attacher();
  try {
    ecran.Charger(Peau("ChronoSans3114"));
    FAIL() << "loaded";
  } catch (const base::FileException& e) {
    // The exception carries the skin's file name followed by the number of the element it lacks,
    // so the message points to the entry to look for.
    EXPECT_NE(e.m_strFileName.find("ChronoSans3114.ECE: 3114"), std::string::npos) << e.what();
  }
  // GetGel has to be back at 0 even though the load was left through an exception.
  EXPECT_EQ(ecran.GetGel(), 0);
}

// One row of the drawing table: the arguments for Demarrer, then the colours expected at three
// fixed pixels. A limit of 0 goes with the rows that show no time.
struct CasDessin {
  int mode;
  uint32_t limite, utilise;
  int valeur, total;
  gfx::Color fond;
  bool compteur;          // the counter bar is drawn (green, full)
  gfx::Color temps;       // at the time bar's left end
};

TEST_F(ElementsTest, ClockDrawsItsBackgroundCaptionsAndBarsIntoTheScreen) {
  Attacher();
  Charger("Chrono");
  const gfx::Color vert = gfx::RGB(18, 141, 1), jaune = gfx::RGB(255, 244, 1), orange = gfx::RGB(255, 122, 1),
                   rouge = gfx::RGB(255, 1, 1);
  // The time bar's colour follows the share used: 1000 of 10000 is yellow, 5000 is orange and 9000
  // is red. Green belongs to the counter, so in mode 2 the lower bar is green although no time is
  // set.
  const CasDessin cas[] = {
      {0, 0, 0, 0, 0, kFond0, false, kFond0},
      {1, 10000, 1000, 0, 0, kFond12, false, jaune},
      {1, 10000, 5000, 0, 0, kFond12, false, orange},
      {1, 10000, 9000, 0, 0, kFond12, false, rouge},
      {3, 10000, 5000, 3, 4, kFond3, true, orange},
      {2, 0, 0, 1, 1, kFond12, false, vert},  // mode 2: the counter bar is the lower one
  };
  for (const CasDessin& c : cas) {
    SCOPED_TRACE(c.mode);
    // The last argument asks for a worker thread. With false none runs, so the bars stay where the
    // row puts them.
    chrono.Demarrer(&stop, c.mode, c.limite, c.utilise, c.valeur, c.total, false);
    // Background beside the bars and captions.
    EXPECT_TRUE(Proche(Pixel({105, 218}), c.fond));
    // Two pixels inside the bar's corner at (110, 205): a tenth of its 100 pixels is 10, so the
    // shortest bar tested still covers this point.
    EXPECT_TRUE(Proche(Pixel({112, 207}), c.temps));
    // The upper bar is used in mode 3 only; in the other modes this pixel shows the background.
    EXPECT_TRUE(Proche(Pixel({112, 187}), c.compteur ? vert : c.fond));
    // Ends this run before the next row starts another on the same clock.
    chrono.Arreter(&stop, true);
  }
}

// The captions' words come from the language library the build makes of assets/lang.
TEST_F(ElementsTest, ClockCaptionsAreTheLocalizedTextsRightAligned) {
  // Loaded before the clock is attached and drawn, so that its captions find their words.
  TheResourceStrings().InitialiserTextesCode("ANG", LanguageLibrary::Load(cfbtest::Bin("ANG45.LAN")));
  EXPECT_EQ(ChargerChaine(CElementChrono::kTexteCompteur), "Question");
  EXPECT_EQ(ChargerChaine(CElementChrono::kTexteTemps), "Time");
  Attacher();
  Charger("Chrono");
  // Fixed-advance faces: 4 pixels a character at 7 points, each drawn as a box of 3 columns.
  struct Cas {
    int mode;
    gfx::Rect rect;
    int caracteres;
  };
  const Cas cas[] = {
      {1, {220, 205, 290, 215}, 4},  // "Time"
      {3, {220, 185, 290, 195}, 8},  // "Question", counter caption of mode 3
      {3, {220, 205, 290, 215}, 4},
      {2, {220, 205, 290, 215}, 8},  // mode 2: the counter caption takes the lower place
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.mode);
    chrono.Demarrer(&stop, c.mode, 10000, 0, 0, 0, false);
    // Called only to handle messages and paint; the colour is ignored. One snapshot then serves
    // the whole scan.
    Pixel({0, 0});
    const gfx::Img snap = desk->Snapshot();
    // Starting values that no pixel in the rectangle gives: if no white is found, both checks
    // below fail.
    int gauche = 1000, droite = -1;
    for (int y = c.rect.top; y < c.rect.bottom; ++y)
      for (int x = c.rect.left; x < c.rect.right; ++x)
        if (Proche(snap.GetColor(x, y), gfx::RGB(255, 255, 255))) {
          gauche = std::min(gauche, x);
          droite = std::max(droite, x);
        }
    // "Time" is 4 characters of 4 pixels, so its left edge is 290 - 16 = 274. "Question" takes 32
    // and starts at 258.
    EXPECT_EQ(gauche, c.rect.right - 4 * c.caracteres);
    // The last character's cell is columns 286 to 289, but its box fills only three of them, so
    // the last white column is 288, which is 290 - 2.
    EXPECT_EQ(droite, c.rect.right - 2);
    chrono.Arreter(&stop, true);
  }
  TheResourceStrings().InitialiserTextesCode("ANG", nullptr);
}

TEST_F(ElementsTest, ClockTicksAndTimeUpReachTheScreenThroughTheElement) {
  Attacher();
  Charger("Chrono");
  chrono.Demarrer(&stop, 3, 10000, 2000, 0, 4, false);
  // 2000 used out of 10000 is 0.2.
  EXPECT_NEAR(chrono.GetFractionTemps(), 0.2f, 1e-6);
  // Handles what the start itself asked for, and the record is then emptied, so that only the tick
  // can account for the zones checked below.
  desk->ProcessPending();
  ecran.dessinees.clear();
  // The worker's messages, posted from another thread as it does.
  const ui::Hwnd h = chrono.GetSafeHwnd();
  // Waiting for the thread to end guarantees that the message is queued. It is handled afterwards,
  // by ProcessPending on the test's own thread.
  std::thread([&] { desk->Post(h, WM_CHRONO_TICK, 0, 0); }).join();
  desk->ProcessPending();
  EXPECT_TRUE(ZoneDessinee(chrono.GetRect(CChrono::kRectBarreTemps))) << "a tick repaints the time bar";
  ecran.dessinees.clear();
  // A first parameter of 1 has the whole element repainted, where the check after 0 only asks for
  // the time bar.
  std::thread([&] { desk->Post(h, WM_CHRONO_TICK, 1, 0); }).join();
  desk->ProcessPending();
  EXPECT_TRUE(ZoneDessinee(chrono.GetRect(CChrono::kRectElement)));

  // Ticks only repaint; the screen hears nothing until the time is up.
  EXPECT_TRUE(ecran.notifications.empty());
  std::thread([&] { desk->Post(h, WM_CHRONO_FIN, 1, 0); }).join();
  desk->ProcessPending();
  ASSERT_EQ(ecran.notifications.size(), 1u);
  // The screen receives its elements as CInterfaceControle pointers, so the clock's address is
  // converted to that type before comparing.
  EXPECT_EQ(ecran.notifications[0].first, static_cast<CInterfaceControle*>(&chrono));
  EXPECT_EQ(ecran.notifications[0].second, 0);

  // The counter changes repaint the counter bar of mode 3.
  ecran.dessinees.clear();
  chrono.SetCompteur(&stop, 2, 4);
  desk->ProcessPending();
  EXPECT_TRUE(ZoneDessinee(chrono.GetRect(CChrono::kRectBarreCompteur3)));
  // Time passes only while a worker runs: stopped, the used time comes back.
  clock.Advance(3000);
  // The clock moved on by 3000, yet the answer is the 2000 given at the start, because this run
  // had no worker.
  EXPECT_EQ(chrono.Arreter(&stop, true), 2000u);
}

TEST_F(ElementsTest, DetachedClockHasNoWindowAndNoScreen) {
  Attacher();
  Charger("Chrono");
  // True starts a real worker thread, which detaching must then end.
  chrono.Demarrer(&stop, 1, 5000, 0, 0, 0, true);
  EXPECT_TRUE(chrono.IsWorkerActif());
  ecran.Desactiver();  // detaches the elements
  EXPECT_FALSE(chrono.IsCreated());
  EXPECT_EQ(chrono.GetVue(), nullptr);
  // No worker may outlive the detachment, since the window it posts its messages to is gone.
  EXPECT_FALSE(chrono.IsWorkerActif()) << "the run ended and its worker was joined";
  EXPECT_EQ(chrono.GetProprietaire(), nullptr);
  ecran.dessinees.clear();
  // Repaints the whole screen. The pixel below lay on the clock's background and must now show the
  // screen's own.
  ecran.InvaliderTout();
  desk->ProcessPending();
  EXPECT_FALSE(ecran.dessinees.empty());
  EXPECT_TRUE(Proche(Pixel({105, 218}), kFondEcran)) << "a detached clock draws nothing";
}

TEST_F(ElementsTest, ClockOnAScreenWithoutWindowIsRefused) {
  // Create is not called on this screen. The refusal is an exception, and the element is left
  // without a window.
  Ecran sansFenetre;
  CElementChrono seul;
  EXPECT_THROW(seul.SetVue(&sansFenetre), CUserException);
  EXPECT_FALSE(seul.IsCreated());
}

// ---- the light-weight controls

TEST_F(ElementsTest, PushButtonOverARealSpriteButtonChangesStateAndTellsThePage) {
  Charger("Controles");
  CPageCtrlSprite page(&ecran);
  EXPECT_EQ(page.GetFenetre(), &ecran);
  // A number the skin does not hold gives null, not an empty button.
  EXPECT_EQ(page.GetBouton(4242), nullptr);
  CPushButton bouton(&page, 7001);
  CBoutonDeSprite* sprite = ecran.GetBouton(7001);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(bouton.GetRect(), gfx::Rect(50, 50, 90, 70));
  EXPECT_EQ(bouton.GetEtat(), CPushButton::kNormal);
  // The sprite numbers its states 0 for normal, 1 for pressed, 2 for hovered and 3 for disabled.
  // The table below checks them beside the control's own states.
  EXPECT_EQ(sprite->GetEtat(), 0);

  struct Pas {
    const char* quoi;
    int evenement;  // 0 move, 1 down, 2 up
    gfx::Point p;
    int etat, etatBouton;
    size_t caracteres;
  };
  // Only a release inside sends a character. Dragging out puts the button back to normal at once,
  // so the release at (200, 200) leaves the count at 1.
  const Pas pas[] = {
      {"hover", 0, {60, 60}, CPushButton::kSurvole, 2, 0},
      {"press", 1, {60, 60}, CPushButton::kPresse, 1, 0},
      {"release inside", 2, {60, 60}, CPushButton::kSurvole, 2, 1},
      {"press again", 1, {60, 60}, CPushButton::kPresse, 1, 1},
      {"drag out", 0, {200, 200}, CPushButton::kNormal, 0, 1},
      {"release outside", 2, {200, 200}, CPushButton::kNormal, 0, 1},
  };
  for (const Pas& s : pas) {
    SCOPED_TRACE(s.quoi);
    if (s.evenement == 0) bouton.OnMouseMove(s.p.x, s.p.y, false);
    if (s.evenement == 1) bouton.OnLButtonDown(s.p.x, s.p.y);
    if (s.evenement == 2) bouton.OnLButtonUp(s.p.x, s.p.y);
    EXPECT_EQ(bouton.GetEtat(), s.etat);
    EXPECT_EQ(sprite->GetEtat(), s.etatBouton);
    EXPECT_EQ(ecran.caracteres.size(), s.caracteres);
  }
  // The first parameter is the control's number; the second is 0 for a push button.
  EXPECT_EQ(ecran.caracteres[0], std::make_pair(7001, 0));
  EXPECT_TRUE(Proche(Pixel({70, 60}), gfx::RGB(0, 200, 0)));

  bouton.SetActif(false);
  EXPECT_EQ(sprite->GetEtat(), 3);
  EXPECT_TRUE(Proche(Pixel({70, 60}), gfx::RGB(128, 128, 128)));
  // A disabled button ignores the press and stays disabled until SetActif(true), which brings it
  // back to normal.
  bouton.OnLButtonDown(60, 60);
  EXPECT_EQ(bouton.GetEtat(), CPushButton::kInactif);
  bouton.SetActif(true);
  EXPECT_EQ(sprite->GetEtat(), 0);
  EXPECT_EQ(bouton.GetEtat(), CPushButton::kNormal);
}

TEST_F(ElementsTest, ControlsKeepWorkingWhenThePageLoadsItsSkinAgain) {
  Charger("Controles");
  CPageCtrlSprite page(&ecran);
  CPushButton bouton(&page, 7001);
  Charger("Controles");  // new sprite buttons
  // Looked up again, because the second load made new sprite buttons. The control must reach the
  // new one through its number, not through a pointer kept from the first load.
  CBoutonDeSprite* apres = ecran.GetBouton(7001);
  ASSERT_NE(apres, nullptr);
  bouton.OnMouseMove(60, 60, false);
  EXPECT_EQ(bouton.GetEtat(), CPushButton::kSurvole);
  EXPECT_EQ(apres->GetEtat(), 2) << "the control reaches the button of the new load";
  // A skin without that button: the adapter answers a disabled, hidden, empty button.
  Charger("Chrono");
  EXPECT_EQ(page.GetBouton(7001), nullptr);
  IBoutonCtrl* b = bouton.GetBouton();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetEtat(), 3);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_TRUE(b->GetRect().IsEmpty());
  // With no sprite behind it the adapter accepts changes and drops them, so callers need no test
  // for null and the state still reads 3.
  b->SetEtat(1, 1);
  b->SetPosition({5, 5});
  EXPECT_EQ(b->GetEtat(), 3);
}

TEST_F(ElementsTest, CheckBoxFlipsItsImageSetOnAClickAfterAHover) {
  Charger("Controles");
  CPageCtrlSprite page(&ecran);
  CCheckButton coche(&page, 7002);
  CBoutonDeSprite* sprite = ecran.GetBouton(7002);
  ASSERT_NE(sprite, nullptr);
  EXPECT_FALSE(coche.IsCoche());
  // Here the press itself does the flip, but only once a move has put the control in its hovered
  // state.
  coche.OnLButtonDown(160, 60);
  EXPECT_FALSE(coche.IsCoche()) << "a click needs the hover first";
  coche.OnMouseMove(160, 60, false);
  coche.OnLButtonDown(160, 60);
  EXPECT_TRUE(coche.IsCoche());
  // Image set 2 is the checked look and set 1 the unchecked one. The state within the set, 2 for
  // hovered, is kept apart from it.
  EXPECT_EQ(sprite->GetJeuImages(), 2);
  EXPECT_EQ(sprite->GetEtat(), 2);
  ASSERT_EQ(ecran.caracteres.size(), 1u);
  // The second parameter carries the new check state, 1 for checked.
  EXPECT_EQ(ecran.caracteres[0], std::make_pair(7002, 1));
  // Moves off the box first, so that the pixel read is the normal picture of the checked set and
  // not the hovered one.
  coche.OnMouseMove(300, 10, false);
  EXPECT_TRUE(Proche(Pixel({160, 60}), gfx::RGB(248, 0, 0)));
  coche.SetCoche(false);
  EXPECT_EQ(sprite->GetJeuImages(), 1);
  EXPECT_TRUE(Proche(Pixel({160, 60}), gfx::RGB(0, 0, 248)));
}

TEST_F(ElementsTest, SliderMovesItsKnobButton) {
  Charger("Controles");
  CPageCtrlSprite page(&ecran);
  CSlideButton curseur(&page, 7003, 20, 150, 220, 170);
  CBoutonDeSprite* knob = ecran.GetBouton(7003);
  ASSERT_NE(knob, nullptr);
  struct Cas {
    int valeur, x, lue;
  };
  // Knob 40 wide on a 200-pixel track: x = 20 + q * 200 - 20.
  const Cas cas[] = {{0, 0, 0}, {50, 100, 50}, {100, 200, 100}, {250, 200, 100}, {-5, 0, 0}};
  // 50 puts the knob at 20 + 0.5 * 200 - 20 = 100. Values outside 0 to 100 are brought back to the
  // nearest end, so 250 reads as 100 and -5 as 0.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.valeur);
    curseur.SetValeur(c.valeur);
    EXPECT_EQ(knob->GetPosition().x, c.x);
    // The button and its sprite each hold a position, and both must follow the value.
    EXPECT_EQ(knob->GetSprite()->GetX(), c.x);
    EXPECT_EQ(curseur.GetRect(), gfx::Rect(c.x, 150, c.x + 40, 170));
    EXPECT_EQ(curseur.GetValeur(), c.lue);
  }
  // The last row left the knob over columns 0 to 39, so this pixel is in its middle.
  EXPECT_TRUE(Proche(Pixel({20, 160}), gfx::RGB(0, 200, 0)));
}

}  // namespace
