// The grammar item list and the subtitle files of the course video.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/data/ListeGrammaire.h"
#include "content/data/SousTitres.h"

using namespace contenttest;

TEST(GrammarList, FoldersOfTheLanguageInOrderWithoutCase) {
  TempDir t;
  fs::create_directories(t.p / "grammar" / "ANG_B");
  fs::create_directories(t.p / "grammar" / "ang_a");
  fs::create_directories(t.p / "grammar" / "FRA_A");
  // A plain file with the right prefix must not become an item, hence two items and not three.
  Write(t.p / "grammar" / "ANG_C", "a file");
  CListeGrammaire l;
  // The path comes without a final slash here and with one in the later calls; both forms must
  // work.
  l.Charger(t.p.string(), "ANG");
  ASSERT_EQ(l.GetNbItems(), 2);
  // Plain byte order would put ANG_B first, since 'A' (65) sorts before 'a' (97).
  EXPECT_EQ(l.GetDossier(0), (t.p / "grammar" / "ang_a").string());
  EXPECT_EQ(l.GetDossier(1), (t.p / "grammar" / "ANG_B").string());
  EXPECT_EQ(l.GetDossier(2), "");
  EXPECT_EQ(l.GetPrefixe(), "ANG");
  // Another course replaces the items; a course without grammar gives none.
  l.Charger(t.s(), "FRA");
  ASSERT_EQ(l.GetNbItems(), 1);
  EXPECT_EQ(l.GetDossier(0), (t.p / "grammar" / "FRA_A").string());
  TempDir none;
  l.Charger(none.s(), "ANG");
  EXPECT_EQ(l.GetNbItems(), 0);
  l.Charger(t.s(), "*");
  EXPECT_EQ(l.GetNbItems(), 0) << "a prefix never widens the search";
}

namespace {

struct Read {
  bool ok;
  std::vector<uint32_t> times;
  std::vector<std::string> texts;
};

Read ReadText(const std::string& content) {
  TempDir t;
  Write(t.p / "VID001.txt", content);
  // Both lists start with one entry, time 0 and three spaces. Reading appends to them, so this
  // pair heads each expected result.
  Read r{false, {0}, {"   "}};
  r.ok = ReadSubtitleFile((t.p / "VID001.txt").string(), r.times, r.texts);
  return r;
}

}  // namespace

TEST(Subtitles, CuesAndTheirLines) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<uint32_t> times;
    std::vector<std::string> texts;
  };
  // The marker byte is a separate literal wherever a digit follows, because a hexadecimal escape
  // would swallow the digits. In the last row the first piece of 29 characters holds the marker,
  // "123" and 25 of the 40 x, so 15 x remain as text.
  const Case cases[] = {
      {"two cues", "\x7F" "1000\nHello\nworld\n\x7F" "2500\nSecond\n", {0, 1000, 2500}, {"   ", "Hello\nworld\n", "Second\n"}},
      {"lines before the first cue", "title\n\x7F" "10\nA\n", {0, 10}, {"   ", "A\n"}},
      {"CR LF read as text", "\x7F" "10\r\nA\r\nB\r\n", {0, 10}, {"   ", "A\nB\n"}},
      // A cue without text keeps the lists aligned.
      {"empty cue", "\x7F" "100\n\x7F" "200\nB\n", {0, 100, 200}, {"   ", "", "B\n"}},
      {"cue -1 skipped with its text", "\x7F" "100\nA\n\x7F-1\nhidden\n\x7F" "300\nC\n", {0, 100, 300}, {"   ", "A\n", "C\n"}},
      {"last line without an end", "\x7F" "5\nend", {0, 5}, {"   ", "end"}},
      // The first line is read in a piece of 29 characters; the rest of it goes on as text.
      {"long first line", "\x7F" "123" + std::string(40, 'x') + "\nA\n", {0, 123}, {"   ", std::string(15, 'x') + "\nA\n"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Read r = ReadText(k.file);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.times, k.times);
    EXPECT_EQ(r.texts, k.texts);
    // Time and text of a cue share an index, so the lists must never differ in length.
    EXPECT_EQ(r.times.size(), r.texts.size());
  }
}

TEST(Subtitles, MissingOrEmptyFilesFail) {
  TempDir t;
  std::vector<uint32_t> times{0};
  std::vector<std::string> texts{"   "};
  base::FileException e(base::FileException::none);
  EXPECT_FALSE(ReadSubtitleFile((t.p / "none.txt").string(), times, texts, &e));
  EXPECT_EQ(e.m_cause, base::FileException::fileNotFound);
  // A failure empties both lists, including the entry they started with.
  EXPECT_TRUE(times.empty());
  EXPECT_TRUE(texts.empty());
  Write(t.p / "empty.txt", "");
  EXPECT_FALSE(ReadSubtitleFile((t.p / "empty.txt").string(), times, texts, &e));
  // An empty file exists, so its cause is the end of the file and not a missing file.
  EXPECT_EQ(e.m_cause, base::FileException::endOfFile);
}
