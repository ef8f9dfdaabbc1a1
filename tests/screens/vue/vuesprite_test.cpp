// The sprite screen on skins that skinc builds from the manifests of this folder, with pictures
// of plain colours drawn here; input through the headless display, time on a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Bytes.h"
#include "platform/base/Clock.h"
#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "platform/base/FileException.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/app/AppBase.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/fonts/Police.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/vue/FenTexteBt.h"
#include "screens/vue/VueSprite.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/screens/skin/SkinTestSupport.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FenetreCommandes.h"

using namespace cfbtest;

namespace {

constexpr gfx::Color kFond = gfx::RGB(0, 0, 160);
constexpr gfx::Color kCadre = gfx::RGB(255, 255, 255);  // the button pictures' corner: left out
// Indexed by button state: 0 at rest, 1 pressed, 2 hovered, 3 disabled. Tests compare a pixel with
// kEtats[state] to see which picture is shown.
constexpr gfx::Color kEtats[4] = {gfx::RGB(0, 200, 0), gfx::RGB(255, 255, 0), gfx::RGB(255, 0, 255),
                                  gfx::RGB(128, 128, 128)};
// The two frames of the hovered animation. Both differ from kEtats[2], so a pixel tells whether a
// hovered button shows its animation or the still hovered picture.
constexpr gfx::Color kAnime[2] = {gfx::RGB(0, 255, 255), gfx::RGB(255, 128, 0)};
constexpr int kLargeurBouton = 40, kHauteurBouton = 20;

// A button picture: a 2-pixel frame of the left-out colour around a plain fill.
void EcrireBouton(const fs::path& chemin, gfx::Color fill) {
  gfx::Img img(kLargeurBouton, kHauteurBouton, 24);
  gfx::Canvas c(img);
  c.FillSolidRect(img.GetRect(), kCadre);
  // For a button placed at (10,10) the fill covers x 12 to 47 and y 12 to 27. The point (30,20)
  // used by the tests is therefore on the fill, while (11,11) is inside the button's rectangle but
  // on the left-out frame.
  c.FillSolidRect({2, 2, kLargeurBouton - 2, kHauteurBouton - 2}, fill);
  gfx::WritePng(img, chemin);
}

// The skins of the manifests, compiled once for the whole program.
class Skins {
 public:
  // Built at the first call, inside whichever test makes it, so an EXPECT that fails in the
  // constructor is reported by that test. The folder with the compiled skins lasts until the
  // program ends.
  static Skins& Get() {
    static Skins s;
    return s;
  }
  std::string Chemin(const std::string& nom) const { return dir_ / (nom + ".ECE"); }
  // The screen "ecran" whose button 1001 has a pressed picture that cannot be read: in the frame
  // table of its "Image-0", frame 1 ends one byte after it starts.
  std::string PresseIllisible() {
    const std::string chemin = dir_ / "presse.ECE";
    // The damage is done to a copy, as the other tests share the compiled "ecran" skin.
    fs::copy_file(Chemin("ecran"), chemin, fs::copy_options::overwrite_existing);
    cfb::Ref<cfb::Storage> racine, bouton;
    cfb::Ref<cfb::Stream> flux;
    EXPECT_EQ(cfb::OpenFile(chemin, cfb::readWrite | cfb::shareExclusive, racine), cfb::kOk);
    EXPECT_EQ(racine->OpenStorage(u"Bouton-1", cfb::readWrite | cfb::shareExclusive, bouton), cfb::kOk);
    EXPECT_EQ(bouton->OpenStream(u"Image-0", cfb::readWrite | cfb::shareExclusive, flux), cfb::kOk);
    std::vector<uint8_t> octets(size_t(flux->Size()));
    size_t lus = 0;
    flux->Read(octets.data(), octets.size(), &lus);
    // The length at byte 4 counts from byte 4 itself, so a length of 40 puts the frame table at
    // byte 44.
    const uint32_t entete = base::GetU32(octets.data() + 4);
    const size_t table = 4 + entete;
    // The first entry is where frame 0 ends and frame 1 starts. Setting the second to one more,
    // for instance 501 after 500, leaves frame 1 a single byte, and the stream keeps its length.
    base::PutU32(octets.data() + table + 4, base::GetU32(octets.data() + table) + 1);
    // Reading moved the stream to its end; without going back the altered bytes would be written
    // after the old ones.
    flux->Seek(0, cfb::Stream::fromBegin);
    flux->Write(octets.data(), octets.size());
    // The storage was opened for exclusive use. The references go out of scope when the function
    // returns, before the caller loads the file.
    EXPECT_EQ(racine->Commit(), cfb::kOk);
    return chemin;
  }

 private:
  Skins() {
    gfx::Img fond(200, 150, 24);
    gfx::Canvas(fond).FillSolidRect(fond.GetRect(), kFond);
    gfx::WritePng(fond, dir_ / "fond.png");
    const char* noms[4] = {"n.png", "p.png", "h.png", "d.png"};
    // The pictures must exist before skinc runs below, since the manifests are compiled into skins
    // from them.
    for (int i = 0; i < 4; ++i) EcrireBouton(dir_ / noms[i], kEtats[i]);
    EcrireBouton(dir_ / "a1.png", kAnime[0]);
    EcrireBouton(dir_ / "a2.png", kAnime[1]);
    const std::string source = testsupport::DossierSources() + "/tests/screens/vue/";
    for (const char* m : {"ecran", "page", "aide", "texte"}) {
      fs::copy_file(source + m + ".txt", dir_ / (std::string(m) + ".txt"), fs::copy_options::overwrite_existing);
      const int rc = RunCommand(Quote(Bin("skinc")) + " " + Quote(dir_ / (std::string(m) + ".txt")) + " " +
                                Quote(Chemin(m)));
      EXPECT_EQ(rc, 0) << m;
    }
  }
  ScratchDir dir_;
};

// The application as the screens see it: refuses command 1002, records help requests, offers a
// right-click menu with the two help entries and one command.
class AppTest : public AppBase {
 public:
  // Pairs of help topic and help command, in the order WinHelp receives them.
  std::vector<std::pair<uint32_t, unsigned>> aides;
  int menus = 0;
  // The refusal makes button 1002 start in state 3 when a screen loads, which gives the tests a
  // disabled button without any further call.
  bool IsCommandEnabled(const std::string&, unsigned commande, CVueBase*) override { return commande != 1002; }
  ui::Menu* CreerMenuContextuel(int, int, ui::Window*, CVueBase*, std::vector<ui::Menu*>& aSupprimer) override {
    ++menus;
    auto* m = new ui::Menu();
    // The order of the entries matters: tests choose one by the number of Down keys, one for the
    // context help, two for the help and three for command 777.
    m->AppendMenu(ui::MF_STRING, ID_CONTEXT_HELP, "What is this?");
    m->AppendMenu(ui::MF_STRING, ID_HELP, "Help");
    m->AppendMenu(ui::MF_STRING, 777, "Command");
    // The menu is handed over through this list for the caller to delete, so it is not freed here.
    aSupprimer.push_back(m);
    return m;
  }
  void WinHelp(uint32_t donnee, unsigned commande) override { aides.emplace_back(donnee, commande); }
};

// Stands for the main window: keeps the commands it receives.
using Principale = FenetreCommandes;

// Sets up a 320 by 240 desktop at 16 bits with the sprite screen in its top left 200 by 150 pixels
// and a plain window below it. Mouse and keys enter through head, time moves by hand, and results
// are read from the button states, the display and the commands kept by principale.
class VueSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Skins::Get();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{320, 240}, 16, std::move(b));
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&desk->Root(), {0, 0, 320, 240}, 0, "main", false));
    // The screen's button commands arrive at the application's main window, so
    // principale.commandes is where the tests look for them.
    app->m_pMainWnd = &principale;
    // Something beside the screen, as the tool bar is.
    ASSERT_TRUE(barre.Create(&desk->Root(), {0, 150, 320, 240}));
    dib.Creer(320, 240, 16);
    ASSERT_TRUE(ecran.Create(&desk->Root(), {0, 0, 200, 150}));
    ecran.Placer(&dib, 0, 0, 200, 150, 0, 0);
  }
  // The windows go before the desktop that holds them, and the clock last, because the backend was
  // built with its address.
  void TearDown() override {
    ecran.DestroyWindow();
    barre.DestroyWindow();
    principale.DestroyWindow();
    app.reset();
    desk.reset();
    base::SetClock(nullptr);
  }
  // Loading and activating are separate steps, and the pending messages are then processed so the
  // first drawing is done. A failed ASSERT in here ends this helper, not the test that called it.
  void Charger(const std::string& nom = "ecran") {
    ASSERT_TRUE(ecran.Charger(Skins::Get().Chemin(nom)));
    ASSERT_TRUE(ecran.Activer());
    desk->ProcessPending();
  }
  // Moves the mouse there and lets the screen see it.
  void Vers(gfx::Point p) {
    head->MouseMove(p);
    desk->ProcessPending();
  }
  // The clock jumps once by the whole delay and the messages are processed afterwards. Tests that
  // follow a timer step by step therefore call this with 100 ms at a time.
  void Tick(int ms) {
    clock.Advance(ms);
    desk->ProcessPending();
  }
  // The colour shown at `p`, and the one `c` becomes on this 16-bit display.
  gfx::Color Pixel(gfx::Point p) {
    desk->ProcessPending();
    // Two stages have to run before the snapshot: the screen's own messages, then the update of
    // the windows on the display.
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(p.x, p.y);
  }
  static gfx::Color Vu(gfx::Color c) {
    // Writes the colour into a one-pixel 16-bit image and reads it back, so the expected value
    // goes through the same loss of colour bits as the display. Comparing with the plain constant
    // could fail for values such as the 160 in kFond.
    gfx::Img i(1, 1, 16);
    i.SetValue(0, 0, i.ValueOf(c));
    std::vector<uint8_t> rgb = i.ToRgb();
    return gfx::RGB(rgb[0], rgb[1], rgb[2]);
  }

  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  std::unique_ptr<AppTest> app;
  Principale principale;
  ui::Window barre;
  CDibDC dib;
  CVueSprite ecran;
};

}  // namespace

TEST_F(VueSpriteTest, ButtonsLoadUntilTheFirstGapAndARefusedCommandStartsDisabled) {
  Charger();
  ASSERT_EQ(ecran.GetBoutons().size(), 2u) << "Bouton-3 is missing, so Bouton-4 is never read";
  EXPECT_EQ(ecran.GetBoutons()[0]->GetId(), 1001);
  EXPECT_EQ(ecran.GetBoutons()[1]->GetId(), 1002);
  EXPECT_EQ(ecran.GetBouton(1004), nullptr);
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 0);
  EXPECT_EQ(ecran.GetBouton(1002)->GetEtat(), 3);
  EXPECT_EQ(ecran.GetBouton(1001)->GetIdTexte(), 501);
  EXPECT_EQ(ecran.GetBouton(1001)->GetJeuImages(), 1);
  // Each button is a sprite numbered by its command, drawn over the background.
  EXPECT_EQ(ecran.GetSprite(1002), ecran.GetBouton(1002)->GetSprite());
  EXPECT_EQ(ecran.GetBoutonAuPoint(30, 20), ecran.GetBouton(1001));
  EXPECT_EQ(ecran.GetBoutonAuPoint(10, 10), nullptr) << "the frame colour is left out";
  EXPECT_EQ(Pixel({30, 20}), Vu(kEtats[0]));
  EXPECT_EQ(Pixel({80, 20}), Vu(kEtats[3]));
  EXPECT_EQ(Pixel({130, 20}), Vu(kFond));
  EXPECT_EQ(Pixel({10, 10}), Vu(kFond));
  // Loading again empties the screen first, the hover and its hand cursor with it.
  Vers({30, 20});
  // The mouse stays on the button while the screen is loaded again, so the hover refers to a
  // button that is about to be removed. It has to be cleared together with the buttons, or it
  // would point to one that is gone.
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  Charger();
  EXPECT_EQ(ecran.GetBoutonSurvole(), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  EXPECT_EQ(ecran.GetBoutons().size(), 2u);
  EXPECT_EQ(ecran.GetListeSprite().GetCount(), 2u);
  // Loading freezes the screen while it works; a count of 0 shows that each freeze was undone and
  // later changes are drawn again.
  EXPECT_EQ(ecran.GetGel(), 0);
}

TEST_F(VueSpriteTest, PressAndReleaseOnAButtonPostsOneCommand) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  Vers({30, 20});
  EXPECT_EQ(ecran.GetBoutonSurvole(), b);
  head->MouseDown({30, 20});
  desk->ProcessPending();
  EXPECT_EQ(b->GetEtat(), 1);
  EXPECT_EQ(Pixel({30, 20}), Vu(kEtats[1]));
  EXPECT_TRUE(principale.commandes.empty()) << "the command follows the release";
  head->MouseUp({30, 20});
  desk->ProcessPending();
  EXPECT_EQ(principale.commandes, std::vector<int>{1001});
  // The mouse is still over the button after the release, so it goes back to the hovered look and
  // not to the look at rest.
  EXPECT_EQ(b->GetEtat(), 2);

  // Pressed, then released elsewhere: nothing.
  principale.commandes.clear();
  // No time passes unless the clock is moved. Without this second the next press, at the same
  // point, could count as a double click.
  Tick(1000);
  head->MouseDown({30, 20});
  desk->ProcessPending();
  EXPECT_EQ(b->GetEtat(), 1);
  // Leaving with the mouse held down gives up the press: the release happens over the background,
  // no command is sent and the button returns to its look at rest.
  Vers({150, 80});
  head->MouseUp({150, 80});
  desk->ProcessPending();
  EXPECT_TRUE(principale.commandes.empty());
  EXPECT_EQ(b->GetEtat(), 0);

  // A disabled button sends nothing either way.
  Tick(1000);
  Vers({80, 20});
  // A disabled button is still tracked as the hovered one, but its state stays 3, so a hover must
  // not be read as a sign that a button can be clicked.
  EXPECT_EQ(ecran.GetBoutonSurvole(), ecran.GetBouton(1002));
  head->Click({80, 20});
  desk->ProcessPending();
  EXPECT_TRUE(principale.commandes.empty());
  EXPECT_EQ(ecran.GetBouton(1002)->GetEtat(), 3);
}

TEST_F(VueSpriteTest, ButtonWithoutPressedLookSendsOnPress) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  // Hovered, then made inactive: the press cannot show, so the command goes at once.
  Vers({30, 20});
  b->SetVisible(false);
  // No release follows, so the command can come from the press alone.
  head->MouseDown({30, 20});
  desk->ProcessPending();
  EXPECT_EQ(principale.commandes, std::vector<int>{1001}) << "an inactive button sends at once";
}

// The press cannot be shown: the command goes once, at the press, and the button still shows a
// picture (its hovered one, then its normal one).
TEST_F(VueSpriteTest, AnUnreadablePressedPictureSendsOneCommandAndKeepsALook) {
  // Loaded by hand because the fixture's Charger takes the name of a compiled skin, not a path.
  ASSERT_TRUE(ecran.Charger(Skins::Get().PresseIllisible()));
  ASSERT_TRUE(ecran.Activer());
  desk->ProcessPending();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  ASSERT_NE(b, nullptr);
  Vers({30, 20});
  ASSERT_EQ(b->GetEtat(), 2);
  head->MouseDown({30, 20});
  desk->ProcessPending();
  head->MouseUp({30, 20});
  desk->ProcessPending();
  // One entry after both the press and the release: having sent the command at the press, the
  // screen must not send it again at the release.
  EXPECT_EQ(principale.commandes, std::vector<int>{1001});
  EXPECT_EQ(b->GetEtat(), 2);
  ASSERT_NE(b->GetSprite(), nullptr);
  EXPECT_EQ(Pixel({30, 20}), Vu(kAnime[0]));
  Tick(1000);
  Vers({150, 80});
  Tick(1000);
  EXPECT_EQ(b->GetEtat(), 0);
  EXPECT_EQ(Pixel({30, 20}), Vu(kEtats[0]));
}

TEST_F(VueSpriteTest, HoverEndsAtTheNextTickAfterTheMouseLeaves) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  Vers({30, 20});
  EXPECT_EQ(b->GetEtat(), 2);
  EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 3);
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  // Straight onto the bar beside the screen: the screen sees no move.
  Vers({30, 200});
  EXPECT_EQ(b->GetEtat(), 2);
  Tick(100);
  EXPECT_EQ(b->GetEtat(), 2);
  Tick(100);
  EXPECT_EQ(b->GetEtat(), 0);
  EXPECT_EQ(ecran.GetBoutonSurvole(), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  // Hovered by rectangle: the frame of the picture keeps the hover of a button already hovered.
  Vers({30, 20});
  // Two hit tests are at work. Entering a button needs a visible pixel such as (30,20), while
  // staying on it needs only its rectangle, which starts at (10,10). So (11,11) keeps the hover
  // and (5,5) ends it.
  Vers({11, 11});
  EXPECT_EQ(ecran.GetBoutonSurvole(), b);
  Vers({5, 5});
  EXPECT_EQ(ecran.GetBoutonSurvole(), nullptr);
}

TEST_F(VueSpriteTest, HoveredAnimationAndTooltipText) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  // At rest the button shows a still sprite. The change of state replaces the sprite by an
  // animated one, so a pointer taken before the hover must be fetched again.
  EXPECT_EQ(dynamic_cast<CSpriteAnime*>(b->GetSprite()), nullptr);
  Vers({30, 20});
  auto* anime = dynamic_cast<CSpriteAnime*>(b->GetSprite());
  ASSERT_NE(anime, nullptr) << "Ani-0-2 shows in the hovered state";
  EXPECT_EQ(Pixel({30, 20}), Vu(kAnime[0])) << "not frame 2 of Image-0";
  Tick(100);
  EXPECT_EQ(Pixel({30, 20}), Vu(kAnime[1]));
  std::string texte;
  // The WPARAM carries the address of the string to fill. The answer is 1 with a text and 0
  // without one.
  EXPECT_EQ(ecran.SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM(ecran.GetSafeHwnd())), 1);
  EXPECT_FALSE(texte.empty());
  EXPECT_EQ(ecran.GetToolTip().GetAlignement(), 1) << "the screen's tips are centred";
  // The other buttons have no text.
  Vers({80, 20});
  // Filled beforehand to show that an answer of 0 also empties the string, so no text of the
  // previous button is left in it.
  texte = "x";
  EXPECT_EQ(ecran.SendMessage(WM_TOOLTIPTEXT, ui::WPARAM(&texte), ui::LPARAM(ecran.GetSafeHwnd())), 0);
  EXPECT_TRUE(texte.empty());
}

TEST_F(VueSpriteTest, HelpTopicsOfAreasSpritesAndTheScreen) {
  Charger();
  EXPECT_EQ(ecran.GetIdAideEcran(), 100u);
  ASSERT_EQ(ecran.GetZonesAide().size(), 2u);
  struct Cas {
    gfx::Point p;
    uint32_t aide;
    unsigned commande;
  };
  // The help command follows from the topic: one that differs from the screen's own topic, 100, is
  // shown as a popup, while the screen's topic opens with HELP_CONTEXT. The area at (170,120) has
  // the value 100 and so counts as the screen's.
  const Cas cas[] = {
      {{30, 120}, 102, HELP_CONTEXTPOPUP},  // area with a topic of its own
      {{170, 120}, 100, HELP_CONTEXT},      // area whose topic is the screen's
      {{100, 80}, 100, HELP_CONTEXT},       // no area: the screen's topic
  };
  for (const Cas& c : cas) {
    Tick(1000);
    // All the input is queued before any message is processed. The menu opens during
    // ProcessPending and has to find its keys already waiting.
    head->MouseMove(c.p);
    head->MouseDown(c.p, 2);
    head->MouseUp(c.p, 2);
    head->Key(ui::VK_DOWN);  // "What is this?"
    head->Key(ui::VK_RETURN);
    app->aides.clear();
    desk->ProcessPending();
    EXPECT_EQ(ecran.GetTypeClic(), CVueSprite::kClicPoint);
    unsigned commande = 0;
    // Answers for the last point asked about or clicked, so it must be read before another hit
    // test replaces that point.
    EXPECT_EQ(ecran.GetIdAideCourant(commande), c.aide) << c.p.x;
    EXPECT_EQ(commande, c.commande) << c.p.x;
    ASSERT_EQ(app->aides.size(), 1u) << c.p.x;
    EXPECT_EQ(app->aides[0], std::make_pair(c.aide, c.commande));
  }
  // A button's topic by its sprite number.
  EXPECT_EQ(ecran.GetIdAideAuPoint({30, 20}), 101u);
  EXPECT_EQ(ecran.GetTypeClic(), CVueSprite::kClicSprite);
  unsigned commande = 0;
  EXPECT_EQ(ecran.GetIdAideCourant(commande), 101u);
  EXPECT_EQ(commande, HELP_CONTEXTPOPUP);
  EXPECT_EQ(ecran.GetIdAideAuPoint({80, 20}), 100u) << "no topic for 1002: the screen's";
  EXPECT_EQ(ecran.GetIdAideAuPoint({30, 120}), 102u);

  // The help entry and a plain command of the menu.
  head->MouseMove({100, 80});
  head->MouseDown({100, 80}, 2);
  head->MouseUp({100, 80}, 2);
  head->Key(ui::VK_DOWN);
  head->Key(ui::VK_DOWN);
  head->Key(ui::VK_RETURN);
  // A second right click waits behind the keys of the first menu, so one ProcessPending handles
  // both menus in turn. The first ends on the help entry and the second on command 777.
  head->MouseDown({100, 80}, 2);
  head->MouseUp({100, 80}, 2);
  for (int i = 0; i < 3; ++i) head->Key(ui::VK_DOWN);
  head->Key(ui::VK_RETURN);
  app->aides.clear();
  desk->ProcessPending();
  EXPECT_EQ(app->aides, (std::vector<std::pair<uint32_t, unsigned>>{{100, HELP_CONTEXT}}));
  EXPECT_EQ(principale.commandes, std::vector<int>{777});
}

TEST_F(VueSpriteTest, HelpMapsMissingOrWithoutTheScreensTopic) {
  Charger("aide");
  // Control 0 stands for the screen itself in the help map. Without an entry for it the topic
  // falls back to 1.
  EXPECT_EQ(ecran.GetIdAideEcran(), 1u) << "no control-0 entry";
  uint32_t aide = 0;
  EXPECT_TRUE(ecran.ChercherIdAide(5, aide));
  EXPECT_EQ(aide, 200u);
  // Adds a topic for a control that has none. Control 5 already has 200 from the skin, so 300 is
  // dropped; SetIdAideEcran below does replace the value.
  ecran.SetIdAide(5, 300);
  ecran.ChercherIdAide(5, aide);
  EXPECT_EQ(aide, 200u) << "an existing entry stays";
  ecran.SetIdAideEcran(42);
  EXPECT_EQ(ecran.GetIdAideEcran(), 42u);

  // A page without help maps and without a background, inside a loaded screen.
  Charger("ecran");
  // A sprite screen can be the child of another one and borrow its background. IsFondPropre tells
  // the two cases apart: when it is false the picture belongs to the parent, which must stay
  // loaded while the page uses it.
  CVueSprite page;
  ASSERT_TRUE(page.Create(&ecran, {0, 0, 200, 150}));
  page.Placer(&dib, 0, 0, 200, 150, 0, 0);
  ASSERT_TRUE(page.Charger(Skins::Get().Chemin("page")));
  EXPECT_TRUE(page.GetAidesControles().empty());
  EXPECT_TRUE(page.GetZonesAide().empty());
  EXPECT_EQ(page.GetIdAideEcran(), 1u);
  EXPECT_EQ(page.GetFond(), ecran.GetFond()) << "the parent's background";
  EXPECT_FALSE(page.IsFondPropre());
  EXPECT_EQ(page.GetBoutons().size(), 1u);
  // The page lies in the fixture's screen and is a local of this test, so its window is closed
  // before the object goes away.
  page.DestroyWindow();
}

TEST_F(VueSpriteTest, AScreenWithoutBackgroundFailsToLoad) {
  // The same "page" skin loads inside a parent screen that has a background. Here the parent is
  // the desktop's root, there is nothing to borrow, and loading throws.
  EXPECT_THROW(ecran.Charger(Skins::Get().Chemin("page")), base::FileException);
  // The exception leaves in the middle of the load, after the screen was frozen. If the freeze
  // were not undone on that path, the screen would stop drawing for good.
  EXPECT_EQ(ecran.GetGel(), 0) << "the repaint batches end";
  EXPECT_THROW(ecran.Charger(Skins::Get().Chemin("absent")), base::FileException);
  EXPECT_EQ(ecran.GetGel(), 0);
  // Still usable afterwards.
  Charger();
  EXPECT_EQ(ecran.GetBoutons().size(), 2u);
}

TEST_F(VueSpriteTest, CentredButtonKeepsItsPlace) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  // The point is the middle of the button: 100 - 40 / 2 = 80 across and 100 - 20 / 2 = 90 down.
  ecran.CentrerBouton(1001, 100, 100);
  EXPECT_EQ(b->GetSprite()->GetX(), 100 - kLargeurBouton / 2);
  EXPECT_EQ(b->GetSprite()->GetY(), 100 - kHauteurBouton / 2);
  // Every state change builds a new sprite: it must stay where it was put.
  for (int etat : {2, 1, 0, 3}) {
    ASSERT_TRUE(b->SetEtat(etat));
    EXPECT_EQ(b->GetSprite()->GetX(), 80) << etat;
    EXPECT_EQ(b->GetSprite()->GetY(), 90) << etat;
  }
  EXPECT_EQ(Pixel({100, 100}), Vu(kEtats[3]));
  EXPECT_EQ(Pixel({30, 20}), Vu(kFond)) << "nothing left at the old place";
}

TEST_F(VueSpriteTest, SetEtatWithTheCurrentLookDoesNothing) {
  Charger();
  CBoutonDeSprite* b = ecran.GetBouton(1001);
  CSprite* avant = b->GetSprite();
  // Frozen so that zones stay in the list and can be inspected; otherwise the next messages would
  // draw and clear them.
  ecran.Geler();
  desk->ProcessPending();
  EXPECT_TRUE(ecran.GetZones().empty());
  // State 0 of image set 1 is what the button already shows. The call succeeds without building
  // anything, so the sprite pointer stays valid and no zone is marked.
  EXPECT_TRUE(b->SetEtat(0, 1));
  EXPECT_EQ(b->GetSprite(), avant);
  EXPECT_TRUE(ecran.GetZones().empty()) << "nothing marked for repaint";
  // Another state builds a new sprite at the same depth.
  avant->SetProfondeur(7);
  EXPECT_TRUE(b->SetEtat(2, 1));
  EXPECT_NE(b->GetSprite(), nullptr);
  EXPECT_EQ(b->GetSprite()->GetProfondeur(), 7);
  EXPECT_FALSE(ecran.GetZones().empty());
  // An image set that does not exist: false, the button still there.
  EXPECT_FALSE(b->SetEtat(0, 2));
  ecran.Degeler();
  EXPECT_TRUE(b->SetEtat(0, 1));
  EXPECT_EQ(Pixel({30, 20}), Vu(kEtats[0]));
}

TEST_F(VueSpriteTest, SecondImageSetAndCaptionPainter) {
  Charger("aide");
  CBoutonDeSprite* b = ecran.GetBouton(1201);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pixel({40, 70}), Vu(kEtats[0]));
  ASSERT_TRUE(b->SetEtat(0, 2));
  EXPECT_EQ(b->GetJeuImages(), 2);
  EXPECT_EQ(Pixel({40, 70}), Vu(kEtats[2])) << "set 2 swaps the normal and hovered pictures";
  // Each caption replaces the one before; the old painter is freed (the leak checker watches).
  b->SetTexte(0, 0, 40, 20, "One", nullptr);
  CTextePourBt* premier = b->GetPeintre();
  b->SetTexte(2, 2, 38, 18, "Two", nullptr);
  ASSERT_NE(b->GetPeintre(), nullptr);
  EXPECT_EQ(b->GetPeintre()->GetTexte(), "Two");
  // Button and sprite share one painter. When a state change builds a new sprite the painter has
  // to be passed to it, or the caption would vanish with the first hover.
  EXPECT_EQ(b->GetSprite()->GetPeintre(), b->GetPeintre());
  (void)premier;
  ASSERT_TRUE(b->SetEtat(2, 2));
  EXPECT_EQ(b->GetSprite()->GetPeintre(), b->GetPeintre()) << "a new sprite gets the painter";
  // Lets go of the painter and the sprite and takes the sprite out of the screen's list, which is
  // then empty because this was its one sprite.
  b->Detacher();
  EXPECT_EQ(b->GetPeintre(), nullptr);
  EXPECT_EQ(b->GetSprite(), nullptr);
  EXPECT_EQ(ecran.GetListeSprite().GetCount(), 0u);
}

TEST_F(VueSpriteTest, ButtonOperationsOfTheScreen) {
  Charger();
  ecran.DesactiverBoutons();
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 3);
  // Makes no difference between buttons disabled by DesactiverBoutons and those disabled before:
  // 1002 was refused by the application at load and is enabled here as well.
  ecran.ReactiverBoutons();
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 0);
  EXPECT_EQ(ecran.GetBouton(1002)->GetEtat(), 0) << "every disabled button";
  ecran.GetBouton(1001)->SetActif(false);
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 3);
  ecran.GetBouton(1001)->SetActif(true);
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 0);

  // Bringing to the front rotates the list.
  ecran.BoutonAuPremierPlan(1002);
  EXPECT_EQ(ecran.GetListeSprite().GetSprites().front(), ecran.GetBouton(1002)->GetSprite());

  // The button is hovered when it is deleted, so the screen has to forget it as the hovered one
  // too; a pointer left behind would be used at the next mouse move.
  Vers({30, 20});
  ecran.SupprimerBouton(1001);
  EXPECT_EQ(ecran.GetBouton(1001), nullptr);
  EXPECT_EQ(ecran.GetBoutonSurvole(), nullptr);
  EXPECT_EQ(ecran.GetSprite(1001), nullptr);
  EXPECT_EQ(Pixel({30, 20}), Vu(kFond));

  // Deleting a button's sprite through the sprite list leaves the button able to show again.
  ecran.SupprimerSprite(1002);
  // The button learns that its sprite was deleted, so it holds no stale pointer, and SetEtat
  // builds a new sprite from the skin's data.
  EXPECT_EQ(ecran.GetBouton(1002)->GetSprite(), nullptr);
  EXPECT_TRUE(ecran.GetBouton(1002)->SetEtat(3));
  EXPECT_EQ(Pixel({80, 20}), Vu(kEtats[3]));

  // A button that could not be read refuses every state.
  CBoutonDeSprite absent;
  // A failed load leaves the object without screen and sprite, which is what later calls check
  // before they do anything.
  EXPECT_FALSE(absent.Charger(&ecran, ecran.GetStockage(), "Bouton-3"));
  EXPECT_FALSE(absent.SetEtat(0, 1));
  EXPECT_EQ(absent.GetSprite(), nullptr);
  EXPECT_EQ(absent.GetEcran(), nullptr);

  ecran.Vider();
  EXPECT_TRUE(ecran.GetBoutons().empty());
  EXPECT_EQ(ecran.GetListeSprite().GetCount(), 0u);
  // Closing the file is part of emptying the screen. Code that wants to replace a loaded skin file
  // has to call Vider first.
  EXPECT_FALSE(ecran.GetStockage().IsOpen());
  EXPECT_EQ(ecran.GetFond(), nullptr);
}

TEST_F(VueSpriteTest, TextWindowCarriesAButtonInItsMiddle) {
  Charger();
  CFenTexteBt f;
  ASSERT_TRUE(f.Creer({100, 60, 180, 120}, &ecran, 3001, false, nullptr, 1, 1, 0, 1));
  // The last argument replaces the command number in the skin: "Bouton-1" holds 1001 but answers
  // to 4242 here, so it does not clash with the screen's own button. The button is registered with
  // the screen, not just with the text window.
  CBoutonDeSprite* b = f.CreerBouton(ecran.GetStockage(), "Bouton-1", 4242);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(f.CreerBouton(ecran.GetStockage(), "Bouton-2", 4343), b) << "one button per window";
  EXPECT_EQ(b->GetId(), 4242);
  EXPECT_EQ(ecran.GetBouton(4242), b);
  EXPECT_EQ(b->GetSprite()->GetNumero(), 4242);
  // The window spans 100 to 180 by 60 to 120, so its middle is (140,90) and the button starts at
  // (120,80).
  EXPECT_EQ(b->GetSprite()->GetX(), 140 - kLargeurBouton / 2);
  EXPECT_EQ(b->GetSprite()->GetY(), 90 - kHauteurBouton / 2);
  // Takes a position and a size: 60 by 40 at (20,60) has its middle at (50,80). The button follows
  // to (30,70), and the click below aims at that new middle.
  f.Deplacer(20, 60, 60, 40);
  EXPECT_EQ(b->GetSprite()->GetX(), 50 - kLargeurBouton / 2);
  EXPECT_EQ(b->GetSprite()->GetY(), 80 - kHauteurBouton / 2);
  // Its command goes to the main window through the screen's own click handling.
  Vers({50, 80});
  head->Click({50, 80});
  desk->ProcessPending();
  EXPECT_EQ(principale.commandes, std::vector<int>{4242});
  // The name is not looked up while the window has a button, so even a missing "Bouton-9" gives
  // the existing one. After SupprimerBouton the same call fails.
  EXPECT_EQ(f.CreerBouton(ecran.GetStockage(), "Bouton-9", 1), b);
  f.SupprimerBouton();
  EXPECT_EQ(ecran.GetBouton(4242), nullptr);
  EXPECT_EQ(f.CreerBouton(ecran.GetStockage(), "Bouton-9", 1), nullptr) << "no such button";
  ASSERT_NE(f.CreerBouton(ecran.GetStockage(), "Bouton-2", 4343), nullptr);
  f.DestroyWindow();
  EXPECT_EQ(ecran.GetBouton(4343), nullptr) << "destroying the window removes its button";
}

// The class name leads to an object, and the archive keeps enough to build the same class again.
// No desktop exists here, so neither step may need a window.
TEST(VueSprite, MadeFromItsRuntimeClassAndKeptInAnArchive) {
  std::unique_ptr<CVueBase> v(CVueBase::CreerDepuisClasse("CVueSprite"));
  ASSERT_NE(dynamic_cast<CVueSprite*>(v.get()), nullptr);
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    ar.WriteObject(v.get());
    ar.Close();
  }
  // Storing left the stream at its end, so loading has to start again from the beginning.
  flux.Seek(0, archive::Stream::begin);
  archive::Archive ar(flux, archive::Archive::load);
  std::unique_ptr<archive::Object> lu(ar.ReadObject(&CVueBase::classInfo));
  EXPECT_NE(dynamic_cast<CVueSprite*>(lu.get()), nullptr);
}

namespace {
// Little-endian 32-bit values as stream bytes.
base::Bytes Entiers(std::initializer_list<int32_t> v) {
  base::Bytes b;
  // The lowest byte comes first: 1001, which is 0x3E9, becomes E9 03 00 00. The cast to unsigned
  // also gives negative values a defined bit pattern.
  for (int32_t x : v)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(x) >> (8 * i)));
  return b;
}
// A text-window record with the font index `police`.
base::Bytes EnregTexte(uint8_t police) {
  // Seven 32-bit values take 28 bytes and the eight single bytes below bring the record to 36, the
  // length written in its first field. The font index is the third of those single bytes.
  base::Bytes b = Entiers({36, 2001, 0, 10, 100, 150, 140});
  for (uint8_t o : {uint8_t(0), uint8_t(1), police, uint8_t(0), uint8_t(1), uint8_t(0), uint8_t(0), uint8_t(0)})
    b.push_back(o);
  return b;
}
// One damaged skin and what should remain of it. The bytes in octets take the place of the named
// stream's whole content.
struct Degat {
  const char* nom;
  const char* stockage;  // "" = the root
  const char* flux;
  base::Bytes octets;
  size_t boutons;        // buttons loaded
  bool aides;            // help topics kept
  bool echec;            // the load fails
};
}  // namespace

TEST_F(VueSpriteTest, DamagedPartsOfASkin) {
  // Damage is handled by kind. A bad help stream empties both help maps but keeps the buttons. A
  // bad button ends the button list at that point, so damage to "Bouton-1" leaves none, although
  // "Bouton-2" is sound, and damage to "Bouton-2" leaves one. A bad text window or background
  // makes the whole load fail.
  const Degat degats[] = {
      {"help count past the stream", "MAPID", "MCTRL", Entiers({1000, 0, 1}), 2, false, false},
      {"short area record", "MAPID", "VRECT", Entiers({2, 0, 0, 10, 10, 5}), 2, false, false},
      {"short button info", "Bouton-2", "Info", base::Bytes(23, 0), 1, true, false},
      {"button without image set", "Bouton-1", "Info", Entiers({24, 1001, 0, 10, 10, 0}), 0, true, false},
      {"text window with a font outside the table", "", "Texte1", EnregTexte(99), 2, true, true},
      {"damaged background", "", "IMAGE", base::Bytes(40, 'Z'), 2, true, true},
  };
  ScratchDir dir;
  for (const Degat& d : degats) {
    ecran.Vider();  // the screen holds its file open
    const std::string chemin = dir / "d.ECE";
    fs::copy_file(Skins::Get().Chemin("ecran"), chemin, fs::copy_options::overwrite_existing);
    {
      // Both storages close at the end of this block, before the screen opens the same file.
      CStorage racine, sous;
      ASSERT_TRUE(racine.OuvrirFichier(chemin, true));
      CStorage* cible = &racine;
      if (*d.stockage) {
        ASSERT_TRUE(sous.OuvrirSousStockage(racine, d.stockage, true)) << d.nom;
        cible = &sous;
      }
      skintest::Remplacer(*cible, d.flux, d.octets);
    }
    // For these rows the load must throw with the file's name in the message and leave the screen
    // unfrozen; the button and help columns are not looked at.
    if (d.echec) {
      try {
        ecran.Charger(chemin);
        ADD_FAILURE() << d.nom << ": loaded";
      } catch (const base::FileException& e) {
        EXPECT_NE(std::string(e.what()).find("d.ECE"), std::string::npos) << d.nom << ": " << e.what();
      }
      EXPECT_EQ(ecran.GetGel(), 0) << d.nom;
      continue;
    }
    ASSERT_TRUE(ecran.Charger(chemin)) << d.nom;
    EXPECT_EQ(ecran.GetBoutons().size(), d.boutons) << d.nom;
    EXPECT_EQ(ecran.GetAidesControles().empty(), !d.aides) << d.nom;
    EXPECT_EQ(ecran.GetZonesAide().empty(), !d.aides) << d.nom;
  }
}

TEST_F(VueSpriteTest, HelpOfChildWindowsAndHiddenSprites) {
  Charger("aide");
  ui::Window enfant;
  // The child's control number, 5, is what the help map is searched for. The hit on a child window
  // is recorded as kClicControle.
  ASSERT_TRUE(enfant.Create(&ecran, {100, 20, 150, 50}, 5));
  EXPECT_EQ(ecran.GetIdAideAuPoint({120, 30}), 200u);
  EXPECT_EQ(ecran.GetTypeClic(), CVueSprite::kClicControle);
  unsigned commande = 0;
  EXPECT_EQ(ecran.GetIdAideCourant(commande), 200u);
  EXPECT_EQ(commande, HELP_CONTEXTPOPUP);
  enfant.DestroyWindow();

  Charger("ecran");
  ecran.GetBouton(1001)->SetVisible(false);
  // The hidden sprite still catches the point, so the type is kClicSprite, but the answer is 0 and
  // neither its own topic 101 nor the screen's 100.
  EXPECT_EQ(ecran.GetIdAideAuPoint({30, 20}), 0u) << "a hidden sprite has no topic";
  EXPECT_EQ(ecran.GetTypeClic(), CVueSprite::kClicSprite);
  EXPECT_EQ(Pixel({30, 20}), Vu(kFond));
}

namespace {
class EcranOnglets : public CVueSprite {
 public:
  // Asked while the buttons load: it decides whether a hovered button is tested by rectangle or by
  // pixel, which IsTestRect reports.
  bool IsOnglet() const override { return true; }
};
}  // namespace

TEST_F(VueSpriteTest, TabbedScreensHitTestByPixelWhileHovered) {
  EcranOnglets onglets;
  ASSERT_TRUE(onglets.Create(&desk->Root(), {0, 0, 200, 150}));
  onglets.Placer(&dib, 0, 0, 200, 150, 0, 0);
  ASSERT_TRUE(onglets.Charger(Skins::Get().Chemin("aide")));
  CBoutonDeSprite* b = onglets.GetBouton(1201);  // at (20, 60), no animation
  EXPECT_FALSE(b->IsTestRect());
  Vers({40, 70});
  EXPECT_EQ(onglets.GetBoutonSurvole(), b);
  // Inside the button's rectangle, which starts at (20,60), but on its 2-pixel frame. By pixel
  // this is outside the button, by rectangle it is still inside.
  Vers({21, 61});
  EXPECT_EQ(onglets.GetBoutonSurvole(), nullptr) << "the left-out frame ends the hover";
  EXPECT_EQ(b->GetEtat(), 0);
  // This screen covers the same place as the fixture's, so it is removed before the mouse is used
  // on the other one.
  onglets.DestroyWindow();
  // The same on an ordinary screen keeps the hover.
  Charger("aide");
  b = ecran.GetBouton(1201);
  EXPECT_TRUE(b->IsTestRect());
  Vers({40, 70});
  Vers({21, 61});
  EXPECT_EQ(ecran.GetBoutonSurvole(), b);
  EXPECT_EQ(b->GetEtat(), 2);
}

TEST_F(VueSpriteTest, TooltipShowsTheHoveredButtonsText) {
  Charger();
  Vers({30, 20});
  Vers({31, 20});
  Tick(300);
  EXPECT_TRUE(ecran.GetToolTip().IsWindowVisible());
  EXPECT_EQ(ecran.GetToolTip().GetOutilCourant(), ecran.GetSafeHwnd());
  EXPECT_FALSE(ecran.GetToolTip().GetWindowText().empty());
  // Leaving the button switches the tooltip off.
  Vers({100, 80});
  EXPECT_FALSE(ecran.GetToolTip().IsWindowVisible());
  EXPECT_FALSE(ecran.GetToolTip().IsActif());
  // Deactivated, the screen no longer polls the hover.
  Vers({30, 20});
  ASSERT_TRUE(ecran.Desactiver());
  Vers({30, 200});
  Tick(400);
  // The same move onto the bar ended the hover within 200 ms on an active screen. After 400 ms the
  // state is still 2, because the polling stopped with Desactiver.
  EXPECT_EQ(ecran.GetBouton(1001)->GetEtat(), 2);
}

TEST_F(VueSpriteTest, CaptionCentredOverTheButtonBoldOnEvenSets) {
  SetPoliceFactory(FacesAAvanceFixe());
  TheTablePolices().InitialiserInterface(14, 17);
  CPolice police(TheTablePolices()[0]);
  ASSERT_TRUE(police.SetHauteur(10));
  Charger("aide");
  CBoutonDeSprite* b = ecran.GetBouton(1201);  // at (20, 60), 40 x 20
  // The painter writes with this font object itself rather than a private one, as the changed
  // weight below shows. The font must therefore live as long as the caption.
  b->SetTexte(0, 0, 40, 20, "AB", &police);
  // "AB" is 10 by 10 (two 5-pixel cells, each inked 4 wide on rows 1 to 7), so it
  // starts at (35, 65) in the middle of the button.
  const struct {
    gfx::Point p;
    bool encre;
  } points[] = {{{36, 70}, true}, {{43, 72}, true}, {{35, 66}, true}, {{34, 70}, false}, {{39, 70}, false},
                {{45, 70}, false}, {{40, 65}, false}, {{40, 74}, false}};
  for (const auto& pt : points)
    EXPECT_EQ(Pixel(pt.p), Vu(pt.encre ? CTextePourBt::kCouleur : kEtats[0])) << pt.p.x << "," << pt.p.y;
  EXPECT_LT(police.GetLogFont().lfWeight, 700);
  // The caption is written again for the new set. An even set number turns the caller's font bold,
  // and the change can be read from police afterwards.
  ASSERT_TRUE(b->SetEtat(0, 2));
  EXPECT_EQ(Pixel({36, 70}), Vu(CTextePourBt::kCouleur));
  EXPECT_EQ(Pixel({34, 70}), Vu(kEtats[2]));
  EXPECT_GE(police.GetLogFont().lfWeight, 700) << "set 2 writes in bold";
  // The font is a local of this test while the screen belongs to the fixture and lives longer, so
  // the caption is removed before the font goes.
  b->Detacher();
  SetPoliceFactory(nullptr);
}

TEST_F(VueSpriteTest, TurnedFontWritesTheCaptionDownwards) {
  TheTablePolices().InitialiserInterface(14, 17);  // the real faces
  CPolice police(TheTablePolices()[0]);
  ASSERT_TRUE(police.IsValide());
  ASSERT_TRUE(police.SetHauteur(12));
  // The angle is in tenths of a degree, so -900 is a quarter turn clockwise and the text runs from
  // top to bottom.
  ASSERT_TRUE(police.SetOrientation(-900));
  Charger("ecran");
  CBoutonDeSprite* b = ecran.GetBouton(1001);  // at (10, 10), 40 x 20
  ecran.CentrerBouton(1001, 100, 75);          // room around it: now (80, 65)
  b->SetTexte(0, 0, 40, 20, "WWW", &police);
  desk->ProcessPending();
  desk->UpdateWindows();
  const gfx::Img snap = desk->Snapshot();
  // The ink's box: taller than wide (the text runs downwards), centred on the button.
  gfx::Rect boite;
  // The button now covers 80 to 120 by 65 to 85. The search reaches beyond it on all sides because
  // the turned caption may be taller than the button's 20 pixels.
  for (int y = 40; y < 110; ++y)
    for (int x = 70; x < 130; ++x) {
      const gfx::Color c = snap.GetColor(x, y);
      // Whatever is neither background nor button fill counts as ink, which includes the blended
      // pixels at the edges of smoothed letters.
      if (c == Vu(kFond) || c == Vu(kEtats[0])) continue;
      boite = boite.IsEmpty() ? gfx::Rect(x, y, x + 1, y + 1) : boite.Union({x, y, x + 1, y + 1});
    }
  ASSERT_FALSE(boite.IsEmpty());
  EXPECT_GT(boite.Height(), boite.Width()) << boite.left << "," << boite.top << " " << boite.Width() << "x" << boite.Height();
  EXPECT_LE(std::abs((boite.left + boite.right) / 2 - 100), 2) << boite.left << " " << boite.right;
  EXPECT_LE(std::abs((boite.top + boite.bottom) / 2 - 75), 2) << boite.top << " " << boite.bottom;
  b->Detacher();
}

TEST_F(VueSpriteTest, PaletteOperationsOutsidePaletteDisplays) {
  Charger();
  CSprite* s = ecran.GetSprite(1001);
  // The returned picture is the one still to be drawn with its own colours. A palette display that
  // takes the colours over returns null instead, so callers have to tell a null result from a null
  // sprite.
  EXPECT_EQ(ecran.AppliquerPaletteSprite(s), s->GetImage()) << "no global palette: the picture untouched";
  EXPECT_EQ(ecran.AppliquerPaletteSprite(nullptr), nullptr);
}

TEST_F(VueSpriteTest, SpritesLoadedOnDemandAndAnimated) {
  Charger();
  EXPECT_EQ(ecran.GetSprite(12), nullptr) << "sprites wait to be asked for";
  // Reads the sprite from the skin, adds it to the screen's list under its number and returns it.
  // The list keeps it, so the caller does not delete it.
  CSprite* s = ecran.ChargerSprite(ecran.GetStockage(), 12);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ecran.GetSprite(12), s);
  EXPECT_EQ(Pixel({170, 110}), Vu(kAnime[0]));
  EXPECT_EQ(Pixel({151, 101}), Vu(kFond)) << "its frame colour is left out";
  auto* a = dynamic_cast<CSpriteAnime*>(ecran.ChargerSprite(ecran.GetStockage(), 13));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Pixel({170, 40}), Vu(kAnime[0]));
  Tick(100);  // timer 20 moves the animation on
  EXPECT_EQ(Pixel({170, 40}), Vu(kAnime[1]));
  // There are two frames of 100 ms, so the second step returns to the first picture.
  Tick(100);
  EXPECT_EQ(Pixel({170, 40}), Vu(kAnime[0]));
  // A sprite of greater depth goes behind the others, whatever the order of loading.
  s->SetProfondeur(80);
  EXPECT_EQ(ecran.GetListeSprite().GetSprites().back(), s);
  // Removes the sprite from the list and redraws the place it covered; s must not be used after
  // this.
  ecran.SupprimerSprite(12);
  EXPECT_EQ(ecran.GetSprite(12), nullptr);
  EXPECT_EQ(Pixel({170, 110}), Vu(kFond));
  EXPECT_THROW(ecran.ChargerSprite(ecran.GetStockage(), 99), base::FileException);
  // The failed load must undo its freeze just as a successful one does.
  EXPECT_EQ(ecran.GetGel(), 0);
}

namespace {
// Records what the loading steps see.
class EcranEtapes : public CVueSprite {
 public:
  std::vector<std::string> etapes;
  void PreCharger(CStorage& st) override {
    // The number of buttons shows where in the load the step runs: none yet here, both of them in
    // PostCharger.
    etapes.push_back("pre " + std::to_string(GetBoutons().size()) + (st.IsOpen() ? " open" : " closed"));
  }
  void PostCharger(CStorage& st) override {
    etapes.push_back("post " + std::to_string(GetBoutons().size()) + (st.IsOpen() ? " open" : " closed"));
  }
};
class ElementEtapes : public CInterfaceControle {
 public:
  // Has to point to a list before the screen loads, because Charger writes to it without a check.
  // Sharing the screen's own list puts the steps of both classes in one order.
  std::vector<std::string>* etapes = nullptr;
  bool Charger(CBufferView* vue, CStorage& st) override {
    etapes->push_back(std::string("element ") + (vue == GetVue() ? "own screen" : "other") +
                      (st.IsOpen() ? " open" : " closed"));
    return true;
  }
};
}  // namespace

TEST_F(VueSpriteTest, LoadingStepsInOrderInOneRepaintBatch) {
  EcranEtapes e;
  ElementEtapes el;
  el.etapes = &e.etapes;
  ASSERT_TRUE(e.Create(&desk->Root(), {0, 0, 200, 150}));
  e.Placer(&dib, 0, 0, 200, 150, 0, 0);
  e.AjouterControle(&el);
  // Freezes nest. This one raises the count to 1, loading adds and removes its own, and the
  // drawing waits for the Degeler below.
  e.Geler();
  ASSERT_TRUE(e.Charger(Skins::Get().Chemin("ecran")));
  EXPECT_EQ(e.etapes, (std::vector<std::string>{"pre 0 open", "post 2 open", "element own screen open"}));
  EXPECT_EQ(e.GetGel(), 1) << "the caller's batch stays";
  EXPECT_FALSE(e.GetZones().empty()) << "nothing refreshed while the caller holds it";
  e.Degeler();
  EXPECT_TRUE(e.GetZones().empty());
  EXPECT_EQ(e.GetFichier(), Skins::Get().Chemin("ecran"));
  // The element is declared after the screen and so destroyed before it. Deactivating clears the
  // link between them while both exist.
  e.Desactiver();
  e.DestroyWindow();
}

TEST_F(VueSpriteTest, TextWindowsOfTheSkinAreDrawnIntoTheBuffer) {
  SetPoliceFactory(FacesAAvanceFixe());
  TheTablePolices().InitialiserInterface(14, 17);
  Charger("texte");
  CFenTexte* f = ecran.GetFenTexte(2001);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetRectInParent(), gfx::Rect(20, 60, 180, 120));
  EXPECT_EQ(ecran.GetFenTexte(2002), nullptr);
  // Its frame (a sunken border) and its text are in the screen's picture.
  EXPECT_NE(Pixel({18, 90}), Vu(kFond));
  bool encre = false;
  desk->UpdateWindows();
  const gfx::Img snap = desk->Snapshot();
  // Looks for one pure black pixel inside the window and stops at the first, so the test does not
  // depend on the shape or place of the letters.
  for (int y = 60; y < 120 && !encre; ++y)
    for (int x = 20; x < 180 && !encre; ++x) encre = snap.GetColor(x, y) == gfx::RGB(0, 0, 0);
  EXPECT_TRUE(encre) << "the text's ink";
  EXPECT_EQ(Pixel({100, 140}), Vu(kFond));
  // Deletes the text windows with the rest of the screen, so f is not used after this call.
  ecran.Vider();
  EXPECT_EQ(ecran.GetFenTexte(2001), nullptr);
  SetPoliceFactory(nullptr);
}

TEST_F(VueSpriteTest, CommandsReachingATextWindowGoToItsScreen) {
  CFenTexteBt f;
  ASSERT_TRUE(f.Creer({10, 10, 50, 50}, &principale, 3001, false, nullptr, 1, 1, 0, 1));
  // The window handles no command itself and passes it to its parent, here the main window. The
  // command number is in the low word of the WPARAM.
  f.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(55, 0), 0);
  EXPECT_EQ(principale.commandes, std::vector<int>{55});
  EXPECT_EQ(f.CreerBouton(ecran.GetStockage(), "Bouton-1", 1), nullptr) << "not on a sprite screen";
}

namespace {
// The same screen on an 8-bit display, where colours go through a palette shared by all windows. A
// global grey palette is made first, and the screen's buffer draws with it.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    desk = std::make_unique<ui::Desktop>(gfx::Size{64, 48}, 8, std::make_unique<ui::HeadlessBackend>(&clock, 2000));
    gfx::Img base(4, 4, 8);
    std::vector<gfx::RgbQuad> gris(256);
    // Entry i is the grey of level i, so a later test can tell from a single entry whether it was
    // replaced.
    for (int i = 0; i < 256; ++i) gris[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    base.SetPalette(gris);
    ASSERT_TRUE(CreerPalette(&base, 1));
    dib.Creer(64, 48, 8);
    dib.SetPaletteImage(TablePalettes::Instance().globale.get());
    ASSERT_TRUE(ecran.Create(&desk->Root(), {0, 0, 64, 48}));
    ecran.Placer(&dib, 0, 0, 64, 48, 0, 0);
  }
  void TearDown() override {
    ecran.DestroyWindow();
    // The palettes are kept in a single object for the whole program. What is left there would
    // change the results of the tests that follow.
    TablePalettes::Instance().SupprimerGlobale();
    TablePalettes::Instance().tables.clear();
    desk.reset();
    base::SetClock(nullptr);
  }
  base::ManualClock clock{1000};
  std::unique_ptr<ui::Desktop> desk;
  CDibDC dib;
  CVueSprite ecran;
};
}  // namespace

TEST_F(PaletteTest, ASpritesPictureGivesTheScreensEntries) {
  auto* img = new gfx::Img(8, 8, 8);
  std::vector<gfx::RgbQuad> rouges(256);
  for (int i = 0; i < 256; ++i) rouges[size_t(i)] = {0, 0, uint8_t(i), 0};  // blue, green, red
  img->SetPalette(rouges);
  auto* s = new CSprite(7);
  s->SetImage(img, true);
  ecran.AjouterSprite(s);
  // Applying the sprite's palette changes the system palette and the palette of the screen's
  // buffer together. If one were missed, the buffer's pixel values would stand for other colours
  // on the display.
  EXPECT_EQ(ecran.AppliquerPaletteSprite(s), nullptr) << "taken over on a palette display";
  const auto& sys = desk->SystemPalette().Entries();
  // Both ends and the middle of the replaced range, 10 to 149. In the red palette entry 77 has red
  // 77 and green 0, whereas the grey one had 77 in both.
  for (int i : {10, 77, 149}) {
    EXPECT_EQ(sys[size_t(i)].red, i) << i;
    EXPECT_EQ(sys[size_t(i)].green, 0) << i;
    EXPECT_EQ(dib.GetImage().GetPalette()[size_t(i)].red, i) << i;
  }
  EXPECT_EQ(sys[5].red, ui::StaticColors()[5].red) << "the static colours stay";
  EXPECT_EQ(dib.GetImage().GetPalette()[150].green, 150) << "entries past 149 stay grey";
}

namespace {

// The colour a picture colour becomes in a display set: 16-bit rounding, or the nearest entry
// of the default system palette at 8 bits.
gfx::Color Affiche(gfx::Color c, int profondeur) {
  gfx::Img i(1, 1, profondeur);
  // The palette must be in place before ValueOf is called, as the value of a colour at this depth
  // is the index of an entry.
  if (profondeur <= 8) i.SetPalette(ui::DefaultSystemPalette());
  i.SetValue(0, 0, i.ValueOf(c));
  std::vector<uint8_t> rgb = i.ToRgb();
  return gfx::RGB(rgb[0], rgb[1], rgb[2]);
}

// One call of skinview: the options that set the mouse, and the colours expected at some points of
// the resulting picture.
struct Vue {
  std::string options;
  std::vector<std::pair<gfx::Point, gfx::Color>> points;
};

}  // namespace

TEST(SkinView, DrawsTheScreenInEachDisplaySet) {
  Skins::Get();
  ScratchDir dir;
  struct Jeu {
    const char* nom;
    int profondeur;
    gfx::Size taille;
  };
  // The display sets combine two depths with two screen sizes. The points are the same for all of
  // them, so a skin is drawn at its own coordinates and not scaled to the larger screen.
  const Jeu jeux[] = {{"E06", 16, {640, 480}}, {"L06", 8, {640, 480}}, {"E10", 16, {1024, 768}}, {"L10", 8, {1024, 768}}};
  // No application refuses a command here, so 1002 is enabled too.
  const Vue vues[] = {
      {"", {{{30, 20}, kEtats[0]}, {{80, 20}, kEtats[0]}, {{100, 80}, kFond}, {{11, 11}, kFond}}},
      // Hovered 1001 shows its animation; 1002 stays as it was.
      {"--hover 30,20", {{{30, 20}, kAnime[0]}, {{80, 20}, kEtats[0]}}},
      {"--press 30,20", {{{30, 20}, kEtats[1]}, {{80, 20}, kEtats[0]}}},
      // A button without animation shows frame 2; the background around it is untouched.
      {"--hover 80,20", {{{80, 20}, kEtats[2]}, {{30, 20}, kEtats[0]}, {{61, 11}, kFond}}},
  };
  for (const Jeu& j : jeux) {
    for (const Vue& v : vues) {
      const std::string png = dir / "v.png";
      const std::string cmd = Quote(Bin("skinview")) + " " + Quote(Skins::Get().Chemin("ecran")) + " --set " + j.nom +
                              " --out " + Quote(png) + " " + v.options;
      ASSERT_EQ(RunCommand(cmd), 0) << cmd;
      gfx::Img img;
      gfx::AnyDecoder::Read(img, png);
      // The picture has the size of the whole display set although the skin's background is just
      // 200 by 150.
      ASSERT_EQ(img.GetSize(), j.taille) << j.nom;
      for (const auto& [p, c] : v.points)
        EXPECT_EQ(img.GetColor(p.x, p.y), Affiche(c, j.profondeur))
            << j.nom << " " << v.options << " at " << p.x << "," << p.y;
    }
  }
}

TEST(SkinView, RefusesBadArgumentsAndReportsABadSkin) {
  ScratchDir dir;
  const std::string base = Quote(Bin("skinview")) + " ";
  // Wrong arguments end with code 2: an unknown display set here, then no output file, then a
  // hover point with one coordinate. A skin that cannot be shown ends with code 1.
  EXPECT_EQ(RunCommand(base + Quote(Skins::Get().Chemin("ecran")) + " --set X10 --out a.png 2>/dev/null"), 2);
  EXPECT_EQ(RunCommand(base + Quote(Skins::Get().Chemin("ecran")) + " --set E10 2>/dev/null"), 2);
  EXPECT_EQ(RunCommand(base + Quote(Skins::Get().Chemin("ecran")) + " --set E10 --out a.png --hover 3 2>/dev/null"), 2);
  std::string err;
  // This skin has no background and there is no parent screen to lend one. The error output is
  // joined to the normal output so that the message can be searched for the file's name.
  EXPECT_EQ(RunCommand(base + Quote(Skins::Get().Chemin("page")) + " --set E06 --out " + Quote(dir / "p.png") + " 2>&1",
                       &err),
            1);
  EXPECT_NE(err.find("page.ECE"), std::string::npos) << err;
  // A failed run must not leave a picture behind that could be taken for a result.
  EXPECT_FALSE(fs::exists(dir / "p.png"));
  base::WriteFileAtomic(dir / "bad.ECE", std::string("not a skin"));
  EXPECT_EQ(RunCommand(base + Quote(dir / "bad.ECE") + " --set L06 --out " + Quote(dir / "b.png") + " 2>&1", &err), 1);
  EXPECT_NE(err.find("bad.ECE"), std::string::npos) << err;
}
