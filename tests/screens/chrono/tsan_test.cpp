// Built with ThreadSanitizer: a running clock destroyed, stopped without waiting and restarted,
// while its worker posts ticks, must show no data race.
#include <gtest/gtest.h>

#include "ChronoFixture.h"

TEST_F(ChronoTest, RunningClockDestroyedIsRaceFree) {
  for (int i = 0; i < 3; ++i) {
    Poser();
    chrono->Demarrer(&stop, 3, 60000, 0, 1, 3, true);
    ecran.quitAtFin = false;
    Boucle(1100);  // at least one tick posted and handled
    chrono.reset();
  }
  EXPECT_TRUE(ecran.fins.empty());
}

TEST_F(ChronoTest, StopWithoutWaitThenRestartIsRaceFree) {
  Poser();
  for (int i = 0; i < 10; ++i) {
    chrono->Demarrer(&stop, 1, 1500, 1000, 0, 0, true);
    chrono->Arreter(&stop, false);
  }
  chrono->Demarrer(&stop, 1, 1500, 0, 0, 0, true);
  Boucle(4000);
  EXPECT_EQ(ecran.fins.size(), 1u);
}
