/*
 * Runs the copying of a course from a network root to a station's local folder on real files in
 * temporary folders. MakeNetworkRoot writes the source, the LocalCopyTest fixture points the
 * registry, preferences and hooks at temporary places, and the tests call CCopieLocale and compare
 * the resulting trees, the messages shown and the PRO preferences. Failures are provoked by a
 * settable amount of free space, a listing fault or a file size limit. What each failure leaves
 * behind shows the order of the steps: configuration, room check, main video, grammar, fonts, then
 * the course itself.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "coursedata/config/Configuration.h"
#include "coursedata/config/Preferences.h"
#include "coursedata/files/Listing.h"
#include "platform/registry/Registry.h"
#include "screens/fonts/InstallFont.h"
#include "screens/fonts/Police.h"
#include "shell/courses/CopieLocale.h"
#include "tests/shell/courses/Fixtures.h"

using namespace coursestest;

namespace {

// Each question covers another picture case: question 1 has a 320 picture and a plain one,
// question 2 only the 320 one, question 3 none. That is why 003_512.PCX of the network root is in
// no expected copy.
const char kCourse[] =
    "language ANG\nlevel 1\nnumber 1\nshort-title Copy\nscanned yes\n"
    "question One?\n  media picture-320 picture\n  answer 2\n    locution Yes.\n"
    "question Two?\n  media picture-320\n  answer 3\n    locution No.\n"
    "question Three?\n  answer 4\n    locution Maybe.\n";

// Every file under a folder, as relative paths.
std::set<std::string> Tree(const std::string& dir) {
  // Only regular files are listed, so an empty folder does not show here; use Entries to see one.
  std::set<std::string> out;
  // The directory iterator throws on a missing path, so a folder that was never made is reported
  // as an empty set.
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
  return out;
}

// Names directly in a folder (files and folders).
std::set<std::string> Entries(const std::string& dir) {
  // Folders count here too, so a step that left an empty folder or a temporary one behind changes
  // the result.
  std::set<std::string> out;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A network root: its configuration, a course with pictures, exercises, videos and sounds, the
// grammar pages, the fonts and a main video folder named by the course's Video.ini.
void MakeNetworkRoot(const std::string& R, const std::string& name = "ANG10001", const std::string& video = "MainVid") {
  Write(R + "Configur.cfg", "[Main]\nFormatName=Class\n");
  std::string C = R + name + "/";
  WriteCourse(C, kCourse);
  // The link between the course and its main video: the folder named here is looked for in the
  // root, not in the course, and its copy lands beside the course in the local folder.
  Write(C + "Video.ini", "[Main]\nVideo=" + video + "\n");
  Write(C + "notes.txt", "notes");
  for (const char* f : {"001_320.PCX", "001.PCX", "002_320.PCX", "003_512.PCX", "E10BTN.bmp", "L06BTN.bmp",
                        "L06ICON.bmp", "L06OTHER.pcx"})
    Write(C + "IMAGE/" + f, f);
  Write(C + "EXERCICE/EXERCICE.INI", "[Exercices]\n");
  Write(C + "EXERCICE/ex1.enf", "exercise");
  Write(C + "EXERCICE/SONS/bravo.wav", "wav");
  // Picture "a" exists for both E10 and L06, "b" only for L06, so "b" shows the fallback on an E10
  // station. The bitmap "c" tells a new exercise folder, which receives it, from an existing one,
  // which does not.
  for (const char* f : {"E10a.pcx", "L06a.pcx", "L06b.pcx", "L06c.bmp"}) Write(C + "EXERCICE/IMAGE/" + f, f);
  // "intro" exists in both formats and "only" in one, so a choice of format can drop a file of the
  // first pair but never the single one.
  Write(C + "VIDEO/intro.AVI", "avi");
  Write(C + "VIDEO/intro.MPG", "mpg");
  Write(C + "VIDEO/only.mpg", "mpg");
  Write(C + "LOCU/0011.WAV", "locution");
  for (const char* f : {"06page.rtf", "10page.rtf", "page.wav", "page.ini", "sub/06x.rtf", "sub/10x.rtf"})
    Write(R + "grammar/" + f, f);
  Write(R + "Fonts/face.ttf", "font");
  // With an empty name the path would be the root itself and the video would land among the root's
  // own files.
  if (!video.empty()) Write(R + video + "/m1_V1.avi", "main video");
}

// What the course of the network root becomes in the local folder of a 640 by 480, 8-bit station.
std::set<std::string> CourseAt640() {
  // Left out on purpose are the plain 001.PCX beside its 320 version, the E10 pictures and
  // L06OTHER.pcx, since the course's own IMAGE folder gives only bitmaps of the display set. The
  // test of a killed copy compares with this set as well.
  return {"cours.zq", "Video.ini", "notes.txt",
          // the questions' pictures of screen class 1, then the L06 pictures
          "IMAGE/001_320.PCX", "IMAGE/002_320.PCX", "IMAGE/L06BTN.bmp", "IMAGE/L06ICON.bmp",
          // a new exercise folder: all files, sub-folders whole, L06 pictures
          "EXERCICE/EXERCICE.INI", "EXERCICE/ex1.enf", "EXERCICE/SONS/bravo.wav", "EXERCICE/IMAGE/L06a.pcx",
          "EXERCICE/IMAGE/L06b.pcx", "EXERCICE/IMAGE/L06c.bmp",
          // a new video folder is copied complete
          "VIDEO/intro.AVI", "VIDEO/intro.MPG", "VIDEO/only.mpg",
          // other folders whole
          "LOCU/0011.WAV"};
}

// Gives each test its own registry files, data folder and network root. Preferences changed by a
// test steer the next copy, and the hooks stand between the copier and the real disk and fonts.
class LocalCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = t.Dir("data");
    ::setenv("VLS_PROGRAM_DIR", t.Dir("prog").c_str(), 1);
    ::setenv("VLS_DATA_DIR", data.c_str(), 1);
    ::setenv("VLS_USER_REGISTRY", (t / "user.reg").c_str(), 1);
    ::setenv("VLS_MACHINE_REGISTRY", (t / "machine.reg").c_str(), 1);
    // The variables above must be set by now: the default registry is dropped here so that the
    // next use starts from the temporary files and not from what an earlier test left.
    registry::Registry::ResetDefault();
    profil.SetRegistryKey("Dovrane");
    profil.SetProfileName("Velisandro");
    // The configuration and the preferences point at each other: prefs was built with &config, and
    // the way back can only be set once both exist.
    config.SetPreferences(&prefs);
    prefs.Initialiser("Ver35", false, false, false, false);
    R = t.Dir("net");
    MakeNetworkRoot(R);
    // The lambda reads the member when it is called, so a test can change the free space between
    // two copies of the same copier.
    hooks.espaceLibre = [this](const std::string& d) {
      spaceAsked.push_back(d);
      return space;
    };
    // Only records the folder. A test that sets this hook to null expects the folder to reach the
    // process-wide font installer instead.
    hooks.policesCopiees = [this](const std::string& d) { fontFolders.push_back(d); };
  }
  void TearDown() override {
    // Registry and environment belong to the whole process, so both are cleared; a later test
    // would otherwise still be pointed at this one's temporary files.
    registry::Registry::ResetDefault();
    for (const char* v : {"VLS_PROGRAM_DIR", "VLS_DATA_DIR", "VLS_USER_REGISTRY", "VLS_MACHINE_REGISTRY"}) ::unsetenv(v);
  }
  // Makes a copier for a station of the given width and depth. Any width but 640 gets a height of
  // 768, so 800 means 800 by 768. Each screen sits in its own heap object, so its address holds
  // when the vector grows and copiers made earlier in the test stay usable.
  CCopieLocale Copier(int width = 640, int depth = 8) {
    screens.push_back(std::make_unique<BaseConfig>(DisplayMetrics{width, width == 640 ? 480 : 768, depth}));
    return CCopieLocale(prefs, *screens.back(), hooks);
  }
  std::string Pro(const std::string& key) { return prefs.GetString("PRO", key, "<none>"); }
  // No temporary folder of a step is left anywhere under the local folder.
  void ExpectNoStage(const std::string& L) {
    // rfind with position 0 can match only at the start of the name, so npos means that the name
    // does not begin with the prefix. The folder must exist, as the iterator throws otherwise.
    for (auto& e : fs::recursive_directory_iterator(L))
      EXPECT_EQ(e.path().filename().string().rfind(".vlscopie-", 0), std::string::npos) << e.path();
  }

  // Declared first and so destroyed last, after the members that were given paths inside it.
  TempDir t;
  std::string data, R;
  registry::Profile profil;
  CConfiguration config{DisplayMetrics{640, 480, 8}};
  // Holds the addresses of config and profil, which is why both are declared above it and outlive
  // it.
  CPreferences prefs{&config, &profil};
  std::vector<std::unique_ptr<BaseConfig>> screens;  // one per copier made
  CCopieLocale::Hooks hooks;
  // In the unit of the copier's limit, which the room test places between 100000 and 100001; the
  // default is well above it.
  uint32_t space = 500000;
  std::vector<std::string> spaceAsked, fontFolders;
  // As a member it is recording before SetUp runs. It answers each box with 1, so no test waits
  // for a user.
  Messages messages;
};

}  // namespace

// No LocalPath is set here, so the copy goes to the Course folder under the data folder, and that
// path is then written back to the preferences.
TEST_F(LocalCopyTest, FirstCopyTakesWhatA640By480StationShows) {
  std::string L = Copier().CourseLocalCopy(R, "ANG10001");
  EXPECT_EQ(L, data + "Course/");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Pro("LocalLesson"), "ANG10001");
  EXPECT_EQ(Pro("LocalPath"), L);
  EXPECT_EQ(Pro("LastNetWorkDir"), R);
  // One entry means that the room was asked for once, for the local folder and not for the course
  // folder inside it.
  EXPECT_EQ(spaceAsked, (std::vector<std::string>{L}));
  EXPECT_EQ(fontFolders, (std::vector<std::string>{L + "Fonts/"}));
  // Compares the whole top level, so a stray file or folder left by any step would fail the test
  // too.
  EXPECT_EQ(Entries(L), (std::set<std::string>{"ANG10001", "Configur.cfg", "Fonts", "MainVid", "grammar"}));
  EXPECT_EQ(Read(L + "Configur.cfg"), Read(R + "Configur.cfg"));
  EXPECT_EQ(Tree(L + "grammar"), (std::set<std::string>{"06page.rtf", "page.wav", "page.ini", "sub/06x.rtf"}));
  EXPECT_EQ(Tree(L + "Fonts"), (std::set<std::string>{"face.ttf"}));
  EXPECT_EQ(Tree(L + "MainVid"), (std::set<std::string>{"m1_V1.avi"}));
  EXPECT_EQ(Tree(L + "ANG10001"), CourseAt640());
  EXPECT_EQ(Read(L + "ANG10001/cours.zq"), Read(R + "ANG10001/cours.zq"));
  ExpectNoStage(L);
}

TEST_F(LocalCopyTest, AWideDeepStationTakesItsPicturesAndGrammar) {
  prefs.SetString("PRO", "LocalPath", t / "local");
  std::string L = Copier(1024, 16).CourseLocalCopy(R, "ANG10001");
  // The preference was stored without a final separator; the returned path has one, and callers
  // append names to it directly.
  EXPECT_EQ(L, t / "local/");
  EXPECT_EQ(Tree(L + "grammar"), (std::set<std::string>{"10page.rtf", "page.wav", "page.ini", "sub/10x.rtf"}));
  std::set<std::string> images = Tree(L + "ANG10001/IMAGE");
  // Screen class 3: the plain picture of question 1, the only (320) one of question 2.
  EXPECT_EQ(images, (std::set<std::string>{"001.PCX", "002_320.PCX", "E10BTN.bmp", "L06ICON.bmp"}));
  // E10a wins over L06a, while L06b is taken because it has no E10 version. L06c.bmp comes along
  // because this exercise folder is new.
  EXPECT_EQ(Tree(L + "ANG10001/EXERCICE/IMAGE"), (std::set<std::string>{"E10a.pcx", "L06b.pcx", "L06c.bmp"}));
}

// The first three characters of a name are the display set and the rest is the picture; the copier
// takes the best set available for each picture. At 1024 by 16 bits the rows show the order E10,
// L10, E06, L06: C has L10, E06 and L06 versions and gives L10C, D has E06 and L06 and gives E06D.
// At 1024 by 8 bits the E sets drop out, so D falls to L06D.
TEST_F(LocalCopyTest, ScreenPicturesOfTheDisplaySetWithTheirFallbacks) {
  std::string S = t.Dir("pics");
  // XYZ.bmp has no known set and AB is shorter than a set's name, so no row expects them.
  for (const char* f : {"E10A.bmp", "L06A.bmp", "L06B.bmp", "L10C.bmp", "E06C.bmp", "L06C.bmp", "E06D.bmp",
                        "L06D.bmp", "XYZ.bmp", "E10E.pcx", "AB"})
    Write(S + f, f);
  struct Case {
    int width, depth;
    const char* pattern;
    std::set<std::string> copied;
  } cases[] = {
      {1024, 16, "*.bmp", {"E10A.bmp", "L06B.bmp", "L10C.bmp", "E06D.bmp"}},
      {1024, 16, "", {"E10A.bmp", "L06B.bmp", "L10C.bmp", "E06D.bmp", "E10E.pcx"}},
      {1024, 8, "*.bmp", {"L10C.bmp", "L06A.bmp", "L06B.bmp", "L06D.bmp"}},
      {640, 16, "*.bmp", {"E06C.bmp", "E06D.bmp", "L06A.bmp", "L06B.bmp"}},
      {640, 8, "*.*", {"L06A.bmp", "L06B.bmp", "L06C.bmp", "L06D.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.depth) + " " + c.pattern);
    // The pattern is part of the folder name because two rows share 1024 by 16. In a common folder
    // the files of the first row would count for the second, as existing pictures are kept.
    std::string T = t / ("out" + std::to_string(c.width) + std::to_string(c.depth) + c.pattern);
    EXPECT_TRUE(Copier(c.width, c.depth).CopierImagesEcran(S, T, c.pattern));
    EXPECT_EQ(Tree(T), c.copied);
  }
  // A missing source is reported by false, and the target folder is not even created.
  EXPECT_FALSE(Copier().CopierImagesEcran(t / "none", t / "out-none", "*.*"));
  EXPECT_FALSE(fs::exists(t / "out-none"));
}

TEST_F(LocalCopyTest, ExistingPicturesAreKept) {
  std::string S = t.Dir("pics"), T = t.Dir("out");
  Write(S + "L06A.bmp", "new");
  Write(T + "L06A.bmp", "old");
  // Finding the picture already there counts as success, not as a failed copy.
  EXPECT_TRUE(Copier().CopierImagesEcran(S, T, "*.*"));
  EXPECT_EQ(Read(T + "L06A.bmp"), "old");
}

// Pages are chosen by the first two characters, 06 for width 640 and 10 for 1024, at any folder
// depth; the bare name "06" is enough. Sounds and .ini files go to both, whatever the case of
// their extension, and readme.txt goes to neither.
TEST_F(LocalCopyTest, GrammarPagesOfTheResolutionWithTheirSoundsAndSettings) {
  std::string S = t.Dir("g");
  for (const char* f : {"06a.rtf", "10a.rtf", "x.WAV", "x.ini", "readme.txt", "06", "sub/sub2/06deep.rtf"}) Write(S + f, f);
  struct Case {
    int width;
    std::set<std::string> copied;
  } cases[] = {{640, {"06a.rtf", "x.WAV", "x.ini", "06", "sub/sub2/06deep.rtf"}}, {1024, {"10a.rtf", "x.WAV", "x.ini"}}};
  for (const Case& c : cases) {
    std::string T = t / ("gout" + std::to_string(c.width));
    // Depth 16 is used for both widths: 640 still gives the 06 pages, as it does at 8 bits in the
    // first test, so the width alone decides.
    EXPECT_TRUE(Copier(c.width, 16).CopierGrammaire(S, T, "*.*"));
    EXPECT_EQ(Tree(T), c.copied) << c.width;
  }
  EXPECT_FALSE(Copier().CopierGrammaire(t / "none", t / "gnone", "*.*"));
}

// VideoType 0 prefers avi and 1 prefers mpg. The preference matters only where the same name
// exists in both formats: both.avi or both.MPG is taken, while avionly and mpgonly are taken under
// either setting.
TEST_F(LocalCopyTest, PreferredVideoFormat) {
  std::string S = t.Dir("v");
  Write(S + "both.avi", "a");
  Write(S + "both.MPG", "m");
  Write(S + "avionly.AVI", "a");
  Write(S + "mpgonly.mpg", "m");
  Write(S + "subtitles.txt", "t");
  struct Case {
    int videoType;
    std::set<std::string> added;
  } cases[] = {{0, {"both.avi", "avionly.AVI", "mpgonly.mpg"}}, {1, {"both.MPG", "avionly.AVI", "mpgonly.mpg"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videoType);
    prefs.SetInt("MAIN", "VideoType", c.videoType);
    CCopieLocale copier = Copier();
    EXPECT_EQ(copier.IsVideoACopier(S + "both.avi"), c.videoType == 0);
    EXPECT_EQ(copier.IsVideoACopier(S + "both.MPG"), c.videoType == 1);
    EXPECT_TRUE(copier.IsVideoACopier(S + "mpgonly.mpg"));
    EXPECT_TRUE(copier.IsVideoACopier(S + "avionly.AVI"));
    EXPECT_TRUE(copier.IsVideoACopier(S + "subtitles.txt"));
    // A video folder already there gets only the missing videos in the preferred format.
    std::string T = t.Dir("vout" + std::to_string(c.videoType));
    Write(T + "kept.avi", "kept");
    EXPECT_TRUE(copier.CopierVideos(S, T));
    // subtitles.txt passes IsVideoACopier above and is still not expected here: an existing folder
    // receives videos only.
    std::set<std::string> expected = c.added;
    expected.insert("kept.avi");
    EXPECT_EQ(Tree(T), expected);
  }
  // A new folder is copied complete.
  EXPECT_TRUE(Copier().CopierVideos(S, t / "vnew"));
  // Five is every file of the source, both versions of "both" and the text file included, so the
  // preferred format plays no part for a new folder.
  EXPECT_EQ(Tree(t / "vnew").size(), 5u);
  EXPECT_FALSE(Copier().CopierVideos(t / "none", t / "vnone"));
}

TEST_F(LocalCopyTest, ExistingExerciseFolderOnlyGetsItsPcxPictures) {
  std::string S = R + "ANG10001/EXERCICE", T = t.Dir("ex");
  EXPECT_TRUE(Copier(1024, 16).CopierExercices(S, T));
  // The display set rule still applies, but L06c.bmp, EXERCICE.INI, ex1.enf and the sounds stay
  // out because the target folder was there beforehand.
  EXPECT_EQ(Tree(T), (std::set<std::string>{"IMAGE/E10a.pcx", "IMAGE/L06b.pcx"}));
}

// A course is held when LocalLesson names it and its cours.zq is in the local folder. Opening it
// again then fills in missing pictures and refreshes the shared files, but leaves the rest of the
// course alone.
TEST_F(LocalCopyTest, ReopeningTheHeldCourseOnlyCompletesIt) {
  CCopieLocale copier = Copier();
  std::string L = copier.CourseLocalCopy(R, "ANG10001");
  // Forgets the question asked by the first copy, so the later check for an empty list speaks of
  // the second one only.
  spaceAsked.clear();
  // Changes on both sides since the first copy.
  Write(L + "ANG10001/notes.txt", "local notes");
  fs::remove(L + "ANG10001/IMAGE/002_320.PCX");
  fs::remove(L + "ANG10001/LOCU/0011.WAV");
  Write(R + "ANG10001/newfile.txt", "new");
  Write(R + "Configur.cfg", "[Main]\nFormatName=Changed\n");
  Write(R + "Fonts/face.ttf", "font v2");
  Write(R + "grammar/06new.rtf", "new page");
  space = 0;  // no room, but no check is made for the held course
  EXPECT_EQ(copier.CourseLocalCopy(R, "ANG10001"), L);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(spaceAsked.empty());
  EXPECT_EQ(Read(L + "ANG10001/notes.txt"), "local notes");
  EXPECT_TRUE(fs::exists(L + "ANG10001/IMAGE/002_320.PCX"));  // pictures are completed
  EXPECT_FALSE(fs::exists(L + "ANG10001/LOCU/0011.WAV"));     // other folders are not copied again
  EXPECT_FALSE(fs::exists(L + "ANG10001/newfile.txt"));       // nor the course's files
  // Configuration and fonts are overwritten with the root's newer versions although the course
  // itself was not copied again.
  EXPECT_EQ(Read(L + "Configur.cfg"), "[Main]\nFormatName=Changed\n");
  EXPECT_EQ(Read(L + "Fonts/face.ttf"), "font v2");
  EXPECT_EQ(Read(L + "grammar/06new.rtf"), "new page");
  ExpectNoStage(L);
}

TEST_F(LocalCopyTest, AnotherCourseOfAnotherRootReplacesTheHeldOneAndItsSharedFolders) {
  CCopieLocale copier = Copier();
  std::string L = copier.CourseLocalCopy(R, "ANG10001");
  // These two files exist only locally, so they disappear only if their folders are deleted, not
  // if they are merely copied over.
  Write(L + "grammar/06old.rtf", "from the first root");
  Write(L + "Fonts/old.ttf", "from the first root");
  std::string R2 = t.Dir("net2");
  MakeNetworkRoot(R2, "FRA10002", "MainVid");
  // The root differs from LastNetWorkDir, so grammar and fonts of the old root are dropped before
  // those of the new one are copied. The main video goes by its name, which is the same in both
  // roots.
  EXPECT_EQ(copier.CourseLocalCopy(R2, "FRA10002"), L);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(fs::exists(L + "ANG10001"));
  EXPECT_FALSE(fs::exists(L + "grammar/06old.rtf"));
  EXPECT_FALSE(fs::exists(L + "Fonts/old.ttf"));
  EXPECT_TRUE(fs::exists(L + "grammar/06page.rtf"));
  EXPECT_TRUE(fs::exists(L + "FRA10002/cours.zq"));
  EXPECT_TRUE(fs::exists(L + "MainVid/m1_V1.avi"));  // same main video: kept
  EXPECT_EQ(Pro("LocalLesson"), "FRA10002");
  EXPECT_EQ(Pro("LastNetWorkDir"), R2);
}

TEST_F(LocalCopyTest, SharedFoldersOfTheSameRootStayWhenTheCourseChanges) {
  CCopieLocale copier = Copier();
  std::string L = copier.CourseLocalCopy(R, "ANG10001");
  // A marker: it survives only if the grammar folder is left in place, as it should be while
  // LastNetWorkDir stays the same.
  Write(L + "grammar/06local.rtf", "kept");
  WriteCourse(R + "ANG10002", kCourse);
  Write(R + "ANG10002/Video.ini", "[Main]\nVideo=MainVid\n");
  copier.CourseLocalCopy(R, "ANG10002");
  EXPECT_TRUE(fs::exists(L + "grammar/06local.rtf"));
  EXPECT_FALSE(fs::exists(L + "ANG10001"));
  EXPECT_TRUE(fs::exists(L + "ANG10002/cours.zq"));
}

TEST_F(LocalCopyTest, ADifferentMainVideoDeletesTheOldMainVideoEntries) {
  CCopieLocale copier = Copier();
  std::string L = copier.CourseLocalCopy(R, "ANG10001");
  // Matches the pattern "*_V*.*" as clip, _V, 2, .mpg, and so is deleted as part of the old main
  // video; keep.txt has no _V and stays.
  Write(L + "clip_V2.mpg", "old clip");
  Write(L + "keep.txt", "kept");
  WriteCourse(R + "ANG10003", kCourse);
  Write(R + "ANG10003/Video.ini", "[Main]\nVideo=Other_V\n");
  Write(R + "Other_V/m2.avi", "other");
  copier.CourseLocalCopy(R, "ANG10003");
  EXPECT_FALSE(fs::exists(L + "clip_V2.mpg"));
  EXPECT_TRUE(fs::exists(L + "MainVid"));  // does not match "*_V*.*"
  EXPECT_TRUE(fs::exists(L + "keep.txt"));
  EXPECT_TRUE(fs::exists(L + "Other_V/m2.avi"));
  EXPECT_TRUE(fs::exists(L + "ANG10003/cours.zq"));
}

TEST_F(LocalCopyTest, WithoutTheMediumsConfigurationNothingIsCopied) {
  fs::remove(R + "Configur.cfg");
  std::string L = Copier().CourseLocalCopy(R, "ANG10001");
  // An ASSERT, because the next lines index the first message and must not run on an empty list.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].numero, 4718u);
  EXPECT_EQ(messages.shown[0].texte, "The following file cannot be found: " + R + "Configur.cfg");
  // Holds whether the local folder is empty or was never created, since Entries gives an empty set
  // for both.
  EXPECT_TRUE(Entries(L).empty());
  EXPECT_EQ(Pro("LocalLesson"), "<none>");
}

// The room must be more than 100000: that value itself is refused and 100001 passes. The held
// course is deleted before the check, so it is gone even when the new one is then refused.
TEST_F(LocalCopyTest, NotEnoughRoomEndsTheCopyAfterTheHeldCourseWasRemoved) {
  struct Case {
    uint32_t kb;
    bool copied;
  } cases[] = {{100000, false}, {0, false}, {100001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kb);
    messages.shown.clear();
    // Each row gets its own folder, so what one row copied cannot satisfy or spoil the next.
    std::string L = t / ("local" + std::to_string(c.kb)) + "/";
    prefs.SetString("PRO", "LocalPath", L);
    prefs.SetString("PRO", "LocalLesson", "FRA10009");
    Write(L + "FRA10009/cours.zq", "held before");
    space = c.kb;
    EXPECT_EQ(Copier().CourseLocalCopy(R, "ANG10001"), L);
    EXPECT_FALSE(fs::exists(L + "FRA10009"));
    EXPECT_EQ(fs::exists(L + "ANG10001/cours.zq"), c.copied);
    if (c.copied) {
      EXPECT_TRUE(messages.shown.empty());
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].texte, "There is not enough free space on " + L + " to copy the course.");
    // The configuration is copied before the room is checked, so it is the one thing left after a
    // refusal.
    EXPECT_EQ(Entries(L), (std::set<std::string>{"Configur.cfg"}));
    // LocalLesson changes when a copy succeeds. Here it still names the deleted course, which the
    // next opening will not take as held because its cours.zq is gone.
    EXPECT_EQ(Pro("LocalLesson"), "FRA10009");
  }
  // Without a held course the room is checked too.
  messages.shown.clear();
  prefs.SetString("PRO", "LocalLesson", "");
  prefs.SetString("PRO", "LocalPath", t / "fresh");
  space = 10;
  Copier().CourseLocalCopy(R, "ANG10001");
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_FALSE(fs::exists(t / "fresh/ANG10001"));
}

TEST_F(LocalCopyTest, DriveOfTheRoomMessage) {
  // A folder without a drive letter is named whole.
  prefs.SetString("PRO", "LocalPath", "");
  space = 0;
  Copier().CourseLocalCopy(R, "ANG10001");
  ASSERT_EQ(messages.shown.size(), 1u);
  // An empty LocalPath leads to the Course folder under the data folder, just as a missing one
  // does.
  EXPECT_EQ(messages.shown[0].texte, "There is not enough free space on " + data + "Course/ to copy the course.");
}

namespace {

// Writes past `bytes` fail as on a full disk, for the life of the object.
class FullDisk {
 public:
  // The limit is on the size of a single file, not on the total written: small files still go
  // through and only a file larger than `bytes` fails.
  explicit FullDisk(rlim_t bytes) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error that the copier can handle.
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit l = saved_;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise the soft
    // limit again without privileges.
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    // Restored after the limit, so no write can meet the low limit while the signal is deadly
    // again.
    std::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int);
};

}  // namespace

// Rows follow the order of the copy steps. A failing step leaves nothing of its own and ends the
// copy, while the finished steps before it stay: a failure in the fonts keeps MainVid and grammar
// but gives neither Fonts nor a course.
TEST_F(LocalCopyTest, AFullDiskLeavesNoHalfCopy) {
  struct Case {
    const char* what;
    const char* bigFile;  // under the network root
    std::set<std::string> left;  // what the local folder holds afterwards
  } cases[] = {
      {"main video", "MainVid/big.avi", {"Configur.cfg"}},
      {"grammar", "grammar/big.wav", {"Configur.cfg", "MainVid"}},
      {"fonts", "Fonts/big.ttf", {"Configur.cfg", "MainVid", "grammar"}},
      {"course", "ANG10001/LOCU/big.wav", {"Configur.cfg", "MainVid", "grammar", "Fonts"}},
      {"course pictures", "ANG10001/IMAGE/L06BIG.bmp", {"Configur.cfg", "MainVid", "grammar", "Fonts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string R2 = d.Dir("net"), L = d.Dir("local");
    MakeNetworkRoot(R2);
    // 256 KiB against the limit of 64 KiB set below, so this file fails while the small ones of
    // the same folder pass.
    Write(R2 + c.bigFile, std::string(256 * 1024, 'x'));
    prefs.SetString("PRO", "LocalPath", L);
    prefs.SetString("PRO", "LocalLesson", "");
    prefs.SetString("PRO", "LastNetWorkDir", "");
    messages.shown.clear();
    fontFolders.clear();
    {
      // Lives only for the copy; the folders of the next row need large writes again.
      FullDisk full(64 * 1024);
      EXPECT_EQ(Copier().CourseLocalCopy(R2, "ANG10001"), L);
    }
    EXPECT_EQ(Entries(L), c.left);
    ExpectNoStage(L);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().numero, 4803u);  // the file that could not be copied
    EXPECT_EQ(Pro("LocalLesson"), "");
    // count gives 0 or 1, so the font hook must have run once if the fonts step finished and not
    // at all otherwise.
    EXPECT_EQ(fontFolders.size(), c.left.count("Fonts"));
  }
}

TEST_F(LocalCopyTest, AFailureWhileCompletingTheHeldCourseRemovesIt) {
  CCopieLocale copier = Copier();
  std::string L = copier.CourseLocalCopy(R, "ANG10001");
  ASSERT_TRUE(fs::exists(L + "ANG10001/cours.zq"));
  // The L06 prefix puts the picture in this station's display set, so completing the held course
  // has to copy it and meets the limit.
  Write(R + "ANG10001/IMAGE/L06NEW.bmp", std::string(256 * 1024, 'x'));
  {
    FullDisk full(64 * 1024);
    copier.CourseLocalCopy(R, "ANG10001");
  }
  // The course was whole before, yet it is removed rather than kept partly completed; the next
  // opening then copies it anew. The shared folders are not touched.
  EXPECT_FALSE(fs::exists(L + "ANG10001"));
  EXPECT_TRUE(fs::exists(L + "grammar"));
  ExpectNoStage(L);
}

TEST_F(LocalCopyTest, MissingOrUnreadableSourceFolders) {
  struct Case {
    const char* what;
    std::function<void(const std::string& R)> damage;
    std::set<std::string> left;
  } cases[] = {
      {"main video folder missing", [](const std::string& r) { fs::remove_all(r + "MainVid"); }, {"Configur.cfg"}},
      {"a course folder cannot be listed",
       [](const std::string& r) {
         std::string locu = fs::path(r + "ANG10001/LOCU").string();
         // The fault is asked for each folder to be listed and fails the one for which it returns
         // true. The comparison is on the exact text, so locu carries no final separator.
         files::SetListingFault([locu](const std::string& dir) { return dir == locu; });
       },
       {"Configur.cfg", "MainVid", "grammar", "Fonts"}},
      {"the course file is not a course",
       [](const std::string& r) { Write(r + "ANG10001/cours.zq", "not a course"); },
       {"Configur.cfg", "MainVid", "grammar", "Fonts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string R2 = d.Dir("net"), L = d.Dir("local");
    MakeNetworkRoot(R2);
    c.damage(R2);
    prefs.SetString("PRO", "LocalPath", L);
    prefs.SetString("PRO", "LocalLesson", "");
    Copier().CourseLocalCopy(R2, "ANG10001");
    // The fault holds for the whole process, so it is lifted before the checks and before the next
    // row.
    files::SetListingFault(nullptr);
    EXPECT_EQ(Entries(L), c.left);
    ExpectNoStage(L);
    EXPECT_EQ(Pro("LocalLesson"), "");
  }
}

TEST_F(LocalCopyTest, DamagedNamesNeverReachOutsideTheFolders) {
  // The local folder is one level down so that a lesson name such as ".." or "a/../.." would lead
  // to outer, where precious.txt shows whether anything was deleted.
  std::string L = t.Dir("outer/local");
  Write(t / "outer/precious.txt", "must stay");
  prefs.SetString("PRO", "LocalPath", L);
  struct Case {
    const char* lesson;
    const char* video;
  } cases[] = {{"..", "../escape"}, {"../outer", "/abs"}, {"a/../..", ".."}, {"*", "*"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    prefs.SetString("PRO", "LocalLesson", c.lesson);
    Write(R + "ANG10001/Video.ini", std::string("[Main]\nVideo=") + c.video + "\n");
    Copier().CourseLocalCopy(R, "ANG10001");
    EXPECT_EQ(Read(t / "outer/precious.txt"), "must stay");
    // A bad held name or video name is passed over; it does not stop the course itself from being
    // copied.
    EXPECT_TRUE(fs::exists(L + "ANG10001/cours.zq"));
    EXPECT_FALSE(fs::exists(t / "escape"));
  }
  // A course name that is not a course folder's name copies and deletes nothing.
  prefs.SetString("PRO", "LocalLesson", "");
  EXPECT_EQ(Copier().CourseLocalCopy(R, "../ANG10001"), L);
  EXPECT_FALSE(fs::exists(t / "outer/ANG10001"));
  // Names that are patterns: a failed course step deletes the local entries of the course's name.
  for (const char* name : {"*", "*.*"}) {
    // "*" is an ordinary folder name on this platform, so the source really exists. Used as a
    // pattern in the clean-up after the failure, it would match every local entry, the good course
    // included.
    Write(R + std::string(name) + "/cours.zq", "not a course");
    Write(R + std::string(name) + "/big.wav", std::string(256 * 1024, 'x'));
    // Must come after the two writes above, as big.wav is larger than the limit it sets.
    FullDisk full(64 * 1024);
    Copier().CourseLocalCopy(R, name);
  }
  EXPECT_TRUE(fs::exists(L + "ANG10001/cours.zq"));
  EXPECT_TRUE(fs::exists(L + "grammar"));
}

TEST_F(LocalCopyTest, ACopyKilledHalfWayLeavesNoCourseThatLooksComplete) {
  std::string L = t.Dir("local");
  prefs.SetString("PRO", "LocalPath", L);
  // The process dies while the course is being copied: its file is there, its sounds not yet.
  std::string locu = fs::path(R + "ANG10001/LOCU").string();
  // The copy runs in a child process, so it can die in the middle while the parent looks at the
  // files it left.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit ends the child without running destructors, so nothing tidies the half-made copy or
    // removes the temporary folder that the parent still needs.
    files::SetListingFault([locu](const std::string& dir) {
      if (dir == locu) ::_exit(0);
      return false;
    });
    Copier().CourseLocalCopy(R, "ANG10001");
    ::_exit(1);  // the copy went past the folder it should have died in
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 0 comes from the fault at LOCU, 1 from a copy that went past it, so this proves that the child
  // died at the intended point.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The course is built under the .vlscopie- name and gets its real name once complete, so a
  // folder with the real name is never half a course.
  EXPECT_FALSE(fs::exists(L + "ANG10001"));
  EXPECT_TRUE(fs::exists(L + ".vlscopie-ANG10001/cours.zq"));
  EXPECT_EQ(Pro("LocalLesson"), "<none>");
  // The next opening finds no course held and copies it whole.
  Copier().CourseLocalCopy(R, "ANG10001");
  EXPECT_EQ(Tree(L + "ANG10001"), CourseAt640());
  ExpectNoStage(L);
}

TEST_F(LocalCopyTest, ATemporaryFolderLeftByACutOffCopyIsRemoved) {
  std::string L = t.Dir("local");
  prefs.SetString("PRO", "LocalPath", L);
  Write(L + ".vlscopie-ANG10001/half.txt", "half");
  Copier().CourseLocalCopy(R, "ANG10001");
  EXPECT_FALSE(fs::exists(L + ".vlscopie-ANG10001"));
  EXPECT_TRUE(fs::exists(L + "ANG10001/cours.zq"));
}

TEST_F(LocalCopyTest, ACourseFolderWithoutItsCourseFileIsCopiedAgainWhole) {
  std::string L = t.Dir("local");
  prefs.SetString("PRO", "LocalPath", L);
  prefs.SetString("PRO", "LocalLesson", "ANG10001");
  // LocalLesson claims that the course is held, but without cours.zq the claim is not believed.
  // The stray file shows that the folder is replaced and not completed.
  Write(L + "ANG10001/stray.txt", "left over");
  Copier().CourseLocalCopy(R, "ANG10001");
  EXPECT_TRUE(fs::exists(L + "ANG10001/cours.zq"));
  EXPECT_TRUE(fs::exists(L + "ANG10001/LOCU/0011.WAV"));
  EXPECT_FALSE(fs::exists(L + "ANG10001/stray.txt"));
}

TEST_F(LocalCopyTest, CoursePicturesNeedACourseWithQuestions) {
  // The questions are read from cours.zq in the folder above the target, here t/c. The course file
  // must therefore be in place before the pictures are copied.
  std::string T = t / "c/IMAGE";
  EXPECT_FALSE(Copier().CopierImagesCours(R + "ANG10001/IMAGE", T));  // no course file beside the target
  WriteCourse(t / "c", "language ANG\nlevel 1\nnumber 1\n");
  EXPECT_FALSE(Copier().CopierImagesCours(R + "ANG10001/IMAGE", T));  // no question
  WriteCourse(t / "c", kCourse);
  EXPECT_TRUE(Copier().CopierImagesCours(R + "ANG10001/IMAGE", T));
  EXPECT_EQ(Tree(T), (std::set<std::string>{"001_320.PCX", "002_320.PCX", "L06BTN.bmp", "L06ICON.bmp"}));
}

TEST_F(LocalCopyTest, DisplaySetOfTheStation) {
  struct Case {
    int width, depth;
    const char* set;
  } cases[] = {{640, 8, "L06"}, {640, 16, "E06"}, {1024, 8, "L10"}, {1024, 16, "E10"}, {800, 24, "E10"}};
  // The letter follows the depth, L for 8 bits and E for more; the number follows the width, 06
  // for 640 and 10 for wider. So 800 by 24 bits is E10.
  for (const Case& c : cases) EXPECT_EQ(Copier(c.width, c.depth).GetJeuEcran(), c.set) << c.width << "x" << c.depth;
}

TEST_F(LocalCopyTest, CopiedFontsBecomeTheFontInstallersFolder) {
  SetPoliceFactory(FacesAAvanceFixe());
  hooks.policesCopiees = nullptr;  // the process-wide installer and font table
  std::string L = Copier().CourseLocalCopy(R, "ANG10001");
  // equivalent compares the folders on disk, so a final separator or another spelling of the path
  // makes no difference.
  EXPECT_TRUE(fs::equivalent(TheInstallFont().GetDossier(), L + "Fonts"));
  EXPECT_TRUE(TheTablePolices()[0].IsValide());
  // The factory is process-wide; the fixed-width faces must not reach later tests.
  SetPoliceFactory(nullptr);
}

TEST_F(LocalCopyTest, CourseFoldersAndPicturesAreFoundWithoutRegardToCase) {
  std::string C = R + "ANG10001/";
  fs::rename(C + "IMAGE", C + "image");
  // The path uses the new folder name because the folder was renamed one line earlier.
  fs::rename(C + "image/001_320.PCX", C + "image/001_320.pcx");
  fs::rename(C + "VIDEO", C + "Video");
  fs::rename(C + "EXERCICE", C + "exercice");
  std::string L = Copier().CourseLocalCopy(R, "ANG10001");
  // The local copy keeps the spelling found in the source, so the folder is "image" here and not
  // "IMAGE".
  EXPECT_EQ(Tree(L + "ANG10001/image"),
            (std::set<std::string>{"001_320.pcx", "002_320.PCX", "L06BTN.bmp", "L06ICON.bmp"}));
  EXPECT_EQ(Tree(L + "ANG10001/exercice/IMAGE"), (std::set<std::string>{"L06a.pcx", "L06b.pcx", "L06c.bmp"}));
  EXPECT_EQ(Tree(L + "ANG10001/Video").size(), 3u);
}
