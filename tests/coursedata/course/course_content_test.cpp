// Reading the dialogue graph: counts, texts, numbering, links, messages, words and word timing.
#include <gtest/gtest.h>

#include "CourseFixture.h"

using namespace coursetest;

namespace {

// Gives each test a freshly loaded station course: three questions, ten locutions numbered 1 to 10
// across the whole course, and four messages. If the load fails, the fatal assertion in SetUp
// keeps the test body from running on an empty index.
class Station : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Load(c, mkcourse::Encode(ImageOfFile("station.txt")))); }
  CourseIndex c;
};

// Words timed so that boundaries fall on values a double holds exactly (T = 1000).
const char* kWords = R"(
question Words
  answer 2
    locution ab cdef
      timing 0/100 39321/100
    locution xy zw
      timing 0/0 32767/0
    locution Hi , there
      timing 0/100 26214/100 39321/100
    locution abc123def
      timing 0/100
    locution x (yes
      timing 0/100 39321/100
    locution w
      timing 65535/250
    locution
)";

}  // namespace

TEST_F(Station, Counts) {
  struct Case {
    int q, locutions, answers;
  };
  for (Case k : {Case{0, 0, 0}, Case{1, 3, 2}, Case{2, 3, 2}, Case{3, 4, 2}, Case{4, 0, 0}}) {
    EXPECT_EQ(c.GetNbLocutions(k.q), k.locutions) << k.q;
    EXPECT_EQ(c.GetNbReponses(k.q), k.answers) << k.q;
  }
  struct Rep {
    int q, n, count;
  };
  for (Rep k : {Rep{1, 1, 2}, Rep{1, 2, 1}, Rep{1, 3, 0}, Rep{2, 1, 1}, Rep{2, 2, 1},
                // The last group of question 2 carries no mark: it is no answer.
                Rep{2, 3, 0}, Rep{3, 2, 3}, Rep{3, 0, 0}, Rep{0, 1, 0}, Rep{4, 1, 0}, Rep{3, 16, 0}}) {
    EXPECT_EQ(c.GetNbLocutionsReponse(k.q, k.n), k.count) << k.q << "," << k.n;
  }
  // Question 2 has three groups, but the unmarked one does not count as an answer, so the largest
  // number stays 2.
  EXPECT_EQ(c.GetNbReponsesMax(), 2);
  EXPECT_EQ(c.GetNbLocutionsReponseMax(1), 2);
  EXPECT_EQ(c.GetNbLocutionsReponseMax(3), 3);
  EXPECT_EQ(c.GetNbLocutionsReponseMax(9), 0);
}

TEST_F(Station, Texts) {
  EXPECT_EQ(c.GetTexteQuestion(1), "Good morning. Can I help you?");
  // The hex escape ends at the full stop. A hex digit straight after it would be read as part of
  // the same escape.
  EXPECT_EQ(c.GetTexteQuestion(2), "Platform four is behind the caf\xE9.  Anything else?") << "stored in code page 1252";
  EXPECT_EQ(c.GetTexteQuestion(0), "");
  EXPECT_EQ(c.GetTexteQuestion(4), "");
  EXPECT_EQ(c.GetTexteLocution(2), "I am looking for platform four.");
  EXPECT_EQ(c.GetTexteLocution(11), "");
  EXPECT_EQ(c.GetTexteLocutionReponse(3, 2, 3), "Bye!");
  EXPECT_EQ(c.GetTexteLocutionReponse(3, 2, 4), "");
  // The unmarked group can still be read as group 3, although GetNbLocutionsReponse(2, 3) is 0. A
  // loop bounded by the answer count therefore never meets this text.
  EXPECT_EQ(c.GetTexteLocutionReponse(2, 3, 1), "Hmm.");
  EXPECT_EQ(c.GetTexteLocutionQuestion(3, 4), "Bye!");
  EXPECT_EQ(c.GetTexteLocutionQuestion(3, 5), "");
  EXPECT_EQ(c.GetTexteMessageIndex(4), "Nobody says this.");
  EXPECT_EQ(c.GetTexteMessageIndex(5), "");
  EXPECT_EQ(c.GetTexteMessage(1, 1), "Platform four is over there.");
  EXPECT_EQ(c.GetTexteMessage(1, 2), "");
  // The message hangs on the third locution of the answer, so the lookup has to go through the
  // whole group and not stop at its first locution.
  EXPECT_EQ(c.GetTexteMessage(3, 2), "Bye!");
  EXPECT_EQ(c.GetTexteMessageLocutionQuestion(1, 2), "Platform four is over there.");
  EXPECT_EQ(c.GetTexteMessageLocutionQuestion(1, 1), "");
}

TEST_F(Station, NumberingBothWays) {
  struct Case {
    int l, q, n, k;
  };
  const Case cases[] = {{1, 1, 1, 1}, {2, 1, 1, 2}, {3, 1, 2, 1}, {4, 2, 1, 1}, {5, 2, 2, 1},
                        {6, 2, 3, 1}, {7, 3, 1, 1}, {8, 3, 2, 1}, {9, 3, 2, 2}, {10, 3, 2, 3}};
  for (const Case& k : cases) {
    int q = 0, n = 0, kk = 0;
    ASSERT_TRUE(c.GetPositionLocution(k.l, &q, &n, &kk)) << k.l;
    EXPECT_EQ(q, k.q) << k.l;
    EXPECT_EQ(n, k.n) << k.l;
    EXPECT_EQ(kk, k.k) << k.l;
    EXPECT_EQ(c.GetIndexLocution(k.q, k.n, k.k), k.l);
  }
  int q = 0;
  EXPECT_FALSE(c.GetPositionLocution(0, &q));
  EXPECT_FALSE(c.GetPositionLocution(11, &q));
  EXPECT_TRUE(c.GetPositionLocution(9, &q));
  EXPECT_EQ(q, 3);
  // Out of range and past the groups.
  EXPECT_EQ(c.GetIndexLocution(0, 1, 1), 0);
  EXPECT_EQ(c.GetIndexLocution(1, 0, 1), 0);
  EXPECT_EQ(c.GetIndexLocution(1, 1, 0), 0);
  EXPECT_EQ(c.GetIndexLocution(1, 1, 3), 0) << "answer 1 has two locutions";
  EXPECT_EQ(c.GetIndexLocution(1, 3, 1), 0) << "n + k - 1 exceeds the count";
  EXPECT_EQ(c.GetIndexLocution(3, 2, 4), 0);
  EXPECT_EQ(c.GetIndexLocutionQuestion(2, 1), 4);
  EXPECT_EQ(c.GetIndexLocutionQuestion(2, 3), 6);
  EXPECT_EQ(c.GetIndexLocutionQuestion(2, 4), 0);
  EXPECT_EQ(c.GetIndexLocutionQuestion(2, 0), 0);
  // The result is the number of locutions before the question, not the number of its first one:
  // questions 1 and 2 hold 3 + 3 = 6, and question 3 starts at locution 7. One past the last
  // question gives the total, 10.
  EXPECT_EQ(c.GetPremiereLocution(3), 6);
  EXPECT_EQ(c.GetPremiereLocution(4), 10);
}

TEST_F(Station, MessagesAndTheirPlaces) {
  EXPECT_TRUE(c.ExisteMessage(1, 1));
  EXPECT_FALSE(c.ExisteMessage(1, 2));
  EXPECT_TRUE(c.ExisteMessage(3, 2));
  EXPECT_FALSE(c.ExisteMessage(9, 1));
  EXPECT_TRUE(c.ExisteMessageLocutionQuestion(1, 2));
  EXPECT_FALSE(c.ExisteMessageLocutionQuestion(1, 1));
  EXPECT_TRUE(c.ExisteMessageLocution(4));
  EXPECT_FALSE(c.ExisteMessageLocution(0));
  EXPECT_EQ(c.GetNumeroMessage(2), 1);
  EXPECT_EQ(c.GetNumeroMessage(4), 2);
  EXPECT_EQ(c.GetNumeroMessage(10), 3);
  EXPECT_EQ(c.GetNumeroMessage(1), 0);
  int q = 0, n = 0, k = 0;
  // Message 3 belongs to locution 10, which is the third locution of answer 2 in question 3.
  ASSERT_TRUE(c.GetPositionMessage(3, &q, &n, &k));
  EXPECT_EQ(q, 3);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(k, 3);
  EXPECT_FALSE(c.GetPositionMessage(4, &q)) << "no locution carries message 4";
  EXPECT_FALSE(c.GetPositionMessage(0, &q));
  EXPECT_FALSE(c.GetPositionMessage(5, &q));
  EXPECT_EQ(c.GetAttributMessage(1), 5);
  EXPECT_EQ(c.GetAttributMessage(4), 9);
}

TEST_F(Station, LinksAndMarks) {
  EXPECT_EQ(c.GetQuestionSuivante(1, 1), 2);
  EXPECT_EQ(c.GetQuestionSuivante(1, 2), 3);
  EXPECT_EQ(c.GetQuestionSuivante(2, 2), 64) << "a link past the end is kept";
  EXPECT_EQ(c.GetQuestionSuivante(2, 3), 0) << "the group without a mark";
  EXPECT_EQ(c.GetQuestionSuivante(3, 2), 99);
  EXPECT_EQ(c.GetQuestionSuivante(3, 3), 0);
  EXPECT_EQ(c.GetQuestionSuivante(0, 1), 0);
  // Links may lead back: question 1 is reached from question 3, which is itself reached from
  // question 1. Code that follows links needs its own way to stop.
  EXPECT_EQ(c.GetQuestionPrecedente(1), 3);
  EXPECT_EQ(c.GetQuestionPrecedente(2), 1);
  EXPECT_EQ(c.GetQuestionPrecedente(3), 1);
  EXPECT_EQ(c.GetQuestionPrecedente(5), 0);
  EXPECT_EQ(c.GetQuestionPrecedente(0), 0);
  // The mark sits on the last locution of an answer and holds the next question: locution 1 has
  // none, and locution 2 closes its answer with 2, the value GetQuestionSuivante(1, 1) returns.
  EXPECT_EQ(c.GetMarqueFin(1), 0);
  EXPECT_EQ(c.GetMarqueFin(2), 2);
  EXPECT_EQ(c.GetMarqueFin(6), 0);
  EXPECT_EQ(c.GetMarqueFinLocutionQuestion(3, 4), 99);
  EXPECT_EQ(c.GetMarqueFinLocutionQuestion(3, 5), 0);
}

TEST_F(Station, KeptValues) {
  // The two attributes are separate fields; their different values, 1 and 2, would show a mix-up.
  EXPECT_EQ(c.GetAttribut1Question(1), 1);
  EXPECT_EQ(c.GetAttributQuestion(1), 2);
  EXPECT_EQ(c.GetAttributQuestion(4), 0);
  EXPECT_EQ(c.GetAttributLocution(2), 3);
  EXPECT_EQ(c.GetValeurLocution(2), 12);
  EXPECT_FALSE(c.GetDrapeauQuestion(1));
}

TEST_F(Station, WordsAreCutAtSpaces) {
  std::vector<std::string> mots;
  std::vector<int> pos;
  EXPECT_EQ(c.DecouperMots(5, &mots, &pos), 4);
  EXPECT_EQ(mots, (std::vector<std::string>{"That", "is", "all,", "thanks."}));
  // Positions are character offsets. "all," starts at 8 and ends before 12, so the 14 of the next
  // word means two separators lie between, and such a run yields no empty word.
  EXPECT_EQ(pos, (std::vector<int>{0, 5, 8, 14}));
  // A refused locution also empties both vectors, so nothing from the previous call is left in
  // them.
  EXPECT_EQ(c.DecouperMots(0, &mots, &pos), 0);
  EXPECT_TRUE(mots.empty());
  EXPECT_TRUE(pos.empty());
  EXPECT_EQ(c.DecouperMots(11), 0);
}

TEST(CourseWords, WordScales) {
  CourseIndex c;
  ASSERT_TRUE(Load(c, Build(kWords)));
  const int w = 6;  // "w": start 65535, length 250
  // A start is a fraction of 65535, so 65535 maps to the full scale. The scale may go up to 1024
  // inclusive; beyond that the result is 0, which a caller cannot tell from a word that starts at
  // 0.
  EXPECT_EQ(c.GetDebutMot(1024, w, 0), 1024);
  EXPECT_EQ(c.GetDebutMot(1025, w, 0), 0);
  EXPECT_EQ(c.GetDebutMot(-1, w, 0), 0);
  EXPECT_EQ(c.GetDebutMot(1024, w, -1), 0);
  EXPECT_EQ(c.GetDebutMot(1024, w, 1), 0) << "past the locution's words";
  EXPECT_EQ(c.GetDebutMot(1024, 0, 0), 0);
  EXPECT_EQ(c.GetDebutMot(1024, 8, 0), 0);
  EXPECT_EQ(c.GetDureeMot(1000, w, 0), 250);
  // Lengths count in thousandths of the scale, unlike starts: 1024 * 250 / 1000 = 256.
  EXPECT_EQ(c.GetDureeMot(1024, w, 0), 256);
  EXPECT_EQ(c.GetDureeMot(1025, w, 0), 0);
  EXPECT_EQ(c.GetDebutMot(1000, 1, 1), 1000 * 39321 / 65535);
  EXPECT_EQ(c.DecouperMots(7), 0) << "an empty locution has no words";

  CourseIndex plain;
  ASSERT_TRUE(Load(plain, Build("question Q\n  answer 2\n    locution one two\n")));
  EXPECT_FALSE(plain.HasMinutage());
  EXPECT_EQ(plain.GetNbMotsMinutes(1), 0) << "a course without timing has empty word tables";
  EXPECT_EQ(plain.GetDebutMot(100, 1, 0), 0);
  // Failure is -1 here because 0 is a real result, the first word.
  EXPECT_EQ(plain.GetMotAuTemps(1, 10, 100), -1);
}

TEST(CourseWords, WordAtAPlaybackPosition) {
  CourseIndex c;
  ASSERT_TRUE(Load(c, Build(kWords)));
  struct Case {
    int l;
    long position, length;
    int result;
    const char* word;
    long start, end;
  };
  // The boundary between two words lies halfway between the end of one and the start of the next,
  // where a word's end is its start plus its length value for each character. In locution 1, "ab"
  // ends at 0 + 2 * 100 = 200 and "cdef" starts at 1000 * 39321 / 65535 = 600, so the boundary is
  // 400. The first word reaches back to 0 and the last one up to the full length.
  const Case cases[] = {
      {1, 100, 1000, 0, "ab", 0, 400},
      {1, 400, 1000, 0, "ab", 0, 400},  // on the boundary: the earlier word
      {1, 401, 1000, 1, "cdef", 400, 1000},
      {1, 800, 1000, 1, "cdef", 400, 1000},
      {2, 900, 1000, 1, "zw", 249, 1000},  // length values of 0: no division, character 0
      {3, 700, 1000, 1, "there", 550, 1000},
      {4, 350, 1000, 0, "abc", 0, 1000},  // digits cut the word into tokens
      {4, 700, 1000, 1, "def", 0, 1000},
      {5, 500, 1000, 0, "yes", 350, 1000},  // the token after the bracket stands for the word
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.l) + " at " + std::to_string(k.position));
    std::string mot;
    // Set to -1 so that an output left unwritten cannot pass for a start of 0.
    long debut = -1, fin = -1;
    int index = -1;
    EXPECT_EQ(c.GetMotAuTemps(k.l, k.position, k.length, &mot, &debut, &fin, &index), k.result);
    EXPECT_EQ(mot, k.word);
    EXPECT_EQ(debut, k.start);
    EXPECT_EQ(fin, k.end);
  }
  struct Refused {
    int l;
    long position, length;
  };
  // In locution 3 the "," covers 300 to 550, so position 450 falls on it and finds no word. The
  // others have a length that is not positive, a locution that is absent or empty, or a position
  // past the end.
  for (Refused k : {Refused{3, 450, 1000},  // the word "," is punctuation only
                    Refused{1, 100, 0}, Refused{1, 100, -5}, Refused{0, 100, 1000}, Refused{8, 100, 1000},
                    Refused{1, 1500, 1000}, Refused{7, 10, 1000}}) {
    EXPECT_EQ(c.GetMotAuTemps(k.l, k.position, k.length), -1) << k.l << " " << k.position << " " << k.length;
  }
}

// Locutions that differ only in case are dropped only when they are neighbours after sorting.
// Sorted, the numbers are 2, 1, 5, 3, 4; 1 and 5 repeat 2 and go. A lower-case "hello" would sort
// after "abc" and stay.
TEST(CourseWords, DistinctLocutionTexts) {
  CourseIndex c;
  ASSERT_TRUE(Load(c, Build(R"(
question Q
  answer 2
    locution Hello
    locution HELLO
    locution abc
  answer 2
    locution hello there
    locution Hello
)")));
  // Byte order: "HELLO" < "Hello" = "Hello" < "abc" < "hello there"; equal neighbours without case
  // keep the first.
  EXPECT_EQ(c.GetLocutionsDistinctes(), (std::vector<int>{2, 3, 4}));
}
