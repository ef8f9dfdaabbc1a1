// The video screen on the headless desktop: a course whose film is the engine tests' red, green
// and blue film, with subtitles written out of order and a translation shorter than them, the
// screen's own skin built for the display sets, time on a manual clock, sound on the virtual
// device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <cstdlib>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/support/Dossiers.h"
#include "VideoFixture.h"
#include "content/video/EntreeVideo.h"
#include "content/video/VueVideo.h"
#include "content/video/XMFilm.h"
#include "coursedata/config/Preferences.h"
#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "platform/ui/Frame.h"
#include "screens/app/AppBase.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/Teintes.h"
#include "screens/fonts/Police.h"
#include "screens/msgbox/Information.h"
#include "screens/textwin/FenTexte.h"
#include "screens/vue/BoutonDeSprite.h"
#include "tests/support/FenetreCommandes.h"
#include "tests/support/BureauTest.h"
#include "tracking/events/Enregistreur.h"

using namespace videotest;

namespace {

const char* const kTextes[] = {"RED", "GREEN", "BLUE"};

using Principale = FenetreCommandes;

class AppTest : public AppBase {
 public:
  bool sansExercice = false;  // a program without the video exercise
  bool IsCommandEnabled(const std::string& m, unsigned c, CVueBase* e) override {
    return !(sansExercice && c == unsigned(CVueVideo::kCommandeVideoEx)) && AppBase::IsCommandEnabled(m, c, e);
  }
};

class Enregistreur : public IEnregistreurSuivi {
 public:
  std::vector<int> types;
  void EnregistrerEvenement(Evt::Base& e) override { types.push_back(e.TypeCode()); }
};

// The screen on the skin of a display set built into the program folder.
class VueTest : public CVueVideo {
 public:
  std::string jeu = "E10";

 protected:
  std::string GetFichierSkin() override { return Bin(jeu + "Video.ECE"); }
};

class EcranVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VLS_USER_REGISTRY", (t.p / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
    SetPoliceFactory(FacesAAvanceFixe());
    // The subtitle and translation fonts of the font table, as start-up fills them.
    for (int i : {9, 11}) TheTablePolices()[i].SetHauteur(16);
    SetRepondeurMessages([this](const MessageMontre& m) {
      messages.push_back(m.texte);
      return 1;
    });
    SetEnregistreurSuivi(&suivi);
    const fs::path cours = t.p / "ANG10001";
    Write(cours / "video.ini", "[MAIN]\nVIDEO=ANG10001\\FILM\\\n");
    fs::create_directories(cours / "FILM");
    fs::copy_file(Film("colours.avi"), cours / "FILM" / "001.avi");
    // Out of order on purpose, and a translation that stops before the subtitles do.
    Write(cours / "FILM" / "001.txt", "\x7f" "2000\nBLUE\n\x7f" "0\nRED\n\x7f" "1000\nGREEN\n");
    Write(cours / "FILM" / "001FRA.txt", "\x7f" "0\nROUGE\n\x7f" "1000\nVERT\n");
    ThePreferences().DecouperCheminsCours(t.p.string());
    ThePreferences().SetString("MAIN", "Course", "ANG10001");
    ThePreferences().SetString("MAIN", "StudentLang", "FRA");
    ThePreferences().SetInt("MAIN", "VoiceSpeed", 7);
    ThePreferences().SetBool("PRO", "VideoTranslation", true);
  }
  void TearDown() override {
    if (pEcran && E().IsCreated()) E().DestroyWindow();
    pEcran.reset();
    if (principale.IsCreated()) principale.DestroyWindow();
    app.reset();
    bureau.Fermer();
    EndHookMouseAndKeyboard();
    VideoFullScreenActive = false;
    SetEnregistreurSuivi(nullptr);
    SetRepondeurMessages({});
    SetPoliceFactory({});
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
  }
  void Ouvrir(gfx::Size taille = {1024, 768}, int bpp = 16, const std::string& jeu = "E10") {
    bureau.Ouvrir(taille, bpp);
    app = std::make_unique<AppTest>();
    ASSERT_TRUE(principale.Create(&bureau.desk->Root(), {0, 0, taille.cx, taille.cy}, 0, "main", false));
    app->m_pMainWnd = &principale;
    dib.Creer(taille.cx, taille.cy, bpp);
    pEcran = std::make_unique<VueTest>();
    E().jeu = jeu;
    ASSERT_TRUE(E().Create(&bureau.desk->Root(), {0, 0, taille.cx, taille.cy}));
    ASSERT_TRUE(E().Activer());
    E().Placer(&dib, 0, 0, taille.cx, taille.cy, 0, 0);
    bureau.desk->ProcessPending();
  }
  // Lets `ms` pass in steps of 50.
  void Attendre(int ms) {
    for (int i = 0; i < ms / 50; ++i) bureau.Attendre(50);
  }
  gfx::Img Ecran() {
    bureau.desk->ProcessPending();
    bureau.desk->UpdateWindows();
    return bureau.desk->Snapshot();
  }
  // The colour segment at the middle of the picture window.
  int Couleur() {
    ui::Window* w = dynamic_cast<CXMFilm*>(E().GetLecteur())->GetFenetreImage();
    const gfx::Rect r = w->GetWindowRect();
    return Segment(Ecran().GetColor((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  static std::string Net(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
  }
  std::string SousTitre() { return Net(E().GetFenTexte(CVueVideo::kFenSousTitre)->GetTexteComplet()); }
  std::string Traduction() { return Net(E().GetFenTexte(CVueVideo::kFenTraduction)->GetTexteComplet()); }

  TempDir t;
  BureauTest bureau;
  PeripheriqueVirtuel virtuel;
  std::unique_ptr<AppTest> app;
  Principale principale;
  CDibDC dib;
  // Made once the settings point at the test's registry (it reads and writes them).
  std::unique_ptr<VueTest> pEcran;
  VueTest& E() { return *pEcran; }
  Enregistreur suivi;
  std::vector<std::string> messages;
};

TEST_F(EcranVideo, ReadsSortedCuesAndFindsTheFilm) {
  std::unique_ptr<CVueBase> parNom(CVueBase::CreerDepuisClasse("CVueVideo"));
  EXPECT_NE(dynamic_cast<CVueVideo*>(parNom.get()), nullptr) << "made from its runtime class";
  parNom.reset();
  Ouvrir();
  ASSERT_NE(E().GetLecteur(), nullptr);
  EXPECT_NE(dynamic_cast<CXMMci*>(E().GetLecteur()), nullptr) << "an AVI film plays on the device player";
  EXPECT_EQ(E().GetTolerance(), 500);
  EXPECT_TRUE(E().IsTraduisible());
  const uint32_t duree = E().GetLecteur()->GetDuree();
  EXPECT_EQ(E().GetTemps(), (std::vector<uint32_t>{0, 0, 1000, 2000, duree}));
  EXPECT_EQ(E().GetTextes(), (std::vector<std::string>{"   ", "RED\n", "GREEN\n", "BLUE\n", "   "}));
  EXPECT_EQ(E().GetTraductions(), (std::vector<std::string>{"   ", "ROUGE\n", "VERT\n", "   "}));
  EXPECT_EQ(suivi.types, (std::vector<int>{80})) << "start of the video";
  E().Desactiver();
  EXPECT_EQ(suivi.types, (std::vector<int>{80, 81}));
  EXPECT_EQ(E().GetLecteur(), nullptr);
}

TEST_F(EcranVideo, SubtitleFollowsThePictureAndPauseFreezesBoth) {
  Ouvrir();
  // Checked past each second's first tick of the screen's timer.
  const int64_t t0 = bureau.clock.NowMs();
  for (int s = 0; s < 3; ++s) {
    while (bureau.clock.NowMs() - t0 < 1000 * s + 600) bureau.Attendre(50);
    const int c = Couleur();
    EXPECT_EQ(c, s) << "at " << 1000 * s + 600;
    ASSERT_GE(c, 0);
    EXPECT_EQ(SousTitre(), std::string(kTextes[c])) << "the subtitle of the picture shown";
    if (s < 2) {
      EXPECT_EQ(Traduction(), s == 0 ? "ROUGE" : "VERT");
    }
  }
  EXPECT_EQ(Traduction(), "") << "the translation has no third cue: a blank line, nothing read past its end";
  // Pause freezes picture, position and subtitle.
  E().OnLecturePause();
  EXPECT_TRUE(E().IsPause());
  EXPECT_EQ(E().GetBouton(CVueVideo::kBoutonLecture)->GetJeuImages(), 2);
  const uint32_t p = E().GetLecteur()->GetPosition();
  Attendre(1500);
  EXPECT_EQ(E().GetLecteur()->GetPosition(), p);
  EXPECT_EQ(Couleur(), 2);
  EXPECT_EQ(SousTitre(), "BLUE");
  EXPECT_TRUE(principale.commandes.empty());
  E().OnLecturePause();
  EXPECT_EQ(E().GetBouton(CVueVideo::kBoutonLecture)->GetJeuImages(), 1);
}

TEST_F(EcranVideo, NextAndPreviousJumpToTheirCues) {
  Ouvrir();
  Attendre(1600);  // GREEN is shown
  ASSERT_EQ(SousTitre(), "GREEN");
  E().OnLecturePause();
  E().OnSousTitreSuivant();
  EXPECT_EQ(E().GetLecteur()->GetPosition(), 2000u);
  EXPECT_EQ(SousTitre(), "BLUE");
  EXPECT_EQ(Couleur(), 2);
  // 200 ms after BLUE began (within the tolerance): back to GREEN.
  E().GetLecteur()->SetPosition(2200);
  E().OnSousTitrePrecedent();
  EXPECT_EQ(E().GetLecteur()->GetPosition(), 1000u);
  EXPECT_EQ(SousTitre(), "GREEN");
  EXPECT_EQ(Couleur(), 1);
  // 900 ms after GREEN began: GREEN again, from its start.
  E().GetLecteur()->SetPosition(1900);
  E().OnSousTitrePrecedent();
  EXPECT_EQ(E().GetLecteur()->GetPosition(), 1000u);
  EXPECT_EQ(SousTitre(), "GREEN");
  // Page Down through the commands of the main window on the last cue ends the screen.
  E().OnCmdMsg(CVueVideo::kCommandePageBas, nullptr);
  EXPECT_EQ(SousTitre(), "BLUE");
  E().OnCmdMsg(CVueVideo::kCommandePageBas, nullptr);
  E().OnCmdMsg(CVueVideo::kCommandePageBas, nullptr);
  bureau.desk->ProcessPending();
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeVideoEx));
  EXPECT_FALSE(E().IsKeptInHistory());
}

// Paused a second into a cue, previous starts that cue again; at once again (no time has passed,
// the position is the cue's start), the cue before: each press steps one cue back.
TEST_F(EcranVideo, PreviousTwiceWhilePausedStepsBackTwoCues) {
  Ouvrir();
  Attendre(2800);  // 800 ms into BLUE, past the tolerance
  ASSERT_EQ(SousTitre(), "BLUE");
  E().OnLecturePause();
  const struct {
    uint32_t position;
    const char* texte;
    int couleur;
  } pas[] = {{2000, "BLUE", 2}, {1000, "GREEN", 1}, {0, "RED", 0}};
  for (const auto& p : pas) {
    E().OnSousTitrePrecedent();
    EXPECT_EQ(E().GetLecteur()->GetPosition(), p.position);
    EXPECT_EQ(SousTitre(), p.texte);
    EXPECT_EQ(Couleur(), p.couleur) << p.texte;
    EXPECT_TRUE(E().IsPause());
  }
  // At the first cue there is nothing before: it stays.
  E().OnSousTitrePrecedent();
  EXPECT_EQ(SousTitre(), "RED");
}

// A double click on the next-cue button ends the film: the learner goes on to the exercise.
TEST_F(EcranVideo, DoubleClickOnNextGoesToTheExercise) {
  Ouvrir();
  Attendre(600);
  CBoutonDeSprite* suivant = E().GetBouton(CVueVideo::kBoutonSuivant);
  ASSERT_NE(suivant, nullptr);
  ASSERT_NE(suivant->GetSprite(), nullptr);
  const gfx::Rect r = suivant->GetSprite()->GetRect();
  E().SendMessage(ui::WM_LBUTTONDBLCLK, 0, ui::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  bureau.desk->ProcessPending();
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeVideoEx));
  EXPECT_FALSE(E().IsKeptInHistory());
}

TEST_F(EcranVideo, FullScreenFillsTheDisplayAndAKeyBringsItBack) {
  Ouvrir();
  Attendre(1200);
  bureau.head->MouseMove({300, 300});
  bureau.desk->ProcessPending();
  E().OnPleinEcran();
  EXPECT_TRUE(E().IsPleinEcran());
  EXPECT_TRUE(VideoFullScreenActive);
  EXPECT_TRUE(IsHookActive());
  // The pointer went to the film rectangle's bottom-right corner; moving it there ends nothing.
  const gfx::Rect v = E().GetRectVideo();
  const gfx::Point coin = E().ClientToScreen({v.right - 1, v.bottom - 1});
  EXPECT_EQ(bureau.desk->GetCursorPos(), coin);
  EXPECT_EQ(bureau.head->MousePosition(), coin);
  Attendre(300);
  EXPECT_TRUE(E().IsPleinEcran());
  gfx::Img plein = Ecran();
  for (gfx::Point p : {gfx::Point{3, 3}, gfx::Point{1020, 764}, gfx::Point{512, 700}})
    EXPECT_EQ(Segment(plein.GetColor(p.x, p.y)), 1) << p.x << "," << p.y;
  // Buttons and keys of the screen are ignored meanwhile.
  E().OnSousTitreSuivant();
  EXPECT_TRUE(E().IsPleinEcran());
  bureau.head->Key(ui::VK_SPACE);
  bureau.desk->ProcessPending();
  bureau.desk->ProcessPending();
  EXPECT_FALSE(E().IsPleinEcran());
  EXPECT_FALSE(VideoFullScreenActive);
  EXPECT_FALSE(IsHookActive());
  gfx::Img normal = Ecran();
  EXPECT_EQ(Segment(normal.GetColor(3, 3)), -1) << "the screen shows again";
  EXPECT_EQ(Couleur(), 1);
  // A mouse press ends full screen too.
  E().OnPleinEcran();
  ASSERT_TRUE(E().IsPleinEcran());
  bureau.head->Click({500, 400});
  bureau.desk->ProcessPending();
  bureau.desk->ProcessPending();
  EXPECT_FALSE(E().IsPleinEcran());
}

TEST_F(EcranVideo, TheEndOfTheFilmSendsTheLearnerToTheExercise) {
  Ouvrir();
  for (int i = 0; i < 100 && !principale.A(CVueVideo::kCommandeVideoEx); ++i) bureau.Attendre(50);
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeVideoEx));
  EXPECT_FALSE(E().IsKeptInHistory());
  EXPECT_LE(bureau.clock.NowMs(), 1000 + 3000 + 600) << "at most a tick after the end";
}

TEST_F(EcranVideo, WithoutTheVideoExerciseTheEndOfTheFilmGoesBack) {
  Ouvrir();
  app->sansExercice = true;
  for (int i = 0; i < 100 && !principale.A(CVueVideo::kCommandeDialogue); ++i) bureau.Attendre(50);
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeDialogue));
  EXPECT_FALSE(principale.A(CVueVideo::kCommandeVideoEx));
  EXPECT_FALSE(E().IsKeptInHistory());
}

TEST_F(EcranVideo, HistoryKeepsCueAndPosition) {
  Ouvrir();
  Attendre(1600);
  E().Arreter();
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    E().Serialize(ar);
  }
  EXPECT_EQ(flux.Data().size(), 8u);
  VueTest autre;
  flux.Seek(0, archive::Stream::begin);
  archive::Archive ar(flux, archive::Archive::load);
  autre.Serialize(ar);
  EXPECT_EQ(autre.GetIndex(), E().GetIndex());
  EXPECT_EQ(autre.GetPositionVideo(), E().GetPositionVideo());
  EXPECT_GE(autre.GetPositionVideo(), 1500u);

  // The main window keeps the screen as an object of its class.
  archive::MemoryStream objet;
  {
    archive::Archive sortie(objet, archive::Archive::store);
    sortie.WriteObject(&E());
    sortie.Close();
  }
  objet.Seek(0, archive::Stream::begin);
  archive::Archive entree(objet, archive::Archive::load);
  std::unique_ptr<archive::Object> lu(entree.ReadObject(VLS_RUNTIME_CLASS(CVueVideo)));
  auto* vue = dynamic_cast<CVueVideo*>(lu.get());
  ASSERT_NE(vue, nullptr);
  EXPECT_EQ(vue->GetPositionVideo(), E().GetPositionVideo());
}

TEST_F(EcranVideo, MissingOrDamagedFilmsSendTheLearnerBackWithTheMessage) {
  fs::remove(t.p / "ANG10001" / "video.ini");
  Ouvrir();
  bureau.desk->ProcessPending();
  EXPECT_EQ(E().GetLecteur(), nullptr);
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeDialogue));
  E().DestroyWindow();
  principale.DestroyWindow();
  bureau.Fermer();

  Write(t.p / "ANG10001" / "video.ini", "[MAIN]\nVIDEO=ANG10001\\FILM\\\n");
  Write(t.p / "ANG10001" / "FILM" / "001.avi", std::string(5000, 'R'));
  principale.commandes.clear();
  Ouvrir();
  EXPECT_EQ(E().GetLecteur(), nullptr);
  EXPECT_TRUE(principale.A(CVueVideo::kCommandeDialogue));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("001.avi"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find('\\'), std::string::npos) << "the path as the system names it: " << messages[0];
  // The start after the activation does not open the film again: the message is said once.
  E().Demarrer();
  EXPECT_EQ(E().GetLecteur(), nullptr);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(EcranVideo, PlacesSpeedAndTranslationSettings) {
  ThePreferences().SetInt("MAIN", "VoiceSpeed", 0);
  ThePreferences().SetBool("PRO", "VideoTranslation", false);
  Ouvrir();
  EXPECT_EQ(E().GetClasseVitesse(), 2);
  EXPECT_EQ(dynamic_cast<CXMMci*>(E().GetLecteur())->GetVitesse(), 900.0);
  EXPECT_FALSE(E().IsTraductionVisible());
  Attendre(600);
  EXPECT_EQ(SousTitre(), "RED");
  EXPECT_EQ(Traduction(), "") << "hidden";
  // The translation line's panel stands only with the line: without it, the screen's paper (an
  // empty white box stood there).
  const gfx::Point bande{60, 648};  // on the panel, beside the line
  auto proche = [](gfx::Color a, gfx::Color b) {
    return std::abs(int(gfx::GetRValue(a)) - int(gfx::GetRValue(b))) <= 8 &&
           std::abs(int(gfx::GetGValue(a)) - int(gfx::GetGValue(b))) <= 8 &&
           std::abs(int(gfx::GetBValue(a)) - int(gfx::GetBValue(b))) <= 8;
  };
  EXPECT_TRUE(proche(Ecran().GetColor(bande.x, bande.y), teinte::kPapier));
  E().SetTraductionVisible(true);
  EXPECT_EQ(Traduction(), "ROUGE");
  EXPECT_TRUE(proche(Ecran().GetColor(bande.x, bande.y), teinte::kBlanc));
  // The line is written on its panel, not hidden under it.
  {
    const gfx::Img ecran = Ecran();
    int encre = 0;
    for (int y = 624; y < 672; ++y)
      for (int x = 40; x < 728; ++x) encre += gfx::GetRValue(ecran.GetColor(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(encre, 20) << "the translation line's letters";
  }
  EXPECT_NE(E().GetSprite(CVueVideo::kSpriteTraduction), nullptr);
  E().SetTraductionVisible(false);
  EXPECT_EQ(Traduction(), "");
  EXPECT_TRUE(proche(Ecran().GetColor(bande.x, bande.y), teinte::kPapier));
  E().SetTraductionVisible(true);
  // A word of the subtitle clicked is the place the menu offers, not the whole line.
  {
    CFenTexte* f = E().GetFenTexte(CVueVideo::kFenSousTitre);
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->GetTexte().GetLignes().empty());
    ASSERT_FALSE(f->GetTexte().GetLignes()[0].mots.empty());
    const gfx::Rect m = f->GetTexte().GetPositionMot(0, 0).Offset(f->GetRectInParent().left, f->GetRectInParent().top);
    const gfx::Point p = E().ClientToScreen({(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    bureau.Bouger(p);
    bureau.head->Click(p);
    bureau.desk->ProcessPending();
    std::unique_ptr<CContexte> mot(E().GetContexte());
    ASSERT_NE(mot, nullptr);
    EXPECT_EQ(mot->GetTexte(), "RED");
    EXPECT_GT(mot->GetMot(), 0) << "the word's place, not the line's";
    bureau.head->Click(E().ClientToScreen({2, 2}));
    bureau.desk->ProcessPending();
  }
  // The place of the screen is its cue; a video place sets it.
  std::unique_ptr<CContexte> c(E().GetContexte());
  ASSERT_TRUE(c->IsVideo());
  EXPECT_EQ(uint32_t(c->GetParagraphe()), E().GetIndex());
  CContexte autre;
  autre.SetVideo(3);
  E().SetContexte(&autre);
  EXPECT_EQ(E().GetIndex(), 3u);
  autre.SetVideo(200);
  E().SetContexte(&autre);
  EXPECT_EQ(E().GetIndex(), 4u) << "a cue the film does not have: the last one";
  E().OnSousTitrePrecedent();
  E().SetContexte(&(autre = CContexte()));
  autre.SetVideo(3);
  E().SetContexte(&autre);
  // Stopping the screen pauses it one cue back, so that starting again shows the cue once more.
  E().Arreter();
  EXPECT_TRUE(E().IsPause());
  EXPECT_EQ(E().GetIndex(), 2u);
  E().Demarrer();
  EXPECT_FALSE(E().IsPause());
  // Leaving writes the translation choice back to the settings.
  E().Desactiver();
  E().DestroyWindow();
  {
    VueTest fin;
    fin.SetTraductionVisible(true);
  }
  EXPECT_TRUE(ThePreferences().GetBool("PRO", "VideoTranslation", false));
}

// Screenshots of a display set of each depth, beside the test's build folder.
TEST_F(EcranVideo, ShowsOnThe8BitSetThroughThePalette) {
  Ouvrir({640, 480}, 8, "L06");
  Attendre(600);
  EXPECT_EQ(Couleur(), 0);
  EXPECT_EQ(SousTitre(), "RED");
  bureau.desk->SaveSnapshot(testsupport::DossierBuild() + "/tests/content/video/video_L06.png");
}

TEST_F(EcranVideo, ShowsOnThe16BitSet) {
  Ouvrir();
  Attendre(1600);
  EXPECT_EQ(Couleur(), 1);
  bureau.desk->SaveSnapshot(testsupport::DossierBuild() + "/tests/content/video/video_E10.png");
}

}  // namespace
