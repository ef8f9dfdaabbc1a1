// The trainer's phonetic video on the headless desktop: which film a display takes, the strip the
// panes give up for it, its explanation, the video mode entered and left by the learner's clicks
// (through the hook), its slow motion and its restart, and what pausing does to it.
#include "PronFixture.h"

#include "content/video/EntreeVideo.h"
#include "screens/textwin/FenTexte.h"

using namespace prontest;

namespace {

class VideoTest : public PronTest {
 protected:
  void SetUp() override {
    PronTest::SetUp();
    ThePreferences().SetString("MAIN", "StudentLang", "FRA");
    fs::create_directories(dossier / "Phonetic");
    std::ofstream(dossier / "Phonetic" / "008.FRA") << "  Le son o.\n\n  Bouche ronde.  \n";
  }
  void PoserTout() {
    PoserFilm("008.avi");
    PoserFilm("L008.avi");
  }
  // The frame's colour left of the film, in the back buffer.
  gfx::Color Cadre(Entraineur& e) {
    bureau.desk->ProcessPending();
    return dib.GetPixel(e.GetRectVideo().left - 2, e.GetRectVideo().top + 20);
  }
  static bool Proche(gfx::Color a, gfx::Color b) {
    auto d = [](int x, int y) { return std::abs(x - y) <= 8; };
    return d(gfx::GetRValue(a), gfx::GetRValue(b)) && d(gfx::GetGValue(a), gfx::GetGValue(b)) &&
           d(gfx::GetBValue(a), gfx::GetBValue(b));
  }
  void Cliquer(Entraineur& e) {
    ASSERT_NE(e.GetLecteurVideo(), nullptr);
    ui::Window* film = e.GetLecteurVideo()->GetFenetreVideo();
    ASSERT_NE(film, nullptr);
    const gfx::Rect r = film->GetWindowRect();
    bureau.head->Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    bureau.desk->ProcessPending();
  }
};

TEST_F(VideoTest, EachDisplayTakesItsOwnFilmAndFallsBackOnTheOther) {
  struct Cas {
    const char* quoi;
    int profondeur;
    std::vector<const char*> films;
    const char* attendu;  // nullptr: no film
  };
  const Cas cas[] = {
      {"16 bits, both", 16, {"008.avi", "L008.avi"}, "008.avi"},
      {"8 bits, both", 8, {"008.avi", "L008.avi"}, "L008.avi"},
      {"8 bits, the other only", 8, {"008.avi"}, "008.avi"},
      {"16 bits, the other only", 16, {"L008.avi"}, "L008.avi"},
      {"none", 16, {}, nullptr},
  };
  for (const Cas& c : cas) {
    fs::remove(dossier / "Phonetic" / "008.avi");
    fs::remove(dossier / "Phonetic" / "L008.avi");
    for (const char* f : c.films) PoserFilm(f);
    config = std::make_unique<Config>(1024, 768, c.profondeur);
    SetConfigEcran(config.get());
    CContexte place = ItemExercice(1, 1);
    Entraineur& e = Ouvrir(&place);
    ASSERT_EQ(e.GetGenre(), CEntraineDlg::kMotExercice) << c.quoi;
    EXPECT_EQ(e.GetNumeroVideo(), 8) << c.quoi << ": the number after the rule's '%'";
    EXPECT_EQ(e.IsVideoDispo(), c.attendu != nullptr) << c.quoi;
    if (c.attendu) {
      const std::string f = e.GetFichierVideo();
      EXPECT_EQ(f.substr(f.find_last_of("\\/") + 1), c.attendu) << c.quoi;
    }
    EXPECT_EQ(e.GetLecteurVideo() != nullptr, c.attendu != nullptr) << c.quoi;
    pE.reset();
  }
}

TEST_F(VideoTest, TheTextAreaGivesUpAStripForTheFilmWithItsFrame) {
  // Without a film the text and the panes keep the skin's width.
  CContexte place = ItemExercice(1, 1);
  Ouvrir(&place);
  const gfx::Rect texte = pE->GetRectTexte();
  const int large = pE->GetCourbeModele().GetClientRect().Width();
  EXPECT_TRUE(pE->GetRectVideo().IsEmpty());
  pE.reset();
  PoserTout();
  Entraineur& e = Ouvrir(&place);
  const gfx::Rect v = e.GetRectVideo();
  ASSERT_FALSE(v.IsEmpty());
  // The strip runs 236 + 16 pixels from the text's right edge, beside the panes from the model
  // pane's top to the take pane's bottom, inset by 7, in a panel of its own; the panes end 24
  // pixels before it (their panels' margin), the item's text keeps its width: the film covers
  // none of them.
  const int debut = texte.right - (236 + 16);
  EXPECT_EQ(e.GetRectTexte(), texte);
  const gfx::Rect m = e.GetCourbeModele().GetRectInParent(), p = e.GetCourbePrise().GetRectInParent();
  EXPECT_EQ(m.right, std::min(m.left + large, debut - 24));
  EXPECT_EQ(p.right, std::min(p.left + large, debut - 24));
  EXPECT_EQ(v, (gfx::Rect{debut + 7, m.top + 7, texte.right - 7, p.bottom - 7}));
  for (const gfx::Rect& vitre : {m, p, texte}) EXPECT_FALSE(v.Inflate(6, 6).Intersects(vitre));
  EXPECT_NE(e.GetSprite(CEntraineDlg::kSpritePanneauFilm), nullptr) << "the film's panel";
  // It covers nothing of the screen but its own strip: not the list, its headings or the panel.
  const gfx::Rect cadre = v.Inflate(6, 6);
  EXPECT_FALSE(cadre.Intersects(e.GetListe().GetRectInParent()));
  for (ui::UINT id : {1102u, 1103u})
    if (CFenTexte* f = e.GetFenTexte(id)) {
      EXPECT_FALSE(cadre.Intersects(f->GetRectInParent())) << id;
    }
  EXPECT_FALSE(cadre.Intersects(e.GetRectPave()));
  // The film's window lies inside the strip; the frame is drawn at rest.
  const gfx::Rect f = e.GetLecteurVideo()->GetFenetreVideo()->GetRectInParent();
  EXPECT_TRUE(v.Contains({f.left, f.top}) && v.Contains({f.right - 1, f.bottom - 1}));
  EXPECT_TRUE(Proche(Cadre(e), gfx::RGB(129, 122, 110)));
  // The explanation: its lines trimmed and joined, hidden until the video mode.
  ASSERT_NE(e.GetTextePhonetique(), nullptr);
  EXPECT_FALSE(e.GetTextePhonetique()->IsVisible());
  EXPECT_FALSE(e.GetTextePhonetique()->IsWindowVisible()) << "no clicks of the list go to it";
}

TEST_F(VideoTest, ClicksOnTheFilmEnterTheModeAndSlowItDownAClickElsewhereLeaves) {
  PoserTout();
  CContexte place = ItemExercice(1, 1);
  Entraineur& e = Ouvrir(&place);
  ASSERT_TRUE(Jusqua([&] { return e.GetActivite() == CEntraineDlg::kModele; }, 500));
  // The mouse over the film lights its frame.
  const gfx::Rect r = e.GetLecteurVideo()->GetFenetreVideo()->GetWindowRect();
  bureau.Bouger({r.left + 5, r.top + 5});
  EXPECT_TRUE(e.IsSurvolVideo());
  EXPECT_TRUE(Proche(Cadre(e), gfx::RGB(254, 206, 40)));
  Cliquer(e);
  ASSERT_TRUE(e.IsModeVideo());
  EXPECT_TRUE(e.IsPause());
  EXPECT_EQ(e.GetActivite(), CEntraineDlg::kRien);
  EXPECT_EQ(e.GetVitesseVideo(), 0);
  EXPECT_TRUE(e.GetLecteurVideo()->GetFilm().IsPlaying());
  EXPECT_TRUE(Proche(Cadre(e), gfx::RGB(208, 32, 32)));
  for (int id : {CEntraineDlg::kCmdModele, CEntraineDlg::kCmdPrise, CEntraineDlg::kCmdSuivant,
                 CEntraineDlg::kCmdPrecedent, CEntraineDlg::kCmdBascule})
    EXPECT_FALSE(e.IsBoutonActif(id)) << id;
  EXPECT_TRUE(e.GetCourbeModele().IsDesactive());
  EXPECT_TRUE(e.GetCourbePrise().IsDesactive());
  ASSERT_NE(e.GetTextePhonetique(), nullptr);
  EXPECT_TRUE(e.GetTextePhonetique()->IsVisible());
  EXPECT_FALSE(e.GetListe().IsWindowVisible()) << "the explanation takes the list's place";
  // Nothing of the cycle starts while the film has the learner.
  bureau.Attendre(2000);
  EXPECT_EQ(e.GetActivite(), CEntraineDlg::kRien);

  // A further click: again from the start in slow motion; another: back at normal speed.
  Cliquer(e);
  EXPECT_TRUE(e.IsModeVideo());
  EXPECT_EQ(e.GetVitesseVideo(), 3);
  Cliquer(e);
  EXPECT_EQ(e.GetVitesseVideo(), 0);
  // The same click number twice counts once.
  e.SendMessage(CEntraineDlg::kMsgVideo, kEntreeClic, 1000);
  e.SendMessage(CEntraineDlg::kMsgVideo, kEntreeClic, 1000);
  EXPECT_EQ(e.GetVitesseVideo(), 3);

  // The end of the film starts it again a second later.
  CXMMci& lecteur = *e.GetLecteurVideo();
  lecteur.SetPosition(lecteur.GetDuree() - 50);
  ASSERT_TRUE(Jusqua([&] { return lecteur.IsFinFlux(); }, 3000));
  bureau.Attendre(500);
  EXPECT_TRUE(lecteur.IsFinFlux()) << "not before the second is over";
  ASSERT_TRUE(Jusqua([&] { return lecteur.GetFilm().IsPlaying() && lecteur.GetPosition() < 1000; }, 1500));
  EXPECT_TRUE(e.IsModeVideo());

  // A click on the screen outside the film leaves the mode and the cycle goes on.
  const gfx::Rect m = e.GetCourbeModele().GetWindowRect();
  bureau.head->Click({m.left + 10, m.top + 10});
  bureau.desk->ProcessPending();
  EXPECT_FALSE(e.IsModeVideo());
  EXPECT_FALSE(e.IsPause());
  EXPECT_FALSE(e.GetLecteurVideo()->GetFilm().IsPlaying());
  EXPECT_FALSE(e.GetTextePhonetique()->IsVisible());
  EXPECT_FALSE(e.GetTextePhonetique()->IsWindowVisible());
  EXPECT_TRUE(e.GetListe().IsWindowVisible());
  EXPECT_FALSE(e.GetCourbeModele().IsDesactive());
  EXPECT_TRUE(e.IsBoutonActif(CEntraineDlg::kCmdModele));
  EXPECT_TRUE(Jusqua([&] { return e.GetActivite() == CEntraineDlg::kModele; }, 500));
}

TEST_F(VideoTest, PausingOrLeavingInVideoModeDoesNotStartTheModel) {
  PoserTout();
  CContexte place = ItemExercice(1, 1);
  Entraineur& e = Ouvrir(&place);
  e.BasculerModeVideo();  // as the context menu's entry does
  ASSERT_TRUE(e.IsModeVideo());
  e.OnPause();  // resuming from the pause the mode set
  EXPECT_FALSE(e.IsModeVideo());
  EXPECT_FALSE(e.IsPause());
  ASSERT_TRUE(Jusqua([&] { return e.GetActivite() == CEntraineDlg::kModele; }, 500));

  e.BasculerModeVideo();
  ASSERT_TRUE(e.IsModeVideo());
  const size_t appels = moteur->Log().size();
  e.Arreter();
  e.Desactiver();
  EXPECT_FALSE(e.IsModeVideo());
  EXPECT_FALSE(IsHookActive());
  bureau.Attendre(3000);
  EXPECT_EQ(e.GetActivite(), CEntraineDlg::kRien);
  EXPECT_EQ(moteur->Log().size(), appels) << "leaving the screen starts nothing";
}

TEST_F(VideoTest, AWordItemOfAnotherKindOrAnExerciseWithoutARuleNumberHasNoFilm) {
  PoserTout();
  std::ofstream(dossier / "EXERCICE" / "Type10.enf") << "{001}\n[Type10]\nRULE=c_o_ffee\nWORD1=c_o_ffee\n";
  CContexte exercice = ItemExercice(1, 1);
  Entraineur& e = Ouvrir(&exercice);
  EXPECT_EQ(e.GetNumeroVideo(), 0);
  EXPECT_FALSE(e.IsVideoDispo());
  pE.reset();
  CContexte mot;
  mot.SetIndexGlossaire(0);
  EXPECT_FALSE(Ouvrir(&mot).IsVideoDispo());
}

}  // namespace
