// QcmAnswe.lst and the draw of the multiple-choice proposals, on the station course.
#include <gtest/gtest.h>

#include <set>

#include "ContentFixture.h"
#include "content/data/Qcm.h"
#include "coursedata/course/CourseIndex.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "tests/support/Dossiers.h"
#include "tools/mkcourse/CourseDescription.h"

using namespace contenttest;

namespace {

// Installs a virtual clock at a wall time for one scope, whatever the test does.
struct ClockAt {
  // The draw takes its seed from the wall time, so fixing the clock fixes the draw.
  base::ManualClock clock;
  explicit ClockAt(std::time_t wall) : clock(0, wall) { base::SetClock(&clock); }
  // Takes the pointer back before the clock is destroyed. It sets null, not the clock installed
  // before, so these scopes must not be nested.
  ~ClockAt() { base::SetClock(nullptr); }
};

// Station course: question 1 has answers 1 (locutions 1-2) and 2 (locution 3); question 2 answers
// 1 (4) and 2 (5); question 3 answers 1 (7) and 2 (8-10).
class Proposals : public ::testing::Test {
 protected:
  void SetUp() override {
    // The course is encoded and loaded in memory; only the answer list goes through files.
    auto im = mkcourse::LireDescription(base::ReadFileText(std::string(COURSE_TEST_DATA) + "/station.txt"));
    base::Bytes b = mkcourse::Encode(im);
    ASSERT_NE(c.ChargerDonnees(b.data(), b.size()), 0u);
    // A false answer is written question:reply. Question 1 includes 3:9 and 0:1, which name no
    // reply of the course, and question 2 lists a correct reply 9 that does not exist.
    Write(t.p / "qcm.txt",
          "questions 3\n"
          "question 1 correct 1 false 2:1 3:2 3:9 0:1 2:2\n"
          "question 2 correct 9 1 false 1:1\n"
          "question 3 correct 2 1 false 1:2\n");
    ASSERT_EQ(RunTool("mkqcm", Q((t.p / "qcm.txt").string()) + " " + Q((t.p / "QcmAnswe.lst").string())), 0);
    records = LireQcm((t.p / "QcmAnswe.lst").string(), 3);
  }
  TempDir t;
  CourseIndex c;
  std::vector<CCompreInfo> records;
};

}  // namespace

TEST_F(Proposals, RecordsAsWritten) {
  // Record 0 belongs to no question, so three questions take four records and a question's number
  // is its index.
  ASSERT_EQ(records.size(), 4u);
  // Slots 1 to 6 hold the correct replies, 7 to 12 the replies of the false candidates and 13 to
  // 18 their questions, six slots further on. So 2:1 becomes v[7] = 1 and v[13] = 2, and the third
  // candidate, 3:9, becomes v[9] = 9 and v[15] = 3.
  EXPECT_EQ(records[1].v[1], 1);
  EXPECT_EQ(records[1].v[7], 1);
  EXPECT_EQ(records[1].v[13], 2);
  EXPECT_EQ(records[1].v[9], 9);
  EXPECT_EQ(records[1].v[15], 3);
  EXPECT_EQ(records[3].v[2], 1);
  EXPECT_EQ(fs::file_size(t.p / "QcmAnswe.lst"), 4 * CCompreInfo::kTaille);
  // A shorter file leaves the other records zero; a longer request never reads past it.
  auto more = LireQcm((t.p / "QcmAnswe.lst").string(), 10);
  ASSERT_EQ(more.size(), 11u);
  EXPECT_EQ(more[3].v[2], 1);
  // Record 7 lies past the four in the file.
  for (uint16_t x : more[7].v) EXPECT_EQ(x, 0);
  EXPECT_THROW(LireQcm((t.p / "none.lst").string(), 3), base::FileException);
}

// Checks each draw for three rules: no locution 0, no proposal twice, and exactly one proposal
// from the question itself, at the position reported.
TEST_F(Proposals, SeededDrawsNeverYieldLocution0) {
  for (int seed = 0; seed < 300; ++seed) {
    ClockAt at(seed);
    for (int q = 1; q <= 3; ++q) {
      // Asking for more false answers than there are candidates is allowed; the draw is then just
      // shorter.
      for (int faux = 1; faux <= 5; ++faux) {
        int pos = -1;
        std::vector<uint16_t> p = TirerPropositions(c, records, q, faux, &pos);
        SCOPED_TRACE("seed " + std::to_string(seed) + " q " + std::to_string(q) + " false " + std::to_string(faux));
        ASSERT_FALSE(p.empty());
        std::set<uint16_t> seen;
        int own = 0;
        for (size_t i = 0; i < p.size(); ++i) {
          ASSERT_NE(p[i], 0);
          EXPECT_TRUE(seen.insert(p[i]).second) << "a proposal twice";
          int pq = 0;
          // Looks up which question the locution belongs to, which tells the right answer from the
          // false ones.
          ASSERT_TRUE(c.GetPositionLocution(p[i], &pq));
          if (pq == q) {
            ++own;
            EXPECT_EQ(int(i), pos);
          }
        }
        EXPECT_EQ(own, 1);
      }
    }
  }
}

TEST_F(Proposals, CountsAndRepeatability) {
  std::vector<uint16_t> a, b;
  {
    ClockAt at(1234);
  // Question 1 has three usable candidates (3:9 and 0:1 name no locution).
    EXPECT_EQ(TirerPropositions(c, records, 1, 2).size(), 3u);
    // Four false answers are asked for and three are usable (2:1, 3:2 and 2:2), which with the
    // right one makes four proposals.
    EXPECT_EQ(TirerPropositions(c, records, 1, 4).size(), 4u);
    // The missing reply 9 is passed over and reply 1 is taken; with the only candidate, 1:1, that
    // makes two.
    EXPECT_EQ(TirerPropositions(c, records, 2, 4).size(), 2u) << "one candidate";
    a = TirerPropositions(c, records, 3, 1);
    b = TirerPropositions(c, records, 3, 1);
  }
  EXPECT_EQ(a, b) << "the same time seeds the same draw";
  // Locution 8 stands for reply 2, which spans 8 to 10: a reply is proposed by its first locution.
  // 7 is reply 1, and 3 is the false candidate 1:2.
  for (uint16_t l : a) EXPECT_TRUE(l == 8 || l == 7 || l == 3) << l;
}

TEST_F(Proposals, ARepeatedCandidateOrOneOfTheQuestionsOwnRepliesIsNeverProposed) {
  std::vector<CCompreInfo> r = records;
  // Question 3: candidates 1:2 twice and its own reply 3:1.
  r[3].v[7] = 2, r[3].v[13] = 1;
  r[3].v[8] = 2, r[3].v[14] = 1;
  r[3].v[9] = 1, r[3].v[15] = 3;
  // A zero ends the list of candidates, so just the three above remain.
  r[3].v[10] = 0;
  for (int seed = 0; seed < 50; ++seed) {
    ClockAt at(seed);
    const std::vector<uint16_t> p = TirerPropositions(c, r, 3, 4);
    // The repeat and the own reply drop out, which leaves one false answer beside the right one,
    // although four were asked for.
    ASSERT_EQ(p.size(), 2u) << seed;
    int pq0 = 0, pq1 = 0;
    ASSERT_TRUE(c.GetPositionLocution(p[0], &pq0));
    ASSERT_TRUE(c.GetPositionLocution(p[1], &pq1));
    EXPECT_EQ((pq0 == 3) + (pq1 == 3), 1) << seed;
  }
}

TEST_F(Proposals, NoUsableCorrectReplyGivesNoProposals) {
  std::vector<CCompreInfo> r = records;
  r[2].v[1] = 9;
  r[2].v[2] = 0;  // only reply 9, which question 2 lacks
  EXPECT_TRUE(TirerPropositions(c, r, 2, 3).empty());
  r[3] = CCompreInfo{};
  EXPECT_TRUE(TirerPropositions(c, r, 3, 3).empty());
  // Questions 0 and 4 lie outside the course, and 4 is also one past the last record; both must
  // give an empty draw.
  EXPECT_TRUE(TirerPropositions(c, r, 0, 3).empty());
  EXPECT_TRUE(TirerPropositions(c, r, 4, 3).empty());
}

TEST(ProposalCount, FromTheSetting) {
  struct Case {
    int setting;
    bool testReco;
    int count;
  };
  // The setting is held between 1 and 4; with the second argument true the count is 5, whatever
  // the setting of 2 says.
  for (Case k : {Case{0, false, 1}, Case{-3, false, 1}, Case{2, false, 2}, Case{9, false, 4}, Case{2, true, 5}})
    EXPECT_EQ(NombreFaux(k.setting, k.testReco), k.count) << k.setting;
}

TEST(QcmTool, RefusesBadLinesAndDumpsWhatItWrote) {
  TempDir t;
  struct Case {
    const char* text;
    int code;
  };
  // The refused lines are a question 0, an unknown keyword, a false answer without its colon,
  // seven correct replies for six slots, and a count of 64.
  for (Case k : {Case{"question 1 correct 1 false 2:1\n", 0}, Case{"question 0 correct 1\n", 1},
                 Case{"question 1 wrong 1\n", 1}, Case{"question 1 false 21\n", 1},
                 Case{"question 1 correct 1 2 3 4 5 6 7\n", 1}, Case{"questions 64\n", 1}}) {
    Write(t.p / "q.txt", k.text);
    // RunTool adds its own 2>&1 after these arguments, so the error messages go to /dev/null too.
    EXPECT_EQ(RunTool("mkqcm", Q((t.p / "q.txt").string()) + " " + Q((t.p / "out.lst").string()) + " >/dev/null"), k.code)
        << k.text;
  }
  Write(t.p / "q.txt", "questions 2\nquestion 1 correct 2 false 2:1\n");
  ASSERT_EQ(RunTool("mkqcm", Q((t.p / "q.txt").string()) + " " + Q((t.p / "out.lst").string())), 0);
  EXPECT_EQ(fs::file_size(t.p / "out.lst"), 3 * CCompreInfo::kTaille);
  EXPECT_EQ(RunTool("mkqcm", "--dump " + Q((t.p / "out.lst").string()) + " >/dev/null"), 0);
  EXPECT_EQ(RunTool("mkqcm", "--dump " + Q((t.p / "none.lst").string()) + " >/dev/null"), 1);
}

// The demo course's answer list, from its readable sources: every question has right replies of its
// own and enough false answers, taken from replies of other questions that exist, for the largest
// false-answer count; so every draw shows that count + 1 proposals with one right answer.
TEST(DemoCourse, TheAnswerListFitsTheCourse) {
  const std::string src = testsupport::DossierSources() + "/assets/democourse/";
  CourseIndex c;
  const base::Bytes b = mkcourse::Encode(mkcourse::LireDescription(base::ReadFileText(src + "course.txt"), "course.txt"));
  ASSERT_NE(c.ChargerDonnees(b.data(), b.size()), 0u);
  TempDir t;
  ASSERT_EQ(RunTool("mkqcm", Q(src + "compre/qcm.txt") + " " + Q((t.p / "QcmAnswe.lst").string())), 0);
  const int nq = c.GetNbQuestions();
  ASSERT_GT(nq, 0);
  EXPECT_EQ(fs::file_size(t.p / "QcmAnswe.lst"), size_t(nq + 1) * CCompreInfo::kTaille);
  const std::vector<CCompreInfo> r = LireQcm((t.p / "QcmAnswe.lst").string(), nq);
  for (int q = 1; q <= nq; ++q) {
    SCOPED_TRACE("question " + std::to_string(q));
    int justes = 0, faux = 0;
    // A zero ends the list early; the bound of 6 stops a full list from running on into the false
    // candidates.
    for (int i = 1; i <= 6 && r[size_t(q)].v[i] != 0; ++i, ++justes)
      EXPECT_LE(r[size_t(q)].v[i], c.GetNbReponses(q));
    for (int i = 7; i <= 12 && r[size_t(q)].v[i] != 0; ++i, ++faux) {
      const int qq = r[size_t(q)].v[i + 6];
      EXPECT_NE(qq, q);
      // Stops the test here, because the next check uses this number to look up a question.
      ASSERT_TRUE(qq >= 1 && qq <= nq) << qq;
      EXPECT_LE(r[size_t(q)].v[i], c.GetNbReponses(qq));
    }
    EXPECT_EQ(justes, c.GetNbReponses(q)) << "every reply of the course answers its question";
    EXPECT_GE(faux, 4);
    for (int seed = 0; seed < 40; ++seed) {
      // Each seed is another second of wall time, hence another draw.
      ClockAt at(1700000000 + seed);
      for (int n = 1; n <= 4; ++n) {
        int pos = -1;
        const std::vector<uint16_t> p = TirerPropositions(c, r, q, n, &pos);
        ASSERT_EQ(int(p.size()), n + 1) << "seed " << seed << " false " << n;
        int pq = 0;
        // The position is tested first, so a draw that left it at -1 is never used as an index.
        ASSERT_TRUE(pos >= 0 && c.GetPositionLocution(p[size_t(pos)], &pq));
        EXPECT_EQ(pq, q);
      }
    }
  }
}
