/*
 * Checks the exercise summaries, the reading of text lists, and the timing of an exercise from its
 * start and end events. Summaries are written by Ecrit and read back by Relu at a given version;
 * the bytes carry neither type nor version, so the caller must supply the same ones on both sides.
 * TempsExercice is driven with a manual clock, and the order of the events passed to Noter decides
 * the result.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "tests/tracking/events/EventBytes.h"
#include "tracking/events/Evenements.h"
#include "tracking/events/SuiviExo.h"

namespace {

using evtest::Stocker;

base::Bytes Ecrit(const SuiviExo& s, int version) {
  return Stocker([&](archive::Archive& ar) { s.Ecrire(ar, version); });
}

template <class S>
std::unique_ptr<S> Relu(const base::Bytes& b, int version) {
  archive::MemoryStream m(b);
  archive::Archive ar(m, archive::Archive::load);
  auto s = std::make_unique<S>();
  s->Lire(ar, version);
  // A summary must read exactly what it wrote, because the next record in a stream starts right
  // behind it.
  EXPECT_EQ(ar.Remaining(), 0u);
  return s;
}

TEST(SuiviExo, GoldenForms) {
  SuiviExo4 s4;
  s4.titre = "T";
  SuiviExo1 s1;
  SuiviExo6 s6;
  struct Case {
    const char* what;
    const SuiviExo& s;
    int version;
    base::Bytes bytes;
  } cases[] = {
      {"type 4, version 1", s4, 1, {1, 0x54, 0}},
      {"type 4, version 0", s4, 0, {1, 0x54, 0}},
      {"type 1 empty, version 1", s1, 1, base::Bytes(9, 0)},
      {"type 1 empty, version 0", s1, 0, base::Bytes(12, 0)},
      {"type 6", s6, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ecrit(c.s, c.version), c.bytes) << c.what;
}

TEST(SuiviExo, EveryTypeRoundTrips) {
  EXPECT_FALSE(CreerSuiviExo(0));
  EXPECT_FALSE(CreerSuiviExo(12));
  for (int type = 1; type <= 11; ++type) ASSERT_TRUE(CreerSuiviExo(type)) << type;
  // These four types store no content at all, so an empty result is their normal form.
  for (int type : {6, 8, 10, 11}) EXPECT_TRUE(Ecrit(*CreerSuiviExo(type), 1).empty());

  SuiviExo1 s1;
  s1.sources = {"chat", "chien"};
  s1.destinations = {"cat", "dog"};
  s1.oppose = 1;
  auto r1 = Relu<SuiviExo1>(Ecrit(s1, 1), 1);
  EXPECT_EQ(r1->sources, s1.sources);
  EXPECT_EQ(r1->destinations, s1.destinations);
  EXPECT_EQ(r1->oppose, 1);
  auto r10 = Relu<SuiviExo1>(Ecrit(s1, 0), 0);
  EXPECT_EQ(r10->destinations, s1.destinations);
  // Version 0 has no place for oppose, so the 1 set above comes back as 0.
  EXPECT_EQ(r10->oppose, 0);

  SuiviExo9 s9;
  s9.source = "image";
  s9.destinations = {"a", "b"};
  s9.commentaires = {"c"};
  s9.difficultes = {3, 250};
  auto r9 = Relu<SuiviExo9>(Ecrit(s9, 1), 1);
  EXPECT_EQ(r9->source, "image");
  EXPECT_EQ(r9->destinations, s9.destinations);
  EXPECT_EQ(r9->commentaires, s9.commentaires);
  EXPECT_EQ(r9->difficultes, s9.difficultes);

  SuiviExo7 s7;
  // 300 characters are too many for a single length byte, so this takes the longer length form.
  s7.texte = std::string(300, 't');
  s7.parties = {"x"};
  auto r7 = Relu<SuiviExo7>(Ecrit(s7, 1), 1);
  EXPECT_EQ(r7->texte, s7.texte);
  EXPECT_EQ(r7->parties, s7.parties);

  SuiviExo2 s2;
  s2.parties = {"p"};
  s2.partiesReco = {"q", "r"};
  auto r2 = Relu<SuiviExo2>(Ecrit(s2, 1), 1);
  EXPECT_EQ(r2->partiesReco, s2.partiesReco);

  SuiviExo3 s3;
  s3.textes = {"t"};
  s3.parties = {};
  auto r3 = Relu<SuiviExo3>(Ecrit(s3, 1), 1);
  EXPECT_EQ(r3->textes, s3.textes);

  SuiviExo5 s5;
  s5.parties = {"un", "deux"};
  EXPECT_EQ(Relu<SuiviExo5>(Ecrit(s5, 1), 1)->parties, s5.parties);
}

TEST(SuiviExo, VersionZeroDropsTheTrailingByteList) {
  // Two empty lists, then a count of 3 and the bytes 7, 8, 9. They must be consumed although the
  // summary does not keep them, or the check in Relu fails.
  base::Bytes b = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 7, 8, 9};
  auto r = Relu<SuiviExo1>(b, 0);
  EXPECT_TRUE(r->sources.empty());
}

TEST(SuiviExo, HostileListCountsAreRefused) {
  std::vector<std::string> liste = {"garde"};
  struct Case {
    base::Bytes bytes;
    bool endOfFile;
  } cases[] = {
      {{0xFF, 0xFF, 0xFF, 0x7F, 0}, true},
      {{2, 0, 0, 0, 1, 'a'}, true},
      {{0xFF, 0xFF, 0xFF, 0xFF}, false},
  };
  for (const Case& c : cases) {
    archive::MemoryStream m(c.bytes);
    archive::Archive ar(m, archive::Archive::load);
    try {
      LireListeTextes(ar, liste);
      ADD_FAILURE() << "no exception";
    } catch (const archive::ArchiveException& e) {
      EXPECT_FALSE(c.endOfFile);
    } catch (const base::FileException& e) {
      EXPECT_TRUE(c.endOfFile);
      EXPECT_EQ(e.m_cause, base::FileException::endOfFile);
    }
  }
  // A list that reads is resized to its count.
  archive::MemoryStream m(base::Bytes{0, 0, 0, 0});
  archive::Archive ar(m, archive::Archive::load);
  LireListeTextes(ar, liste);
  EXPECT_TRUE(liste.empty());
}

TEST(TempsExercice, StartThenFirstEndOnly) {
  base::ManualClock clock(0, 1700000000);
  base::SetClock(&clock);
  TempsExercice t;
  // Created before the clock moves, yet it later closes a 90-second exercise: the duration depends
  // on when Noter is called, not on when the end event was built.
  Evt::FinExo2 fin;
  EXPECT_FALSE(t.Noter(fin));  // no start yet
  Evt::DebutExo7 debut;
  EXPECT_FALSE(t.Noter(debut));
  clock.Advance(90000);
  Evt::Exo7 reponse;
  EXPECT_FALSE(t.Noter(reponse));
  auto d = t.Noter(fin);
  ASSERT_TRUE(d);
  // The type comes from the start event (7), although the end event belongs to exercise 2.
  EXPECT_EQ(d->type, 7);
  EXPECT_NEAR(d->duree.TotalSeconds(), 90.0, 0.01);
  EXPECT_FALSE(t.Noter(fin));  // a second end adds nothing
  // A second start restarts the timing.
  EXPECT_FALSE(t.Noter(debut));
  clock.Advance(30000);
  Evt::DebutExo2 autre;
  // This start replaces the one 30 seconds earlier, so the end gives type 2 and 10 seconds rather
  // than 40.
  EXPECT_FALSE(t.Noter(autre));
  clock.Advance(10000);
  d = t.Noter(fin);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type, 2);
  EXPECT_NEAR(d->duree.TotalSeconds(), 10.0, 0.01);
  base::SetClock(nullptr);
}

}  // namespace
