// The skin-described owner-drawn button: mouse, capture, cursor kind, the picture each state shows,
// image sets, tooltip text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coursedata/lang/ResourceStrings.h"
#include "platform/base/Clock.h"
#include "platform/base/FileException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/buttons/Bouton256.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/skin/BtnEcr.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/screens/buttons/FenetreCommandes.h"

namespace {

// State colours of image sets 0 and 1: normal, pressed, hovered, disabled.
const gfx::Color kCouleurs[2][4] = {
    {gfx::RGB(255, 0, 0), gfx::RGB(0, 255, 0), gfx::RGB(0, 0, 255), gfx::RGB(255, 255, 0)},
    {gfx::RGB(0, 255, 255), gfx::RGB(255, 0, 255), gfx::RGB(255, 255, 255), gfx::RGB(0, 0, 0)}};

// The default 30x20 size fixes the button's extent in these tests: placed at 20, 30 it covers 20
// to 50 both across and down.
gfx::Img Uni(gfx::Color c, int w = 30, int h = 20) {
  gfx::Img img(w, h, 24);
  gfx::Canvas(img).FillSolidRect({0, 0, w, h}, c);
  return img;
}

// Writes "Bouton-1" (id 77, text id `texte`, at 20, 30) with `jeux` image sets into `racine`.
void EcrireDescription(CStorage& racine, int jeux, int texte = 56, const std::string& nom = "Bouton-1") {
  // Pictures go in set by set, four states each, so state e of set j lands at index j * 4 + e; the
  // pressed picture of set 1 is number 5.
  std::vector<gfx::Img> images;
  for (int j = 0; j < jeux; ++j)
    for (int e = 0; e < 4; ++e) images.push_back(Uni(kCouleurs[j][e]));
  // Addresses are taken only once the vector is full, because a push_back that reallocates would
  // leave earlier pointers dangling.
  std::vector<const gfx::Img*> p;
  for (auto& i : images) p.push_back(&i);
  std::vector<AniEcr*> anis(p.size(), nullptr);
  CStorage st;
  // A failed ASSERT returns from this helper only; the test is marked as failed but the caller
  // carries on.
  ASSERT_TRUE(st.CreerSousStockage(racine, nom, true));
  BtnEcr::Ecrire(st, p, anis, 77, texte, 20, 30, true, false);
}

// Puts one button on a 200x100 headless display at 16 bits, under a parent that records commands.
// Mouse input is queued on the backend and reaches the windows in Run; the result is read back
// from flags, capture, recorded commands or the displayed colour.
class Bouton256Test : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    // The desktop takes ownership of the backend in the next statement, so this plain pointer is
    // kept for scripting the mouse. It is valid only while the desktop lives.
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{200, 100}, 16, std::move(b));
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 200, 100}));
    ASSERT_TRUE(fichier.CreerFichier(dir / "b.ece", true));
    // The cursor object is shared by the whole process, so a temporary kind left by an earlier
    // test is cleared here, and again in TearDown.
    CurseurGlobal().FinTemporaire();
  }
  // The order matters: the button goes before its parent, both windows before the desktop, and the
  // manual clock is taken out of use only after the desktop and its backend, which hold its
  // address, are gone.
  void TearDown() override {
    bouton.reset();
    parent.DestroyWindow();
    fichier.Fermer();
    desk.reset();
    base::SetClock(nullptr);
    CurseurGlobal().FinTemporaire();
  }
  // A button read from a description with `jeux` sets.
  void Creer(int jeux, bool deuxJeux) {
    // The description is written and then reopened by name, so the button is built through the
    // same reading path for each test. `jeux` is the number of sets stored, `deuxJeux` whether the
    // button asks for the second one; the two can disagree.
    EcrireDescription(fichier, jeux);
    CStorage st;
    ASSERT_TRUE(st.OuvrirSousStockage(fichier, "Bouton-1", false, true));
    bouton = std::make_unique<CBouton256>();
    ASSERT_TRUE(bouton->Creer(&parent, st, deuxJeux));
  }
  void Run() {
    // The limit of 20 passes keeps a script that never finishes from hanging the test. The extra
    // pass afterwards delivers what the last input posted, such as a command to the parent.
    for (int i = 0; i < 20 && !head->ScriptDone(); ++i) desk->ProcessPending();
    desk->ProcessPending();
  }
  // The colour the display shows at a point of the button.
  gfx::Color Affiche() {
    // Pending painting is done first, otherwise the snapshot could show the previous state. The
    // point lies 5 pixels inside the button's top left corner, and each picture is one flat
    // colour, so a single pixel identifies the state.
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(25, 35);
  }

  cfbtest::ScratchDir dir;
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  FenetreCommandes parent;
  CStorage fichier;
  std::unique_ptr<CBouton256> bouton;
};

}  // namespace

TEST_F(Bouton256Test, PlacedAndSizedFromTheDescription) {
  Creer(1, false);
  // The position comes from the description and the size from the pictures: 20 + 30 = 50 and 30 +
  // 20 = 50.
  EXPECT_EQ(bouton->GetRectInParent(), gfx::Rect(20, 30, 50, 50));
  EXPECT_EQ(bouton->GetDlgCtrlID(), 77u);
  EXPECT_EQ(bouton->GetWindowText(), "77");
  EXPECT_EQ(bouton->GetParent(), &parent);
  EXPECT_TRUE(bouton->IsWindowVisible());
  EXPECT_EQ(bouton->GetIdTexte(), 56);
  EXPECT_EQ(bouton->GetFlags(), CBouton256::kSuiviSurvol | CBouton256::kReagitSouris);
  EXPECT_EQ(Affiche(), kCouleurs[0][0]);
}

// A command needs both halves of the click inside the button. The two half-inside sequences must
// leave the list empty, so the one entry at the end can only come from the last click.
TEST_F(Bouton256Test, CommandOnlyWhenPressedAndReleasedInside) {
  Creer(1, false);
  head->MouseMove({25, 35});
  head->MouseDown({25, 35});
  head->MouseMove({150, 80});
  head->MouseUp({150, 80});
  Run();
  EXPECT_TRUE(parent.commandes.empty());
  // Releasing the button outside must also give up the capture, or the rest of the window would
  // stop receiving the mouse.
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
  // Released inside, pressed outside: nothing either.
  head->MouseDown({150, 80});
  head->MouseMove({25, 35});
  head->MouseUp({25, 35});
  Run();
  EXPECT_TRUE(parent.commandes.empty());
  head->MouseMove({25, 35});
  head->Click({25, 35});
  Run();
  ASSERT_EQ(parent.commandes, std::vector<int>{77});
  EXPECT_EQ(parent.lparams, std::vector<ui::LPARAM>{0});
  EXPECT_FALSE(bouton->IsEnfonce());
}

TEST_F(Bouton256Test, PressedLookFollowsTheMouseWhileHeld) {
  Creer(1, false);
  head->MouseMove({25, 35});
  head->MouseDown({25, 35});
  Run();
  EXPECT_TRUE(bouton->IsEnfonce());
  EXPECT_EQ(Affiche(), kCouleurs[0][1]);
  // Dragged out with the left button alone held: the hover stays, the pressed look goes.
  head->MouseMove({150, 80});
  Run();
  EXPECT_FALSE(bouton->IsEnfonce());
  EXPECT_TRUE(bouton->GetFlags() & CBouton256::kSurvole);
  // The capture stays with the button while the mouse is held outside; that is how it sees the
  // mouse return and shows the pressed look again.
  EXPECT_EQ(ui::Window::GetCapture(), bouton.get());
  EXPECT_EQ(Affiche(), kCouleurs[0][2]);
  head->MouseMove({26, 36});
  Run();
  EXPECT_TRUE(bouton->IsEnfonce());
  head->MouseUp({26, 36});
  Run();
  EXPECT_EQ(parent.commandes, std::vector<int>{77});
  EXPECT_EQ(Affiche(), kCouleurs[0][0]);  // the hover ends with the release
}

TEST_F(Bouton256Test, HoverCapturesAndSetsTheTemporaryCursorKind) {
  Creer(1, false);
  head->MouseMove({25, 35});
  Run();
  EXPECT_TRUE(bouton->GetFlags() & CBouton256::kSurvole);
  EXPECT_EQ(ui::Window::GetCapture(), bouton.get());
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 3);
  EXPECT_EQ(Affiche(), kCouleurs[0][2]);
  // The point is outside the button, yet the move reaches it through the capture taken on entry.
  // That move ends the hover, the capture and the temporary cursor together.
  head->MouseMove({150, 80});
  Run();
  EXPECT_FALSE(bouton->GetFlags() & CBouton256::kSurvole);
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  EXPECT_EQ(Affiche(), kCouleurs[0][0]);
}

TEST_F(Bouton256Test, NoHoverWithoutTrackingOrMouseReactionOrWhenDisabled) {
  Creer(1, false);
  struct Cas {
    const char* nom;
    void (*preparer)(CBouton256&);
  };
  const Cas cas[] = {
      {"tracking off", [](CBouton256& b) { b.SetSuiviSurvol(false); }},
      {"mouse reaction off", [](CBouton256& b) { b.SetReagitSouris(false); }},
      {"disabled", [](CBouton256& b) { b.EnableWindow(false); }},
  };
  for (const Cas& c : cas) {
    // All three settings are restored before each case, so a case fails only because of the one
    // setting it switches off.
    bouton->SetSuiviSurvol(true);
    bouton->SetReagitSouris(true);
    bouton->EnableWindow(true);
    c.preparer(*bouton);
    // Moving outside first makes the next move a fresh entry into the button in each case.
    head->MouseMove({150, 80});
    head->MouseMove({25, 35});
    Run();
    EXPECT_FALSE(bouton->GetFlags() & CBouton256::kSurvole) << c.nom;
    EXPECT_NE(ui::Window::GetCapture(), bouton.get()) << c.nom;
  }
  // Without mouse reaction a click sends nothing.
  bouton->EnableWindow(true);
  bouton->SetReagitSouris(false);
  head->Click({25, 35});
  Run();
  EXPECT_TRUE(parent.commandes.empty());
}

TEST_F(Bouton256Test, MouseReactionOffEndsTheHover) {
  Creer(1, false);
  head->MouseMove({25, 35});
  Run();
  ASSERT_EQ(ui::Window::GetCapture(), bouton.get());
  bouton->SetReagitSouris(false);
  // No Run in between: the setter itself drops the capture and the hover, without waiting for
  // another mouse event.
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
  EXPECT_FALSE(bouton->GetFlags() & CBouton256::kSurvole);
}

TEST_F(Bouton256Test, CaptureTakenByAnotherWindowEndsTheHover) {
  Creer(1, false);
  ui::Window autre;
  ASSERT_TRUE(autre.Create(&parent, {150, 0, 200, 20}));
  head->MouseMove({25, 35});
  Run();
  ASSERT_TRUE(bouton->GetFlags() & CBouton256::kSurvole);
  // Taking the capture away notifies the button at once, so the hover flag is already clear on the
  // next line, although the mouse has not moved.
  autre.SetCapture();
  EXPECT_FALSE(bouton->GetFlags() & CBouton256::kSurvole);
  EXPECT_EQ(Affiche(), kCouleurs[0][0]);
  // The capture is released before `autre` goes out of scope, so it does not outlast its window.
  ui::Window::ReleaseCapture();
}

// The table fixes an order of precedence. Without mouse reaction the picture is 0 whatever else is
// set. With it, selected gives 1, then focus 2, then disabled 3, then hover 2, and otherwise 0. So
// hovered and disabled gives 3, but focused and disabled gives 2.
TEST(Bouton256, PictureChosenByFlagsAndItemState) {
  constexpr uint8_t R = CBouton256::kReagitSouris, S = CBouton256::kSurvole;
  constexpr ui::UINT SEL = ui::ODS_SELECTED, FOC = CBouton256::kOdsFocus, DIS = ui::ODS_DISABLED;
  struct Cas {
    uint8_t flags;
    ui::UINT etat;
    int image;
  };
  const Cas cas[] = {
      {0, 0, 0},          {S, 0, 0},           {R, 0, 0},          {uint8_t(R | S), 0, 2},
      {R, SEL, 1},        {uint8_t(R | S), SEL, 1}, {R, SEL | FOC | DIS, 1}, {R, FOC, 2},
      {R, FOC | DIS, 2},  {R, DIS, 3},         {uint8_t(R | S), DIS, 3}, {0, SEL, 0},
      {S, FOC, 0},        {0, DIS, 0},         {uint8_t(R | S | CBouton256::kSuiviSurvol), 0, 2},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(CBouton256::ChoisirImage(c.flags, c.etat), c.image) << int(c.flags) << " " << c.etat;
}

TEST_F(Bouton256Test, DisabledLookEndsTheTemporaryCursor) {
  Creer(1, false);
  bouton->EnableWindow(false);
  // The temporary cursor is set by hand because a disabled button starts no hover. Painting the
  // disabled picture is what ends it, so the cursor is checked only after Affiche has forced the
  // paint.
  CurseurGlobal().SetTemporaire(3);
  bouton->Invalidate(false);
  EXPECT_EQ(Affiche(), kCouleurs[0][3]);
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  // Without mouse reaction a disabled button keeps the normal picture.
  bouton->SetReagitSouris(false);
  bouton->Invalidate(false);
  EXPECT_EQ(Affiche(), kCouleurs[0][0]);
}

TEST_F(Bouton256Test, FocusShowsTheHoveredPicture) {
  Creer(1, false);
  // The mouse never enters the button here, so the hovered picture can come only from the focus.
  bouton->SetFocus();
  bouton->Invalidate(false);
  EXPECT_EQ(Affiche(), kCouleurs[0][2]);
}

TEST_F(Bouton256Test, SecondImageSetKeptOnlyWithTheFlag) {
  Creer(2, true);
  EXPECT_TRUE(bouton->GetFlags() & CBouton256::kDeuxJeux);
  for (int j = 0; j < 2; ++j)
    for (int e = 0; e < 4; ++e) {
      ASSERT_FALSE(bouton->GetImageJeu(j, e).IsEmpty()) << j << e;
      EXPECT_EQ(bouton->GetImageJeu(j, e).GetColor(3, 3), kCouleurs[j][e]) << j << e;
      // After creation the pictures in use are pointers into set 0; loading a second set does not
      // change what is shown.
      EXPECT_EQ(bouton->GetImage(e), &bouton->GetImageJeu(0, e));
    }
  // The pictures in use may point into the second set.
  for (int e = 0; e < 4; ++e) bouton->SetImage(e, &bouton->GetImageJeu(1, e));
  bouton->Invalidate(false);
  EXPECT_EQ(Affiche(), kCouleurs[1][0]);

  // Reads the same two-set description without asking for the second set: creation succeeds and
  // set 1 stays empty.
  CBouton256 unSeul;
  CStorage st;
  ASSERT_TRUE(st.OuvrirSousStockage(fichier, "Bouton-1", false, true));
  ASSERT_TRUE(unSeul.Creer(&parent, st, false));
  EXPECT_FALSE(unSeul.GetFlags() & CBouton256::kDeuxJeux);
  EXPECT_TRUE(unSeul.GetImageJeu(1, 0).IsEmpty());
}

TEST_F(Bouton256Test, TwoSetsAskedOfAOneSetDescriptionRaise) {
  EcrireDescription(fichier, 1);
  CStorage st;
  ASSERT_TRUE(st.OuvrirSousStockage(fichier, "Bouton-1", false, true));
  CBouton256 b;
  // Asking for more sets than are stored is an error raised to the caller, not a false return, and
  // no window is left behind.
  EXPECT_THROW(b.Creer(&parent, st, true), base::FileException);
  EXPECT_FALSE(b.IsCreated());
}

TEST_F(Bouton256Test, DamagedDescriptionRaisesToTheCaller) {
  CStorage st;
  ASSERT_TRUE(st.CreerSousStockage(fichier, "Bouton-9", true));
  CBouton256 b;
  EXPECT_THROW(b.Creer(&parent, st, false), base::FileException);  // no "Info"
  EXPECT_FALSE(b.IsCreated());
}

TEST_F(Bouton256Test, TooltipTextOfTheTextId) {
  // The table maps 56, the default text id written by EcrireDescription, to the expected tooltip.
  InitialiserTextes(kLangueAnglaisUK, LanguageLibrary::FromBytes(LanguageLibrary::Build({{56, u"Quit the course"}})));
  Creer(1, false);
  EXPECT_EQ(bouton->GetTexteBulle(), "Quit the course");
  // Text id 0 stands for no text and must give an empty tooltip even with a table loaded. The
  // second name lets both descriptions share one file.
  EcrireDescription(fichier, 1, 0, "Bouton-2");
  CStorage st;
  ASSERT_TRUE(st.OuvrirSousStockage(fichier, "Bouton-2", false, true));
  CBouton256 sansTexte;
  ASSERT_TRUE(sansTexte.Creer(&parent, st, false));
  EXPECT_EQ(sansTexte.GetTexteBulle(), "");
  // The texts are global, so the table is removed again for the tests that follow.
  InitialiserTextes(kLangueAnglaisUK, nullptr);
}
