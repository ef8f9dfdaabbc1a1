/*
 * Checks the binary form in which a result set is saved and read back, against a stream built by
 * hand. The stream carries no course layout of its own to rebuild from: it is read into a list
 * already loaded from the same index, and its counts must match that list. Attendu gives the good
 * stream, and the tests then bend single bytes or values of it to see that a refused read resets
 * the set it was meant for and leaves the other alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/archive/Archive.h"
#include "platform/base/Bytes.h"
#include "tests/exercises/list/CoursFixture.h"

namespace {

class Resultats : public CoursFixture {
 protected:
  void SetUp() override {
    CoursFixture::SetUp();
    // Type 2 has no file, so its two exercises have one part each; type 5 has one exercise with
    // two parts. Attendu hard-codes this shape, so the two must change together.
    Charger({{"EXERCICE.INI", "[Type2]\nNb=2\n[Type5]\nNb=1\n"}, {"Type5.enf", Enf(5, 1, {}, 2)}});
  }
  base::Bytes Ecrire(int set) {
    archive::MemoryStream m;
    liste_.EcrireResultats(m, set);
    return m.Data();
  }
  // The result of the read is dropped, so callers judge it by the state of the list.
  void Lire(const base::Bytes& b, int set) {
    archive::MemoryStream m(b, "suivi");
    liste_.LireResultats(m, set);
  }
};

// A time span takes 12 bytes, a 4-byte zero and then the days; the offsets computed in the tests
// below count on this.
void Span(base::ByteWriter& w, double days) {
  w.I32(0);
  w.F64(days);
}

// The stream as the tracking file holds it, assembled field by field.
base::Bytes Attendu(int courant2, float best, uint8_t etat, uint8_t meilleur) {
  // A type entry is its current index, a span and an exercise count, 4 + 12 + 4 = 20 bytes before
  // any exercise.
  base::ByteWriter w;
  w.I32(11);
  for (int t = 1; t <= 11; ++t) {
    w.I32(t == 2 ? courant2 : 0);
    Span(w, t == 2 ? 0.25 : 0);
    if (t == 2) {
      w.I32(2);
      // The part count is written twice, on both sides of the best score, followed by two bytes
      // per part: etat, then meilleur.
      w.I32(1), w.F32(best), w.I32(1), w.U8(etat), w.U8(meilleur);
      w.I32(1), w.F32(0), w.I32(1), w.U8(1), w.U8(1);
    } else if (t == 5) {
      w.I32(1);
      w.I32(2), w.F32(0), w.I32(2), w.U8(1), w.U8(1), w.U8(1), w.U8(1);
    } else if (t == 7 || t == 9 || t == 10) {
      w.I32(1);                          // the placeholder: no parts
      w.I32(0), w.F32(0), w.I32(0);
    } else {
      w.I32(0);
    }
  }
  // The video counters go out as right answers, questions, answers given, which is not the
  // argument order of SetResultatsVideo.
  w.I32(3), w.I32(4), w.I32(2);
  Span(w, 0.5);
  return w.Data();
}

TEST_F(Resultats, GoldenStreamAndRoundTrip) {
  Set0(2).courant = 1;
  Set0(2).temps = COleDateTimeSpan(0.25);
  Set0(2).exercices[0].meilleurScore = 0.75f;
  Set0(2).exercices[0].dernierScore = 0.5f;
  Set0(2).exercices[0].parties[0] = {5, 6};
  liste_.SetQuestionsVideo(4);
  liste_.SetResultatsVideo(3, 2);
  liste_.AjouterTempsVideo(COleDateTimeSpan(0.5));
  base::Bytes b = Ecrire(0);
  EXPECT_EQ(b, Attendu(1, 0.75f, 5, 6));

  CListeExercice autre;
  // The second list must be loaded from the same index first, or the counts in the stream would
  // not match it.
  ASSERT_TRUE(autre.Charger(Ini()));
  archive::MemoryStream m(b);
  autre.LireResultats(m, 0);
  // Reading must stop exactly at the end, since a byte left over or missing would shift whatever
  // follows in a shared stream.
  EXPECT_EQ(m.GetPosition(), b.size());
  archive::MemoryStream again;
  autre.EcrireResultats(again, 0);
  EXPECT_EQ(again.Data(), b);
  EXPECT_EQ(autre.GetResultats(0)[1].exercices[0].dernierScore, 0);  // not in the stream
  int justes, repondues, questions;
  autre.GetResultatsVideo(justes, repondues, questions);
  EXPECT_EQ(justes, 3);
  EXPECT_EQ(repondues, 2);
}

TEST_F(Resultats, DamagedStreamResetsOnlyTheSetRead) {
  // Marks both sets with values a reset would remove, so each pass can tell a reset set from an
  // untouched one.
  auto marquer = [&] {
    for (int s = 0; s < 2; ++s) {
      liste_.GetResultats(s)[1].exercices[1].parties[0] = {6, 6};
      liste_.GetResultats(s)[1].exercices[1].meilleurScore = 0.5f;
    }
    liste_.SetResultatsVideo(1, 1);
  };
  base::Bytes bon = Attendu(1, 0.75f, 5, 6);
  base::Bytes dixTypes = bon;
  // Low byte of the type count, 11 turned into 10.
  dixTypes[0] = 10;
  base::Bytes autreForme = bon;
  // Offset 20 is the low byte of type 1's exercise count, after the type count (4), the current
  // index (4) and the span (12).
  autreForme[4 + 4 + 12] = 3;  // type 1 claims three exercises
  // Five bytes less cuts into the final double, so the failure comes after all the type entries:
  // results already read must be undone as well.
  base::Bytes coupe(bon.begin(), bon.end() - 5);
  for (const base::Bytes* b : {&dixTypes, &autreForme, &coupe}) {
    for (int set : {0, 1}) {
      marquer();
      Lire(*b, set);
      int autreSet = 1 - set;
      EXPECT_EQ(liste_.GetResultats(set)[1].exercices[1].parties[0].etat, 1);
      EXPECT_EQ(liste_.GetResultats(set)[1].exercices[1].meilleurScore, 0);
      EXPECT_EQ(liste_.GetResultats(autreSet)[1].exercices[1].parties[0].etat, 6) << "the other set is kept";
      EXPECT_EQ(liste_.GetResultats(autreSet)[1].exercices[1].meilleurScore, 0.5f);
    }
  }
  // The video counters of the set read are zeroed, the other set's kept.
  marquer();
  Lire(coupe, 1);
  int justes, repondues, questions;
  liste_.GetResultatsVideo(justes, repondues, questions);
  EXPECT_EQ(justes, 1);
}

TEST_F(Resultats, SecondPartCountIsBounded) {
  base::Bytes b = Attendu(0, 0, 1, 1);
  // Type 11 skips the first check; give its entry one exercise claiming 2^31-1 parts.
  CListeExercice& l = liste_;
  // The list needs one exercise here to agree with the count of 1 written below; otherwise the
  // exercise count would be refused before the part count is reached.
  l.GetResultats(0)[10].exercices.resize(1);
  base::ByteWriter w;
  // Counted back from the end: 12 bytes of video counters, 12 of video time and the 20 of an empty
  // type entry.
  size_t avant = b.size() - 12 - 12 - (4 + 12 + 4);  // the type 11 entry starts here
  base::Bytes tete(b.begin(), b.begin() + long(avant));
  w.Raw(tete.data(), tete.size());
  w.I32(0), Span(w, 0), w.I32(1);
  // The first part count is 0 and only the second is huge, so it is the second that has to be
  // checked before any allocation.
  w.I32(0), w.F32(0), w.I32(0x7FFFFFFF), w.U8(6), w.U8(6);
  Lire(w.Data(), 0);
  EXPECT_EQ(l.GetResultats(0)[10].exercices[0].parties.size(), 1u) << "refused before anything was made";
}

TEST_F(Resultats, BestScoreThatNoExerciseMakesIsRefused) {
  // NaN compares false with everything, so a test for negative values alone would let it through.
  for (float best : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
    base::Bytes b = Attendu(1, best, 5, 6);
    archive::MemoryStream m(b, "suivi");
    EXPECT_FALSE(liste_.LireResultats(m, 0)) << best;
    EXPECT_EQ(Set0(2).exercices[0].meilleurScore, 0) << best;
    EXPECT_EQ(Set0(2).exercices[0].parties[0].etat, 1) << best;
    EXPECT_EQ(liste_.CalculerScore(), 0) << best;
  }
}

TEST_F(Resultats, CourseScoreStaysInRangeOnHugeReadings) {
  // Finite, so read as they are; the course score stops at the ends of an int.
  base::Bytes b = Attendu(1, std::numeric_limits<float>::max(), 5, 6);
  archive::MemoryStream m(b, "suivi");
  ASSERT_TRUE(liste_.LireResultats(m, 0));
  // 33.75 times the largest float is far outside an int, and converting such a value directly is
  // undefined in C++, so it has to be clamped first.
  EXPECT_EQ(liste_.CalculerScore(), std::numeric_limits<int>::max());
  // With the exercise score back at 0, only the video part can drive the total to the lower end.
  Set0(2).exercices[0].meilleurScore = 0;
  liste_.SetQuestionsVideo(1);
  liste_.SetResultatsVideo(std::numeric_limits<int>::min(), 0);
  EXPECT_EQ(liste_.CalculerScore(), std::numeric_limits<int>::min());
}

TEST_F(Resultats, WriteFailureIsSwallowed) {
  struct Plein : archive::Stream {
    size_t Read(void*, size_t) override { return 0; }
    // Fails on the first write, as a full disk would; the exception must not leave
    // EcrireResultats, so its caller gets no sign of the loss through one.
    void Write(const void*, size_t) override { base::FileException::Throw(base::FileException::diskFull, "plein"); }
    uint64_t Seek(int64_t, SeekPosition) override { return 0; }
    uint64_t GetPosition() const override { return 0; }
    uint64_t GetLength() const override { return 0; }
  } plein;
  EXPECT_NO_THROW(liste_.EcrireResultats(plein, 0));
}

}  // namespace
