// Media file names and the scan of the course folder, on folders whose names differ in case.
#include <gtest/gtest.h>

#include "CourseFixture.h"

using namespace coursetest;
using namespace coursefmt;

namespace {

// Locutions are also numbered through the whole course: question 1 holds 1 to 3, question 2 holds
// 4 and question 3 holds 5. Index 3 therefore means question 1, answer 2, locution 2 in the tests
// below. The last answer leads to 9, past the three questions.
const char* kThree = R"(
language ANG
level 1
number 1
question One
  answer 2
    locution First answer
  answer 3
    locution Second answer
    locution said twice
question Two
  answer 3
    locution Only
question Three
  answer 9
    locution End
)";

// A course folder made of the given files, and the course in it loaded.
struct Folder {
  // Declared first, so the temporary folder is destroyed last, after the course that points into
  // it.
  TempDir t;
  fs::path dir;
  CourseIndex c;
  explicit Folder(std::initializer_list<const char*> files, const std::string& description = kThree,
                  const char* name = "ANG10001") {
    dir = t.p / name;
    WriteBytes(dir / "cours.zq", Build(description));
    for (const char* f : files) Touch(dir / f);
    c.SetChemin((dir / "cours.zq").string());
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed load
    // is recorded and the test goes on.
    EXPECT_NE(c.Charger(), 0u);
  }
  // Joins the name exactly as spelled by the caller, which makes the comparisons below sensitive
  // to case.
  std::string Real(const char* rel) const { return (dir / rel).string(); }
};

}  // namespace

TEST(CourseMedia, Style2CourseWithOnlyLowerCaseNames) {
  // A name in style 2 is three digits for the question, one for the answer and one for the
  // locution: 00122 is question 1, answer 2, locution 2. Style 1 leaves out the last digit.
  Folder f({"locu/00111.wav", "locu/00121.wav", "locu/00122.wav", "question/001.wav", "reponse/0011.wav",
            "image/001.pcx", "image/003_512.pcx", "video/002.avi", "exercice/exercice.ini", "cours.hlp", "asr.res"});
  // Without forcing, the folder is still scanned here, because the built file carries no mark of
  // an earlier scan.
  EXPECT_TRUE(f.c.VerifierMedias(false));
  EXPECT_EQ(f.c.GetStyle(), 2);
  EXPECT_EQ(f.c.GetExtension(), 2);
  uint32_t a = f.c.GetMediasA();
  EXPECT_FALSE(a & kABit18);
  EXPECT_TRUE(a & kABit19);
  EXPECT_TRUE(a & kABit20);
  EXPECT_TRUE(a & kAVerifie);
  EXPECT_TRUE(a & kAExercices);
  EXPECT_TRUE(f.c.GetMediasB() & kBTrouve);
  EXPECT_TRUE(f.c.GetMediasB() & kBAide);
  EXPECT_EQ(f.c.GetTypeReco(), 2);

  // Names come back as the real files.
  EXPECT_EQ(f.c.GetFichierLocution(1, 1, 1), f.Real("locu/00111.wav"));
  EXPECT_EQ(f.c.GetFichierLocution(1, 2, 2), f.Real("locu/00122.wav"));
  EXPECT_EQ(f.c.GetFichierLocutionIndex(3), f.Real("locu/00122.wav"));
  // Indexes start at 1, so 0 names no locution and gives an empty string.
  EXPECT_EQ(f.c.GetFichierLocutionIndex(0), "");
  EXPECT_EQ(f.c.GetFichierQuestion(1), f.Real("question/001.wav"));
  EXPECT_EQ(f.c.GetFichierReponse(1, 1), f.Real("reponse/0011.wav"));
  EXPECT_EQ(f.c.GetFichierVideo(2), f.Real("video/002.avi"));
  // Question 1 has no video, while 0 and 4 lie outside the three questions; all of them give the
  // same empty answer.
  EXPECT_EQ(f.c.GetFichierVideo(1), "");
  EXPECT_EQ(f.c.GetFichierVideo(0), "");
  EXPECT_EQ(f.c.GetFichierVideo(4), "");
  EXPECT_EQ(f.c.GetFichierExercices(), f.Real("exercice/exercice.ini"));
  EXPECT_EQ(f.c.GetFichierAide(), f.Real("cours.hlp"));
  EXPECT_EQ(f.c.GetFichierReconnaissance(), f.Real("asr.res"));
  EXPECT_EQ(f.c.GetFichierImage(1, 1), f.Real("image/001.pcx"));
  // A picture in any one size counts: question 3 has only the 512 one.
  EXPECT_TRUE(f.c.ExisteImage(3));
  EXPECT_FALSE(f.c.ExisteImage(2));
  // A missing file keeps the spelling of the course, below the real folder.
  EXPECT_EQ(f.c.GetFichierQuestion(2), f.Real("question/002.WAV"));
  EXPECT_EQ(f.c.GetFichierLocution(3, 1, 1), f.Real("locu/00311.WAV"));
}

TEST(CourseMedia, NoLocutionSoundLeavesStyleAndExtensionUnknown) {
  Folder f({});
  EXPECT_FALSE(f.c.VerifierMedias(false));
  EXPECT_EQ(f.c.GetStyle(), 0);
  EXPECT_EQ(f.c.GetExtension(), 0);
  EXPECT_EQ(f.c.GetMediasA() & (kABit18 | kABit19 | kABit20), kABit18 | kABit19 | kABit20);
  EXPECT_FALSE(f.c.GetMediasA() & kAVerifie);
  // Without a known style the number of digits is unknown, so no locution name can be built.
  EXPECT_EQ(f.c.GetFichierLocution(1, 1, 1), "");
  EXPECT_EQ(f.c.GetFichierLocutionIndex(1), "");
  std::string q = f.c.GetFichierQuestion(1);
  // A question name does not depend on the style, so it is still given, with question marks in
  // place of the unknown extension.
  EXPECT_EQ(q, f.Real("QUESTION/001.???"));
  EXPECT_EQ(f.c.GetFichierExercices(), "");
  EXPECT_EQ(f.c.GetFichierAide(), "");
  EXPECT_EQ(f.c.GetFichierImage(1), "");
  // Nothing was found, so the next request scans again and sees the new file.
  Touch(f.dir / "LOCU" / "0011.AUD");
  // The file found was 0011.AUD, yet 0012.AUD is returned: the scan settles style and extension,
  // and the name is built from them without asking that this sound exist.
  EXPECT_EQ(f.c.GetFichierLocution(1, 2, 7), f.Real("LOCU/0012.AUD")) << "style 1 ignores the locution";
  EXPECT_EQ(f.c.GetStyle(), 1);
  EXPECT_EQ(f.c.GetExtension(), 1);
  EXPECT_TRUE(f.c.GetMediasA() & kAVerifie);
}

TEST(CourseMedia, ExtensionsAreTriedInOrder) {
  struct Case {
    std::vector<const char*> files;
    int style, extension;
  };
  // AUD is tried before WAV and WAV before BM1, which decides the third case. All extensions are
  // tried in the current style before the other style, so 0011.BM1 beats 00111.AUD.
  const Case cases[] = {
      {{"LOCU/0011.WAV"}, 1, 2},
      {{"LOCU/0011.BM1"}, 1, 3},
      {{"LOCU/0011.aud", "LOCU/0011.bm1"}, 1, 1},
      // The current style (1 at first) wins over the other one.
      {{"LOCU/00111.AUD", "LOCU/0011.BM1"}, 1, 3},
      {{"LOCU/00111.BM1"}, 2, 3},
  };
  for (const Case& k : cases) {
    TempDir t;
    WriteBytes(t.p / "cours.zq", Build(kThree));
    for (const char* file : k.files) Touch(t.p / file);
    CourseIndex c;
    c.SetChemin((t.p / "cours.zq").string());
    ASSERT_NE(c.Charger(), 0u);
    EXPECT_TRUE(c.VerifierMedias());
    EXPECT_EQ(c.GetStyle(), k.style) << k.files[0];
    EXPECT_EQ(c.GetExtension(), k.extension) << k.files[0];
    // Bits 18-20 change only when the other style was taken: 19 and 20 for style 2.
    EXPECT_EQ((c.GetMediasA() >> 18) & 7, k.style == 2 ? 6u : 0u) << k.files[0];
  }
}

TEST(CourseMedia, AStoredScanIsTrusted) {
  // The media bits travel in the file: with the scan bit set, the folder is not looked at.
  Folder f({"LOCU/00111.WAV"}, R"(
style 1
extension AUD
scanned yes
exercises yes
question One
  media video picture-512
  answer 2
    locution A
)");
  EXPECT_TRUE(f.c.VerifierMedias(false));
  EXPECT_EQ(f.c.GetStyle(), 1);
  // The name follows the stored bits, although no such file is in the folder.
  EXPECT_EQ(f.c.GetFichierLocution(1, 1, 1), f.Real("LOCU/0011.AUD"));
  EXPECT_NE(f.c.GetFichierVideo(1), "");
  EXPECT_NE(f.c.GetFichierImage(1), "");
  EXPECT_NE(f.c.GetFichierExercices(), "");
  // Forcing scans the folder.
  EXPECT_TRUE(f.c.VerifierMedias(true));
  EXPECT_EQ(f.c.GetStyle(), 2);
  EXPECT_EQ(f.c.GetExtension(), 2);
  EXPECT_EQ(f.c.GetFichierVideo(1), "");
  EXPECT_EQ(f.c.GetFichierExercices(), "");
}

TEST(CourseMedia, PictureChoiceByScreenClass) {
  std::string d = "question Q1\n  answer 2\n    locution a\n";
  // Questions 2 to 6 need no answers, since only question 1 has a locution sound for the scan to
  // find.
  for (int q = 2; q <= 6; ++q) d += "question Q" + std::to_string(q) + "\n";
  // Question 2 has all three sizes, 4 only the plain one, 5 only the 320 one, and 1, 3 and 6 have
  // none. Each gap tests one step of the fallback.
  Folder f({"LOCU/0011.WAV", "IMAGE/002_320.PCX", "IMAGE/002.PCX", "IMAGE/002_512.PCX", "IMAGE/004.PCX",
            "IMAGE/005_320.PCX"},
           d);
  struct Case {
    int q, cls;
    const char* expected;  // "" none
  };
  // The size for the class is tried first, then another size of the same question, then earlier
  // questions and last the later ones. For question 6 in class 3, question 5 is the nearest with a
  // picture, and its 320 size is taken for want of a 512 one.
  const Case cases[] = {
      {2, 1, "IMAGE/002_320.PCX"},
      {2, 2, "IMAGE/002.PCX"},
      {2, 3, "IMAGE/002_512.PCX"},
      {2, 0, "IMAGE/002_320.PCX"},  // the course's own class: 1 at 640 pixels
      {2, 7, "IMAGE/002_512.PCX"},  // above 3 counts as 3
      {4, 1, "IMAGE/004.PCX"},      // only the plain picture
      {5, 2, "IMAGE/005_320.PCX"},
      {3, 1, "IMAGE/002_320.PCX"},  // none: the nearest earlier question
      {6, 3, "IMAGE/005_320.PCX"},
      {1, 3, "IMAGE/002_512.PCX"},  // none before: the nearest later one
      {7, 1, ""},                   // above the question count
  };
  for (const Case& k : cases) {
    // An empty expectation must stay empty: passed through Real it would become the path of the
    // course folder.
    std::string want = *k.expected ? f.Real(k.expected) : "";
    EXPECT_EQ(f.c.GetFichierImage(k.q, k.cls), want) << k.q << " class " << k.cls;
  }
}

TEST(CourseMedia, RecognitionKindsAndVocabularies) {
  struct Case {
    const char* file;
    int kind;
  };
  for (Case k : {Case{"ASR32.RES", 3}, Case{"asr.res", 2}, Case{"VOCABS/001.VOC", 1}, Case{"nothing", 0}}) {
    Folder f({"LOCU/0011.WAV", k.file});
    // The call without a kind uses the one found in the folder, so it must give the same name as
    // the call that states it.
    EXPECT_EQ(f.c.GetFichierVocabulaire(1, 1, 1), f.c.GetFichierVocabulaire(1, 1, 1, k.kind));
    EXPECT_EQ(f.c.GetTypeReco(), k.kind) << k.file;
  }
  Folder s1({"LOCU/0011.WAV"});
  // Kind 1 names a vocabulary file, while kinds 2 and 3 name an entry by its digits. In style 1
  // kind 1 has one file per question, kind 2 adds the answer and kind 3 adds the locution too. Any
  // other kind gives nothing.
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 2, 2, 1), s1.Real("VOCABS/001.VOC"));
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 2, 2, 2), "0012");
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 2, 2, 3), "00122");
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 2, 2, 4), "");
  EXPECT_EQ(s1.c.GetFichierVocabulaire(4, 1, 1, 2), "") << "question out of range";
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 0, 1, 2), "");
  EXPECT_EQ(s1.c.GetFichierVocabulaire(1, 1, 0, 2), "");
  EXPECT_EQ(s1.c.GetFichierVocabulaireIndex(3, 2), "0012");
  EXPECT_EQ(s1.c.GetFichierVocabulaireIndex(99, 2), "");
  // The path is given although the folder holds no such file: a stated kind yields the expected
  // name, not proof that it exists.
  EXPECT_EQ(s1.c.GetFichierReconnaissance(3), s1.Real("ASR32.RES"));
  EXPECT_EQ(s1.c.GetFichierReconnaissance(1), s1.Real("VOCABS/001.VOC"));
  EXPECT_EQ(s1.c.GetFichierReconnaissance(4), "");
  Folder s2({"LOCU/00111.WAV"});
  // With a kind given the builders do not scan: the scan tells the style first.
  EXPECT_TRUE(s2.c.VerifierMedias());
  // In style 2 kinds 1 and 2 are one digit finer than in style 1: the vocabulary file is per
  // answer, and the entry includes the locution.
  EXPECT_EQ(s2.c.GetFichierVocabulaire(1, 2, 2, 1), s2.Real("VOCABS/0012.VOC"));
  EXPECT_EQ(s2.c.GetFichierVocabulaire(1, 2, 2, 2), "00122");
}

TEST(CourseMedia, ExtensionNames) {
  const char* names[] = {"???", "AUD", "WAV", "BM1", "???"};
  // Numbers 1 to 3 have a name. 0 and anything outside that range give the question marks, so
  // callers need no range check of their own.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(CourseIndex::GetNomExtension(i), names[i]);
  EXPECT_EQ(CourseIndex::GetNomExtension(-1), "???");
}

TEST(CourseMedia, DeepFoldersKeepTheirWholePath) {
  TempDir t;
  fs::path dir = t.p;
  while (dir.string().size() < 400) dir /= "Some-Long-Folder-Name";
  dir /= "ANG10001";
  WriteBytes(dir / "cours.zq", Build(kThree));
  Touch(dir / "locu" / "0011.wav");
  CourseIndex c;
  c.SetChemin((dir / "cours.zq").string());
  ASSERT_NE(c.Charger(), 0u);
  // The real lower-case names must be found below more than 400 characters of path, with nothing
  // cut on the way.
  EXPECT_EQ(c.GetFichierLocution(1, 1, 1), (dir / "locu" / "0011.wav").string());
}

TEST(CourseMedia, ACourseWithoutQuestionsNeverScans) {
  Folder f({"LOCU/0011.WAV"}, "language ANG\n");
  // The scan looks for the sound of a first locution. With no question there is none to look for,
  // so even a forced scan returns false and the sound in the folder is ignored.
  EXPECT_FALSE(f.c.VerifierMedias(true));
  EXPECT_EQ(f.c.GetStyle(), 0);
}
