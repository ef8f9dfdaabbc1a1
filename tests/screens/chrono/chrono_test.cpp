/*
 * Exercises CChrono on the real clock, so waits last real milliseconds and time checks allow a
 * margin. A test calls Poser to build the clock and attach it to the recording screen, starts a
 * run with Demarrer, pumps messages with Boucle and stops with Arreter; the screen's zones and
 * fins then tell which ticks and time-ups got through. The worker runs apart from the loop and can
 * finish before its messages are handled, a gap on which the stale time-up test relies.
 */
#include <gtest/gtest.h>

#include "ChronoFixture.h"
#include "platform/gfx/Img.h"

TEST_F(ChronoTest, WindowIsAChildOfTheScreenAtTheElementRectangle) {
  Poser();
  ASSERT_TRUE(chrono->IsCreated());
  EXPECT_EQ(chrono->GetParent(), &ecran);
  EXPECT_EQ(chrono->GetWindowText(), "Chrono");
  EXPECT_EQ(chrono->GetRectInParent(), gfx::Rect(100, 400, 300, 440));
  // Poser gives this bar as {10, 25, 110, 35} relative to the element; adding the element's origin
  // (100, 400) gives the screen coordinates expected here.
  EXPECT_EQ(chrono->GetRect(CChrono::kRectBarreTemps), gfx::Rect(110, 425, 210, 435));
}

TEST_F(ChronoTest, NoScreenNoRun) {
  CChrono c;
  EXPECT_FALSE(c.SetVue(nullptr));
  c.Demarrer(&stop, 3, 5000, 0, 0, 4, true);
  EXPECT_FALSE(c.IsWorkerActif());
  EXPECT_EQ(c.GetProprietaire(), nullptr);
}

TEST_F(ChronoTest, LimitZeroStartsNothing) {
  Poser();
  // A limit of 0 wins over both the 1500 ms already used and the request for a worker: no owner is
  // kept, and start, deadline and last elapsed time read 0.
  chrono->Demarrer(&stop, 2, 0, 1500, 1, 4, true);
  EXPECT_FALSE(chrono->IsWorkerActif());
  EXPECT_EQ(chrono->GetProprietaire(), nullptr);
  EXPECT_EQ(chrono->GetDebut(), 0u);
  EXPECT_EQ(chrono->GetEcheance(), 0u);
  EXPECT_EQ(chrono->GetDernier(), 0u);
  EXPECT_EQ(chrono->Arreter(&stop, true), 0u);
  ASSERT_FALSE(ecran.zones.empty());
  EXPECT_EQ(ecran.zones.back().r, chrono->GetRect(CChrono::kRectElement));
}

TEST_F(ChronoTest, TicksEverySecondThenTimeUpAfterTheRemainingThreeSeconds) {
  Poser();
  const int64_t t0 = base::clock().NowMs();
  // 2000 of the 5000 ms are already used, so 3000 remain, with ticks near 1000, 2000 and 3000 ms.
  // The 8000 ms given to Boucle is only a fallback, because the screen quits the loop at time-up.
  chrono->Demarrer(&stop, 3, 5000, 2000, 0, 4, true);
  EXPECT_TRUE(chrono->IsWorkerActif());
  ecran.zones.clear();
  Boucle(8000);
  ASSERT_EQ(ecran.fins.size(), 1u);
  const int64_t fin = ecran.fins[0] - t0;
  EXPECT_GE(fin, 2950);
  EXPECT_LE(fin, 4300);
  const auto ticks = ecran.Ticks(chrono->GetRect(CChrono::kRectBarreTemps));
  ASSERT_GE(ticks.size(), 3u);
  ASSERT_LE(ticks.size(), 4u);
  EXPECT_NEAR(static_cast<double>(ticks[0] - t0), 1000.0, 300.0);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(static_cast<double>(ticks[i] - ticks[i - 1]), 1000.0, 300.0);
  // The worker ended by itself after the one time-up; the bar is full.
  for (int i = 0; i < 100 && chrono->IsWorkerActif(); ++i) base::clock().SleepMs(10);
  EXPECT_FALSE(chrono->IsWorkerActif());
  EXPECT_FLOAT_EQ(chrono->GetFractionTemps(), 1.0f);
  const uint32_t ecoule = chrono->Arreter(&stop, true);
  // The elapsed time includes the 2000 ms carried in, so these bounds are those on fin moved up by
  // 2000: 2950 to 4950 and 4300 to 6300.
  EXPECT_GE(ecoule, 4950u);
  EXPECT_LE(ecoule, 6300u);
}

TEST_F(ChronoTest, StopAnswersTheElapsedTimeAtOnce) {
  Poser();
  chrono->Demarrer(&stop, 1, 60000, 2000, 0, 0, true);
  base::clock().SleepMs(300);
  const int64_t avant = base::clock().NowMs();
  const uint32_t ecoule = chrono->Arreter(&stop, true);
  EXPECT_LE(base::clock().NowMs() - avant, 200);  // the worker is woken, not waited for a second
  EXPECT_GE(ecoule, 2290u);
  EXPECT_LE(ecoule, 2700u);
  EXPECT_FALSE(chrono->IsWorkerActif());
  // Stopping clears the start but keeps the deadline and the elapsed time, so the bar's fraction
  // still holds: about 2300 / 60000, or 0.038.
  EXPECT_EQ(chrono->GetDebut(), 0u);
  EXPECT_EQ(chrono->GetEcheance(), 60000u);
  EXPECT_EQ(chrono->GetDernier(), ecoule);
  EXPECT_NEAR(chrono->GetFractionTemps(), static_cast<float>(ecoule) / 60000.0f, 1e-6);
  EXPECT_EQ(chrono->Arreter(&stop, true), 0u);  // no run any more
}

TEST_F(ChronoTest, WithoutWorkerTheClockDoesNotMove) {
  Poser();
  chrono->Demarrer(&stop, 1, 5000, 1234, 0, 0, false);
  EXPECT_FALSE(chrono->IsWorkerActif());
  base::clock().SleepMs(50);
  EXPECT_EQ(chrono->Arreter(&stop, true), 1234u);
}

TEST_F(ChronoTest, AnotherOwnerChangesNothing) {
  Poser();
  CEvenement autre;
  chrono->Demarrer(&stop, 1, 60000, 0, 0, 0, true);
  // The run answers to the event given to Demarrer; another event or null gets 0 back and leaves
  // owner and worker as they were.
  EXPECT_EQ(chrono->Arreter(&autre, true), 0u);
  EXPECT_EQ(chrono->GetProprietaire(), &stop);
  EXPECT_TRUE(chrono->IsWorkerActif());
  EXPECT_EQ(chrono->Arreter(nullptr, true), 0u);
  EXPECT_TRUE(chrono->IsWorkerActif());
}

TEST_F(ChronoTest, SignalledOwnerEndsTheTicking) {
  Poser();
  chrono->Demarrer(&stop, 1, 60000, 0, 0, 0, true);
  stop.Signaler();
  // Waits about 500 ms at most, less than one tick period, so a worker that looked at its event
  // only after a full second would fail here.
  for (int i = 0; i < 50 && chrono->IsWorkerActif(); ++i) base::clock().SleepMs(10);
  EXPECT_FALSE(chrono->IsWorkerActif());
  ecran.zones.clear();
  ecran.quitAtFin = false;
  Boucle(1300);
  EXPECT_TRUE(ecran.Ticks(chrono->GetRect(CChrono::kRectBarreTemps)).empty());
  EXPECT_TRUE(ecran.fins.empty());
}

TEST_F(ChronoTest, StopThenRestartsLeaveOneWorker) {
  Poser();
  for (int i = 0; i < 20; ++i) {
    chrono->Demarrer(&stop, 1, 60000, 0, 0, 0, true);
    chrono->Arreter(&stop, false);  // no wait: the next start must still join the old worker
  }
  // This is start number 21. Workers left over from the 20 earlier ones would each add about two
  // ticks in 2500 ms and break the upper bound of 3.
  chrono->Demarrer(&stop, 1, 60000, 0, 0, 0, true);
  ecran.zones.clear();
  ecran.quitAtFin = false;
  Boucle(2500);
  // One worker: two ticks in 2.5 s, not one per start.
  const auto ticks = ecran.Ticks(chrono->GetRect(CChrono::kRectBarreTemps));
  EXPECT_GE(ticks.size(), 2u);
  EXPECT_LE(ticks.size(), 3u);
}

TEST_F(ChronoTest, DestroyingARunningClockStopsItsWorker) {
  Poser();
  chrono->Demarrer(&stop, 3, 60000, 0, 1, 3, true);
  ASSERT_TRUE(chrono->IsWorkerActif());
  const int64_t avant = base::clock().NowMs();
  chrono.reset();
  EXPECT_LE(base::clock().NowMs() - avant, 200);
  // Nothing posted by a stale worker reaches the screen afterwards.
  ecran.quitAtFin = false;
  // The loop outlasts one tick period, so a message left in the queue is dispatched here, with the
  // clock already gone.
  Boucle(1200);
  EXPECT_TRUE(ecran.fins.empty());
}

TEST_F(ChronoTest, CounterChangeInvalidatesTheCounterBar) {
  Poser();
  chrono->Demarrer(&stop, 3, 0, 0, 1, 4, false);
  ecran.zones.clear();
  chrono->SetCompteur(&stop, 1, 4);  // no change
  EXPECT_TRUE(ecran.zones.empty());
  chrono->SetCompteur(&stop, 2, 4);
  ASSERT_EQ(ecran.zones.size(), 1u);
  EXPECT_EQ(ecran.zones[0].r, chrono->GetRect(CChrono::kRectBarreCompteur3));
  chrono->SetCompteur(nullptr, 3, 4);  // no owner: nothing
  EXPECT_EQ(ecran.zones.size(), 1u);
}

struct FractionCas {
  int valeur, total;
  float attendu;
};
class FractionCompteur : public ChronoTest, public ::testing::WithParamInterface<FractionCas> {};
TEST_P(FractionCompteur, Table) {
  Poser();
  chrono->Demarrer(&stop, 2, 0, 0, GetParam().valeur, GetParam().total, false);
  EXPECT_FLOAT_EQ(chrono->GetFractionCompteur(), GetParam().attendu);
}
// The expected values follow valeur / (total - 1), capped at 1: 1 of 3 gives 1 / 2 = 0.5, and 6 of
// 4 gives 2, cut to 1. A total of 1 would divide by zero and counts as full.
INSTANTIATE_TEST_SUITE_P(Cas, FractionCompteur,
                         ::testing::Values(FractionCas{3, 4, 1.0f}, FractionCas{0, 1, 1.0f}, FractionCas{5, 1, 1.0f},
                                           FractionCas{1, 3, 0.5f}, FractionCas{0, 4, 0.0f}, FractionCas{6, 4, 1.0f}));

// A threshold belongs to the colour above it: 0.329 is still yellow, 0.33 is already orange and
// 0.66 is already red.
TEST(ChronoCouleur, ThresholdsOfTheTimeBar) {
  EXPECT_EQ(CChrono::CouleurTemps(0.0f), gfx::PALETTERGB(255, 244, 1));
  EXPECT_EQ(CChrono::CouleurTemps(0.329f), gfx::PALETTERGB(255, 244, 1));
  EXPECT_EQ(CChrono::CouleurTemps(0.33f), gfx::PALETTERGB(255, 122, 1));
  EXPECT_EQ(CChrono::CouleurTemps(0.5f), gfx::PALETTERGB(255, 122, 1));
  EXPECT_EQ(CChrono::CouleurTemps(0.66f), gfx::PALETTERGB(255, 1, 1));
  EXPECT_EQ(CChrono::CouleurTemps(1.0f), gfx::PALETTERGB(255, 1, 1));
}

TEST_F(ChronoTest, HalfUsedPaintsHalfTheTimeBarOrange) {
  Poser();
  chrono->Demarrer(&stop, 1, 4000, 2000, 0, 0, false);
  gfx::Img img(640, 480, 24);
  gfx::Canvas dc(img);
  dc.FillSolidRect({0, 0, 640, 480}, gfx::RGB(0, 0, 0));
  chrono->Dessiner(dc, nullptr);
  const gfx::Rect b = chrono->GetRect(CChrono::kRectBarreTemps);
  // 2000 of 4000 ms fills 50 of the bar's 100 pixels, x 110 to 160; the probes at x 120 and 165
  // fall on either side of that edge.
  EXPECT_EQ(img.GetColor(b.left + 10, b.top + 2), gfx::RGB(255, 122, 1));
  EXPECT_EQ(img.GetColor(b.left + b.Width() / 2 + 5, b.top + 2), gfx::RGB(0, 0, 0));
}

// The worker's time-up waits in the queue while the learner's answer stops the run and the next
// question starts another: the new run must not end on it.
TEST_F(ChronoTest, ATimeUpOfAnEarlierRunIsDropped) {
  Poser();
  ecran.quitAtFin = false;
  chrono->Demarrer(&stop, 1, 1000, 900, 0, 4, true);
  // Nothing is pumped: the tick and the time-up stay queued.
  for (int i = 0; i < 300 && chrono->IsWorkerActif(); ++i) base::clock().SleepMs(10);
  ASSERT_FALSE(chrono->IsWorkerActif());
  chrono->Arreter(&stop, true);
  chrono->Demarrer(&stop, 1, 60000, 0, 1, 4, true);
  // The first run's time-up is dispatched while the second run, with its 60000 ms limit, is
  // active. quitAtFin is off, so the loop lasts its 300 ms even if a time-up gets through.
  Boucle(300);
  EXPECT_TRUE(ecran.fins.empty());
  // Nor does a stopped clock take it.
  chrono->Arreter(&stop, true);
  chrono->Demarrer(&stop, 1, 1000, 900, 0, 4, true);
  for (int i = 0; i < 300 && chrono->IsWorkerActif(); ++i) base::clock().SleepMs(10);
  chrono->Arreter(&stop, true);
  Boucle(300);
  EXPECT_TRUE(ecran.fins.empty());
  // The current run's own time-up still arrives.
  chrono->Demarrer(&stop, 1, 1000, 900, 0, 4, true);
  Boucle(2000);
  EXPECT_EQ(ecran.fins.size(), 1u);
}
