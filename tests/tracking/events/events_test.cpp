/*
 * Checks the byte format of the tracking events in both of its versions, by storing events and
 * reading them back. A version 1 record is a code byte, a four-byte size, a twelve-byte time and
 * the members; version 0 has no size. The tests go from the sizes of all codes, through a round
 * trip with filled members, to exact bytes, unknown codes and damaged records. Times come from a
 * manual clock, so an event's time changes only when a test moves it.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/base/Clock.h"
#include "tests/tracking/events/EventBytes.h"
#include "tracking/events/Evenements.h"

namespace {

using evtest::Concat;
using evtest::StockerEvenement;
using evtest::TempsStocke;

// The clock is global and the fixture owns it, so it is taken out again before the fixture goes.
class EvenementsTest : public ::testing::Test {
 protected:
  void SetUp() override { base::SetClock(&clock_); }
  void TearDown() override { base::SetClock(nullptr); }
  base::ManualClock clock_{0, 1700000000};
};

// Record bytes at version 1 of every factory-made event, from the catalogue (a default grid is
// 9 bytes).
const std::map<int, int> kOctetsV1 = {
    {1, 17},  {2, 17},  {3, 17},  {4, 17},  {5, 24},  {6, 22},  {10, 17}, {11, 17}, {12, 17}, {13, 17},
    {14, 20}, {20, 18}, {21, 18}, {22, 18}, {30, 17}, {31, 17}, {40, 21}, {50, 27}, {51, 20}, {52, 21},
    {53, 24}, {54, 20}, {55, 21}, {56, 23}, {57, 20}, {58, 21}, {59, 19}, {60, 20}, {61, 18}, {62, 19},
    {63, 20}, {64, 21}, {65, 24}, {66, 20}, {67, 18}, {68, 24}, {69, 20}, {70, 18}, {71, 29}, {72, 20},
    {73, 26}, {80, 17}, {81, 17}, {82, 18}, {83, 21}, {84, 22}, {85, 23},
};

// Gives every member a value other than its default.
void Remplir(Evt::Base& e) {
  // Counts up with each member, so two members of the same type get different values and a swap of
  // them shows.
  int k = 1;
  for (Evt::VarBase* m : e.Membres()) {
    ++k;
    if (auto* v = dynamic_cast<Evt::U8*>(m)) v->Set(uint8_t(200 + k));
    if (auto* v = dynamic_cast<Evt::I8*>(m)) v->Set(char(-k));
    // The high bit is set, so a reader that took the field as signed would show.
    if (auto* v = dynamic_cast<Evt::U16*>(m)) v->Set(uint16_t(0xF000 + k));
    if (auto* v = dynamic_cast<Evt::I32*>(m)) v->Set(-100000 * k);
    if (auto* v = dynamic_cast<Evt::VU8*>(m)) v->Set({1, 2, uint8_t(k)});
    if (auto* v = dynamic_cast<Evt::VI8*>(m)) v->Set({-1, char(k)});
    if (auto* v = dynamic_cast<Evt::VVU16*>(m)) v->Set({{1, 2}, {}, {uint16_t(k)}});
    // The accented letter is a single byte, not UTF-8.
    if (auto* v = dynamic_cast<Evt::Texte*>(m)) v->Set("r\xE9ponse " + std::to_string(k));
    if (auto* v = dynamic_cast<Evt::Grille*>(m)) {
      v->Get().Redimensionner(2, 3);
      for (int i = 0; i < 6; ++i) v->Get().Donnees()[i] = char('A' + i + k);
    }
  }
}

// The whole event as one line: code, class, then each member's name and value. Comparing two such
// lines compares every member and names the one that differs.
std::string Decrire(const Evt::Base& e) {
  std::string s = std::to_string(e.TypeCode()) + " " + e.NomClasse();
  for (auto* m : e.Membres()) s += std::string(" ") + m->Nom() + "=" + m->Decrire();
  return s;
}

TEST_F(EvenementsTest, EveryCodeAtBothVersions) {
  std::set<int> codes;
  for (auto& [code, f] : Evt::Registre()) codes.insert(code);
  std::set<int> attendus;
  for (auto& [code, n] : kOctetsV1) attendus.insert(code);
  // Compared as sets, so a code missing from the table fails as surely as one missing from the
  // registry.
  EXPECT_EQ(codes, attendus);

  for (auto& [code, octets] : kOctetsV1) {
    SCOPED_TRACE("code " + std::to_string(code));
    auto e = Evt::CreerEvenement(uint8_t(code));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeCode(), code);
    for (int version : {0, 1}) {
      base::Bytes b = StockerEvenement(*e, version);
      // Version 0 has no size field, and its empty text takes one byte instead of two.
      int textes = code == 64 ? 1 : 0;
      // Code 64 takes 21 bytes at version 1 and 21 - 4 - 1 = 16 at version 0; code 1 takes 17 and
      // 13.
      EXPECT_EQ(int(b.size()), octets - (version ? 0 : 4 + textes));
      EXPECT_EQ(b[0], code);
      if (version) {
        // The size counts what follows it, so the code byte and its own four bytes are left out:
        // 12 in a record of 17.
        EXPECT_EQ(int(base::GetU32(&b[1])), int(b.size()) - 5);
      }
      // `Size` gives the version 1 figure whichever version was just stored.
      EXPECT_EQ(e->Size(), octets - 5);
    }
    Remplir(*e);
    clock_.Advance(61000);
    auto plus = Evt::CreerEvenement(uint8_t(code));  // a later time than e's
    for (int version : {0, 1}) {
      // Two records in a row: the second reads correctly only if the first consumed exactly its
      // own bytes.
      base::Bytes b = evtest::Concat({StockerEvenement(*e, version), StockerEvenement(*plus, version)});
      archive::MemoryStream m(b);
      archive::Archive ar(m, archive::Archive::load);
      auto back = Evt::LireEvenement(ar, version);
      ASSERT_TRUE(back);
      EXPECT_EQ(Decrire(*back), Decrire(*e));
      EXPECT_EQ(back->GetTemps(), e->GetTemps());
      EXPECT_EQ(back->Size(), e->Size());
      auto next = Evt::LireEvenement(ar, version);
      ASSERT_TRUE(next);
      EXPECT_EQ(next->GetTemps(), plus->GetTemps());
      EXPECT_NE(next->GetTemps(), e->GetTemps());
      EXPECT_EQ(ar.Remaining(), 0u);
    }
  }
}

TEST_F(EvenementsTest, ExerciseFamiliesFollowTheirRule) {
  const int types[] = {1, 2, 3, 4, 5, 7, 9, 11};
  for (int k = 0; k < 8; ++k) {
    // Each family has three codes in a row, for start, end and exercise: k = 7 gives 71, 72 and
    // 73, of type 11.
    auto debut = Evt::CreerEvenement(uint8_t(50 + 3 * k));
    auto* d = dynamic_cast<Evt::DebutExo*>(debut.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ExerciseType(), types[k]);
    EXPECT_EQ(d->type.Get(), types[k]);
    EXPECT_EQ(d->m_pPage, nullptr);
    EXPECT_TRUE(dynamic_cast<Evt::FinExo*>(Evt::CreerEvenement(uint8_t(51 + 3 * k)).get()));
    auto exo = Evt::CreerEvenement(uint8_t(52 + 3 * k));
    EXPECT_TRUE(dynamic_cast<Evt::BaseExo*>(exo.get()));
    EXPECT_FALSE(dynamic_cast<Evt::DebutExo*>(exo.get()));
    EXPECT_FALSE(dynamic_cast<Evt::FinExo*>(exo.get()));
  }
  EXPECT_TRUE(dynamic_cast<Evt::BaseDialogue*>(Evt::CreerEvenement(5).get()));
  EXPECT_TRUE(dynamic_cast<Evt::BasePrononc*>(Evt::CreerEvenement(14).get()));
  EXPECT_TRUE(dynamic_cast<Evt::BaseParams*>(Evt::CreerEvenement(21).get()));
  EXPECT_TRUE(dynamic_cast<Evt::BaseCours*>(Evt::CreerEvenement(31).get()));
  EXPECT_TRUE(dynamic_cast<Evt::BaseVideo*>(Evt::CreerEvenement(85).get()));
  EXPECT_FALSE(Evt::CreerEvenement(0));
  // 7 is a gap inside the range of codes, and 86 comes just after the last one.
  EXPECT_FALSE(Evt::CreerEvenement(7));
  EXPECT_FALSE(Evt::CreerEvenement(86));
}

TEST_F(EvenementsTest, GoldenRecords) {
  Evt::Seuil seuil;
  seuil.niveau.Set(4);
  // Taken from the event, so the expected records do not depend on how the clock's time is
  // encoded. The clock stands still, so it fits the other events below too.
  base::Bytes t = TempsStocke(seuil.GetTemps());
  EXPECT_EQ(StockerEvenement(seuil, 1), Concat({{20, 13, 0, 0, 0}, t, {4}}));
  EXPECT_EQ(StockerEvenement(seuil, 0), Concat({{20}, t, {4}}));

  Evt::QuestionDialogue q;
  q.question.Set(7);
  q.locutions.Set({{3}, {4, 5, 6}});
  // 12 for the time, then 1 + 2 for the byte and the question, 4 for the outer count, and for each
  // list a count of 4 and two bytes a value: 6 and 10. In all 35.
  EXPECT_EQ(q.Size(), 35);
  EXPECT_EQ(StockerEvenement(q, 1), Concat({{5, 35, 0, 0, 0}, t, {0, 7, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0},
                                            {3, 0, 0, 0, 4, 0, 5, 0, 6, 0}}));

  Evt::FinExo2 fin;
  EXPECT_EQ(StockerEvenement(fin, 1), Concat({{54, 15, 0, 0, 0}, t, {0, 0, 1}}));

  Evt::DebutExo11 croise;
  // The last nine bytes are the default grid: two dimensions of 1, four bytes each, and one empty
  // cell.
  EXPECT_EQ(StockerEvenement(croise, 1), Concat({{71, 24, 0, 0, 0}, t, {0, 11, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}}));

  Evt::DebutDialogue vide;
  // No members, so only code, size and time: 1 + 4 + 12. Version 0 drops the 4.
  EXPECT_EQ(StockerEvenement(vide, 1).size(), 17u);
  EXPECT_EQ(StockerEvenement(vide, 0).size(), 13u);

  Evt::Exo5 dictee;
  dictee.texte.Set("abc");
  // The text's length takes two bytes here and one at version 0.
  EXPECT_EQ(StockerEvenement(dictee, 1), Concat({{64, 19, 0, 0, 0}, t, {3, 0, 'a', 'b', 'c', 1, 0}}));
  EXPECT_EQ(StockerEvenement(dictee, 0), Concat({{64}, t, {3, 'a', 'b', 'c', 1, 0}}));
}

TEST_F(EvenementsTest, UnknownCodesAreSkippedAtVersionOne) {
  Evt::Prononc p;
  // 300 does not fit in one byte, so both bytes of the field have to survive.
  p.element.Set(300);
  p.score.Set(6);
  base::Bytes rec = StockerEvenement(p, 1);
  base::Bytes unknown = {99, 3, 0, 0, 0, 'x', 'y', 'z'};
  base::Bytes empty = {7, 0, 0, 0, 0};
  base::Bytes all = Concat({unknown, empty, rec});
  archive::MemoryStream m(all);
  archive::Archive ar(m, archive::Archive::load);
  uint8_t code = 0;
  EXPECT_FALSE(Evt::LireEvenement(ar, 1, &code));
  EXPECT_EQ(code, 99);
  // The unknown record went as a whole, 5 bytes and the 3 its size announces, so reading can go on
  // at the next one.
  EXPECT_EQ(ar.Remaining(), all.size() - unknown.size());
  // The code pointer may be left out, and a size of 0 skips nothing more.
  EXPECT_FALSE(Evt::LireEvenement(ar, 1));
  EXPECT_EQ(ar.Remaining(), rec.size());
  auto back = Evt::LireEvenement(ar, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<Evt::Prononc&>(*back).element.Get(), 300);

  // At version 0 the archive stands after the code byte.
  archive::MemoryStream m0(unknown);
  archive::Archive ar0(m0, archive::Archive::load);
  EXPECT_FALSE(Evt::LireEvenement(ar0, 0));
  // With no size field there is nothing to skip by: only the code is consumed and 7 of the 8 bytes
  // remain.
  EXPECT_EQ(ar0.Remaining(), unknown.size() - 1);
}

// Reading `b` must fail: with end-of-file, or as malformed data (the generic archive cause).
void ExpectRefused(const base::Bytes& b, int version, bool malformed) {
  archive::MemoryStream m(b);
  archive::Archive ar(m, archive::Archive::load);
  try {
    Evt::LireEvenement(ar, version);
    ADD_FAILURE() << "no exception";
  } catch (const archive::ArchiveException& e) {
    // Each handler first checks that it is the expected one; an exception of another type leaves
    // the function and fails the test.
    EXPECT_TRUE(malformed) << "archive exception " << e.m_archiveCause;
    EXPECT_EQ(e.m_archiveCause, archive::ArchiveException::genericException);
  } catch (const base::FileException& e) {
    EXPECT_FALSE(malformed) << e.what();
    EXPECT_EQ(e.m_cause, base::FileException::endOfFile);
  }
}

TEST_F(EvenementsTest, TruncatedAndHostileRecords) {
  Evt::QuestionDialogue q;
  q.locutions.Set({{1, 2}, {3}});
  base::Bytes rec = StockerEvenement(q, 1);
  // Every proper prefix from the code byte on, so the cut falls inside each field in turn. All
  // must end as end-of-file, never as an event.
  for (size_t cut = 1; cut < rec.size(); ++cut) ExpectRefused(base::Bytes(rec.begin(), rec.begin() + cut), 1, false);

  // A valid time lets the reader get as far as the damaged count behind it.
  base::Bytes t = TempsStocke(q.GetTemps());
  struct Case {
    const char* what;
    base::Bytes bytes;
    // Tells a count that cannot be right from one that only exceeds the data. 0xFFFFFFFF is -1 and
    // malformed, while 0x7FFFFFFF runs into the end. A grid of 65536 x 65536 is 2^32 cells and
    // overflows 32 bits; 4096 x 4096 is 16777216, which fits, so the data merely runs out. An
    // overlong text counts as malformed, unlike an overlong vector.
    bool malformed;
  } cases[] = {
      {"vector of 2^31-1 bytes", Concat({{55, 0, 0, 0, 0}, t, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}}), false},
      {"negative vector count", Concat({{55, 0, 0, 0, 0}, t, {0xFF, 0xFF, 0xFF, 0xFF}}), true},
      {"huge outer count", Concat({{5, 0, 0, 0, 0}, t, {0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F}}), false},
      {"huge inner count", Concat({{5, 0, 0, 0, 0}, t, {0, 1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F}}), false},
      {"negative inner count", Concat({{5, 0, 0, 0, 0}, t, {0, 1, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}}), true},
      {"grid whose product overflows",
       Concat({{73, 0, 0, 0, 0}, t, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 'a'}}), true},
      {"grid larger than the data", Concat({{73, 0, 0, 0, 0}, t, {0x00, 0x10, 0, 0, 0x00, 0x10, 0, 0, 'a'}}), false},
      {"negative grid dimension", Concat({{73, 0, 0, 0, 0}, t, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}}), true},
      {"text longer than the data", Concat({{64, 0, 0, 0, 0}, t, {0xFF, 0xFF, 'a'}}), true},
      {"skip size beyond the data", {99, 0xFF, 0xFF, 0xFF, 0x7F, 0}, false},
      {"negative skip size", {99, 0xFF, 0xFF, 0xFF, 0xFF}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.bytes, 1, c.malformed);
  }
}

}  // namespace
