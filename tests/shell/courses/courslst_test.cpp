/*
 * Tests the list of courses built by scanning root folders, with the summaries and language
 * entries it holds. The tests write small courses to disk, call Construire or the constructor that
 * takes roots, and read the result through selections, searches and the language accessors.
 * Reading an unreadable course file is retried with waits, so the fixture installs a clock whose
 * waits pass at once and a recorder for the message that follows. The tests at the end use
 * CResumeCours alone and check its archived form byte by byte.
 */
#include <gtest/gtest.h>

#include "platform/archive/Archive.h"
#include "platform/archive/Stream.h"
#include "shell/courses/CoursLst.h"
#include "tests/shell/courses/Fixtures.h"

using namespace coursestest;

namespace {

// Order is kept, because the tests check the sorting along with the content.
std::vector<std::string> Names(const std::vector<CResumeCours*>& v) {
  std::vector<std::string> n;
  for (auto* r : v) n.push_back(r->GetNom());
  return n;
}

std::vector<std::string> Names(const CCoursLst& l) {
  std::vector<std::string> n;
  for (auto* r : l.GetResumes()) n.push_back(r->GetNom());
  return n;
}

std::vector<int> Levels(const CLangueRsm& l) {
  std::vector<int> v;
  for (int i = 0; i < l.GetNbNiveaux(); ++i) v.push_back(l.GetAt(i));
  return v;
}

class CourseListTest : public ::testing::Test {
 protected:
  // The clock is installed as a pointer to a member, so TearDown has to take it out before the
  // fixture is destroyed.
  void SetUp() override { base::SetClock(&clock); }
  void TearDown() override { base::SetClock(nullptr); }
  TempDir t;
  InstantClock clock;
  Messages messages;
};

}  // namespace

TEST_F(CourseListTest, OnlyEightCharacterFoldersOfThreeLettersAndFiveDigitsAreCourses) {
  std::string root = t.Dir("root");
  MakeCourse(root, "XYZ20003");
  MakeCourse(root, "XYZ10001");
  MakeCourse(root, "1YZ10002");   // starts with a digit
  MakeCourse(root, "XYZ1000");    // seven characters
  MakeCourse(root, "XYZ100011");  // nine characters
  MakeCourse(root, "XY310001");   // a digit among the letters
  MakeCourse(root, "XYZ1000A");   // a letter among the digits
  Write(root + "XYZ10005", "a file with a course name");
  // A link to a course folder elsewhere is a course; a link to a file is not.
  MakeCourse(t.Dir("elsewhere"), "XYZ30001");
  fs::create_directory_symlink(t / "elsewhere/XYZ30001", root + "XYZ30001");
  fs::create_symlink(root + "XYZ10005", root + "XYZ10006");
  // With and without the trailing separator, and written with backslashes.
  std::string bare = root.substr(0, root.size() - 1);
  std::string backslashed = bare;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  // A root is kept as given, with a separator added where it lacks one. The added one follows the
  // style already used, so a root written with backslashes ends in a backslash.
  struct Case {
    std::string given, kept;
  } cases[] = {{root, root}, {bare, root}, {backslashed, backslashed + "\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CCoursLst list;
    EXPECT_TRUE(list.Construire({c.given}));
    // The result is sorted although the folders were made in another order. XYZ30001 came in
    // through its folder link; XYZ10006 links to a file and is absent.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"XYZ10001", "XYZ20003", "XYZ30001"}));
    ASSERT_EQ(list.GetResumes().size(), 3u);
    EXPECT_EQ(list.GetResumes()[0]->GetRacine(), c.kept);
    EXPECT_EQ(list.GetResumes()[1]->GetTitre(), "Title");
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CourseListTest, NameTestTable) {
  // Several refused names are eight bytes long, such as ".NG10001" and the one starting with byte
  // E9, so they fail on the kind of character and not on the length. Letters may be of either
  // case.
  struct Case {
    const char* name;
    bool course;
  } cases[] = {{"ANG10001", true}, {"ang10001", true}, {"FRA99999", true}, {"AN110001", false},
               {"ANG1000", false}, {"ANG100010", false}, {".NG10001", false}, {"ANG1000x", false},
               {"", false},        {"\xE9NG10001", false}};
  for (const Case& c : cases) EXPECT_EQ(CCoursLst::IsNomDossierCours(c.name), c.course) << c.name;
}

TEST_F(CourseListTest, SummaryHoldsTheFolderAndTheHeaderTitles) {
  std::string root = t.Dir("root");
  MakeCourse(root, "FRA20012", "Au marché");
  WriteCourse(root + "ANG10001", Read(COURSE_DEMO_DESCRIPTION));
  CCoursLst list({root});
  // The search ignores case. The name splits into FRA, level 2 and number 0012, which is read as
  // 12 and padded to four digits again by GetNom.
  CResumeCours* fra = list.ChercherCours("fra20012");
  ASSERT_NE(fra, nullptr);
  EXPECT_EQ(fra->GetRacine(), root);
  EXPECT_EQ(fra->GetLangue(), "FRA");
  EXPECT_EQ(fra->GetNiveau(), 2);
  EXPECT_EQ(fra->GetNumero(), 12);
  EXPECT_EQ(fra->GetNom(), "FRA20012");
  EXPECT_EQ(fra->GetTitre(), "Au march\xE9");  // the course's code page
  EXPECT_EQ(fra->GetTitreLong(), "The course Au march\xE9");
  EXPECT_EQ(fra->GetOrigine(), 1);
  EXPECT_EQ(fra->GetIndexLangue(), 17);
  EXPECT_TRUE(fra->IsSupporte());
  EXPECT_TRUE(fra->IsValide());
  CResumeCours* demo = list.ChercherCours("ANG10001");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->GetTitre(), "At the caf\xE9");
  EXPECT_EQ(demo->GetTitreLong(), "Ordering a drink and paying at a caf\xE9");
}

TEST_F(CourseListTest, LanguageIndexAndSupportComeFromTheLanguageTable) {
  std::string root = t.Dir("root");
  // The index is the language's position in the table and 0 for a code it does not hold. Being
  // unknown does not make a course unsupported: QQQ has index 0 and is still supported, while ARA
  // is known and is not.
  MakeCourse(root, "ARA10001");  // right to left: not shown by default
  MakeCourse(root, "JPN10001");
  MakeCourse(root, "QQQ10001");  // a code the table does not hold
  CCoursLst list({root});
  struct Case {
    const char* name;
    int index;
    bool supported;
  } cases[] = {{"ARA10001", 2, false}, {"JPN10001", 24, true}, {"QQQ10001", 0, true}};
  for (const Case& c : cases) {
    CResumeCours* r = list.ChercherCours(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->GetIndexLangue(), c.index) << c.name;
    EXPECT_EQ(r->IsSupporte(), c.supported) << c.name;
  }
}

TEST_F(CourseListTest, ATitleCutInHalfACharacterGetsABlank) {
  std::string root = t.Dir("root");
  // In the Japanese code page byte 82 opens a two-byte character. At the end of a title its second
  // byte is missing, and a blank takes that place. In the long title 88 9F is a whole character
  // and only the 82 after it is completed.
  WriteCourse(root + "JPN10001", "language JPN\nlevel 1\nnumber 1\nshort-title ab\\x82\nlong-title \\x88\\x9F\\x82\n"
                                 "question q\n  answer 2\n    locution l\n");
  CCoursLst list({root});
  CResumeCours* r = list.ChercherCours("JPN10001");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetTitre(), "ab\x82 ");
  EXPECT_EQ(r->GetTitreLong(), "\x88\x9F\x82 ");
}

TEST_F(CourseListTest, EnglishCoursesComeFirstThenTheOthersByName) {
  std::string root = t.Dir("root");
  for (const char* n : {"FRA10001", "ANG20001", "ALL10001", "ang10002", "FRA10003", "ESP10002"}) MakeCourse(root, n);
  CCoursLst list({root});
  // The sort ignores case, as ang10002 stands before ANG20001, but the summary keeps the folder's
  // own spelling. ALL10001 would come first by name alone; the English courses go ahead of it.
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"ang10002", "ANG20001", "ALL10001", "ESP10002", "FRA10001", "FRA10003"}));
}

TEST_F(CourseListTest, ACourseInTwoRootsGivesOneSummaryFromTheFirstRoot) {
  std::string a = t.Dir("a"), b = t.Dir("b");
  MakeCourse(a, "ANG10001", "From a");
  MakeCourse(b, "ang10001", "From b");
  MakeCourse(b, "ANG10002", "Only b");
  // Both orders are tried, so the winner depends on the order of the roots and not on their names
  // or on the case of the folder.
  for (bool aFirst : {true, false}) {
    CCoursLst list(aFirst ? std::vector<std::string>{a, b} : std::vector<std::string>{b, a});
    ASSERT_EQ(list.GetResumes().size(), 2u);
    CResumeCours* r = list.ChercherCours("ANG10001");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetTitre(), aFirst ? "From a" : "From b");
    EXPECT_EQ(r->GetRacine(), aFirst ? a : b);
    ASSERT_EQ(list.GetNbLangues(), 1);
    // Two courses and a duplicate, all of level 1, still give the level once.
    EXPECT_EQ(Levels(*list.GetLangue(0)), (std::vector<int>{1}));
  }
}

TEST_F(CourseListTest, MissingRootsAreSkipped) {
  std::string a = t.Dir("a");
  MakeCourse(a, "ANG10001");
  // An empty string counts as a missing root and is skipped without a message, like a path that
  // does not exist.
  CCoursLst list({t / "none", "", a, t / "none/deeper"});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ANG10001"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CourseListTest, SelectionByLanguageAndLevel) {
  std::string root = t.Dir("root");
  for (const char* n : {"FRA10001", "FRA10002", "FRA20001", "ESP10001", "ANG30001"}) MakeCourse(root, n);
  CCoursLst list;
  EXPECT_TRUE(list.Selectionner("", 0).empty());  // not built
  EXPECT_EQ(list.ChercherCours("FRA10001"), nullptr);
  EXPECT_EQ(list.GetNbLangues(), 0);
  ASSERT_TRUE(list.Construire({root}));
  struct Case {
    const char* language;
    int level;
    std::vector<std::string> names;
  } cases[] = {
      {"", 0, {"ANG30001", "ESP10001", "FRA10001", "FRA10002", "FRA20001"}},
      {"fra", 0, {"FRA10001", "FRA10002", "FRA20001"}},
      {"", 1, {"ESP10001", "FRA10001", "FRA10002"}},
      {"FRA", 2, {"FRA20001"}},
      {"ESP", 2, {}},
      {"ITA", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(list.Selectionner(c.language, c.level)), c.names) << c.language << c.level;
  // Compares pointers: search and selection hand out the same summary object, so marking it
  // invalid through one shows in the other.
  EXPECT_EQ(list.ChercherCours("esp10001"), list.Selectionner("ESP", 1).at(0));
  EXPECT_EQ(list.ChercherCours("ESP10009"), nullptr);
  // A summary that is no longer valid is never handed out.
  list.ChercherCours("FRA10002")->SetValide(false);
  EXPECT_EQ(Names(list.Selectionner("FRA", 1)), (std::vector<std::string>{"FRA10001"}));
  EXPECT_EQ(list.ChercherCours("FRA10002"), nullptr);
}

TEST_F(CourseListTest, LanguagesSortedByCodeWithTheirLevels) {
  std::string root = t.Dir("root");
  for (const char* n : {"FRA20001", "FRA10002", "FRA10001", "ESP10001"}) MakeCourse(root, n);
  CCoursLst list({root});
  ASSERT_EQ(list.GetNbLangues(), 2);
  EXPECT_EQ(list.GetLangue(0)->GetNom(), "ESP");
  EXPECT_EQ(Levels(*list.GetLangue(0)), (std::vector<int>{1}));
  EXPECT_EQ(list.GetLangue(1)->GetNom(), "FRA");
  EXPECT_EQ(Levels(*list.GetLangue(1)), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.GetLangue(1)->GetAt(2), 0);  // index equal to the count
  EXPECT_EQ(list.GetLangue(1)->GetAt(-1), 0);
  EXPECT_EQ(list.GetLangue(2), nullptr);
  EXPECT_EQ(list.GetLangue(-1), nullptr);
  EXPECT_EQ(list.ChercherLangue("fra"), list.GetLangue(1));
  EXPECT_EQ(list.ChercherLangue("ITA"), nullptr);

  // Takes away one level of a language. When the last level goes the language entry goes with it,
  // so it is looked up again each time here instead of keeping a pointer.
  list.RetirerLangue("fra", 1);
  EXPECT_EQ(Levels(*list.ChercherLangue("FRA")), (std::vector<int>{2}));
  list.RetirerLangue("FRA", 3);  // not there: nothing changes
  EXPECT_EQ(Levels(*list.ChercherLangue("FRA")), (std::vector<int>{2}));
  list.RetirerLangue("FRA", 2);
  EXPECT_EQ(list.ChercherLangue("FRA"), nullptr);
  EXPECT_EQ(list.GetNbLangues(), 1);
}

TEST(CourseLanguageEntry, LevelsStayAscendingWithoutDuplicates) {
  CLangueRsm l("ANG");
  for (int16_t n : {3, 1, 2, 3, 1, 9}) l.Ajouter(n);
  EXPECT_EQ(Levels(l), (std::vector<int>{1, 2, 3, 9}));
  // Retirer returns true only when it has emptied the entry. An absent level (4) and a removal
  // that leaves others both give false; 9 is the last one left and gives true.
  EXPECT_FALSE(l.Retirer(4));
  EXPECT_FALSE(l.Retirer(2));
  EXPECT_FALSE(l.Retirer(1));
  EXPECT_FALSE(l.Retirer(3));
  EXPECT_TRUE(l.Retirer(9));
  EXPECT_EQ(l.GetNbNiveaux(), 0);
  EXPECT_EQ(l.GetAt(0), 0);
}

TEST_F(CourseListTest, AnUnreadableCourseFileStopsTheBuildAfterTenSecondsOfRetries) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
  } cases[] = {
      {"no course file", [](const std::string& f) { fs::create_directories(f); }},
      {"not a course file", [](const std::string& f) { Write(f + "/cours.zq", std::string(300, 'x')); }},
      {"cut short",
       [](const std::string& f) {
         base::Bytes b = mkcourse::Encode(mkcourse::LireDescription(Description("ANG10002", "T")));
         // A valid course cut to its first 100 bytes, so the file begins correctly and fails only
         // further on.
         b.resize(100);
         WriteBytes(f + "/cours.zq", b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string root = d.Dir("root");
    MakeCourse(root, "ANG10001");
    c.make(root + "ANG10002");
    MakeCourse(root, "ANG10003");
    MakeCourse(root, "FRA10001");
    messages.shown.clear();
    // A new clock for each row, so the waits are counted from zero.
    InstantClock waits;
    base::SetClock(&waits);
    CCoursLst list;
    // True, because ANG10001 was read before the build stopped; the next test but one has no such
    // course and gets false.
    EXPECT_TRUE(list.Construire({root}));
    // Put back before the checks, because `waits` ends with this turn of the loop and an ASSERT
    // may leave the test early.
    base::SetClock(&clock);
    // 99 waits of 100 ms make 9900 ms, as 100 tries with a wait between each two would.
    EXPECT_EQ(waits.sleeps(), 99);
    EXPECT_EQ(waits.NowMs(), 9900);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].numero, 4719u);
    EXPECT_EQ(messages.shown[0].style, unsigned(msgbox::MB_OK));
    EXPECT_EQ(messages.shown[0].texte, "This course file cannot be read; you can choose another course: " + root + "ANG10002/cours.zq");
    // The courses sorted before it stay; the rest are not examined.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"ANG10001"}));
    EXPECT_TRUE(list.IsConstruite());
  }
}

TEST_F(CourseListTest, ACourseFileThatAppearsDuringTheRetriesIsRead) {
  std::string root = t.Dir("root");
  MakeCourse(root, "ANG10001");
  fs::create_directories(root + "ANG10002");
  clock.OnSleep([&](int n) {
    // The course is written inside the fifth wait, so the try after it succeeds and no sixth wait
    // follows.
    if (n == 5) MakeCourse(root, "ANG10002", "Late");
  });
  CCoursLst list({root});
  EXPECT_EQ(clock.sleeps(), 5);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ANG10001", "ANG10002"}));
  EXPECT_EQ(list.ChercherCours("ANG10002")->GetTitre(), "Late");
}

TEST_F(CourseListTest, AFirstUnreadableCourseLeavesABuiltEmptyList) {
  std::string root = t.Dir("root");
  fs::create_directories(root + "ANG10001");
  CCoursLst list;
  // Nothing could be read, so the result is false, yet the list counts as built. That sets it
  // apart from a first build that finds no course at all, after which IsConstruite is false.
  EXPECT_FALSE(list.Construire({root}));
  EXPECT_TRUE(list.IsConstruite());
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(list.Selectionner("", 0).empty());
}

TEST_F(CourseListTest, RebuildingEmptiesFirstAndARebuildWithoutCoursesStaysBuiltAndEmpty) {
  std::string a = t.Dir("a"), empty = t.Dir("empty");
  MakeCourse(a, "ANG10001");
  MakeCourse(a, "FRA10001");
  CCoursLst list;
  EXPECT_FALSE(list.Construire({empty}));
  EXPECT_FALSE(list.IsConstruite());
  EXPECT_TRUE(list.Construire({a}));
  // The second build over the same root must not double the entries, which holds because the list
  // is emptied first.
  EXPECT_TRUE(list.Construire({a}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ANG10001", "FRA10001"}));
  EXPECT_EQ(list.GetNbLangues(), 2);
  EXPECT_FALSE(list.Construire({empty}));
  // The build found nothing, but the list had been built earlier and keeps that state, unlike the
  // first call above.
  EXPECT_TRUE(list.IsConstruite());
  EXPECT_TRUE(list.Selectionner("", 0).empty());
  EXPECT_EQ(list.GetNbLangues(), 0);
  EXPECT_TRUE(list.Vider());
}

TEST(CourseSummary, DefaultSummaryIsEmpty) {
  CResumeCours r;
  EXPECT_EQ(r.GetRacine(), "");
  EXPECT_EQ(r.GetNom(), "");
  EXPECT_EQ(r.GetTitre(), "");
  EXPECT_EQ(r.GetNiveau(), 0);
  EXPECT_EQ(r.GetOrigine(), 0);
  EXPECT_FALSE(r.IsValide());
  EXPECT_FALSE(r.IsSupporte());
  // Archives find a class by its stored name, so the class must be registered under exactly this
  // text.
  EXPECT_EQ(archive::Registry::Instance().Find("CResumeCours"), &CResumeCours::classInfo);
  EXPECT_EQ(CResumeCours::classInfo.StoredSchema(), 0);
}

TEST(CourseSummary, ArchiveFormAndItsReadingBack) {
  CResumeCours r("/srv/c/", "FRA", 2, 37, "Court", "Long title");
  r.SetValide(true);
  archive::MemoryStream stream;
  {
    // The inner block ends the archive before the stream's bytes are looked at.
    archive::Archive ar(stream, archive::Archive::store);
    r.Serialize(ar);
  }
  // Storing clears the validity flag, and the flag is not among the bytes written.
  EXPECT_FALSE(r.IsValide());
  // Each text is preceded by its length: 7 for "/srv/c/", 3 for FRA, 5 for Court, 10 for the long
  // title. Numbers take two bytes, low byte first, so 37 is 25 00. Parts with zero bytes need an
  // explicit size, and "\x03" is split from "FRA" because F would be read as another hex digit.
  const std::string expected = std::string("\x07/srv/c/\x03" "FRA", 12) + std::string("\x02\x00\x25\x00", 4) +
                               "\x05" "Court" "\x0A" "Long title" + std::string("\x01\x00", 2);
  const base::Bytes& bytes = stream.Data();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  stream.Seek(0, archive::Stream::begin);
  CResumeCours back;
  // Set beforehand so that the check at the end proves that loading clears the flag too.
  back.SetValide(true);
  {
    archive::Archive ar(stream, archive::Archive::load);
    back.Serialize(ar);
  }
  EXPECT_EQ(back.GetRacine(), "/srv/c/");
  EXPECT_EQ(back.GetNom(), "FRA20037");
  EXPECT_EQ(back.GetTitre(), "Court");
  EXPECT_EQ(back.GetTitreLong(), "Long title");
  EXPECT_EQ(back.GetOrigine(), 1);
  // Index and support are not in the stored bytes; they are worked out again from the language
  // code when the summary is loaded.
  EXPECT_EQ(back.GetIndexLangue(), 17);
  EXPECT_TRUE(back.IsSupporte());
  EXPECT_FALSE(back.IsValide());
}

TEST(CourseSummary, ACutArchiveFailsAsAFileError) {
  CResumeCours r("/srv/c/", "FRA", 2, 37, "Court", "Long title");
  archive::MemoryStream stream;
  {
    archive::Archive ar(stream, archive::Archive::store);
    r.Serialize(ar);
  }
  // Three bytes less removes the closing number and the last letter of the long title, so its
  // stored length of 10 promises more than the stream holds.
  base::Bytes cut(stream.Data().begin(), stream.Data().end() - 3);
  archive::MemoryStream shorter(cut, "summary");
  CResumeCours back;
  archive::Archive ar(shorter, archive::Archive::load);
  EXPECT_THROW(back.Serialize(ar), base::FileException);
}
