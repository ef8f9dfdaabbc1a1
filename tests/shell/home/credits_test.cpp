// The credits: finding the file beside the courses, reading its lines, laying them out, and the
// credits screen rolling them on the program's "CREDI" skin of the four display sets.
#include <gtest/gtest.h>

#include <memory>

#include "coursedata/config/Configuration.h"
#include "platform/base/File.h"
#include "shell/home/CreditsRoll.h"
#include "shell/home/VueCredit.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/TempDir.h"

using namespace accueiltest;

namespace {

// In the tests below, 14 reads Cred_ANG.txt, 15 takes Cred_AME.txt before Cred_ANG.txt, and 17
// takes Cred_FRA.txt before the English file.
constexpr int kAnglaisGB = 14, kAnglaisUS = 15, kFrancais = 17;

TEST(CreditsRoll, FindsTheFileOfTheInterfaceLanguageThenTheEnglishOne) {
  struct Cas {
    const char* quoi;
    int langue;
    std::vector<std::pair<int, std::string>> fichiers;  // root index, file name
    int racineTrouvee;                                  // -1: none
    std::string nom;
  };
  // The rows fix the order of the search: the wanted language is looked for in both roots before
  // English is tried in either. With an English file in root 0 and a French one in root 1, a
  // French interface therefore gets root 1. The fallback goes to English only: a British interface
  // with just Cred_FRA.txt finds nothing.
  const Cas cas[] = {
      {"interface language in the second root", kFrancais, {{1, "Cred_FRA.txt"}}, 1, "Cred_FRA.txt"},
      {"the first course's root wins", kFrancais, {{0, "Cred_FRA.txt"}, {1, "Cred_FRA.txt"}}, 0, "Cred_FRA.txt"},
      {"American English reads the British file", kAnglaisUS, {{1, "Cred_ANG.txt"}}, 1, "Cred_ANG.txt"},
      {"American English prefers its own", kAnglaisUS, {{1, "Cred_ANG.txt"}, {1, "Cred_AME.txt"}}, 1, "Cred_AME.txt"},
      {"any root's English file when none in the language", kFrancais, {{1, "Cred_ang.txt"}}, 1, "Cred_ang.txt"},
      {"the English file named in capitals, as the demo course installs it", kFrancais, {{1, "Cred_ANG.txt"}}, 1,
       "Cred_ANG.txt"},
      {"the language before the English fallback", kFrancais, {{0, "Cred_ang.txt"}, {1, "Cred_FRA.txt"}}, 1,
       "Cred_FRA.txt"},
      {"none", kAnglaisGB, {{0, "Cred_FRA.txt"}}, -1, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // A new folder for each row, so that a file written for one case can't be found by the next.
    testsupport::TempDir d;
    const std::string racines[2] = {d.Dir("a"), d.Dir("b")};
    for (const auto& [i, nom] : c.fichiers) testsupport::Write(racines[i] + nom, "x\n");
    // Both courses carry the same "ANG", so only the files in the two roots and the interface
    // language decide the result.
    CResumeCours premier(racines[0], "ANG", 1, 1, "One", "One"), second(racines[1], "ANG", 1, 2, "Two", "Two");
    CreditsRoll credits({&premier, &second}, c.langue);
    if (c.racineTrouvee < 0) {
      EXPECT_EQ(credits.GetChemin(), "");
    } else {
      // Names resolve without regard to case: compare the folder, then the name ignoring case.
      ASSERT_FALSE(credits.GetChemin().empty());
      EXPECT_EQ(credits.GetChemin().substr(0, racines[c.racineTrouvee].size()), racines[c.racineTrouvee]);
      EXPECT_TRUE(strcasecmp(credits.GetChemin().substr(racines[c.racineTrouvee].size()).c_str(), c.nom.c_str()) == 0)
          << credits.GetChemin();
      // The path opens: a French learner's credits stayed empty, the English file found as
      // "Cred_ang.txt" and then read by that name.
      EXPECT_EQ(base::ReadFileText(credits.GetChemin()), "x\n");
    }
  }
}

// The demo course root carries the credits in both interface languages, and each library the
// copyright line shown with them when a medium gives none: a French learner reads French.
TEST(CreditsRoll, TheDemoCreditsAndCopyrightLineSpeakTheInterfaceLanguage) {
  const char* build = std::getenv("VLS_BUILD_DIR");
  // Stops here when the variable is unset, since building a std::string from a null pointer is
  // undefined.
  ASSERT_NE(build, nullptr);
  const std::string demo = std::string(build) + "/demo/";
  CResumeCours cours(demo, "ANG", 1, 1, "At the café", "At the café");
  struct Cas {
    int langue;
    const char* bibliotheque;
    const char* premiereLigne;
    const char* copyright;
  };
  for (const Cas& c : {Cas{kAnglaisGB, "ANG", "A language course that listens to you.",
                           "Velisandro, copyright Dovrane. All rights reserved."},
                       Cas{kFrancais, "FRA", "Un cours de langue qui vous \xe9" "coute.",
                           "Velisandro, copyright Dovrane. Tous droits r\xe9serv\xe9s."}}) {
    SCOPED_TRACE(c.bibliotheque);
    CreditsRoll credits({&cours}, c.langue);
    ASSERT_FALSE(credits.GetChemin().empty());
    const auto lignes = CreditsRoll::Decouper(base::ReadFileText(credits.GetChemin()));
    // The loop reads the second line, so two must exist before lignes[1] is touched.
    ASSERT_GE(lignes.size(), 2u);
    EXPECT_EQ(lignes[1], c.premiereLigne);
    InitialiserTextesCode(c.bibliotheque,
                          LanguageLibrary::Load(DossierProgramme() + c.bibliotheque + "45.LAN"));
    CConfiguration config;
    EXPECT_EQ(config.GetIntroText(), c.copyright);
    config.ChargerTexte("IntroText=Our school's own course\n");
    EXPECT_EQ(config.GetIntroText(), "Our school's own course");
  }
  // The last row leaves the French texts installed; the English ones are put back for whatever
  // runs next in this process.
  InitialiserTextesCode("ANG", LanguageLibrary::Load(DossierProgramme() + "ANG45.LAN"));
}

TEST(CreditsRoll, CutsTheFileIntoLinesAndKnowsItsHeadings) {
  // A carriage return is dropped with its line feed, an empty line in the middle is kept, and a
  // last line without a line feed still counts. In the next check, a closing line feed adds no
  // empty line.
  EXPECT_EQ(CreditsRoll::Decouper("a\r\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(CreditsRoll::Decouper("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(CreditsRoll::Decouper("").empty());
  // An overlong line is cut into pieces of at most 1023 characters with nothing lost: 2100 = 1023
  // + 1023 + 54. The line after it still starts on its own.
  const auto longues = CreditsRoll::Decouper(std::string(2100, 'w') + "\nz");
  ASSERT_EQ(longues.size(), 4u);
  EXPECT_EQ(longues[0].size(), 1023u);
  EXPECT_EQ(longues[1].size(), 1023u);
  EXPECT_EQ(longues[2].size(), 54u);
  EXPECT_EQ(longues[3], "z");

  struct Cas {
    const char* ligne;
    bool titre;
    const char* texte;
  };
  // A heading needs "[" as its first character and a separate "]" as its last, so "[" alone and
  // "[a] b" are plain lines. Only the outer pair is removed: "[a [b]" gives "a [b".
  for (const Cas& c : {Cas{"[Team]", true, "Team"}, Cas{"[", false, ""}, Cas{"[]", true, ""}, Cas{"Team]", false, ""},
                       Cas{"[a] b", false, ""}, Cas{"[a [b]", true, "a [b"}, Cas{"", false, ""}}) {
    std::string t;
    EXPECT_EQ(CreditsRoll::IsTitre(c.ligne, t), c.titre) << c.ligne;
    if (c.titre) {
      EXPECT_EQ(t, c.texte) << c.ligne;
    }
  }
}

// Runs the credits screen on each display set. A test calls Credits() first, to write the file and
// hand the roll to the application, and then Ouvrir(), which builds and starts the view.
class CreditsTest : public ::testing::TestWithParam<JeuAffichage>, public Base {
 protected:
  void SetUp() override {
    // Comes first because it creates the application whose texts are set below.
    Demarrer(GetParam());
    racine = dossier.Dir("cours");
    resume = std::make_unique<CResumeCours>(racine, "ANG", 1, 1, "At the cafe", "At the cafe");
    app->titreCours = "At the cafe";
    app->intro = "A language course that listens.";
  }
  void TearDown() override {
    // The view is a child of the desktop's root window, so it goes before Arreter() closes the
    // desktop.
    vue.reset();
    credits.reset();
    Arreter();
  }
  void Credits(const std::string& texte) {
    // An empty text writes no file at all, which is how a test gets a roll without credits.
    if (!texte.empty()) testsupport::Write(racine + "Cred_ANG.txt", texte);
    credits = std::make_unique<CreditsRoll>(std::vector<const CResumeCours*>{resume.get()}, kAnglaisGB);
    app->credits = credits.get();
  }
  // The screen above a tool bar of 64 (40) pixels, as the main window places it.
  CVueCredit& Ouvrir() {
    // This Ouvrir() hides the inherited one that opens the desktop; Base::Demarrer still reaches
    // that one, as its call is resolved in Base.
    vue = std::make_unique<CVueCredit>();
    const int bas = jeu_.hauteur - jeu_.Echelle(64);
    EXPECT_TRUE(vue->Create(&desk->Root(), {0, 0, jeu_.largeur, bas}));
    EXPECT_TRUE(vue->Activer());
    placee = vue->Placer(&dib, 0, 0, jeu_.largeur, bas, 0, 0);
    EXPECT_TRUE(vue->Demarrer());
    desk->ProcessPending();
    return *vue;
  }
  // Pixels of the roll's colours inside the scroll rectangle.
  int Encre() {
    const gfx::Img img = Ecran();
    const gfx::Rect r = vue->GetRectDefilement();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const gfx::Color c = img.GetColor(x, y);
        // Adds one for each dark pixel; the limits must leave out the skin's background, or the
        // checks for zero would fail.
        n += gfx::GetRValue(c) < 80 && gfx::GetGValue(c) < 110 && gfx::GetBValue(c) < 130;  // text and ink
      }
    return n;
  }
  testsupport::TempDir dossier;
  std::string racine;
  std::unique_ptr<CResumeCours> resume;
  std::unique_ptr<CreditsRoll> credits;
  std::unique_ptr<CVueCredit> vue;
  gfx::Rect placee;
};

TEST_P(CreditsTest, TheScreenShowsTheIntroductionAndRollsTheCreditsUpward) {
  Credits("[Team]\nAnne\nBen\n");
  CVueCredit& v = Ouvrir();
  EXPECT_FALSE(placee.IsEmpty());
  EXPECT_FALSE(v.IsKeptInHistory());
  EXPECT_EQ(v.GetTitre(), "Credits");
  ASSERT_NE(v.GetFenTexte(CVueCredit::kTexte), nullptr);
  EXPECT_EQ(v.GetFenTexte(CVueCredit::kTexte)->GetTexteComplet(), "A language course that listens.");
  EXPECT_NE(v.GetSprite(CVueCredit::kSprite), nullptr);
  const gfx::Rect r = v.GetRectDefilement();
  // At 640 x 480 the scaled rectangle is (255, 75, 585, 410).
  EXPECT_EQ(r, gfx::Rect(jeu_.Echelle(408), jeu_.Echelle(120), jeu_.Echelle(936), jeu_.Echelle(656)));
  const int ligne = jeu_.largeur == 640 ? 20 : 32;
  EXPECT_EQ(credits->GetHauteurLigne(), ligne);
  EXPECT_EQ(v.GetHauteurCredits(), 3 * ligne);
  // The heading centred in the roll's width.
  ASSERT_EQ(credits->GetLignes().size(), 3u);
  EXPECT_EQ(credits->GetLignes()[0].texte, "Team");
  EXPECT_EQ(credits->GetLignes()[0].police, CreditsRoll::kPoliceTitre);
  EXPECT_EQ(credits->GetLignes()[0].x, (r.Width() - TheTablePolices()[3].Largeur("Team")) / 2);
  EXPECT_EQ(credits->GetLignes()[2].y, 2 * ligne);

  // The first pass starts with its first line at the top: text is on screen at once.
  EXPECT_EQ(v.GetPosition(), r.top);
  EXPECT_GT(Encre(), 0) << "the text lines show from the start";
  Garder(Ecran(), "credits");
  Attendre(500);
  EXPECT_EQ(v.GetPosition(), r.top - 10) << "one pixel every 50 ms";
  // Once the last line has left the top, the roll starts again at the bottom.
  Attendre(50 * (3 * ligne - 10));
  EXPECT_EQ(v.GetPosition(), r.top - 3 * ligne);
  Attendre(50);
  EXPECT_EQ(v.GetPosition(), r.bottom);
  EXPECT_EQ(Encre(), 0) << "nothing has come in yet";
  // The block enters from below, one pixel a step, so after its own height in steps it is wholly
  // inside.
  Attendre(50 * (3 * ligne));
  EXPECT_GT(Encre(), 0) << "the text lines have come in";
  // The rest of the way up: 536 - 96 = 440 steps at 1024 x 768.
  Attendre(50 * (r.Height() - 3 * ligne));
  EXPECT_EQ(v.GetPosition(), r.top);
  // The extra step is the one that wraps from just above the top to the bottom.
  Attendre(50 * (3 * ligne + 1));
  EXPECT_EQ(v.GetPosition(), r.bottom) << "every later pass comes in from the bottom";
  // Stopped, it does not move.
  EXPECT_TRUE(v.Arreter());
  Attendre(1000);
  EXPECT_EQ(v.GetPosition(), r.bottom);
}

TEST_P(CreditsTest, WithoutACreditsFileTheRollStaysEmptyAndTheIntroductionShows) {
  Credits("");
  CVueCredit& v = Ouvrir();
  EXPECT_EQ(credits->GetChemin(), "");
  EXPECT_EQ(v.GetHauteurCredits(), 0);
  EXPECT_EQ(v.GetFenTexte(CVueCredit::kTexte)->GetTexteComplet(), "A language course that listens.");
  // Long enough for 100 steps, so text that was merely waiting below the edge would have come in.
  Attendre(5000);
  EXPECT_EQ(Encre(), 0);
}

TEST_P(CreditsTest, KeepsACopyOfThePlaceItWasGiven) {
  Credits("x\n");
  CVueCredit& v = Ouvrir();
  EXPECT_EQ(v.GetContexte(), nullptr);
  CContexte place;
  place.SetTexte("here");
  v.SetContexte(&place);
  // Changing the original after handing it over shows that the view doesn't just keep the pointer.
  place.SetTexte("elsewhere");
  // The caller owns what GetContexte() returns, hence the unique_ptr.
  std::unique_ptr<CContexte> copie(v.GetContexte());
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->GetTexte(), "here");
  std::unique_ptr<CContexte> autre(v.GetContexte());
  EXPECT_NE(copie.get(), autre.get()) << "a new copy each time";
}

INSTANTIATE_TEST_SUITE_P(Jeux, CreditsTest, ::testing::ValuesIn(kJeux),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(CreditsRoll, TenLinesAt640RollTwoHundredPixels) {
  testsupport::TempDir d;
  const std::string racine = d.Dir("r");
  std::string texte;
  for (int i = 0; i < 10; ++i) texte += "line\n";
  testsupport::Write(racine + "Cred_ANG.txt", texte);
  CResumeCours c(racine, "ANG", 1, 1, "t", "t");
  CreditsRoll credits({&c}, kAnglaisGB);
  ConfigTest config(kJeux[1], racine);
  // The roll is composed here without a desktop, so the 640 x 480 set is installed by hand. The
  // configuration is a local object, and the shared pointer to it is cleared before it goes out of
  // scope.
  SetConfigEcran(&config);
  gfx::Img img(640, 480, 16);
  gfx::Canvas ref(img);
  EXPECT_TRUE(credits.Composer(528, 400, ref));
  SetConfigEcran(nullptr);
  EXPECT_EQ(credits.GetNombreLignes(), 10);
  EXPECT_EQ(credits.GetHauteurLigne() * credits.GetNombreLignes(), 200);
}

}  // namespace
