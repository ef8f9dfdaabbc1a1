// The course-choice screen on the program's own skin "ChoC": the course pages for course lists of
// every size that matters (tables), language pages above 18 courses, titles that keep the numbers
// of courses without a picture, the question picture reduced, and the choice itself: the course
// file read on the waiting dialog's worker and the switch made on this thread, a choice in another
// language making the screen again, the current course chosen again changing nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "coursedata/course/CourseIndex.h"
#include "platform/archive/Archive.h"
#include "platform/base/CodePage.h"
#include "platform/archive/Stream.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/choice/AppChoixCours.h"
#include "shell/choice/VueXCours.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/TempDir.h"

using namespace accueiltest;
namespace fs = std::filesystem;

namespace {

gfx::Point Centre(const gfx::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The application as the course choice sees it: a real course list over a folder of the test.
class AppChoix : public AppTest, public AppChoixCours {
 public:
  CCoursLst& GetListeCours() override { return liste; }
  std::unique_ptr<CourseIndex> ChargerFichierCours(const CResumeCours& c) override {
    threadChargement = std::this_thread::get_id();
    auto cours = std::make_unique<CourseIndex>(10);
    cours->SetChemin(c.GetRacine() + c.GetNom() + "/cours.zq");
    try {
      return cours->Charger() > 0 ? std::move(cours) : nullptr;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  // As the program does: a file that cannot be read is refused and the current course stays.
  bool OuvrirCoursChoisi(CResumeCours& r, std::unique_ptr<CourseIndex> c) override {
    threadOuverture = std::this_thread::get_id();
    ouverts.push_back(c ? r.GetNom() : "-" + r.GetNom());
    if (c) cours = &r;
    return c != nullptr;
  }
  void OuvrirSuiviCours() override { ++suivis; }
  void AfficherTitreCours() override { ++titres; }

  CCoursLst liste;
  std::thread::id threadChargement, threadOuverture;
  std::vector<std::string> ouverts;
  int suivis = 0, titres = 0;
};

// What a course folder gets: a home picture of every set, only the question picture, or none.
enum class Image { kAccueil, kQuestion, kAucune };

class ChoixTest : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override {
    Demarrer(GetParam());
    app.reset();
    auto a = std::make_unique<AppChoix>();
    choix = a.get();
    app = std::move(a);
    app->m_pMainWnd = &principale;
    racine = t.p.string() + "/";
  }
  void TearDown() override {
    vue.reset();
    Arreter();
  }
  // A course file of `langue` made by mkcourse, kept for the following folders.
  // `titre`: the course's short title (UTF-8), "Course LANGUAGE" when empty.
  std::string Modele(const std::string& langue, const std::string& titre = "") {
    const std::string dossier = t.p.string() + "/modele-" + langue;
    if (!fs::exists(dossier + "/cours.zq")) {
      std::ofstream(dossier + ".txt") << "version 10\nlanguage " << langue << "\nlevel 1\nnumber 1\nshort-title "
                                      << (titre.empty() ? "Course " + langue : titre)
                                      << "\nquestion Hello?\n  answer 2\n    locution Hello.\nquestion Bye.\n";
      const std::string cmd = "'" + DossierProgramme() + "mkcourse' '" + dossier + ".txt' '" + dossier + "' >/dev/null";
      EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    return dossier + "/cours.zq";
  }
  void AjouterCours(const std::string& nom, Image image = Image::kAccueil, const std::string& titre = "") {
    const std::string d = racine + nom;
    fs::create_directories(d + "/IMAGE");
    fs::copy_file(Modele(nom.substr(0, 3), titre), d + "/cours.zq");
    gfx::Img img;
    if (image == Image::kAccueil) {
      img.Create(jeu_.Echelle(192), jeu_.Echelle(144), 24);
      for (const char* n : {"E10Home", "L10Home", "E06Home", "L06Home"}) gfx::WritePng(img, d + "/IMAGE/" + n + ".png");
    } else if (image == Image::kQuestion) {
      img.Create(400, 300, 24);
      gfx::WritePng(img, d + "/IMAGE/001_320.png");
    }
  }
  // `n` courses in the three languages in turn, the list built, the first the current one.
  void Cours(int n) {
    const char* langues[3] = {"ANG", "FRA", "ALL"};
    for (int i = 0; i < n; ++i) {
      char nom[16];
      std::snprintf(nom, sizeof nom, "%s1%04d", langues[i % 3], i / 3 + 1);
      AjouterCours(nom);
    }
    Construire();
  }
  void Construire() {
    choix->liste.Construire({racine});
    const auto tous = choix->liste.Selectionner("", 0);
    choix->cours = tous.empty() ? nullptr : tous.front();
  }
  CVueXCours& Ouvrir() {
    vue = std::make_unique<CVueXCours>();
    EXPECT_TRUE(vue->Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur - jeu_.Echelle(64)}));
    vue->Activer();
    vue->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur - jeu_.Echelle(64), 0, 0);
    vue->Demarrer();
    desk->ProcessPending();
    return *vue;
  }
  // The centre of picture j of the page.
  gfx::Point CentreImage(int j) {
    const CSprite* s = vue->GetSprite(CVueXCours::kPremiereImage + j);
    EXPECT_NE(s, nullptr) << j;
    return s ? Centre(s->GetRect(false)) : gfx::Point{};
  }
  int NbSpritesImages() {
    int n = 0;
    for (int j = 0; j < CVueXCours::kParPage; ++j) n += vue->GetSprite(CVueXCours::kPremiereImage + j) != nullptr;
    return n;
  }

  testsupport::TempDir t;
  std::string racine;
  AppChoix* choix = nullptr;
  std::unique_ptr<CVueXCours> vue;
};

TEST(DispositionImages, EachPageSizeHasItsRectangles) {
  const std::vector<std::vector<int>> attendu = {
      {10570},
      {10570, 10572},
      {10570, 10572, 10574},
      {10570, 10572, 10573, 10575},
      {10570, 10571, 10572, 10573, 10574},
      {10570, 10571, 10572, 10573, 10574, 10575},
  };
  for (int n = 1; n <= 6; ++n) {
    std::vector<int> vu;
    for (int j = 0; j < n; ++j) vu.push_back(CVueXCours::RectImage(n, j));
    EXPECT_EQ(vu, attendu[size_t(n - 1)]) << n;
  }
  EXPECT_EQ(CVueXCours::RectImage(0, 0), 0);
  EXPECT_EQ(CVueXCours::RectImage(7, 0), 0);
  EXPECT_EQ(CVueXCours::RectImage(3, 3), 0);
}

TEST_P(ChoixTest, CoursePagesForEveryListSize) {
  struct Cas {
    int cours;
    bool langues;      // language mode
    int images;        // pictures of the shown language (or of all)
    int pages;
    int premiere;      // pictures on the first page
    int commande;      // the command posted (3785 home), 0 none
    bool boutonsPage;  // the page buttons are there
  };
  const Cas cas[] = {
      {0, false, 0, 0, 0, 3785, false},  {1, false, 1, 1, 1, 3785, false}, {6, false, 6, 1, 6, 0, false},
      {7, false, 7, 2, 6, 0, true},      {18, false, 18, 3, 6, 0, true},   {19, true, 7, 2, 6, 0, true},
      {40, true, 14, 3, 6, 0, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cours);
    fs::remove_all(t.p);
    fs::create_directories(t.p);
    Cours(c.cours);
    principale.commandes.clear();
    CVueXCours& v = Ouvrir();
    EXPECT_EQ(v.IsModeLangues(), c.langues);
    EXPECT_EQ(v.GetNbImages(), c.images);
    EXPECT_EQ(int(v.GetTitres().size()), c.images);
    EXPECT_EQ(v.GetImagesPage(), c.premiere);
    if (c.commande) {
      EXPECT_NE(std::find(principale.commandes.begin(), principale.commandes.end(), c.commande), principale.commandes.end());
      continue;
    }
    EXPECT_TRUE(principale.commandes.empty());
    EXPECT_EQ(NbSpritesImages(), c.premiere);
    EXPECT_EQ(v.GetBouton(int(CVueXCours::kPageSuivante)) != nullptr, c.boutonsPage);
    if (c.langues) {
      EXPECT_EQ(v.GetLangueMontree(), "ANG");
      EXPECT_EQ(v.GetBoutonsLangues().size(), 3u);
    }
    // Page through to the end: the last page holds what is left, the next-page button goes grey.
    int pages = 1;
    while (v.GetBouton(int(CVueXCours::kPageSuivante)) && !v.GetBouton(int(CVueXCours::kPageSuivante))->IsDesactive()) {
      EXPECT_TRUE(v.OnCmdMsg(CVueXCours::kPageSuivante, nullptr));
      ++pages;
      ASSERT_LE(pages, 10);
    }
    EXPECT_EQ(pages, c.pages);
    const int derniere = c.images - 6 * (c.pages - 1);
    EXPECT_EQ(v.GetImagesPage(), derniere);
    EXPECT_EQ(NbSpritesImages(), derniere);
    if (c.boutonsPage) {
      EXPECT_FALSE(v.GetBouton(int(CVueXCours::kPagePrecedente))->IsDesactive());
    }
    // And back to the first, where the previous-page button goes grey.
    for (int p = pages; p > 1; --p) v.OnCmdMsg(CVueXCours::kPagePrecedente, nullptr);
    EXPECT_EQ(v.GetPage(), 0);
    if (c.boutonsPage) {
      EXPECT_TRUE(v.GetBouton(int(CVueXCours::kPagePrecedente))->IsDesactive());
    }
    if (GetParam().largeur == 1024) Garder(Ecran(), "choix-" + std::to_string(c.cours));
    vue.reset();
  }
}

TEST_P(ChoixTest, TitlesKeepTheNumbersOfCoursesWithoutAPicture) {
  AjouterCours("ANG10001");
  AjouterCours("ANG10002", Image::kAucune);
  AjouterCours("ANG10003");
  AjouterCours("ANG10004", Image::kQuestion);
  Construire();
  CVueXCours& v = Ouvrir();
  ASSERT_EQ(v.GetTitres().size(), 3u);
  EXPECT_EQ(v.GetTitres()[0], "1. Course ANG");
  EXPECT_EQ(v.GetTitres()[1], "3. Course ANG");
  EXPECT_EQ(v.GetTitres()[2], "4. Course ANG");
  // The question picture is reduced to 120 or 192 pixels on its longer side.
  ASSERT_TRUE(v.GetImages()[2].reduire);
  const CSprite* s = v.GetSprite(CVueXCours::kPremiereImage + 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetRect(false).Width(), jeu_.largeur == 640 ? 120 : 192);
  EXPECT_EQ(s->GetRect(false).Height(), jeu_.largeur == 640 ? 90 : 144);
  // The current course's picture is the selected one; its title shares the one font size.
  EXPECT_EQ(v.GetSelection(), 0);
  ASSERT_NE(v.GetPoliceTitres(), nullptr);
}

// A title is in its own course's code page: a Greek course's among Latin ones reads in Greek, and
// a Latin one stays Latin.
TEST_P(ChoixTest, EachTitleIsShownInItsOwnCoursesAlphabet) {
  AjouterCours("ANG10001", Image::kAccueil, "Caf\xC3\xA9 in the square");
  AjouterCours("GRE10001", Image::kAccueil, "\xCE\xA3\xCF\x84\xCE\xBF \xCE\xBA\xCE\xB1\xCF\x86\xCE\xAD");  // Στο καφέ
  Construire();
  CVueXCours& v = Ouvrir();
  ASSERT_EQ(v.GetTitres().size(), 2u);
  std::vector<std::string> vus;
  for (int j = 0; j < 2; ++j) {
    const CFenTexte* f = v.GetFenTexte(ui::UINT(CVueXCours::kPremiereImage + j));
    ASSERT_NE(f, nullptr) << j;
    vus.push_back(base::ToUtf8(f->GetTexte().GetCodePage(), f->GetTexteComplet()));
  }
  std::sort(vus.begin(), vus.end());
  EXPECT_NE(vus[0].find("Caf\xC3\xA9 in the square"), std::string::npos) << vus[0];
  EXPECT_NE(vus[1].find("\xCE\xA3\xCF\x84\xCE\xBF \xCE\xBA\xCE\xB1\xCF\x86\xCE\xAD"), std::string::npos) << vus[1];
}

TEST_P(ChoixTest, ChoosingACourseReadsItOnTheWorkerAndSwitchesHere) {
  Cours(3 * 2);  // two courses in each language
  CVueXCours& v = Ouvrir();
  ASSERT_EQ(v.GetNbImages(), 6);
  ASSERT_EQ(choix->cours->GetNom(), "ANG10001");
  // The current course again: nothing happens.
  Cliquer(CentreImage(0));
  EXPECT_TRUE(choix->ouverts.empty());
  // The second English course: read on another thread, opened here, no new screen.
  principale.commandes.clear();
  Cliquer(CentreImage(1));
  ASSERT_EQ(choix->ouverts, std::vector<std::string>{"ANG10002"});
  EXPECT_NE(choix->threadChargement, std::this_thread::get_id());
  EXPECT_EQ(choix->threadOuverture, std::this_thread::get_id());
  EXPECT_EQ(choix->suivis, 1);
  EXPECT_EQ(v.GetSelection(), 1);
  desk->ProcessPending();
  EXPECT_EQ(std::count(principale.commandes.begin(), principale.commandes.end(), 3786), 0);
  // A German course (the others follow the English ones by name): the screen is made again.
  Cliquer(CentreImage(2));
  EXPECT_EQ(choix->cours->GetLangue(), "ALL");
  desk->ProcessPending();
  EXPECT_EQ(std::count(principale.commandes.begin(), principale.commandes.end(), 3786), 1);
  EXPECT_EQ(choix->titres, 2);
}

TEST_P(ChoixTest, ARefusedCourseLeavesTheOpenOneCurrentAndCanBeTriedAgain) {
  AjouterCours("ANG10002");
  Cours(3);  // ANG10001 (current), ANG10002, ALL10001, FRA10001
  // The German course's file is damaged after the list was read.
  fs::resize_file(racine + "ALL10001/cours.zq", 300);
  CVueXCours& v = Ouvrir();
  ASSERT_EQ(v.GetNbImages(), 4);
  ASSERT_EQ(v.GetSelection(), 0);
  principale.commandes.clear();
  // ALL10001 sorts after the English courses: the third picture.
  for (int essai = 0; essai < 2; ++essai) {
    Cliquer(CentreImage(2));
    EXPECT_EQ(choix->ouverts.back(), "-ALL10001") << essai;
    EXPECT_EQ(choix->cours->GetNom(), "ANG10001") << essai;
    EXPECT_EQ(v.GetSelection(), 0) << essai;
    EXPECT_EQ(choix->suivis, 0);
    desk->ProcessPending();
    EXPECT_EQ(std::count(principale.commandes.begin(), principale.commandes.end(), 3786), 0);
  }
  EXPECT_EQ(choix->ouverts.size(), 2u);
  // A course that opens is still chosen after the refusals.
  Cliquer(CentreImage(1));
  EXPECT_EQ(choix->cours->GetNom(), "ANG10002");
  EXPECT_EQ(v.GetSelection(), 1);
}

TEST_P(ChoixTest, TheLanguageListNarrowsThePages) {
  Cours(19);
  CVueXCours& v = Ouvrir();
  ASSERT_TRUE(v.IsModeLangues());
  const CSprite* anglais = v.GetSprite(v.GetBoutonLangueMontre());
  ASSERT_NE(anglais, nullptr);
  Cliquer(Centre(anglais->GetRect(false)));
  ASSERT_TRUE(v.IsListeLangues());
  // Every language in the list, one under the other.
  std::vector<int> hauts;
  for (uint16_t id : v.GetBoutonsLangues()) {
    const CSprite* s = v.GetSprite(id);
    ASSERT_NE(s, nullptr) << id;
    hauts.push_back(s->GetY());
  }
  ASSERT_EQ(hauts.size(), 3u);
  EXPECT_LT(hauts[0], hauts[1]);
  EXPECT_LT(hauts[1], hauts[2]);
  if (GetParam().largeur == 1024 || GetParam().profondeur == 8) Garder(Ecran(), "choix-langues");
  // French: its six courses, none selected since the current course is English.
  const uint16_t francais = uint16_t(CVueXCours::kBoutonLangue + 4001);
  Cliquer(Centre(v.GetSprite(francais)->GetRect(false)));
  EXPECT_FALSE(v.IsListeLangues());
  EXPECT_EQ(v.GetLangueMontree(), "FRA");
  EXPECT_EQ(v.GetNbImages(), 6);
  EXPECT_EQ(v.GetTitres()[0], "1. Course FRA");
  EXPECT_NE(v.GetSprite(francais), nullptr);
  EXPECT_EQ(v.GetSprite(CVueXCours::kBoutonLangue + 4002), nullptr);
}

TEST_P(ChoixTest, TheViewHistoryKeepsTheScreen) {
  Cours(19);
  CVueXCours& v = Ouvrir();
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    v.Serialize(ar);
    ar.Close();
  }
  flux.Seek(0, archive::Stream::begin);
  CVueXCours relu;
  archive::Archive ar(flux, archive::Archive::load);
  relu.Serialize(ar);
  EXPECT_EQ(relu.GetLangueMontree(), v.GetLangueMontree());
  EXPECT_EQ(relu.GetTitres(), v.GetTitres());
  EXPECT_EQ(relu.GetBoutonsLangues(), v.GetBoutonsLangues());
  EXPECT_EQ(relu.GetImages().size(), v.GetImages().size());
  EXPECT_EQ(relu.GetSurvole(), -1);
}

INSTANTIATE_TEST_SUITE_P(Jeux, ChoixTest, ::testing::ValuesIn(kJeux), [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
