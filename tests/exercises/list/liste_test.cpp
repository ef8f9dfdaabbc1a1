/*
 * Checks how an exercise list is built from EXERCICE.INI and the per-type .enf files, and the
 * links, counts, scores, times and resets worked out on it. The tests write a small course through
 * Charger, then edit or read the two result sets the list keeps. Set0(type) counts types from 1,
 * while GetResultats(set) gives a vector indexed by type - 1. Inside a type, exercices is
 * zero-based too, so exercise n sits at n - 1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/archive/Stream.h"
#include "tests/exercises/list/CoursFixture.h"
#include "tracking/events/Evenements.h"

namespace {

using Liste = CoursFixture;

TEST_F(Liste, QuestionLinks) {
  // The index names exercises per question, and loading turns this round into questions per
  // exercise. Q3=2 5;7 links question 3 to exercises 2, 5 and 7, but Q4=2,5 links question 4 to
  // exercise 2 alone. The 0 of Q5 and the 9 of Q6 link nothing, as Nb is 8. Section and key names
  // must match in lower case too.
  Charger({{"EXERCICE.INI",
            "[Type7]\nNb=8\nQ3=2 5;7\nQ4=2,5\nQ5=0\nQ6=9\nQ7=12x3\nQ8=3 3\n[type2]\nnb=2\nq3=1\n"},
           {"Type7.enf", Enf(7, 8)}});
  auto liens = [&](int type, int i) { return Set0(type).exercices[size_t(i - 1)].questions; };
  EXPECT_EQ(liens(7, 2), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(liens(7, 5), (std::vector<int32_t>{3}));
  EXPECT_EQ(liens(7, 7), (std::vector<int32_t>{3}));
  EXPECT_EQ(liens(7, 3), (std::vector<int32_t>{7, 8, 8}));  // 12 is beyond the count; 3 twice
  EXPECT_TRUE(liens(7, 1).empty());
  EXPECT_TRUE(liens(7, 8).empty());
  EXPECT_EQ(liens(2, 1), (std::vector<int32_t>{3}));
  // Links are kept in set 0 only.
  EXPECT_TRUE(liste_.GetResultats(1)[6].exercices[1].questions.empty());

  std::vector<uint8_t> nums;
  liste_.ChercherExercices(3, 7, nums);
  EXPECT_EQ(nums, (std::vector<uint8_t>{2, 5, 7}));
  // Type 12 is out of range and leaves nums as the call before filled it, so a non-empty vector is
  // no proof of a match.
  liste_.ChercherExercices(3, 12, nums);
  EXPECT_EQ(nums.size(), 3u);
}

TEST_F(Liste, PlaceholdersRecognitionAndParts) {
  // The index and the files disagree on purpose: type 5 announces two exercises but its file has
  // one block, of three parts, and types 9 and 10 have no file at all.
  Charger({{"EXERCICE.INI", "[Type2]\nNb=4\n[Type5]\nNb=2\n[Type7]\nNb=3\n[Type9]\nNb=0\n[Type10]\nNb=1\n"},
           {"Type2.enf", Enf(2, 4, {3})},
           {"Type5.enf", Enf(5, 1, {}, 3)},
           {"Type7.enf", Enf(7, 3)}});
  EXPECT_TRUE(liste_.GetAExercices());
  for (int s = 0; s < 2; ++s) {
    auto& set = liste_.GetResultats(s);
    ASSERT_EQ(set.size(), 11u);
    // courant is an index, so 2 means exercise 3.
    EXPECT_EQ(set[1].courant, 2);  // the only exercise with recognition data
    EXPECT_TRUE(set[0].exercices.empty());
    EXPECT_TRUE(set[10].exercices.empty());
    ASSERT_EQ(set[8].exercices.size(), 1u);  // type 9's placeholder
    EXPECT_TRUE(set[8].exercices[0].parties.empty());
    ASSERT_EQ(set[4].exercices.size(), 2u);
    EXPECT_EQ(set[4].exercices[0].parties.size(), 3u);
    EXPECT_EQ(set[4].exercices[1].parties.size(), 0u);  // no block 2 in the file
    EXPECT_EQ(set[9].exercices.size(), 1u);
  }
  EXPECT_TRUE(liste_.GetReco(2));
  EXPECT_FALSE(liste_.GetReco(7));  // no exercise with RECO
  EXPECT_FALSE(liste_.GetReco(9));
  EXPECT_FALSE(liste_.GetReco(5));
  EXPECT_EQ(liste_.CompterResultats(0, 9, nullptr, false, 0), 0);
  EXPECT_EQ(liste_.CompterResultats(0, 2, nullptr, false, 0), 4);
  EXPECT_EQ(liste_.CompterResultats(0, 2, nullptr, true, 0), 1);
  EXPECT_EQ(liste_.CompterResultats(0, 5, nullptr, false, 0), 3);
  // Type 0 sums over the types, and what is counted is parts: four of type 2, three in type 5's
  // single block, three of type 7 and one of type 10. The placeholder of type 9 has no parts and
  // adds nothing.
  EXPECT_EQ(liste_.CompterResultats(0, 0, nullptr, false, 0), 4 + 3 + 3 + 1);
  EXPECT_EQ(liste_.CompterResultats(0, 3, nullptr, false, 0), 0);
  EXPECT_EQ(liste_.GetFichierExercice(7), liste_.GetDossier() + "Type7.enf");
}

TEST_F(Liste, MissingIndexGivesPlaceholdersOnly) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=1\n"}});
  EXPECT_TRUE(liste_.GetAExercices());
  std::filesystem::remove(Ini());
  // Loading succeeds without an index and replaces what was there. Type 2 still has one entry
  // afterwards, but the zero count shows that it has no parts.
  ASSERT_TRUE(liste_.Charger(Ini()));
  EXPECT_FALSE(liste_.GetAExercices());
  EXPECT_EQ(liste_.CompterResultats(0, 0, nullptr, false, 0), 0);
  EXPECT_EQ(liste_.CalculerScore(), 0);
  EXPECT_EQ(liste_.GetResultats(0)[1].exercices.size(), 1u);
  liste_.Vider();
  EXPECT_TRUE(liste_.GetResultats(0).empty());
  EXPECT_EQ(liste_.GetResult(0, 2, 1), nullptr);
  EXPECT_EQ(liste_.GetFichierExercice(2), "");
}

TEST_F(Liste, HostileExerciseCountIsBounded) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=2147483647\n"}});
  // Nb is 2^31 - 1 here; the cap keeps the size of the list from following the file.
  EXPECT_EQ(Set0(2).exercices.size(), size_t(CListeExercice::kNbExercicesMax));
  // The last one keeps its number in the place the page receives.
  CContexteExercice place;
  // SetCourant takes a zero-based index and returns the type, while the place it fills holds the
  // exercise number, index + 1.
  ASSERT_EQ(liste_.SetCourant(2, CListeExercice::kNbExercicesMax - 1, place), 2);
  EXPECT_EQ(place.GetNumeroExercice(), CListeExercice::kNbExercicesMax);
}

TEST_F(Liste, CountsWithPlaceColumnAndStates) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=3\nQ4=1 3\n"}, {"Type2.enf", Enf(2, 3, {1})}});
  // A part is {etat, meilleur}: exercise 2 stands at 1 now although its best is 6, which tells the
  // two columns apart.
  Set0(2).exercices[0].parties[0] = {6, 6};
  Set0(2).exercices[1].parties[0] = {1, 6};
  Set0(2).exercices[2].parties[0] = {5, 5};
  CContexte q4(4);
  q4.SetType(CContexte::typeQuestion);
  CContexte loc;
  loc.SetExercice(2, 1);
  // A valeur of 0 accepts any state, and colonne picks etat (0) or meilleur (1). So 6 is found
  // once in column 0 (exercise 1) and twice in column 1 (exercises 1 and 2). q4 narrows the count
  // to exercises 1 and 3 through Q4=1 3; loc is an exercise place, not a question, and matches
  // nothing.
  struct Case {
    int valeur;
    const CContexte* place;
    bool reco;
    int colonne;
    int attendu;
  } cases[] = {
      {6, nullptr, false, 0, 1}, {6, nullptr, false, 1, 2}, {0, &q4, false, 0, 2}, {5, &q4, false, 0, 1},
      {0, &loc, false, 0, 0},    {0, nullptr, true, 0, 1},  {6, nullptr, true, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(liste_.CompterResultats(c.valeur, 2, c.place, c.reco, c.colonne), c.attendu)
        << c.valeur << " " << c.colonne;
  int r, s;
  // The second argument is an index: 2 is exercise 3, whose etat of 5 goes to the second output.
  liste_.CompterEtatsExercice(2, 2, r, s);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(s, 1);
  // The outputs must be written even for an index past the end: s still holds 1 from the previous
  // call, so the sum would show it if they were left alone.
  liste_.CompterEtatsExercice(2, 9, r, s);
  EXPECT_EQ(r + s, 0);
  liste_.CompterEtatsExercice(3, 0, r, s);  // a type without entries
  EXPECT_EQ(r + s, 0);
  ASSERT_NE(liste_.GetResult(1, 2, 3), nullptr);
  EXPECT_EQ(liste_.GetResult(1, 2, 4), nullptr);
  EXPECT_EQ(liste_.GetResult(1, 3, 1), nullptr);
  EXPECT_EQ(liste_.GetResult(0, 12, 1), nullptr);
}

TEST_F(Liste, OverallScore) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=6\n[Type7]\nNb=1\n"}});
  const float best[] = {0.4f, 0.9f, 0.6f, 0.8f, 0.5f, 0.7f};
  for (int i = 0; i < 6; ++i) Set0(2).exercices[size_t(i)].meilleurScore = best[i];
  // 0.7 is the mean of the five best, 3.5 / 5; a plain mean of all six would give 3.9 / 6 = 0.65.
  EXPECT_FLOAT_EQ(Set0(2).GetScore(2), 0.7f);
  // The product is 23.625, so the result is cut and not rounded.
  EXPECT_EQ(liste_.CalculerScore(), 23);  // 33.75 x 0.7
  Set0(7).exercices[0].meilleurScore = 1.0f;
  EXPECT_EQ(liste_.CalculerScore(), 57);  // 33.75 x 1.7
  liste_.SetQuestionsVideo(4);
  liste_.SetResultatsVideo(3, 4);
  EXPECT_EQ(liste_.CalculerScore(), 57 + 54);
}

TEST_F(Liste, ResetKeepsLinksAndDaySet) {
  Charger({{"EXERCICE.INI", "[Type2]\nNb=2\nQ1=2\n"}, {"Type2.enf", Enf(2, 2, {2})}});
  // The reset takes the number of video questions from this callback, hence the 5 expected at the
  // end.
  liste_.SetCompteurQuestionsVideo([] { return 5; });
  for (int s = 0; s < 2; ++s) {
    auto& e = liste_.GetResultats(s)[1].exercices[1];
    e.meilleurScore = 0.5f;
    e.parties[0] = {6, 6};
    liste_.GetResultats(s)[1].courant = 1;
  }
  liste_.SetResultatsVideo(2, 3);
  // Only results go back to their start values, and only in set 0. What came from the course
  // files, the question links and the recognition flag, has to survive because nothing is loaded
  // again here.
  liste_.Reinitialiser();
  auto& e0 = Set0(2).exercices[1];
  EXPECT_EQ(e0.meilleurScore, 0);
  EXPECT_EQ(e0.parties[0].etat, 1);
  EXPECT_EQ(e0.parties[0].meilleur, 1);
  EXPECT_EQ(e0.questions, std::vector<int32_t>{1});
  EXPECT_TRUE(e0.reco);
  EXPECT_EQ(Set0(2).courant, 0);
  EXPECT_EQ(liste_.GetResultats(1)[1].exercices[1].parties[0].etat, 6);
  int justes, repondues, questions;
  liste_.GetResultatsVideo(justes, repondues, questions);
  EXPECT_EQ(justes + repondues, 0);
  EXPECT_EQ(questions, 5);
}

TEST_F(Liste, ExerciseTimeGoesToBothSets) {
  Charger({{"EXERCICE.INI", "[Type9]\nNb=1\n"}});
  Evt::DebutExo9 debut;
  liste_.NoterTempsExercice(debut);
  clock_.Advance(120000);
  Evt::FinExo9 fin;
  liste_.NoterTempsExercice(fin);
  // A second end event without a new start must add nothing, or the total would no longer be 120
  // s.
  liste_.NoterTempsExercice(fin);
  for (int s = 0; s < 2; ++s) EXPECT_NEAR(liste_.GetResultats(s)[8].temps.TotalSeconds(), 120.0, 0.01);
  liste_.AjouterTempsVideo(COleDateTimeSpan(0.5));
  // The video time has no reader but the results stream, whose last eight bytes it is.
  for (int s = 0; s < 2; ++s) {
    archive::MemoryStream m;
    liste_.EcrireResultats(m, s);
    const base::Bytes& b = m.Data();
    ASSERT_GE(b.size(), 8u);
    double jours = 0;
    // A span ends with its days as a double; memcpy reads it because that offset need not be
    // aligned for one.
    std::memcpy(&jours, b.data() + b.size() - 8, sizeof jours);
    EXPECT_DOUBLE_EQ(jours, 0.5) << "set " << s;
  }
}

}  // namespace
