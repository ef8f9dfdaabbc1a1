// The slide show on the headless desktop: courses of 20 and 40 questions made by mkcourse, their
// question pictures written as flat colours, the screen on its own skin.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/slides/Diaporama.h"
#include "coursedata/context/Contexte.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/gfx/Picture.h"
#include "screens/app/AppBase.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/Teintes.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tests/support/BureauTest.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FenetreCommandes.h"
#include "tests/support/TempDir.h"
#include "tools/mkcourse/CourseDescription.h"
#include "tools/mkcourse/CourseWriter.h"

namespace fs = std::filesystem;

namespace {

std::string Bin(const std::string& name) { return testsupport::DossierBin() + "/" + name; }

class AppTest : public AppBase {};

// Overrides the two hooks through which the screen gets its course and its skin file, so it runs
// on the fixture's course and a skin from the test binaries folder.
class Diapo : public CDiaporama {
 public:
  // Not owned. It points at the fixture's course and is null until Ouvrir sets it.
  CourseIndex* cours = nullptr;

 protected:
  CourseIndex* Cours() override { return cours; }
  std::string GetFichierSkin() override { return Bin("E10DIAPO.ECE"); }
};

// Each channel stays within 40 to 239. 37 shares no factor with 200, so the red values of two
// questions fewer than 200 apart always differ before the 16-bit rounding. Question 1 gives (77,
// 131, 93).
gfx::Color CouleurDe(int q) { return gfx::RGB((q * 37) % 200 + 40, (q * 91) % 200 + 40, (q * 53) % 200 + 40); }
// A colour as the 16-bit screen shows it.
gfx::Color En16(gfx::Color c) {
  // A round trip through a 16-bit pixel loses the same low bits as the screen does, so expected
  // colours can be compared exactly.
  gfx::Img un(1, 1, 16);
  return un.ColorOf(un.ValueOf(c));
}

// A test calls Cours first, then changes picture files if it needs to, then calls Ouvrir, then
// reads pixels through Image and Centre. Files changed between the first two calls are in place
// before the screen is activated.
class Diaporama : public ::testing::Test {
 protected:
  // Takes things down in the reverse order of Ouvrir: screen, main window, application, desktop.
  // The checks matter because a failed ASSERT in Ouvrir leaves only that function, with some
  // windows perhaps not yet created.
  void TearDown() override {
    if (ecran && ecran->IsCreated()) ecran->DestroyWindow();
    ecran.reset();
    if (principale.IsCreated()) principale.DestroyWindow();
    app.reset();
    bureau.Fermer();
  }
  // A course of `n` questions; `sansImage` lists the questions without a picture.
  void Cours(int n, const std::vector<int>& sansImage = {}) {
    const fs::path d = t.p / "ANG10001";
    fs::create_directories(d / "IMAGE");
    std::string desc = "version 10\nlanguage ANG\nlevel 1\nnumber 1\nshort-title Slides\n";
    for (int q = 1; q <= n; ++q) desc += "question Question " + std::to_string(q) + "?\n  answer 1\n    locution Yes.\n";
    const base::Bytes b = mkcourse::Encode(mkcourse::LireDescription(desc, "slides"));
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before Charger reads it.
    std::ofstream(d / "cours.zq", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    for (int q = 1; q <= n; ++q) {
      // Only the picture is left out; the question itself stays in the course and keeps its cell.
      if (std::find(sansImage.begin(), sansImage.end(), q) != sansImage.end()) continue;
      // Wider than high, so the picture fills its cell's width and is centred in its height.
      gfx::Img img(160, 80, 24);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x) img.SetValue(x, y, img.ValueOf(CouleurDe(q)));
      char nom[32];
      // The number is padded to three digits, so question 7 becomes 007_320.png.
      std::snprintf(nom, sizeof nom, "%03d_320.png", q);
      gfx::WritePng(img, (d / "IMAGE" / nom).string());
    }
    cours.SetChemin((d / "cours.zq").string());
    ASSERT_GT(cours.Charger(), 0u);
  }
  void Ouvrir(CContexte* place = nullptr) {
    bureau.Ouvrir({1024, 704}, 16);
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&bureau.desk->Root(), {0, 0, 1024, 704}, 0, "main", false));
    app->m_pMainWnd = &principale;
    // Same size and depth as the desktop, which is why colours read from it are compared through
    // En16.
    dib.Creer(1024, 704, 16);
    ecran = std::make_unique<Diapo>();
    // Must come before Create and Activer, since Cours() hands out this pointer.
    ecran->cours = &cours;
    ASSERT_TRUE(ecran->Create(&bureau.desk->Root(), {0, 0, 1024, 704}));
    // The place is given before activation, so the screen can open already scrolled to that
    // question.
    ecran->SetContexte(place);
    ASSERT_TRUE(ecran->Activer());
    rect = ecran->Placer(&dib, 0, 0, 1024, 704, 0, 0);
    bureau.desk->ProcessPending();
  }
  // Redraws into the dib and returns its image. Call it again after scrolling, as an image taken
  // earlier keeps the old strips.
  gfx::Img Image() {
    ecran->DessinerZone(nullptr);
    return dib.GetImage();
  }
  // The centre of cell k of the strip in visible place i, in screen coordinates.
  gfx::Point Centre(int i, int k) {
    // Place i holds strip GetPremiere() + i: with the first visible strip at 1, place 3 shows
    // strip 4. Cells are relative to their strip, so the place's corner is added below.
    const CBande& b = *ecran->GetBandes()[size_t(ecran->GetPremiere() + i)];
    const gfx::Rect c = b.GetCellules()[size_t(k)];
    const gfx::Rect p = ecran->GetPlace(i);
    return {p.left + (c.left + c.right) / 2, p.top + (c.top + c.bottom) / 2};
  }
  // State 3 counts as not active, and so does a missing button.
  bool Actif(int id) { return ecran->GetBouton(id) && ecran->GetBouton(id)->GetEtat() != 3; }

  testsupport::TempDir t;
  BureauTest bureau;
  std::unique_ptr<AppTest> app;
  FenetreCommandes principale;
  CDibDC dib;
  CourseIndex cours;
  std::unique_ptr<Diapo> ecran;
  gfx::Rect rect;
};

TEST(DiaporamaCalcul, StripsFirstVisibleStripAndCells) {
  struct Cas {
    int questions, bandes;
  };
  for (const Cas& c : {Cas{0, 0}, Cas{1, 1}, Cas{8, 1}, Cas{9, 2}, Cas{25, 4}, Cas{40, 5}})
    EXPECT_EQ(CDiaporama::NombreBandes(c.questions), c.bandes) << c.questions;
  struct Premiere {
    int question, bande;
  };
  // Four strips of eight are visible and the question's strip comes as high as it can. Question 33
  // is in strip 4 counted from 0, so the first visible one is 4 - 3 = 1; question 24 is in strip
  // 2, so it stays 0.
  for (const Premiere& p : {Premiere{1, 0}, Premiere{24, 0}, Premiere{32, 0}, Premiere{33, 1}, Premiere{40, 1},
                            Premiere{41, 2}, Premiere{63, 4}})
    EXPECT_EQ(CDiaporama::PremiereBandePour(p.question), p.bande) << p.question;
  const CBande::Geometrie petite = CBande::GeometriePour(640), grande = CBande::GeometriePour(1024);
  EXPECT_EQ(petite.largeur, 530);
  EXPECT_EQ(petite.cellule, 56);
  EXPECT_EQ(petite.ecart, 10);
  EXPECT_EQ(grande.largeur, 830);
  EXPECT_EQ(grande.cellule, 90);
  EXPECT_EQ(grande.ecart, 13);
  // The last cell ends inside the strip picture; cells are centred in the background's height.
  EXPECT_EQ(CBande::Cellule(grande, 7, 112), (gfx::Rect{6 + 7 * 103, 11, 6 + 7 * 103 + 90, 101}));
  EXPECT_LE(CBande::Cellule(petite, 7, 70).right, 530);
}

TEST_F(Diaporama, TwentyQuestionsShowThreeStripsAndNoScrolling) {
  Cours(20);
  Ouvrir();
  ASSERT_FALSE(rect.IsEmpty());
  ASSERT_EQ(ecran->GetBandes().size(), 3u);
  EXPECT_EQ(ecran->GetBandes()[0]->GetNombre(), 8);
  EXPECT_EQ(ecran->GetBandes()[1]->GetNombre(), 8);
  EXPECT_EQ(ecran->GetBandes()[2]->GetNombre(), 4);
  EXPECT_FALSE(Actif(CDiaporama::kSuivantes));
  EXPECT_FALSE(Actif(CDiaporama::kPrecedentes));
  // Each thumbnail shows its question's picture in its place.
  const gfx::Img img = Image();
  EXPECT_EQ(img.GetColor(Centre(0, 0).x, Centre(0, 0).y), En16(CouleurDe(1)));
  // Strip 1, cell 2 is question 1 * 8 + 2 + 1 = 11.
  EXPECT_EQ(img.GetColor(Centre(1, 2).x, Centre(1, 2).y), En16(CouleurDe(11)));
  EXPECT_EQ(img.GetColor(Centre(2, 3).x, Centre(2, 3).y), En16(CouleurDe(20)));
  // No frame when nothing is selected, and nothing to name.
  EXPECT_EQ(ecran->GetContexte(), nullptr);
}

TEST_F(Diaporama, QuestionFortyIsFramedInTheFourthPlaceAndTheStripsScroll) {
  Cours(40);
  CContexte place(40);
  place.SetType(CContexte::typeQuestion);
  Ouvrir(&place);
  EXPECT_EQ(ecran->GetPremiere(), 1);
  // The selection counts from 0, so question 40 is 39, which is cell 7 of strip 4.
  EXPECT_EQ(ecran->GetSelection(), 39);
  EXPECT_TRUE(Actif(CDiaporama::kPrecedentes));
  EXPECT_FALSE(Actif(CDiaporama::kSuivantes));
  gfx::Img img = Image();
  // Slides 9-40 in the four places; the last one framed in the sun.
  EXPECT_EQ(img.GetColor(Centre(0, 0).x, Centre(0, 0).y), En16(CouleurDe(9)));
  EXPECT_EQ(img.GetColor(Centre(3, 7).x, Centre(3, 7).y), En16(CouleurDe(40)));
  const CBande& quatrieme = *ecran->GetBandes()[4];
  const gfx::Rect c = quatrieme.GetCellules()[7].Offset({ecran->GetPlace(3).left, ecran->GetPlace(3).top});
  EXPECT_EQ(quatrieme.GetSelection(), 7);
  // The frame lies outside the cell, so the pixel just left of its edge is tested, at mid-height.
  EXPECT_EQ(img.GetColor(c.left - 1, (c.top + c.bottom) / 2), En16(teinte::kSoleil));
  // Back by one strip: slides 1-32, the framed one out of sight.
  ecran->OnCmdMsg(CDiaporama::kPrecedentes, nullptr);
  EXPECT_EQ(ecran->GetPremiere(), 0);
  EXPECT_FALSE(Actif(CDiaporama::kPrecedentes));
  EXPECT_TRUE(Actif(CDiaporama::kSuivantes));
  img = Image();
  EXPECT_EQ(img.GetColor(Centre(0, 0).x, Centre(0, 0).y), En16(CouleurDe(1)));
  // Places now hold strips 0 to 3, so strip 4 must be hidden.
  EXPECT_FALSE(ecran->GetBandes()[4]->IsWindowVisible());
}

TEST_F(Diaporama, AClickOpensThatQuestionInTheDialogue) {
  Cours(20);
  Ouvrir();
  const gfx::Point p = Centre(1, 4);
  bureau.head->Click(p);
  bureau.desk->ProcessPending();
  // Strip 1, cell 4 is index 12, hence question 13 in the context below.
  EXPECT_EQ(ecran->GetSelection(), 12);
  ASSERT_FALSE(principale.commandes.empty());
  EXPECT_EQ(principale.commandes.back(), int(CDiaporama::kCommandeDialogue));
  // The caller owns the returned context, so it is wrapped here to be deleted.
  std::unique_ptr<CContexte> c(ecran->GetContexte());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetQuestion(), 13);
  EXPECT_TRUE(c->IsQuestionGenerale());
}

TEST_F(Diaporama, AQuestionWithoutAPictureLeavesItsCellEmpty) {
  Cours(10, {3});
  Ouvrir();
  ASSERT_FALSE(rect.IsEmpty());
  const gfx::Img img = Image();
  // The empty cell shows the strip's background, as the gaps between the thumbnails do.
  const gfx::Point vide = Centre(0, 2);
  const gfx::Rect c = ecran->GetBandes()[0]->GetCellules()[2];
  // Half a cell plus 3 pixels left of the centre falls in the 13-pixel gap before the cell, where
  // only background shows.
  EXPECT_EQ(img.GetColor(vide.x, vide.y), img.GetColor(vide.x - c.Width() / 2 - 3, vide.y));
  EXPECT_NE(img.GetColor(vide.x, vide.y), En16(CouleurDe(3)));
  EXPECT_EQ(img.GetColor(Centre(0, 3).x, Centre(0, 3).y), En16(CouleurDe(4)));
  EXPECT_EQ(ecran->GetBandes()[0]->GetPleines(), (std::vector<bool>{true, true, false, true, true, true, true, true}));
}

TEST_F(Diaporama, APreparedStripIsShownAsItIs) {
  Cours(8);
  // As wide as a strip and as high as a cell at this screen size. The ordinary pictures exist too,
  // so finding red and blue at the cells proves that the prepared strip was used.
  gfx::Img prepare(830, 90, 24);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 830; ++x) prepare.SetValue(x, y, prepare.ValueOf(x < 415 ? gfx::RGB(200, 0, 0) : gfx::RGB(0, 0, 200)));
  gfx::WritePng(prepare, (t.p / "ANG10001" / "IMAGE" / "L10B01.png").string());
  Ouvrir();
  const gfx::Img img = Image();
  EXPECT_EQ(img.GetColor(Centre(0, 0).x, Centre(0, 0).y), En16(gfx::RGB(200, 0, 0)));
  EXPECT_EQ(img.GetColor(Centre(0, 7).x, Centre(0, 7).y), En16(gfx::RGB(0, 0, 200)));
}

TEST_F(Diaporama, ADamagedPictureOrStripLeavesEmptyCellsAndTheScreenRunning) {
  // 40 questions: picture 2 (first strip) and 36 (fifth strip, reached by scrolling) are damaged,
  // and so is the prepared second strip.
  Cours(40);
  // Opening the stream empties the valid picture written by Cours, and text takes its place. This
  // has to happen before Ouvrir.
  std::ofstream(t.p / "ANG10001" / "IMAGE" / "002_320.png") << "not a picture";
  std::ofstream(t.p / "ANG10001" / "IMAGE" / "036_320.png") << "not a picture";
  std::ofstream(t.p / "ANG10001" / "IMAGE" / "L10B02.png") << "not a strip";
  Ouvrir();
  ASSERT_FALSE(rect.IsEmpty());
  EXPECT_EQ(ecran->GetBandes()[0]->GetPleines(), (std::vector<bool>{true, false, true, true, true, true, true, true}));
  // The damaged prepared strip is made from its thumbnails instead.
  EXPECT_EQ(ecran->GetBandes()[1]->GetPleines(), std::vector<bool>(8, true));
  gfx::Img img = Image();
  EXPECT_EQ(img.GetColor(Centre(1, 0).x, Centre(1, 0).y), En16(CouleurDe(9)));
  ecran->OnCmdMsg(CDiaporama::kSuivantes, nullptr);
  bureau.desk->ProcessPending();
  // The strip and place indexes below rely on these two checks: strip 4 must exist and stand in
  // place 3.
  ASSERT_EQ(ecran->GetPremiere(), 1);
  ASSERT_EQ(ecran->GetBandes().size(), 5u);
  EXPECT_EQ(ecran->GetBandes()[4]->GetPleines(), (std::vector<bool>{true, true, true, false, true, true, true, true}));
  img = Image();
  // Strip 4, cell 3 is question 4 * 8 + 3 + 1 = 36, the damaged one.
  const gfx::Point vide = Centre(3, 3);
  const gfx::Rect c = ecran->GetBandes()[4]->GetCellules()[3];
  EXPECT_EQ(img.GetColor(vide.x, vide.y), img.GetColor(vide.x - c.Width() / 2 - 3, vide.y));
  EXPECT_EQ(img.GetColor(Centre(3, 4).x, Centre(3, 4).y), En16(CouleurDe(37)));
}

}  // namespace
