// The voice-curve and score panes drawn into a back buffer at known pixels, from curve bytes,
// from generated recordings and from espeak-ng speech; the play cursor and the selection on the
// headless display; the mouse passed on to the trainer.
#include "speech/curves/FenCourbe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "coursedata/config/Preferences.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/gfx/Picture.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "screens/draw/DibDC.h"
#include "screens/draw/DovraneCursor.h"
#include "screens/vue/BufferView.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"

namespace fs = std::filesystem;

namespace {

constexpr gfx::Color kBlanc = gfx::RGB(255, 255, 255);
constexpr gfx::Color kNoir = gfx::RGB(0, 0, 0);
constexpr gfx::Color kBleu = gfx::RGB(0, 0, 255);
constexpr gfx::Color kRouge = gfx::RGB(200, 0, 0);
constexpr gfx::Color kFond = gfx::RGB(1, 2, 3);

// The trainer as its panes see it: a back-buffered window that records refresh requests and the
// mouse messages it is sent.
class Ecran : public ui::Window, public CInvalidable {
 public:
  struct Recu {
    ui::UINT msg;
    gfx::Point p;
  };
  std::vector<gfx::Rect> zones;
  std::vector<Recu> recus;
  void Invalider(const gfx::Rect& r) override { zones.push_back(r); }
  ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) override {
    if (msg == ui::WM_LBUTTONDOWN || msg == ui::WM_MOUSEMOVE || msg == ui::WM_LBUTTONUP)
      recus.push_back({msg, {ui::GET_X_LPARAM(l), ui::GET_Y_LPARAM(l)}});
    return Window::WindowProc(msg, w, l);
  }
};

// A vowel-like sound: harmonics of a pitch gliding from f0 to f1 under a smooth envelope, with
// silence before and after.
std::vector<int16_t> Voyelle(int rate, double silence, double duree, double f0, double f1) {
  const size_t n0 = size_t(rate * silence), n1 = size_t(rate * duree);
  std::vector<int16_t> s(n0 * 2 + n1, 0);
  double phase = 0;
  for (size_t i = 0; i < n1; ++i) {
    const double t = double(i) / double(n1);
    const double f = f0 + (f1 - f0) * t;
    double v = 0;
    for (int h = 1; h <= 5; ++h) v += std::sin(h * phase) / h;
    s[n0 + i] = int16_t(std::lround(9000 * std::sin(M_PI * t) * v));
    phase += 2 * M_PI * f / rate;
  }
  return s;
}

class Panes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitialiserSon();
    base::SetClock(&clock);
    auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
    head = b.get();
    desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 16, std::move(b));
    // The trainer is not at the display's corner, so every conversion of coordinates shows.
    ASSERT_TRUE(ecran.Create(nullptr, {10, 20, 630, 470}));
    ASSERT_TRUE(buffer.Creer(640, 480, 24));
    buffer.FillSolidRect({0, 0, 640, 480}, kFond);
    ASSERT_TRUE(pane.Creer({100, 100, 300, 160}, &ecran, 1123));
    SetLecteurModeAffichageVoix([this] { return mode; });
    // A parameterised test's name holds a '/': one folder, not a folder in a folder left behind.
    std::string nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(nom.begin(), nom.end(), '/', '_');
    dir = fs::path(::testing::TempDir()) / ("curves_" + std::to_string(::getpid()) + "_" + nom);
    fs::create_directories(dir);
  }
  void TearDown() override {
    SetLecteurModeAffichageVoix(nullptr);
    pane.DestroyWindow();
    ecran.DestroyWindow();
    desk.reset();
    base::SetClock(nullptr);
    fs::remove_all(dir);
  }
  gfx::Color B(int x, int y) const { return buffer.GetPixel(x, y); }
  // A pixel of the display, in the trainer's client coordinates.
  gfx::Color E(int x, int y) {
    gfx::Canvas c(desk->Framebuffer());
    return c.GetPixel(x + 10, y + 20);
  }
  std::string Wav(const std::string& nom, const std::vector<int16_t>& s, uint32_t rate = 22050) {
    const std::string p = (dir / nom).string();
    wave::WriteWavePcm16(p, rate, s);
    return p;
  }
  // Curve bytes of a take: amplitude then pitch, `largeur` each.
  std::vector<uint8_t> Serie(int largeur, std::vector<std::pair<int, int>> amplitudes,
                             std::vector<std::pair<int, int>> hauteurs) {
    std::vector<uint8_t> c(size_t(largeur) * 2, 0);
    for (auto [i, v] : amplitudes) c[size_t(i)] = uint8_t(v);
    for (auto [i, v] : hauteurs) c[size_t(largeur + i)] = uint8_t(v);
    return c;
  }

  int mode = 3;
  base::ManualClock clock{1000};
  ui::HeadlessBackend* head = nullptr;
  std::unique_ptr<ui::Desktop> desk;
  Ecran ecran;
  CDibDC buffer;
  CFenCourbe pane;
  fs::path dir;
};

struct Pixel {
  int x, y;
  gfx::Color c;
};
struct CasMode {
  int mode;
  std::vector<Pixel> pixels;
};

// The pane (100, 100)-(300, 160): middle row 130. Columns: 0 amplitude 0; 1 amplitude 5 and
// pitch 10; 3 amplitude 0 and pitch 20. Lines leave out their end point.
const CasMode kModes[] = {
    {3, {{100, 130, kRouge}, {100, 129, kBlanc}, {101, 125, kRouge}, {101, 134, kRouge}, {101, 124, kBlanc},
         {101, 135, kBlanc}, {101, 118, kBleu}, {101, 121, kBleu}, {101, 117, kBlanc}, {101, 122, kBlanc},
         {103, 130, kRouge}, {103, 108, kBleu}, {103, 111, kBleu}, {103, 112, kBlanc}, {102, 130, kRouge}}},
    {1, {{100, 130, kRouge}, {101, 125, kRouge}, {101, 118, kBlanc}, {103, 108, kBlanc}}},
    {5, {{100, 130, kRouge}, {101, 125, kRouge}, {101, 118, kBlanc}, {103, 108, kBlanc}}},
    {0, {{100, 130, kRouge}, {101, 118, kBlanc}}},
    {2, {{100, 130, kBlanc}, {101, 125, kBlanc}, {101, 118, kBleu}, {103, 108, kBleu}, {103, 130, kBlanc}}},
};

class Modes : public Panes, public ::testing::WithParamInterface<CasMode> {};

TEST_P(Modes, CurvesOfATakeAtKnownPixels) {
  mode = GetParam().mode;
  const auto c = Serie(200, {{1, 5}}, {{1, 10}, {3, 20}});
  pane.SetSerie(c.data(), 200, kRouge);
  EXPECT_FALSE(pane.IsProprietaire());
  EXPECT_EQ(pane.GetCourbes(), c.data());
  ASSERT_FALSE(ecran.zones.empty());
  EXPECT_EQ(ecran.zones.back(), (gfx::Rect{100, 100, 300, 160}));
  EXPECT_TRUE(pane.Dessiner(&buffer, nullptr));
  for (const Pixel& p : GetParam().pixels) EXPECT_EQ(B(p.x, p.y), p.c) << "mode " << mode << " at " << p.x << "," << p.y;
  // White inside, the sunken frame around, the rest of the buffer untouched.
  EXPECT_EQ(B(250, 150), kBlanc);
  EXPECT_EQ(B(99, 120), kNoir);
  EXPECT_EQ(B(98, 120), gfx::RGB(128, 128, 128));
  EXPECT_EQ(B(301, 120), kBlanc);
  EXPECT_EQ(B(96, 120), kFond);
}

INSTANTIATE_TEST_SUITE_P(Affichage, Modes, ::testing::ValuesIn(kModes));

TEST_F(Panes, ATakeNarrowerThanThePaneIsDrawnOverItsOwnColumns) {
  // 50 columns of curve bytes, exactly: nothing past them is read.
  const auto c = Serie(50, {{49, 10}}, {{49, 5}});
  pane.SetSerie(c.data(), 50, kRouge);
  pane.Dessiner(&buffer, nullptr);
  EXPECT_EQ(B(149, 121), kRouge);
  EXPECT_EQ(B(149, 123), kBleu);
  for (int x = 150; x < 300; ++x) ASSERT_EQ(B(x, 130), kBlanc) << x;
  // Computing a sound afterwards leaves the take's bytes alone: the pane makes its own.
  const auto copie = c;
  CSound son(Wav("voyelle.wav", Voyelle(22050, 0.2, 0.5, 130, 190)));
  pane.Calculer(son, kRouge);
  EXPECT_TRUE(pane.IsProprietaire());
  EXPECT_EQ(pane.GetLargeur(), 200);
  EXPECT_NE(pane.GetCourbes(), c.data());
  EXPECT_EQ(c, copie);
}

// Pitch values beyond the pane's half height (curves made for a taller pane) keep their marks
// inside the pane: the frame and the screen above stay as they were.
TEST_F(Panes, APitchBeyondThePanesHeightStaysInsideIt) {
  const auto vide = Serie(200, {}, {});
  pane.SetSerie(vide.data(), 200, kRouge);
  pane.Dessiner(&buffer, nullptr);
  std::vector<gfx::Color> avant;
  for (int y = 90; y < 100; ++y)
    for (int x = 100; x < 300; ++x) avant.push_back(B(x, y));
  const auto c = Serie(200, {}, {{10, 200}, {11, 28}});
  pane.SetSerie(c.data(), 200, kRouge);
  pane.Dessiner(&buffer, nullptr);
  EXPECT_EQ(B(110, 100), kBleu) << "held at the pane's top";
  EXPECT_EQ(B(111, 100), kBleu);
  size_t i = 0;
  for (int y = 90; y < 100; ++y)
    for (int x = 100; x < 300; ++x) ASSERT_EQ(B(x, y), avant[i++]) << x << "," << y;
}

TEST_F(Panes, TheSettingIsReadFromTheProgramsSettings) {
  SetLecteurModeAffichageVoix(nullptr);
  const std::string ruche = (dir / "user.reg").string();
  ::setenv("VLS_USER_REGISTRY", ruche.c_str(), 1);
  ::setenv("VLS_MACHINE_REGISTRY", (dir / "machine.reg").string().c_str(), 1);
  registry::Registry::ResetDefault();
  struct Cas { int stocke, lu; } cas[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {5, 1}, {-2, 1}};
  for (const auto& c : cas) {
    ThePreferences().SetInt("MAIN", "VoiceDisplayMode", c.stocke);
    EXPECT_EQ(GetModeAffichageVoix(), c.lu) << c.stocke;
  }
  registry::Registry::ResetDefault();
  ::unsetenv("VLS_USER_REGISTRY");
  ::unsetenv("VLS_MACHINE_REGISTRY");
}

TEST_F(Panes, AClipThatMissesThePaneAndItsFrameDrawsNothing) {
  const auto c = Serie(200, {{1, 5}}, {});
  pane.SetSerie(c.data(), 200, kRouge);
  struct Cas { gfx::Rect clip; bool dessine; } cas[] = {
      {{0, 0, 50, 50}, false},      {{98, 98, 99, 99}, true},    {{97, 97, 98, 98}, false},
      {{300, 160, 301, 161}, true}, {{301, 161, 310, 170}, false}, {{150, 120, 160, 130}, true},
  };
  for (const auto& k : cas) {
    buffer.FillSolidRect({0, 0, 640, 480}, kFond);
    EXPECT_TRUE(pane.Dessiner(&buffer, &k.clip));
    EXPECT_EQ(B(250, 150) == kBlanc, k.dessine) << k.clip.left << "," << k.clip.top;
  }
}

TEST_F(Panes, ADisabledPaneIsGreyedOverItsBackground) {
  const auto c = Serie(200, {}, {});
  pane.SetSerie(c.data(), 200, kRouge);
  pane.SetDesactive(true);
  pane.Dessiner(&buffer, nullptr);
  // No white fill; the checkerboard blackens every other pixel.
  int noirs = 0, autres = 0;
  for (int x = 150; x < 160; ++x) (B(x, 105) == kNoir ? noirs : autres) += 1;
  EXPECT_EQ(noirs, 5);
  EXPECT_EQ(autres, 5);
  EXPECT_NE(B(150, 105), B(151, 105));
  pane.SetDesactive(false);
  pane.Dessiner(&buffer, nullptr);
  EXPECT_EQ(B(150, 105), kBlanc);
  EXPECT_EQ(B(151, 105), kBlanc);
}

TEST_F(Panes, CurvesOfAGeneratedRecording) {
  // 0.3 s silence, 0.9 s voiced, 0.3 s silence at 22050 samples per second.
  CSound son(Wav("voyelle.wav", Voyelle(22050, 0.3, 0.9, 130, 190)));
  ASSERT_TRUE(son.IsValide());
  pane.Calculer(son, kRouge);
  ASSERT_TRUE(pane.IsProprietaire());
  ASSERT_EQ(pane.GetLargeur(), 200);
  const uint8_t* c = pane.GetCourbes();
  const int hauteur = 60 / 2 - 2;
  int maxA = 0, maxP = 0;
  for (int i = 0; i < 200; ++i) {
    maxA = std::max(maxA, int(c[i]));
    maxP = std::max(maxP, int(c[200 + i]));
  }
  EXPECT_EQ(maxA, hauteur);
  EXPECT_GT(maxP, 0);
  EXPECT_LE(maxP, hauteur);
  // Silent ends, the loudest part in the middle; no pitch in the silence.
  for (int i : {0, 5, 195, 199}) {
    EXPECT_LE(c[i], 1) << i;
    EXPECT_EQ(c[200 + i], 0) << i;
  }
  EXPECT_GE(c[100], hauteur * 3 / 4);
  pane.Dessiner(&buffer, nullptr);
  const int milieu = 130;
  EXPECT_EQ(B(200, milieu - c[100]), kRouge);
  EXPECT_EQ(B(200, milieu + c[100] - 1), kRouge);
  EXPECT_EQ(B(200, milieu + c[100] + 1), kBlanc);
  int bleus = 0;
  for (int x = 100; x < 300; ++x)
    for (int y = 100; y < 160; ++y) bleus += B(x, y) == kBleu;
  EXPECT_GT(bleus, 0);
  // The pane keeps its bytes; the next computation fills the same ones.
  const uint8_t* avant = pane.GetCourbes();
  mode = 1;
  pane.Calculer(son, kRouge);
  EXPECT_EQ(pane.GetCourbes(), avant);
  mode = 2;
  pane.Calculer(son, kRouge);
  EXPECT_EQ(pane.GetCourbes(), avant);
}

TEST_F(Panes, TheModeDecidesWhichHalfIsComputed) {
  CSound son(Wav("voyelle.wav", Voyelle(22050, 0.3, 0.9, 130, 190)));
  struct Cas { int mode; bool amplitude, hauteur; } cas[] = {{1, true, false}, {2, false, true}, {3, true, true},
                                                              {5, true, false}};
  for (const auto& k : cas) {
    CFenCourbe p;
    ASSERT_TRUE(p.Creer({100, 200, 300, 260}, &ecran, 1124));
    mode = k.mode;
    p.Calculer(son, kRouge);
    ASSERT_EQ(p.GetLargeur(), 200);
    int a = 0, h = 0;
    for (int i = 0; i < 200; ++i) {
      a += p.GetCourbes()[i];
      h += p.GetCourbes()[200 + i];
    }
    EXPECT_EQ(a > 0, k.amplitude) << k.mode;
    EXPECT_EQ(h > 0, k.hauteur) << k.mode;
  }
}

TEST_F(Panes, ASoundThatCannotBeReadLeavesTheFillByte) {
  CSound son((dir / "absent.wav").string());
  pane.Calculer(son, kRouge);
  ASSERT_EQ(pane.GetLargeur(), 200);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(pane.GetCourbes()[i], 1) << i;
  pane.Dessiner(&buffer, nullptr);
  // The pitch marks, centred 1 pixel above the middle, cover the thin amplitude line.
  for (int y = 127; y <= 130; ++y) EXPECT_EQ(B(150, y), kBleu) << y;
  EXPECT_EQ(B(150, 126), kBlanc);
  EXPECT_EQ(B(150, 131), kBlanc);
  // Amplitude alone: a thin line of height 2 around the middle.
  mode = 1;
  pane.Dessiner(&buffer, nullptr);
  EXPECT_EQ(B(150, 129), kRouge);
  EXPECT_EQ(B(150, 130), kRouge);
  EXPECT_EQ(B(150, 128), kBlanc);
  EXPECT_EQ(B(150, 131), kBlanc);
}

TEST_F(Panes, APaneWithoutAreaHasNoCurves) {
  CFenCourbe vide;
  ASSERT_TRUE(vide.Creer({10, 10, 10, 40}, &ecran, 1125));
  CSound son(Wav("voyelle.wav", Voyelle(22050, 0.1, 0.3, 130, 190)));
  vide.Calculer(son, kRouge);
  EXPECT_EQ(vide.GetLargeur(), 0);
  EXPECT_EQ(vide.GetCourbes(), nullptr);
  vide.Dessiner(&buffer, nullptr);
  int d, f;
  vide.DebutSelection(5, &buffer);
  EXPECT_FALSE(vide.GetSelection(d, f));
  // A pane too low for curves scales them to nothing rather than past its edges.
  CFenCourbe basse;
  ASSERT_TRUE(basse.Creer({10, 50, 110, 52}, &ecran, 1126));
  basse.Calculer(son, kRouge);
  ASSERT_EQ(basse.GetLargeur(), 100);
  for (int i = 0; i < 200; ++i) ASSERT_LE(basse.GetCourbes()[i], 1) << i;
}

TEST_F(Panes, SpeechMadeByEspeak) {
  const std::string wav = (dir / "parole.wav").string();
  const std::string cmd = "espeak-ng -v en -s 140 -w '" + wav + "' 'Where is the railway station' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  CSound son(wav);
  ASSERT_TRUE(son.IsValide());
  pane.Calculer(son, kRouge);
  int sonores = 0, hauteurs = 0;
  for (int i = 0; i < 200; ++i) {
    sonores += pane.GetCourbes()[i] > 2;
    hauteurs += pane.GetCourbes()[200 + i] > 0;
  }
  EXPECT_GT(sonores, 50);
  EXPECT_GT(hauteurs, 20);
  EXPECT_GT(son.GetFinVoise(), son.GetDebutVoise());
  pane.Dessiner(&buffer, nullptr);
  int rouges = 0, bleus = 0;
  for (int x = 100; x < 300; ++x)
    for (int y = 100; y < 160; ++y) {
      rouges += B(x, y) == kRouge;
      bleus += B(x, y) == kBleu;
    }
  EXPECT_GT(rouges, 200);
  EXPECT_GT(bleus, 40);
  // For a look by eye: VLS_SNAPSHOT_DIR=<folder> keeps the drawn buffer as PNG.
  if (const char* d = std::getenv("VLS_SNAPSHOT_DIR")) gfx::WritePng(buffer.GetImage(), std::string(d) + "/curves_speech.png");
}

TEST_F(Panes, PlayCursor) {
  ui::ClientDC(&ecran)->FillSolidRect({0, 0, 620, 450}, kNoir);
  auto ligne = [&](int x) { return E(x, 130) != kNoir && E(x, 101) != kNoir && E(x, 159) != kNoir; };
  pane.SetCurseur(0.5f);
  EXPECT_EQ(pane.GetCurseurX(), 100);
  EXPECT_TRUE(ligne(199) && ligne(200) && ligne(201));
  EXPECT_EQ(E(198, 130), kNoir);
  EXPECT_EQ(E(202, 130), kNoir);
  // Twice at the same place: still one line.
  pane.SetCurseur(0.5f);
  EXPECT_TRUE(ligne(200));
  pane.SetCurseur(0.25f);
  EXPECT_EQ(pane.GetCurseurX(), 50);
  EXPECT_EQ(E(200, 130), kNoir);
  EXPECT_TRUE(ligne(150));
  pane.SetCurseur(-1.0f);
  EXPECT_EQ(pane.GetCurseurX(), 0);
  for (int x = 95; x < 305; ++x) ASSERT_EQ(E(x, 130), kNoir) << x;
  // At the very left there is no line to show.
  pane.SetCurseur(0.0f);
  EXPECT_EQ(pane.GetCurseurX(), 0);
  EXPECT_EQ(E(100, 130), kNoir);
}

TEST_F(Panes, Selection) {
  const auto c = Serie(200, {}, {});
  pane.SetSerie(c.data(), 200, kRouge);
  pane.Dessiner(&buffer, nullptr);
  ui::ClientDC(&ecran)->FillSolidRect({0, 0, 620, 450}, kNoir);
  int d = -1, f = -1;
  // A press and release less than 15 pixels apart is a click: no selection, nothing left shown.
  pane.DebutSelection(20, &buffer);
  pane.EtendreSelection(50, &buffer);
  EXPECT_EQ(B(130, 105), kNoir);
  EXPECT_NE(E(130, 105), kNoir);
  pane.EtendreSelection(30, &buffer);
  EXPECT_EQ(B(135, 105), kBlanc);
  pane.FinSelection(30, &buffer);
  EXPECT_FALSE(pane.GetSelection(d, f));
  EXPECT_EQ(d, 0);
  EXPECT_EQ(f, 0);
  for (int x = 100; x < 300; ++x) {
    ASSERT_EQ(B(x, 105), kBlanc) << x;
    ASSERT_EQ(E(x, 105), kNoir) << x;
  }
  // A drag from right to left: start below end.
  pane.DebutSelection(80, &buffer);
  pane.EtendreSelection(40, &buffer);
  pane.FinSelection(40, &buffer);
  EXPECT_TRUE(pane.GetSelection(d, f));
  EXPECT_EQ(d, 40);
  EXPECT_EQ(f, 80);
  EXPECT_EQ(B(139, 105), kBlanc);
  EXPECT_EQ(B(140, 105), kNoir);
  EXPECT_EQ(B(179, 105), kNoir);
  EXPECT_EQ(B(180, 105), kBlanc);
  // Drawn again, the band shows the same.
  pane.Dessiner(&buffer, nullptr);
  EXPECT_EQ(B(140, 105), kNoir);
  EXPECT_EQ(B(180, 105), kBlanc);
  // A new press removes the band shown and starts again.
  pane.DebutSelection(10, &buffer);
  EXPECT_EQ(B(150, 105), kBlanc);
  EXPECT_EQ(E(150, 105), kNoir);
  EXPECT_TRUE(pane.GetSelection(d, f));
  EXPECT_EQ(d, 10);
  EXPECT_EQ(f, 10);
  pane.EtendreSelection(60, &buffer);
  pane.FinSelection(60, &buffer);
  EXPECT_TRUE(pane.GetSelection(d, f));
  EXPECT_EQ(f, 60);
}

TEST_F(Panes, TheMouseGoesToTheTrainerAndTheCursorFollowsThePane) {
  const auto c = Serie(200, {}, {});
  pane.SetSerie(c.data(), 200, kRouge);
  desk->ProcessPending();
  ecran.recus.clear();
  CDovraneCursor& cur = CurseurGlobal();
  cur.SetType(0);
  // The pane is at (100, 100) in the trainer, which is at (10, 20) on the display.
  head->MouseMove({160, 140});
  head->MouseDown({160, 140});
  head->MouseMove({190, 145});
  head->MouseUp({190, 145});
  desk->ProcessPending();
  ASSERT_GE(ecran.recus.size(), 4u);
  struct Attendu { ui::UINT msg; gfx::Point p; } attendus[] = {{ui::WM_MOUSEMOVE, {150, 120}},
                                                             {ui::WM_LBUTTONDOWN, {150, 120}},
                                                             {ui::WM_MOUSEMOVE, {180, 125}},
                                                             {ui::WM_LBUTTONUP, {180, 125}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ecran.recus[i].msg, attendus[i].msg) << i;
    EXPECT_EQ(ecran.recus[i].p, attendus[i].p) << i;
  }
  EXPECT_EQ(cur.GetType(), 1);
  pane.SetDesactive(true);
  head->MouseMove({170, 140});
  desk->ProcessPending();
  EXPECT_EQ(cur.GetType(), 0);
  pane.SetDesactive(false);
  cur.DebutAttente();
  head->MouseMove({175, 140});
  desk->ProcessPending();
  EXPECT_EQ(cur.GetType(), 1);
  EXPECT_TRUE(cur.IsAttente());
  cur.FinAttente();
  cur.SetType(0);
}

// The process's cursor set loaded from cursor files whose hot spot tells their kind (7: busy).
void ChargerCurseurs(const fs::path& dir) {
  if (CurseurGlobal().IsCharge()) return;
  for (size_t i = 0; i < CDovraneCursor::kRessources.size(); ++i) {
    ui::Cursor c(gfx::Img(8, 8, 24), {int(i), 0});
    base::WriteFileAtomic((dir / ("cur" + std::to_string(CDovraneCursor::kRessources[i]) + ".cur")).string(),
                          c.Encode());
  }
  ui::Application app;
  CurseurGlobal().Charger(dir.string() + "/");
}

TEST_F(Panes, TheCursorShown) {
  ChargerCurseurs(dir);
  ASSERT_TRUE(CurseurGlobal().IsCharge());
  CDovraneCursor& cur = CurseurGlobal();
  auto montre = [&] { return head->CurrentCursor() ? head->CurrentCursor()->Hotspot().x : -1; };
  auto bouger = [&](gfx::Point p) {
    head->MouseMove(p);
    desk->ProcessPending();
  };
  const auto c = Serie(200, {}, {});
  pane.SetSerie(c.data(), 200, kRouge);
  cur.SetType(0);
  bouger({150, 140});
  EXPECT_EQ(montre(), 1);
  pane.SetDesactive(true);
  bouger({151, 140});
  EXPECT_EQ(montre(), 0);
  pane.SetDesactive(false);
  // Busy: the hourglass stays, the pane's kind comes when the wait ends.
  cur.DebutAttente();
  bouger({152, 140});
  EXPECT_EQ(montre(), 7);
  cur.FinAttente();
  EXPECT_EQ(montre(), 1);
  // A control holding the cursor keeps it.
  cur.SetType(0);
  cur.SetControle(3);
  cur.Afficher(3);
  bouger({153, 140});
  EXPECT_EQ(cur.GetType(), 1);
  EXPECT_EQ(montre(), 3);
  cur.FinControle();
  cur.SetType(0);
}

TEST_F(Panes, ScoreSquares) {
  CFenCarre carre;
  ASSERT_TRUE(carre.Creer({400, 100, 470, 120}, &ecran, 1127));
  ecran.zones.clear();
  carre.SetCouleurs(4, kCouleurScoreBas, kCouleurScoreHaut);
  EXPECT_EQ(ecran.zones.size(), 1u);
  carre.SetScore(0);
  EXPECT_EQ(ecran.zones.size(), 1u);  // the score shown already
  gfx::Img fond(640, 480, 24);
  gfx::Canvas(fond).FillSolidRect({0, 0, 640, 480}, gfx::RGB(9, 9, 9));
  struct Cas {
    int score;
    std::vector<Pixel> pixels;
  } cas[] = {
      {0, {{400, 110, gfx::RGB(9, 9, 9)}, {469, 119, gfx::RGB(9, 9, 9)}}},
      {3, {{400, 100, kCouleurScoreBas}, {407, 119, kCouleurScoreBas}, {408, 110, gfx::RGB(9, 9, 9)},
           {420, 110, kCouleurScoreBas}, {428, 110, gfx::RGB(9, 9, 9)}, {430, 110, gfx::RGB(9, 9, 9)}}},
      {4, {{400, 110, kCouleurScoreHaut}, {430, 110, kCouleurScoreHaut}, {440, 110, gfx::RGB(9, 9, 9)}}},
      {7, {{400, 110, kCouleurScoreHaut}, {460, 110, kCouleurScoreHaut}, {467, 110, kCouleurScoreHaut},
           {468, 110, gfx::RGB(9, 9, 9)}, {470, 110, kFond}}},
  };
  for (const auto& k : cas) {
    buffer.FillSolidRect({0, 0, 640, 480}, kFond);
    const size_t avant = ecran.zones.size();
    carre.SetScore(k.score);
    EXPECT_EQ(ecran.zones.size(), avant + (k.score != 0 ? 1 : 0)) << k.score;
    carre.Dessiner(&buffer, nullptr, &fond);
    for (const Pixel& p : k.pixels) EXPECT_EQ(B(p.x, p.y), p.c) << k.score << " at " << p.x;
  }
  // Without a background the squares go on what is there; a clip that misses draws nothing.
  buffer.FillSolidRect({0, 0, 640, 480}, kFond);
  carre.Dessiner(&buffer, nullptr, nullptr);
  EXPECT_EQ(B(468, 110), kFond);
  EXPECT_EQ(B(460, 110), kCouleurScoreHaut);
  buffer.FillSolidRect({0, 0, 640, 480}, kFond);
  const gfx::Rect ailleurs{0, 0, 50, 50};
  carre.Dessiner(&buffer, &ailleurs, &fond);
  EXPECT_EQ(B(400, 110), kFond);
  // A score past 7 stays inside the pane.
  carre.SetScore(12);
  carre.Dessiner(&buffer, nullptr, &fond);
  EXPECT_EQ(B(470, 110), kFond);
  EXPECT_EQ(B(480, 110), kFond);
}

// The trainer's screen: a back-buffered view that draws its panes over its background when it
// composes a rectangle, as the pronunciation trainer does.
class Entraineur : public CBufferView {
 public:
  CFenCourbe* pane = nullptr;
  CFenCarre* carre = nullptr;
  void DessinerZone(const gfx::Rect* r) override {
    CBufferView::DessinerZone(r);
    if (pane) pane->Dessiner(GetBuffer(), r);
    if (carre) carre->Dessiner(GetBuffer(), r, GetFond());
  }
};

bool Proche(gfx::Color a, gfx::Color b) {
  auto d = [](int x, int y) { return std::abs(x - y) <= 8; };
  return d(gfx::GetRValue(a), gfx::GetRValue(b)) && d(gfx::GetGValue(a), gfx::GetGValue(b)) &&
         d(gfx::GetBValue(a), gfx::GetBValue(b));
}

TEST(PanesOnAScreen, RefreshedThroughTheScreensBackBuffer) {
  base::ManualClock clock{1000};
  base::SetClock(&clock);
  auto b = std::make_unique<ui::HeadlessBackend>(&clock, 2000);
  auto desk = std::make_unique<ui::Desktop>(gfx::Size{640, 480}, 16, std::move(b));
  SetLecteurModeAffichageVoix([] { return 1; });
  {
    CDibDC dib;
    ASSERT_TRUE(dib.Creer(640, 480, 16));
    Entraineur vue;
    ASSERT_TRUE(vue.Create(&desk->Root(), {0, 0, 640, 480}));
    vue.Placer(&dib, 0, 0, 640, 480, 0, 0);
    auto* fond = new gfx::Img(640, 480, 16);
    gfx::Canvas(*fond).FillSolidRect({0, 0, 640, 480}, gfx::RGB(48, 64, 80));
    vue.SetFond(fond);
    CFenCourbe pane;
    CFenCarre carre;
    ASSERT_TRUE(pane.Creer({100, 100, 300, 160}, &vue, 1123));
    ASSERT_TRUE(carre.Creer({400, 100, 470, 120}, &vue, 1127));
    vue.pane = &pane;
    vue.carre = &carre;
    vue.InvaliderTout();
    desk->ProcessPending();
    gfx::Canvas ecran(desk->Framebuffer());
    EXPECT_TRUE(Proche(ecran.GetPixel(50, 50), gfx::RGB(48, 64, 80)));
    EXPECT_TRUE(Proche(ecran.GetPixel(150, 110), kBlanc));

    // New curves reach the display through the screen's own refresh of the pane's place.
    std::vector<uint8_t> courbes(400, 0);
    courbes[50] = 20;
    pane.SetSerie(courbes.data(), 200, kRouge);
    ASSERT_FALSE(vue.GetZones().empty());
    EXPECT_EQ(vue.GetZones().front(), (gfx::Rect{100, 100, 300, 160}));
    desk->ProcessPending();
    EXPECT_TRUE(vue.GetZones().empty());
    EXPECT_TRUE(Proche(ecran.GetPixel(150, 115), kRouge));
    EXPECT_TRUE(Proche(ecran.GetPixel(150, 145), kRouge));
    EXPECT_TRUE(Proche(ecran.GetPixel(151, 115), kBlanc));

    // The squares come and go over the screen's background.
    carre.SetCouleurs(4, kCouleurScoreBas, kCouleurScoreHaut);
    carre.SetScore(7);
    desk->ProcessPending();
    EXPECT_TRUE(Proche(ecran.GetPixel(465, 110), kCouleurScoreHaut));
    EXPECT_TRUE(Proche(ecran.GetPixel(469, 110), gfx::RGB(48, 64, 80)));
    carre.SetScore(2);
    desk->ProcessPending();
    EXPECT_TRUE(Proche(ecran.GetPixel(405, 110), kCouleurScoreBas));
    EXPECT_TRUE(Proche(ecran.GetPixel(465, 110), gfx::RGB(48, 64, 80)));
    vue.pane = nullptr;
    vue.carre = nullptr;
    carre.DestroyWindow();
    pane.DestroyWindow();
    vue.DestroyWindow();
  }
  SetLecteurModeAffichageVoix(nullptr);
  desk.reset();
  base::SetClock(nullptr);
}

}  // namespace
