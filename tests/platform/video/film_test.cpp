// The film engine on films that ffmpeg made at build time: red, green and blue for a second each,
// a 440 Hz tone during the green second, in both kinds the courses carry. Most tests play on the
// virtual sound device over a manual clock; one plays in real time on SDL's dummy driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/audio/SdlDevice.h"
#include "platform/audio/VirtualDevice.h"
#include "platform/base/Clock.h"
#include "platform/video/Film.h"
#include "tests/support/Dossiers.h"

namespace fs = std::filesystem;

namespace {

std::string FilmPath(const std::string& name) {
  return testsupport::DossierBuild() + "/tests/platform/video/films/" + name;
}

// Which of the three pictures a colour is: 0 red, 1 green, 2 blue, -1 none of them.
int Segment(gfx::Color c) {
  const int r = gfx::GetRValue(c), g = gfx::GetGValue(c), b = gfx::GetBValue(c);
  if (r > 180 && g < 80 && b < 80) return 0;
  if (g > 180 && r < 80 && b < 80) return 1;
  if (b > 180 && r < 80 && g < 80) return 2;
  return -1;
}

// Mean absolute amplitude of the sound between two times (ms).
double Level(const std::vector<int16_t>& s, int from, int to) {
  const size_t a = size_t(from) * video::Film::kSoundRate / 1000, b = size_t(to) * video::Film::kSoundRate / 1000;
  double sum = 0;
  for (size_t i = a; i < b && i < s.size(); ++i) sum += std::abs(int(s[i]));
  return b > a ? sum / double(b - a) : 0;
}

// FFmpeg's libraries load on a thread of their own ahead of the first film: a film opened while
// that load is under way waits for it, and the next one finds them loaded.
TEST(FilmLibraries, AFilmOpenedWhileTheyLoadAheadWaitsForThem) {
  video::PreloadFilmLibraries();
  for (const char* name : {"colours.mpg", "colours.avi"}) {
    video::Film film{[] { return std::make_unique<audio::VirtualDevice>(); }};
    ASSERT_TRUE(film.Open(FilmPath(name))) << name << ": " << film.ErrorDetail();
    EXPECT_TRUE(film.Width() > 0 && film.Height() > 0) << name;
  }
  video::PreloadFilmLibraries();  // a second request starts nothing
}

// A film on the virtual sound device and a manual clock.
class FilmOnClock : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { base::SetClock(&clock); }
  void TearDown() override {
    film.Close();
    base::SetClock(nullptr);
  }
  video::DeviceFactory Virtual() {
    return [this] {
      auto d = std::make_unique<audio::VirtualDevice>();
      device = d.get();
      return d;
    };
  }
  // Plays until the end is reported, in steps of `step` ms; the clock time it took.
  int64_t PlayToEnd(int step = 20) {
    const int64_t t0 = clock.NowMs();
    film.Play();
    for (int i = 0; i < 100000 && !film.AtEnd(); ++i) clock.Advance(step);
    return clock.NowMs() - t0;
  }

  base::ManualClock clock{5000};
  audio::VirtualDevice* device = nullptr;
  video::Film film{Virtual()};
};

TEST_P(FilmOnClock, LengthSizeAndFirstPicture) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam()))) << video::FilmErrorName(film.Error()) << " " << film.ErrorDetail();
  EXPECT_NEAR(double(film.LengthMs()), 3000.0, film.FrameMs());
  EXPECT_NEAR(film.FrameMs(), 40.0, 0.01);
  EXPECT_EQ(film.Width(), 160);
  EXPECT_EQ(film.Height(), 120);
  EXPECT_TRUE(film.HasSound());
  EXPECT_EQ(Segment(film.PictureColor(80, 60)), 0);
  EXPECT_EQ(film.Position(), 0);
  EXPECT_FALSE(film.IsPlaying());
}

TEST_P(FilmOnClock, SeeksToTheMillisecondForwardsAndBack) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam())));
  // Each target lies at least two pictures from a change of colour, so a seek that lands a whole
  // second (or one key-picture distance) early shows the wrong colour.
  const struct {
    int ms;
    int segment;
  } cases[] = {{1500, 1}, {2600, 2}, {500, 0}, {1080, 1}, {2080, 2}, {920, 0}, {1920, 1}, {40, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(film.Seek(c.ms)) << c.ms;
    EXPECT_EQ(film.Position(), c.ms);
    EXPECT_EQ(Segment(film.PictureColor(80, 60)), c.segment) << "after a seek to " << c.ms;
    EXPECT_LE(film.PictureTimeMs(), c.ms) << c.ms;
    EXPECT_GT(film.PictureTimeMs() + film.FrameMs() + 1, c.ms) << "the picture that covers " << c.ms;
  }
}

TEST_P(FilmOnClock, TheSoundTrackLiesUnderItsPictures) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam())));
  const std::vector<int16_t>& s = film.Sound();
  EXPECT_NEAR(double(s.size()), 3.0 * video::Film::kSoundRate, 0.05 * video::Film::kSoundRate);
  EXPECT_LT(Level(s, 50, 950), 100) << "silence under red";
  EXPECT_GT(Level(s, 1050, 1950), 5000) << "the tone under green";
  EXPECT_LT(Level(s, 2050, 2950), 100) << "silence under blue";
}

// Audio and picture within one frame of each other: the tone that the sound device is given
// begins and ends where the green picture begins and ends.
TEST_P(FilmOnClock, ToneAndGreenPictureBeginAndEndWithinOneFrame) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam())));
  ASSERT_NE(device, nullptr);
  // Where the pictures change: the start of the first picture of each colour.
  auto debut = [&](int segment) {
    for (int ms = 0; ms < 3000; ms += 4) {
      if (!film.Seek(ms)) return int64_t(-1);
      if (Segment(film.PictureColor(80, 60)) == segment) return film.PictureTimeMs();
    }
    return int64_t(-1);
  };
  const int64_t vert = debut(1), bleu = debut(2);
  ASSERT_GE(vert, 0);
  ASSERT_GE(bleu, 0);
  ASSERT_TRUE(film.Seek(0));
  PlayToEnd();
  std::vector<int16_t> joue(device->Written().size() / 2);
  std::memcpy(joue.data(), device->Written().data(), joue.size() * 2);
  size_t premier = 0, dernier = 0;
  for (size_t i = 0; i < joue.size(); ++i)
    if (std::abs(int(joue[i])) > 3000) {
      if (!premier) premier = i;
      dernier = i;
    }
  ASSERT_GT(premier, 0u) << "the tone was played";
  const double msDebut = double(premier) * 1000 / video::Film::kSoundRate;
  const double msFin = double(dernier) * 1000 / video::Film::kSoundRate;
  EXPECT_NEAR(msDebut, double(vert), film.FrameMs());
  EXPECT_NEAR(msFin, double(bleu), film.FrameMs());
}

TEST_P(FilmOnClock, PlaysOnTheSoundClockToTheEndOfTheStream) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam())));
  ASSERT_NE(device, nullptr);
  film.Play();
  EXPECT_TRUE(film.IsSoundClock());
  clock.Advance(1500);
  EXPECT_EQ(film.Position(), 1500);
  film.UpdatePicture();
  EXPECT_EQ(Segment(film.PictureColor(10, 10)), 1);
  // Pausing holds position and picture; playing goes on from there.
  film.Pause();
  clock.Advance(700);
  EXPECT_EQ(film.Position(), 1500);
  film.Play();
  clock.Advance(1100);
  film.UpdatePicture();
  EXPECT_EQ(film.Position(), 2600);
  EXPECT_EQ(Segment(film.PictureColor(10, 10)), 2);
  EXPECT_FALSE(film.AtEnd());
  for (int i = 0; i < 100 && !film.AtEnd(); ++i) clock.Advance(20);
  EXPECT_TRUE(film.AtEnd());
  EXPECT_EQ(film.Position(), film.LengthMs()) << "the end reads as the length";
  EXPECT_FALSE(film.IsPlaying());
  // Playing again at the end does nothing until the film is sent back.
  film.Play();
  EXPECT_FALSE(film.IsPlaying());
  ASSERT_TRUE(film.Seek(0));
  EXPECT_FALSE(film.AtEnd());
  EXPECT_EQ(Segment(film.PictureColor(10, 10)), 0);
}

TEST_P(FilmOnClock, SpeedClassesTakeTheirTimeAndTheSilentOneIsSilent) {
  const struct {
    double speed;
    bool sound;
  } classes[] = {{1.0, true}, {0.95, true}, {0.9, true}, {0.2, false}};
  for (const auto& c : classes) {
    ASSERT_TRUE(film.Open(FilmPath(GetParam())));
    int stretched = 0;
    film.SetStretcher([&](const std::vector<int16_t>& in, double speed) {
      ++stretched;
      return std::vector<int16_t>(size_t(double(in.size()) / speed), 1);
    });
    film.SetSpeed(c.speed, c.sound);
    const int64_t wall = PlayToEnd();
    EXPECT_NEAR(double(wall), double(film.LengthMs()) / c.speed, 2 * film.FrameMs() / c.speed) << c.speed;
    if (c.sound) {
      EXPECT_NEAR(double(device->Written().size() / 2), double(film.Sound().size()) / c.speed, 4) << c.speed;
      EXPECT_EQ(stretched, c.speed < 1 ? 1 : 0) << "slower speeds go through the stretcher";
    } else {
      EXPECT_TRUE(device->Written().empty()) << "nothing is played at the silent speed";
      EXPECT_FALSE(film.IsSoundClock());
    }
  }
}

TEST_P(FilmOnClock, PicturesFollowTheClockWithinOneFrame) {
  ASSERT_TRUE(film.Open(FilmPath(GetParam())));
  // The first picture shows from the start even when its stream begins a little later.
  const int64_t first = film.PictureTimeMs();
  EXPECT_LT(first, film.FrameMs());
  film.Play();
  for (int t = 0; t < 2960; t += 13) {
    film.UpdatePicture();
    const int64_t p = film.Position();
    EXPECT_LE(film.PictureTimeMs(), std::max(p, first));
    EXPECT_LT(p - film.PictureTimeMs(), film.FrameMs() + 1) << "at " << p;
    const int expect = int(p / 1000);
    if (p % 1000 > 60) {
      EXPECT_EQ(Segment(film.PictureColor(5, 5)), expect) << "at " << p;
    }
    clock.Advance(13);
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FilmOnClock, ::testing::Values("colours.mpg", "colours.avi"));

TEST(FilmDrawing, PicturesAreConvertedToTheTargetDepth) {
  video::Film film([] { return std::make_unique<audio::VirtualDevice>(); });
  ASSERT_TRUE(film.Open(FilmPath("colours.avi")));
  ASSERT_TRUE(film.Seek(1500));
  // 16 bits: packed 5-6-5, scaled into the rectangle, nothing outside the clip.
  gfx::Img wide(100, 50, 16);
  ASSERT_TRUE(film.DrawPicture(wide, {10, 10, 90, 40}, {0, 0, 50, 50}));
  EXPECT_EQ(Segment(wide.GetColor(20, 20)), 1);
  EXPECT_EQ(wide.GetColor(60, 20), gfx::RGB(0, 0, 0)) << "outside the clip";
  EXPECT_EQ(wide.GetColor(5, 5), gfx::RGB(0, 0, 0)) << "outside the rectangle";
  // 8 bits: the nearest entry of the target's colour table.
  gfx::Img pal(40, 30, 8);
  std::vector<gfx::RgbQuad> table(256);
  table[7] = gfx::RgbQuad::From(gfx::RGB(0, 230, 10));
  table[9] = gfx::RgbQuad::From(gfx::RGB(230, 0, 10));
  pal.SetPalette(table);
  ASSERT_TRUE(film.DrawPicture(pal, pal.GetRect(), pal.GetRect()));
  EXPECT_EQ(pal.GetValue(20, 15), 7u);
  ASSERT_TRUE(film.Seek(200));
  ASSERT_TRUE(film.DrawPicture(pal, pal.GetRect(), pal.GetRect()));
  EXPECT_EQ(pal.GetValue(20, 15), 9u);
}

TEST(FilmFailures, MissingDamagedAndCutFilms) {
  video::Film film([] { return std::make_unique<audio::VirtualDevice>(); });
  EXPECT_FALSE(film.Open(FilmPath("nowhere.mpg")));
  EXPECT_EQ(film.Error(), video::FilmError::fileNotFound);
  EXPECT_FALSE(film.IsOpen());
  const fs::path dir = fs::path(::testing::TempDir()) / "film_failures";
  fs::create_directories(dir);
  {
    std::ofstream(dir / "text.avi") << "This is not a film at all, only a few words.\n";
  }
  EXPECT_FALSE(film.Open((dir / "text.avi").string()));
  EXPECT_EQ(film.Error(), video::FilmError::notAFilm);
  EXPECT_FALSE(film.Open(dir.string())) << "a folder";
  // Cut short: what is there plays, and the end of the stream comes.
  for (const char* name : {"colours.mpg", "colours.avi"}) {
    std::ifstream in(FilmPath(name), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (size_t keep : {size_t(200), bytes.size() / 2}) {
      const fs::path cut = dir / ("cut_" + std::to_string(keep) + "_" + name);
      std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(keep));
      if (!film.Open(cut.string())) continue;
      base::ManualClock clock(0);
      base::SetClock(&clock);
      film.Play();
      for (int i = 0; i < 2000 && !film.AtEnd(); ++i) {
        clock.Advance(20);
        film.UpdatePicture();
      }
      EXPECT_TRUE(film.AtEnd()) << cut;
      film.Close();
      base::SetClock(nullptr);
    }
  }
}

// Real time on SDL's dummy sound driver: the picture keeps within one frame of the sound.
TEST(FilmRealTime, PictureAndSoundStayTogetherAndTheEndIsReported) {
  video::Film film;
  ASSERT_TRUE(film.Open(FilmPath("colours.mpg")));
  ASSERT_TRUE(film.IsSoundClock()) << "SDL's dummy driver opens";
  const int64_t first = film.PictureTimeMs();
  const auto t0 = std::chrono::steady_clock::now();
  film.Play();
  int checked = 0;
  while (!film.AtEnd() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(6)) {
    film.UpdatePicture();
    const int64_t p = film.Position();
    const int64_t shown = film.PictureTimeMs();
    EXPECT_LE(shown, std::max(p, first));
    EXPECT_LT(p - shown, film.FrameMs() + 1);
    if (p % 1000 > 60 && p % 1000 < 960 && p < 2960) {
      EXPECT_EQ(Segment(film.PictureColor(80, 60)), int(p / 1000)) << p;
      ++checked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(film.AtEnd());
  EXPECT_GT(checked, 50);
  EXPECT_GT(seconds, 2.8);
  EXPECT_LT(seconds, 4.0);
}

}  // namespace
