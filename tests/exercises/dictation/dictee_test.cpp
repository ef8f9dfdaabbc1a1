// A dictation sentence read from a course and its exercise file, checked, kept in an archive.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "coursedata/config/Preferences.h"
#include "exercises/dictation/UneDictee.h"
#include "platform/archive/Archive.h"
#include "screens/msgbox/Information.h"
#include "speech/signal/WaveFile.h"
#include "speech/sound/CSound.h"
#include "tests/coursedata/course/CourseFixture.h"

using namespace coursetest;

namespace {

// Runs CUneDictee against a small course and exercise file written to a temporary folder. The
// fixture builds this text into a course, loads it and records the messages shown. A sentence is
// then loaded from a part value, which selects the sound and perhaps a course text, and from a
// section and part of the exercise file, which add further answers. The later tests check typed
// texts against those answers, store and reload the state, and play the sound. Course text comes
// first in the answer list, so the expected indexes depend on that order.
const char* kCours = R"(
language FRA
level 1
number 3
style 2
extension WAV
question Bonjour, qui est là ?
  answer 2
    locution C'est moi.
      message Entrez donc !
    locution Je suis en avance.
  answer 2
    locution Personne.
question Au revoir.
  answer 3
    locution A demain.
)";

// The exercise file: section 1 has answers for PART1 and PART2; PART3 stops at an empty TEXT2.
const char* kEnf =
    "{001}\n"
    "[Type7]\n"
    "PART1=001Q\n"
    "[PART1]\n"
    "TEXT1=  Bonjour, qui est l\xE0 ?  \n"
    "TEXT2=Bonjour qui est la\n"
    "[PART2]\n"
    "TEXT1=Ce n'est que moi.\n"
    "[PART3]\n"
    "TEXT1=un\n"
    "TEXT2=\n"
    "TEXT3=trois\n"
    "{002}\n"
    "[PART1]\n"
    "TEXT1=ailleurs\n";

// Question 1 gets its sound files and question 2 gets none, so the 002Q loads below also show that
// a course text is served without a sound on disk.
class DicteeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = t.p / "FRA10003";
    WriteBytes(dir / "cours.zq", Build(kCours));
    for (const char* f : {"question/001.wav", "reponse/0011.wav", "locu/00111.wav", "locu/00112.wav"}) Touch(dir / f);
    fs::create_directories(dir / "EXERCICE");
    std::ofstream(dir / "EXERCICE" / "Type7.enf", std::ios::binary) << kEnf;
    // The course file and its sounds are on disk before the path is set, the course loaded and the
    // media checked. A course that fails to load ends the setup here, so no test runs on an empty
    // one.
    cours.SetChemin((dir / "cours.zq").string());
    ASSERT_NE(cours.Charger(), 0u);
    cours.VerifierMedias(false);
    enf = (dir / "EXERCICE" / "Type7.enf").string();
    // Messages are kept in montres and answered with 1, so tests can count them. The lambda holds
    // this, which is why TearDown must remove it before the fixture goes.
    SetRepondeurMessages([this](const MessageMontre& m) {
      montres.push_back(m);
      return 1;
    });
  }
  // Both hooks are global and may hold pointers into this fixture. Left in place, they would be
  // called by a later test after the fixture is destroyed.
  void TearDown() override {
    SetRepondeurMessages({});
    CUneDictee::SetFournisseurCours({});
  }
  // Writes 2205 zero samples at 22050 Hz, a tenth of a second of silence: enough for a valid file
  // whose content does not matter.
  void Wav(const std::string& nom) {
    fs::create_directories(dir / "EXERCICE" / "WAV");
    wave::WriteWavePcm16((dir / "EXERCICE" / "WAV" / nom).string(), 22050, std::vector<int16_t>(2205, 0));
  }

  TempDir t;
  fs::path dir;
  CourseIndex cours;
  std::string enf;
  std::vector<MessageMontre> montres;
};

// One part value with its expected outcome. When charge is false, both the sound and the answers
// must stay empty.
struct CasPartie {
  const char* partie;
  bool charge;
  const char* son;  // relative to the course folder; "" none
  std::vector<std::string> reponses;
};

// The value is a three-digit question number, a form letter, then one digit for R or two for L:
// 001L12 is question 1, answer 1, locution 2. The exercise file named here does not exist, so the
// answers can come from the course alone.
TEST_F(DicteeTest, PartValuesResolveSoundAndCourseText) {
  const std::vector<CasPartie> cas = {
      {"001Q", true, "question/001.wav", {"Bonjour, qui est l\xE0 ?"}},
      {"001R1", true, "reponse/0011.wav", {"Entrez donc !"}},
      {"001R0", true, "question/001.wav", {"Bonjour, qui est l\xE0 ?"}},  // n = 0: the question
      {"001L12", true, "locu/00112.wav", {"Je suis en avance."}},
      {"001L10", true, "reponse/0011.wav", {"Entrez donc !"}},  // k = 0, n = 1: the message
      {"001L00", true, "question/001.wav", {"Bonjour, qui est l\xE0 ?"}},
      {"001", false, "", {}},       // too short
      {"001Q123", false, "", {}},   // too long
      {"001q", false, "", {}},      // lower-case form letter
      {"001X", false, "", {}},
      {"001R", false, "", {}},      // R needs five characters
      {"001L1", false, "", {}},     // L needs six
      {"0a1Q", false, "", {}},
  };
  for (const auto& c : cas) {
    CUneDictee d;
    EXPECT_EQ(d.Load(c.partie, "/nowhere/none.enf", "PART9", 1, &cours), c.charge) << c.partie;
    // An empty son must stay an empty path; joined to dir it would give the folder itself and
    // never match.
    std::string son = *c.son ? (dir / c.son).string() : "";
    EXPECT_EQ(d.GetCheminSon(), son) << c.partie;
    EXPECT_EQ(d.GetReponses(), c.reponses) << c.partie;
  }
  // Malformed values are refused without a message, unlike a missing WAV file.
  EXPECT_TRUE(montres.empty());
}

TEST_F(DicteeTest, AnswersFollowTheCourseTextUpToTheFirstEmptyText) {
  // Three answers result: the course text, then TEXT1 without its outer blanks, then TEXT2. The
  // first two are equal and both are kept, so duplicates still take an index.
  CUneDictee d;
  ASSERT_TRUE(d.Load("001Q", enf, "PART1", 1, &cours));
  EXPECT_EQ(d.GetReponses(), (std::vector<std::string>{"Bonjour, qui est l\xE0 ?", "Bonjour, qui est l\xE0 ?",
                                                        "Bonjour qui est la"}));
  // TEXT2 is empty in PART3, so reading stops there and TEXT3 is never reached, although it has a
  // value.
  CUneDictee trois;
  ASSERT_TRUE(trois.Load("002Q", enf, "PART3", 1, &cours));
  EXPECT_EQ(trois.GetReponses(), (std::vector<std::string>{"Au revoir.", "un"}));
  // Both sections hold a PART1; the section number 2 must lead to "ailleurs" and not to the text
  // of section 1.
  CUneDictee section2;
  ASSERT_TRUE(section2.Load("002Q", enf, "PART1", 2, &cours));
  EXPECT_EQ(section2.GetReponses(), (std::vector<std::string>{"Au revoir.", "ailleurs"}));
  CUneDictee absente;
  ASSERT_TRUE(absente.Load("002Q", enf, "PART7", 1, &cours));
  EXPECT_EQ(absente.GetReponses(), (std::vector<std::string>{"Au revoir."}));
}

TEST_F(DicteeTest, WavSentenceFindsItsFileThenTheCompressedOne) {
  Wav("phrase1.wav");
  CUneDictee d;
  ASSERT_TRUE(d.Load("phrase1.WAV", enf, "PART2", 1, &cours));
  // The path as the course spells it; the file layer finds the real one.
  EXPECT_EQ(d.GetCheminSon(), dir.string() + "/EXERCICE\\WAV\\phrase1.WAV");
  EXPECT_EQ(d.GetReponses(), (std::vector<std::string>{"Ce n'est que moi."})) << "no course text";

  // Only the .snf file exists for this sentence, so the path falls back to that extension, and
  // does so without a message.
  Touch(dir / "EXERCICE" / "WAV" / "phrase2.snf");
  CUneDictee snf;
  ASSERT_TRUE(snf.Load("phrase2.wav", enf, "PART2", 1, &cours));
  EXPECT_EQ(snf.GetCheminSon(), dir.string() + "/EXERCICE\\WAV\\phrase2.SNF");
  EXPECT_TRUE(montres.empty());
}

TEST_F(DicteeTest, MissingWavAndSnfIsReportedOnceAndAcceptsAnyText) {
  CUneDictee d;
  EXPECT_FALSE(d.Load("absent.wav", enf, "PART2", 1, &cours));
  // The message names the SNF file, the last one tried, and is shown a single time for the two
  // failed lookups.
  ASSERT_EQ(montres.size(), 1u);
  EXPECT_EQ(montres[0].numero, 4718u);
  EXPECT_NE(montres[0].texte.find("absent.SNF"), std::string::npos) << montres[0].texte;
  EXPECT_EQ(d.GetCheminSon(), "");
  EXPECT_TRUE(d.GetReponses().empty());
  EXPECT_EQ(d.Check("quoi que ce soit", true, true), -1);
  EXPECT_EQ(d.m_nReussi, 1);
  EXPECT_EQ(d.m_nEchecs, 0);
  // With no sound path, playing must do nothing and create no sound object.
  d.Play();
  EXPECT_EQ(d.GetSon(), nullptr);
}

TEST_F(DicteeTest, TheInstalledCourseServesTheShortLoad) {
  CUneDictee sans;
  EXPECT_FALSE(sans.Load("001Q", enf, "PART1", 1)) << "no course: nothing to read the text from";
  // The three-argument course lookup is replaced by this supplier; the result must equal the load
  // that is given the course directly, hence three answers.
  CUneDictee::SetFournisseurCours([this] { return &cours; });
  CUneDictee d;
  ASSERT_TRUE(d.Load("001Q", enf, "PART1", 1));
  EXPECT_EQ(d.GetReponses().size(), 3u);
}

// attendu is the error position in the text as typed, or -1 for a match; meilleur is the index of
// the answer that GetAnswer then returns.
struct CasCheck {
  std::string tape;
  bool strict;
  int32_t attendu;
  int32_t meilleur;
};

TEST_F(DicteeTest, CheckPicksTheFirstMatchOrTheFurthestError) {
  CUneDictee d;
  ASSERT_TRUE(d.Load("001Q", enf, "PART1", 1, &cours));  // "..l\xE0 ?" twice, then "Bonjour qui est la"
  const std::vector<CasCheck> cas = {
      {"bonjour qui est l\xE0", false, -1, 0},
      {"Bonjour qui est la", false, -1, 2},
      {"Bonjour qui est la", true, -1, 2},
      {"Bonjour, qui est l\xE0 ?", true, -1, 0},
      {"Bonjour, qui est le", true, 18, 0},      // 18 twice, then 7: a tie keeps the earlier answer
      {"Bonjour qui est lo", true, 17, 2},       // 7 against the first two, 17 against the third
      {"   Bonjour qui est lo", true, 20, 2},    // leading blanks shift the position
      {"\t\r\nBonjour qui est lo", false, 20, 0},  // 17 against all three
      {"Bonsoir", false, 3, 0},
  };
  // The expected failures add up over all rows. A match sets m_nReussi to 1 but does not reset
  // m_nEchecs, so the rows depend on their order.
  int echecs = 0;
  for (const auto& c : cas) {
    int32_t r = d.Check(c.tape, c.strict, true);
    EXPECT_EQ(r, c.attendu) << c.tape;
    EXPECT_EQ(d.GetMeilleur(), c.meilleur) << c.tape;
    EXPECT_EQ(d.m_nReussi, r == -1 ? 1 : 0) << c.tape;
    // The typed text is kept with its leading blanks, although the comparison skips them: 3 blanks
    // plus position 17 give the 20 expected above.
    EXPECT_EQ(d.GetTyped(), c.tape);
    if (r != -1) ++echecs;
    EXPECT_EQ(d.m_nEchecs, echecs) << c.tape;
  }
  EXPECT_EQ(d.GetAnswer(), "Bonjour, qui est l\xE0 ?");
  // Without counting, a wrong text leaves the count alone but still clears the success.
  d.Check("x", false, false);
  EXPECT_EQ(d.m_nEchecs, echecs);
  EXPECT_EQ(d.m_nReussi, 0);
}

TEST_F(DicteeTest, ArchiveKeepsEverythingButTheSound) {
  Wav("phrase1.wav");
  CUneDictee d;
  ASSERT_TRUE(d.Load("phrase1.wav", enf, "PART1", 1, &cours));
  // Two counted failures give the archive a non-zero count. The error lies at 7 in the first
  // answer and 17 in the second, so the best index stored is 1.
  d.Check("Bonjour qui est lo", true, true);
  d.Check("Bonjour qui est lo", true, true);
  archive::MemoryStream flux;
  {
    archive::Archive ar(flux, archive::Archive::store);
    d.Serialize(ar);
    ar.Close();
  }
  // Answers (count, strings), best index, typed text, wrong attempts, succeeded, sound path.
  const auto& b = flux.Data();
  ASSERT_GE(b.size(), 3u);
  // The count takes two bytes, low byte first, so 2 answers are stored as 2, 0. The first string
  // follows with its length: 21 characters.
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 21) << "length of the first answer";

  flux.Seek(0, archive::Stream::begin);
  CUneDictee lu;
  {
    archive::Archive ar(flux, archive::Archive::load);
    lu.Serialize(ar);
  }
  EXPECT_EQ(lu.GetReponses(), d.GetReponses());
  EXPECT_EQ(lu.GetMeilleur(), 1);
  EXPECT_EQ(lu.GetTyped(), "Bonjour qui est lo");
  EXPECT_EQ(lu.m_nEchecs, 2);
  EXPECT_EQ(lu.m_nReussi, 0);
  EXPECT_EQ(lu.GetCheminSon(), d.GetCheminSon());
  EXPECT_EQ(lu.GetSon(), nullptr);

  // Cut short anywhere: a file error, the sentence unchanged.
  for (size_t n = 0; n + 1 < b.size(); n += 5) {
    // Takes the first n bytes only, starting with none at all. The answers must still be empty
    // after the exception, so a partial read may not leave them half filled.
    archive::MemoryStream court(base::Bytes(b.begin(), b.begin() + long(n)));
    CUneDictee x;
    archive::Archive ar(court, archive::Archive::load);
    EXPECT_THROW(x.Serialize(ar), base::FileException) << n;
    EXPECT_TRUE(x.GetReponses().empty());
  }
}

TEST_F(DicteeTest, PlayMakesTheSoundOnceAtTheVoiceSpeed) {
  fs::path reg = t.p / "user.reg";
  // The variable is set before the reset so that the default registry is opened anew from the
  // temporary file and the user's own settings stay untouched.
  setenv("VLS_USER_REGISTRY", reg.c_str(), 1);
  registry::Registry::ResetDefault();
  ThePreferences().SetInt("MAIN", "VoiceSpeed", 0);
  Wav("phrase1.wav");
  CUneDictee d;
  ASSERT_TRUE(d.Load("phrase1.wav", enf, "PART2", 1, &cours));
  EXPECT_EQ(d.GetSon(), nullptr) << "made at the first play";
  d.Play();
  ASSERT_NE(d.GetSon(), nullptr);
  const CSound* son = d.GetSon();
  EXPECT_EQ(son->GetNomFichier(), d.GetCheminSon());
  EXPECT_TRUE(son->IsValide());
  // Speed setting 0 gives the factor 15/22, about 0.68.
  EXPECT_NEAR(son->GetFacteurVitesse(), 15.0f / 22.0f, 1e-4);
  ThePreferences().SetInt("MAIN", "VoiceSpeed", 12);  // out of range: normal speed
  d.Play();
  // The same pointer shows that the second play reuses the sound and only applies the speed again,
  // so a changed setting takes effect without a new object.
  EXPECT_EQ(d.GetSon(), son);
  EXPECT_FLOAT_EQ(son->GetFacteurVitesse(), 1.0f);
  registry::Registry::ResetDefault();
  unsetenv("VLS_USER_REGISTRY");
}

}  // namespace
