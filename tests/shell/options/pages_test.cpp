// The dependent-control rules of both option pages, driven by the release messages the controls
// send, on pages without a skin (their controls keep state without pictures).
#include <gtest/gtest.h>

#include <cstdlib>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "platform/registry/Registry.h"
#include "shell/options/PageOptions.h"
#include "shell/options/VueOptions.h"
#include "tests/support/ReglagesTest.h"

namespace {

class PagesTest : public ::testing::Test, protected ReglagesTest {
 protected:
  void SetUp() override {
    Ouvrir();
    CVueOptions::SetPreferences(&prefs);
    CPageDialPro::SetDetecteurMpeg([this] { return mpeg; });
  }
  void TearDown() override {
    CVueOptions::SetPreferences(nullptr);
    CPageDialPro::SetDetecteurMpeg(nullptr);
  }
  static void Relacher(CPageOptions& p, int id, CCheckButton* c) {
    if (c) c->SetCoche(!c->IsCoche());
    p.WindowProc(ui::WM_CHAR, ui::WPARAM(id), 0);
  }
  bool mpeg = true;
};

TEST_F(PagesTest, DialoguePageRules) {
  prefs.SetInt("MAIN", "RecoEnable", 1);
  prefs.SetInt("MAIN", "VoiceSpeed", 7);
  CPageDialPro p;
  ASSERT_TRUE(p.Demarrer());
  EXPECT_FALSE(p.Case(CPageDialPro::kVoixLente)->IsCoche());
  EXPECT_FALSE(p.Glissiere(CPageDialPro::kVitesse)->IsActif());
  for (int id : {CPageDialPro::kTonalite, CPageDialPro::kAcceptation, int(CPageOptions::kBoutonMesure)})
    EXPECT_TRUE(p.GetControles().Chercher(id)->IsActif()) << id;
  Relacher(p, CPageDialPro::kReco, p.Case(CPageDialPro::kReco));
  for (int id : {CPageDialPro::kTonalite, CPageDialPro::kAcceptation, int(CPageOptions::kBoutonMesure)})
    EXPECT_FALSE(p.GetControles().Chercher(id)->IsActif()) << id;
  Relacher(p, CPageDialPro::kVoixLente, p.Case(CPageDialPro::kVoixLente));
  EXPECT_TRUE(p.Glissiere(CPageDialPro::kVitesse)->IsActif());
  Relacher(p, CPageDialPro::kCourbe2, p.Case(CPageDialPro::kCourbe2));
  EXPECT_FALSE(p.Case(CPageDialPro::kCourbe1)->IsCoche());
  EXPECT_TRUE(p.Case(CPageDialPro::kCourbe2)->IsCoche());
  EXPECT_FALSE(p.Case(CPageDialPro::kCourbe3)->IsCoche());
  Relacher(p, CPageDialPro::kMpeg, p.Case(CPageDialPro::kMpeg));
  EXPECT_FALSE(p.Case(CPageDialPro::kAvi)->IsCoche());
  EXPECT_TRUE(p.Case(CPageDialPro::kMpeg)->IsCoche());
}

TEST_F(PagesTest, WithoutAnMpegDeviceTheFormatFallsBackToAvi) {
  prefs.SetInt("MAIN", "VideoType", 1);
  mpeg = false;
  CPageDialPro p;
  p.Demarrer();
  EXPECT_FALSE(p.Case(CPageDialPro::kMpeg)->IsActif());
  EXPECT_TRUE(p.Case(CPageDialPro::kAvi)->IsCoche());
}

TEST_F(PagesTest, TheLockDisablesTheControlsThatChangeSettings) {
  prefs.SetInt("PRO", "IsFixOptions", 1);
  prefs.SetInt("MAIN", "RecoEnable", 1);
  CPageDialPro d;
  d.Demarrer();
  for (int id : {CPageDialPro::kSons, CPageDialPro::kVoixLente, CPageDialPro::kReco, CPageDialPro::kTonalite, CPageDialPro::kCourbe1})
    EXPECT_FALSE(d.GetControles().Chercher(id)->IsActif()) << id;
  CPageExercices e;
  e.Demarrer();
  for (int id : {CPageExercices::kIdentification, CPageExercices::kImageMot, CPageExercices::kDicteeNon, CPageExercices::kMinutes,
                 CPageExercices::kQcm, CPageExercices::kFausses1})
    EXPECT_FALSE(e.GetControles().Chercher(id)->IsActif()) << id;
}

TEST_F(PagesTest, ExercisesPageRules) {
  prefs.SetInt("MAIN", "RecoEnable", 0);
  prefs.SetInt("EXERCISES", "DialogQCMEnable", 1);
  CPageExercices p;
  p.Demarrer();
  EXPECT_FALSE(p.Case(CPageExercices::kImageMot)->IsActif());
  EXPECT_FALSE(p.Glissiere(CPageExercices::kFacteur)->IsActif());
  EXPECT_TRUE(p.Case(CPageExercices::kFausses1)->IsActif());
  Relacher(p, CPageExercices::kQcm, p.Case(CPageExercices::kQcm));
  EXPECT_FALSE(p.Case(CPageExercices::kFausses1)->IsActif());
  Relacher(p, CPageExercices::kMinutes, p.Case(CPageExercices::kMinutes));
  EXPECT_TRUE(p.Glissiere(CPageExercices::kFacteur)->IsActif());
  Relacher(p, CPageExercices::kDicteeOui, p.Case(CPageExercices::kDicteeOui));
  EXPECT_FALSE(p.Case(CPageExercices::kDicteeNon)->IsCoche());
  p.Lire();
}

// The meter's bar at the edges of its steps: f = (level - 150) / 32150, held to 0..1; the colour
// changes where f reaches 0.33 and 0.66, the width is f of the meter's, cut to whole pixels.
TEST(MeterBarTest, WidthAndColourAtTheirThresholds) {
  constexpr gfx::Color kJaune = gfx::PALETTERGB(255, 244, 1), kOrange = gfx::PALETTERGB(255, 122, 1),
                       kRouge = gfx::PALETTERGB(255, 1, 1);
  struct Cas {
    int niveau;
    int largeur;
    int attendue;
    gfx::Color couleur;
  };
  const Cas cas[] = {
      {0, 384, 0, kJaune},          // below the floor: held to 150
      {150, 384, 0, kJaune},        // the floor: no bar
      {151, 32150, 1, kJaune},      // one step over the floor, on a meter as wide as the range
      {6258, 10, 1, kJaune},        // f = 0.18999: 1.9 pixels, cut to 1
      {10759, 384, 126, kJaune},    // f = 0.32998, the last yellow
      {10760, 384, 126, kOrange},   // f = 0.33001
      {16225, 384, 192, kOrange},   // f = 0.5
      {21368, 384, 253, kOrange},   // f = 0.65997, the last orange
      {21369, 384, 253, kRouge},    // f = 0.66 itself is red
      {32299, 384, 383, kRouge},    // just under the ceiling
      {32300, 384, 384, kRouge},    // the ceiling: the whole width
      {40000, 384, 384, kRouge},    // above it: held to 32300
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(CPageOptions::LargeurBarre(c.niveau, c.largeur), c.attendue) << c.niveau << " over " << c.largeur;
    EXPECT_EQ(CPageOptions::CouleurBarre(c.niveau), c.couleur) << c.niveau;
  }
}

}  // namespace
