#pragma once
// The shape of course the results fuzz target reads streams against: built in memory, without
// files, so every run starts from the same list.
#include "exercises/list/ListeExercice.h"

inline CListeExercice ListeDeForme() {
  CListeExercice l;
  l.Charger("/nonexistent/EXERCICE/EXERCICE.INI");  // placeholders for the enabled types
  auto& set0 = l.GetResultats(0);
  auto& set1 = l.GetResultats(1);
  for (auto* set : {&set0, &set1}) {
    (*set)[1].exercices.assign(3, ResultatExercice{});
    (*set)[4].exercices.assign(2, ResultatExercice{});
    for (auto& e : (*set)[4].exercices) e.parties.assign(3, EtatPartie{});
    (*set)[10].exercices.assign(1, ResultatExercice{});
  }
  return l;
}
