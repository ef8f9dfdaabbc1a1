// The result keepers: events of the dialogues, pronunciation and video exercise turned into
// result sets, their statistics and scores, and their streams in a real tracking file.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/base/Clock.h"
#include "tests/support/EnvVar.h"
#include "tests/tracking/file/SuiviTemp.h"
#include "tracking/file/FichierSuivi.h"
#include "tracking/events/SuiviExo.h"
#include "tracking/results/SuiviResultats.h"

namespace {

// Takes the place of the partners that the result keepers report to: each Ajouter call is stored
// in call order with repeats kept, so a test can check both what was passed on and how often.
struct Partenaires : IPartenairesSuivi {
  std::vector<int> questions, locutions, mots;
  std::vector<std::pair<int, CVueVideoEx*>> questionsVideo;
  std::vector<double> tempsVideo;  // seconds
  // These counts are the denominators of the scores: 12 questions give 12 x 100 = 1200 points, 40
  // words give 40 x 7 = 280 and 30 sentences give 30 x 7 = 210. Tests change them to reach full
  // marks or a zero total.
  int nbQuestions = 12, nbLocutions = 30, nbMots = 40;
  void AjouterQuestion(int q) override { questions.push_back(q); }
  void AjouterLocution(int l) override { locutions.push_back(l); }
  void AjouterMotGlossaire(int m) override { mots.push_back(m); }
  void AjouterQuestionVideo(int q, CVueVideoEx* p) override { questionsVideo.emplace_back(q, p); }
  void AjouterTempsVideo(const COleDateTimeSpan& d) override { tempsVideo.push_back(d.TotalSeconds()); }
  int GetNbQuestions() override { return nbQuestions; }
  int GetNbLocutions() override { return nbLocutions; }
  int GetNbMotsGlossaire() override { return nbMots; }
};

// Both the clock and the partners are process-wide pointers to members of this fixture, so
// TearDown has to clear them before the members are destroyed.
class Resultats : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SetClock(&horloge);
    SetPartenairesSuivi(&p);
  }
  void TearDown() override {
    SetPartenairesSuivi(nullptr);
    base::SetClock(nullptr);
  }
  // E appears only in the callback, which has a default, so callers have to name the event type.
  // The callback, when given, fills in the event before it is sent.
  template <class E>
  static void Envoyer(CSuiviDialogue& k, std::function<void(E&)> f = nullptr) {
    E e;
    if (f) f(e);
    k.TraiterEvenement(e);
  }
  // The position of the right answer counts from 0, while Reponse numbers answers from 1: with
  // position 2, the right answer is 3.
  void Question(CSuiviDialogue& k, int q, int position, Evt::VVU16::Tableau locutions = {}) {
    Evt::QuestionDialogue e;
    e.question.Set(uint16_t(q));
    e.position.Set(uint8_t(position));
    e.locutions.Set(locutions);
    k.TraiterEvenement(e);
  }
  // The percentage is cut to 8 bits, so values up to 255 pass unchanged, including the 225 used in
  // the statistics test.
  void Reponse(CSuiviDialogue& k, int reponse, int pourcent) {
    Evt::ReponseDialogue e;
    e.reponse.Set(uint16_t(reponse));
    e.pourcent.Set(uint8_t(pourcent));
    k.TraiterEvenement(e);
  }
  // A missing question comes back as {255, 255}, which keeps it apart from a question that is
  // present with {0, 0}.
  static EntreeDialogue Entree(const StatistiqueDialogue& s, uint16_t q) {
    auto it = s.entrees.find(q);
    return it == s.entrees.end() ? EntreeDialogue{255, 255} : it->second;
  }
  // The second argument is the wall time in seconds since the epoch. Advance counts in
  // milliseconds, so Advance(30000) is 30 s.
  base::ManualClock horloge{0, 1765800000};
  Partenaires p;
};

TEST_F(Resultats, ComprehensionCountsTheLastAnswer) {
  CSuiviDialogue k;
  Envoyer<Evt::DebutDialogueComprehension>(k);
  EXPECT_EQ(k.GetMode(), CSuiviDialogue::comprehension);
  Question(k, 4, 2, {{7, 8}, {9}, {10}});
  EXPECT_EQ(p.questions, std::vector<int>{4});
  // The locutions arrive grouped by answer and reach the partners one at a time, flattened in
  // order.
  EXPECT_EQ(p.locutions, (std::vector<int>{7, 8, 9, 10}));
  // The steps share one keeper and each starts from the state the previous one left, so their
  // order matters. An expected pair holds the percentage, then the mark: 2 for right, 1 for wrong
  // and locked, 0 for open.
  struct Pas {
    const char* quoi;
    std::function<void()> faire;
    EntreeDialogue cours, jour;
  } pas[] = {
      {"right answer (shown third)", [&] { Reponse(k, 3, 85); }, {85, 2}, {85, 2}},
      {"a lower right answer keeps the best", [&] { Reponse(k, 3, 40); }, {85, 2}, {85, 2}},
      {"wrong answer wipes and locks", [&] { Reponse(k, 1, 90); }, {0, 1}, {0, 1}},
      {"locked: the right answer changes nothing", [&] { Reponse(k, 3, 99); }, {0, 1}, {0, 1}},
      {"asked again: unlocked in the course set only", [&] { Question(k, 4, 0); }, {0, 0}, {0, 1}},
      {"right answer now first", [&] { Reponse(k, 1, 70); }, {70, 2}, {70, 2}},
  };
  for (const auto& s : pas) {
    SCOPED_TRACE(s.quoi);
    // After the question is asked again, the course set holds {0, 0} and the today set still {0,
    // 1}. The next right answer nevertheless gives {70, 2} in both, so the old mark in the today
    // set does not block it.
    s.faire();
    EXPECT_EQ(Entree(k.GetCours()[0], 4), s.cours);
    EXPECT_EQ(Entree(k.GetJour()[0], 4), s.jour);
  }
  // Index 0 holds comprehension and index 1 the spoken dialogue; answers to one leave the other
  // empty.
  EXPECT_TRUE(k.GetCours()[1].entrees.empty());
}

TEST_F(Resultats, SpokenDialogueBestOnlyGrows) {
  CSuiviDialogue k;
  Reponse(k, 1, 50);  // no dialogue running: nothing
  EXPECT_TRUE(k.GetCours()[1].entrees.empty());
  Envoyer<Evt::DebutDialogue>(k);
  Question(k, 2, 0);
  Reponse(k, 1, 71);
  // Answer 2 is not the one at position 0, yet in the spoken dialogue it neither wipes the score
  // nor sets a mark: 71 stays because 57 is lower.
  Reponse(k, 2, 57);
  EXPECT_EQ(Entree(k.GetCours()[1], 2), (EntreeDialogue{71, 0}));
  EXPECT_EQ(Entree(k.GetJour()[1], 2), (EntreeDialogue{71, 0}));
  EXPECT_TRUE(k.GetCours()[0].entrees.empty());
}

TEST_F(Resultats, TimeOfEachKindAddsUpAndEndEventsEndAnyMode) {
  CSuiviDialogue k;
  Envoyer<Evt::DebutDialogue>(k);
  horloge.Advance(90000);
  Envoyer<Evt::FinDialogueComprehension>(k);  // wrong end: no time, mode ends
  EXPECT_EQ(k.GetMode(), CSuiviDialogue::aucun);
  EXPECT_EQ(k.GetCours()[1].temps.TotalSeconds(), 0);
  Envoyer<Evt::DebutDialogueComprehension>(k);
  horloge.Advance(60000);
  Envoyer<Evt::FinDialogue>(k);
  EXPECT_EQ(k.GetCours()[0].temps.TotalSeconds(), 0);
  // Two rounds of 30 s must add up to 60 s, and the 90 s and 60 s closed by the wrong end event
  // must not appear in the sum.
  for (int i = 0; i < 2; ++i) {
    Envoyer<Evt::DebutDialogue>(k);
    horloge.Advance(30000);
    Envoyer<Evt::FinDialogue>(k);
  }
  EXPECT_NEAR(k.GetCours()[1].temps.TotalSeconds(), 60, 1e-3);
  EXPECT_NEAR(k.GetJour()[1].temps.TotalSeconds(), 60, 1e-3);
}

// A class in Newfoundland as summer time ends and begins: the clocks go back or on an hour 8 s
// into each activity, which lasts 12 s.
TEST_F(Resultats, TimeSpentIsTheTimeElapsedWhenTheClocksChange) {
  for (std::time_t avant : {std::time_t(1825561792), std::time_t(1805002192)}) {  // 2027-11-07, 2027-03-14 01:59:52
    SCOPED_TRACE(avant);
    // The C library has to be told to read TZ again, hence the tzset right after this. In November
    // the local clock goes from 01:59:52 to 01:00:04, so subtracting local times would give -3588
    // s; in March it goes to 03:00:04, which would give 3612 s. Both passes expect 12 s.
    testsupport::EnvVar tz("TZ", "NST3:30NDT,M3.2.0,M11.1.0");
    ::tzset();
    base::ManualClock local(0, avant);
    base::SetClock(&local);
    CSuiviDialogue dialogue;
    CSuiviPrononciation prononciation;
    SuiviVideo video;
    TempsExercice exercice;
    // The partners outlive each pass, so the times of the previous one are dropped to let the size
    // check below expect exactly one.
    p.tempsVideo.clear();
    Evt::DebutDialogue d;
    Evt::DebutPrononcMots m;
    Evt::DebutVideoEx v;
    Evt::DebutExo2 e;
    dialogue.TraiterEvenement(d);
    prononciation.TraiterEvenement(m);
    video.TraiterEvenement(v);
    exercice.Noter(e);
    local.Advance(12000);
    Evt::FinDialogue fd;
    Evt::FinPrononcMots fm;
    Evt::FinVideoEx fv;
    Evt::FinExo2 fe;
    dialogue.TraiterEvenement(fd);
    prononciation.TraiterEvenement(fm);
    video.TraiterEvenement(fv);
    const auto duree = exercice.Noter(fe);
    EXPECT_NEAR(dialogue.GetCours()[1].temps.TotalSeconds(), 12, 1e-3);
    EXPECT_NEAR(prononciation.GetCours()[0].temps.TotalSeconds(), 12, 1e-3);
    ASSERT_EQ(p.tempsVideo.size(), 1u);
    EXPECT_NEAR(p.tempsVideo[0], 12, 1e-3);
    ASSERT_TRUE(duree);
    EXPECT_NEAR(duree->duree.TotalSeconds(), 12, 1e-3);
    // The clock of this pass is destroyed at the closing brace, so the fixture's clock is put back
    // first.
    base::SetClock(&horloge);
  }
  ::tzset();
}

TEST_F(Resultats, DialogueStatisticsAndScores) {
  CSuiviDialogue k;
  Envoyer<Evt::DebutDialogueComprehension>(k);
  Question(k, 1, 0);
  Reponse(k, 1, 100);
  Question(k, 2, 0);
  Reponse(k, 2, 50);  // wrong
  Question(k, 3, 1);
  Reponse(k, 2, 225);  // the multiple-choice dialogue may record above 100
  Envoyer<Evt::FinDialogueComprehension>(k);
  Envoyer<Evt::DebutDialogue>(k);
  Question(k, 1, 0);
  Reponse(k, 1, 60);
  Question(k, 2, 0);
  int bas, milieu, total;
  k.GetStatistiques(1, bas, milieu, total);
  // Questions 1 and 3 were answered rightly and 2 wrongly: the first count takes the two right
  // ones, the second all three answered, and the total comes from the partners.
  EXPECT_EQ((std::array<int, 3>{bas, milieu, total}), (std::array<int, 3>{2, 3, 12}));
  k.GetStatistiques(2, bas, milieu, total);
  // Question 2 has been asked but not answered, so it is not counted yet. The answer with score 0
  // further down raises only the second count.
  EXPECT_EQ((std::array<int, 3>{bas, milieu, total}), (std::array<int, 3>{1, 1, 12}));
  Reponse(k, 1, 0);  // a question met with score 0
  k.GetStatistiques(2, bas, milieu, total);
  EXPECT_EQ((std::array<int, 3>{bas, milieu, total}), (std::array<int, 3>{1, 2, 12}));
  // (100 + 0 + 225) / 1200 x 144 = 39; 60 / 1200 x 135 = 6.75
  EXPECT_EQ(k.GetScore(1), 39);
  // The score is cut to a whole number, not rounded: 6.75 gives 6.
  EXPECT_EQ(k.GetScore(2), 6);
  // With no questions the maximum would be 0, and the score is 0 instead of a division by it.
  p.nbQuestions = 0;
  EXPECT_EQ(k.GetScore(1), 0);
  EXPECT_EQ(k.GetScore(3), 0);
  k.Vider();
  EXPECT_EQ(k.GetQuestion(), -1);
  EXPECT_TRUE(k.GetCours()[0].entrees.empty());
  EXPECT_TRUE(k.GetJour()[1].entrees.empty());
}

TEST_F(Resultats, TopScoresGiveTheWeights) {
  CSuiviDialogue k;
  CSuiviPrononciation pr;
  p.nbQuestions = 3;
  p.nbLocutions = 2;
  p.nbMots = 2;
  Envoyer<Evt::DebutDialogue>(k);
  for (int q = 1; q <= 3; ++q) {
    Question(k, q, 0);
    Reponse(k, 1, 100);
  }
  EXPECT_EQ(k.GetScore(2), 135);
  // The first number picks the kind, 0 for words and 1 for sentences. Two items at 7 out of 2 x 7
  // = 14 reach the full weight of 144 or 135. The sentences start without an end event for the
  // words.
  for (auto [debut, n] : {std::pair{0, 2}, std::pair{1, 2}}) {
    // Dereferencing the pointer gives an lvalue, and the event lives until the end of the full
    // expression, so past the call.
    if (debut == 0) pr.TraiterEvenement(*std::make_unique<Evt::DebutPrononcMots>());
    else pr.TraiterEvenement(*std::make_unique<Evt::DebutPrononcPhrases>());
    for (int i = 1; i <= n; ++i) {
      Evt::Prononc e;
      e.element.Set(uint16_t(i));
      e.score.Set(7);
      pr.TraiterEvenement(e);
    }
  }
  EXPECT_EQ(pr.GetScore(1), 144);
  EXPECT_EQ(pr.GetScore(2), 135);
}

TEST_F(Resultats, PronunciationModesAndScores) {
  CSuiviPrononciation k;
  auto prononc = [&](int n, int score) {
    Evt::Prononc e;
    e.element.Set(uint16_t(n));
    e.score.Set(uint8_t(score));
    k.TraiterEvenement(e);
  };
  prononc(1, 7);  // no training running
  EXPECT_TRUE(k.GetCours()[0].entrees.empty());
  Evt::DebutPrononcMots mots;
  k.TraiterEvenement(mots);
  // A sum of best scores of 140 over 40 words: 140 / 280 x 144 = 72.
  for (int i = 0; i < 20; ++i) prononc(i, 7);
  // The lower score leaves the 7 of word 3 in place, and word 25 adds an entry worth 0, so the sum
  // stays 140. Both are still reported to the partners: 20 + 2 = 22 calls.
  prononc(3, 2);
  prononc(25, 0);
  EXPECT_EQ(p.mots.size(), 22u);
  EXPECT_TRUE(p.locutions.empty());
  EXPECT_EQ(k.GetScore(1), 72);
  int bas, milieu, total;
  k.GetStatistiques(1, bas, milieu, total);
  // Word 25, met with score 0, is in the second count but not in the first.
  EXPECT_EQ((std::array<int, 3>{bas, milieu, total}), (std::array<int, 3>{20, 21, 40}));
  horloge.Advance(45000);
  Evt::FinPrononcPhrases finPhrases;  // the other kind's end: no time, mode ends
  k.TraiterEvenement(finPhrases);
  EXPECT_EQ(k.GetMode(), CSuiviPrononciation::aucun);
  EXPECT_EQ(k.GetCours()[0].temps.TotalSeconds(), 0);
  Evt::DebutPrononcPhrases phrases;
  k.TraiterEvenement(phrases);
  prononc(5, 4);
  prononc(5, 6);
  prononc(5, 3);
  EXPECT_EQ(p.locutions, (std::vector<int>{5, 5, 5}));
  horloge.Advance(20000);
  Evt::FinPrononcPhrases fin;
  k.TraiterEvenement(fin);
  EXPECT_NEAR(k.GetCours()[1].temps.TotalSeconds(), 20, 1e-3);
  // Of 4, 6 and 3 the best is kept, in the course and today sets alike.
  EXPECT_EQ(k.GetCours()[1].entrees.at(5), 6);
  EXPECT_EQ(k.GetJour()[1].entrees.at(5), 6);
  // 6 / (30 x 7) x 135 = 3.857
  EXPECT_EQ(k.GetScore(2), 3);
  // Without glossary words, the words score like sentences: 140 / 210 x 135 = 90.
  p.nbMots = 0;
  EXPECT_EQ(k.GetScore(1), 90);
  p.nbLocutions = 0;
  EXPECT_EQ(k.GetScore(1), 0);
  EXPECT_EQ(k.GetScore(2), 0);
}

TEST_F(Resultats, VideoTimingAndQuestions) {
  SuiviVideo v;
  Evt::FinVideoEx fin;
  v.TraiterEvenement(fin);  // never started: nothing to count
  EXPECT_TRUE(p.tempsVideo.empty());
  Evt::DebutVideoEx debut;
  v.TraiterEvenement(debut);
  EXPECT_EQ(v.m_bDansExercice, 1);
  horloge.Advance(10000);
  // The same end event, built before the clock moved, gives 10 s and then 15 s: the time is taken
  // when the event is handled, not when it is built.
  v.TraiterEvenement(fin);
  horloge.Advance(5000);
  v.TraiterEvenement(fin);  // a second end counts from the last start again
  EXPECT_EQ(v.m_bDansExercice, 0);
  ASSERT_EQ(p.tempsVideo.size(), 2u);
  EXPECT_NEAR(p.tempsVideo[0], 10, 1e-3);
  EXPECT_NEAR(p.tempsVideo[1], 15, 1e-3);
  Evt::QuestionVideo q;
  q.question.Set(3);
  // The pointer is only an identity here: the test partners store it and the test compares it,
  // without using it as a view.
  q.m_pEcran = reinterpret_cast<CVueVideoEx*>(&v);
  v.TraiterEvenement(q);
  Evt::DebutVideo autre;
  v.TraiterEvenement(autre);
  ASSERT_EQ(p.questionsVideo.size(), 1u);
  EXPECT_EQ(p.questionsVideo[0].first, 3);
  EXPECT_EQ(p.questionsVideo[0].second, q.m_pEcran);
}

TEST_F(Resultats, WithoutPartnersNothingIsCalledAndCountsAreZero) {
  SetPartenairesSuivi(nullptr);
  CSuiviDialogue k;
  Envoyer<Evt::DebutDialogue>(k);
  Question(k, 1, 0, {{1}});
  Reponse(k, 1, 80);
  int bas, milieu, total;
  k.GetStatistiques(2, bas, milieu, total);
  // The fixture's partners would answer 12, so a total of 0 shows that they are no longer asked.
  EXPECT_EQ(total, 0);
  EXPECT_EQ(k.GetScore(2), 0);
  EXPECT_TRUE(p.questions.empty());
}

TEST_F(Resultats, SetsGoThroughTheTrackingFile) {
  suivitest::Dossier d;
  CSuiviDialogue k;
  CSuiviPrononciation pr;
  Envoyer<Evt::DebutDialogueComprehension>(k);
  for (int q : {1, 2, 3}) {
    Question(k, q, 0);
    Reponse(k, 1, 80 + q);
  }
  Envoyer<Evt::DebutDialogue>(k);
  Question(k, 5, 0);
  Reponse(k, 1, 33);
  {
    // The inner block destroys both storages, the sub-storage first, before the file is opened
    // again for reading.
    CStorage racine, cours;
    Suivi::OuvrirOuCreer(racine, d / "course.fup");
    cours.OuvrirOuCreerSousStockage(racine, "ANG10001", true, true);
    Suivi::RemplacerFlux(cours, Suivi::kDialogue, [&](CStream& s) {
      archive::StreamOver<CStream> a(s);
      // False writes the course sets and true the today sets, as the pronunciation stream below
      // does.
      k.Ecrire(a, false);
    });
    Suivi::RemplacerFlux(cours, Suivi::kPrononciation, [&](CStream& s) {
      archive::StreamOver<CStream> a(s);
      pr.Ecrire(a, true);
    });
    Suivi::Valider(racine);
  }
  CStorage racine, cours;
  ASSERT_TRUE(racine.OuvrirFichier(d / "course.fup"));
  ASSERT_TRUE(cours.OuvrirSousStockage(racine, "ANG10001"));
  CStream s;
  s.Ouvrir(cours, Suivi::kDialogue);
  // After 4 leading bytes, each set takes 16 bytes plus 4 for each entry: three comprehension
  // questions and one spoken question make 4 + 28 + 20 = 52.
  EXPECT_EQ(s.GetLength(), 4u + (16 + 12) + (16 + 4));
  archive::StreamOver<CStream> a(s);
  CSuiviDialogue relu;
  relu.Lire(a, true);  // into the today sets
  EXPECT_EQ(relu.GetJour()[0].entrees, k.GetCours()[0].entrees);
  EXPECT_EQ(relu.GetJour()[1].entrees, k.GetCours()[1].entrees);
  EXPECT_TRUE(relu.GetCours()[0].entrees.empty());
  CStream sp;
  sp.Ouvrir(cours, Suivi::kPrononciation);
  // Nothing was pronounced, so both sets are just their 16 fixed bytes after 8 leading ones. Those
  // hold the partners' word and sentence counts, 40 and 30, as 32-bit little-endian numbers.
  EXPECT_EQ(sp.GetLength(), 8u + 16 + 16);
  base::Bytes tete(8);
  sp.ReadExact(tete.data(), 8);
  EXPECT_EQ(tete, (base::Bytes{40, 0, 0, 0, 30, 0, 0, 0}));
}

}  // namespace
