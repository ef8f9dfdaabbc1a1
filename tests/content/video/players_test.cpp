// The video players over the film engine: the chooser and the factory, the placement rule, the
// speed classes of both kinds, seeking, the end's notification, full screen and the error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/registry/Registry.h"
#include "tests/support/Dossiers.h"
#include "VideoFixture.h"
#include "content/video/Video.h"
#include "content/video/VueVideo.h"
#include "content/video/XMFilm.h"
#include "content/video/XMedia.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/SystemUtils.h"
#include "platform/base/Clock.h"
#include "tests/support/BureauTest.h"

using namespace videotest;

namespace {

// Runs the choice of film file and player, the placing rule, and both kinds of player through
// opening, playing, seeking, stopping and failing. Most player tests build a Banc, which joins a
// headless desktop, an owner window that counts end messages, and the player under test. Sound
// goes to a virtual device, so a film advances only while a test steps the desktop's manual clock.
// Settings keeps preferences in a registry file of its own, and VideoWindow adds the windows for
// the standalone player on top of it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is set before the reset, so that the default registry used from here on is the
    // test's file.
    setenv("VLS_USER_REGISTRY", (t.p / "user.reg").c_str(), 1);
    registry::Registry::ResetDefault();
  }
  void TearDown() override {
    registry::Registry::ResetDefault();
    unsetenv("VLS_USER_REGISTRY");
  }
  // Each test gets its own fixture object and so its own folder, which is removed only after
  // TearDown has reset the registry.
  TempDir t;
};

// The rows show that VideoType is a preference and not a filter: a lone .mpg is taken even when
// AVI comes first. An empty driver name gives either player for an .mpg: the device player when
// MPEG is preferred, the graph player when the .mpg is only the fallback.
TEST_F(Settings, ChooserPicksTheFileAndThePlayerKind) {
  const struct {
    bool avi, mpg;
    bool mpegFirst;
    const char* driver;
    const char* extension;
    bool isAvi, directShow;
  } cases[] = {
      {true, true, false, "", ".avi", true, false},    // AVI first by default
      {true, true, true, "ActiveMovie", ".mpg", false, true},  // MPEG first, the preferred driver
      {true, true, true, "AVIVIDEO", ".mpg", false, true},     // the one device, "ActiveMovie"
      {true, true, true, "", ".mpg", false, false},
      {true, true, true, "MPEGVIDEO", ".mpg", false, false},  // the preferred driver is used
      {false, true, false, "", ".mpg", false, true},
      {true, false, true, "", ".avi", true, false},
      {false, false, false, "", "", false, false},     // nothing found: the base stays
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new numbered folder for each row keeps the files of earlier rows out of the choice.
    const fs::path dir = t.p / std::to_string(++n);
    fs::create_directories(dir);
    // One byte is enough, because the choice must rest on which files exist and not on whether
    // they can be decoded.
    if (c.avi) Write(dir / "film001.avi", "x");
    if (c.mpg) Write(dir / "film001.mpg", "x");
    ThePreferences().SetBool("MAIN", "VideoType", c.mpegFirst);
    ThePreferences().SetVideoDriver(c.driver);
    std::string base = (dir / "film001").string();
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
    // fails, even in the row where no file is found.
    bool isAvi = !c.isAvi;
    ChooseVideoFile(base, &isAvi);
    EXPECT_EQ(base, (dir / "film001").string() + c.extension) << n;
    EXPECT_EQ(isAvi, c.isAvi) << n;
    EXPECT_EQ(UseDirectShow, c.directShow) << n;
    // The factory takes no argument, so it must come after ChooseVideoFile, and its result is
    // compared with the UseDirectShow value checked just above.
    std::unique_ptr<CXMedia> p(CreateVideoPlayer());
    EXPECT_EQ(dynamic_cast<CXMAmovie*>(p.get()) != nullptr, c.directShow) << n;
    EXPECT_EQ(dynamic_cast<CXMMci*>(p.get()) != nullptr, !c.directShow) << n;
  }
  std::string vide;
  // An empty base must stay empty, without an extension, and a null flag pointer must be accepted.
  ChooseVideoFile(vide, nullptr);
  EXPECT_TRUE(vide.empty());
}

// The scale is the screen width over 640, and each side is then capped on its own. On 1024 x 768,
// 160 x 120 becomes 256 x 192; around the centre (300, 200) that gives 172..428 by 104..296. In
// the last row the width 640 is cut to 300 while the height stays 100, leaving 50 above and below.
TEST(Placement, SmallVideosScaleWithTheScreenAndCentreLargeOnesFill) {
  const struct {
    gfx::Rect r;
    gfx::Size native, screen;
    gfx::Rect expect;
  } cases[] = {
      {{100, 50, 500, 350}, {160, 120}, {640, 480}, {220, 140, 380, 260}},  // native size, centred
      {{100, 50, 500, 350}, {160, 120}, {1024, 768}, {172, 104, 428, 296}}, // scaled by 1.6
      {{100, 50, 500, 350}, {320, 240}, {1024, 768}, {100, 50, 500, 350}},  // capped at the rectangle
      {{0, 0, 300, 200}, {640, 100}, {640, 480}, {0, 50, 300, 150}},        // wide: held, centred down
  };
  for (const auto& c : cases) EXPECT_EQ(PlacerVideo(c.r, c.native, c.screen), c.expect);
}

// A player on the headless desktop, its sound on the virtual device, time on the manual clock.
template <class Lecteur>
struct Banc {
  // The desktop must be open before the owner window is created on its root. The player is not yet
  // tied to that window: each test calls SetFenetre itself before Ouvrir.
  Banc() {
    bureau.Ouvrir({640, 480});
    proprietaire.Create(&bureau.desk->Root(), {0, 0, 640, 480});
  }
  // Tears down in the reverse order of use: the player closes while its owner and the desktop
  // still exist, then the window goes, then the desktop.
  ~Banc() {
    lecteur.Fermer();
    proprietaire.DestroyWindow();
    bureau.Fermer();
  }
  // Counts the end-of-play messages and still passes them on to the base window. VideoWindow uses
  // this type too.
  struct Proprietaire : ui::Window {
    int notifications = 0;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
      if (msg == MM_MCINOTIFY) ++notifications;
      return ui::Window::WindowProc(msg, w, l);
    }
  };
  BureauTest bureau;
  // Declared before the player, so the device factory is in place when the player is constructed
  // and is cleared only after the player is destroyed.
  PeripheriqueVirtuel virtuel;
  Proprietaire proprietaire;
  Lecteur lecteur;
};

// Plays to the end; the virtual time it took.
template <class B>
int64_t JouerJusquALaFin(B& b) {
  const int64_t t0 = b.bureau.clock.NowMs();
  EXPECT_EQ(b.lecteur.Jouer(kModeFenetre, false), 0);
  // Stops at the first notification or after 2000 steps of 20 ms. The 40 s limit leaves room for
  // the slowest case, a three-second film at rate 0.2 taking 15 s, and a film that never ends
  // fails instead of hanging.
  for (int i = 0; i < 2000 && b.proprietaire.notifications == 0; ++i) b.bureau.Attendre(20);
  return b.bureau.clock.NowMs() - t0;
}

TEST(Players, SpeedClassesOfBothKinds) {
  const struct {
    int classe;
    // The device player reports its speed in thousandths, the graph player as a fraction. They
    // part at class 3: the device player drops to 0.2 without sound, while the graph player stays
    // at full speed with it.
    double mci, mciRate, graph;
    bool mciSound;
  } cases[] = {{0, 1000, 1.0, 1.0, true}, {1, 950, 0.95, 0.95, true}, {2, 900, 0.9, 0.9, true}, {3, 200, 0.2, 1.0, false}};
  for (const auto& c : cases) {
    {
      // Each bench lives in its own block, because destroying one clears the global device factory
      // that the next must set again.
      Banc<CXMMci> b;
      b.lecteur.SetFenetre(&b.proprietaire);
      ASSERT_EQ(b.lecteur.Ouvrir(Film("colours.avi").c_str(), {}), 0);
      EXPECT_EQ(b.lecteur.SetVitesse(c.classe), 0);
      EXPECT_EQ(b.lecteur.GetVitesse(), c.mci);
      EXPECT_EQ(b.lecteur.GetFilm().SoundOn(), c.mciSound) << "class 3 on the device player is silent";
      const int64_t wall = JouerJusquALaFin(b);
      // Playing time is the film's length divided by the rate. The margin is 80 ms of film time,
      // which at rate 0.2 allows 400 ms on the clock.
      EXPECT_NEAR(double(wall), double(b.lecteur.GetDuree()) / c.mciRate, 80 / c.mciRate) << c.classe;
      EXPECT_EQ(b.proprietaire.notifications, 1);
    }
    {
      Banc<CXMAmovie> b;
      b.lecteur.SetFenetre(&b.proprietaire);
      ASSERT_EQ(b.lecteur.Ouvrir(Film("colours.mpg").c_str(), {}), 0);
      EXPECT_EQ(b.lecteur.SetVitesse(c.classe), 0);
      EXPECT_EQ(b.lecteur.GetVitesse(), c.graph);
      EXPECT_TRUE(b.lecteur.GetFilm().SoundOn()) << "the graph player always plays its sound";
      const int64_t wall = JouerJusquALaFin(b);
      EXPECT_NEAR(double(wall), double(b.lecteur.GetDuree()) / c.graph, 80 / c.graph) << c.classe;
    }
  }
}

// The program's time stretch keeps the sound under its pictures: the tone of the green second
// starts where the green picture does at the slower speeds too.
TEST(Players, StretchedSoundStaysUnderItsPictures) {
  // The device factory goes straight to the film, so this test needs neither a bench nor the
  // global factory.
  video::Film film([] { return std::make_unique<audio::VirtualDevice>(); });
  ASSERT_TRUE(film.Open(Film("colours.avi")));
  const std::vector<int16_t>& s = film.Sound();
  for (double speed : {0.95, 0.9}) {
    const std::vector<int16_t> e = EtirerSon(s, speed);
    // Slower speech means more samples: at 0.9 the result is about 1.11 times as long, within 2%
    // of the source length.
    EXPECT_NEAR(double(e.size()), double(s.size()) / speed, 0.02 * double(s.size()));
    // The first loud sample: where the tone begins, at 1000 ms / speed.
    size_t first = 0;
    while (first < e.size() && std::abs(int(e[first])) < 4000) ++first;
    // If no sample is loud enough, the search stops at the end of the sound, and the resulting
    // time falls far outside the margin. With a tone, the expected starts are about 1053 ms at
    // 0.95 and 1111 ms at 0.9.
    const double ms = double(first) * 1000.0 / video::Film::kSoundRate;
    EXPECT_NEAR(ms, 1000.0 / speed, 40.0) << speed << ": within one picture";
  }
}

TEST(Players, SeeksToTheMillisecondAndNotifiesTheEndOnce) {
  Banc<CXMAmovie> b;
  b.lecteur.SetFenetre(&b.proprietaire);
  ASSERT_EQ(b.lecteur.Ouvrir(Film("colours.mpg").c_str(), {0, 0, 320, 240}), 0);
  EXPECT_EQ(b.lecteur.InitialiserTemps(), 0);
  EXPECT_EQ(b.lecteur.GetDebut(), 0u);
  EXPECT_EQ(b.lecteur.SetPosition(2500), 0);
  EXPECT_EQ(b.lecteur.GetPosition(), 2500u) << "not whole seconds";
  EXPECT_EQ(b.lecteur.SetPosition(1500), 0);
  // 1500 ms lies in the middle of the green second, so the seek must bring up the right picture
  // without any playing.
  EXPECT_EQ(Segment(b.lecteur.GetFilm().PictureColor(10, 10)), 1);
  EXPECT_TRUE(b.lecteur.VerifierCapacites());
  b.lecteur.Jouer(kModeFenetre, false);
  // Four seconds outlast the whole film, so a second notification would have time to arrive and be
  // counted.
  for (int i = 0; i < 200; ++i) b.bureau.Attendre(20);
  EXPECT_EQ(b.proprietaire.notifications, 1);
  EXPECT_TRUE(b.lecteur.IsFinFlux());
  EXPECT_EQ(b.lecteur.GetPosition(), b.lecteur.GetDuree());
  // Arreter with a position goes there and holds.
  EXPECT_EQ(b.lecteur.Arreter(500), 0);
  EXPECT_EQ(b.lecteur.GetPosition(), 500u);
  EXPECT_FALSE(b.lecteur.IsFinFlux());
}

// With "wait_out" both kinds ask for the sound device before they play, and the wait is traced.
TEST(Players, PlayingWaitsForTheSoundDeviceWithWaitOut) {
  for (bool mci : {false, true}) {
    std::string trace;
    std::vector<std::string> demandes;
    // Free at once: the waits themselves (refusals, the time-out) are the wait's own tests.
    int refus = 0;
    SystemHooks h;
    h.attendreWaveOut = true;
    h.trace = [&](const std::string& t) { trace += t; };
    // Records each request as its three arguments joined by spaces, then grants it once the
    // refusals are used up. With refus at 0 the first request succeeds; a start value of 2 would
    // refuse twice.
    h.formatWaveDisponible = [&](bool entree, int rate, int octets) {
      demandes.push_back(std::to_string(entree) + " " + std::to_string(rate) + " " + std::to_string(octets));
      return refus-- <= 0;
    };
    // Generic, since the two bench types have no common base. A failed ASSERT leaves only this
    // lambda, and the comparisons after it then fail on the empty list.
    auto jouer = [&](auto& b) {
      b.lecteur.SetFenetre(&b.proprietaire);
      ASSERT_EQ(b.lecteur.Ouvrir(Film("colours.mpg").c_str(), {0, 0, 320, 240}), 0);
      // Installed after opening and removed right after Jouer, so only the requests made by
      // playing are recorded. The hooks refer to locals of this loop pass and must not outlive it.
      SetSystemHooks(h);
      b.lecteur.Jouer(kModeFenetre, false);
      SetSystemHooks({});
      EXPECT_TRUE(b.lecteur.GetFilm().IsPlaying());
    };
    if (mci) {
      Banc<CXMMci> b;
      jouer(b);
    } else {
      Banc<CXMAmovie> b;
      jouer(b);
    }
    // Comparing the whole list also fixes the number of requests at one.
    EXPECT_EQ(demandes, (std::vector<std::string>{"0 22050 2"})) << mci;
    EXPECT_EQ(trace, "AttenteWavOut:  => OK!\n") << mci;
  }
}

TEST(Players, PictureWindowFollowsThePlacingAndFullScreenFillsTheDisplay) {
  Banc<CXMMci> b;
  b.lecteur.SetFenetre(&b.proprietaire);
  ASSERT_EQ(b.lecteur.Ouvrir(Film("colours.avi").c_str(), {}), 0);
  b.lecteur.Placer({100, 50, 500, 350}, true);
  ui::Window* w = b.lecteur.GetFenetreVideo();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetRectInParent(), gfx::Rect(220, 140, 380, 260));
  b.lecteur.SetPosition(1500);
  // The step lets pending work run, then the windows are painted, and only then is the desktop
  // copied.
  b.bureau.Attendre(20);
  b.bureau.desk->UpdateWindows();
  gfx::Img snap = b.bureau.desk->Snapshot();
  EXPECT_EQ(Segment(snap.GetColor(300, 200)), 1);
  // The picture's left edge is at 220, so x = 210 is just outside it.
  EXPECT_EQ(Segment(snap.GetColor(210, 200)), -1) << "outside the picture";
  b.lecteur.Jouer(kModePleinEcran, false);
  // Suspending straight after the start holds the film near 1500 ms, so the expected colour stays
  // green.
  b.lecteur.Suspendre();
  b.bureau.Attendre(20);
  b.bureau.desk->UpdateWindows();
  snap = b.bureau.desk->Snapshot();
  EXPECT_TRUE(b.lecteur.IsPleinEcran());
  for (gfx::Point p : {gfx::Point{2, 2}, gfx::Point{637, 477}, gfx::Point{320, 240}}) EXPECT_EQ(Segment(snap.GetColor(p.x, p.y)), 1);
  b.lecteur.Jouer(kModeFenetre, false);
  b.lecteur.Suspendre();
  b.bureau.Attendre(20);
  b.bureau.desk->UpdateWindows();
  snap = b.bureau.desk->Snapshot();
  EXPECT_FALSE(b.lecteur.IsPleinEcran());
  EXPECT_EQ(Segment(snap.GetColor(2, 2)), -1) << "back in its rectangle";
  // The picture window is asked for again, so the check does not depend on w still being the same
  // window after full screen.
  EXPECT_EQ(b.lecteur.GetFenetreVideo()->GetRectInParent(), gfx::Rect(220, 140, 380, 260));
}

TEST(Players, MissingAndDamagedFilmsGiveTheirTexts) {
  TempDir t;
  // The file exists but holds no film, which must give a different code from a file that is
  // absent.
  Write(t.p / "bad.avi", std::string(4096, '\x55'));
  const struct {
    std::string path;
    int code;
  } cases[] = {{(t.p / "none.avi").string(), kErreurVideoFichier}, {(t.p / "bad.avi").string(), kErreurVideoIllisible}};
  for (const auto& c : cases) {
    Banc<CXMMci> b;
    b.lecteur.SetFenetre(&b.proprietaire);
    EXPECT_EQ(b.lecteur.Ouvrir(c.path.c_str(), {}), c.code);
    EXPECT_EQ(b.lecteur.GetCodeErreur(), c.code);
    std::string texte;
    b.lecteur.GetErreur(texte);
    EXPECT_FALSE(texte.empty());
    EXPECT_NE(texte.find(c.path), std::string::npos) << texte;
    EXPECT_EQ(b.lecteur.GetFenetreVideo(), nullptr);
    // Playing after a failed opening must report an error. The bench then still calls Fermer on
    // this player as it is destroyed.
    EXPECT_NE(b.lecteur.Jouer(kModeFenetre, false), 0);
  }
}

}  // namespace

namespace {

// The standalone video window: its states, natural size and stretching, the notification.
class VideoWindow : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    bureau.Ouvrir({640, 480});
    notification.Create(&bureau.desk->Root(), {0, 0, 640, 480});
    placement.Create(&notification, {100, 100, 500, 400});
  }
  // The video closes before the windows it was given, the child window goes before its parent, and
  // the registry is reset last.
  void TearDown() override {
    video.Fermer();
    placement.DestroyWindow();
    notification.DestroyWindow();
    bureau.Fermer();
    Settings::TearDown();
  }
  BureauTest bureau;
  PeripheriqueVirtuel virtuel;
  Banc<CXMMci>::Proprietaire notification;
  ui::Window placement;
  CVideo video;
};

TEST_F(VideoWindow, StatesFollowOpeningPlayingAndClosing) {
  EXPECT_FALSE(video.Ouvrir((t.p / "none.avi").string(), &notification));
  EXPECT_EQ(video.GetEtat(), CVideo::kFerme);
  EXPECT_FALSE(video.Fermer()) << "nothing open";
  ASSERT_TRUE(video.Ouvrir(Film("colours.avi"), &notification));
  EXPECT_EQ(video.GetEtat(), CVideo::kOuvert);
  EXPECT_FALSE(video.Arreter()) << "only a notified play stops";
  ASSERT_TRUE(video.Jouer(false));
  // A play without notification is recorded as stopped at once, even though the film is running;
  // only a notified play has a playing state.
  EXPECT_EQ(video.GetEtat(), CVideo::kArrete);
  EXPECT_FALSE(video.Jouer(true)) << "a second play waits for the file to be opened again";
  for (int i = 0; i < 200; ++i) bureau.Attendre(20);
  EXPECT_EQ(notification.notifications, 0) << "a play without notification ends silently";
  // Opening again closes the first; a notified play tells its window at the end.
  ASSERT_TRUE(video.Ouvrir(Film("colours.mpg"), &notification));
  ASSERT_TRUE(video.Jouer(true));
  EXPECT_EQ(video.GetEtat(), CVideo::kJoueNotifie);
  for (int i = 0; i < 200; ++i) bureau.Attendre(20);
  EXPECT_EQ(notification.notifications, 1);
  // Opened again because a film that has been played cannot simply be started a second time.
  ASSERT_TRUE(video.Ouvrir(Film("colours.mpg"), &notification));
  ASSERT_TRUE(video.Jouer(true));
  EXPECT_TRUE(video.Arreter());
  EXPECT_EQ(video.GetEtat(), CVideo::kArrete);
  EXPECT_TRUE(video.Fermer());
  EXPECT_EQ(video.GetEtat(), CVideo::kFerme);
}

TEST_F(VideoWindow, NaturalSizeIsCentredAndStretchingKeepsThePlacement) {
  ASSERT_TRUE(video.Ouvrir(Film("colours.avi"), &notification, &placement));
  // The place is 400 x 300 around (300, 250), so the natural size leaves 220..380 by 190..310.
  EXPECT_EQ(placement.GetRectInParent(), gfx::Rect(220, 190, 380, 310)) << "160 x 120 in the middle of its place";
  ASSERT_TRUE(video.Fermer());
  // The first opening resized the placement window itself, so its full rectangle is restored
  // before stretching is tried.
  placement.MoveWindow({100, 100, 500, 400});
  ThePreferences().SetBool("MAIN", "StretchVideo", true);
  ASSERT_TRUE(video.Ouvrir(Film("colours.avi"), &notification, &placement));
  EXPECT_EQ(placement.GetRectInParent(), gfx::Rect(100, 100, 500, 400));
  ASSERT_NE(video.GetLecteur()->GetFenetreVideo(), nullptr);
  // The parent window starts at (0, 0) of the desktop, so window and parent coordinates agree
  // here.
  EXPECT_EQ(video.GetLecteur()->GetFenetreVideo()->GetWindowRect(), gfx::Rect(100, 100, 500, 400)) << "stretched over it";
}

// The demo course's films and subtitles, as the build made them.
TEST(DemoCourse, FilmsOfBothKindsAndTheirSubtitles) {
  const std::string dir = testsupport::DossierBuild() + "/demo/ANG10001/";
  const gfx::Color couleurs[] = {gfx::RGB(0x5f, 0xa8, 0xd3), gfx::RGB(0xff, 0xd1, 0x66), gfx::RGB(0x2a, 0x9d, 0x8f),
                                 gfx::RGB(0xd1, 0x49, 0x5b)};
  for (const char* nom : {"FILM/001.mpg", "FILM/001.avi"}) {
    video::Film film([] { return std::make_unique<audio::VirtualDevice>(); });
    ASSERT_TRUE(film.Open(dir + nom)) << nom;
    EXPECT_NEAR(double(film.LengthMs()), 12000.0, film.FrameMs()) << nom;
    EXPECT_GT(film.Sound().size(), 0u);
    for (int i = 0; i < 4; ++i) {
      // Each colour lasts three seconds, and the seek goes to its middle: 1500, 4500, 7500 and
      // 10500 ms, well away from the changes.
      ASSERT_TRUE(film.Seek(3000 * i + 1500));
      const gfx::Color c = film.PictureColor(160, 120);
      // The margin of 24 per channel leaves room for the colour shifts of film encoding.
      EXPECT_NEAR(gfx::GetRValue(c), gfx::GetRValue(couleurs[i]), 24) << nom << " " << i;
      EXPECT_NEAR(gfx::GetGValue(c), gfx::GetGValue(couleurs[i]), 24) << nom << " " << i;
      EXPECT_NEAR(gfx::GetBValue(c), gfx::GetBValue(couleurs[i]), 24) << nom << " " << i;
    }
  }
  for (const char* nom : {"FILM/001.txt", "FILM/001FRA.txt"}) {
    std::vector<uint32_t> temps;
    std::vector<std::string> textes;
    ASSERT_TRUE(LireSousTitresTries(dir + nom, temps, textes)) << nom;
    // The subtitles and their translation must share the same cue times, which are the starts of
    // the four colours.
    EXPECT_EQ(temps, (std::vector<uint32_t>{0, 3000, 6000, 9000})) << nom;
  }
  video::Film question([] { return std::make_unique<audio::VirtualDevice>(); });
  ASSERT_TRUE(question.Open(dir + "VIDEO/001.AVI"));
  EXPECT_NEAR(double(question.LengthMs()), 5000.0, question.FrameMs());
}

}  // namespace
