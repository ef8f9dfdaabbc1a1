// The options screen on the program's own skin "Opt" in the four display sets: both pages bind
// every control to a button of their sub-storage, a click on a row ticks it and writes the
// settings at once, the tabs switch pages, cancel puts back what the screen found. The frames of
// both pages are kept for a look by eye (VLS_SNAPSHOT_DIR).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "coursedata/lang/LanguageLibrary.h"
#include "coursedata/lang/ResourceStrings.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "shell/options/MesureNiveau.h"
#include "shell/options/PageOptions.h"
#include "shell/options/VueOptions.h"
#include "tests/shell/home/AccueilFixture.h"
#include "tests/support/ReglagesTest.h"

using namespace accueiltest;

namespace {

// The place of the page area in the 1024 x 768 skins.
constexpr int kPageX = 72, kPageY = 136;

class EcranOptionsTest : public ::testing::TestWithParam<JeuAffichage>, public Base, protected ReglagesTest {
 protected:
  void SetUp() override {
    ReglagesTest::Ouvrir();
    CVueOptions::SetPreferences(&prefs);
    CVueOptions::SetVolumeMixer([this](int v) { mixer.push_back(v); });
    CPageDialPro::SetDetecteurMpeg([] { return true; });
    Demarrer(GetParam());
  }
  void TearDown() override {
    vue.reset();
    Arreter();
    CVueOptions::SetPreferences(nullptr);
    CVueOptions::SetVolumeMixer(nullptr);
    CPageDialPro::SetDetecteurMpeg(nullptr);
  }
  CVueOptions& OuvrirEcran() {
    vue = std::make_unique<CVueOptions>();
    EXPECT_TRUE(vue->Create(&desk->Root(), {0, 0, jeu_.largeur, jeu_.hauteur - jeu_.Echelle(64)}));
    vue->SetContexte(nullptr);
    EXPECT_TRUE(vue->Activer());
    vue->Placer(&dib, 0, 0, jeu_.largeur, jeu_.hauteur - jeu_.Echelle(64), 0, 0);
    EXPECT_TRUE(vue->Demarrer());
    desk->ProcessPending();
    return *vue;
  }
  CPageOptions* Page() { return dynamic_cast<CPageOptions*>(vue->GetPageCourante()); }
  // A click on a button of the screen: the main window routes its command back to the screen.
  void CliquerEcran(int x, int y) {
    principale.commandes.clear();
    Cliquer(jeu_.Point(x, y));
    for (int c : principale.commandes) vue->OnCmdMsg(ui::UINT(c), nullptr);
    desk->ProcessPending();
  }
  // A click on the mark of the row whose top-left corner is (x, y) in page coordinates.
  void CliquerLigne(int x, int y) { Cliquer(jeu_.Point(kPageX + x + 20, kPageY + y + 20)); }

  std::unique_ptr<CVueOptions> vue;
  std::vector<int> mixer;
};

TEST_P(EcranOptionsTest, EveryControlOfBothPagesHasItsButton) {
  CVueOptions& v = OuvrirEcran();
  ASSERT_FALSE(v.GetFichier().empty());
  ASSERT_NE(v.GetBouton(CVueOptions::kOngletDialogue), nullptr);
  ASSERT_NE(v.GetBouton(CVueOptions::kOngletExercices), nullptr);
  EXPECT_NE(v.GetBouton(int(CVueOptions::kValider)), nullptr);
  EXPECT_NE(v.GetBouton(int(CVueOptions::kAnnuler)), nullptr);
  const std::vector<int> dialogue = {10384, 11184, 11185, 10377, 10340, 10341, 10356, 10360, 10290, 10354, 10380, 10381, 10382};
  const std::vector<int> exercices = {11184, 10294, 10297, 10298, 10299, 10335, 10336, 10357, 10353, 10342, 10345, 10346, 10347, 10348};
  CPageOptions* p = Page();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->GetNomEcran()), "OptDl");
  for (int id : dialogue) EXPECT_NE(p->GetBouton(id), nullptr) << id;
  // The page draws its own panel, not the screen's background.
  EXPECT_TRUE(p->IsFondPropre());
  Garder(Ecran(), "options-dialogue");

  CliquerEcran(400 + 160, 88 + 24);
  ASSERT_EQ(v.GetOngletCourant(), 1);
  p = Page();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->GetNomEcran()), "OptRe");
  for (int id : exercices) EXPECT_NE(p->GetBouton(id), nullptr) << id;
  Garder(Ecran(), "options-exercices");
}

// On the 640-pixel sets the bold caption of the chosen tab ran over the tab's edges and the time
// slider's "20" was cut by the page's edge.
TEST_P(EcranOptionsTest, TabCaptionsAndSliderValuesStayInsideTheirPlaces) {
  CVueOptions& v = OuvrirEcran();
  for (int id : {CVueOptions::kOngletDialogue, CVueOptions::kOngletExercices}) {
    CBoutonDeSprite* b = v.GetBouton(id);
    ASSERT_NE(b, nullptr) << id;
    const CTextePourBt* t = b->GetPeintre();
    ASSERT_TRUE(t && t->GetPolice()) << id;
    CPolice gras = *t->GetPolice();
    gras.SetGras(true);
    EXPECT_LE(gras.Largeur(t->GetTexte()), t->GetRect().Width()) << id;
    EXPECT_LE(t->GetRect().right, b->GetSprite()->GetRect(false).Width()) << id;
  }
  const CPolice& police = TheTablePolices()[CPageOptions::kPoliceValeur];
  ASSERT_TRUE(police.IsValide());
  const struct {
    int onglet;
    std::vector<int> glissieres;
  } pages[] = {{0, {CPageDialPro::kVolume, CPageDialPro::kVitesse, CPageDialPro::kAcceptation}},
               {1, {CPageExercices::kFacteur}}};
  for (const auto& page : pages) {
    if (page.onglet == 1) CliquerEcran(400 + 160, 88 + 24);
    ASSERT_EQ(v.GetOngletCourant(), page.onglet);
    CPageOptions* p = Page();
    ASSERT_NE(p, nullptr);
    for (int id : page.glissieres) {
      CSlideButton* s = p->Glissiere(id);
      ASSERT_NE(s, nullptr) << id;
      s->PlacerPosition(1.0f);  // the widest value
      const gfx::Rect place = CPageOptions::RectValeur(*s);
      EXPECT_LE(place.left + police.Largeur(std::to_string(s->GetValeur())), jeu_.Echelle(880)) << id;
    }
  }
}

// A caption that does not fit its row is shrunk: in French "Signal avant l'enregistrement" and
// "Courbe avec hauteur et énergie" stood smaller than the rows around them on the 06 sets.
TEST_P(EcranOptionsTest, EveryCaptionStandsAtTheSizeOfItsNeighboursInEnglishAndFrench) {
  VraiesPolices();
  for (const char* langue : {"ANG", "FRA"}) {
    InitialiserTextesCode(langue, LanguageLibrary::Load(DossierProgramme() + langue + "45.LAN"));
    CVueOptions& v = OuvrirEcran();
    for (int onglet = 0; onglet < 2; ++onglet) {
      if (onglet == 1) CliquerEcran(400 + 160, 88 + 24);
      ASSERT_EQ(v.GetOngletCourant(), onglet);
      CPageOptions* p = Page();
      ASSERT_NE(p, nullptr);
      int legendes = 0, hauteur = 0;
      for (CFenTexte* f : p->GetListeFenTexte().GetFenetres()) {
        if (f->GetTexte().GetLignes().empty()) continue;
        ++legendes;
        const int h = f->GetPolice().GetHauteur();
        if (hauteur == 0) hauteur = h;
        EXPECT_EQ(h, hauteur) << langue << " " << f->GetTexteComplet();
      }
      EXPECT_GT(legendes, 8) << langue << " " << onglet;
    }
    vue->Arreter();
    vue->Desactiver();
    vue.reset();
  }
  InitialiserTextesCode("ANG", LanguageLibrary::Load(DossierProgramme() + "ANG45.LAN"));
}

TEST_P(EcranOptionsTest, AClickOnARowTicksItAndWritesTheSettingsAtOnce) {
  prefs.SetInt("MAIN", "VoiceSpeed", 7);
  prefs.SetInt("MAIN", "RecoEnable", 1);
  OuvrirEcran();
  CPageOptions* p = Page();
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->Case(CPageDialPro::kVoixLente)->IsCoche());
  // Slow voice: ticked, the speed slider enabled at 4, and the speed stored.
  CliquerLigne(32, 152);
  EXPECT_TRUE(p->Case(CPageDialPro::kVoixLente)->IsCoche());
  EXPECT_TRUE(p->Glissiere(CPageDialPro::kVitesse)->IsActif());
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 4);
  // Recognition off: its dependants go grey on the skin too.
  CliquerLigne(464, 16);
  EXPECT_EQ(prefs.GetInt("MAIN", "RecoEnable", -1), 0);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  EXPECT_TRUE(p->GetBouton(CPageDialPro::kTonalite)->IsDesactive());
  EXPECT_TRUE(p->GetBouton(CPageOptions::kBoutonMesure)->IsDesactive());
  // The radio group keeps one ticked.
  CliquerLigne(464, 336);
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceDisplayMode", -1), 2);
  EXPECT_FALSE(p->Case(CPageDialPro::kCourbe1)->IsCoche());
}

// The engine's level meter as the front gives it: a level that rises with each reading.
struct MesureFausse : IMesureNiveau {
  bool demarree = false;
  int lectures = 0, arrets = 0;
  bool DemarrerMesure() override { return demarree = true; }
  void ArreterMesure() override {
    demarree = false;
    ++arrets;
  }
  int GetNiveauBruit(int trames) override {
    EXPECT_EQ(trames, 1);
    return 150 + 2000 * ++lectures;
  }
};

TEST_P(EcranOptionsTest, TheMeasureButtonShowsTheLevelForFifteenReadings) {
  prefs.SetInt("MAIN", "RecoEnable", 1);
  MesureFausse mesure;
  SetMesureNiveau(&mesure);
  OuvrirEcran();
  CPageOptions* p = Page();
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->GetBouton(CPageOptions::kBoutonMesure)->IsDesactive());
  CliquerLigne(464, 64);
  ASSERT_TRUE(mesure.demarree);
  EXPECT_TRUE(p->IsMesureEnCours());
  EXPECT_TRUE(p->GetBouton(CPageOptions::kBoutonMesure)->IsDesactive()) << "one measurement at a time";
  int avant = 0;
  for (int i = 1; i <= 15; ++i) {
    Attendre(CPageOptions::kPeriodeMesure);
    ASSERT_EQ(mesure.lectures, i);
    EXPECT_GT(p->GetNiveau(), avant) << "the bar follows the readings";
    avant = p->GetNiveau();
  }
  if (GetParam().profondeur == 16) Garder(Ecran(), "options-meter");
  Attendre(CPageOptions::kPeriodeMesure);
  EXPECT_EQ(mesure.lectures, 15) << "the 16th tick ends the measurement";
  EXPECT_FALSE(p->IsMesureEnCours());
  EXPECT_EQ(mesure.arrets, 1);
  EXPECT_EQ(p->GetNiveau(), 0);
  EXPECT_FALSE(p->GetBouton(CPageOptions::kBoutonMesure)->IsDesactive());
  SetMesureNiveau(nullptr);
}

// A meter whose level cannot be read: no microphone.
struct SansMicro : IMesureNiveau {
  int essais = 0;
  bool DemarrerMesure() override { return ++essais, false; }
  void ArreterMesure() override {}
  int GetNiveauBruit(int) override { return 0; }
};

// The meter greyed out with an empty frame and no word when no microphone was there.
TEST_P(EcranOptionsTest, WithoutAMicrophoneTheMeterSaysSo) {
  prefs.SetInt("MAIN", "RecoEnable", 1);
  SansMicro mesure;
  SetMesureNiveau(&mesure);
  OuvrirEcran();
  CPageOptions* p = Page();
  ASSERT_NE(p, nullptr);
  const gfx::Rect meter = jeu_.largeur == 640 ? gfx::Rect{295, 70, 535, 80} : gfx::Rect{472, 112, 856, 128};
  auto encre = [&](const gfx::Img& image) {
    // The meter's place in the screen: the page area's corner plus the meter's rectangle.
    const gfx::Point o = jeu_.Point(kPageX, kPageY);
    int n = 0;
    for (int y = meter.top - 4; y < meter.bottom + 4; ++y)
      for (int x = meter.left; x < meter.right; ++x) {
        const gfx::Color c = image.ColorOf(image.GetValue(o.x + x, o.y + y));
        if (gfx::GetRValue(c) > 100 && gfx::GetGValue(c) < 80 && gfx::GetBValue(c) < 90) ++n;
      }
    return n;
  };
  EXPECT_EQ(encre(Ecran()), 0);
  CliquerLigne(464, 64);
  EXPECT_EQ(mesure.essais, 1);
  EXPECT_FALSE(p->IsMesureEnCours());
  EXPECT_TRUE(p->IsSansMicro());
  EXPECT_FALSE(p->GetBouton(CPageOptions::kBoutonMesure)->IsDesactive()) << "a try again once one is plugged in";
  const gfx::Img image = Ecran();
  Garder(image, "options-sans-micro");
  EXPECT_GT(encre(image), 30) << "the words in the wrong answers' colour over the meter";
  SetMesureNiveau(nullptr);
}

TEST_P(EcranOptionsTest, CancelPutsBackWhatTheScreenFound) {
  // By the cancel button's command and by Escape, held down or not.
  for (int touches : {0, 1, 3}) {
    SCOPED_TRACE(touches);
    prefs.SetInt("MAIN", "VoiceSpeed", 7);
    prefs.SetInt("EXERCISES", "DictationMode", 0);
    CVueOptions& v = OuvrirEcran();
    CliquerLigne(32, 152);
    ASSERT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 4);
    CliquerEcran(400 + 160, 88 + 24);
    ASSERT_EQ(v.GetOngletCourant(), 1);
    CliquerLigne(32, 320);
    ASSERT_EQ(prefs.GetInt("EXERCISES", "DictationMode", -1), 1);
    principale.commandes.clear();
    if (touches == 0) {
      ASSERT_TRUE(v.OnCmdMsg(CVueOptions::kAnnuler, nullptr));
    } else {
      for (int i = 0; i < touches; ++i) head->KeyDown(ui::VK_ESCAPE);
      head->KeyUp(ui::VK_ESCAPE);
    }
    desk->ProcessPending();
    EXPECT_EQ(principale.commandes, std::vector<int>{int(CVueOptions::kRetour)}) << "back once";
    v.Arreter();
    v.Desactiver();
    EXPECT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 7);
    EXPECT_EQ(prefs.GetInt("EXERCISES", "DictationMode", -1), 0);
    vue.reset();
  }
}

TEST_P(EcranOptionsTest, ReturnValidatesWhatWasChanged) {
  prefs.SetInt("MAIN", "VoiceSpeed", 7);
  CVueOptions& v = OuvrirEcran();
  CliquerLigne(32, 152);
  ASSERT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 4);
  principale.commandes.clear();
  head->Key(ui::VK_RETURN);
  desk->ProcessPending();
  EXPECT_EQ(principale.commandes, std::vector<int>{int(CVueOptions::kRetour)});
  EXPECT_TRUE(v.IsEcritureEnSortant());
  v.Arreter();
  v.Desactiver();
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceSpeed", -1), 4);
}

TEST_P(EcranOptionsTest, TheLockGreysTheRowsOnTheSkin) {
  prefs.SetInt("PRO", "IsFixOptions", 1);
  OuvrirEcran();
  CPageOptions* p = Page();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetBouton(CPageDialPro::kSons)->IsDesactive());
  EXPECT_FALSE(p->GetBouton(CPageDialPro::kAvi)->IsDesactive());
  // A click on a locked row changes nothing.
  const int avant = prefs.GetInt("MAIN", "Hangman", 1);
  CliquerLigne(32, 104);
  EXPECT_EQ(prefs.GetInt("MAIN", "Hangman", 1), avant);
}

TEST_P(EcranOptionsTest, CancelAfterRecognitionOffPutsDialogModeBackAndWritesNothingElse) {
  // A new learner's factory settings: recognition on, DialogMode 0; no curve display stored.
  prefs.SetInt("MAIN", "RecoEnable", 1);
  prefs.SetInt("EXERCISES", "DialogMode", 0);
  prefs.SetInt("MAIN", "VoiceSpeed", 7);
  CVueOptions& v = OuvrirEcran();
  // Opening and a click on the curve display write only what that click changed.
  CliquerLigne(464, 336);
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceDisplayMode", -1), 2);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 0);
  EXPECT_EQ(prefs.GetInt("MAIN", "IdentificationEleve", -99), -99);
  CliquerLigne(464, 16);
  ASSERT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  ASSERT_TRUE(v.OnCmdMsg(CVueOptions::kAnnuler, nullptr));
  desk->ProcessPending();
  v.Arreter();
  v.Desactiver();
  EXPECT_EQ(prefs.GetInt("MAIN", "RecoEnable", -1), 1);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 0);
  // Absent when the screen opened: back to what its readers took then; never written: absent.
  EXPECT_EQ(prefs.GetInt("MAIN", "VoiceDisplayMode", -99), 0);
  EXPECT_EQ(prefs.GetInt("MAIN", "IdentificationEleve", -99), -99);
  EXPECT_EQ(prefs.GetInt("EXERCISES", "ImageWordNbActif", -99), -99);
}

TEST_P(EcranOptionsTest, LeavingWithoutAChangeWritesNothing) {
  prefs.SetInt("MAIN", "RecoEnable", 1);
  prefs.SetInt("EXERCISES", "DialogMode", 1);
  CVueOptions& v = OuvrirEcran();
  ASSERT_TRUE(v.OnCmdMsg(CVueOptions::kValider, nullptr));
  desk->ProcessPending();
  v.Arreter();
  v.Desactiver();
  EXPECT_EQ(prefs.GetInt("EXERCISES", "DialogMode", -1), 1);
  EXPECT_EQ(prefs.GetInt("MAIN", "Timing", -99), -99);
  EXPECT_TRUE(mixer.empty());
}

INSTANTIATE_TEST_SUITE_P(Jeux, EcranOptionsTest, ::testing::ValuesIn(kJeux),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
