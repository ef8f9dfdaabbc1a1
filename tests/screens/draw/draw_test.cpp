/*
 * Checks the drawing helpers pixel by pixel, then the shared palette tables, the dialog textures,
 * the test-mode message boxes and the screen metrics. Drawing goes into the fixture's small
 * buffer, which Rows turns into one letter per pixel and one line per row; palette effects are
 * read from the desktop's palette or a snapshot. The suite parameter is the display depth, and
 * several expectations differ between 8 and 16 bits. Textures, the message handler and the metrics
 * source are global, so the tests that set them also clear them.
 */
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/File.h"
#include "platform/gfx/Picture.h"

#include "screens/draw/MessageTest.h"
#include "screens/draw/Textures.h"
#include "tests/screens/draw/DrawFixture.h"
#include "platform/base/FileException.h"
#include "platform/ui/MessageBox.h"

TEST_P(DrawTest, SunkenFrameAroundTheRectangle) {
  // Rectangles exclude their right and bottom edges, so the inside is columns 3 to 7 and rows 3 to
  // 6. The frame adds two pixels on each side, which makes its outer box columns 1 to 9 and rows 1
  // to 8.
  dib->DessinerCadre3D({3, 3, 8, 7});
  EXPECT_EQ(Rows(dib->GetImage()),
            "............\n"
            ".ggggggggg..\n"
            ".gkkkkkkgw..\n"
            ".gk.....gw..\n"
            ".gk.....gw..\n"
            ".gk.....gw..\n"
            ".gk.....gw..\n"
            ".ggggggggw..\n"
            ".wwwwwwwww..\n"
            "............\n");
}

TEST_P(DrawTest, FrameOutsideTheClipIsNotDrawn) {
  gfx::Img before = dib->GetImage();
  // The frame reaches column 9 at most and this clip starts at column 10, so not one pixel may
  // change.
  dib->IntersectClip({10, 0, 12, 2});
  dib->DessinerCadre3D({3, 3, 8, 7});
  EXPECT_EQ(dib->GetImage(), before);
}

TEST_P(DrawTest, BorderOfThicknessNLiesOutside) {
  gfx::Img before = dib->GetImage();
  // A thickness of 0 is accepted and draws nothing.
  dib->DessinerBordure({4, 4, 7, 6}, gfx::PALETTERGB(255, 255, 255), 0);
  EXPECT_EQ(dib->GetImage(), before);
  // Three pixels around columns 4 to 6 and rows 4 to 5 fill columns 1 to 9 and rows 1 to 8, and
  // the rectangle itself stays untouched.
  dib->DessinerBordure({4, 4, 7, 6}, gfx::PALETTERGB(255, 255, 255), 3);
  EXPECT_EQ(Rows(dib->GetImage()),
            "............\n"
            ".wwwwwwwww..\n"
            ".wwwwwwwww..\n"
            ".wwwwwwwww..\n"
            ".www...www..\n"
            ".www...www..\n"
            ".wwwwwwwww..\n"
            ".wwwwwwwww..\n"
            ".wwwwwwwww..\n"
            "............\n");
}

TEST_P(DrawTest, SeparatorIsGreyThenWhiteAtMidHeight) {
  // The middle of rows 2 to 8 is (2 + 8) / 2 = 5: white goes on row 5 and grey on the row above
  // it. The line runs over columns 2 to 8.
  dib->DessinerSeparateur({2, 2, 9, 8});
  EXPECT_EQ(Rows(dib->GetImage()),
            "............\n"
            "............\n"
            "............\n"
            "............\n"
            "..ggggggg...\n"
            "..wwwwwww...\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
}

TEST_P(DrawTest, GreyingDarkensEverySecondPixel) {
  dib->FillSolidRect(dib->GetImage().GetRect(), gfx::RGB(255, 255, 255));
  // On row 2 the darkened columns are 2 and 4, on row 3 they are 3 and 5: within the rectangle,
  // the pixels whose x + y is even.
  dib->Griser({2, 2, 6, 5});
  EXPECT_EQ(Rows(dib->GetImage()),
            "wwwwwwwwwwww\n"
            "wwwwwwwwwwww\n"
            "wwkwkwwwwwww\n"
            "wwwkwkwwwwww\n"
            "wwkwkwwwwwww\n"
            "wwwwwwwwwwww\n"
            "wwwwwwwwwwww\n"
            "wwwwwwwwwwww\n"
            "wwwwwwwwwwww\n"
            "wwwwwwwwwwww\n");
}

TEST_P(DrawTest, GreyingStartsOnTheLeftColumnsParity) {
  dib->FillSolidRect(dib->GetImage().GetRect(), gfx::RGB(255, 255, 255));
  dib->Griser({3, 2, 5, 4});
  // Left column 3 is odd: its first darkened pixel is one row down (both depths agree here).
  EXPECT_EQ(dib->GetImage().GetColor(3, 2), gfx::RGB(255, 255, 255));
  EXPECT_EQ(dib->GetImage().GetColor(3, 3), gfx::RGB(0, 0, 0));
  EXPECT_EQ(dib->GetImage().GetColor(4, 2), gfx::RGB(0, 0, 0));
}

// The values are display depths. This also covers the DrawTest cases defined further down, because
// googletest instantiates a suite's tests whether they come before or after this line.
INSTANTIATE_TEST_SUITE_P(Depths, DrawTest, ::testing::Values(8, 16));

class PaletteTest : public DrawTest {};

namespace {
// Five palette pictures: picture k has colour (k * 40, i, 255 - i) at entry i.
std::vector<gfx::Img> FivePictures() {
  std::vector<gfx::Img> v;
  for (int k = 0; k < 5; ++k) {
    gfx::Img img(16, 16, 8);
    std::vector<gfx::RgbQuad> t(256);
    // Red tells the picture and green the entry: entry 50 of picture 1 is (40, 50, 205). A colour
    // read back later can thus be traced to its table and index.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = gfx::RgbQuad::From(gfx::RGB(k * 40, i, 255 - i));
    img.SetPalette(t);
    v.push_back(img);
  }
  return v;
}
}  // namespace

TEST_P(PaletteTest, TablesEqualTableZeroOutsideTheAnimatedEntries) {
  auto pics = FivePictures();
  ASSERT_TRUE(CreerPalette(pics.data(), 5));
  TablePalettes& tp = TablePalettes::Instance();
  ASSERT_EQ(tp.tables.size(), 5u);
  for (int k = 1; k < 5; ++k)
    for (int i = 0; i < 256; ++i) {
      // Only entries 10 to 149 keep each picture's own colours. The others have to match table 0,
      // so that switching tables leaves them alone.
      if (i >= 10 && i < 150) {
        EXPECT_EQ(tp.tables[size_t(k)][size_t(i)].ToColor(), gfx::RGB(k * 40, i, 255 - i));
      } else {
        EXPECT_EQ(tp.tables[size_t(k)][size_t(i)], tp.tables[0][size_t(i)]) << k << " " << i;
      }
    }
  // Table 0 is the current one right after creation.
  EXPECT_EQ(tp.courante, tp.tables[0]);
  if (GetParam() == 8) {
    ASSERT_TRUE(tp.globale);
    // Read back from the display: static colours at the ends, table 1's colours in 10..149.
    EXPECT_EQ(tp.tables[0][0], ui::StaticColors()[0]);
    EXPECT_EQ(tp.tables[0][20].ToColor(), gfx::RGB(40, 20, 235));
    // Entry 200 lies outside the animated range, so it comes from picture 0, whose red is 0 * 40 =
    // 0.
    EXPECT_EQ(tp.tables[0][200].ToColor(), gfx::RGB(0, 200, 55));
  } else {
    EXPECT_FALSE(tp.globale);
    // Without a display palette nothing is read back, and table 0 keeps picture 0's own colour
    // even at entry 0.
    EXPECT_EQ(tp.tables[0][0].ToColor(), gfx::RGB(0, 0, 255));
  }
}

TEST_P(PaletteTest, SwitchingTablesAnimatesTheDisplayWithoutRedrawing) {
  auto pics = FivePictures();
  ASSERT_TRUE(CreerPalette(pics.data(), 5));
  dib->Creer(12, 10, 8);  // an 8-bit buffer on either display
  dib->SetPaletteImage(nullptr);
  dib->AppliquerPalette(1, nullptr);
  desk->UpdateWindows();
  ui::ClientDC dc(&desk->Root());
  // Writes the index 50, not a colour. What the pixel looks like then depends on the table in
  // force.
  dib->GetImage().SetValue(0, 0, 50);
  dib->Afficher(dc.Canvas(), {0, 0, 12, 10}, {0, 0});
  gfx::Color before = desk->Snapshot().GetColor(0, 0);
  // A 16-bit display stores fewer bits per channel, so the expected colour takes the same trip
  // through 5-6-5 packing.
  EXPECT_EQ(before, GetParam() == 8 ? gfx::RGB(40, 50, 205) : gfx::Unpack565(gfx::Pack565(40, 50, 205)));
  dib->AppliquerPalette(3, nullptr);
  // Table 3 gives entry 50 a red of 3 * 40 = 120, and this holds for the buffer at both depths.
  EXPECT_EQ(dib->GetImage().GetPalette()[50].ToColor(), gfx::RGB(120, 50, 205));
  gfx::Color after = desk->Snapshot().GetColor(0, 0);
  if (GetParam() == 8) {
    EXPECT_EQ(after, gfx::RGB(120, 50, 205));  // the same index, a new colour
  } else {
    EXPECT_EQ(after, before);  // 16 bits: only the buffer's colour table changed
  }
  // Five pictures make tables 0 to 4, so 9 is out of range and table 3 stays in force.
  dib->AppliquerPalette(9, nullptr);  // no such table: nothing changes
  EXPECT_EQ(dib->GetImage().GetPalette()[50].ToColor(), gfx::RGB(120, 50, 205));
}

TEST_P(PaletteTest, NoircirAndRestaurer) {
  auto pics = FivePictures();
  ASSERT_TRUE(CreerPalette(pics.data(), 5));
  // One slot for each animated entry, 10 to 149, which makes 140. Slot 0 therefore holds entry 10,
  // and a shorter array would be too small for the saved range.
  std::vector<gfx::PaletteEntry> saved(140);
  Noircir(saved.data());
  if (GetParam() != 8) return;  // nothing to animate over 8 bits
  EXPECT_EQ(saved[0].ToColor(), gfx::RGB(40, 10, 245));
  // Entry 60 lies inside the animated range, so it goes black and Restaurer brings back table 1's
  // (40, 60, 195).
  EXPECT_EQ(desk->SystemPalette().Entries()[60].ToColor(), gfx::RGB(0, 0, 0));
  Restaurer(saved.data());
  EXPECT_EQ(desk->SystemPalette().Entries()[60].ToColor(), gfx::RGB(40, 60, 195));
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteTest, ::testing::Values(8, 16));

class TextureTest : public DrawTest {};

TEST_P(TextureTest, DepthLetterChoosesTheFilesAndAMissingEdgeLeavesBothEdgesEmpty) {
  auto dir = std::filesystem::temp_directory_path() / ("vls-tex-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Writes a 4 x 4 bitmap of a single colour, so one pixel is enough to tell which file an image
  // came from.
  auto write = [&](const std::string& name, gfx::Color c) {
    gfx::Img img(4, 4, 24);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) img.SetValue(x, y, img.ValueOf(c));
    base::WriteFileAtomic((dir / name).string(), gfx::EncodeBmp(img));
  };
  // The last letter goes with the depth, E for 16 bits and L for 8. A C before it marks the light
  // edge and an S the dark one. The two backgrounds differ in colour to show which was picked.
  write("FonDlgE", gfx::RGB(255, 255, 255));
  write("FonDlgCE", gfx::RGB(255, 255, 255));
  write("FonDlgSE", gfx::RGB(0, 0, 0));
  write("FonDlgL", gfx::RGB(0, 0, 0));  // no FonDlgCL
  ChargerTextures(dir.string() + "/");
  Texture* t = GetTexture(0);
  ASSERT_NE(t, nullptr);
  // Files exist for the first texture only, so the second has no object at all.
  EXPECT_EQ(GetTexture(1), nullptr);
  ASSERT_FALSE(t->m_imgBase.IsEmpty());
  EXPECT_EQ(t->m_imgBase.GetColor(0, 0), GetParam() == 16 ? gfx::RGB(255, 255, 255) : gfx::RGB(0, 0, 0));
  if (GetParam() == 8) {
    EXPECT_TRUE(t->m_imgClair.IsEmpty());
    EXPECT_TRUE(t->m_imgSombre.IsEmpty());
    gfx::Img before = dib->GetImage();
    t->DessinerCadre(*dib, {0, 0, 12, 10}, {0, 0}, false);
    // With both edge images empty, drawing the frame has to leave the buffer as it was.
    EXPECT_EQ(dib->GetImage(), before);
  } else {
    t->DessinerCadre(*dib, {0, 0, 12, 10}, {0, 0}, true);
    std::string rows = Rows(dib->GetImage());
    EXPECT_EQ(rows.substr(0, 13), "wwwwwwwwwwww\n");  // light top edge
    // A row is 12 letters and a line break, 13 characters, so row 9, the last one, starts at 13 *
    // 9 = 117.
    EXPECT_EQ(rows.substr(13 * 9, 13), "kkkkkkkkkkkk\n");  // dark bottom edge
    EXPECT_EQ(dib->GetImage().GetColor(11, 5), gfx::RGB(0, 0, 0));  // dark right edge
    EXPECT_EQ(dib->GetImage().GetColor(0, 5), gfx::RGB(255, 255, 255));
  }
  // The textures are global: without this call they would still be loaded when the next test
  // starts.
  LibererTextures();
  std::filesystem::remove_all(dir);
}

TEST_P(TextureTest, ABackgroundThatCannotBeReadLeavesWhiteNotWhatLiesBeneath) {
  auto dir = std::filesystem::temp_directory_path() / ("vls-tex0-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Zero bytes lack the signature that opens a bitmap file, so decoding fails although the file is
  // there. Both depth letters are written, so each run finds its background file.
  for (const char* nom : {"FonDlgE", "FonDlgL"}) base::WriteFileAtomic((dir / nom).string(), std::string(3126, '\0'));
  ChargerTextures(dir.string() + "/");
  Texture* t = GetTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->m_imgBase.IsEmpty());
  // Black first, so that a DessinerFond that drew nothing would show up as black instead of white.
  dib->FillSolidRect({0, 0, 12, 10}, gfx::RGB(0, 0, 0));
  t->DessinerFond(*dib, {0, 0, 12, 10}, {0, 0});
  EXPECT_EQ(dib->GetImage().GetColor(5, 5), gfx::RGB(255, 255, 255));
  LibererTextures();
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextureTest, ::testing::Values(8, 16));

class ReportTest : public DrawTest {};

TEST_P(ReportTest, OnlyInTestModeWithTheTestTitle) {
  std::vector<std::string> shown;
  // The handler stands in for the box. It answers 1, which is how the test tells a box that was
  // shown from the 2 returned when none is.
  ui::SetMessageBoxHandler([&](ui::Window*, const std::string& text, const std::string& title, ui::UINT) {
    shown.push_back(title + "|" + text);
    return 1;
  });
  // With no test configuration set, both calls answer 2 and the handler is not reached.
  EXPECT_EQ(MessageTest("hello"), 2);
  EXPECT_EQ(MessageException(std::runtime_error("x")), 2);
  EXPECT_TRUE(shown.empty());
  TestConfig tester(16, true);
  SetConfigEcran(&tester);
  EXPECT_EQ(MessageTest("hello"), 1);
  EXPECT_EQ(shown.back(), "VLS (Test)|hello");
  // With a system error code, the text is the file name, a line break and the system's message for
  // that code.
  base::FileException fe(base::FileException::fileNotFound, ENOENT, "cours.zq");
  MessageException(fe);
  EXPECT_EQ(shown.back(), std::string("VLS (Test)|cours.zq\n") + std::strerror(ENOENT));
  // A code of -1 has no system message, so the exception's own what() text is shown.
  base::FileException noOs(base::FileException::endOfFile, -1, "x.ece");
  MessageException(noOs);
  EXPECT_EQ(shown.back(), std::string("VLS (Test)|") + noOs.what());
  // The text is cut to 1024 characters. The title and the bar are put in front by the handler, so
  // they are added to the expected size.
  MessageException(std::runtime_error(std::string(3000, 'a')));
  EXPECT_EQ(shown.back().size(), std::string("VLS (Test)|").size() + 1024);
  // The handler holds a reference to the local vector, so it must be gone before the test returns.
  ui::SetMessageBoxHandler({});
}

TEST_P(ReportTest, PlainBoxRunsModallyAndEnterAnswersOk) {
  TestConfig tester(16, true);
  SetConfigEcran(&tester);
  // The key is sent before the box opens, because MessageTest does not return until the box is
  // answered. No handler is set here, so the real modal box runs.
  head->Key(ui::VK_RETURN);
  EXPECT_EQ(MessageTest("hello"), ui::IDOK);
}

INSTANTIATE_TEST_SUITE_P(Depths, ReportTest, ::testing::Values(16));

TEST_P(DrawTest, ConfigurationsTakeTheDesktopsMetrics) {
  // Connects the configurations to the desktop's metrics: the 64 x 48 size and the depth checked
  // below come from the fixture's desktop.
  BrancherMetriquesAffichage();
  BaseConfig c;
  EXPECT_EQ(c.GetLargeurEcran(), 64);
  EXPECT_EQ(c.GetHauteurEcran(), 48);
  EXPECT_EQ(c.GetProfondeurCouleur(), GetParam());
  // Drops the global source, so that later tests do not go on reading their metrics through it.
  SetDisplayMetricsSource({});
}
