/*
 * Checks how BaseConfig derives skin file paths from the display metrics and the program folder.
 * Metrics come from the constructor, the setters or a replaceable process-wide source, and the
 * path is built through virtual getters, so a derived class can change its parts. The tests steer
 * the folder through VLS_PROGRAM_DIR and the default metrics through VLS_DISPLAY. A test that
 * installs its own source has to put the default back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coursedata/base/BaseConfig.h"
#include "tests/support/EnvVar.h"

using testsupport::EnvVar;

TEST(BaseConfig, SkinFileNamesOfTheDisplaySets) {
  EnvVar dir("VLS_PROGRAM_DIR", "/opt/vls");
  struct Case {
    int w, h, depth;
    const char* screen;
    const char* file;
  } cases[] = {
      {640, 480, 8, "Dial", "/opt/vls/L06Dial.ECE"},   {1024, 768, 16, "Aide", "/opt/vls/E10Aide.ECE"},
      {1024, 768, 8, "Menu", "/opt/vls/L10Menu.ECE"},  {640, 480, 16, "Menu", "/opt/vls/E06Menu.ECE"},
      {640, 480, 15, "Dial", "/opt/vls/L06Dial.ECE"},  {640, 480, 24, "X", "/opt/vls/E06X.ECE"},
      {800, 600, 32, "Dial", "/opt/vls/E10Dial.ECE"},  {641, 480, 8, "Dial", "/opt/vls/L10Dial.ECE"},
      {639, 480, 4, "Dial", "/opt/vls/L10Dial.ECE"},
  };
  // The letter follows the depth: 15 and below give L, 16 and above give E. The number is 06 at a
  // width of exactly 640, so both 639 and 641 give 10.
  for (const Case& c : cases) {
    BaseConfig cfg(DisplayMetrics{c.w, c.h, c.depth});
    EXPECT_EQ(cfg.GetFichierEcran(c.screen), c.file) << c.w << "x" << c.depth;
    EXPECT_EQ(cfg.GetResolution(), c.w == 640 ? "06" : "10");
    EXPECT_EQ(cfg.GetTailleEcran(), std::make_pair(c.w, c.h));
    EXPECT_EQ(cfg.GetProfondeurCouleur(), c.depth);
  }
}

TEST(BaseConfig, FoldersAreCachedAtFirstUse) {
  EnvVar dir("VLS_PROGRAM_DIR", "/first");
  BaseConfig cfg(DisplayMetrics{640, 480, 8});
  EXPECT_EQ(cfg.GetDossierProgramme(), "/first/");
  setenv("VLS_PROGRAM_DIR", "/second", 1);
  EXPECT_EQ(cfg.GetDossierProgramme(), "/first/");
  // GetDossierDonnees is first called after the variable changed, yet it answers /first/, because
  // it rests on the folder this object already holds. The second object reads the variable afresh.
  EXPECT_EQ(cfg.GetDossierDonnees(), "/first/");
  BaseConfig other(DisplayMetrics{640, 480, 8});
  EXPECT_EQ(other.GetDossierDonnees(), "/second/");
}

TEST(BaseConfig, StartUpReplacesTheMetrics) {
  EnvVar dir("VLS_PROGRAM_DIR", "/p");
  BaseConfig cfg(DisplayMetrics{1920, 1080, 32});
  cfg.SetTailleEcran(640, 480);
  cfg.SetProfondeurCouleur(8);
  EXPECT_EQ(cfg.GetFichierEcran("Dial"), "/p/L06Dial.ECE");
  EXPECT_FALSE(cfg.IsModeTest());
}

TEST(BaseConfig, MetricsSourceIsInjected) {
  {
    EnvVar display("VLS_DISPLAY", nullptr);
    SetDisplayMetricsSource(nullptr);
    BaseConfig cfg;
    EXPECT_EQ(cfg.GetTailleEcran(), std::make_pair(640, 480));
    EXPECT_EQ(cfg.GetProfondeurCouleur(), 8);
  }
  {
    EnvVar display("VLS_DISPLAY", "1024x768x16");
    BaseConfig cfg;
    EXPECT_EQ(cfg.GetLargeurEcran(), 1024);
    EXPECT_EQ(cfg.GetProfondeurCouleur(), 16);
  }
  // An unusable size falls back to the default width; 100000 becomes 640 and is not held to some
  // upper limit.
  for (const char* bad : {"garbage", "0x0x0", "-5x480x8", "100000x480x8", "640x480x99"}) {
    EnvVar display("VLS_DISPLAY", bad);
    BaseConfig cfg;
    EXPECT_EQ(cfg.GetLargeurEcran(), 640) << bad;
  }
  SetDisplayMetricsSource([] { return DisplayMetrics{1024, 768, 24}; });
  BaseConfig cfg;
  EXPECT_EQ(cfg.GetResolution(), "10");
  EXPECT_EQ(cfg.GetHauteurEcran(), 768);
  // The source is shared by the whole process, so a lambda left installed would feed later
  // default-constructed configurations.
  SetDisplayMetricsSource(nullptr);
}

namespace {

// The program's configuration overrides slots the skin-file name rests on.
class Configuration : public BaseConfig {
 public:
  Configuration() : BaseConfig(DisplayMetrics{640, 480, 8}) {}
  std::string GetDossierDonnees() override { return "/skins/"; }
  uint8_t GetProfondeurCouleur() override { return 16; }
  bool IsModeTest() override { return true; }
};

}  // namespace

TEST(BaseConfig, SkinFileNameGoesThroughTheVirtualSlots) {
  Configuration c;
  BaseConfig& b = c;
  // The overridden depth 16 gives E where the constructor's 8 would give L; the width is still
  // 640, hence 06.
  EXPECT_EQ(b.GetFichierEcran("Dial"), "/skins/E06Dial.ECE");
  EXPECT_TRUE(b.IsModeTest());
}

TEST(BaseConfig, ApplicationTitleIsTheProgramName) {
  BaseConfig cfg(DisplayMetrics{});
  EXPECT_EQ(cfg.GetNomApplication(), "test_coursedata_base");
}
