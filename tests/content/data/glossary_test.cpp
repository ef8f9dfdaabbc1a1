// The course glossary, built by mkglossary from data/glossary.tsv.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/data/Glossaire.h"
#include "coursedata/context/Contexte.h"
#include "platform/base/Bytes.h"

#include <cstdlib>

using namespace contenttest;

namespace {

// Word and form indices of the fixture (glossdump shows them).
enum { kStation = 0, kTrains = 1, kWent = 2, kCafe = 3, kDont = 4, kApple = 5, kQuiet = 6, kIsnt = 7 };
// The form indices run in alphabetical order of the form texts, so adding a form to the fixture
// shifts those after it.
enum { fApple = 0, fBe = 1, fCafe = 2, fDo = 3, fGo = 4, fGoAway = 5, fHush = 6, fStation = 7, fTrain = 8 };

// Builds a place from its raw 32-bit id. The default index of -1 leaves it without a glossary
// index, so a lookup has only the id and the text to go by.
CContexte Place(uint32_t id, const std::string& texte = "", int index = -1) {
  CContexte c(CContexte::Packed{id});
  c.SetTexte(texte);
  c.SetIndexGlossaire(index);
  return c;
}

// Each test gets its own folder, filled by the real mkglossary tool, and a glossary loaded from
// it. Tests may therefore delete or overwrite the files without disturbing one another.
class Glossary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunTool("mkglossary", Q(Data("glossary.tsv")) + " " + Q(t.s())), 0);
    // Four bytes are enough where only the presence of the recording counts; the test that creates
    // sounds overwrites them with real audio.
    Write(t.p / "Glossary" / "Tout.wav", "RIFF");
    // Neither FRA nor ANG exists in this folder, so the load succeeds only through the fallback to
    // the default glossary.
    ASSERT_TRUE(g.Charger(t.s(), "FRA", "ANG", 0));
  }
  // Declared before the glossary so that it is destroyed after it: the folder outlives the object
  // that reads from it.
  TempDir t;
  CGlossaire g;
};

}  // namespace

TEST_F(Glossary, LoadsTheDefaultGlossaryWhenNamesAreMissing) {
  // Mode 1 is the default glossary, 2 one found by name, 0 none loaded.
  EXPECT_EQ(g.GetMode(), 1);
  EXPECT_EQ(g.GetNom(), "Default");
  EXPECT_EQ(g.GetNbFormes(), 9);
  EXPECT_EQ(g.GetNbLiens(), 10);
  EXPECT_EQ(g.GetTexteMot(kStation), "station");
  EXPECT_EQ(g.GetTexteFormeNeutre(fGoAway), "go away");
  EXPECT_EQ(g.GetFichierSon(), (t.p / "Glossary" / "Tout.wav").string());
}

TEST_F(Glossary, LoadingAgainUnderTheSameNameReadsNothing) {
  int mots = g.GetNbMots();
  // With the record file gone a real reload would fail, so success below shows that the call kept
  // what was in memory.
  fs::remove(t.p / "Glossary" / "Default.mot");
  EXPECT_TRUE(g.Charger(t.s(), "default", "x", 0)) << "same folder and name, another case";
  EXPECT_EQ(g.GetNbMots(), mots);
  // Another folder must load, and its missing record file empties the glossary.
  TempDir other;
  // The copy is taken after Default.mot was removed, so the second folder has the other files but
  // no records.
  fs::copy(t.p / "Glossary", other.p / "Glossary");
  EXPECT_FALSE(g.Charger(other.s(), "Default", "Default", 0));
  EXPECT_EQ(g.GetMode(), 0);
  EXPECT_EQ(g.GetNbMots(), 0);
  EXPECT_EQ(g.GetTexteMot(0), "");
}

TEST(GlossaryLoad, NamedFallbackAndFailures) {
  TempDir t;
  // With --name the tool writes the files under ANG, so the first name asked for, FRA, is missing
  // and the second one is found.
  ASSERT_EQ(RunTool("mkglossary", Q(Data("glossary.tsv")) + " " + Q(t.s()) + " --name ANG"), 0);
  CGlossaire g;
  EXPECT_TRUE(g.Charger(t.s(), "FRA", "ANG", 0));
  EXPECT_EQ(g.GetMode(), 2);
  EXPECT_EQ(g.GetNom(), "ANG");
  TempDir none;
  // A failed load also drops the glossary held before: the object had mode 2 and ends with mode 0.
  EXPECT_FALSE(g.Charger(none.s(), "ANG", "ANG", 0));
  EXPECT_EQ(g.GetMode(), 0);
  // An empty word file is no glossary.
  fs::resize_file(t.p / "Glossary" / "ANG.mot", 0);
  EXPECT_FALSE(g.Charger(t.s(), "ANG", "ANG", 0));
}

TEST_F(Glossary, LinksByPlace) {
  EXPECT_EQ(g.GetMot(0x60000301), kTrains);
  EXPECT_EQ(g.GetFormeNeutre(0x60000301), fTrain);
  EXPECT_EQ(g.GetMot(0x40000202), kStation);
  // One above a linked id: the whole id must be equal, the nearest link does not count.
  EXPECT_EQ(g.GetMot(0x60000302), -1);
  EXPECT_EQ(g.GetMot(0x60000701), kQuiet);
  EXPECT_EQ(g.GetFormeNeutre(0x60000701), -1) << "a link without a form";
  EXPECT_EQ(g.GetMot(0xFF), -1) << "ids below 256 never match";
}

TEST_F(Glossary, TextsAnnotationsAndTranslations) {
  // The text stays in its single-byte encoding, where 0xE9 is the accented e; nothing is converted
  // to UTF-8.
  EXPECT_EQ(g.GetTexteMot(kCafe), "caf\xE9") << "the annotation from '{' on is cut";
  EXPECT_EQ(g.GetTraductionFormeNeutre(fGoAway), "partir, s'en aller");
  EXPECT_EQ(g.GetTraductionFormeNeutre(fStation), "gare, station de train");
  EXPECT_EQ(g.GetTraductionFormeNeutre(fHush), "");
  EXPECT_EQ(g.GetComplementForme(fTrain), "(noun, plural)");
  EXPECT_EQ(g.GetTexteMot(-1), "");
  EXPECT_EQ(g.GetTexteMot(99), "");
  EXPECT_EQ(g.GetTraductionFormeNeutre(99), "");
  EXPECT_EQ(g.LireContexte(kStation), "The station is near.");
  EXPECT_EQ(g.LireContexte(9), "") << "a word without a sentence (added for the form \"train\")";
  uint32_t a = 0, b = 0;
  // The range comes back in milliseconds, through the two pointers.
  ASSERT_TRUE(g.GetPlageSon(kStation, &a, &b));
  EXPECT_EQ(a, 1000u);
  EXPECT_EQ(b, 2000u);
  // An empty range counts as no sound, which makes this word the soundless case of the later tests
  // too.
  EXPECT_FALSE(g.GetPlageSon(kCafe, &a, &b)) << "start equals end";
}

TEST_F(Glossary, LettersOfTheIndex) {
  // GetLettre gives a position in the letter index, not a character; GetCaractereLettre turns the
  // position into one. Position 0 is a real letter, so a form out of range answers -1.
  EXPECT_EQ(g.GetLettre(fApple), 0);
  EXPECT_EQ(g.GetLettre(fGoAway), g.GetLettre(fGo));
  EXPECT_EQ(g.GetCaractereLettre(g.GetLettre(fGoAway)), uint32_t('G'));
  EXPECT_EQ(g.GetLettre(99), -1);
  EXPECT_EQ(g.GetLettre(-1), -1);
  EXPECT_EQ(g.GetCaractereLettre(99), 0u);
}

TEST_F(Glossary, TypographicApostropheMatchesWithCharset0) {
  // 0x92 is the curly apostrophe of Windows-1252. The escape ends before the t because t is no
  // hexadecimal digit.
  CContexte c = Place(0x60000801, "isn\x92t");
  EXPECT_TRUE(g.CorrespondMot(c, kIsnt));
  CGlossaire other;
  // The last argument is the charset; the files are the same, so the different answer comes from
  // it alone.
  ASSERT_TRUE(other.Charger(t.s(), "Default", "", 1));
  EXPECT_FALSE(other.CorrespondMot(c, kIsnt)) << "only charset 0 folds the apostrophe";
  EXPECT_TRUE(g.CorrespondMot(Place(0x60000801), kIsnt)) << "an empty text matches";
}

TEST_F(Glossary, ExerciseTextsMayContainTheWord) {
  CContexte c;
  c.SetExercice(2, 1);
  c.SetTexte("Two trains leave");
  EXPECT_TRUE(g.CorrespondMot(c, kTrains));
  c.SetExercice(4, 1);
  c.SetTexte("Two trains leave");
  // The same sentence under another exercise is refused: there it is not enough that the text
  // contains the word.
  EXPECT_FALSE(g.CorrespondMot(c, kTrains));
}

// The rows follow the order of the search: a link counts only if its text agrees, otherwise the
// text decides; ids below 256 have no link and go by glossary index first, then by text.
TEST_F(Glossary, SoundedWordOfAPlace) {
  struct Case {
    const char* name;
    CContexte place;
    bool found;
    int word;
  };
  const Case cases[] = {
      {"link that matches", Place(0x60000301, "trains"), true, kTrains},
      {"link whose text differs: the text decides", Place(0x60000301, "station"), true, kStation},
      {"id below 256: by the glossary index", Place(0x10, "whatever", kApple), true, kApple},
      {"id below 256: by the text, without case", Place(0x10, "TRAINS"), true, kTrains},
      {"a word without sound", Place(0x60000501, "caf\xE9"), false, kCafe},
      {"unknown text", Place(0x10, "zebra"), false, -1},
      {"an index past the words", Place(0x10, "", 500), false, 500},
  };
  for (const Case& k : cases) {
    // -2 is neither a word nor the -1 for "none", so a call that leaves the output unwritten is
    // noticed.
    int w = -2;
    EXPECT_EQ(g.ChercherMotSonore(&k.place, &w), k.found) << k.name;
    // The word is reported even when the answer is false: the soundless word yields false with
    // index 3, and the index 500 comes back unchanged. Callers must test the result before using
    // it.
    EXPECT_EQ(w, k.word) << k.name;
  }
  int w = 0;
  EXPECT_FALSE(g.ChercherMotSonore(nullptr, &w));
  EXPECT_EQ(w, -1);
  // Removed after the load, so the recording must be looked for at the time of the call.
  fs::remove(t.p / "Glossary" / "Tout.wav");
  CContexte c = Place(0x60000301, "trains");
  EXPECT_FALSE(g.ChercherMotSonore(&c, &w)) << "no recording";
  EXPECT_EQ(w, kTrains);
}

// The search tries the link, then the form texts, then the word and the form it spells, and last
// the word's links. A matching link without a form ends it, although the text might still have led
// somewhere.
TEST_F(Glossary, NeutralFormOfAPlace) {
  struct Case {
    const char* name;
    CContexte place;
    bool found;
    int form;
  };
  const Case cases[] = {
      {"link that matches", Place(0x60000301, "trains"), true, fTrain},
      {"link without a form fails at once", Place(0x60000701, "quiet"), false, -1},
      {"form text, exact", Place(0x10, "station"), true, fStation},
      {"form text, without case", Place(0x10, "STATION"), true, fStation},
      {"word text, then the form it spells", Place(0x10, "apple"), true, fApple},
      // "went" spells no form: of its links to "go" and "go away" the shorter wins.
      {"shortest form of the word's links", Place(0x10, "", kWent), true, fGo},
      {"by word text, then its links", Place(0x10, "went"), true, fGo},
      {"a form without translation", Place(0x10, "hush"), false, fHush},
      {"empty text and no index", Place(0x10), false, -1},
      {"unknown text", Place(0x10, "zebra"), false, -1},
  };
  for (const Case& k : cases) {
    int f = -2;
    EXPECT_EQ(g.ChercherFormeNeutre(&k.place, &f), k.found) << k.name;
    // A form without a translation is handed back by index, yet the answer is false.
    EXPECT_EQ(f, k.form) << k.name;
  }
}

TEST_F(Glossary, TextBatchReadsFromMemory) {
  g.ChargerTexte();
  EXPECT_TRUE(g.IsTexteCharge());
  // Once the text is in memory the file is no longer needed; after the release each read goes back
  // to the disk and finds nothing.
  fs::remove(t.p / "Glossary" / "Default.txt");
  EXPECT_EQ(g.GetTexteMot(kTrains), "trains");
  g.LibererTexte();
  EXPECT_EQ(g.GetTexteMot(kTrains), "") << "the file is gone";
}

TEST(GlossaryHostile, OffsetsLengthsAndIndicesPastTheFilesAreRefused) {
  TempDir t;
  // A word record takes 28 bytes, written below as 20 and then 8.
  base::ByteWriter mot, wrd, sup, idx;
  // Word 0 points past the text; word 1 is fine; a partial record follows.
  mot.U32(1000); mot.U16(5); mot.U16(0); mot.U32(1); mot.U32(2); mot.U16(0); mot.U8(0); mot.U8(0);
  // Offset and length together pass 32 bits: 0xFFFFFFF0 + 0xFFFF wraps to 0xFFEF, so a bounds
  // check must not trust a 32-bit sum.
  mot.U32(0xFFFFFFF0u); mot.U16(0xFFFF); mot.U16(0);
  mot.U32(0); mot.U16(4); mot.U16(0); mot.U32(0); mot.U32(0); mot.U16(0); mot.U8(0); mot.U8(0);
  mot.U32(0); mot.U16(0); mot.U16(0);
  // Two stray bytes make the file 58 long, which holds two whole records of 28.
  mot.U16(7);
  // Links (out of order) to a word and a form that do not exist.
  wrd.U32(0x70000000); wrd.U16(900); wrd.U16(800);
  // Its id is smaller than that of the link before it, so the file is not in the order of ids.
  wrd.U32(0x60000000); wrd.U16(1); wrd.U16(0);
  // A form whose word and texts lie outside everything.
  sup.U32(0xFFFFFFFFu); sup.U16(0xFFFF); sup.U16(0); sup.U32(2); sup.U16(60000); sup.U16(0); sup.U16(4000); sup.U16(0);
  idx.U16('A'); idx.U16(5);
  Write(t.p / "Glossary" / "Default.mot", std::string(mot.Data().begin(), mot.Data().end()));
  Write(t.p / "Glossary" / "Default.wrd", std::string(wrd.Data().begin(), wrd.Data().end()));
  Write(t.p / "Glossary" / "Default.sup", std::string(sup.Data().begin(), sup.Data().end()));
  Write(t.p / "Glossary" / "Default.idx", std::string(idx.Data().begin(), idx.Data().end()));
  // Four bytes: word 1, at offset 0 with length 4, fits to the last byte, while word 0 starts at
  // 1000.
  Write(t.p / "Glossary" / "Default.txt", "word");
  Write(t.p / "Glossary" / "Tout.ctx", "short");
  Write(t.p / "Glossary" / "Tout.wav", "RIFF");
  CGlossaire g;
  // The load itself succeeds; bad offsets are refused when a text is read.
  ASSERT_TRUE(g.Charger(t.s(), "Default", "", 0));
  EXPECT_EQ(g.GetNbMots(), 2) << "the partial record is ignored";
  EXPECT_EQ(g.GetTexteMot(0), "");
  EXPECT_EQ(g.GetTexteMot(1), "word");
  EXPECT_EQ(g.LireContexte(0), "");
  EXPECT_EQ(g.GetMot(0x60000000), 1) << "links are sorted on load";
  // The stored word number is returned unchecked, 900 where two words exist. Whoever uses it as an
  // index must check the range, as the searches below do.
  EXPECT_EQ(g.GetMot(0x70000000), 900);
  EXPECT_EQ(g.GetTexteFormeNeutre(0), "");
  EXPECT_EQ(g.GetTraductionFormeNeutre(0), "");
  EXPECT_EQ(g.GetComplementForme(0), "");
  EXPECT_EQ(g.GetLettre(0), -1) << "the first letter starts after the form";
  CContexte c = Place(0x70000000, "x");
  int w = 0, f = 0;
  EXPECT_FALSE(g.ChercherMotSonore(&c, &w));
  EXPECT_FALSE(g.ChercherFormeNeutre(&c, &f));
  g.ChargerTexte();
  // The bounds must hold for the text in memory as well as for reads from the file.
  EXPECT_EQ(g.GetTexteMot(0), "");
}

#include "content/data/SonMot.h"

// A word's sound is its range of the glossary's recording (samples at 22050 per second).
TEST_F(Glossary, WordSoundsAreTheirRangeOfTheRecording) {
  const std::string wav = (t.p / "Glossary" / "Tout.wav").string();
  // Five seconds of mono 16-bit sound, long enough to contain the word's second between 1000 and
  // 2000 ms. The test needs the sox program on the path.
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 " + Q(wav) + " synth 5 sine 300 2>/dev/null").c_str()), 0);
  auto son = CreerSonMot(g, kStation);  // samples 22050 to 44100: 1000 to 2000 ms
  ASSERT_TRUE(son);
  EXPECT_EQ(son->GetNomFichier(), wav);
  EXPECT_TRUE(son->IsValide());
  EXPECT_EQ(son->GetPlageDebut(), 1000);
  EXPECT_EQ(son->GetPlageFin(), 2000);
  EXPECT_FALSE(CreerSonMot(g, kCafe)) << "start equals end";
  EXPECT_FALSE(JouerMot(g, kCafe));
  // An index past the words gives a null sound.
  EXPECT_FALSE(CreerSonMot(g, 999));
}
