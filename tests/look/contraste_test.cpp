// Every text colour the screens draw, measured against its background as the program's skins
// and the look define it, on the four display sets: 16 bits keep 5-6-5 of each colour, 8 bits the
// nearest entry of each screen family's palette (the worst family counts). Text the learner reads
// needs 4.5:1, 3:1 from 24 pixels; a disabled caption stays visible (2:1) but no more than that
// asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "content/dialogue/DispositionDialogue.h"
#include "coursedata/storage/CStorage.h"
#include "coursedata/storage/CStream.h"
#include "platform/gfx/Picture.h"
#include "screens/dialogs/Dialogue256.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/skin/ZBmp.h"
#include "screens/textwin/EnregFenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "screens/vue/Sprite.h"
#include "screens/widgets/ToolTip.h"
#include "shell/home/CreditsRoll.h"
#include "shell/home/TitreVue.h"
#include "shell/options/PageOptions.h"
#include "speech/phonetic/PrononciationListBox.h"
#include "tracking/stats/DialogueStatistiques.h"

namespace {

struct Jeu {
  const char* nom;
  int largeur, bits;
};
const Jeu kJeux[] = {{"E06", 640, 16}, {"E10", 1024, 16}, {"L06", 640, 8}, {"L10", 1024, 8}};

double Canal(int v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(gfx::Color c) {
  return 0.2126 * Canal(gfx::GetRValue(c)) + 0.7152 * Canal(gfx::GetGValue(c)) + 0.0722 * Canal(gfx::GetBValue(c));
}
double Rapport(gfx::Color a, gfx::Color b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

std::string Hex(gfx::Color c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02x%02x%02x", gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c));
  return s;
}

std::string Bin() {
  const char* b = std::getenv("VLS_BIN_DIR");
  return b ? std::string(b) + "/" : std::string();
}

// The text's pixel height of a font of `points` (the screens' fonts keep their 640 x 480 size on
// every set: the smaller height asks the more of the colours).
int Pixels(int points) { return int(std::lround(points * 96.0 / 72.0)); }

enum class Genre { lu, desactive };
struct Paire {
  std::string usage;
  gfx::Color texte, fond;
  int pixels;
  Genre genre = Genre::lu;
};

class Contraste : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Bin().empty());
    for (const char* nom : {"palette", "palacc", "palchoix", "palbande", "palphon"}) {
      gfx::Img img;
      gfx::AnyDecoder::Read(img, Bin() + nom);
      ASSERT_GT(img.GetNumOfColors(), 0) << nom;
      palettes.push_back(img.GetPalette());
    }
  }

  // What the display shows of `c`: one colour at 16 bits, one per family at 8 bits.
  std::vector<gfx::Color> SurEcran(gfx::Color c, const Jeu& j) const {
    c = gfx::PlainRgb(c);
    if (j.bits == 16) return {gfx::Unpack565(gfx::Pack565(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)))};
    std::vector<gfx::Color> v;
    for (const auto& t : palettes) v.push_back(t[size_t(gfx::NearestQuad(t.data(), int(t.size()), c))].ToColor());
    return v;
  }

  void Verifier(const Jeu& j, const std::vector<Paire>& paires) {
    for (const Paire& p : paires) {
      const std::vector<gfx::Color> t = SurEcran(p.texte, j), f = SurEcran(p.fond, j);
      double pire = 1e9;
      for (size_t k = 0; k < t.size(); ++k) pire = std::min(pire, Rapport(t[k], f[std::min(k, f.size() - 1)]));
      const double borne = p.genre == Genre::desactive ? 2.0 : p.pixels >= 24 ? 3.0 : 4.5;
      EXPECT_GE(pire, borne) << j.nom << ": " << p.usage << " " << Hex(p.texte) << " on " << Hex(p.fond) << ", "
                             << p.pixels << " px";
      ++mesures;
    }
  }

  // The colour most of `zone` of the picture shows (the background under a text).
  static gfx::Color Fond(const gfx::Img& img, gfx::Rect zone) {
    zone = zone.Intersect(img.GetRect());
    std::map<gfx::Color, int> n;
    for (int y = zone.top; y < zone.bottom; ++y)
      for (int x = zone.left; x < zone.right; ++x) ++n[img.GetColor(x, y)];
    EXPECT_FALSE(n.empty());
    gfx::Color c = 0;
    int plus = -1;
    for (const auto& [k, v] : n)
      if (v > plus) c = k, plus = v;
    return c;
  }

  static gfx::Img Image(const CStorage& st) {
    CStream flux;
    flux.Ouvrir(st, "IMAGE");
    ZBmp z;
    z.Lire(flux);
    gfx::Img img;
    z.GetFrame(0, img);
    return img;
  }

  static std::string Skin(const Jeu& j, const std::string& nom) { return Bin() + j.nom + nom + ".ECE"; }

  std::vector<std::vector<gfx::RgbQuad>> palettes;
  int mesures = 0;
};

// The message boxes, the learner-name dialog and the caption bands of both.
TEST_F(Contraste, DialogsAndMessageBoxes) {
  for (const Jeu& j : kJeux) {
    SCOPED_TRACE(j.nom);
    gfx::Img texture;
    gfx::AnyDecoder::Read(texture, Bin() + (j.bits > 8 ? "FonDlgE" : "FonDlgL"));
    const gfx::Color corps = Fond(texture, texture.GetRect());
    const int legende = Pixels(SM_CYCAPTION * j.largeur / 640 / 2);
    const int texte = std::max(11, 16 * j.largeur / 1024);
    Verifier(j, {{"dialog caption", teinte::kBlanc, teinte::kEncre, legende},
                 {"caption of a dialog behind another", teinte::kEncre, teinte::kBrume, legende},
                 {"message and prompt text", teinte::kTexte, corps, texte}});
  }
}

// The title band of the screens, the statistics, the credits and the options pages, each on the
// background its skin gives under the text.
TEST_F(Contraste, ScreensOnTheirSkins) {
  for (const Jeu& j : kJeux) {
    SCOPED_TRACE(j.nom);
    CStorage synth;
    ASSERT_TRUE(synth.OuvrirFichier(Skin(j, "Synth"), false, true));
    const gfx::Img stats = Image(synth);
    std::vector<Paire> paires;
    const auto fond = [&](int element) { return Fond(stats, synth.LireRectElement(element)); };
    paires.push_back({"title band", CTitreVue::kBlanc, Fond(stats, {0, 0, j.largeur, j.largeur * 60 / 1024}),
                      Pixels(CTitreVue::kPointsTitre)});
    for (int titre : {3146, 3148, 3149})
      paires.push_back({"statistics heading " + std::to_string(titre), teinte::kBlanc, fond(titre), Pixels(11)});
    paires.push_back({"statistics legend", CDialogueStatistiques::kCouleurTexte, fond(3153), Pixels(11)});
    paires.push_back({"score label", CDialogueStatistiques::kCouleurTexte, fond(3155), Pixels(9)});
    paires.push_back({"score", CDialogueStatistiques::kCouleurScore, fond(3154), Pixels(19)});
    // Bar labels below the bars and numbers in the white strip of each.
    std::unique_ptr<CSprite> barre(LireSprite(synth, 3133));
    ASSERT_NE(barre, nullptr);
    const gfx::Rect b = barre->GetRect(false), modele = synth.LireRectElement(3145);
    paires.push_back({"bar label", CDialogueStatistiques::kCouleurTexte,
                      Fond(stats, {b.left, b.bottom + modele.top, b.right, b.bottom + modele.bottom}),
                      Pixels(7)});
    paires.push_back({"bar number", CDialogueStatistiques::kCouleurTexte, Fond(stats, {b.left, b.top - 20, b.right, b.top}),
                      Pixels(9)});

    CStorage credi;
    ASSERT_TRUE(credi.OuvrirFichier(Skin(j, "CREDI"), false, true));
    const gfx::Color roll = Fond(Image(credi), credi.LireRectElement(1750));
    paires.push_back({"credits heading", CreditsRoll::kCouleurTitre, roll, Pixels(13)});
    paires.push_back({"credits line", CreditsRoll::kCouleurTexte, roll, Pixels(11)});

    CStorage opt;
    ASSERT_TRUE(opt.OuvrirFichier(Skin(j, "Opt"), false, true));
    for (const char* nom : {"OptDl", "OptRe"}) {
      CStorage page;
      ASSERT_TRUE(page.OuvrirSousStockage(opt, nom, false, true));
      const gfx::Img img = Image(page);
      int n = 0;
      for (int k = 1;; ++k) {
        SEnregFenTexte r;
        if (LireEnregFenTexte(page, k, r) != LectureEnreg::kLu) break;
        const gfx::Color sous = Fond(img, r.rect);
        const std::string u = std::string(nom) + " caption " + std::to_string(r.texte);
        paires.push_back({u, CPageOptions::kCouleurLegende, sous, Pixels(11)});
        paires.push_back({u + " disabled", CPageOptions::kCouleurLegendeGrise, sous, Pixels(11), Genre::desactive});
        ++n;
      }
      EXPECT_GT(n, 10) << nom;
    }
    Verifier(j, paires);
  }
}

// Texts whose background is a colour of the look: cards, the spoken dialogue, the crossword, the
// grammar's link under the pointer, and the option sliders' values.
TEST_F(Contraste, TextsOnTheLooksColours) {
  for (const Jeu& j : kJeux) {
    SCOPED_TRACE(j.nom);
    const int corps = Pixels(11);
    Verifier(j, {{"card caption", CTextePourBt::kCouleur, teinte::kBlanc, corps},
                 {"card caption, hovered", CTextePourBt::kCouleur, teinte::kBrume, corps},
                 {"unavailable card caption", CTextePourBt::kCouleurDesactivee, teinte::kPapier, corps, Genre::desactive},
                 {"dialogue sentence", dialogue::kNoir, teinte::kBlanc, corps},
                 {"dialogue's greyed sentence", dialogue::kGris, teinte::kBlanc, corps},
                 {"dialogue's said sentence", dialogue::kMagenta, teinte::kBlanc, corps},
                 {"dialogue's sentence just said", dialogue::kMagenta, dialogue::kVert, corps},
                 {"crossword's right letter", teinte::kJusteTexte, teinte::kBlanc, corps},
                 {"crossword's wrong letter", teinte::kFauxTexte, teinte::kBlanc, corps},
                 {"crossword's right letter, current word", teinte::kJusteTexte, teinte::kSoleilClair, corps},
                 {"crossword's wrong letter, current word", teinte::kFauxTexte, teinte::kSoleilClair, corps},
                 {"crossword's letter, current word", teinte::kTexte, teinte::kSoleilClair, corps},
                 {"text on the sun", teinte::kTexte, teinte::kSoleil, corps},
                 {"grammar link under the pointer", teinte::kEncre, teinte::kBlanc, corps},
                 {"body text on paper", teinte::kTexte, teinte::kPapier, corps},
                 {"secondary text on paper", teinte::kGrisTexte, teinte::kPapier, corps},
                 {"phonetic letters", kCouleurPhonetique, teinte::kBlanc, corps},
                 {"tooltip", ToolTip::kTexte, ToolTip::kFond, Pixels(9)},
                 {"phonetic letters, selected line", kCouleurPhonetiqueChoisie, teinte::kSoleil, corps}});
    // The selected line's small letters read as well as body text does on the sun.
    EXPECT_GE(Rapport(kCouleurPhonetiqueChoisie, teinte::kSoleil), 7.0);
  }
}

// Every screen's background keeps the title band's sky line (72 to 76 at 1024 x 768) across its
// width, as the learner sees it on each display set.
TEST_F(Contraste, EveryScreenKeepsTheSkyLineUnderItsTitleBand) {
  const char* const kScreens[] = {"Acc",  "Dial",  "Pron", "CHOP", "Exo",  "GraDi", "Synth", "Opt",
                                  "ChoC", "Video", "VidEx", "DIAPO", "Aide", "AideTx", "CREDI"};
  for (const Jeu& j : kJeux) {
    const std::vector<gfx::Color> ciel = SurEcran(teinte::kCiel, j);
    for (const char* ecran : kScreens) {
      CStorage st;
      ASSERT_TRUE(st.OuvrirFichier(Skin(j, ecran), false, true)) << j.nom << ecran;
      const gfx::Img img = Image(st);
      const int y = 74 * j.largeur / 1024;
      for (int x : {j.largeur / 16, j.largeur / 2, j.largeur * 15 / 16}) {
        const gfx::Color c = img.GetColor(x, y);
        const bool sky = std::any_of(ciel.begin(), ciel.end(), [&](gfx::Color s) {
          return std::abs(gfx::GetRValue(c) - gfx::GetRValue(s)) <= 8 && std::abs(gfx::GetGValue(c) - gfx::GetGValue(s)) <= 8 &&
                 std::abs(gfx::GetBValue(c) - gfx::GetBValue(s)) <= 8;
        });
        EXPECT_TRUE(sky) << j.nom << ecran << " at " << x << ", " << y << ": " << Hex(c);
      }
    }
  }
}

// The measure itself: black on white is 21:1, a colour on itself 1:1, and the bound catches the
// colours that were seen to fail (the old greyed sentence and the orange credits).
TEST(MesureDuContraste, KnownRatios) {
  EXPECT_NEAR(Rapport(gfx::RGB(0, 0, 0), gfx::RGB(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(Rapport(teinte::kCiel, teinte::kCiel), 1.0, 1e-9);
  EXPECT_LT(Rapport(gfx::RGB(0xa5, 0xa2, 0xa5), gfx::RGB(255, 255, 255)), 4.5);
  EXPECT_LT(Rapport(gfx::RGB(255, 120, 20), gfx::RGB(255, 255, 255)), 4.5);
  EXPECT_NEAR(Rapport(gfx::RGB(0x77, 0x77, 0x77), gfx::RGB(255, 255, 255)), 4.48, 0.01);
}

}  // namespace
