#include <gtest/gtest.h>

#include "tests/exercises/list/CoursFixture.h"

namespace {

class Choix : public CoursFixture {
 protected:
  void SetUp() override {
    CoursFixture::SetUp();
    Charger({{"EXERCICE.INI", "[Type2]\nNb=4\n[Type5]\nNb=2\n[Type7]\nNb=3\n[Type9]\nNb=3\nQ4=2 3\n"},
             {"Type2.enf", Enf(2, 4, {2, 4})},
             {"Type5.enf", Enf(5, 2, {}, 1)},
             {"Type7.enf", Enf(7, 3)},
             {"Type9.enf", Enf(9, 3)}});
  }
  // Current states of one type's exercises (one part each).
  void Etats(int type, std::initializer_list<int> etats, int courant) {
    auto& rt = Set0(type);
    size_t i = 0;
    for (int e : etats) rt.exercices[i++].parties.assign(1, EtatPartie{e, e});
    rt.courant = courant;
  }
  // Chooses with type `a` from place `place`; answers (type, 0-based index).
  std::pair<int, int> Choisir(int a, CContexteExercice place = CContexteExercice()) {
    int t = liste_.ChoisirExercice(a, place);
    EXPECT_EQ(place.GetTypeExercice(), t % 16);
    if (t >= 1 && t <= 10) {
      EXPECT_EQ(place.GetTexteExercice(), liste_.GetFichierExercice(t));
      EXPECT_EQ(Set0(t).courant, place.GetNumeroExercice() - 1);
    }
    return {t, place.GetNumeroExercice() - 1};
  }
};

using P = std::pair<int, int>;

TEST_F(Choix, StateOrderCyclicAndNeverTheCurrentOne) {
  struct Case {
    const char* what;
    std::vector<int> etats;
    int courant;
    int a;
    P attendu;
  } cases[] = {
      {"not started first", {5, 2, 1, 6}, 0, 2, {2, 2}},
      {"then shown", {5, 2, 6, 6}, 0, 2, {2, 1}},
      {"then failed", {5, 6, 6, 6}, 1, 2, {2, 0}},
      {"wraps after the last", {1, 6, 6, 1}, 3, 2, {2, 0}},
      {"a given type skips the current one", {1, 1, 6, 6}, 1, 2, {2, 0}},
      {"the current one when alone in its state", {6, 1, 6, 6}, 1, 2, {2, 1}},
      {"begun current one first", {1, 3, 1, 1}, 1, 2, {2, 1}},
      {"begun elsewhere waits for its state", {1, 6, 3, 6}, 1, 2, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& rt = Set0(2);
    for (size_t i = 0; i < c.etats.size(); ++i) rt.exercices[i].parties.assign(1, EtatPartie{c.etats[i], c.etats[i]});
    rt.courant = c.courant;
    EXPECT_EQ(Choisir(c.a), c.attendu);
  }
}

TEST_F(Choix, AnyTypeTakesTypesInOrderAndTheCurrentOneLast) {
  Etats(2, {6, 6, 6, 1}, 3);
  Etats(5, {1, 1}, 0);
  EXPECT_EQ(Choisir(0), P(2, 3));  // type 2 first; its current one examined last
  Etats(2, {6, 6, 6, 6}, 3);
  EXPECT_EQ(Choisir(0), P(5, 1));
  Etats(2, {6, 2, 6, 6}, 0);
  // Type 5's current one is now 1: the search goes on from there and wraps.
  EXPECT_EQ(Choisir(0), P(5, 0)) << "state 1 of type 5 comes before state 2 of type 2";
  Etats(5, {6, 6}, 0);
  Etats(7, {3, 1, 1}, 0);
  EXPECT_EQ(Choisir(0), P(7, 0)) << "a begun current exercise comes before unstarted ones of later types";
}

TEST_F(Choix, DialogueQuestionFirst) {
  Etats(2, {1, 1, 1, 1}, 0);
  Etats(9, {1, 6, 2}, 0);
  CContexteExercice place(4);
  place.SetType(CContexte::typeQuestion);
  CContexteExercice vide;
  liste_.SetCourant(9, 0, vide);  // the type chosen last is 9
  EXPECT_EQ(Choisir(0, place), P(9, 2));
  // A fully succeeded linked exercise is passed over; none left goes on with the general search.
  Etats(9, {1, 6, 6}, 0);
  liste_.SetCourant(9, 0, vide);
  EXPECT_EQ(Choisir(0, place), P(2, 1));
}

TEST_F(Choix, StartOverKeepsBestStates) {
  Etats(7, {6, 6, 6}, 1);
  for (auto& e : Set0(7).exercices) e.dernierScore = e.meilleurScore = 0.8f;
  P p = Choisir(7);
  EXPECT_EQ(p.first, 7);
  for (auto& e : Set0(7).exercices) {
    EXPECT_EQ(e.parties[0].etat, 1);
    EXPECT_EQ(e.parties[0].meilleur, 6);
    EXPECT_EQ(e.dernierScore, 0);
    EXPECT_EQ(e.meilleurScore, 0.8f);
  }
  EXPECT_GE(p.second, 0);
  EXPECT_LT(p.second, 3);
}

TEST_F(Choix, AnyTypeStartsOverOnARealType) {
  // Without type 2 exercises its placeholder must not be chosen.
  Charger({{"EXERCICE.INI", "[Type5]\nNb=2\n"}, {"Type5.enf", Enf(5, 2, {}, 1)}});
  Etats(5, {6, 6}, 0);
  EXPECT_EQ(Choisir(0).first, 5);
  Etats(5, {6, 6}, 0);
  EXPECT_EQ(Choisir(2).first, 2) << "a type asked for by the screen is kept";
}

TEST_F(Choix, RecognitionQualification) {
  liste_.SetReconnaissance([] { return true; });
  Etats(2, {1, 1, 1, 1}, 0);
  EXPECT_EQ(Choisir(2), P(2, 1));  // exercise 1 has no recognition data
  Etats(2, {1, 1, 1, 1}, 1);
  EXPECT_EQ(Choisir(2), P(2, 3));
  // Type 7 lost its flag (no RECO at all): its exercises qualify.
  EXPECT_FALSE(liste_.GetReco(7));
  Etats(7, {1, 1, 1}, 0);
  EXPECT_EQ(Choisir(7), P(7, 1));
  // Starting over draws among the recognition exercises.
  Etats(2, {6, 6, 6, 6}, 0);
  for (int i = 0; i < 5; ++i) {
    Etats(2, {6, 6, 6, 6}, 0);
    int k = Choisir(2).second;
    EXPECT_TRUE(k == 1 || k == 3) << k;
  }
}

TEST_F(Choix, ExercisesThatCannotBeReadArePassedOver) {
  struct Case {
    const char* what;
    int a;
    std::vector<int> etats2;
    int courant2;
    std::vector<std::pair<int, int>> illisibles;  // (type, number), number 0: the whole file
    P attendu;
  } cases[] = {
      {"the next one in the same state", 2, {1, 1, 1, 1}, 0, {{2, 2}}, {2, 2}},
      {"a begun current one", 2, {1, 3, 1, 1}, 1, {{2, 2}}, {2, 2}},
      {"the current one when alone", 2, {6, 1, 6, 5}, 1, {{2, 2}}, {2, 3}},
      {"any type: the next type when the whole file cannot be read", 0, {1, 1, 1, 1}, 0, {{2, 0}}, {5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& rt = Set0(2);
    for (size_t i = 0; i < c.etats2.size(); ++i)
      rt.exercices[i].parties.assign(1, EtatPartie{c.etats2[i], c.etats2[i]});
    rt.courant = c.courant2;
    Etats(5, {1, 1}, 0);
    for (auto [t, n] : c.illisibles) liste_.MarquerIllisible(t, n);
    EXPECT_EQ(Choisir(c.a), c.attendu);
    EXPECT_TRUE(liste_.EstIllisible(c.illisibles[0].first, c.illisibles[0].second));
    liste_.Vider();
    Charger({{"EXERCICE.INI", "[Type2]\nNb=4\n[Type5]\nNb=2\n[Type7]\nNb=3\n[Type9]\nNb=3\nQ4=2 3\n"}});
    EXPECT_FALSE(liste_.EstIllisible(2, 2)) << "a course loaded again is read again";
  }
}

TEST_F(Choix, StartingOverDrawsOnlyExercisesThatCanBeRead) {
  liste_.MarquerIllisible(7, 1);
  liste_.MarquerIllisible(7, 3);
  for (int i = 0; i < 20; ++i) {
    Etats(7, {6, 6, 6}, i % 3);
    clock_.Advance(1000);  // each draw seeded anew
    EXPECT_EQ(Choisir(7), P(7, 1));
  }
  // Nothing of the type can be read: the draw still answers one of its exercises (the screen
  // then stops asking).
  liste_.MarquerIllisible(7, 0);
  Etats(7, {6, 6, 6}, 0);
  const P p = Choisir(7);
  EXPECT_EQ(p.first, 7);
  EXPECT_TRUE(liste_.EstIllisible(7, p.second + 1));
  // A question's exercise that cannot be read gives way to its next one.
  Etats(9, {1, 1, 1}, 0);
  CContexteExercice vide;
  liste_.SetCourant(9, 0, vide);
  liste_.MarquerIllisible(9, 2);
  CContexteExercice place(4);
  place.SetType(CContexte::typeQuestion);
  EXPECT_EQ(Choisir(0, place), P(9, 2));
}

// The screen offers types 2, 5, 7 and 9 only: the list never chooses the other page types by
// itself, whatever the course holds of them.
TEST_F(Choix, TypesTheScreenDoesNotOfferAreNeverChosenByThemselves) {
  Charger({{"EXERCICE.INI", "[Type1]\nNb=3\n[Type2]\nNb=1\n[Type3]\nNb=2\n[Type4]\nNb=2\n[Type11]\nNb=1\n"},
           {"Type1.enf", Enf(1, 3)},
           {"Type2.enf", Enf(2, 1)},
           {"Type3.enf", Enf(3, 2)},
           {"Type4.enf", Enf(4, 2)}});
  for (int t : {1, 3, 4, 11}) EXPECT_EQ(liste_.CompterResultats(0, t, nullptr, false, 0), 0) << t;
  for (int round = 0; round < 6; ++round) {
    const P p = Choisir(0);
    EXPECT_EQ(p.first, 2) << round;
    // Finished every time, so that each round searches all states and then starts over.
    Etats(2, {round % 2 ? 6 : 5}, 0);
  }
}

TEST_F(Choix, CrosswordAndSetCourant) {
  CContexteExercice place(3);
  EXPECT_EQ(liste_.ChoisirExercice(11, place), 11);
  EXPECT_EQ(place.GetTexteExercice(), liste_.GetDossier() + "Type11.cfg");
  EXPECT_TRUE(place.IsExercice());
  EXPECT_EQ(place.GetNumeroExercice(), 0);
  EXPECT_EQ(liste_.SetCourant(7, 2, place), 7);
  EXPECT_EQ(liste_.GetDernierType(), 6);
  EXPECT_EQ(place.GetNumeroExercice(), 3);
  CListeExercice vide;
  EXPECT_EQ(vide.SetCourant(7, 2, place), 0);
  EXPECT_EQ(vide.ChoisirExercice(0, place), 0);
}

}  // namespace
