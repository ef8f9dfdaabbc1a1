#pragma once
// Skins for the tests of the tabbed screen and of the sprite-screen elements, built by skinc from
// the manifests in tests/screens/tabs/skins. A manifest names its own pictures in comment lines
// that skinc passes over:
//   #pic NAME W H R G B     a W x H picture of colour (R, G, B) whose top-left pixel is black
// (sprites and buttons leave out the colour of their first pixel, so only that pixel is clear).
// Lines may be left out of a manifest by their first words, to make a damaged or partial skin.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coursedata/base/BaseConfig.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Picture.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Dossiers.h"

namespace peautest {

using cfbtest::fs::path;

constexpr gfx::Color kTransparent = gfx::RGB(0, 0, 0);

inline void EcrireImage(const path& chemin, int w, int h, gfx::Color c) {
  gfx::Img img(w, h, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect(img.GetRect(), c);
  dc.SetPixel(0, 0, kTransparent);
  gfx::WritePng(img, chemin.string());
}

// Compiles manifest `nom` (without ".txt") into `dossier`/`sortie`.ECE, leaving out the lines
// that begin with one of `sans`; the path of the skin.
inline std::string Compiler(const cfbtest::ScratchDir& dossier, const std::string& nom, const std::string& sortie,
                            const std::vector<std::string>& sans = {}) {
  const std::string source = testsupport::DossierSources() + "/tests/screens/tabs/skins/" + nom + ".txt";
  std::ifstream in(source);
  EXPECT_TRUE(in.good()) << source;
  std::string texte, ligne;
  while (std::getline(in, ligne)) {
    std::istringstream mots(ligne);
    std::string premier;
    mots >> premier;
    if (premier == "#pic") {
      std::string image;
      int w = 0, h = 0, r = 0, g = 0, b = 0;
      mots >> image >> w >> h >> r >> g >> b;
      EcrireImage(dossier / image, w, h, gfx::RGB(uint8_t(r), uint8_t(g), uint8_t(b)));
    }
    bool garder = true;
    for (const std::string& s : sans)
      if (ligne.rfind(s, 0) == 0) garder = false;
    if (garder) texte += ligne + "\n";
  }
  const std::string manifeste = dossier / (sortie + ".txt");
  std::ofstream(manifeste) << texte;
  const std::string peau = dossier / (sortie + ".ECE");
  std::string sortieOutil;
  const int rc = cfbtest::RunCommand(cfbtest::Quote(cfbtest::Bin("skinc")) + " " + cfbtest::Quote(manifeste) + " " +
                                         cfbtest::Quote(peau) + " 2>&1",
                                     &sortieOutil);
  EXPECT_EQ(rc, 0) << sortieOutil;
  return peau;
}

// Screen names become skin files of one folder.
class ConfigTest : public BaseConfig {
 public:
  explicit ConfigTest(std::string dossier) : m_dossier(std::move(dossier)) {}
  std::string GetFichierEcran(const std::string& nomBase) override { return m_dossier + "/" + nomBase + ".ECE"; }

 private:
  std::string m_dossier;
};

// Colours compared as a 16-bit display keeps them.
inline bool Proche(gfx::Color a, gfx::Color b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(gfx::GetRValue(a), gfx::GetRValue(b)) <= 8 && d(gfx::GetGValue(a), gfx::GetGValue(b)) <= 4 &&
         d(gfx::GetBValue(a), gfx::GetBValue(b)) <= 8;
}

}  // namespace peautest
