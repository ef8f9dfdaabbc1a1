// The saved dialogue session and the learner's recordings.
#include <gtest/gtest.h>

#include <chrono>

#include "ContentFixture.h"
#include "content/data/SessionDialogue.h"
#include "platform/base/File.h"

using namespace contenttest;

namespace {

// A learner's folder below a tracking root. The root is declared first because the folder and the
// session are both built from it.
struct Learner {
  TempDir root;
  fs::path dir;
  SessionDialogue s;
  // The session takes its own folder, with a final slash, and the root that bounds what it may
  // delete.
  Learner() : dir(root.p / "Ann" / "dialogue"), s((root.p / "Ann" / "dialogue").string() + "/", root.s()) {
    fs::create_directories(dir / "wav");
  }
};

}  // namespace

TEST(DialogueSession, GoldenBytes) {
  base::Bytes b = SessionDialogue::Encoder("ANG10001", 3, {{1, 2}, {12, 1}});
  // One byte for the length of the name, the 8 characters, the number 3 in four bytes, the count
  // of steps in two, then two bytes each for the two numbers of a step, low byte first: 1 + 8 + 4
  // + 2 + 2 * 4 = 23 bytes.
  const base::Bytes expected = {8, 'A', 'N', 'G', '1', '0', '0', '0', '1', 3, 0, 0, 0, 2, 0, 1, 0, 2, 0, 12, 0, 1, 0};
  EXPECT_EQ(b, expected);
}

TEST(DialogueSession, SaveThenRead) {
  Learner l;
  std::vector<CInfoNoeud> path = {{1, 1}, {2, 2}, {3, 1}};
  l.s.SauverSession("ANG10001", 4, path);
  EXPECT_EQ(base::ReadFile((l.dir / "script.kvt").string()), SessionDialogue::Encoder("ANG10001", 4, path));
  std::vector<CInfoNoeud> read;
  int32_t n = 0;
  // With true the call only asks whether a session exists, so it needs no outputs.
  EXPECT_TRUE(l.s.LireSessionDialogue("ANG10001", true, nullptr, nullptr));
  EXPECT_TRUE(l.s.LireSessionDialogue("ANG10001", false, &read, &n));
  EXPECT_EQ(read, path);
  EXPECT_EQ(n, 4);
}

TEST(DialogueSession, AnEmptyPathWritesNothingAndReadsAsNone) {
  Learner l;
  l.s.SauverSession("ANG10001", 0, {});
  EXPECT_FALSE(fs::exists(l.dir / "script.kvt"));
  // 15 is the whole encoding of an empty path: 1 + 8 + 4 + 2. The encoded bytes live until the end
  // of the statement, so the pointer into them stays valid while the string is made.
  Write(l.dir / "script.kvt", std::string(reinterpret_cast<const char*>(SessionDialogue::Encoder("ANG10001", 0, {}).data()), 15));
  std::vector<CInfoNoeud> read;
  int32_t n = 0;
  EXPECT_FALSE(l.s.LireSessionDialogue("ANG10001", false, &read, &n));
}

TEST(DialogueSession, AnotherCoursesSessionIsDiscardedOnlyWhenRead) {
  Learner l;
  l.s.SauverSession("FRA10001", 1, {{1, 1}});
  Write(l.dir / "wav" / "Q1R1P1.wav", "w");
  EXPECT_FALSE(l.s.LireSessionDialogue("ANG10001", true, nullptr, nullptr));
  EXPECT_TRUE(fs::exists(l.dir / "script.kvt")) << "a query deletes nothing";
  std::vector<CInfoNoeud> read;
  int32_t n = 0;
  // A real read of another course's session removes the file and the recordings that went with it.
  EXPECT_FALSE(l.s.LireSessionDialogue("ANG10001", false, &read, &n));
  EXPECT_FALSE(fs::exists(l.dir / "script.kvt"));
  EXPECT_FALSE(fs::exists(l.dir / "wav" / "Q1R1P1.wav"));
}

TEST(DialogueSession, ADamagedFileIsAnErrorNotASession) {
  Learner l;
  base::Bytes b = SessionDialogue::Encoder("ANG10001", 1, {{1, 1}, {2, 1}});
  // 23 bytes become 20 while the count still says two steps, so the second step runs into the end
  // of the file.
  b.resize(b.size() - 3);
  Write(l.dir / "script.kvt", std::string(b.begin(), b.end()));
  std::vector<CInfoNoeud> read;
  int32_t n = 0;
  base::FileException e(base::FileException::none);
  EXPECT_FALSE(l.s.LireSessionDialogue("ANG10001", false, &read, &n, &e));
  EXPECT_EQ(e.m_cause, base::FileException::endOfFile);
}

TEST(DialogueSession, TheSweepStaysInsideTheLearnersFolder) {
  TempDir root, outside;
  Write(outside.p / "wav" / "keep.wav", "k");
  Write(outside.p / "script.kvt", "k");
  // A folder outside the tracking root, the root itself, or no root at all: nothing is deleted.
  for (SessionDialogue s : {SessionDialogue(outside.s(), root.s()), SessionDialogue(root.s(), root.s()),
                            SessionDialogue(outside.s(), ""), SessionDialogue(root.s() + "../" + outside.p.filename().string() + "/", root.s())}) {
    // The last pair begins with the root as text but leaves it through "..", so comparing prefixes
    // without resolving the path would let it pass.
    EXPECT_FALSE(s.SupprimerSessionDialogue());
  }
  EXPECT_TRUE(fs::exists(outside.p / "wav" / "keep.wav"));
  EXPECT_TRUE(fs::exists(outside.p / "script.kvt"));
  Learner l;
  Write(l.dir / "wav" / "Q1R1P1.wav", "w");
  Write(l.dir / "wav" / "sub" / "x.wav", "w");
  Write(l.dir / "script.kvt", "s");
  // The folder lies properly below the root, so here the sweep runs and reports success.
  EXPECT_TRUE(l.s.SupprimerSessionDialogue());
  EXPECT_FALSE(fs::exists(l.dir / "wav" / "Q1R1P1.wav"));
  EXPECT_FALSE(fs::exists(l.dir / "script.kvt"));
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "sub" / "x.wav")) << "only files directly in wav";
}

TEST(DialogueSession, TemporaryRecordingsAreCreatedExclusively) {
  Learner l;
  std::string a = l.s.CreerFichierTemporaire();
  std::string b = l.s.CreerFichierTemporaire();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  // The file already exists on return, which reserves the name against the next call.
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(fs::path(a).parent_path(), l.dir / "wav");
  EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "kvt");
}

// A run killed during a dialogue leaves its temporary take: the next run's first take removes it,
// and nothing else of the folder.
TEST(DialogueSession, TemporaryTakesLeftByAnEarlierRunAreRemoved) {
  Learner l;
  // An hour back, so these files are clearly older than the run.
  const auto avant = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // The first name is the prefix and six characters, the shape of a temporary take. The last one
  // shares only the prefix and must survive.
  for (const char* nom : {"kvtAb12Cd", "Q1R1P1.wav", "kvtnotatake.wav"}) {
    Write(l.dir / "wav" / nom, "voice");
    fs::last_write_time(l.dir / "wav" / nom, avant);
  }
  const std::string mien = l.s.CreerFichierTemporaire();
  const std::string autre = l.s.CreerFichierTemporaire();  // this run's own stay
  EXPECT_FALSE(fs::exists(l.dir / "wav" / "kvtAb12Cd"));
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "Q1R1P1.wav"));
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "kvtnotatake.wav"));
  EXPECT_TRUE(fs::exists(mien));
  EXPECT_TRUE(fs::exists(autre));
}

TEST(DialogueSession, The36thRecordingPrunesTheOldest) {
  Learner l;
  Write(l.dir / "wav" / "take.tmp", "voice");
  std::string take = (l.dir / "wav" / "take.tmp").string();
  std::vector<CInfoNoeud> path;
  int32_t n = 0;
  // 35 replies of one locution each: (q, 1) for q = 1..35, each a step of the path.
  for (int q = 1; q <= 35; ++q) {
    // The file name is made from the three numbers, such as Q5R1P1.wav, and the count is updated
    // through the pointer.
    ASSERT_TRUE(l.s.SauverEnregistrement(take, q, 1, 1, &n, &path));
    // Saving does not add the step itself; the caller appends it afterwards.
    path.push_back({uint16_t(q), 1});
  }
  EXPECT_EQ(n, 35);
  // Re-recording keeps the count.
  ASSERT_TRUE(l.s.SauverEnregistrement(take, 5, 1, 1, &n, &path));
  EXPECT_EQ(n, 35);
  // Step (1, 1) occurs again later: it leaves the path but keeps its file; (2, 1) goes with it.
  path.push_back({1, 1});
  ASSERT_TRUE(l.s.SauverEnregistrement(take, 40, 1, 1, &n, &path));
  // The new recording would be the 36th. Dropping (1, 1) frees nothing, as its file is still
  // needed, so (2, 1) must go as well: 35 - 1 + 1 = 35.
  EXPECT_EQ(n, 35);
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "Q1R1P1.wav"));
  EXPECT_FALSE(fs::exists(l.dir / "wav" / "Q2R1P1.wav"));
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "Q3R1P1.wav"));
  EXPECT_TRUE(fs::exists(l.dir / "wav" / "Q40R1P1.wav"));
  ASSERT_GE(path.size(), 1u);
  // Both pruned steps have left the front of the path, so the caller's path changes along with the
  // files.
  EXPECT_EQ(path.front(), (CInfoNoeud{3, 1}));
  EXPECT_EQ(base::ReadFileText((l.dir / "wav" / "Q40R1P1.wav").string()), "voice");
  // A copy that fails changes nothing.
  EXPECT_FALSE(l.s.SauverEnregistrement((l.dir / "missing.tmp").string(), 41, 1, 1, &n, &path));
  EXPECT_EQ(n, 35);
}
