/*
 * Checks CConfiguration from the raw text of CONFIGUR.CFG up to the texts shown to the user.
 * AnalyserConfigur splits the file into keys and values, Charger chooses between the file of the
 * folder and that of its drive root, and the typed getters add defaults and limits. The title,
 * version and about lines then expand percent macros, which draw on the file, the program version
 * and the open course. Tests that need no folder feed the text directly through ChargerTexte.
 */
#include <sys/stat.h>

#include "tests/coursedata/config/Env.h"

using namespace cfgtest;

// ---- Reading CONFIGUR.CFG ----

struct EntryCase {
  const char* what;
  const char* text;
  const char* key;    // as stored (upper-cased, untrimmed)
  const char* value;  // nullptr: no such key
};

class ConfigurEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ConfigurEntries, StoresKeysAndValuesByTheFileRules) {
  const EntryCase& c = GetParam();
  auto m = AnalyserConfigur(c.text);
  auto it = m.find(c.key);
  // A null value asks for the absence of the key, which is different from a key stored with an
  // empty value, as in the TAIL case.
  if (!c.value) {
    EXPECT_EQ(it, m.end()) << c.what;
    return;
  }
  ASSERT_NE(it, m.end()) << c.what;
  EXPECT_EQ(it->second, c.value) << c.what;
}

// A key runs up to '=' and a value up to the line feed, with nothing trimmed. In "X=1\n\nNbQ=5\n"
// the first line feed ends the value 1, so the second one becomes the start of the next key,
// "\nNBQ". A backslash followed by n in the file turns into a blank and a line feed, without
// ending the entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurEntries,
    ::testing::Values(
        EntryCase{"blanks belong to key and value", "Id = A\n", "ID ", " A"},
        EntryCase{"so the trimmed key is absent", "Id = A\n", "ID", nullptr},
        EntryCase{"a blank line joins the next key", "X=1\n\nNbQ=5\n", "\nNBQ", "5"},
        EntryCase{"...and NBQ itself is absent", "X=1\n\nNbQ=5\n", "NBQ", nullptr},
        EntryCase{"backslash n spans lines", "IntroText=First\\nSecond\n", "INTROTEXT", "First \nSecond"},
        EntryCase{"in keys too", "A\\nB=1", "A \nB", "1"},
        EntryCase{"other backslashes stay", "P=C:\\Course\\x\n", "P", "C:\\Course\\x"},
        EntryCase{"CR before LF dropped", "Name=Room\r\nId=Z\r\n", "NAME", "Room"},
        EntryCase{"a lone CR stays", "Name=Ro\rom\n", "NAME", "Ro\rom"},
        EntryCase{"later entry wins", "Name=A\nname=B\n", "NAME", "B"},
        EntryCase{"value up to the end of the file", "Name=Last", "NAME", "Last"},
        EntryCase{"first '=' ends the key", "FormatName=a=b\n", "FORMATNAME", "a=b"},
        EntryCase{"a line without '=' fronts the next key", "comment\nId=Q\n", "COMMENT\nID", "Q"},
        EntryCase{"trailing text without '=' is a key", "Id=Q\ntail", "TAIL", ""},
        EntryCase{"only ASCII letters change case", "\xe9t\xe9=1\n", "\xe9T\xe9", "1"}));

TEST_F(ConfigEnv, TypedGettersAnswerTheFileOrTheirDefaults) {
  config.ChargerTexte("");
  EXPECT_EQ(config.GetId(), "");
  EXPECT_EQ(config.GetPrefixeId(), "");
  EXPECT_EQ(config.GetNbQ(), 0);
  // The default is -1, so an absent entry can be told from a tracking value of 0.
  EXPECT_EQ(config.GetStudentTracking(), -1);
  EXPECT_EQ(config.GetIntroPicture(), "INTRO1");
  EXPECT_EQ(config.GetSizeIntroText(), 11);
  EXPECT_EQ(config.GetSizeVersionIntro(), 15);
  // Rectangles are stored as left, top, right, bottom, while the file gives position and size: 256
  // plus width 187 makes a right edge of 443, and 171 plus height 27 a bottom of 198.
  EXPECT_EQ(config.GetRectVersionIntro(), (RectConfig{256, 171, 256 + 187, 171 + 27}));
  EXPECT_EQ(config.GetRectIntroText(), (RectConfig{232, 215, 232 + 233, 215 + 24}));
  EXPECT_EQ(config.GetRectIntroMsg(), (RectConfig{232, 247, 232 + 233, 247 + 18}));
  EXPECT_EQ(config.GetNavigation("DIAL"), "1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_FALSE(config.GetIntroText().empty());

  // A second load replaces the first one completely, and what it leaves out is answered by the
  // defaults again.
  config.ChargerTexte(
      "Id=CLS\nNbQ= 12abc\nStudentTracking=2\nLAN_File=FRA45.LAN\nScoringType=x\nPosXIntroMsg=10\nPosWIntroMsg=5\n"
      "ConfigKey=K1;K2\nPostVersion=beta\nDial=0,2\nPosXVersionIntro=2147483647\n");
  EXPECT_EQ(config.GetId(), "CLS");
  EXPECT_EQ(config.GetPrefixeId(), "CLS_");
  EXPECT_EQ(config.GetNbQ(), 12);  // atoi: leading blank skipped, digits up to the first other character
  EXPECT_EQ(config.GetStudentTracking(), 2);
  // A text that does not begin with a number reads as 0, without falling back to another default.
  EXPECT_EQ(config.GetScoringType(), 0);
  EXPECT_EQ(config.GetLanFile(), "FRA45.LAN");
  EXPECT_EQ(config.GetConfigKey(), "K1;K2");
  EXPECT_EQ(config.GetPostVersion(), "beta");
  // Each coordinate has its own default: x 10 and width 5 come from the file and give 15, while
  // top 247 and height 18 stay built in.
  EXPECT_EQ(config.GetRectIntroMsg(), (RectConfig{10, 247, 15, 247 + 18}));
  // Adding the default width 187 to the largest int would overflow, so the edge stops at that
  // largest value.
  EXPECT_EQ(config.GetRectVersionIntro().right, 2147483647);  // held, not wrapped
  // The flags come back exactly as written; a short string is not filled up at this level.
  EXPECT_EQ(config.GetNavigation("dial"), "0,2");
}

TEST_F(ConfigEnv, ChargerReadsTheFolderFileAndKeepsTheOldOneWhenThereIsNone) {
  std::string a = t.Dir("a"), empty = t.Dir("empty");
  Write(a + "configur.cfg", "Id=A\r\n");
  EXPECT_FALSE(config.Charger(""));
  EXPECT_TRUE(config.Charger(a));  // the name's case does not matter
  EXPECT_EQ(config.GetId(), "A");
  // No folder separator at the end, and Windows separators.
  std::string noSlash = a.substr(0, a.size() - 1);
  EXPECT_TRUE(config.Charger(noSlash));
  config.ChargerTexte("Id=Before\n");
  // A folder without a file, on a file system whose root has none either.
  struct Rootless : CConfiguration {
    std::string GetRacineLecteur(const std::string&) override { return ""; }
  } rootless;
  rootless.ChargerTexte("Id=Before\n");
  EXPECT_FALSE(rootless.Charger(empty));
  // A failed load leaves the entries read before untouched.
  EXPECT_EQ(rootless.GetId(), "Before");
}

TEST_F(ConfigEnv, WithoutAFileInTheFolderTheDriveRootsFileIsRead) {
  std::string drive = t.Dir("drive"), folder = t.Dir("drive/Courses/ANG10001");
  Write(drive + "CONFIGUR.CFG", "Id=Root\n");
  struct OnDrive : CConfiguration {
    std::string root;
    std::string GetRacineLecteur(const std::string&) override { return root; }
  } c;
  c.root = drive;
  EXPECT_TRUE(c.Charger(folder));
  EXPECT_EQ(c.GetId(), "Root");
  // The folder's own file comes first.
  Write(folder + "CONFIGUR.CFG", "Id=Own\n");
  EXPECT_TRUE(c.Charger(folder));
  EXPECT_EQ(c.GetId(), "Own");
}

TEST_F(ConfigEnv, TheDriveRootIsTheMountPointOfTheFolder) {
  struct Probe : CConfiguration {
    using CConfiguration::GetRacineLecteur;
  } c;
  std::string folder = t.Dir("deep/er");
  std::string root = c.GetRacineLecteur(folder);
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.back(), '/');
  // rfind with start position 0 can match at the beginning alone, so this asks whether the
  // folder's path starts with the root's path.
  EXPECT_EQ(fs::path(folder).lexically_normal().string().rfind(fs::path(root).lexically_normal().string(), 0), 0u)
      << root << " is not above " << folder;
  // The root is on the folder's file system and its parent is not (or it is "/").
  struct stat sf, sr, sp;
  ASSERT_EQ(::stat(folder.c_str(), &sf), 0);
  ASSERT_EQ(::stat(root.c_str(), &sr), 0);
  EXPECT_EQ(sf.st_dev, sr.st_dev);
  if (root != "/") {
    // root ends with a slash, so appending two dots names its parent; a different device number
    // there proves that the file system begins at root.
    ASSERT_EQ(::stat((root + "..").c_str(), &sp), 0);
    EXPECT_NE(sp.st_dev, sr.st_dev);
  }
  // A missing folder answers for its nearest existing parent; a Windows drive for the root.
  EXPECT_EQ(c.GetRacineLecteur(folder + "missing/more"), root);
  // The drive form is recognised from the text alone, with no such folder on the disk.
  EXPECT_EQ(c.GetRacineLecteur("D:\\Courses"), "D:\\");
}

// ---- Macros ----

struct MacroCase {
  const char* what;
  const char* file;
  const char* expected;  // GetNomApplication
};

class Macros : public ConfigEnv, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(Macros, ExpandInTheApplicationTitle) {
  const MacroCase& c = GetParam();
  config.ChargerTexte(c.file);
  EXPECT_EQ(config.GetNomApplication(), c.expected) << c.what;
}

// Trace of "a%xb%": the letter a is copied, the unknown %x gives nothing, b is copied and the lone
// percent at the end is dropped, leaving "ab". In "%w %v|%W" the blank before the bar belongs to
// the long version text. The expected 3.5 and 3.05.00 follow the project version and have to
// change with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Macros,
    ::testing::Values(MacroCase{"default", "", "Velisandro"},
                      MacroCase{"capitals and short version", "FormatName=%N (%s)\n", "VELISANDRO (3.5)"},
                      MacroCase{"a final percent is dropped", "FormatName=50%\n", "50"},
                      MacroCase{"double percent stays double", "FormatName=50%%\n", "50%%"},
                      MacroCase{"unknown macro vanishes", "FormatName=a%xb%\n", "ab"},
                      MacroCase{"name key", "FormatName=%n!\nName=Lab\n", "Lab!"},
                      MacroCase{"%a inside the title gives nothing", "FormatName=[%a]\n", "[]"},
                      MacroCase{"long version, text 4039", "FormatName=%w %v|%W\n", "Course 3.05.00 |COURSE"},
                      MacroCase{"no course: %c and %l give nothing", "FormatName=%c%l%C\n", ""}));

TEST_F(ConfigEnv, CourseMacrosAskTheOpenCourse) {
  struct Cours : CoursCourant {
    bool ouvert = true;
    bool IsOuvert() override { return ouvert; }
    std::string GetTitre() override { return "Travel 1"; }
    std::string GetCodeLangue() override { return "ANG"; }
  } cours;
  config.SetCoursCourant(&cours);
  config.ChargerTexte("FormatName=Lab\n");
  EXPECT_EQ(config.GetFormatTitle(), "Lab - Travel 1");
  // %l names the course's language in the interface's texts (text 4002 for ANG); %C is in capitals.
  EXPECT_EQ(config.RemplacerMacros("%C/%l"), "TRAVEL 1/English (UK)");
  cours.ouvert = false;
  // With the course closed its title is empty, but the name and the separator around it remain.
  EXPECT_EQ(config.GetFormatTitle(), "Lab - ");
  // cours is a local while config belongs to the fixture and lives longer, so the pointer is taken
  // back before the test ends.
  config.SetCoursCourant(nullptr);
}

TEST_F(ConfigEnv, VersionTextsComeFromTheProjectVersion) {
  // ms carries the major number; ls carries the minor number in its high 16 bits and the patch in
  // its low 16 bits. The long form pads both to two digits and ends with a blank, the short form
  // drops the patch and the padding.
  EXPECT_EQ(FormaterVersion({3, (5u << 16) | 5u}, false), "3.05.05 ");
  EXPECT_EQ(FormaterVersion({3, (5u << 16) | 5u}, true), "3.5");
  EXPECT_EQ(FormaterVersion({10, 0}, false), "10.00.00 ");
  VersionProduit v = VersionDuProgramme();
  EXPECT_EQ(v.ms, unsigned(PROJECT_MAJOR));
  EXPECT_EQ(v.ls, (unsigned(PROJECT_MINOR) << 16) | unsigned(PROJECT_PATCH));
  config.ChargerTexte("");
  EXPECT_EQ(config.GetTexteVersion(), "Course " + FormaterVersion(v, false));
  EXPECT_EQ(config.GetTexteVersionCourte(), "Course " + FormaterVersion(v, true));
  config.SetVersionProgramme(std::nullopt);
  EXPECT_EQ(config.GetVersionProgramme(true), "no version");
  config.ChargerTexte("FormatVersion=v%s\n");
  // The replacement text takes the place of %s, so "v" and "no version" are joined directly.
  EXPECT_EQ(config.GetTexteVersion(), "vno version");
}

TEST_F(ConfigEnv, AboutLinesFollowTheFileWithBuiltInReplacements) {
  config.ChargerTexte("Name=Lab\nAboutText2=\nAboutText3=ABSENT\nAboutText6=Six\nAboutText10=Ten\n");
  // One line is already present to show that GetAboutText appends and does not clear the vector.
  std::vector<std::string> lignes{"kept"};
  config.GetAboutText(lignes);
  ASSERT_EQ(lignes.size(), 7u);
  EXPECT_EQ(lignes[0], "kept");
  EXPECT_EQ(lignes[1], "Lab Course " + FormaterVersion(VersionDuProgramme(), false));
  // Line 2 is empty in the file: nothing. Line 3 says ABSENT: the built-in line.
  EXPECT_NE(lignes[2].find("copyright"), std::string::npos);
  EXPECT_NE(lignes[3].find("copyright"), std::string::npos);
  EXPECT_NE(lignes[4].find("protected by copyright"), std::string::npos);
  EXPECT_EQ(lignes[5], "Six");
  EXPECT_EQ(lignes[6], "Ten");
}

TEST_F(ConfigEnv, MessagesPutTheArgumentAtEveryAt) {
  // The inserted argument is not searched again; otherwise the "@s" inside "x@s" would be replaced
  // in turn.
  EXPECT_EQ(CConfiguration::FormaterArobase("@s and @s", "x@s"), "x@s and x@s");
  EXPECT_EQ(CConfiguration::FormaterMessage(10524, "Ver35"), "The profile of Ver35 is missing.");
  // Outside the merge, test mode is off whatever the command line said.
  EXPECT_FALSE(config.IsModeTest());
}
