/*
 * Runs the exolist tool on files in the fixture's temporary folder and compares its exit code and
 * printed text with what the test put there. One test passes the course folder itself; the other
 * fills the loaded list in memory, writes its results to a file and has the tool decode that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/File.h"
#include "tests/exercises/list/CoursFixture.h"
#include "tests/support/Outil.h"

namespace {

using Sortie = SortieOutil;

Sortie Exolist(const std::string& args) { return LancerOutil("exolist", args); }

using ExolistTool = CoursFixture;

TEST_F(ExolistTool, ListsTheCourseExercises) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=2\nQ3=1\n[Type5]\nNb=1\n"},
           {"Type2.enf", Enf(2, 2, {2})},
           {"Type5.enf", Enf(5, 1, {}, 2)}});
  Sortie s = Exolist(dir_.string());
  EXPECT_EQ(s.code, 0);
  // Types 7, 9 and 10 are absent from the INI, yet each is listed with one exercise that has no
  // parts.
  const char* placeholder = "  1: reco 0, states (none)\n";
  EXPECT_EQ(s.texte, std::string("type 2: 2 exercises, current 2, recognition 1\n"
                                 "  1: reco 0, states 1/1, questions 3\n"
                                 "  2: reco 1, states 1/1\n"
                                 "type 5: 1 exercises, current 1, recognition 0\n"
                                 "  1: reco 0, states 1/1 1/1\n"
                                 "type 7: 1 exercises, current 1, recognition 0\n") +
                         placeholder + "type 9: 1 exercises, current 1, recognition 0\n" + placeholder +
                         "type 10: 1 exercises, current 1, recognition 0 (not offered)\n" + placeholder);
  // A folder without a course gives 1, a missing argument 2.
  EXPECT_EQ(Exolist((dir_ / "nothing").string()).code, 1);
  EXPECT_EQ(Exolist("").code, 2);
}

TEST_F(ExolistTool, DecodesAResultsStream) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=1\n"}});
  Set0(2).exercices[0].meilleurScore = 0.5f;
  // Two different values show the order in which the pair is printed: {5, 6} must come out as 5/6.
  Set0(2).exercices[0].parties[0] = {5, 6};
  liste_.SetQuestionsVideo(2);
  archive::MemoryStream m;
  liste_.EcrireResultats(m, 0);
  std::string p = (dir_ / "results").string();
  base::WriteFileAtomic(p, m.Data());
  Sortie s = Exolist("--results " + p);
  EXPECT_EQ(s.code, 0);
  EXPECT_NE(s.texte.find("type 2: current 0, time 0s, 1 exercises\n  1: best 0.500, parts 1/1: 5/6\n"),
            std::string::npos)
      << s.texte;
  EXPECT_NE(s.texte.find("type 11: current 0, time 0s, 0 exercises\nvideo: right 0, questions 2, answered 0, time 0s\n"),
            std::string::npos)
      << s.texte;
  // Losing the last three bytes makes the read run out, which must give exit code 1 and name
  // endOfFile.
  base::Bytes cut(m.Data().begin(), m.Data().end() - 3);
  base::WriteFileAtomic(p, cut);
  s = Exolist("--results " + p);
  EXPECT_EQ(s.code, 1);
  EXPECT_NE(s.texte.find("endOfFile"), std::string::npos) << s.texte;
}

}  // namespace
