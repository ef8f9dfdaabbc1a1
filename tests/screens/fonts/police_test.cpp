/*
 * Checks screen fonts and the choice of faces per language. The fixed-advance faces make sizes
 * exact numbers that can be compared. The font factory, the screen width and the font table belong
 * to the whole process, so a test that changes the factory or the width sets it back before it
 * ends. The InstallFont tests prepare a temporary folder first, then ask for a language's faces or
 * install a font file from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "screens/fonts/Police.h"

namespace fs = std::filesystem;

TEST(Police, SizeFollowsTheLogicalScreenWidth) {
  SetPoliceFactory(nullptr);
  const FaceEntry arial{"Arial", 1.0f, 0};
  SetLargeurEcranPolices(640);
  CPolice a;
  ASSERT_TRUE(a.Creer(true, arial, 10, false, false, false));
  SetLargeurEcranPolices(1024);
  CPolice b;
  ASSERT_TRUE(b.Creer(true, arial, 10, false, false, false));
  // The height follows the screen width: 1024 / 640 = 1.6. Heights are whole pixels, so rounding
  // can move the ratio a little, hence the tolerance.
  EXPECT_NEAR(double(b.GetLogFont().lfHeight) / a.GetLogFont().lfHeight, 1.6, 0.05);
  EXPECT_GT(b.GetHauteur(), a.GetHauteur());
  EXPECT_TRUE(a.IsInterface());
  EXPECT_FALSE(a.IsTaillePoint());
  // Table fonts are not point-size fonts: they cannot be emboldened.
  EXPECT_FALSE(a.SetGras(true));
  // A copy is a point-size font with ratio 1.
  CPolice c(a);
  EXPECT_TRUE(c.IsTaillePoint());
  EXPECT_FALSE(c.IsInterface());
  EXPECT_TRUE(c.SetGras(true));
  EXPECT_EQ(c.GetLogFont().lfWeight, 700);
  // The width outlives this test, and the 16 pixels that the next test expects from 12 points hold
  // at a width of 640.
  SetLargeurEcranPolices(640);
}

TEST(Police, RatioScalesTheHeight) {
  SetPoliceFactory(FacesAAvanceFixe());
  CPolice a, b;
  a.Creer(false, FaceEntry{"Arial", 1.0f, 0}, 12, false, false, false);
  b.Creer(false, FaceEntry{"Arial", 1.5f, 0}, 12, false, false, false);
  EXPECT_EQ(a.GetHauteur(), 16);
  // The ratio multiplies the 16 pixels of the plain face: 16 x 1.5 = 24.
  EXPECT_EQ(b.GetHauteur(), 24);
  EXPECT_TRUE(a.SetHauteur(20));
  EXPECT_EQ(a.GetHauteur(), 20);
  SetPoliceFactory(nullptr);
}

TEST(Police, TableFillsInterfaceAndCourseFonts) {
  SetPoliceFactory(FacesAAvanceFixe());
  TablePolices& t = TheTablePolices();
  t.InitialiserInterface(14, 17);
  EXPECT_TRUE(t[0].IsValide());
  EXPECT_TRUE(t[0].IsInterface());
  EXPECT_FALSE(t[7].IsValide());
  t.InitialiserCours(24);  // Japanese course
  EXPECT_TRUE(t[7].IsValide());
  EXPECT_FALSE(t[7].IsInterface());
  // InitialiserCours gives the Japanese charset, 128, to a course slot such as 9 and leaves
  // interface slot 0 at charset 0.
  EXPECT_EQ(t[9].GetLogFont().lfCharSet, 128);
  EXPECT_EQ(t[0].GetLogFont().lfCharSet, 0);
  EXPECT_EQ(t[14].GetLogFont().lfFaceName, "Courier New");
  EXPECT_EQ(t[1].GetLogFont().lfItalic, true);
  SetPoliceFactory(nullptr);
}

namespace {
// A folder that lives as long as the object. The process id keeps parallel runs apart, but two
// objects alive at once in one process would share the folder, and the first one destroyed would
// remove it for both.
struct Dossier {
  fs::path p = fs::temp_directory_path() / ("vls-fcg-" + std::to_string(::getpid()));
  Dossier() { fs::create_directories(p); }
  ~Dossier() { fs::remove_all(p); }
  void Ecrire(const std::string& nom, const std::string& texte) { std::ofstream(p / nom) << texte; }
};
std::string Sections(const std::string& corps) {
  std::string s;
  for (const char* f : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "Lumephont"})
    s += std::string("[") + f + "]\n" + corps + "\n";
  return s;
}
}  // namespace

TEST(InstallFont, FcgRatiosAndFaces) {
  Dossier d;
  // The ratio in the file is a percentage: 150 gives 1.5 and 0 stays 0, while a negative value or
  // a missing Ratio line gives 1.
  struct Case { const char* code; const char* ratio; float attendu; } cases[] = {
      {"FRA", "150", 1.5f}, {"ALL", "0", 0.0f}, {"ESP", "-5", 1.0f}, {"ITA", "", 1.0f}};
  for (auto& c : cases) {
    std::string corps = std::string("Font=DejaVu Sans\n") + (c.ratio[0] ? std::string("Ratio=") + c.ratio : "");
    d.Ecrire(std::string(c.code) + ".fcg", Sections(corps));
  }
  InstallFont inst;
  inst.SetDossier(d.p.string());
  inst.SetDossierConfiguration(d.p.string());
  for (auto& c : cases) {
    const JeuPolices& j = inst.GetJeuPolices(c.code);
    EXPECT_TRUE(j.complet) << c.code;
    EXPECT_FLOAT_EQ(j.faces[2].ratio, c.attendu) << c.code;
    EXPECT_EQ(j.faces[0].nom, "DejaVu Sans");
  }
  EXPECT_THROW(inst.SetDossier((d.p / "missing").string()), InstallFont::Exception);
}

TEST(InstallFont, WithoutAFileTheStandardFacesTakeTheScript) {
  Dossier d;
  InstallFont inst;
  inst.SetDossierConfiguration(d.p.string());
  const JeuPolices& j = inst.GetJeuPolices("RUS");
  EXPECT_EQ(j.faces[1].nom, "Times New Roman");
  EXPECT_EQ(j.faces[1].charset, 204);
}

TEST(InstallFont, AnUnusableFileFallsBackOnTheStandardFaces) {
  Dossier d;
  d.Ecrire("HEB.fcg", Sections("Font=Missing Face\nFile=nothere.ttf"));
  InstallFont inst;
  inst.SetDossier(d.p.string());
  inst.SetDossierConfiguration(d.p.string());
  // The file cannot be used; the standard faces, which can show Hebrew here, stand in and the set
  // is complete, so later requests no longer rebuild it.
  const JeuPolices& j = inst.GetJeuPolices("HEB");
  EXPECT_TRUE(j.complet);
  EXPECT_EQ(j.faces[0].nom, "Arial");
  EXPECT_EQ(j.faces[0].charset, 177);
  // With the request above, this makes six requests for HEB, and the count still reads 1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(inst.GetJeuPolices("HEB").utilisations, 1);
}

TEST(InstallFont, FontFilesStayInsideTheFontFolder) {
  Dossier d;
  InstallFont inst;
  inst.SetDossier(d.p.string());
  // This path names a font that exists, since the copy below reads it, so the refusal comes from
  // its place outside the folder.
  EXPECT_FALSE(inst.Installer("Some Course Face", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, false, false));
  EXPECT_FALSE(inst.Installer("Some Course Face", "..\\..\\etc\\passwd", 0, false, false));
  EXPECT_FALSE(inst.Installer("Some Course Face", "missing.ttf", 0, false, false));
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", d.p / "Course.ttf");
  // The request finds Course.ttf although the case of the name differs.
  EXPECT_TRUE(inst.Installer("Some Course Face", "COURSE.TTF", 0, false, false));
  // A face already there in the wanted style is not registered again.
  EXPECT_TRUE(inst.Installer("Arial", "missing.ttf", 0, false, false));
}

#include "platform/ui/Controls.h"
#include "screens/fonts/PeintreTexte.h"

TEST(PeintreTexte, KitCaptionsGetInk) {
  BrancherPeintreTexte();
  gfx::Img img(80, 20, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), gfx::RGB(255, 255, 255));
  ui::PaintText(dc, gfx::Rect{2, 0, 80, 20}, "OK", gfx::RGB(0, 0, 0));
  // A pixel that is not pure white adds one, antialiased edges included; the low threshold leaves
  // the exact glyph shapes open.
  int ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) ink += img.GetColor(x, y) != gfx::RGB(255, 255, 255);
  EXPECT_GT(ink, 10);
}
