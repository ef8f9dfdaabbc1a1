// The statistics screen on the headless display: bars at known pixels for the counts of the
// keepers and the exercise list, numbers above and beside them, the score, the replay request,
// and the reset with its confirmation; then the program's own "Synth" skins of the four sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "coursedata/context/Contexte.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/app/AppBase.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tests/platform/cfb/CfbTestSupport.h"
#include "tests/support/Dossiers.h"
#include "tests/tracking/recorder/SuiviFixture.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/file/Statistiques.h"
#include "tracking/stats/DialogueStatistiques.h"
#include "tests/support/FenetreCommandes.h"

using namespace cfbtest;

namespace {

constexpr gfx::Color kFond = gfx::RGB(200, 200, 255);
constexpr int kHautBarre = 40, kBasBarre = 140;

void EcrireUni(const fs::path& chemin, int w, int h, gfx::Color c) {
  gfx::Img img(w, h, 24);
  gfx::Canvas(img).FillSolidRect(img.GetRect(), c);
  gfx::WritePng(img, chemin);
}

// The test skin, compiled once.
const std::string& Skin() {
  static ScratchDir dir;
  static const std::string chemin = [] {
    EcrireUni(dir / "fond.png", 320, 240, kFond);
    // A bar: black, its four left columns white.
    gfx::Img barre(20, 100, 24);
    gfx::Canvas c(barre);
    c.FillSolidRect(barre.GetRect(), gfx::RGB(0, 0, 0));
    c.FillSolidRect({0, 0, 4, 100}, gfx::RGB(255, 255, 255));
    gfx::WritePng(barre, dir / "barre.png");
    const char* noms[4] = {"n.png", "p.png", "h.png", "d.png"};
    for (int i = 0; i < 4; ++i) EcrireUni(dir / noms[i], 30, 20, gfx::RGB(40 * i, 100, 60));
    fs::copy_file(testsupport::DossierSources() + "/tests/tracking/stats/synth.txt", dir / "synth.txt",
                  fs::copy_options::overwrite_existing);
    const std::string out = dir / "Synth.ECE";
    EXPECT_EQ(RunCommand(Quote(Bin("skinc")) + " " + Quote(dir / "synth.txt") + " " + Quote(out)), 0);
    return out;
  }();
  return chemin;
}

struct Partenaires : IPartenairesSuivi {
  int nbQuestions = 10, nbLocutions = 20, nbMots = 8;
  void AjouterQuestion(int) override {}
  void AjouterLocution(int) override {}
  void AjouterMotGlossaire(int) override {}
  void AjouterQuestionVideo(int, CVueVideoEx*) override {}
  void AjouterTempsVideo(const COleDateTimeSpan&) override {}
  int GetNbQuestions() override { return nbQuestions; }
  int GetNbLocutions() override { return nbLocutions; }
  int GetNbMotsGlossaire() override { return nbMots; }
};

struct Session : ISessionDialogue {
  bool existe = true;
  int suppressions = 0;
  bool Existe() override { return existe; }
  void Supprimer() override {
    ++suppressions;
    existe = false;
  }
};

using Principale = FenetreCommandes;

class Statistiques : public ::testing::Test {
 protected:
  void SetUp() override {
    Skin();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    desk = std::make_unique<ui::Desktop>(gfx::Size{320, 240}, 16, std::move(b));
    TheTablePolices().InitialiserInterface(14, 17);
    app = std::make_unique<AppBase>();
    ASSERT_TRUE(principale.Create(&desk->Root(), {0, 0, 320, 240}, 0, "main", false));
    app->m_pMainWnd = &principale;
    dib.Creer(320, 240, 16);
    SetPartenairesSuivi(&partenaires);
    SetSessionDialogue(&session);
    SetRepondeurMessages([this](const MessageMontre& m) {
      boites.push_back(m.numero);
      return reponse;
    });
    ResultatsReinitialises = false;
  }
  void TearDown() override {
    if (ecran) ecran->DestroyWindow();
    ecran.reset();
    SetRepondeurMessages(nullptr);
    SetSessionDialogue(nullptr);
    SetPartenairesSuivi(nullptr);
    principale.DestroyWindow();
    app.reset();
    desk.reset();
    base::SetClock(nullptr);
  }
  void Ouvrir() {
    ecran = std::make_unique<CDialogueStatistiques>();
    ecran->SetFichier(Skin());
    ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, 320, 240}));
    ecran->Placer(&dib, 0, 0, 320, 240, 0, 0);
    ASSERT_TRUE(ecran->Activer());
    desk->ProcessPending();
  }
  gfx::Color Pixel(int x, int y) {
    desk->ProcessPending();
    desk->UpdateWindows();
    return desk->Snapshot().GetColor(x, y);
  }
  static gfx::Color Vu(gfx::Color c) {
    gfx::Img i(1, 1, 16);
    i.SetValue(0, 0, i.ValueOf(c));
    std::vector<uint8_t> rgb = i.ToRgb();
    return gfx::RGB(rgb[0], rgb[1], rgb[2]);
  }
  // Pixels of a zone that are not of colour `c`.
  int Encre(const gfx::Rect& r, gfx::Color c) {
    desk->ProcessPending();
    desk->UpdateWindows();
    const gfx::Img snap = desk->Snapshot();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += snap.GetColor(x, y) != Vu(c);
    return n;
  }
  template <class E>
  void Envoyer(std::function<void(E&)> f = nullptr) {
    E e;
    if (f) f(e);
    suivi.EnregistrerEvenement(e);
  }
  // Comprehension: 4 questions answered, 3 of them right.
  void Comprehension() {
    Envoyer<Evt::DebutDialogueComprehension>();
    for (int q = 1; q <= 4; ++q) {
      Envoyer<Evt::QuestionDialogue>([q](auto& e) {
        e.question.Set(uint16_t(q));
        e.position.Set(0);
      });
      Envoyer<Evt::ReponseDialogue>([q](auto& e) {
        e.reponse.Set(q == 4 ? 2 : 1);
        e.pourcent.Set(100);
      });
    }
    Envoyer<Evt::FinDialogueComprehension>();
  }

  base::ManualClock clock{1000};
  std::unique_ptr<ui::Desktop> desk;
  std::unique_ptr<AppBase> app;
  Principale principale;
  CDibDC dib;
  CSuiviDialogue dialogue;
  CSuiviPrononciation prononciation;
  SuiviVideo video;
  suivitest::ListeFactice liste;
  CSuiviEleve suivi{dialogue, prononciation, video, liste};
  Partenaires partenaires;
  Session session;
  std::vector<unsigned> boites;
  int reponse = msgbox::IDOK;
  std::unique_ptr<CDialogueStatistiques> ecran;
};

TEST_F(Statistiques, ComprehensionBarIsThirtyPercentGreenAndTenRed) {
  Comprehension();
  Ouvrir();
  ASSERT_EQ(ecran->GetBarres().size(), 8u);
  const StatInfo& barre = *ecran->GetBarres()[4];
  EXPECT_EQ(barre.GetLigne().element, 3141);
  const auto p = barre.Calculer();
  EXPECT_EQ(std::tuple(p.bas, p.milieu, p.total), std::tuple(3, 4, 10));
  EXPECT_EQ(p.vert, (gfx::Rect{140, 110, 160, 140}));
  EXPECT_EQ(p.rouge, (gfx::Rect{140, 100, 160, 110}));
  // Black pixels of the picture show the parts, and above them the shade of "not yet"; its white
  // columns the background.
  struct Cas {
    int x, y;
    gfx::Color c;
  } cas[] = {{150, 139, CDialogueStatistiques::kVert}, {150, 110, CDialogueStatistiques::kVert},
             {150, 109, CDialogueStatistiques::kRouge}, {150, 100, CDialogueStatistiques::kRouge},
             {150, 99, CDialogueStatistiques::kPasEncore}, {150, 40, CDialogueStatistiques::kPasEncore},
             {141, 120, kFond},                        {141, 60, kFond}};
  for (const auto& c : cas) EXPECT_EQ(Pixel(c.x, c.y), Vu(c.c)) << c.x << "," << c.y;
  // The total above the bar, and the label below it.
  EXPECT_GT(Encre({140, 20, 160, kHautBarre}, kFond), 0);
  EXPECT_GT(Encre(barre.GetRectLabel(), kFond), 0);
  EXPECT_EQ(barre.GetRectLabel(), (gfx::Rect{136, 144, 164, 164}));
}

TEST_F(Statistiques, ExerciseBarOfTwelvePartsNoneWorkedAndAnEmptyType) {
  liste.comptes[{0, 2}] = 12;
  Ouvrir();
  const auto p = ecran->GetBarres()[0]->Calculer();
  EXPECT_EQ(std::tuple(p.bas, p.milieu, p.total), std::tuple(0, 0, 12));
  EXPECT_TRUE(p.vert.IsEmpty());
  EXPECT_TRUE(p.rouge.IsEmpty());
  EXPECT_EQ(Pixel(30, 139), Vu(CDialogueStatistiques::kPasEncore));
  EXPECT_GT(Encre({20, 20, 40, kHautBarre}, kFond), 0) << "12 above the bar";
  // Type 5 has no exercise: no part and no number.
  EXPECT_EQ(Pixel(60, 139), Vu(CDialogueStatistiques::kPasEncore));
  EXPECT_EQ(Encre({50, 20, 70, kHautBarre}, kFond), 0);
}

TEST_F(Statistiques, PartsFollowTheExerciseStates) {
  liste.comptes[{0, 7}] = 20;
  liste.comptes[{6, 7}] = 5;  // succeeded
  liste.comptes[{5, 7}] = 5;  // solution shown
  Ouvrir();
  const auto p = ecran->GetBarres()[2]->Calculer();
  EXPECT_EQ(std::tuple(p.bas, p.milieu, p.total), std::tuple(5, 10, 20));
  EXPECT_EQ(p.vert, (gfx::Rect{80, 115, 100, 140}));
  EXPECT_EQ(p.rouge, (gfx::Rect{80, 90, 100, 115}));
  EXPECT_EQ(Pixel(90, 120), Vu(CDialogueStatistiques::kVert));
  EXPECT_EQ(Pixel(90, 100), Vu(CDialogueStatistiques::kRouge));
}

TEST_F(Statistiques, ScoreIsTheRecordersTotalInGreen) {
  Comprehension();  // 300 of 1000 points of comprehension: 43
  liste.score = 30;
  Ouvrir();
  EXPECT_EQ(ecran->GetScore(), 73);
  EXPECT_GT(Encre({150, 205, 200, 235}, kFond), 0);
  EXPECT_EQ(Pixel(275, 173), Vu(CDialogueStatistiques::kVert));
  EXPECT_EQ(Pixel(275, 181), Vu(CDialogueStatistiques::kRouge));
}

TEST_F(Statistiques, ReplayButtonFollowsTheSavedSessionAndAsksTheDialogueScreen) {
  for (bool existe : {false, true}) {
    session.existe = existe;
    if (ecran) ecran->DestroyWindow();
    Ouvrir();
    EXPECT_EQ(ecran->GetBouton(3131)->GetEtat() != 3, existe);
    EXPECT_EQ(ecran->GetContexte(), nullptr);
  }
  principale.commandes.clear();
  ecran->OnCmdMsg(3131, nullptr);
  desk->ProcessPending();
  EXPECT_EQ(principale.commandes, std::vector<int>{3787});
  std::unique_ptr<CContexte> place(ecran->GetContexte());
  auto* synthese = dynamic_cast<CContexteSynthese*>(place.get());
  ASSERT_NE(synthese, nullptr);
  EXPECT_EQ(synthese->GetFlags(), 1u);
  EXPECT_FALSE(ecran->IsKeptInHistory());
}

TEST_F(Statistiques, ResetAfterTheConfirmationEmptiesEverythingAndCancelNothing) {
  Comprehension();
  liste.score = 30;
  reponse = msgbox::IDCANCEL;
  Ouvrir();
  ecran->OnCmdMsg(3130, nullptr);
  EXPECT_EQ(boites, std::vector<unsigned>{12268});
  EXPECT_EQ(liste.reinitialisations, 0);
  EXPECT_EQ(ecran->GetScore(), 73);
  EXPECT_FALSE(ResultatsReinitialises);
  reponse = msgbox::IDOK;
  ecran->OnCmdMsg(3130, nullptr);
  EXPECT_EQ(liste.reinitialisations, 1);
  EXPECT_EQ(session.suppressions, 1);
  EXPECT_TRUE(ResultatsReinitialises);
  EXPECT_TRUE(dialogue.GetCours()[0].entrees.empty());
  EXPECT_EQ(ecran->GetScore(), 0);
  EXPECT_EQ(ecran->GetBouton(3131)->GetEtat(), 3);
  EXPECT_EQ(ecran->GetGel(), 0);
  // The comprehension bar is empty now.
  EXPECT_EQ(Pixel(150, 139), Vu(CDialogueStatistiques::kPasEncore));
}

TEST_F(Statistiques, TheProgramsOwnSkinsAt1024By768) {
  // The screen of the E10 and L10 sets on displays of their size and depth; the comprehension bar
  // is the fifth. At 8 bits the parts are indices of the palette: they must show exactly the
  // colours the legend's plain fills show.
  Comprehension();
  for (int bpp : {16, 8}) {
    SCOPED_TRACE(bpp);
    if (ecran) ecran->DestroyWindow();
    ecran.reset();
    principale.DestroyWindow();
    desk.reset();
    desk = std::make_unique<ui::Desktop>(gfx::Size{1024, 768}, bpp, std::make_unique<ui::HeadlessBackend>(&clock, 2000));
    ASSERT_TRUE(principale.Create(&desk->Root(), {0, 0, 1024, 768}, 0, "main", false));
    app->m_pMainWnd = &principale;
    dib.Creer(1024, 768, bpp);
    ecran = std::make_unique<CDialogueStatistiques>();
    ecran->SetFichier(testsupport::DossierBin() + (bpp == 8 ? "/L10Synth.ECE" : "/E10Synth.ECE"));
    ASSERT_TRUE(ecran->Create(&desk->Root(), {0, 0, 1024, 768}));
    ecran->Placer(&dib, 0, 0, 1024, 768, 0, 0);
    ASSERT_TRUE(ecran->Activer());
    const auto p = ecran->GetBarres()[4]->Calculer();
    EXPECT_EQ(p.vert, (gfx::Rect{544, 424, 608, 520}));
    EXPECT_EQ(p.rouge, (gfx::Rect{544, 392, 608, 424}));
    const gfx::Color vert = Pixel(772, 632), rouge = Pixel(772, 608);  // the legend's samples
    if (bpp == 16) {
      EXPECT_EQ(vert, Vu(CDialogueStatistiques::kVert));
      EXPECT_EQ(rouge, Vu(CDialogueStatistiques::kRouge));
      EXPECT_EQ(Pixel(550, 300), Vu(gfx::RGB(255, 255, 255)));  // the picture's white strip shows the panel
      // Each of the legend's three lines is written (at 11 points none was: higher than its
      // line), and no label reaches the rule under the bars.
      for (int ligne = 0; ligne < 3; ++ligne)
        EXPECT_GT(Encre({456, 596 + 24 * ligne, 752, 620 + 24 * ligne}, gfx::RGB(255, 255, 255)), 20) << ligne;
      EXPECT_EQ(Encre({48, 580, 976, 582}, teinte::kBrume), 0);
    }
    EXPECT_NE(vert, rouge);
    EXPECT_EQ(Pixel(584, 510), vert);
    EXPECT_EQ(Pixel(584, 425), vert);
    EXPECT_EQ(Pixel(584, 423), rouge);
    EXPECT_EQ(Pixel(584, 400), rouge);
    EXPECT_EQ(Pixel(584, 300), Pixel(600, 380));
    EXPECT_NE(Pixel(584, 300), vert);
    EXPECT_NE(Pixel(584, 300), rouge);
    // Every pixel of the bar's picture shows the panel's white or a colour of the legend: on the
    // 8-bit sets the raster operations on palette indices made the parts a block of another green
    // that ran over the picture's white strip on its left.
    const gfx::Color blanc = Pixel(530, 300), pasEncore = Pixel(772, 656);
    EXPECT_EQ(pasEncore, Pixel(584, 300));
    const gfx::Img snap = desk->Snapshot();
    int autres = 0, fond = 0;
    for (int y = 200; y < 520; ++y)
      for (int x = 544; x < 608; ++x) {
        const gfx::Color c = snap.GetColor(x, y);
        if (x < 566) {
          // The strip holds the numbers at the parts' tops (392 and 424).
          if ((y >= 220 && y < 365) || (y >= 430 && y < 515)) fond += c != blanc;
          continue;
        }
        autres += c != blanc && c != vert && c != rouge && c != pasEncore;
      }
    EXPECT_EQ(fond, 0) << "the picture's white strip keeps the panel";
    EXPECT_EQ(autres, 0) << "colours of the bar outside the legend's";
    if (const char* png = std::getenv("VLS_SNAPSHOT")) gfx::WritePng(desk->Snapshot(), png + std::to_string(bpp) + ".png");
  }
}

TEST_F(Statistiques, TwoRunsWithAResetBetweenReadBackWithTheTools) {
  // A new learner practises words, opens the statistics and resets; the program starts again and
  // the learner does a dialogue. The day's log holds both runs in order.
  suivitest::Dossier d;
  suivi.SetDossierBase(d.Chemin());
  suivi.SetIdentification([](const std::string& liste, std::string& nom, std::string& code, std::string& eleve) {
    nom = "Lea";
    code = "LEA00\\";
    eleve = liste + code;
    return true;
  });
  ASSERT_TRUE(suivi.Ouvrir(2, "Tracking", false));
  suivi.OuvrirCours("ANG10001", "Demo");
  Envoyer<Evt::DebutPrononcMots>();
  Envoyer<Evt::Prononc>([](auto& e) {
    e.element.Set(3);
    e.score.Set(5);
  });
  Envoyer<Evt::FinPrononcMots>();
  Ouvrir();
  ecran->OnCmdMsg(CDialogueStatistiques::kReinitialiser, nullptr);
  EXPECT_TRUE(prononciation.GetCours()[0].entrees.empty());
  suivi.FermerCours();
  // The next start.
  ASSERT_TRUE(suivi.Ouvrir(2, "Tracking", false));
  suivi.OuvrirCours("ANG10001", "Demo");
  Envoyer<Evt::DebutDialogue>();
  Envoyer<Evt::FinDialogue>();
  suivi.FermerCours();
  const std::string fichier = d / "Tracking/LEA00/course.fup", journal = d / "journal";
  const std::string bin = testsupport::DossierBin();
  suivitest::Lancer(bin + "/cfbtool cat " + fichier + " ANG10001/Suivi/" + Suivi::NomJour(COleDateTime::Now()) + "/Suivi > " +
         journal);
  std::istringstream lignes(suivitest::Lancer(bin + "/evtdump " + journal));
  std::vector<std::string> classes;
  for (std::string ligne; std::getline(lignes, ligne);) {
    std::istringstream mots(ligne);
    std::string offset, code, classe;
    mots >> offset >> code >> classe;
    classes.push_back(classe);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"DebutCours", "DebutPrononcMots", "Prononc", "FinPrononcMots", "FinCours",
                                               "DebutCours", "DebutDialogue", "FinDialogue", "FinCours"}));
  // The reset reached the file: the words' course set is empty there too.
  const auto p = suivitest::Disque(fichier).Flux("ANG10001/Prononciation");
  ASSERT_TRUE(p);
  archive::MemoryStream m(reinterpret_cast<const uint8_t*>(p->data()), p->size());
  Suivi::SetsPrononciation sets;
  Suivi::LirePrononciation(m, sets);
  EXPECT_TRUE(sets[0].entrees.empty());
}

TEST(SkinSynth, TheProgramsSkinsHoldEveryElementOfTheScreen) {
  for (const char* set : {"L06", "L10", "E06", "E10"}) {
    SCOPED_TRACE(set);
    const std::string chemin = testsupport::DossierBin() + "/" + set + "Synth.ECE";
    CStorage s;
    ASSERT_TRUE(s.OuvrirFichier(chemin, false));
    for (int e : {3145, 3146, 3148, 3149, 3150, 3151, 3152, 3153, 3154, 3155}) EXPECT_NO_THROW(s.LireRectElement(e)) << e;
    for (int e : {3133, 3136, 3137, 3138, 3141, 3142, 3143, 3144}) {
      std::unique_ptr<CSprite> sprite(LireSprite(s, e));
      EXPECT_NE(sprite, nullptr) << e;
    }
    std::set<std::string> stockages, flux;
    s.ListerElements(stockages, flux);
    EXPECT_TRUE(stockages.count("Bouton-1") && stockages.count("Bouton-2"));
    EXPECT_TRUE(flux.count("IMAGE"));
  }
}

}  // namespace
