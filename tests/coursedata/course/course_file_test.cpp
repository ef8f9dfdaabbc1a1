// Loading a course file: the format byte for byte, the old versions, every refusal, identity.
#include <gtest/gtest.h>

#include <functional>

#include "CourseFixture.h"
#include "coursedata/course/CourseHost.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"

using namespace coursetest;
using namespace coursefmt;

namespace {

// Reads and encodes the fixture anew at each call, so a test may damage its copy freely. Tests
// that compare a loaded size with a second Station() rely on the writer giving the same bytes each
// time. With version 0 the header says version 10.
base::Bytes Station(int version = 0) { return mkcourse::Encode(ImageOfFile("station.txt"), version); }

// Offset, inside the packed index, of the table of message bits.
size_t MessageBitsOffset(size_t Q, size_t L, size_t M) {
  // Adds up the sizes of the tables that come before the message bits, in file order, so a change
  // of table order or width must be repeated here. For 3 questions, 10 locutions and 4 messages,
  // with two nibbles to a byte, that is 2 + 6 + 10 + 4 + 10 + 2 + 5 + 2 = 41.
  return NibbleBytes(Q) + 2 * Q + L + M + L + NibbleBytes(Q) + NibbleBytes(L) + NibbleBytes(M);
}

// The state expected after a refused load: counts at zero, texts empty and the course reported as
// new. Texts are asked for at index 1, the first valid one, so a text left over from an earlier
// load would show.
void ExpectEmpty(const CourseIndex& c) {
  EXPECT_EQ(c.GetNbQuestionsEntete(), 0);
  EXPECT_EQ(c.GetNbLocutionsTotal(), 0);
  EXPECT_EQ(c.GetTexteQuestion(1), "");
  EXPECT_EQ(c.GetTexteLocution(1), "");
  EXPECT_EQ(c.GetTitreCourt(), "");
  EXPECT_TRUE(c.IsNouveau());
}

// Stands in for the application: it reports the width given to it and keeps messages in a list
// instead of showing them. SetCourseHost takes its address, so a test has to unset it before the
// object goes out of scope.
class FakeHost : public CourseHost {
 public:
  explicit FakeHost(int w) : largeur(w) {}
  int LargeurEcran() override { return largeur; }
  void Message(const std::string& t) override { messages.push_back(t); }
  int largeur;
  std::vector<std::string> messages;
};

}  // namespace

TEST(CourseChecksum, MatchesTheKnownValueOfAbc) {
  Checksum c;
  c.Add(reinterpret_cast<const uint8_t*>("abc"), 3);
  // The expected sum is written as a constant, so a change to the algorithm fails here even when
  // writer and reader change together and still agree with each other.
  EXPECT_EQ(c.Value(), 0x7F7BDA56u);
}

TEST(CourseFile, WriterLaysOutTheHeaderAsTheFormatSays) {
  base::Bytes b = Station();
  // Stops the test before the reads below, which take the header, the last four bytes and byte 256
  // for granted.
  ASSERT_GT(b.size(), kHeaderSize + 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "BDQZ");
  EXPECT_EQ(std::string(b.end() - 4, b.end()), "ZQDB");
  EXPECT_EQ(base::GetU16(b.data() + 8), 256);
  EXPECT_EQ(base::GetU16(b.data() + 10), 10);
  EXPECT_EQ(b[12], 14);  // ANG
  // One 32-bit word packs three numbers: questions in bits 0 to 5, locutions in bits 6 to 14 and
  // the index size in the upper half. For this course the two counts give 3 + 10 * 64 = 643.
  uint32_t comptes = base::GetU32(b.data() + 20);
  EXPECT_EQ(comptes & 0x3F, 3u);
  EXPECT_EQ((comptes >> 6) & 0x1FF, 10u);
  EXPECT_EQ(base::GetU32(b.data() + 36), b.size());
  // Header, index, strings and the four trailer bytes must fill the file exactly. The damage cases
  // further down keep or break this sum on purpose.
  EXPECT_EQ(kHeaderSize + (comptes >> 16) + base::GetU32(b.data() + 32) + 4, b.size());
  // The sum is taken over the finished buffer, with the stored sum at offset 40 inside the range,
  // so the function itself has to allow for that field.
  EXPECT_EQ(base::GetU32(b.data() + 40), ChecksumFichier(b.data(), b.size()));
  // Titles: short then long, straight after offset 69.
  EXPECT_EQ(std::string(b.begin() + 69, b.begin() + 69 + 14), "At the station");
  // The first nibble table: 3 locutions in question 1 (low half), 3 in question 2 (high half).
  EXPECT_EQ(b[256], 0x33);
}

TEST(CourseFile, LoadsEveryFieldOfTheHeader) {
  TempDir t;
  WriteBytes(t.p / "ANG10007" / "cours.zq", Station());
  CourseIndex c;
  c.SetChemin((t.p / "ANG10007" / "cours.zq").string());
  // Charger returns the number of bytes loaded, and 0 stands for failure. Stopping here avoids a
  // string of misleading field errors.
  ASSERT_EQ(c.Charger(), Station().size());
  EXPECT_EQ(c.GetTitreCourt(), "At the station");
  EXPECT_EQ(c.GetTitreLong(), "Asking the way at a railway station");
  EXPECT_EQ(c.GetLangue(), 14);
  EXPECT_EQ(c.GetNiveau(), 1);
  EXPECT_EQ(c.GetNumeroCours(), 7);
  EXPECT_EQ(c.GetNbQuestions(), 3);
  EXPECT_EQ(c.GetNbLocutionsTotal(), 10);
  EXPECT_EQ(c.GetNbMessages(), 4);
  EXPECT_EQ(c.GetDate1(), 1700000000u);
  EXPECT_EQ(c.GetDate2(), 1700000100u);
  EXPECT_EQ(c.GetStyle(), 2);
  EXPECT_EQ(c.GetExtension(), 2);
  EXPECT_TRUE(c.HasMinutage());
  EXPECT_FALSE(c.IsNouveau());
  EXPECT_EQ(c.GetIdentifiant(), "ANG10007");
}

TEST(CourseFile, RefusesEveryDamagedFile) {
  const base::Bytes good = Station();
  // Counts of questions, locutions and messages in the station course. The damage functions
  // compute table offsets from them, so they must follow any change to station.txt.
  const size_t Q = 3, L = 10, M = 4;
  struct Case {
    const char* name;
    // Edits a copy of the good file in place and may also resize it or replace it whole.
    std::function<void(base::Bytes&)> damage;
  };
  // Cases that call FixChecksum aim at a later rule: with a stale sum, the checksum alone would
  // explain the refusal. The locution count cases change the low half of byte 256, question 1's
  // count, so the total becomes 11 or 9 against a table of 10. The string size 0xFFFFFF00 plus the
  // 256 header bytes is exactly 2^32, which would wrap to 0 in 32-bit arithmetic.
  const Case cases[] = {
      {"empty", [](base::Bytes& b) { b.clear(); }},
      {"header only", [](base::Bytes& b) { b.resize(kHeaderSize); }},
      {"shorter than a header", [](base::Bytes& b) { b.resize(100); }},
      {"wrong magic", [](base::Bytes& b) { b[1] = 'X'; FixChecksum(b); }},
      {"wrong trailer", [](base::Bytes& b) { b.back() = 'X'; FixChecksum(b); }},
      {"stored size one more", [](base::Bytes& b) { base::PutU32(b.data() + 36, uint32_t(b.size() + 1)); FixChecksum(b); }},
      {"one byte appended", [](base::Bytes& b) { b.push_back(0); }},
      {"last byte cut", [](base::Bytes& b) { b.pop_back(); }},
      {"wrong checksum", [](base::Bytes& b) { b[40] ^= 1; }},
      {"title byte changed", [](base::Bytes& b) { b[70] ^= 0x20; }},
      {"padding after the titles changed", [](base::Bytes& b) { b[200] = 1; }},
      {"reserved header byte changed", [](base::Bytes& b) { b[50] = 1; }},
      {"string byte changed", [](base::Bytes& b) { b[b.size() - 6] ^= 1; }},
      {"index one byte longer than its tables",
       [](base::Bytes& b) {
         base::PutU16(b.data() + 22, uint16_t(base::GetU16(b.data() + 22) + 1));
         // The string size gives up the byte that the index gained, so the parts still add up to
         // the file size. What remains wrong is the index size against the tables that the counts
         // call for.
         base::PutU32(b.data() + 32, base::GetU32(b.data() + 32) - 1);
         FixChecksum(b);
       }},
      {"index one byte shorter than its tables",
       [](base::Bytes& b) {
         base::PutU16(b.data() + 22, uint16_t(base::GetU16(b.data() + 22) - 1));
         // The same trade the other way round: the total is still right, but the tables need one
         // byte more than the index declares.
         base::PutU32(b.data() + 32, base::GetU32(b.data() + 32) + 1);
         FixChecksum(b);
       }},
      {"string size past the file", [](base::Bytes& b) { base::PutU32(b.data() + 32, 0xFFFFFF00u); FixChecksum(b); }},
      {"version 0", [](base::Bytes& b) { base::PutU16(b.data() + 10, 0); FixChecksum(b); }},
      {"version 11", [](base::Bytes& b) { base::PutU16(b.data() + 10, 11); FixChecksum(b); }},
      {"old version with the new magic", [](base::Bytes& b) { base::PutU16(b.data() + 10, 5); FixChecksum(b); }},
      {"locution counts sum past the locution table",
       [](base::Bytes& b) { b[256] = 0x34; FixChecksum(b); }},
      {"locution counts sum short of the locution table",
       [](base::Bytes& b) { b[256] = 0x32; FixChecksum(b); }},
      {"more message bits than messages",
       [&](base::Bytes& b) {
         // Three locutions carry the four messages; locutions 1 and 3 make five carriers.
         b[kHeaderSize + MessageBitsOffset(Q, L, M)] |= 0x05;
         FixChecksum(b);
       }},
      {"a message text past the string data",
       [&](base::Bytes& b) {
         // Message lengths follow the question tables and the locution lengths, one byte each, so
         // the last one sits at 256 + 2 + 6 + 10 + 4 - 1 = 277. Raising it by one makes the last
         // text end one byte past the strings.
         size_t lengthOfLastMessage = kHeaderSize + NibbleBytes(Q) + 2 * Q + L + M - 1;
         b[lengthOfLastMessage] += 1;
         FixChecksum(b);
       }},
      {"word-timing flag without a table",
       [](base::Bytes& b) {
         // Starts from a course encoded without timing, because setting the flag on the station
         // file would change nothing: it already has the table.
         base::Bytes plain = mkcourse::Encode([] {
           auto im = ImageOfFile("station.txt");
           im.minutage = false;
           return im;
         }());
         plain[64] |= kBMinutage;
         FixChecksum(plain);
         // The whole buffer is replaced, so the size passed to the loader is that of the plain
         // course.
         b = plain;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh copy for each case keeps one damage from adding to the next.
    base::Bytes b = good;
    k.damage(b);
    CourseIndex c;
    // The good course is loaded into the same object first. ExpectEmpty then proves that the
    // refusal cleared old content, and not just that an unused object is empty.
    ASSERT_TRUE(Load(c, good)) << "the fixture itself loads";
    EXPECT_EQ(c.ChargerDonnees(b.data(), b.size()), 0u);
    ExpectEmpty(c);
  }
}

TEST(CourseFile, RefusesAMissingOrUnreadableFile) {
  TempDir t;
  CourseIndex c;
  c.SetChemin((t.p / "nothing" / "cours.zq").string());
  EXPECT_EQ(c.Charger(), 0u);
  // The path exists but cannot be read as a file, which is a different failure from the missing
  // path above.
  c.SetChemin(t.s());  // a folder
  EXPECT_EQ(c.Charger(), 0u);
  ExpectEmpty(c);
}

TEST(CourseFile, RefusesAnIndexOf32768BytesOrMore) {
  // Word timing is the only table that can grow this large: 3 bytes a word.
  auto make = [](int words) {
    mkcourse::CourseImage im;
    im.minutage = true;
    std::string text;
    // Builds a text of exactly as many words as there are timing pairs, since the writer wants one
    // pair per word. One-letter words keep it short: 105 words take 209 characters, which still
    // fits a one-byte length.
    for (int i = 0; i < words; ++i) text += i ? " a" : "a";
    for (int q = 0; q < 7; ++q) {
      mkcourse::Question qu;
      // Fifteen is the largest count that a nibble can hold, so 7 questions give the 105 locutions
      // with the fewest questions.
      for (int l = 0; l < 15; ++l) {
        mkcourse::Locution lo;
        lo.texte = text;
        lo.marque = 1;
        lo.minutage.assign(size_t(words), {0, 0});
        qu.locutions.push_back(lo);
      }
      im.questions.push_back(qu);
    }
    return im;
  };
  // 105 locutions: 100 words each stays below the limit, 105 go past it.
  base::Bytes below = mkcourse::Encode(make(100));
  base::Bytes above = mkcourse::Encode(make(105));
  EXPECT_LT(base::GetU16(below.data() + 22), 32768);
  EXPECT_GE(base::GetU16(above.data() + 22), 32768);
  // Verifier returns the complaint as text, empty when the image is valid. Encode still produced
  // the oversized file, which is what lets the reader's own limit be tested.
  EXPECT_NE(mkcourse::Verifier(make(105)), "");
  CourseIndex c;
  EXPECT_TRUE(Load(c, below));
  EXPECT_EQ(c.GetNbMotsMinutes(1), 100);
  EXPECT_FALSE(Load(c, above));
}

TEST(CourseFile, LoadsTheOldVersions) {
  const auto im = ImageOfFile("station.txt");
  for (int v : {1, 2, 3, 5, 6, 10}) {
    SCOPED_TRACE(v);
    base::Bytes b = mkcourse::Encode(im, v);
    // Versions before 6 carry their own magic and trailer; from 6 on the files use the present
    // ones.
    if (v < 6) {
      EXPECT_EQ(base::GetU32(b.data()), kOldMagic);
      EXPECT_EQ(base::GetU32(b.data() + b.size() - 4), kOldTrailer);
    }
    CourseIndex c;
    ASSERT_TRUE(Load(c, b));
    EXPECT_EQ(c.GetVersion(), v);
    // Loading rewrites an old magic in memory, so callers of GetEntete see one header form, while
    // GetVersion still tells what the file was.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.GetEntete()), 4), "BDQZ");
    EXPECT_EQ(c.GetDate1(), 1700000000u);
    EXPECT_EQ(c.GetDate2(), 1700000100u);
    EXPECT_EQ(c.GetNbQuestions(), 3);
    EXPECT_EQ(c.GetTexteLocution(10), "Bye!");
    // The target 64 lies far beyond the 3 questions and comes back as stored, not cut to the
    // question count.
    EXPECT_EQ(c.GetQuestionSuivante(2, 2), 64);
    EXPECT_EQ(c.GetTexteMessage(1, 1), "Platform four is over there.");
    EXPECT_EQ(c.GetDebutMot(65535, 2, 5), 0) << "width above 1024";
    // Word starts are stored as fractions of 65535 and scaled to the width asked for, with integer
    // division: 1024 * 52000 / 65535 gives 812.
    EXPECT_EQ(c.GetDebutMot(1024, 2, 5), 1024 * 52000 / 65535);
    // Version 1 has no media tables; version 2 carries five more that are skipped (the writer fills
    // them with ones, so using them would show).
    EXPECT_EQ(c.HasImage(1, 1), v >= 2);
    EXPECT_EQ(c.HasImage(1, 0), false);
    EXPECT_EQ(c.HasVideo(1), false);
    EXPECT_EQ(c.HasVideo(2), v >= 2);
    EXPECT_EQ(c.HasImage(2, 2), v >= 2);
  }
}

TEST(CourseFile, OldVersionNeedsTheOldTrailer) {
  base::Bytes b = Station(5);
  // Puts the current trailer on a version 5 file. The sum is then repaired, so the trailer is the
  // one thing left to refuse.
  std::copy(kTrailer, kTrailer + 4, b.end() - 4);
  FixChecksum(b);
  CourseIndex c;
  EXPECT_FALSE(Load(c, b));
}

TEST(CourseFile, LireEnteteReadsOnlyTheHeader) {
  TempDir t;
  struct Case {
    int version;
    uint32_t date1;
  };
  // For version 5 the header alone gives 0 as the first date, although a full load of the same
  // version finds 1700000000. Code that lists courses through LireEntete cannot count on that
  // date.
  for (Case k : {Case{10, 1700000000u}, Case{5, 0u}}) {
    SCOPED_TRACE(k.version);
    WriteBytes(t.p / "c.zq", Station(k.version));
    CourseIndex c;
    ASSERT_TRUE(c.LireEntete((t.p / "c.zq").string()));
    EXPECT_EQ(c.GetNbQuestions(), 0) << "no tables are loaded";
    // The total comes from the header, so it is known even though no question can be reached.
    EXPECT_EQ(c.GetNbLocutionsTotal(), 10);
    EXPECT_EQ(c.GetTitreLong(), "Asking the way at a railway station");
    EXPECT_EQ(c.GetIdentifiant(), "ANG10007");
    EXPECT_EQ(c.GetDate1(), k.date1);
    EXPECT_EQ(c.GetTexteQuestion(1), "");
  }
  // No trailer, size or checksum check: a cut file still gives its header.
  base::Bytes cut = Station();
  // Leaves the 256 header bytes and 44 bytes of what follows.
  cut.resize(300);
  WriteBytes(t.p / "cut.zq", cut);
  CourseIndex c;
  EXPECT_TRUE(c.LireEntete((t.p / "cut.zq").string()));
  base::Bytes bad = Station();
  bad[0] = 'X';
  WriteBytes(t.p / "bad.zq", bad);
  EXPECT_FALSE(c.LireEntete((t.p / "bad.zq").string()));
  // One byte less than a header, the largest size that must be refused.
  cut.resize(255);
  WriteBytes(t.p / "short.zq", cut);
  EXPECT_FALSE(c.LireEntete((t.p / "short.zq").string()));
  EXPECT_FALSE(c.LireEntete((t.p / "none.zq").string()));
}

TEST(CourseFile, ResetMakesTheHeaderOfANewCourse) {
  // The second argument is the calendar time in seconds; it comes back below as both dates of the
  // new header.
  base::ManualClock clock(0, 1234567890);
  base::SetClock(&clock);
  CourseIndex c;
  ASSERT_TRUE(Load(c, Station()));
  // Sets a limit beforehand so that the check for 0 below shows that the reset clears it.
  c.SetLimiteQuestions(2);
  c.Reinitialiser(false);
  // The clock is a local object known by its address, so it is taken out as soon as the reset has
  // copied the time into the header.
  base::SetClock(nullptr);
  const uint8_t* h = c.GetEntete();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 4), "BDQZ");
  EXPECT_EQ(base::GetU16(h + 8), 256);
  EXPECT_EQ(base::GetU16(h + 10), 10);
  // No questions, no locutions and an index size of 0: bit 15 alone is set in the packed word.
  EXPECT_EQ(base::GetU32(h + 20), 1u << 15);
  EXPECT_EQ(c.GetMediasA(), (1u << 10) | (0xFu << 12) | (7u << 18));
  EXPECT_EQ(c.GetMediasB(), 0u);
  EXPECT_EQ(c.GetDate1(), 1234567890u);
  EXPECT_EQ(c.GetDate2(), 1234567890u);
  // The stored size of a new course is that of the header alone.
  EXPECT_EQ(base::GetU32(h + 36), 256u);
  EXPECT_EQ(c.GetLimiteQuestions(), 0);
  EXPECT_EQ(c.GetTitreCourt(), "");
  EXPECT_EQ(c.GetIdentifiant(), "");
  // The area of the titles must be zeroed to its end, or the station's titles would remain in the
  // new header.
  for (size_t i = 69; i < 256; ++i) ASSERT_EQ(h[i], 0) << i;
}

// Only a file that another program holds is worth trying again: a missing or damaged one is not.
TEST(CourseFile, OnlyAHeldFileIsASharingFailure) {
  TempDir t;
  WriteBytes(t.p / "a" / "cours.zq", Station());
  base::Bytes bad = Station();
  bad.resize(bad.size() / 2);
  WriteBytes(t.p / "b" / "cours.zq", bad);
  const std::string tenu = (t.p / "a" / "cours.zq").string();
  CourseIndex c;
  {
    base::FileLock ecrivain;
    // The lock is held by this same process through another object, and it must stop Charger just
    // as a lock held by another program would.
    ASSERT_TRUE(ecrivain.TryLock(tenu, base::FileLock::exclusive));
    c.SetChemin(tenu);
    EXPECT_EQ(c.Charger(), 0u);
    EXPECT_TRUE(c.IsEchecPartage());
    ExpectEmpty(c);
  }
  // The lock ended with the block above. The same object and path now load without a new
  // SetChemin, and the sharing flag goes back to false.
  EXPECT_EQ(c.Charger(), Station().size());
  EXPECT_FALSE(c.IsEchecPartage());
  for (const auto& chemin : {t.p / "b" / "cours.zq", t.p / "none" / "cours.zq"}) {
    c.SetChemin(chemin.string());
    EXPECT_EQ(c.Charger(), 0u) << chemin;
    EXPECT_FALSE(c.IsEchecPartage()) << chemin;
  }
}

TEST(CourseFile, AFailedLoadEmptiesAReusedObject) {
  TempDir t;
  WriteBytes(t.p / "a" / "cours.zq", Station());
  base::Bytes bad = Station();
  bad.pop_back();
  WriteBytes(t.p / "b" / "cours.zq", bad);
  CourseIndex c;
  c.SetChemin((t.p / "a" / "cours.zq").string());
  ASSERT_NE(c.Charger(), 0u);
  c.SetChemin((t.p / "b" / "cours.zq").string());
  EXPECT_EQ(c.Charger(), 0u);
  ExpectEmpty(c);
  // Data derived from the texts must go as well, not only the counts and the texts themselves.
  EXPECT_EQ(c.GetLocutionsDistinctes().size(), 0u);
}

TEST(CourseFile, QuestionLimitNeverExceedsTheCourse) {
  CourseIndex c;
  ASSERT_TRUE(Load(c, Station()));
  c.SetLimiteQuestions(2);
  // The smaller of limit and real count applies, so a limit of 2 hides question 3 while 40 changes
  // nothing.
  EXPECT_EQ(c.GetNbQuestions(), 2);
  c.SetLimiteQuestions(40);
  EXPECT_EQ(c.GetNbQuestions(), 3);
}

TEST(CourseIdentity, IdentifierFromTheHeaderElseFromTheFolder) {
  struct Case {
    const char* header;
    const char* path;
    const char* expected;
  };
  // An identifier is three letters, one level digit and a four-digit number, so FRA, 9 and 127
  // give FRA90127. If the header lacks a part, a folder in the path supplies the name, even one
  // that is not the file's direct parent. The whole folder name must match: ABC12345.old is too
  // long and AB123456 has only two letters.
  const Case cases[] = {
      {"language ANG\nlevel 1\nnumber 7\n", "/x/y/cours.zq", "ANG10007"},
      {"language FRA\nlevel 9\nnumber 127\n", "/x/y/cours.zq", "FRA90127"},
      {"language ANG\nnumber 7\n", "/courses/FRA20003/cours.zq", "FRA20003"},
      {"language ANG\nnumber 7\n", "C:\\COURS\\ESP30001\\cours.zq", "ESP30001"},
      {"language ANG\nlevel 1\n", "/a/ANG10001/b/cours.zq", "ANG10001"},
      {"level 1\nnumber 7\n", "/a/b/cours.zq", ""},
      // A level of 10 to 15 would give nine characters: the folder name is taken instead.
      {"language ANG\nlevel 12\nnumber 7\n", "/x/ITA10002/cours.zq", "ITA10002"},
      {"language ANG\nlevel 12\nnumber 7\n", "/x/y/cours.zq", ""},
      // A language index the table lacks would read "XXX".
      {"language 77\nlevel 1\nnumber 7\n", "/x/y/cours.zq", ""},
      {"language ANG\nnumber 7\n", "/x/ABC12345.old/cours.zq", ""},
      {"language ANG\nnumber 7\n", "/x/AB123456/cours.zq", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.header) + k.path);
    std::string d = std::string(k.header) + "question Q\n  answer 2\n    locution L\n";
    CourseIndex c;
    ASSERT_TRUE(Load(c, Build(d)));
    // Sets the path without reading anything there, so the header stays that of the built course
    // and the folders need not exist.
    c.SetChemin(k.path);
    EXPECT_EQ(c.GetIdentifiant(), k.expected);
  }
}

TEST(CourseIdentity, IdentifierIsCachedUntilTheNextPath) {
  CourseIndex c;
  // Nothing is loaded, so the name can come only from the folder. The first request fills the
  // cache, and a second path that did not clear it would still answer ANG10001.
  c.SetChemin("/x/ANG10001/cours.zq");
  EXPECT_EQ(c.GetIdentifiant(), "ANG10001");
  c.SetChemin("/x/ANG10002/cours.zq");
  EXPECT_EQ(c.GetIdentifiant(), "ANG10002");
}

TEST(CourseIdentity, IsNomCours) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Accepts three letters in either case followed by five digits. The refusals are one character
  // short, one too many, a digit among the letters, a letter among the digits, and an empty name.
  for (Case k : {Case{"ANG10001", true}, Case{"abc12345", true}, Case{"ANG1000", false}, Case{"ANG100011", false},
                 Case{"AN110001", false}, Case{"ANG1000A", false}, Case{"", false}}) {
    EXPECT_EQ(IsNomCours(k.text), k.ok) << k.text;
  }
}

TEST(CourseIdentity, PathGivesDriveAndFolder) {
  struct Case {
    const char* path;
    char drive;
    const char* folder;
  };
  // The drive letter is raised to upper case, also inside the folder. A drive without a folder
  // gives its root, a path without a drive gives 0, and a bare file name gives an empty folder.
  const Case cases[] = {
      {"c:\\COURS\\ANG10001\\cours.zq", 'C', "C:\\COURS\\ANG10001\\"},
      {"D:cours.zq", 'D', "D:\\"},
      {"/srv/courses/ANG10001/cours.zq", 0, "/srv/courses/ANG10001/"},
      {"cours.zq", 0, ""},
  };
  for (const Case& k : cases) {
    CourseIndex c;
    c.SetChemin(k.path);
    EXPECT_EQ(c.GetLecteur(), k.drive) << k.path;
    EXPECT_EQ(c.GetDossierCours(), k.folder) << k.path;
  }
}

TEST(CourseIdentity, LongPathsAreNotCut) {
  std::string folder = "/tmp";
  while (folder.size() < 600) folder += "/a-rather-long-folder-name";
  CourseIndex c;
  c.SetChemin(folder + "/ANG10001/cours.zq");
  // At over 600 characters the path is far beyond the classic 260 of Windows, so any fixed buffer
  // of that size would show up as a cut folder.
  EXPECT_EQ(c.GetDossierCours(), folder + "/ANG10001/");
  EXPECT_EQ(c.GetIdentifiant(), "ANG10001");
}

TEST(CourseHostTest, ScreenClassAndLibraryVersion) {
  struct Case {
    int width;
    int cls;
  };
  // The widths sit on both sides of each limit: class 2 starts at 780 and class 3 at 1000.
  for (Case k : {Case{640, 1}, Case{779, 1}, Case{780, 2}, Case{800, 2}, Case{999, 2}, Case{1000, 3}, Case{1024, 3}}) {
    FakeHost host(k.width);
    SetCourseHost(&host);
    CourseIndex c;
    EXPECT_EQ(c.GetClasseEcran(), k.cls) << k.width;
    EXPECT_TRUE(host.messages.empty());
    // The host dies at the end of this pass, so its pointer must not stay installed.
    SetCourseHost(nullptr);
  }
  FakeHost host(640);
  SetCourseHost(&host);
  // The constructor compares the number it is given with the library's own and reports a mismatch
  // to the host, so the host has to be installed before this line.
  CourseIndex mixed(9);
  SetCourseHost(nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Internal error: libraries mixed");
  EXPECT_EQ(mixed.GetNbQuestions(), 0) << "built all the same, empty";
}

TEST(CourseFonts, FlagsMakeTheFontRequest) {
  // The flags are 1 for bold, 2 for underlined and 4 for italic, with pitch and family from bit 4
  // up. Here 1 + 4 + 0x220 makes 0x225, so underlining stays off.
  PoliceCours p = CreerPoliceCharset(20, 161, 1 | 4 | (0x22 << 4));
  EXPECT_EQ(p.hauteur, 20);
  EXPECT_EQ(p.charset, 161);
  EXPECT_TRUE(p.gras);
  EXPECT_FALSE(p.souligne);
  EXPECT_TRUE(p.italique);
  EXPECT_EQ(p.pitchEtFamille, 0x22);
  EXPECT_EQ(p.face, "");
  CourseIndex c;
  ASSERT_TRUE(Load(c, Build("language GRE\nquestion Q\n  answer 2\n    locution L\n")));
  EXPECT_EQ(c.GetCharset(), 161);
  const PoliceCours* own = c.CreerPolice(12, 2);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->charset, 161);
  EXPECT_TRUE(own->souligne);
  // A charset given by the caller counts, even 0: it is not replaced by the course's 161.
  EXPECT_EQ(c.NouvellePolice(12, 0, 0).charset, 0);
  c.Reinitialiser(false);
  // The font made by CreerPolice belongs to the course and goes with the reset, so the pointer
  // obtained above must not be used after it.
  EXPECT_EQ(c.GetPolice(), nullptr);
}
