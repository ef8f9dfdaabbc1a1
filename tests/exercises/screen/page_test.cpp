// The common rules of an exercise page (check, solution, score, time, results, voice take, view
// history) on the test page type, hosted by the exercise screen on the headless desktop.
#include <chrono>
#include <thread>

#include "tests/exercises/screen/EcranFixture.h"

// The history tests write a screen holding this page type and expect Lire to bring it back as a
// CTypeEssai, so the class needs its serial entry. It stands outside the test namespaces.
VLS_IMPLEMENT_SERIAL(CTypeEssai, CTypeBase, 1)

namespace ecrantest {
namespace {

// The tests share the fixture's course list, screen, journal and sound player. A page pointer
// comes from the open screen, so tests that reset ecran fetch a new one before they go on.
class PageTest : public EcranFixture {
 protected:
  // A course of one exercise whose answer is "a1", on its page.
  CTypeEssai* PageNeuve() {
    // The order matters: the course must be in place before the screen opens, and the page can
    // only be fetched from an open screen.
    Cours({"a1"});
    Ouvrir();
    return Page();
  }
};

// Each case replays its steps on a new page, then compares state, check count, sound, score,
// buttons and stored results. A check that fails leaves the page open for another try, while
// asking for the solution ends it either way: as succeeded if the answer given was right,
// otherwise as solution shown.
TEST_F(PageTest, CheckAndSolution) {
  enum Action { kVerifier, kSolution };
  struct Cas {
    const char* quoi;
    std::vector<std::pair<Action, const char*>> pas;  // action with the answer given before it
    int etat;
    int verifications;
    const char* son;
    float score;
  };
  // The sound belongs to the last step alone. In "a check after success does nothing" the first
  // check plays GOOD1.WAV, which is stopped before the second step, so the empty string shows that
  // the second check was silent; the count staying at 1 shows that it was not counted either.
  const Cas cas[] = {
      {"a wrong check", {{kVerifier, "x"}}, esCommence, 1, "", 0},
      {"two wrong checks", {{kVerifier, "x"}, {kVerifier, "y"}}, esCommence, 2, "", 0},
      {"a right check", {{kVerifier, "a1"}}, esReussi, 1, "GOOD1.WAV", 1},
      {"wrong, then the solution", {{kVerifier, "x"}, {kSolution, "x"}}, esSolution, 1, "BAD1.WAV", 0},
      {"the solution of a right answer", {{kSolution, "a1"}}, esReussi, 0, "GOOD1.WAV", 1},
      {"a check after success does nothing", {{kVerifier, "a1"}, {kVerifier, "a1"}}, esReussi, 1, "", 1},
      {"the solution after the solution does nothing", {{kSolution, "x"}, {kSolution, "a1"}}, esSolution, 0, "", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    CTypeEssai* p = PageNeuve();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetState(), esMontre);
    for (size_t i = 0; i < c.pas.size(); ++i) {
      // Only the last step's sound counts: the ones before are stopped here.
      CSoundPlayer::Global().Arreter();
      p->Repondre(c.pas[i].second);
      // The answer is set before the command because both commands judge what the page holds at
      // that moment. In the last case "a1" arrives after the solution was shown, and the state
      // must still stay esSolution.
      Commande(c.pas[i].first == kVerifier ? CTypeBase::kCmdVerifier : CTypeBase::kCmdSolution);
    }
    EXPECT_EQ(p->GetState(), c.etat);
    EXPECT_EQ(p->GetNbVerifications(), c.verifications);
    EXPECT_EQ(Joue(), c.son);
    EXPECT_FLOAT_EQ(p->ComputeScore(), c.score) << "type 2 at level 0, no timing: the raw score";
    const bool fini = c.etat == esReussi || c.etat == esSolution;
    EXPECT_EQ(p->IsFinished(), fini);
    // Both buttons go off together, and only when the page is finished. After a wrong check they
    // must stay usable, or the learner could not try again.
    for (int id : {CTypeBase::kCmdVerifier, CTypeBase::kCmdSolution}) {
      ASSERT_NE(p->GetBouton(id), nullptr);
      EXPECT_EQ(p->GetBouton(id)->IsDesactive(), fini) << id;
    }
    if (c.etat == esReussi) {
      EXPECT_NE(p->GetSprite(CTypeBase::kSpriteReussi), nullptr);
    }
    if (c.etat == esSolution) {
      EXPECT_NE(p->GetSprite(CTypeBase::kSpriteSolution), nullptr);
    }
    Quitter();
    // Both result sets hold the page's state.
    for (int set = 0; set < 2; ++set) EXPECT_EQ(Resultat(set, 1).parties[0].etat, c.etat) << set;
    // The results were read from the course list, which outlives the screen. The screen is dropped
    // here so that the next case opens its own, and p is dead from this point.
    ecran.reset();
    CSoundPlayer::Global().Arreter();
  }
}

// The raw score is fixed at 0.5 and each row gives the factor expected on it. For "timing 2 with
// time left" this is 1.5 for the timing, doubled for the time left: 0.5 * 3 = 1.5.
TEST_F(PageTest, ScoreFactors) {
  struct Cas {
    const char* quoi;
    int type, niveau;
    bool timing;
    int unites;
    uint32_t limite, ecoule;
    float attendu;
  };
  // The two timing rows fit a factor of 1 + 1/units: 2 units give 1.5 and 20 give 1.05. The
  // doubling needs a limit that is not yet passed: 99999 of 100000 still earns it, while 10001 of
  // 10000 and a limit of 0 do not.
  const Cas cas[] = {
      {"type 2 by hand", 2, 0, false, 0, 0, 0, 1.0f},
      {"type 2 by voice doubles", 2, 1, false, 0, 0, 0, 2.0f},
      {"type 11 at level 9 doubles", 11, 9, false, 0, 0, 0, 2.0f},
      {"type 9 at level 1: one and a half", 9, 1, false, 0, 0, 0, 1.5f},
      {"timing 2 with time left", 2, 0, true, 2, 10000, 0, 1.5f * 2},
      {"timing 20 with time left", 2, 0, true, 20, 100000, 99999, 1.05f * 2},
      {"time run out", 2, 0, true, 2, 10000, 10001, 1.5f},
      {"no limit", 2, 0, true, 2, 0, 0, 1.5f},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    ThePreferences().SetBool("MAIN", "TimingEnable", c.timing);
    ThePreferences().SetInt("MAIN", "Timing", c.unites);
    g_essai.type = c.type;
    CTypeEssai p;
    // Regler takes the raw score, the level, the time limit and the time spent, in that order. It
    // puts the page straight into the wanted condition, with no screen and no running clock.
    p.Regler(0.5f, c.niveau, c.limite, c.ecoule);
    EXPECT_NEAR(p.ComputeScore(), 0.5f * c.attendu, 1e-5);
  }
}

TEST_F(PageTest, TimeLimit) {
  struct Cas {
    bool actif;
    int timing;
    uint32_t extra;
    uint32_t limite;
  };
  // The rows fit units held between 2 and 20, times 5000 plus the extra. So 4 units with 1000
  // extra give 4 * 6000 = 24000, 0 and 1 both count as 2 and give 10000, and 25 counts as 20 and
  // gives 100000. With timing off the limit is 0.
  const Cas cas[] = {{false, 5, 0, 0}, {true, 1, 0, 10000}, {true, 25, 0, 100000}, {true, 4, 1000, 24000},
                     {true, 0, 0, 10000}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.actif) + " " + std::to_string(c.timing) + " " + std::to_string(c.extra));
    ThePreferences().SetBool("MAIN", "TimingEnable", c.actif);
    ThePreferences().SetInt("MAIN", "Timing", c.timing);
    g_essai.extra = c.extra;
    CTypeEssai p;
    p.ComputeTimeLimit();
    EXPECT_EQ(p.GetLimite(), c.limite);
    // One past the limit is time up, but only with timing on. In the first row the limit is 0 and
    // the time spent 1, which must not count as time up: a limit of 0 means no limit.
    p.Regler(0, 0, p.GetLimite(), p.GetLimite() + 1);
    EXPECT_EQ(p.IsTimeUp(), c.actif);
    // Reaching the limit exactly is still in time; it has to be exceeded.
    p.Regler(0, 0, p.GetLimite(), p.GetLimite());
    EXPECT_FALSE(p.IsTimeUp());
  }
}

TEST_F(PageTest, TheClockRunningOutEndsTheExercise) {
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  ThePreferences().SetInt("MAIN", "Timing", 2);
  CTypeEssai* p = Premiere({"a1"});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetLimite(), 10000u);
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), &p->GetEvenementFin()) << "the page's run of the clock";
  EXPECT_EQ(ecran->GetChrono().GetMode(), CChrono::kTemps);
  p->Repondre("x");
  // Another element's notification is not the clock's.
  CInterfaceControle autre;
  // The screen must look at who sent the notification. If it took any sender for the clock, this
  // call would end the exercise at once.
  ecran->OnControle(&autre, 0);
  EXPECT_EQ(p->GetState(), esCommence);
  // Without a running worker nobody would notice the advance of the test clock, and the loop below
  // would wait in vain.
  ASSERT_TRUE(ecran->GetChrono().IsWorkerActif());
  bureau.clock.Advance(10001);
  // The clock's worker wakes once a second of real time and posts the time-up to its window.
  for (int i = 0; i < 200 && !p->IsFinished(); ++i) {
    // Real time has to pass here, since the worker sleeps on it although the elapsed time comes
    // from the test clock. 200 rounds of 50 ms bound the wait to about ten seconds, and the loop
    // leaves as soon as the page is finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The worker only posts its message. It is handled when this thread empties the queue, so the
    // page changes state here and not on the worker's thread.
    bureau.desk->ProcessPending();
  }
  EXPECT_EQ(p->GetState(), esSolution);
  EXPECT_EQ(Joue(), "BAD1.WAV");
  EXPECT_GE(p->GetEcoule(), 10001u);
  EXPECT_TRUE(p->IsTimeUp());
  EXPECT_EQ(ecran->GetChrono().GetProprietaire(), nullptr) << "the run ended";
  Quitter();
  EXPECT_FLOAT_EQ(Resultat(0, 1).dernierScore, 0);
  EXPECT_EQ(Resultat(0, 1).parties[0].etat, esSolution);
}

// The clock's time-out as the screen receives it: whatever the page holds then is ended with the
// solution; a finished page is left as it is.
TEST_F(PageTest, TimeOutEndsWithTheSolution) {
  // The situation of the page just before the time-out. kJusteNonVerifie and kReussi hold the same
  // right answer and differ only in whether it was checked.
  enum Avant { kRien, kFaux, kJusteNonVerifie, kReussi, kSolution };
  struct Cas {
    const char* quoi;
    Avant avant;
    int etat;
    const char* son;
    int verifications;
  };
  // A time-out acts like the solution command, not like a check. The unchecked right answer
  // therefore becomes esReussi with a count of 0, the same result as asking for the solution of a
  // right answer.
  const Cas cas[] = {
      {"not begun", kRien, esSolution, "BAD1.WAV", 0},
      {"begun, wrong", kFaux, esSolution, "BAD1.WAV", 0},
      {"a right answer not yet checked", kJusteNonVerifie, esReussi, "GOOD1.WAV", 0},
      {"already succeeded", kReussi, esReussi, "", 1},
      {"solution already shown", kSolution, esSolution, "", 0},
  };
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  ThePreferences().SetInt("MAIN", "Timing", 2);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    CTypeEssai* p = PageNeuve();
    ASSERT_NE(p, nullptr);
    if (c.avant == kFaux) p->Repondre("x");
    if (c.avant == kJusteNonVerifie || c.avant == kReussi) p->Repondre("a1");
    if (c.avant == kReussi) Commande(CTypeBase::kCmdVerifier);
    if (c.avant == kSolution) Commande(CTypeBase::kCmdSolution);
    CSoundPlayer::Global().Arreter();
    // The journal already holds entries from the opening and from the commands above, so only
    // growth beyond this size can come from the time-out.
    const size_t evenements = journal.lignes.size();
    // The clock's notification is handed to the screen directly, so this test needs neither the
    // worker nor any waiting.
    ecran->OnControle(&ecran->GetChrono(), 0);
    bureau.desk->ProcessPending();
    EXPECT_EQ(p->GetState(), c.etat);
    EXPECT_EQ(Joue(), c.son);
    EXPECT_EQ(p->GetNbVerifications(), c.verifications);
    EXPECT_EQ(ecran->GetChrono().GetProprietaire(), nullptr) << "the page's run of the clock ended";
    const bool finAvant = c.avant == kReussi || c.avant == kSolution;
    // An exercise ended by the time-out records its end once; one ended before records nothing more.
    EXPECT_EQ(journal.lignes.size() > evenements, !finAvant);
    if (!finAvant) {
      EXPECT_EQ(journal.lignes.back().etat, c.etat);
    }
    Quitter();
    EXPECT_EQ(Resultat(0, 1).parties[0].etat, c.etat);
    ecran.reset();
    CSoundPlayer::Global().Arreter();
  }
}

// The score stored with a result is the weighted one; the best score and the best state are kept
// over later, worse results of the same exercise.
TEST_F(PageTest, StoredScoresAreWeightedAndTheBestIsKept) {
  // One visit to the exercise, with what both result sets must hold after it. The last score and
  // state follow the latest visit; the best ones can only rise.
  struct Passage {
    const char* reponse;  // checked, then the solution when still unfinished
    bool timing;
    float dernier, meilleur;
    int etat, meilleurEtat;
  };
  struct Cas {
    const char* quoi;
    std::vector<Passage> passages;  // visits of the one exercise, in order
  };
  const Cas cas[] = {
      {"right, untimed", {{"a1", false, 1.0f, 1.0f, esReussi, esReussi}}},
      // Timing 2: factor 1.5, and the time left doubles it.
      {"right, timed with time left", {{"a1", true, 3.0f, 3.0f, esReussi, esReussi}}},
      {"wrong: the solution scores 0", {{"x", false, 0.0f, 0.0f, esSolution, esSolution}}},
      {"right, then wrong",
       {{"a1", true, 3.0f, 3.0f, esReussi, esReussi}, {"x", false, 0.0f, 3.0f, esSolution, esReussi}}},
      {"wrong, then right untimed",
       {{"x", true, 0.0f, 0.0f, esSolution, esSolution}, {"a1", false, 1.0f, 1.0f, esReussi, esReussi}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    // The course is set once per case, outside the loop over visits, so that the second visit
    // meets the results left by the first. Setting it for each visit would leave nothing to
    // compare the best score with.
    Cours({"a1"});
    for (const Passage& v : c.passages) {
      // The timing must be set before the screen opens, because the page gets its time limit on
      // opening.
      ThePreferences().SetBool("MAIN", "TimingEnable", v.timing);
      ThePreferences().SetInt("MAIN", "Timing", 2);
      Ouvrir();
      CTypeEssai* p = Page();
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetState(), esMontre) << "a finished exercise comes again as a new page";
      p->Repondre(v.reponse);
      Commande(CTypeBase::kCmdVerifier);
      // A right answer is already finished by the check. Only a wrong one needs the solution to
      // end the exercise, and it then scores 0.
      if (!p->IsFinished()) Commande(CTypeBase::kCmdSolution);
      Quitter();
      ecran.reset();
      for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        const ResultatExercice& r = Resultat(set, 1);
        EXPECT_NEAR(r.dernierScore, v.dernier, 1e-4);
        EXPECT_NEAR(r.meilleurScore, v.meilleur, 1e-4);
        EXPECT_EQ(r.parties[0].etat, v.etat);
        EXPECT_EQ(r.parties[0].meilleur, v.meilleurEtat);
      }
    }
    CSoundPlayer::Global().Arreter();
  }
}

TEST_F(PageTest, ResultsAreStoredInBothSetsOnlyWhereTheyExist) {
  CTypeEssai* p = Premiere({"a1", "a2"});
  ASSERT_NE(p, nullptr);
  // The number is read from the page instead of being assumed, and the right answer is built from
  // it, so the test holds whichever exercise comes first.
  const int n = p->GetNumber();
  for (int set = 0; set < 2; ++set) EXPECT_EQ(Resultat(set, n).parties[0].etat, esMontre) << "shown counts";
  // A result entry without parts keeps the scores and nothing else.
  Resultat(0, n).parties.clear();
  p->Repondre("a" + std::to_string(n));
  Commande(CTypeBase::kCmdVerifier);
  EXPECT_EQ(p->GetState(), esReussi);
  EXPECT_TRUE(Resultat(0, n).parties.empty());
  EXPECT_FLOAT_EQ(Resultat(0, n).meilleurScore, 1.0f);
  EXPECT_EQ(Resultat(1, n).parties[0].etat, esReussi);
  EXPECT_EQ(Resultat(1, n).parties[0].meilleur, esReussi);
  // A number past the list (a stale history entry) stores nothing and reaches nothing.
  p->SetNumero(40);
  // The course has two exercises, so 40 has no entry. GetResult answers null and StoreResult has
  // to cope with that.
  EXPECT_EQ(p->GetResult(0), nullptr);
  p->StoreResult();
  // No list: nothing at all.
  SetListeExercice(nullptr);
  p->StoreResult();
  EXPECT_EQ(p->GetResult(1), nullptr);
  SetListeExercice(&liste);
  p->SetNumero(n);
  // The number is valid again but the list is now empty while the page still lives. This last call
  // has nothing to compare; it only has to return.
  liste.Vider();
  p->StoreResult();
}

TEST_F(PageTest, ProgressTextByType) {
  CTypeEssai* p = Premiere({"a1", "a2", "a3"});
  ASSERT_NE(p, nullptr);
  // Exercise 3 succeeded in the course results; the type-11 entry holds one succeeded part.
  liste.GetResult(0, 2, 3)->parties[0].etat = esReussi;
  // The result lists are indexed by type less one, so index 10 is type 11, as index 1 is type 2.
  ResultatsType& onze = liste.GetResultats(0)[10];
  onze.exercices.assign(1, ResultatExercice{});
  onze.exercices[0].parties.assign(2, EtatPartie{esReussi, esReussi});
  struct Cas {
    int type;
    const char* texte;
  };
  // Type 2 shows one success out of three exercises. Type 7 has no exercises in this course and
  // shows 0/0, while types 6 and 10 show no text at all.
  for (const Cas& c : {Cas{2, "1/3"}, Cas{7, "0/0"}, Cas{11, "2"}, Cas{6, ""}, Cas{10, ""}}) {
    g_essai.type = c.type;
    p->UpdateProgress();
    EXPECT_EQ(Progres(p), c.texte) << c.type;
  }
  // Without a list the progress is empty.
  g_essai.type = 2;
  SetListeExercice(nullptr);
  p->UpdateProgress();
  EXPECT_EQ(Progres(p), "");
}

TEST_F(PageTest, ThePlaceOfThePageIsItsExercise) {
  CTypeEssai* p = Premiere({"a1", "a2"});
  ASSERT_NE(p, nullptr);
  // GetContexte hands over an object that the caller must delete, hence the unique_ptr here and
  // for the screen's place.
  std::unique_ptr<CContexte> place(p->GetContexte());
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->IsExercice());
  EXPECT_EQ(place->GetTypeExercice(), 2);
  EXPECT_EQ(place->GetNumeroExercice(), p->GetNumber());
  // The tab screen answers with its page's place.
  std::unique_ptr<CContexte> ecranPlace(ecran->GetContexte());
  ASSERT_NE(ecranPlace, nullptr);
  EXPECT_EQ(*ecranPlace, *place);
  EXPECT_FALSE(p->IsTraduisible()) << "translation only once finished";
  p->Repondre("x");
  Commande(CTypeBase::kCmdSolution);
  EXPECT_TRUE(p->IsTraduisible());
}

TEST_F(PageTest, TrackingEventsCarryThePageAndTheScore) {
  CTypeEssai* p = Premiere({"a1"});
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(journal.lignes.empty());
  EXPECT_EQ(journal.lignes.front().classe, "DebutExo2");
  EXPECT_EQ(journal.lignes.front().page, p);
  EXPECT_EQ(journal.lignes.front().numero, 1);
  p->Repondre("x");
  Commande(CTypeBase::kCmdVerifier);
  p->Repondre("a1");
  Commande(CTypeBase::kCmdVerifier);
  // Guards the index and the back() below. The opening, the checks and the end must each have left
  // their trace, the end being the last entry.
  ASSERT_GE(journal.lignes.size(), 4u);
  EXPECT_EQ(journal.lignes[1].classe, "Exo2");
  const Journal::Ligne& fin = journal.lignes.back();
  EXPECT_EQ(fin.classe, "FinExo2");
  EXPECT_EQ(fin.essais, 2);
  EXPECT_EQ(fin.pourcent, 100);
  EXPECT_EQ(fin.etat, esReussi);
  std::unique_ptr<SuiviExo> resume = MakeSuiviExoDePage(p);
  EXPECT_EQ(resume, nullptr) << "the test type builds no summary";
}

TEST_F(PageTest, VoiceTake) {
  RecoFaux reco;
  SetRecoExercice(&reco);
  CTypeEssai* p = Premiere({"a1"});
  ASSERT_NE(p, nullptr);
  // Recognition flag off: nothing reaches the engine.
  reco.appels.clear();
  // With the flag off both calls are refused with false. Compare the finished page at the end of
  // this test, which answers true and yet calls nothing.
  EXPECT_FALSE(p->VoiceTake(true));
  EXPECT_FALSE(p->VoiceTake(false));
  EXPECT_TRUE(reco.appels.empty());
  EXPECT_EQ(p->GetEtatReco(), 0);
  ecran.reset();

  g_essai.reco = true;
  Ouvrir();
  p = Page();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(ecran->IsPaveAttache());
  ASSERT_NE(ecran->GetBouton(CExercice::kCmdMicro), nullptr);
  EXPECT_FALSE(ecran->GetBouton(CExercice::kCmdMicro)->IsDesactive());
  reco.appels.clear();
  EXPECT_TRUE(p->VoiceTake(true));
  EXPECT_EQ(p->GetEtatReco(), 2);
  EXPECT_TRUE(p->VoiceTake(true)) << "already listening";
  EXPECT_TRUE(p->VoiceTake(false));
  EXPECT_EQ(p->GetEtatReco(), 1);
  // The first take unloads, loads and listens; the repeated one adds no call; ending the take only
  // stops. The state goes 0, 2, 1 accordingly: nothing loaded, listening, loaded but not
  // listening.
  EXPECT_EQ(reco.appels, (std::vector<std::string>{"decharger", "charger type2.001", "ecouter 0", "arreter"}));
  // The microphone button stops and starts the take.
  reco.appels.clear();
  // The microphone is already on after opening, so the first press turns it off and the second
  // starts the take again.
  Commande(CExercice::kCmdMicro);
  EXPECT_FALSE(ecran->GetMicro());
  Commande(CExercice::kCmdMicro);
  EXPECT_TRUE(ecran->GetMicro());
  EXPECT_EQ(p->GetEtatReco(), 2);
  reco.appels.clear();
  ecran->Arreter();
  // The order counts: the engine is stopped and waited for before its data is unloaded.
  EXPECT_EQ(reco.appels, (std::vector<std::string>{"arreter", "attendre", "decharger"}));
  EXPECT_EQ(p->GetEtatReco(), 0);
  // A finished page takes no voice.
  p->Repondre("a1");
  Commande(CTypeBase::kCmdVerifier);
  reco.appels.clear();
  EXPECT_TRUE(p->VoiceTake(true));
  EXPECT_TRUE(reco.appels.empty());
  EXPECT_TRUE(ecran->GetBouton(CExercice::kCmdMicro)->IsDesactive()) << "finished: the microphone goes off";
}

TEST_F(PageTest, HistoryKeepsTheShareOfTimeUnderNewSettings) {
  ThePreferences().SetBool("MAIN", "TimingEnable", true);
  ThePreferences().SetInt("MAIN", "Timing", 2);
  CTypeEssai* p = Premiere({"a1"});
  ASSERT_NE(p, nullptr);
  // The clock is stopped first, so that its run does not interfere with the times set by hand on
  // the next line.
  p->StopClock();
  p->Regler(0.25f, 0, 10000, 4000);
  p->Repondre("x");
  Quitter();
  const base::Bytes octets = Ecrire(*ecran);
  ecran.reset();
  // The setting changes between writing and reading. The stored 4000 of 10000 is a share of 0.4,
  // and 4 units give a limit of 20000, so the page must come back with 8000 spent.
  ThePreferences().SetInt("MAIN", "Timing", 4);
  std::unique_ptr<CExercice> lu = Lire(octets);
  ASSERT_NE(lu, nullptr);
  auto* q = dynamic_cast<CTypeEssai*>(lu->GetPage(2));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetLimite(), 20000u);
  EXPECT_EQ(q->GetEcoule(), 8000u) << "40 % of the doubled limit";
  EXPECT_EQ(q->GetState(), esCommence);
  EXPECT_EQ(q->GetNumber(), 1);
  EXPECT_FLOAT_EQ(q->GetScoreBrut(), 0.25f);
  EXPECT_EQ(q->reponse, "x");
  EXPECT_EQ(q->GetReload(), 0);
  EXPECT_EQ(lu->GetOngletCourant(), 1);
  ASSERT_TRUE(lu->Create(&cadre, {0, 0, 1024, 768}));
  EXPECT_EQ(lu->GetPage(2), q) << "reload mode 0 keeps the page";
}

TEST_F(PageTest, AResetReplacesFinishedPagesAndNeverLowersTheBest) {
  CTypeEssai* p = Premiere({"a1", "a2", "a3"});
  ASSERT_NE(p, nullptr);
  const int n = p->GetNumber();
  p->Repondre("a" + std::to_string(n));
  Commande(CTypeBase::kCmdVerifier);
  ASSERT_EQ(p->GetState(), esReussi);
  Quitter();
  const base::Bytes octets = Ecrire(*ecran);
  ecran.reset();
  const float meilleur = Resultat(0, n).meilleurScore;
  // If the best score were 0, the later comparison would hold even when the reset had wiped it.
  ASSERT_GT(meilleur, 0);

  // The flag must be set before the screen is read, since reading is what marks the finished page
  // for replacement and then clears the flag.
  SetResultatsReinitialises(true);
  std::unique_ptr<CExercice> lu = Lire(octets);
  ASSERT_NE(lu, nullptr);
  EXPECT_FALSE(GetResultatsReinitialises()) << "cleared once the screen was read";
  auto* q = dynamic_cast<CTypeEssai*>(lu->GetPage(2));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetReload(), 2);
  EXPECT_FALSE(q->GetResultatActif());
  // A page whose result is inactive may not bring its old success back into the reset list. The
  // exercise stays not begun with a last score of 0, while the best score and best state survive.
  q->StoreResult();
  EXPECT_EQ(Resultat(0, n).parties[0].etat, esNonCommence);
  EXPECT_FLOAT_EQ(Resultat(0, n).dernierScore, 0);
  EXPECT_FLOAT_EQ(Resultat(0, n).meilleurScore, meilleur);
  EXPECT_EQ(Resultat(0, n).parties[0].meilleur, esReussi);
  // Creating the screen replaces the page by a new one for a new exercise.
  ASSERT_TRUE(lu->Create(&cadre, {0, 0, 1024, 768}));
  auto* nouvelle = dynamic_cast<CTypeEssai*>(lu->GetPage(2));
  ASSERT_NE(nouvelle, nullptr);
  EXPECT_EQ(nouvelle->GetState(), esMontre);
  EXPECT_TRUE(nouvelle->GetResultatActif());
  EXPECT_EQ(lu->GetOngletCourant(), 1);
}

TEST_F(PageTest, ReloadModeOneRebuildsThePageForTheSameExercise) {
  CTypeEssai* p = Premiere({"a1", "a2", "a3"});
  ASSERT_NE(p, nullptr);
  const int n = p->GetNumber();
  p->Repondre("x");
  Quitter();
  const base::Bytes octets = Ecrire(*ecran);
  ecran.reset();
  // Another exercise became current meanwhile.
  liste.GetResultats(0)[1].courant = n % 3;
  std::unique_ptr<CExercice> lu = Lire(octets);
  ASSERT_NE(lu, nullptr);
  auto* q = dynamic_cast<CTypeEssai*>(lu->GetPage(2));
  ASSERT_NE(q, nullptr);
  // The mode is set by hand after reading and takes effect in Create, which rebuilds the page.
  q->SetReload(1);
  ASSERT_TRUE(lu->Create(&cadre, {0, 0, largeur, hauteur}));
  auto* nouvelle = dynamic_cast<CTypeEssai*>(lu->GetPage(2));
  ASSERT_NE(nouvelle, nullptr);
  EXPECT_EQ(nouvelle->GetNumber(), n);
  EXPECT_EQ(nouvelle->GetState(), esMontre);
  EXPECT_EQ(nouvelle->reponse, "") << "a fresh page";
  // Exercise numbers count from 1 and courant from 0. For n = 3 the test had moved courant to 3 %
  // 3 = 0, the first exercise, and Create must bring it back to 2.
  EXPECT_EQ(liste.GetResultats(0)[1].courant, n - 1) << "the same exercise is current again";
  EXPECT_EQ(lu->GetOngletCourant(), 1);
}

TEST_F(PageTest, DamagedHistoryIsRefused) {
  Cours({"a1"});
  Ouvrir();
  Quitter();
  base::Bytes octets = Ecrire(*ecran);
  ecran.reset();
  // The page's state byte follows its number and its file: make it a state the rules do not know.
  const std::string fichier = liste.GetFichierExercice(2);
  // The state has no fixed position in the archive, so it is found from the exercise's file name:
  // past the name and four more bytes.
  auto it = std::search(octets.begin(), octets.end(), fichier.begin(), fichier.end());
  ASSERT_NE(it, octets.end());
  const size_t etat = size_t(it - octets.begin()) + fichier.size() + 4;
  // Proves that the offset really hits the state. If the layout changes, the test stops here
  // instead of damaging some other byte and passing for the wrong reason.
  ASSERT_EQ(octets[etat], esMontre);
  octets[etat] = 4;
  EXPECT_THROW(Lire(octets), archive::ArchiveException);
  // A read that ends in an exception must not leave the reset flag set for the next screen.
  EXPECT_FALSE(GetResultatsReinitialises());
}

}  // namespace
}  // namespace ecrantest
