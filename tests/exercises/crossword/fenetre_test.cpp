// The crossword window on the headless display: fitting, drawing at known pixels, mouse picks,
// keys and typed letters, the cursor over letter cells, what the page is told.
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "tests/exercises/crossword/GrilleFixture.h"

using namespace grilletest;

namespace {

// The current word's shade of the look's sun, right and wrong letters in its text shades.
constexpr gfx::Color kCyan = teinte::kSoleilClair;
constexpr gfx::Color kBlanc = gfx::RGB(255, 255, 255);
constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);
constexpr gfx::Color kVert = teinte::kJusteTexte;
constexpr gfx::Color kRouge = teinte::kFauxTexte;

class FenetreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&horloge);
    SetPoliceFactory(FacesAAvanceFixe());
    auto b = std::make_unique<ui::HeadlessBackend>(&horloge, 2000);
    tete = b.get();
    bureau = std::make_unique<ui::Desktop>(gfx::Size{200, 200}, 24, std::move(b));
    ASSERT_TRUE(page.Create(nullptr, {0, 0, 200, 200}));
    page.SetBackgroundColor(gfx::RGB(10, 20, 30));
    // 20-pixel cells of a fixed face: ascent 16, descent 4, characters 10 wide.
    police.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 12, false, false, false);
    ASSERT_TRUE(police.SetHauteur(20));
    CurseurGlobal().FinTemporaire();
  }
  void TearDown() override {
    grille.reset();
    page.DestroyWindow();
    bureau.reset();
    SetPoliceFactory(nullptr);
    base::SetClock(nullptr);
    CurseurGlobal().FinTemporaire();
  }
  // The little grid read back, created in the page, fitted into the page's area.
  void Ouvrir(const Dessin& d = PetiteGrille()) {
    grille = std::make_unique<FenMotsCroises>();
    Lire(*grille, Archiver(d));
    ASSERT_TRUE(grille->Creer(&page));
    grille->Initialiser(3, "abcdefghijklmnopqrstuvwxyz", 1, false);
    grille->Ajuster({0, 0, 200, 200}, &police);
    Executer();
  }
  void Executer() {
    for (int i = 0; i < 30 && !tete->ScriptDone(); ++i) bureau->ProcessPending();
    bureau->ProcessPending();
  }
  // A display pixel at a point of the grid window.
  gfx::Color Pixel(int x, int y) {
    bureau->UpdateWindows();
    gfx::Point p = grille->ClientToScreen(gfx::Point{x, y});
    return bureau->Snapshot().GetColor(p.x, p.y);
  }
  // The centre of cell (x, y) in display coordinates.
  gfx::Point Centre(int x, int y) {
    const int w = grille->GetLargeurCase();
    return grille->ClientToScreen(gfx::Point{4 + x * w + w / 2, 4 + y * w + w / 2});
  }
  void Cliquer(int x, int y) {
    tete->Click(Centre(x, y));
    Executer();
  }
  void Touche(int vk) {
    tete->Key(vk);
    Executer();
  }
  void Texte(const std::string& utf8) {
    tete->Text(utf8);
    Executer();
  }

  base::ManualClock horloge{0, 1700000000};
  ui::HeadlessBackend* tete = nullptr;
  std::unique_ptr<ui::Desktop> bureau;
  PageEnregistreuse page;
  CPolice police;
  std::unique_ptr<FenMotsCroises> grille;
};

TEST_F(FenetreTest, FitsSquareCellsToTheFontAndCentresItself) {
  Ouvrir();
  // Width 10 + 8 = 18, height 16 + 2 x 4 + 4 = 28: both 28.
  EXPECT_EQ(grille->GetLargeurCase(), 28);
  EXPECT_EQ(grille->GetHauteurCase(), 28);
  const gfx::Rect r = grille->GetRectInParent();
  EXPECT_EQ(r.Width(), 3 * 28 + 8);
  EXPECT_EQ(r.Height(), 3 * 28 + 8);
  EXPECT_EQ(r.left, (200 - 92) / 2);
  EXPECT_EQ(r.top, (200 - 92) / 2);
  EXPECT_EQ(grille->GetDlgCtrlID(), 3052u);
  EXPECT_EQ(grille->GetWindowText(), "Mots-Crois\xE9s");
  // Announced once at initialisation: the current word's clue and glossary index.
  ASSERT_EQ(page.annonces.size(), 1u);
  EXPECT_EQ(*page.annonces[0].definition, "chat");
  EXPECT_EQ(page.annonces[0].index, 4);
}

TEST_F(FenetreTest, DrawsFramesCellsCursorAndLetters) {
  Ouvrir();
  // Raised edge of the window.
  EXPECT_EQ(Pixel(0, 0), gfx::RGB(192, 192, 192));
  EXPECT_EQ(Pixel(1, 1), kBlanc);
  EXPECT_EQ(Pixel(91, 91), kNoir);
  EXPECT_EQ(Pixel(90, 90), gfx::RGB(128, 128, 128));
  // Sunken edge of cell (0, 0) = (4, 4, 32, 32).
  EXPECT_EQ(Pixel(4, 4), gfx::RGB(128, 128, 128));
  EXPECT_EQ(Pixel(5, 5), kNoir);
  EXPECT_EQ(Pixel(31, 31), kBlanc);
  EXPECT_EQ(Pixel(30, 30), gfx::RGB(192, 192, 192));
  // Black cell (1, 1): filled black inside its edge.
  EXPECT_EQ(Pixel(34, 34), kNoir);
  EXPECT_EQ(Pixel(57, 57), kNoir);
  // The current word (row 0) is sun-coloured, the other letter cells white.
  EXPECT_EQ(Pixel(80, 20), kCyan);
  EXPECT_EQ(Pixel(50, 20), kCyan);
  EXPECT_EQ(Pixel(20, 50), kBlanc);
  EXPECT_EQ(Pixel(20, 78), kBlanc);
  // The cursor's white triangle, from the left edge to the centre (18, 18) of cell (0, 0).
  EXPECT_EQ(Pixel(6, 7), kBlanc);
  EXPECT_EQ(Pixel(6, 29), kBlanc);
  EXPECT_EQ(Pixel(17, 18), kBlanc);
  EXPECT_EQ(Pixel(20, 18), kCyan) << "past the tip";
  EXPECT_EQ(Pixel(12, 8), kCyan) << "above the slope";
  // No letter yet: the middle of cell (1, 0) is plain sun.
  EXPECT_EQ(Pixel(32 + 14, 4 + 14), kCyan);
  // The solution drawn: letters are boxes of the fixed face, centred in the 24 x 24 inside:
  // x from 6 + 7, y from 6 + 2 + 1 to 6 + 2 + 16.
  grille->AfficherSolution();
  EXPECT_EQ(Pixel(28 + 13, 9), kNoir) << "A of CAT, in the colour of a blank answer";
  EXPECT_EQ(Pixel(28 + 13 + 8, 23), kNoir);
  EXPECT_EQ(Pixel(28 + 12, 15), kCyan) << "left of the letter";
  EXPECT_EQ(Pixel(28 + 13, 25), kCyan) << "below the letter";
}

TEST_F(FenetreTest, TypedLettersGoAlongTheWordAndStopOnItsLastLetter) {
  Ouvrir();
  Cliquer(1, 0);  // same word: the cursor moves
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{1, 0}));
  EXPECT_EQ(page.annonces.size(), 1u) << "no new announcement within the word";
  Texte("a");
  EXPECT_EQ(grille->GetReponse()(1, 0), 'A') << "stored in capitals";
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{2, 0}));
  Texte("tx");
  EXPECT_EQ(grille->GetReponse()(2, 0), 'X') << "past the last letter the cursor stays";
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{2, 0}));
  // The cursor's triangle lies under the letter, which stays whole at the triangle's height.
  EXPECT_EQ(Pixel(56 + 13, 18), kNoir);
  EXPECT_EQ(grille->GetReponse()(3, 0), 1);
  Texte("1");
  EXPECT_EQ(grille->GetReponse()(2, 0), 'X') << "a refused character is ignored";
  Touche(ui::VK_BACK);
  EXPECT_EQ(grille->GetReponse()(2, 0), ' ');
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{1, 0}));
  Touche(ui::VK_DELETE);
  EXPECT_EQ(grille->GetReponse()(1, 0), ' ');
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{1, 0}));
  Touche(ui::VK_END);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{2, 0}));
  Touche(ui::VK_HOME);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 0}));
  // A typed letter shows black until checked.
  Texte("c");
  EXPECT_EQ(Pixel(13, 9), kNoir);
  Texte("ab");  // A right, B wrong
  EXPECT_FALSE(grille->Verifier());
  EXPECT_EQ(Pixel(13, 9), kVert);
  EXPECT_EQ(Pixel(28 + 13, 9), kVert);
  EXPECT_EQ(Pixel(56 + 13, 9), kRouge);
  EXPECT_EQ(grille->GetCouleurs()(0, 1), gfx::PALETTERGB(0, 0, 0)) << "blank cells stay black";
  EXPECT_EQ(page.solutions, 0);
}

TEST_F(FenetreTest, AClickOnTheCursorWhereWordsCrossTakesTheCrossingWord) {
  Ouvrir();
  ASSERT_TRUE(grille->IsHorizontalCourant());
  Cliquer(0, 0);
  EXPECT_EQ(grille->GetMotCourant(), 1);
  EXPECT_FALSE(grille->IsHorizontalCourant());
  EXPECT_EQ(grille->GetRectCourant(), (gfx::Rect{0, 0, 1, 3}));
  ASSERT_EQ(page.annonces.size(), 2u);
  EXPECT_EQ(*page.annonces[1].definition, "car");
  EXPECT_EQ(page.annonces[1].index, 7);
  // The down word is sun-coloured now, the across one white, the triangle points down from the top.
  EXPECT_EQ(Pixel(20, 50), kCyan);
  EXPECT_EQ(Pixel(50, 20), kBlanc);
  EXPECT_EQ(Pixel(18, 7), kBlanc);
  EXPECT_EQ(Pixel(7, 12), kCyan);
  // And back again.
  Cliquer(0, 0);
  EXPECT_EQ(grille->GetMotCourant(), 0);
  // Clicks on black cells or the frame change nothing.
  Cliquer(1, 1);
  EXPECT_EQ(grille->GetMotCourant(), 0);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 0}));
  // A click on a cell of the other word only: that word, cursor on the cell.
  Cliquer(0, 2);
  EXPECT_EQ(grille->GetMotCourant(), 1);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 2}));
}

TEST_F(FenetreTest, ArrowsPickNeighbourCells) {
  Ouvrir();
  grille->SetFocus();
  Touche(ui::VK_RIGHT);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{1, 0}));
  Touche(ui::VK_DOWN);  // (1, 1) is black
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{1, 0}));
  Touche(ui::VK_LEFT);
  Touche(ui::VK_LEFT);  // outside the grid: nothing
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 0}));
  EXPECT_EQ(grille->GetMotCourant(), 0);
  Touche(ui::VK_DOWN);  // only the down word holds (0, 1)
  EXPECT_EQ(grille->GetMotCourant(), 1);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 1}));
  Texte("r");  // down word: the letter goes to (0, 1) and the cursor to (0, 2)
  EXPECT_EQ(grille->GetReponse()(0, 1), 'R');
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 2}));
  Touche(ui::VK_UP);
  EXPECT_EQ(grille->GetCurseur(), (gfx::Point{0, 1}));
}

TEST_F(FenetreTest, CompletingTheGridRunsThePagesSolutionCommand) {
  Ouvrir();
  Cliquer(0, 0);
  Texte("car");
  EXPECT_EQ(page.solutions, 0);
  Cliquer(1, 0);
  Texte("at");
  EXPECT_EQ(page.solutions, 1);
  EXPECT_DOUBLE_EQ(grille->GetScore(), 1.0);
  EXPECT_TRUE(grille->Verifier());
  Texte("z");
  EXPECT_EQ(grille->GetReponse()(2, 0), 'T') << "solution shown: typing refused";
}

TEST_F(FenetreTest, AccentedLettersFollowTheWindowsCaseMaps) {
  Dessin d;
  d.lignes = {"\xC9T\xC9", "###", "###"};
  d.mots = {MotCroise{"\xC9T\xC9", "summer", true, 0, 0, 0}};
  grille = std::make_unique<FenMotsCroises>();
  Lire(*grille, Archiver(d));
  ASSERT_TRUE(grille->Creer(&page));
  grille->Initialiser(3, "t\xE9", 1, false);
  grille->Ajuster({0, 0, 200, 200}, &police);
  grille->SetFocus();
  Texte("\xC3\xA9t\xC3\xA9");  // UTF-8 of the small letters
  EXPECT_EQ(grille->GetReponse()(0, 0), '\xC9');
  EXPECT_EQ(grille->GetReponse()(1, 0), 'T');
  EXPECT_EQ(grille->GetReponse()(2, 0), '\xC9');
  EXPECT_EQ(page.solutions, 1);
}

TEST_F(FenetreTest, TheHandShowsOverLetterCellsOnly) {
  Ouvrir();
  tete->MouseMove(Centre(1, 0));
  Executer();
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  EXPECT_EQ(CurseurGlobal().GetTypeTemporaire(), 3);
  tete->MouseMove(Centre(1, 1));
  Executer();
  EXPECT_FALSE(CurseurGlobal().IsTemporaire());
  tete->MouseMove(Centre(0, 2));
  Executer();
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  // Straight from a letter cell onto the page, with no move over the grid's edge between.
  ASSERT_FALSE(grille->GetRectInParent().Contains({1, 1}));
  tete->MouseMove({1, 1});
  Executer();
  EXPECT_FALSE(CurseurGlobal().IsTemporaire()) << "released however fast the pointer leaves";
  EXPECT_EQ(ui::Window::GetCapture(), nullptr);
  tete->MouseMove(Centre(0, 2));
  Executer();
  EXPECT_TRUE(CurseurGlobal().IsTemporaire());
  grille.reset();
  EXPECT_FALSE(CurseurGlobal().IsTemporaire()) << "released with the window";
}

TEST_F(FenetreTest, NothingIsPickedBeforeTheCellsAreFitted) {
  grille = std::make_unique<FenMotsCroises>();
  Lire(*grille, Archiver(PetiteGrille()));
  EXPECT_TRUE(grille->Choisir({20, 20}, false));
  EXPECT_EQ(grille->GetMotCourant(), 0);
}

}  // namespace
