/*
 * Supplies the test dialog's table of sound tests, which ends with a null row. Each function
 * answers item -1 with its number of items; for other values it handles one item and puts a line
 * at the head of the list.
 */
#include <cstdio>

#include "content/data/Glossaire.h"
#include "content/data/SonMot.h"
#include "platform/base/Clock.h"
#include "shell/soundtest/TestDlg.h"

const LigneTableTest SoundTestTable[] = {
    {TestSonsGlossaire, "Test Glossary sounds (Word by word)"},
    {TestSonsDialogue, "Dialog sounds (QLA)"},
    {nullptr, nullptr},
};

int TestSonsGlossaire(IListeTest* liste, int item) {
  const CGlossaire& g = GetGlossaire();
  const int n = g.GetNbMots();
  if (item == -1) return n;
  char ligne[64];
  // Items count from 0 but are shown from 1.
  std::snprintf(ligne, sizeof ligne, "Play item %d of %d", item + 1, n);
  if (liste) liste->InsererEnTete(ligne);
  if (item >= 0 && item < n) CreerSonMot(g, item).reset();
  return 0;
}

int TestSonsDialogue(IListeTest* liste, int item) {
  constexpr int n = 3;
  if (item == -1) return n;
  base::clock().SleepMs(500);
  char ligne[64];
  std::snprintf(ligne, sizeof ligne, "%03d/%03d : %d", item + 1, n, 0);
  if (liste) liste->InsererEnTete(ligne);
  return 0;
}
