// The course writer and the dump as programs: round trips through the text form, and refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "CourseFixture.h"

using namespace coursetest;

namespace {

struct Result {
  // Stays at -1 when the program could not be started or was ended by a signal, which no expected
  // exit code equals.
  int code = -1;
  std::string out;
};

// Runs a command line made only of our own quoted paths; stderr is captured with stdout.
Result RunCommand(const std::string& cmd) {
  Result r;
  // popen gives only the standard output, so the redirection is what brings error messages into
  // the captured text.
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Closing waits for the program to end. The output has to be read to its end first, or a program
  // still writing would lose its reader.
  int st = ::pclose(p);
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Single quotes keep the shell from interpreting blanks and special characters. The text itself
// must not contain a single quote, which would end the quoting.
std::string Q(const std::string& s) { return "'" + s + "'"; }
std::string Tool(const char* name) { return Q(BinDir() + "/" + name); }

void WriteText(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  // Binary mode writes the bytes as they are, which the tests of escapes and line numbers depend
  // on.
  std::ofstream(p, std::ios::binary) << s;
}

base::Bytes ReadBytes(const fs::path& p) { return base::ReadFile(p.string()); }

}  // namespace

class CourseTools : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing setting gives one
  // clear message and not a series of commands that cannot start.
  void SetUp() override { ASSERT_FALSE(BinDir().empty()) << "VLS_BIN_DIR names the programs"; }

  // description -> A -> dump -> B; A and B must be the same bytes. Returns the dump.
  std::string RoundTrip(const std::string& description, const std::string& extra = "") {
    fs::path a = t.p / "a", b = t.p / "b";
    // The extra options go to the first run only. The second run must learn the version from the
    // dump itself, so equal bytes also prove that the dump records it.
    Result made = RunCommand(Tool("mkcourse") + " " + Q(description) + " " + Q(a.string()) + extra);
    // The function returns a value, so the ASSERT macros cannot be used in it; the output is
    // attached to explain a failure.
    EXPECT_EQ(made.code, 0) << made.out;
    Result dump = RunCommand(Tool("zqdump") + " " + Q((a / "cours.zq").string()));
    EXPECT_EQ(dump.code, 0) << dump.out;
    WriteText(t.p / "dump.txt", dump.out);
    Result again = RunCommand(Tool("mkcourse") + " " + Q((t.p / "dump.txt").string()) + " " + Q(b.string()));
    EXPECT_EQ(again.code, 0) << again.out;
    EXPECT_EQ(ReadBytes(a / "cours.zq"), ReadBytes(b / "cours.zq"));
    Result dump2 = RunCommand(Tool("zqdump") + " " + Q((b / "cours.zq").string()));
    // The two dumps are compared from their first line break on, because their first lines come
    // from files at different paths. A dump without any line break would make substr throw.
    EXPECT_EQ(dump2.out.substr(dump2.out.find('\n')), dump.out.substr(dump.out.find('\n')))
        << "the dump is stable";
    return dump.out;
  }

  TempDir t;
};

TEST_F(CourseTools, RoundTripOfTheStationCourse) {
  std::string dump = RoundTrip(DataFile("station.txt"));
  // Locution 9 can be checked by hand: questions 1 and 2 hold three each, so question 3 starts at
  // 7. Its first group has one and its second holds 8 to 10, which makes 9 the second locution of
  // group 2.
  for (const char* line : {"language ANG", "level 1", "number 7", "answer 64", "  group", "answer 99",
                           "spare-message Nobody says this.", "timing 0/200 30000/150", "message-attribute 5",
                           "question Platform four is behind the caf\xC3\xA9.  Anything else?",
                           "media video picture-320 picture-512", "# identifier 'ANG10007'",
                           "# locution 9: question 3, group 2, locution 2, 2 words"}) {
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  }
  CourseIndex c;
  c.SetChemin((t.p / "a" / "cours.zq").string());
  ASSERT_NE(c.Charger(), 0u);
  EXPECT_EQ(c.GetNbLocutionsReponse(3, 2), 3);
}

TEST_F(CourseTools, OldVersionsRoundTripAndLoad) {
  for (int v : {1, 2, 5, 10}) {
    SCOPED_TRACE(v);
    std::string dump = RoundTrip(DataFile("station.txt"), " --version " + std::to_string(v));
    EXPECT_NE(dump.find("version " + std::to_string(v) + "\n"), std::string::npos);
    CourseIndex c;
    c.SetChemin((t.p / "a" / "cours.zq").string());
    ASSERT_NE(c.Charger(), 0u);
    EXPECT_EQ(c.GetVersion(), v);
    EXPECT_EQ(c.GetTexteMessage(3, 2), "Bye!");
    // Version 1 has no media tables, so its dump must not contain the word at all, while later
    // versions must show it.
    EXPECT_EQ(dump.find("media") != std::string::npos, v >= 2);
  }
}

TEST_F(CourseTools, BytesThatDoNotConvertAreEscaped) {
  WriteText(t.p / "odd.txt",
            "short-title \\x20spaced\\x20\n"
            "question back\\\\slash \\x81 and \\x09 tab\n"
            "  answer 2\n    locution na\xC3\xAFve\n");
  std::string dump = RoundTrip((t.p / "odd.txt").string());
  EXPECT_NE(dump.find("short-title \\x20spaced\\x20\n"), std::string::npos);
  EXPECT_NE(dump.find("question back\\\\slash \\x81 and \\x09 tab\n"), std::string::npos);
  EXPECT_NE(dump.find("locution na\xC3\xAFve\n"), std::string::npos);
  CourseIndex c;
  c.SetChemin((t.p / "a" / "cours.zq").string());
  ASSERT_NE(c.Charger(), 0u);
  EXPECT_EQ(c.GetTitreCourt(), " spaced ");
  EXPECT_EQ(c.GetTexteQuestion(1), "back\\slash \x81 and \t tab");
  // The two UTF-8 bytes of the accented letter become one byte in the course, and the dump above
  // turns it back into UTF-8.
  EXPECT_EQ(c.GetTexteLocution(1), "na\xEFve");
}

TEST_F(CourseTools, WriterRefusesBadDescriptions) {
  std::string many = "question Q\n  answer 2\n";
  // Sixteen is one more than the nibble that holds the count can express.
  for (int i = 0; i < 16; ++i) many += "    locution l\n";
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"unknown keyword", "question Q\n  frobnicate 3\n", ":2: unknown keyword"},
      {"locution outside an answer", "question Q\n  locution hello\n", ":2: a locution belongs"},
      {"answer 0", "question Q\n  answer 0\n", ":2: 0 is out of range"},
      {"answer without a locution", "question Q\n  answer 2\n  answer 3\n    locution x\n", ":2: answer without"},
      {"timing count", "question Q\n  answer 2\n    locution one two\n      timing 0/10\n", "one pair per word"},
      {"too many locutions", many, "more than 15 locutions"},
      {"long title", "short-title " + std::string(32, 'x') + "\n", "short title is longer"},
      {"language after a text", "short-title T\nlanguage FRA\n", ":2: language must come before"},
      {"not in the code page", "question \xE6\x97\xA5\n", ":1: "},
      {"bad escape", "question a\\qb\n", ":1: bad escape"},
      {"group then answer", "question Q\n  group\n    locution a\n  answer 2\n", ":4: nothing may follow"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteText(t.p / "bad.txt", k.text);
    Result r = RunCommand(Tool("mkcourse") + " " + Q((t.p / "bad.txt").string()) + " " + Q((t.p / "out").string()));
    // The programs return 1 for input they refuse and 2 for a wrong command line, as the calls
    // after the loop show.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(k.says), std::string::npos) << r.out;
    // A refused description must leave no course behind. The output folder is shared by all cases,
    // so a file written by one would also fail those after it.
    EXPECT_FALSE(fs::exists(t.p / "out" / "cours.zq"));
  }
  EXPECT_EQ(RunCommand(Tool("mkcourse")).code, 2);
  EXPECT_EQ(RunCommand(Tool("mkcourse") + " a b --version 11").code, 2);
  // The command line is well formed but its input is missing, so this counts as refused input.
  EXPECT_EQ(RunCommand(Tool("mkcourse") + " " + Q((t.p / "missing.txt").string()) + " " + Q(t.s())).code, 1);
}

TEST_F(CourseTools, DumpRefusesADamagedFile) {
  base::Bytes b = Build("question Q\n  answer 2\n    locution x\n");
  // Changes a byte in the title area without repairing the sum, so the loader refuses the file by
  // its checksum.
  b[70] ^= 1;
  WriteBytes(t.p / "cours.zq", b);
  Result r = RunCommand(Tool("zqdump") + " " + Q((t.p / "cours.zq").string()));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not a readable course file"), std::string::npos);
  EXPECT_EQ(RunCommand(Tool("zqdump")).code, 2);
}

TEST(DemoCourse, DescriptionMakesAValidCourse) {
  mkcourse::CourseImage im = mkcourse::LireDescription(base::ReadFileText(COURSE_DEMO_DESCRIPTION), "demo");
  // The description is read, checked and encoded in this process, without the tools, and a
  // complaint from Verifier shows up as text in the failure.
  ASSERT_EQ(mkcourse::Verifier(im), "");
  CourseIndex c;
  ASSERT_TRUE(Load(c, mkcourse::Encode(im)));
  // Set after loading, only to give the course a path; nothing is read from that folder.
  c.SetChemin("/demo/ANG10001/cours.zq");
  EXPECT_EQ(c.GetIdentifiant(), "ANG10001");
  // More than one strip of the slide show's eight thumbnails.
  EXPECT_GE(c.GetNbQuestions(), 9);
  // Sixteen questions fill exactly two strips of eight.
  EXPECT_LE(c.GetNbQuestions(), 16);
  for (int q = 1; q <= c.GetNbQuestions(); ++q) {
    EXPECT_GE(c.GetNbReponses(q), 1) << q;
    for (int n = 1; n <= c.GetNbReponses(q); ++n) {
      EXPECT_GE(c.GetNbLocutionsReponse(q, n), 1) << q << "," << n;
      EXPECT_LE(c.GetNbLocutionsReponse(q, n), 3) << q << "," << n;
      // A next question of 0 would leave the learner's choice without a target, so each answer
      // must lead somewhere.
      EXPECT_NE(c.GetQuestionSuivante(q, n), 0) << q << "," << n;
    }
  }
  // The dialogue ends: the last question leads past the end.
  EXPECT_GT(c.GetQuestionSuivante(c.GetNbQuestions(), 1), c.GetNbQuestions());
}
