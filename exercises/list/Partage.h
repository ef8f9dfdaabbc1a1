#pragma once
// What the exercise screens share with the rest of the program: the application's exercise list
// (installed by the shell at start-up; none in tools and most tests) and the process-wide flag that
// the learner's reset of the results raises. Both are read and set on the user-interface thread.
class CListeExercice;

// The caller keeps ownership; null removes the list (pages then store no result).
void SetListeExercice(CListeExercice* liste);
CListeExercice* GetListeExercice();

// Set when the learner resets the results (statistics screen); exercise pages read back from the
// view history while it is set are replaced by new exercises; the exercise screen clears it each
// time it is written or read.
void SetResultatsReinitialises(bool oui);
bool GetResultatsReinitialises();
